// The mip chain of one frame against the same levels computed with FFTW's
// measured plans (one r2c of the frame, one c2r per level), side by side in
// one run. FFTW serves this comparison only; the library keeps its own FFT.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lumencore/spectral.hpp"

namespace {

// A ramp from -1 towards 1 with two sines on top, so every level of the chain keeps content and
// the comparison has something to disagree on.
std::vector<float> test_frame(std::size_t n) {
  std::vector<float> out(n);
  for (std::size_t t = 0; t < n; ++t) {
    const double u = static_cast<double>(t) / static_cast<double>(n);
    out[t] = static_cast<float>(2.0 * u - 1.0 + 0.2 * std::sin(37.0 * u) + 0.05 * std::sin(911.0 * u));
  }
  return out;
}

// The number of levels for a frame of n: floor(log2(max(n / 2, 1))) + 1. For example, 2048 gives
// 10 + 1 = 11, 256 gives 8, and 1 still gives 1.
std::size_t level_count(std::size_t n) {
  return static_cast<std::size_t>(std::floor(std::log2(static_cast<float>(std::max<std::size_t>(n / 2, 1))))) + 1;
}

// The levels of lumencore::mipmaps through FFTW: the same bands, lengths and
// scaling, with plans made once (FFTW_MEASURE) and reused for every call.
class FftwChain {
 public:
  // FFTW_MEASURE overwrites the arrays while it plans, so all plans are made here, before any
  // frame is copied in. Levels that share a length share one c2r plan, and total_ is the output
  // size that run needs.
  explicit FftwChain(std::size_t n) : n_(n), levels_(level_count(n)) {
    frame_ = fftwf_alloc_real(n);
    spectrum_ = fftwf_alloc_complex(n / 2 + 1);
    level_in_ = fftwf_alloc_complex(n / 2 + 1);
    level_out_ = fftwf_alloc_real(n);
    forward_ = fftwf_plan_dft_r2c_1d(static_cast<int>(n), frame_, spectrum_, FFTW_MEASURE);
    for (std::size_t k = 0; k < levels_; ++k) {
      const std::size_t length = lumencore::mipLength(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(k));
      lengths_.push_back(length);
      // The harmonic limit halves per level and never drops below 1. For n = 2048 it goes from
      // 1024 at k = 0 to 1 at k = 10.
      harmonics_.push_back(std::max<std::size_t>(1, (n / 2) >> k));
      if (std::find(plan_lengths_.begin(), plan_lengths_.end(), length) == plan_lengths_.end()) {
        plan_lengths_.push_back(length);
        inverse_.push_back(fftwf_plan_dft_c2r_1d(static_cast<int>(length), level_in_, level_out_, FFTW_MEASURE));
      }
      total_ += length;
    }
  }
  ~FftwChain() {
    fftwf_destroy_plan(forward_);
    for (fftwf_plan p : inverse_) fftwf_destroy_plan(p);
    fftwf_free(frame_);
    fftwf_free(spectrum_);
    fftwf_free(level_in_);
    fftwf_free(level_out_);
  }
  FftwChain(const FftwChain&) = delete;
  FftwChain& operator=(const FftwChain&) = delete;

  std::size_t total() const { return total_; }

  // Expects frame to hold exactly n_ samples and out to hold total() floats. The levels are
  // written one after another.
  void run(const std::vector<float>& frame, float* out) {
    std::copy(frame.begin(), frame.end(), frame_);
    fftwf_execute(forward_);
    // FFTW's transforms are unnormalised, so every level is divided by the forward length n_,
    // whatever its own length.
    const float scale = 1.0f / static_cast<float>(n_);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < levels_; ++k) {
      const std::size_t length = lengths_[k];
      // A level with the same limit and length as the one before it would come out identical, so
      // its samples are copied instead of transformed again.
      if (k > 0 && harmonics_[k] == harmonics_[k - 1] && length == lengths_[k - 1]) {
        std::copy_n(out + offset - length, length, out + offset);
        offset += length;
        continue;
      }
      const std::size_t half = length / 2;
      const std::size_t shorter = std::min(n_, length);
      // Bins up to the one below Nyquist of the shorter length are taken. With n_ = length = 2048
      // that is min(1024, 1023) = 1023.
      const std::size_t top = std::min(harmonics_[k], (shorter + 1) / 2 - 1);
      // level_in_ is reused by every level, so bins left over from a longer level must be cleared
      // first.
      for (std::size_t i = 0; i <= half; ++i) {
        level_in_[i][0] = 0.0f;
        level_in_[i][1] = 0.0f;
      }
      for (std::size_t i = 0; i <= top; ++i) {
        level_in_[i][0] = spectrum_[i][0];
        level_in_[i][1] = spectrum_[i][1];
      }
      // A real signal's DC bin has no imaginary part.
      level_in_[0][1] = 0.0f;
      // The Nyquist bin is kept only at full even length with the full limit, which is only level
      // 0.
      if (length == n_ && n_ % 2 == 0 && harmonics_[k] >= n_ / 2) level_in_[half][0] = spectrum_[half][0];
      // Plans are indexed in the order their lengths were first met in the constructor.
      const std::size_t plan = static_cast<std::size_t>(std::find(plan_lengths_.begin(), plan_lengths_.end(), length) -
                                                        plan_lengths_.begin());
      fftwf_execute(inverse_[plan]);
      for (std::size_t t = 0; t < length; ++t) out[offset + t] = level_out_[t] * scale;
      offset += length;
    }
  }

 private:
  std::size_t n_;
  std::size_t levels_;
  std::size_t total_ = 0;
  float* frame_;
  fftwf_complex* spectrum_;
  fftwf_complex* level_in_;
  float* level_out_;
  fftwf_plan forward_;
  // lengths_ and harmonics_ run parallel, one entry per level. plan_lengths_ and inverse_ run
  // parallel, one entry per distinct length.
  std::vector<std::size_t> lengths_;
  std::vector<std::size_t> harmonics_;
  std::vector<std::size_t> plan_lengths_;
  std::vector<fftwf_plan> inverse_;
};

// Both chains must agree before their times mean anything.
void check_same_levels(std::size_t n) {
  // Aborts if the two outputs differ in size or in any sample by more than 1e-4.
  const auto frame = test_frame(n);
  const auto ours = lumencore::mipmaps(frame, static_cast<std::uint32_t>(level_count(n)));
  FftwChain chain(n);
  std::vector<float> theirs(chain.total());
  chain.run(frame, theirs.data());
  double worst = 0.0;
  for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::fabs(double{ours[i]} - theirs[i]));
  if (ours.size() != theirs.size() || worst > 1e-4) {
    std::fprintf(stderr, "mip chains of %zu differ (largest difference %g)\n", n, worst);
    std::abort();
  }
}

void MipChainLumentide(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // The check runs outside the timed loop, once per size.
  check_same_levels(n);
  const auto frame = test_frame(n);
  const auto levels = static_cast<std::uint32_t>(level_count(n));
  for (auto _ : state) {
    auto set = lumencore::mipmaps(frame, levels);
    benchmark::DoNotOptimize(set.data());
  }
}
BENCHMARK(MipChainLumentide)->Arg(2048)->Arg(4096)->Arg(256)->Unit(benchmark::kMicrosecond);

void MipChainFftw(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto frame = test_frame(n);
  // The plans are built here, so only their execution is timed.
  FftwChain chain(n);
  std::vector<float> out(chain.total());
  for (auto _ : state) {
    chain.run(frame, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(MipChainFftw)->Arg(2048)->Arg(4096)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
