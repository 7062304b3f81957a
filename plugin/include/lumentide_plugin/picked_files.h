#pragma once
// Reading a file chosen in the page's native dialog.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumentide/replies.hpp"
#include "lumentide/utf8_text.hpp"

namespace lumentide::plugin {

inline constexpr std::uintmax_t kMaxPickedFileBytes = 128u * 1024u * 1024u;

// `name`: the last path component, invalid sequences as U+FFFD; `bytes`: the whole file.
using lumentide::PickedFile;

// A read that either gave the file, gave nothing silently (no name, missing,
// unreadable, a folder), or refused a file above the size limit with a text
// for the page.
struct PickedRead {
  std::optional<PickedFile> file;
  std::optional<std::string> error;
};

PickedRead read_picked_file_checked(const std::filesystem::path& path,
                                    std::uintmax_t max_bytes = kMaxPickedFileBytes);

inline std::optional<PickedFile> read_picked_file(const std::filesystem::path& path) {
  return read_picked_file_checked(path).file;
}

// The text of bytes taken as UTF-8, every invalid sequence replaced by U+FFFD
// (the core's conversion, which the file loader's names use too).
using lumentide::utf8_lossy;

}  // namespace lumentide::plugin
