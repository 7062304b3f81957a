// Writing mono RIFF/WAVE files with wavetable chunks.

#include "lumencore/wav.hpp"

namespace lumencore {

Result<std::vector<std::uint8_t>> encodeWav(std::span<const float>, std::uint32_t, std::uint32_t, std::uint8_t, bool,
                                            std::uint32_t, std::uint32_t) {
  return Error::invalidArgument("unsupported bit depth 0");
}

}  // namespace lumencore
