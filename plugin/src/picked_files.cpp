// Reading a file chosen in the page's native dialog into its name and bytes.
#include "lumentide_plugin/picked_files.h"

#include <fstream>
#include <system_error>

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

// What the page is told about a file above the size limit.
std::string too_large_text(const std::string& name, std::uintmax_t max_bytes) {
  return "Couldn't read the file: " + name + " is larger than " +
         std::to_string(max_bytes / (1024 * 1024)) + " MiB";
}

}  // namespace

PickedRead read_picked_file_checked(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  PickedRead result;
  const std::optional<std::string> component = last_component(path);
  if (!component) return result;
  const std::string name = utf8_lossy(*component);

  // Only plain files: a folder, a device or a pipe is "cannot be read".
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return result;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return result;
  if (size > max_bytes) {
    result.error = too_large_text(name, max_bytes);
    return result;
  }

  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  PickedFile file{name, std::vector<std::uint8_t>(static_cast<std::size_t>(size))};
  if (size > 0) {
    in.read(reinterpret_cast<char*>(file.bytes.data()), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return result;  // shrank meanwhile
  }
  // The file grew since its size was taken: keep what it held, up to the limit.
  char extra[4096];
  while (in.read(extra, sizeof extra) || in.gcount() > 0) {
    if (file.bytes.size() + static_cast<std::size_t>(in.gcount()) > max_bytes) {
      result.error = too_large_text(name, max_bytes);
      return result;
    }
    file.bytes.insert(file.bytes.end(), extra, extra + in.gcount());
  }
  if (in.bad()) return result;
  result.file = std::move(file);
  return result;
}

}  // namespace lumentide::plugin
