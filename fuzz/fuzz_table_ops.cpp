// Fuzzes the table operations the editor page calls with arguments it
// chooses: any sizes, counts, amounts and samples (NaN and infinities
// included) give a result of the promised size or an error, never a crash.
// The first byte picks the operation, the next eight its parameters, the rest
// are float samples.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "lumencore/attributes.hpp"
#include "lumencore/blend.hpp"
#include "lumencore/cleanup.hpp"
#include "lumencore/period.hpp"
#include "lumencore/propagate.hpp"
#include "lumencore/slice.hpp"

namespace {

using namespace lumencore;

// Aborting turns a broken promise into a crash that the fuzzer reports.
void require(bool condition) {
  if (!condition) std::abort();
}

// Only a successful result is checked, so an error of any kind passes.
template <class R>
void require_size(const R& r, std::size_t size) {
  if (r) require(r->size() == size);
}

// Maps a byte to (b - 128) / 64. For example, 0 gives -2, 128 gives 0 and 192 gives 1, so amounts
// beyond -1..1 are also tried.
float amount_of(std::uint8_t b) { return (static_cast<float>(b) - 128.0f) / 64.0f; }  // -2..2

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const std::uint8_t op = data[0];
  const std::uint8_t* p = data + 1;
  // Whole four-byte floats after the nine header bytes; a tail of 1 to 3 bytes is dropped. memcpy
  // reads them whatever the alignment, and the bit patterns may be NaNs or infinities.
  std::vector<float> samples((size - 9) / 4);
  if (!samples.empty()) std::memcpy(samples.data(), data + 9, samples.size() * 4);
  const std::span<const float> all(samples);
  const std::size_t frameSize = p[0];  // 0 included on purpose
  const std::uint32_t count = p[1] % 17;
  const bool flag = (p[2] & 1) != 0;

  // Values 0 to 8 pick their own case and 9 falls to the default.
  switch (op % 10) {
    case 0: {
      const std::size_t half = all.size() / 2;
      const auto a = all.subspan(0, half);
      // The frames differ in length only when the sample count is odd and the bit is clear. For
      // example, 5 samples give a = 2 and b = 3, which must fail.
      const auto b = all.subspan(half, (p[3] & 1) ? half : all.size() - half);
      auto r = interpolateFrames(a, b, count, flag);
      if (a.size() == b.size())
        require_size(r, count * a.size());
      else
        require(!r);
      std::vector<float> positions{amount_of(p[4]), amount_of(p[5]), NAN, -INFINITY};
      auto at = interpolateAt(a, b, positions, flag);
      if (a.size() == b.size()) require_size(at, 4 * a.size());
      break;
    }
    case 1: {
      // A frame size of 0 gives no frames and no weights.
      const std::size_t frames = frameSize == 0 ? 0 : all.size() / frameSize;
      std::vector<float> weights(frames);
      // The weights cycle through p[2]..p[7].
      for (std::size_t i = 0; i < frames; ++i) weights[i] = amount_of(p[(i % 6) + 2]);
      // One extra weight breaks the one-weight-per-frame rule, so a success must not depend on it.
      if (p[3] & 2) weights.push_back(1.0f);
      auto r = blendFrames(all.subspan(0, frames * frameSize), frameSize, weights, flag);
      if (r) require(r->size() == frameSize);
      break;
    }
    case 2: require_size(alignZeroCrossings(all, frameSize), all.size()); break;
    case 3: require_size(normalize(all, frameSize, flag, amount_of(p[3])), all.size()); break;
    case 4: require_size(removeDc(all, frameSize), all.size()); break;
    case 5: {
      auto r = sliceFixed(all, frameSize);
      // A success implies a frame size above 0, because 0 is an error, so the modulo is defined.
      if (r) require(r->size() % frameSize == 0 && r->size() <= all.size());
      break;
    }
    case 6: {
      // Short audio keeps the difference function small.
      const auto audio = all.subspan(0, std::min<std::size_t>(all.size(), 3000));
      // A 16-bit value times 8, from 0 to 524280 Hz; a rate of 0 is possible.
      const auto rate = static_cast<std::uint32_t>(p[3] | (p[4] << 8)) * 8;
      // No result is as good as a period here; the call only has to come back.
      (void)detectPeriod(audio, rate, amount_of(p[5]) * 50.0f, amount_of(p[6]) * 500.0f);
      break;
    }
    case 7: {
      // The period can be zero or negative, which must be refused.
      const float period = amount_of(p[3]) * static_cast<float>(p[4]);
      require_size(extractCycles(all, period, count, static_cast<std::uint32_t>(frameSize), flag), count * frameSize);
      break;
    }
    case 8: {
      const auto rate = static_cast<std::uint32_t>(p[3] | (p[4] << 8));
      const float pitch = amount_of(p[5]) * 100.0f;
      require_size(spectralSnapshots(all, rate, count, static_cast<std::uint32_t>(frameSize), pitch, p[6],
                                     static_cast<std::uint32_t>(p[7])),
                   count * frameSize);
      break;
    }
    default: {
      const auto seed = all.subspan(0, std::min<std::size_t>(all.size(), 256));
      // p[0] % 17 can give 16, which must fail as an unknown attribute.
      require_size(applyAttr(seed, p[0] % 17, amount_of(p[1])), seed.size());
      const std::uint32_t cols = p[2] % 4, rows = p[3] % 3, layers = p[4] % 3;
      // An x attribute of int8 % 18 can be negative and then applies nothing. The z range is NaN,
      // and any dimension of 0 must fail.
      auto r = propagate(seed, cols, rows, layers, {static_cast<std::int8_t>(p[5]) % 18, amount_of(p[6])},
                         {p[7] % 17, amount_of(p[1])}, {p[6] % 17, NAN}, flag, (p[5] & 1) != 0, p[2]);
      require_size(r, std::size_t{cols} * rows * layers * seed.size());
      break;
    }
  }
  return 0;
}
