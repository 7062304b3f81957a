#pragma once
// RIFF/WAVE files with wavetable chunks: "clm " (text marker with the frame
// size), "srge" (binary frame size) and "wt3d" (grid of columns, rows, layers
// with layer names).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lumencore/result.hpp"

namespace lumencore {

/// The grid of a "wt3d" chunk. `reserved` is carried as read.
struct Wt3dShape {
  std::vector<std::string> names;  ///< one per layer, or empty
  std::uint32_t frameSize = 0;
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  std::uint32_t layers = 0;
  std::uint32_t reserved = 0;

  friend bool operator==(const Wt3dShape&, const Wt3dShape&) = default;
};

/// A decoded WAV file: mono samples plus the frame-size and grid hints it holds.
struct DecodedAudio {
  /// The frame size the file asks for: the kept shape's, else the first of the
  /// "clm " and "srge" values in file order.
  std::optional<std::size_t> frameSizeHint;
  /// The frame size a reader knowing only "srge" would use: the "srge" value,
  /// else 2048 when the "clm " value is exactly 2048.
  std::optional<std::size_t> surgeFrameSize;
  /// All channels mixed to one, one value per sample frame of the file.
  std::vector<float> samples;
  /// The "wt3d" grid, present only when frameSize x cols x rows x layers equals samples.size().
  std::optional<Wt3dShape> shape;
  std::uint32_t sampleRate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;
};

/// Reads a PCM (8/16/24/32-bit) or float (32/64-bit) WAV file, any channel count.
/// Errors: InvalidFormat "not a RIFF/WAVE file", "fmt chunk too short",
/// "zero channels", "missing fmt chunk", "missing data chunk"; Unsupported
/// "WAV format tag 0x..", "{bits}-bit PCM" / "{bits}-bit float". Malformed hint
/// chunks are ignored, never errors. Allocates only the samples and names.
Result<DecodedAudio> decodeWav(std::span<const std::uint8_t> bytes);

/// Writes frames back to back as a mono WAV file. bits 16 and 24 write PCM,
/// 32 writes float. `tagged` adds "clm " (frame sizes up to 9999) and "srge";
/// rows and layers both non-zero add a "wt3d" grid. Errors (InvalidArgument):
/// the `table_from_samples` errors, "{frames} frames don't fill {rows} rows x
/// {layers} layers", "unsupported bit depth {bits}", and "WAV data too large"
/// when the file would not fit RIFF's 32-bit sizes.
Result<std::vector<std::uint8_t>> encodeWav(std::span<const float> samples, std::uint32_t frameSize,
                                            std::uint32_t sampleRate, std::uint8_t bits, bool tagged,
                                            std::uint32_t rows, std::uint32_t layers);

}  // namespace lumencore
