#pragma once
// Frame spectra, band-limiting, resampling, mip levels and harmonics.
// Pure functions in single precision: no state, no threads. They allocate and
// therefore never run on the audio thread.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lumencore/fft.hpp"
#include "lumencore/result.hpp"
#include "lumencore/table.hpp"

namespace lumencore {

/// One cycle of a waveform: n samples, any n.
using Frame = std::vector<float>;
/// n complex bins; bin k is k cycles per frame, bin 0 is the mean times n.
using Spectrum = std::vector<Complex>;
/// A frame's mip levels back to back, level 0 first; level k has mipLength(n, k) samples.
using MipSet = std::vector<float>;

/// Harmonic amplitudes and phases (radians), floor(n/2) entries each; entry 0 is the mean.
struct Harmonics {
  std::vector<float> amplitudes;
  std::vector<float> phases;
};

/// Unnormalised forward DFT of a real frame. An empty frame gives an empty spectrum.
Spectrum frame_spectrum(std::span<const float> frame);

/// Unnormalised inverse DFT of `spectrum` (m bins), real parts only, each
/// multiplied by the single-precision 1/norm. Pass the length of the frame the
/// spectrum came from as `norm`. norm = 0 gives a frame of m zeros.
Frame spectrum_to_frame(Spectrum spectrum, std::size_t norm);

/// Spectral resampling of a frame of n samples to `length` samples, keeping the
/// amplitude of every carried harmonic. n = length gives an exact copy; n = 0
/// gives an empty frame; length = 0 gives an empty frame.
Frame resample_frame(std::span<const float> frame, std::size_t length);

/// Keeps harmonics 0..highestHarmonic (the Nyquist bin only when it is within
/// that range); the frame always goes through a transform round trip.
Frame bandlimitFrame(std::span<const float> frame, std::uint32_t highestHarmonic);

/// Length of mip level `level` for a frame of `frameSize` samples: about four
/// samples per kept harmonic, at least 8 and at most max(frameSize, 8).
/// Levels of 32 and above keep one harmonic.
std::uint32_t mipLength(std::uint32_t frameSize, std::uint32_t level);

/// 64-bit form of `mipLength` for any frame size.
std::uint64_t mip_length64(std::uint64_t frameSize, std::uint32_t level) noexcept;

/// Total sample count of a frame's first `levels` mip levels (saturates at
/// UINT64_MAX; an empty frame gives 0).
std::uint64_t mip_set_length(std::uint64_t frameSize, std::uint32_t levels) noexcept;

/// Largest mip set (in samples) that `mipmaps` builds: 2^28 floats (1 GiB).
inline constexpr std::uint64_t kMaxMipSetSamples = std::uint64_t{1} << 28;

/// The frame's first `levels` mip levels back to back: level k is the frame
/// band-limited to max(1, floor(n/2) >> k) harmonics and resampled to
/// mipLength(n, k) samples. levels = 0 or an empty frame give an empty set, and
/// so does a level count whose set would exceed kMaxMipSetSamples (use
/// `mipmaps_checked` to tell that case apart).
MipSet mipmaps(std::span<const float> frame, std::uint32_t levels);

/// `mipmaps`, but a set larger than kMaxMipSetSamples is the InvalidArgument
/// error "too many mip levels".
Result<MipSet> mipmaps_checked(std::span<const float> frame, std::uint32_t levels);

/// Amplitudes and phases of harmonics 0..floor(n/2)-1 (the top harmonic is not
/// reported). Amplitude 0 is the absolute mean with phase 0.
Harmonics frame_harmonics(std::span<const float> frame);

/// The amplitudes of `frame_harmonics`.
std::vector<float> frameMagnitudes(std::span<const float> frame);

/// The phases of `frame_harmonics`.
std::vector<float> framePhases(std::span<const float> frame);

/// frame[t] = A[0] + sum over k >= 1 of A[k] cos(2 pi k t / n + p[k]), for
/// k < ceil(n/2); a harmonic without a phase is a sine (phase -pi/2).
Frame frameFromSpectrum(std::span<const float> amplitudes, std::span<const float> phases, std::size_t frameSize);

/// Resamples every frame of a table to `newFrameSize` samples; the result is a
/// table of that frame size. The input is checked like `table_from_samples`.
/// newFrameSize = 0 is the InvalidArgument error "new frame size must be > 0",
/// a result above kMaxMipSetSamples samples the InvalidArgument error
/// "resampled table is too large"; an empty table gives an empty result.
Result<std::vector<float>> resampleTable(std::span<const float> samples, std::size_t frameSize,
                                         std::size_t newFrameSize);

}  // namespace lumencore
