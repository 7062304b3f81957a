#include "lumentide/loader.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "lumencore/surge.hpp"
#include "lumencore/wav.hpp"
#include "lumentide/utf8_text.hpp"

namespace lumentide {
namespace {

std::string read_failure(int error) { return "Couldn't read the file: " + std::generic_category().message(error); }

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The last component of the path, or none when it has no file name.
std::optional<std::string_view> file_name_of(std::string_view path) {
  std::string_view last;
  bool found = false;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t end = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, end - i);
    if (!part.empty() && part != ".") {
      last = part;
      found = true;
    }
    i = end + 1;
  }
  if (!found || last == "..") return std::nullopt;
  return last;
}

// Position of the dot that separates stem and extension, or npos.
std::size_t extension_dot(std::string_view name) {
  if (name == "..") return std::string_view::npos;
  const std::size_t dot = name.rfind('.');
  if (dot == 0) return std::string_view::npos;
  return dot;
}

}  // namespace

lumencore::Result<std::vector<std::uint8_t>, FileReadFailure> read_regular_file(const std::string& path,
                                                                                std::uint64_t max_bytes) {
  using Fault = FileReadFailure::Fault;
  FileDescriptor file;
  do {
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0) return FileReadFailure{Fault::System, errno};
  // Checked after opening: the file checked is the file read, even when
  // another one takes its name meanwhile.
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return FileReadFailure{Fault::System, errno};
  if (S_ISDIR(info.st_mode)) return FileReadFailure{Fault::System, EISDIR};
  // Devices and pipes could block or never end: only regular files are read.
  if (!S_ISREG(info.st_mode)) return FileReadFailure{Fault::NotRegular, 0};
  if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    return FileReadFailure{Fault::TooLarge, EFBIG};
  }
  std::vector<std::uint8_t> bytes;
  std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  bytes.resize(expected + 1);  // one spare byte shows a file that grew meanwhile
  std::size_t filled = 0;
  for (;;) {
    if (filled > max_bytes) return FileReadFailure{Fault::TooLarge, EFBIG};  // it grew while being read
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FileReadFailure{Fault::System, errno};
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

lumencore::Result<std::vector<std::uint8_t>, std::string> read_whole_file(const std::string& path) {
  // A wavetable is a few megabytes; a file far beyond that would take the
  // host's memory with it once decoded and prepared, so it is refused.
  auto read = read_regular_file(path, kMaxTableFileBytes);
  if (read.ok()) return std::move(read.value());
  if (read.error().fault == FileReadFailure::Fault::NotRegular) {
    return std::string("Couldn't read the file: Not a regular file");
  }
  return read_failure(read.error().error);
}

std::string table_name_for_path(std::string_view path) {
  const auto name = file_name_of(path);
  if (!name) return "Table";
  const std::size_t dot = extension_dot(*name);
  return utf8_lossy(dot == std::string_view::npos ? *name : name->substr(0, dot));
}

std::string_view file_extension(std::string_view path) {
  const auto name = file_name_of(path);
  if (!name) return {};
  const std::size_t dot = extension_dot(*name);
  if (dot == std::string_view::npos) return {};
  return name->substr(dot + 1);
}

lumencore::Result<TableData, std::string> table_from_file_bytes(std::string_view path,
                                                                std::vector<std::uint8_t> bytes) {
  TableData table;
  table.name = table_name_for_path(path);
  table.rows = 1;
  table.layers = 1;

  if (ascii_iequals(file_extension(path), "wt")) {
    auto surge = lumencore::read_surge_wt(bytes);
    if (!surge) return "Not a Surge wavetable: " + surge.error().text();
    table.frame_size = surge->frameSize();
    table.data = surge->take_samples();
    return table;
  }

  auto wav = lumencore::decodeWav(bytes);
  if (!wav) return "Not a WAV file this can read: " + wav.error().text();
  lumencore::DecodedAudio& audio = *wav;
  const std::size_t count = audio.samples.size();
  if (audio.shape) {
    table.frame_size = audio.shape->frameSize;
    table.rows = audio.shape->rows;
    table.layers = audio.shape->layers;
  } else if (audio.frameSizeHint && *audio.frameSizeHint != 0 && count % *audio.frameSizeHint == 0) {
    table.frame_size = *audio.frameSizeHint;
  } else if (count != 0 && count % 2048 == 0) {
    table.frame_size = 2048;
  } else {
    return std::string(kWavFrameSizeUnknown);
  }
  table.data = std::move(audio.samples);
  return table;
}

lumencore::Result<TableData, std::string> load_table_file(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes.ok()) return std::move(bytes).error();
  return table_from_file_bytes(path, std::move(bytes).value());
}

}  // namespace lumentide
