// Fuzzes the WAV reader: any bytes give a record or the library error, and a
// record keeps its promises (no more samples than the input can hold, a shape
// only when it fits, names only when they match the layers). Decoded samples
// must also survive being written and read back.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "lumencore/wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = lumencore::decodeWav(std::span<const std::uint8_t>(data, size));
  if (!decoded) {
    if (decoded.error().message.empty()) std::abort();
    return 0;
  }
  const lumencore::DecodedAudio& audio = decoded.value();
  if (audio.samples.size() > size || audio.channels == 0) std::abort();
  if (audio.shape) {
    const auto& shape = *audio.shape;
    const std::uint64_t product = std::uint64_t{shape.frameSize} * shape.cols * shape.rows * shape.layers;
    if (product != audio.samples.size() || audio.frameSizeHint != shape.frameSize) std::abort();
    if (!shape.names.empty() && shape.names.size() != shape.layers) std::abort();
  }
  if (audio.frameSizeHint && *audio.frameSizeHint == 0) std::abort();

  if (!audio.samples.empty() && audio.samples.size() <= 4096) {
    const auto encoded =
        lumencore::encodeWav(audio.samples, static_cast<std::uint32_t>(audio.samples.size()), 44100, 32, true, 1, 1);
    if (!encoded) std::abort();
    const auto again = lumencore::decodeWav(encoded.value());
    if (!again || again->samples.size() != audio.samples.size() || !again->shape) std::abort();
  }
  return 0;
}
