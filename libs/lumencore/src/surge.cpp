// Surge wavetable files ("vawt").

#include "lumencore/surge.hpp"

#include <algorithm>
#include <cmath>

#include "byte_io.hpp"

namespace lumencore {
namespace {

// The header holds the tag, a 32-bit frame size at offset 4, a 16-bit frame count at 8 and 16 flag
// bits at 10.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::uint64_t kMaxFrames = 65535;

std::int16_t to_int16(float sample) {
  if (std::isnan(sample)) return 0;
  const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

Result<Table> read_surge_wt(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes || !bytes::has_tag(bytes.data(), "vawt")) {
    return Error::invalid_format("not a Surge .wt file");
  }
  const std::uint8_t* header = bytes.data();
  const std::uint32_t frameSize = bytes::u32(header + 4);
  const std::uint16_t frames = bytes::u16(header + 8);
  // Only the low byte of the 16-bit flags field is tested.
  const std::uint8_t flags = static_cast<std::uint8_t>(bytes::u16(header + 10) & 0xFF);
  if (flags & kSurgeFlagSample) return Error::unsupported("Surge .wt sample (not a wavetable)");

  // At most 2^32 x 65535 samples: exact in 64 bits, and checked against the
  // input's length before anything is allocated.
  const std::uint64_t count = static_cast<std::uint64_t>(frameSize) * frames;
  const bool int16 = (flags & kSurgeFlagInt16) != 0;
  const std::uint64_t width = int16 ? 2 : 4;
  // The subtraction cannot wrap, because size >= 12 is checked above. Dividing rather than
  // multiplying keeps the check exact: 2048 x 100 int16 samples need 409600 bytes.
  const std::uint64_t available = bytes.size() - kHeaderBytes;
  if (count > available / width) return Error::invalid_format("Surge .wt data is truncated");

  std::vector<float> samples(static_cast<std::size_t>(count));
  const std::uint8_t* data = header + kHeaderBytes;
  if (int16) {
    // Without the full-range flag, 16384 reads as 1.0, so stored values can decode to about +-2.
    const float divisor = (flags & kSurgeFlagFullRange) ? 32768.0f : 16384.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<float>(bytes::i16(data + 2 * i)) / divisor;
    }
  } else {
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = bytes::f32(data + 4 * i);
  }
  // A stored frame size of zero, or a count that frames do not divide, is rejected by check_table
  // here.
  return table_from_samples(std::move(samples), frameSize);
}

Result<std::vector<std::uint8_t>> encodeSurge(std::span<const float> samples, std::uint32_t frameSize, bool int16) {
  if (auto error = check_table(samples.size(), frameSize)) return std::move(*error);
  const std::size_t frames = samples.size() / frameSize;
  // This bound lets the frame count fit the 16-bit field written below.
  if (frames > kMaxFrames) return Error::invalid_argument("Surge .wt holds at most 65535 frames");

  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + samples.size() * (int16 ? 2 : 4));
  bytes::put_tag(out, "vawt");
  bytes::put_u32(out, frameSize);
  bytes::put_u16(out, static_cast<std::uint16_t>(frames));
  // Integer output always sets both the int16 and full-range flags.
  bytes::put_u16(out, int16 ? std::uint16_t{kSurgeFlagInt16 | kSurgeFlagFullRange} : std::uint16_t{0});
  if (int16) {
    for (const float sample : samples) bytes::put_u16(out, static_cast<std::uint16_t>(to_int16(sample)));
  } else {
    for (const float sample : samples) bytes::put_f32(out, sample);
  }
  return out;
}

}  // namespace lumencore
