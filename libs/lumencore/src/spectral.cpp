// Frame spectra, spectral resampling and band-limiting.

#include "lumencore/spectral.hpp"

#include <algorithm>

namespace lumencore {

Spectrum frame_spectrum(std::span<const float> frame) {
  Spectrum spectrum(frame.size());
  fft::forward_real(frame, spectrum);
  return spectrum;
}

// A zero norm returns silence rather than dividing by zero.
Frame spectrum_to_frame(Spectrum spectrum, std::size_t norm) {
  Frame frame(spectrum.size(), 0.0f);
  if (norm == 0) return frame;
  fft::inverse_real(spectrum, frame);
  const float scale = 1.0f / static_cast<float>(norm);
  for (float& sample : frame) sample *= scale;
  return frame;
}

Frame resample_frame(std::span<const float> frame, std::size_t length) {
  const std::size_t n = frame.size();
  if (n == 0 || length == 0) return {};
  if (n == length) return Frame(frame.begin(), frame.end());
  const Spectrum source = frame_spectrum(frame);
  Spectrum target(length, Complex(0.0f, 0.0f));
  const std::size_t shorter = std::min(n, length);
  // The DC bin is always copied.
  target[0] = source[0];
  // Bins 1 .. ceil(c/2)-1 and their mirrors; an even c's middle bin is left out.
  for (std::size_t i = 1; i < (shorter + 1) / 2; ++i) {
    // Going from 8 to 4 points copies only bin 1 and moves source[7] to target[3]; going from 4 to
    // 8 moves source[3] to target[7].
    target[i] = source[i];
    target[length - i] = source[n - i];
  }
  // The scale uses the source length n, not the new length.
  return spectrum_to_frame(std::move(target), n);
}

Frame bandlimitFrame(std::span<const float> frame, std::uint32_t highestHarmonic) {
  const std::size_t n = frame.size();
  Spectrum spectrum = frame_spectrum(frame);
  const std::size_t keep = highestHarmonic;
  // With n = 8 and keep = 2, bins 3 and 5 are zeroed here and bin 4 below; a keep of n / 2 or more
  // leaves the spectrum whole.
  for (std::size_t i = keep + 1; i < (n + 1) / 2; ++i) {
    spectrum[i] = Complex(0.0f, 0.0f);
    spectrum[n - i] = Complex(0.0f, 0.0f);
  }
  if (n % 2 == 0 && n > 0 && keep < n / 2) spectrum[n / 2] = Complex(0.0f, 0.0f);
  return spectrum_to_frame(std::move(spectrum), n);
}

Result<std::vector<float>> resampleTable(std::span<const float> samples, std::size_t frameSize,
                                         std::size_t newFrameSize) {
  if (auto error = check_table(samples.size(), frameSize)) return std::move(*error);
  if (newFrameSize == 0) return Error::invalid_argument("new frame size must be > 0");
  const std::size_t frames = samples.size() / frameSize;
  // An empty table passes check_table and yields an empty result.
  if (frames == 0) return std::vector<float>{};
  // Dividing the limit by frames keeps the size check from overflowing the product.
  if (newFrameSize > kMaxMipSetSamples / frames) return Error::invalid_argument("resampled table is too large");
  std::vector<float> out;
  out.reserve(frames * newFrameSize);
  for (std::size_t f = 0; f < frames; ++f) {
    const Frame resampled = resample_frame(samples.subspan(f * frameSize, frameSize), newFrameSize);
    out.insert(out.end(), resampled.begin(), resampled.end());
  }
  return out;
}

}  // namespace lumencore
