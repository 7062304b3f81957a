#pragma once
// Turning a wavetable file on disk (WAV with wavetable chunks, or Surge .wt)
// into the plug-in's TableData. Touches no plug-in state; main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumencore/result.hpp"
#include "lumentide/table_data.hpp"
#include "lumentide/utf8_text.hpp"

namespace lumentide {

// The failure text of a WAV that gives no usable frame size (122 characters).
inline constexpr std::string_view kWavFrameSizeUnknown =
    "This WAV doesn't say its frame size, and its length isn't a multiple of 2048. "
    "Export it from Lumentide, or with a clm tag.";

// Files above this size are refused with "Couldn't read the file: File too large".
inline constexpr std::uint64_t kMaxTableFileBytes = std::uint64_t{128} << 20;

// Why a file could not be read: the system's error number (EISDIR for a
// directory), a file that is not a regular one, or one over the size asked for.
struct FileReadFailure {
  enum class Fault { System, NotRegular, TooLarge };
  Fault fault = Fault::System;
  int error = 0;
};

// Reads the whole regular file of at most `max_bytes` with POSIX calls: opened
// first, then checked (fstat) and read from the same descriptor, never
// blocking on a device or a pipe.
lumencore::Result<std::vector<std::uint8_t>, FileReadFailure> read_regular_file(const std::string& path,
                                                                                std::uint64_t max_bytes);

// read_regular_file up to kMaxTableFileBytes. Failure: "Couldn't read the
// file: " followed by the system's description (a directory or another file
// that is not a regular file fails too).
lumencore::Result<std::vector<std::uint8_t>, std::string> read_whole_file(const std::string& path);

// The table's name for a path: the file's stem (text before the last dot of
// the last component; the whole component when it has no dot, when its only
// dot leads, or for ".."), invalid UTF-8 replaced by U+FFFD; "Table" when the
// path has no file name (it ends in a root or in "..").
std::string table_name_for_path(std::string_view path);

// The extension of the path's file name (empty when it has none).
std::string_view file_extension(std::string_view path);

// Decodes file bytes as the path's extension says: "wt" in any case is a Surge
// wavetable, everything else a WAV file. `path` only names the table.
lumencore::Result<TableData, std::string> table_from_file_bytes(std::string_view path, std::vector<std::uint8_t> bytes);

// read_whole_file followed by table_from_file_bytes.
lumencore::Result<TableData, std::string> load_table_file(const std::string& path);

}  // namespace lumentide
