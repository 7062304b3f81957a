#pragma once
// Reading the files chosen in the page's native dialog.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumentide/replies.hpp"
#include "lumentide/size_budget.hpp"
#include "lumentide/utf8_text.hpp"

namespace lumentide::plugin {

// `name`: the last path component, invalid sequences as U+FFFD; `bytes`: the whole file.
using lumentide::PickedFile;

// A read that either gave the file, gave nothing silently (no name, missing,
// unreadable, a folder, a device), or refused a file above the size limit
// with a text for the page. The file is opened first and then checked, so the
// file checked is the file read.
struct PickedRead {
  std::optional<PickedFile> file;
  std::optional<std::string> error;
};

PickedRead read_picked_file_checked(const std::filesystem::path& path, std::uint64_t max_bytes = kMaxPickedBytes);

inline std::optional<PickedFile> read_picked_file(const std::filesystem::path& path) {
  return read_picked_file_checked(path).file;
}

// The files of one pick, in the dialog's order, those that cannot be read left
// out. Together they hold at most `max_total` bytes: a pick over that is
// refused with a text for the page (and no files) before any file is read, or
// as soon as a file that grew meanwhile takes it over the limit.
struct PickedFiles {
  std::vector<PickedFile> files;
  std::optional<std::string> error;
};
PickedFiles read_picked_files(const std::vector<std::filesystem::path>& paths,
                              std::uint64_t max_total = kMaxPickedBytes);

// The text of bytes taken as UTF-8, every invalid sequence replaced by U+FFFD
// (the core's conversion, which the file loader's names use too).
using lumentide::utf8_lossy;

}  // namespace lumentide::plugin
