// Reading RIFF/WAVE files with wavetable chunks.

#include "lumencore/wav.hpp"

namespace lumencore {

Result<DecodedAudio> decodeWav(std::span<const std::uint8_t>) { return Error::invalidFormat("not a RIFF/WAVE file"); }

}  // namespace lumencore
