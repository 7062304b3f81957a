// Reading the files chosen in the page's native dialog into names and bytes.
#include "lumentide_plugin/picked_files.h"

#include <sys/stat.h>

#include <algorithm>

#include "lumentide/loader.hpp"
#include "lumentide/utf8_text.hpp"

namespace lumentide::plugin {
namespace {

// The last component of the path as the operating system spells it; none for a
// bare root or a path that ends in "..".
std::optional<std::string> last_component(const std::filesystem::path& path) {
  std::optional<std::string> last;
  for (const std::filesystem::path& part : path.relative_path()) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    last = text;
  }
  if (!last || *last == "..") return std::nullopt;
  return last;
}

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

// What the page is told about a file above the size limit.
std::string too_large_text(const std::string& name, std::uint64_t max_bytes) {
  return "Couldn't read the file: " + name + " is larger than " + mebibytes(max_bytes);
}

// What the page is told about several files that are too large together.
std::string together_too_large_text(std::uint64_t max_bytes) {
  return "Couldn't read the files: together they are larger than " + mebibytes(max_bytes);
}

// The size a regular file has now; none for anything else (it is left out).
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

PickedRead read_picked_file_checked(const std::filesystem::path& path, std::uint64_t max_bytes) {
  PickedRead result;
  const std::optional<std::string> component = last_component(path);
  if (!component) return result;
  const std::string name = utf8_lossy(*component);
  // Opened, then checked: a folder, a device or a pipe is "cannot be read".
  auto read = read_regular_file(path.string(), max_bytes);
  if (!read.ok()) {
    if (read.error().fault == FileReadFailure::Fault::TooLarge) result.error = too_large_text(name, max_bytes);
    return result;
  }
  result.file = PickedFile{name, std::move(read.value())};
  return result;
}

PickedFiles read_picked_files(const std::vector<std::filesystem::path>& paths, std::uint64_t max_total) {
  PickedFiles result;
  const auto refuse = [&](std::string text) {
    result.files.clear();
    result.error = std::move(text);
    return std::move(result);
  };
  // The sizes first: a pick over the limit is refused before any file is read.
  std::uint64_t total = 0;
  for (const std::filesystem::path& path : paths) {
    const std::optional<std::uint64_t> size = regular_file_size(path);
    if (!size) continue;
    total += std::min(*size, max_total + 1);  // cannot overflow: total stays within the limit until refused
    if (total > max_total) {
      if (paths.size() == 1) return refuse(too_large_text(utf8_lossy(last_component(path).value_or("")), max_total));
      return refuse(together_too_large_text(max_total));
    }
  }
  // Files may have grown since: each read stays within what is left.
  std::uint64_t left = max_total;
  for (const std::filesystem::path& path : paths) {
    PickedRead read = read_picked_file_checked(path, left);
    if (read.error) return refuse(paths.size() == 1 ? *read.error : together_too_large_text(max_total));
    if (!read.file) continue;
    left -= read.file->bytes.size();
    result.files.push_back(std::move(*read.file));
  }
  return result;
}

}  // namespace lumentide::plugin
