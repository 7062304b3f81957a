// Writing mono RIFF/WAVE files with wavetable chunks.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "byte_io.hpp"
#include "lumencore/table.hpp"
#include "lumencore/wav.hpp"

namespace lumencore {
namespace {

// Largest frame size the clm text can hold in its digit field. Larger tagged tables still get the
// srge chunk but no clm chunk.
constexpr std::uint32_t kMaxClmFrameSize = 9999;

// cols is the number of frames per row and layer, derived from the frame count. The three fields
// go into the wt3d chunk in this order.
struct Grid {
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  std::uint32_t layers = 0;
};

// "<!>" + the frame size as at least four digits + the tail: 38 bytes for sizes up to 9999.
std::string clm_text(std::uint32_t frameSize) {
  std::string digits = std::to_string(frameSize);
  // Left-pads with zeros, so 256 becomes "0256". With four digits the text is 3 + 4 + 31 = 38
  // bytes, an even length, so no pad byte follows.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "<!>" + digits + " 10000000 wavetable (Lumentide)";
}

// Rounds half away from zero; NaN becomes 0.
float rounded_scaled(float sample, float scale) {
  // std::clamp would pass NaN through, and encodeWav casts this result to an integer, so NaN is
  // mapped to 0 first.
  if (std::isnan(sample)) return 0.0f;
  // Scaling comes after the clamp, so the result stays within plus or minus scale. For example,
  // 0.5 at 32767 gives 16383.5, which rounds to 16384.
  return std::round(std::clamp(sample, -1.0f, 1.0f) * scale);
}

// The size covers only the chunk body, not this 8-byte header or any pad byte.
void begin_chunk(std::vector<std::uint8_t>& out, const char (&tag)[5], std::uint32_t size) {
  bytes::put_tag(out, tag);
  bytes::put_u32(out, size);
}

// RIFF chunk bodies are padded to an even length. The pad byte is not counted in the chunk's own
// size.
void pad_chunk(std::vector<std::uint8_t>& out, std::uint64_t bodySize) {
  if (bodySize & 1) out.push_back(0);
}

}  // namespace

Result<std::vector<std::uint8_t>> encodeWav(std::span<const float> samples, std::uint32_t frameSize,
                                            std::uint32_t sampleRate, std::uint8_t bits, bool tagged,
                                            std::uint32_t rows, std::uint32_t layers) {
  // The table check runs before anything else, and its error is returned unchanged.
  if (auto error = check_table(samples.size(), frameSize)) return std::move(*error);

  std::optional<Grid> grid;
  const std::uint64_t frames = samples.size() / frameSize;
  // The wt3d chunk is written only when both rows and layers are nonzero. For example, 64 frames
  // with 4 rows and 2 layers give 8 cells, so cols is 8.
  if (rows != 0 && layers != 0) {
    const std::uint64_t cells = static_cast<std::uint64_t>(rows) * layers;
    if (frames % cells != 0) {
      return Error::invalid_argument(std::to_string(frames) + " frames don't fill " + std::to_string(rows) +
                                     " rows x " + std::to_string(layers) + " layers");
    }
    // frames / cells < 2^32 whenever the data fits a RIFF file (checked below).
    grid = Grid{static_cast<std::uint32_t>(std::min<std::uint64_t>(frames / cells, 0xFFFFFFFFu)), rows, layers};
  }
  // The grid check comes first, so a bad grid is reported ahead of a bad bit depth.
  if (bits != 16 && bits != 24 && bits != 32) {
    return Error::invalid_argument("unsupported bit depth " + std::to_string(bits));
  }
  // 32 bits means IEEE float samples (format tag 3). 16 and 24 bits are integer PCM (tag 1).
  const bool is_float = bits == 32;
  const std::uint32_t bytesPerSample = bits / 8u;

  const bool withClm = tagged && frameSize <= kMaxClmFrameSize;
  const std::string clm = withClm ? clm_text(frameSize) : std::string();
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(samples.size()) * bytesPerSample;
  // Adds up every chunk the writer emits: the 12-byte RIFF header, fmt, optional clm, srge and
  // wt3d, then data, each with its 8-byte header and any pad byte. For example, 2048 untagged
  // 16-bit samples give 12 + 24 + 8 + 4096 = 4140.
  const std::uint64_t total = 12 + (8 + 16) + (withClm ? 8 + clm.size() + (clm.size() & 1) : 0) + (tagged ? 8 + 8 : 0) +
                              (grid ? 8 + 28 : 0) + 8 + dataBytes + (dataBytes & 1);
  // The RIFF size field holds total - 8. Keeping it within 32 bits also keeps the data size
  // written below within 32 bits.
  if (total - 8 > std::numeric_limits<std::uint32_t>::max()) return Error::invalid_argument("WAV data too large");

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(dataBytes) + 128);
  bytes::put_tag(out, "RIFF");
  bytes::put_u32(out, 0);  // patched below
  bytes::put_tag(out, "WAVE");

  begin_chunk(out, "fmt ", 16);
  // fmt fields in order: format tag, one channel, sample rate, byte rate (rate times bytes per
  // sample, since there is one channel), block align and bits per sample.
  bytes::put_u16(out, is_float ? 3 : 1);
  bytes::put_u16(out, 1);
  bytes::put_u32(out, sampleRate);
  bytes::put_u32(out, sampleRate * bytesPerSample);
  bytes::put_u16(out, static_cast<std::uint16_t>(bytesPerSample));
  bytes::put_u16(out, static_cast<std::uint16_t>(8 * bytesPerSample));

  if (withClm) {
    begin_chunk(out, "clm ", static_cast<std::uint32_t>(clm.size()));
    out.insert(out.end(), clm.begin(), clm.end());
    pad_chunk(out, clm.size());
  }
  if (tagged) {
    begin_chunk(out, "srge", 8);
    bytes::put_u32(out, 1);
    bytes::put_u32(out, frameSize);
  }
  if (grid) {
    begin_chunk(out, "wt3d", 28);
    // Seven 32-bit values, matching the chunk size of 28.
    for (const std::uint32_t value : {1u, frameSize, grid->cols, grid->rows, grid->layers, 0u, 0u}) {
      bytes::put_u32(out, value);
    }
  }

  begin_chunk(out, "data", static_cast<std::uint32_t>(dataBytes));
  for (const float sample : samples) {
    if (bits == 16) {
      // rounded_scaled stays within plus or minus 32767, and the clamp keeps the value inside
      // int16 before the cast.
      const float value = std::clamp(rounded_scaled(sample, 32767.0f), -32768.0f, 32767.0f);
      bytes::put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
    } else if (bits == 24) {
      // The int32 value is kept as two's complement, and its low three bytes are written low byte
      // first. For example, -1.0 gives -8388607, which is 0xFF800001, written as 01 00 80.
      const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded_scaled(sample, 8388607.0f)));
      out.push_back(static_cast<std::uint8_t>(value));
      out.push_back(static_cast<std::uint8_t>(value >> 8));
      out.push_back(static_cast<std::uint8_t>(value >> 16));
    } else {
      // Unlike the integer paths, NaN is written unchanged here and only finite values are
      // clamped.
      bytes::put_f32(out, std::isnan(sample) ? sample : std::clamp(sample, -1.0f, 1.0f));
    }
  }
  // Only 24-bit data with an odd sample count is odd-sized: 3 samples give 9 bytes and one pad
  // byte.
  pad_chunk(out, dataBytes);

  // Written low byte first into the placeholder at offsets 4 to 7. For the 4140-byte example above
  // it is 4132.
  const auto riffLength = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riffLength >> (8 * i));
  return out;
}

}  // namespace lumencore
