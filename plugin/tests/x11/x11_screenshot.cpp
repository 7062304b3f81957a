// The host window's pixels: one read, or all of them written as a PNG file
// (8-bit RGB rows in stored deflate blocks, which needs no compression library).
#include "x11_screenshot.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace x11test {
namespace {

// Builds the 256-entry CRC-32 table once, on the first call, then feeds each byte through it. The
// register starts all ones and is inverted at the end, as PNG chunk checksums require.
std::uint32_t crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char byte : bytes) c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Writes the most significant byte first, which is how PNG stores lengths, sizes and checksums.
void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// The checksum covers the four type letters and the data, but not the length; `type` must point at
// four or more chars.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  put_u32(out, crc32(typed));
}

// A zlib stream holding `raw` in stored blocks.
std::string stored_zlib(const std::string& raw) {
  // These are the two zlib header bytes that come before the deflate blocks.
  std::string out("\x78\x01", 2);
  constexpr std::size_t kBlock = 65535;
  std::size_t at = 0;
  // A do-while, so an empty `raw` still yields one final block of length zero to end the stream.
  do {
    // A stored block holds at most 65535 bytes. For example, 200000 bytes become three full blocks
    // and a last one of 3395.
    const std::size_t size = std::min(kBlock, raw.size() - at);
    const bool last = at + size == raw.size();
    // The block header sets the final flag only on the last block, and its type bits of zero mean
    // stored.
    out.push_back(last ? '\x01' : '\x00');
    const auto length = static_cast<std::uint16_t>(size);
    const auto inverse = static_cast<std::uint16_t>(~length);
    // Writes LEN and then its ones' complement NLEN, each little-endian, unlike the big-endian PNG
    // fields.
    out.push_back(static_cast<char>(length & 0xFFu));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(inverse & 0xFFu));
    out.push_back(static_cast<char>(inverse >> 8));
    out.append(raw, at, size);
    at += size;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, written big-endian after the blocks; taking the modulus
  // each step keeps a and b small.
  std::uint32_t a = 1, b = 0;
  for (const char byte : raw) {
    a = (a + static_cast<std::uint8_t>(byte)) % 65521u;
    b = (b + a) % 65521u;
  }
  put_u32(out, (b << 16) | a);
  return out;
}

// The 8-bit value of `pixel` under `mask`.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A mask the visual lacks reads as 0.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // Scales the field to 0..255. With mask 0xF800 the shift is 11 and max is 31, so a field of 16
  // gives 16*255/31 = 131.
  const unsigned long max = mask >> shift;
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

Rgb rgb(const XImage& image, unsigned long pixel) {
  return {channel(pixel, image.red_mask), channel(pixel, image.green_mask), channel(pixel, image.blue_mask)};
}

}  // namespace

std::optional<Rgb> window_pixel(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const Rgb colour = rgb(*image, XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return colour;
}

bool save_window_png(Display* display, Window window, const std::filesystem::path& path) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::string raw;
  // Each row is one filter byte plus three bytes per pixel, so a 900x700 window needs 700 * 2701
  // bytes.
  raw.reserve(static_cast<std::size_t>(attributes.height) * (1 + 3 * static_cast<std::size_t>(attributes.width)));
  for (int y = 0; y < attributes.height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < attributes.width; ++x) {
      for (const std::uint8_t value : rgb(*image, XGetPixel(image, x, y))) raw.push_back(static_cast<char>(value));
    }
  }
  // The image is freed here because `raw` already holds copies of every value.
  XDestroyImage(image);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_u32(header, static_cast<std::uint32_t>(attributes.width));
  put_u32(header, static_cast<std::uint32_t>(attributes.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", stored_zlib(raw));
  put_chunk(png, "IEND", "");
  std::ofstream file(path, std::ios::binary);
  file.write(png.data(), static_cast<std::streamsize>(png.size()));
  // The stream state after the write is the result, so a file that could not be opened returns
  // false.
  return static_cast<bool>(file);
}

std::filesystem::path screenshot_folder() {
  const char* folder = std::getenv("LUMENTIDE_X11_SCREENSHOTS");
  // An unset or empty variable turns screenshots off.
  if (folder == nullptr || *folder == '\0') return {};
  std::error_code ignored;
  // A failure is ignored here; it shows up later when save_window_png returns false.
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace x11test
