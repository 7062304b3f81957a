// The page binding's table operations: frames, spectra, mip levels, blending,
// clean-up, slicing, cycle analysis and attributes.

#include <emscripten/bind.h>

#include <algorithm>
#include <bit>

#include "js_values.hpp"
#include "lumencore/attributes.hpp"
#include "lumencore/blend.hpp"
#include "lumencore/cleanup.hpp"
#include "lumencore/period.hpp"
#include "lumencore/propagate.hpp"
#include "lumencore/slice.hpp"
#include "lumencore/spectral.hpp"

namespace lumencore::wasm {
namespace {

val alignZeroCrossingsJs(const val& samplesJs, unsigned frameSize) {
  LT_COPY_FLOATS(samples, samplesJs);
  // Copy failures return the out-of-memory text; every other check is left to the library.
  return floats_or_failure(alignZeroCrossings(samples, frameSize));
}

val applyAttrJs(const val& frameJs, unsigned attribute, float amount) {
  // An unknown attribute is the library's refusal, whatever the frame.
  LT_COPY_FRAME(frame, frameJs, attribute < kAttributeCount ? kMaxAttributeInput : kMaxInputValues<float>);
  return floats_or_failure(applyAttr(frame, attribute, amount));
}

val bandlimitFrameJs(const val& frameJs, unsigned harmonics) {
  // Band limiting transforms the frame, so frames over kMaxTransformLength (2^20) are refused
  // before they are copied.
  LT_COPY_FRAME(frame, frameJs, kMaxTransformLength);
  return float_array(bandlimitFrame(frame, harmonics));
}

val blendFramesJs(const val& framesJs, unsigned frameSize, const val& weightsJs, bool spectral) {
  LT_COPY_FLOATS(frames, framesJs);
  LT_COPY_FLOATS(weights, weightsJs);
  // A spectral blend transforms whole frames (after the table and weight checks).
  if (spectral && !check_table(frames.size(), frameSize) && weights.size() == frames.size() / frameSize) {
    if (auto refusal = frame_too_long(frameSize)) return *refusal;
  }
  const auto r = blendFrames(frames, frameSize, weights, spectral);
  return r ? float_array(*r) : failure(r.error());
}

val detectPeriodJs(const val& audioJs, unsigned sampleRate, float minHz, float maxHz) {
  LT_COPY_FLOATS(audio, audioJs);
  const auto period = detectPeriod(audio, sampleRate, minHz, maxHz);
  // No period found gives undefined; otherwise the period goes back as a number.
  return period ? val(static_cast<double>(*period)) : val::undefined();
}

val extractCyclesJs(const val& audioJs, float period, unsigned count, unsigned frameSize, bool snap) {
  LT_COPY_FLOATS(audio, audioJs);
  return floats_or_failure(extractCycles(audio, period, count, frameSize, snap));
}

val frameFromSpectrumJs(const val& amplitudesJs, const val& phasesJs, unsigned frameSize) {
  LT_COPY_FLOATS(amplitudes, amplitudesJs);
  LT_COPY_FLOATS(phases, phasesJs);
  // The output length is checked before the spectrum is turned into a frame, so an oversized
  // frameSize is refused without a transform.
  if (auto refusal = frame_too_long(frameSize)) return *refusal;
  return float_array(frameFromSpectrum(amplitudes, phases, frameSize));
}

val frameMagnitudesJs(const val& frameJs) {
  LT_COPY_FRAME(frame, frameJs, kMaxTransformLength);
  return float_array(frameMagnitudes(frame));
}

val framePhasesJs(const val& frameJs) {
  LT_COPY_FRAME(frame, frameJs, kMaxTransformLength);
  return float_array(framePhases(frame));
}

// Spectral morphs transform the frames; frames of different lengths are the
// library's refusal first.
std::size_t morph_input_limit(const val& aJs, const val& bJs, bool spectral) {
  // Lengths are compared as script numbers before anything is copied.
  const bool sameLength = aJs["length"].as<double>() == bJs["length"].as<double>();
  // Unequal lengths fall back to the general input limit, so the library can report the mismatch
  // first.
  return spectral && sameLength ? kMaxTransformLength : kMaxInputValues<float>;
}

val interpolateAtJs(const val& aJs, const val& bJs, const val& positionsJs, bool spectral) {
  const std::size_t limit = morph_input_limit(aJs, bJs, spectral);
  LT_COPY_FRAME(a, aJs, limit);
  LT_COPY_FRAME(b, bJs, limit);
  LT_COPY_FLOATS(positions, positionsJs);
  return floats_or_failure(interpolateAt(a, b, positions, spectral));
}

val interpolateFramesJs(const val& aJs, const val& bJs, unsigned count, bool spectral) {
  const std::size_t limit = morph_input_limit(aJs, bJs, spectral);
  LT_COPY_FRAME(a, aJs, limit);
  LT_COPY_FRAME(b, bJs, limit);
  return floats_or_failure(interpolateFrames(a, b, count, spectral));
}

// Takes no arrays, so nothing is copied and nothing can fail here.
unsigned mipLengthJs(unsigned frameSize, unsigned level) { return mipLength(frameSize, level); }

val mipmapsJs(const val& frameJs, unsigned levels) {
  LT_COPY_FRAME(frame, frameJs, kMaxTransformLength);
  // A level count whose chain would not fit is refused rather than built.
  if (mip_set_length(frame.size(), levels) > kMaxResultSamples) {
    return failure(Error::invalid_argument("too many mip levels"));
  }
  return float_array(mipmaps(frame, levels));
}

val normalizeJs(const val& samplesJs, unsigned frameSize, bool perFrame, float peak) {
  LT_COPY_FLOATS(samples, samplesJs);
  return floats_or_failure(normalize(samples, frameSize, perFrame, peak));
}

val propagateJs(const val& seedJs, unsigned cols, unsigned rows, unsigned layers, int xAttr, float xRange, int yAttr,
                float yRange, int zAttr, float zRange, bool centered, bool normalizeCells, unsigned noiseSeed) {
  // An empty grid is the library's refusal, whatever the seed.
  LT_COPY_FRAME(seed, seedJs, cols && rows && layers ? kMaxAttributeInput : kMaxInputValues<float>);
  // Each axis goes in as an attribute and range pair.
  return floats_or_failure(propagate(seed, cols, rows, layers, {xAttr, xRange}, {yAttr, yRange}, {zAttr, zRange},
                                     centered, normalizeCells, noiseSeed));
}

val removeDcJs(const val& samplesJs, unsigned frameSize) {
  LT_COPY_FLOATS(samples, samplesJs);
  return floats_or_failure(removeDc(samples, frameSize));
}

val resampleTableJs(const val& samplesJs, unsigned frameSize, unsigned newFrameSize) {
  LT_COPY_FLOATS(samples, samplesJs);
  // The size checks run only when frameSize is nonzero and divides the table; otherwise the
  // library gives its own refusal.
  if (frameSize != 0 && samples.size() % frameSize == 0) {
    // The result is frames times newFrameSize: 8 samples in frames of 4 resampled to 2048 give
    // 4096 values, and a product over the bound is refused.
    if (auto size = checked_result_size(samples.size() / frameSize, newFrameSize); !size) return failure(size.error());
    // An empty table transforms nothing, so no frame length is checked for it.
    if (!samples.empty()) {
      // Both the old and the new frame length are transformed, so the larger of the two must fit.
      if (auto refusal = frame_too_long(std::max<std::size_t>(frameSize, newFrameSize))) return *refusal;
    }
  }
  return floats_or_failure(resampleTable(samples, frameSize, newFrameSize));
}

val sliceFixedJs(const val& audioJs, unsigned frameSize) {
  LT_COPY_FLOATS(audio, audioJs);
  return floats_or_failure(sliceFixed(audio, frameSize));
}

val spectralSnapshotsJs(const val& audioJs, unsigned sampleRate, unsigned count, unsigned frameSize, float pitch,
                        unsigned window, unsigned maxHarmonic) {
  LT_COPY_FLOATS(audio, audioJs);
  // Once the operation's own checks pass, its window and frames are transformed.
  const std::uint64_t points = std::bit_ceil(std::uint64_t{window});
  // These conditions match the operation's own checks, so its refusals come back unchanged before
  // any length refusal.
  if (count > 0 && frameSize >= 4 && pitch > 0.0f && window >= 16 && audio.size() >= points) {
    // The window is refused under the label "window" when its rounded length exceeds the transform
    // limit.
    if (auto refusal = frame_too_long(points, kMaxTransformLength, "window")) return *refusal;
    if (auto refusal = frame_too_long(frameSize)) return *refusal;
  }
  return floats_or_failure(spectralSnapshots(audio, sampleRate, count, frameSize, pitch, window, maxHarmonic));
}

// Memory 0 is measured in 64 KiB pages; the byte count is returned as a double because 2 GiB or
// more does not fit a 32-bit unsigned value.
double wasmMemoryBytesJs() { return static_cast<double>(__builtin_wasm_memory_size(0)) * 65536.0; }

}  // namespace
}  // namespace lumencore::wasm

// These registrations are the names the page uses for each operation.
EMSCRIPTEN_BINDINGS(lumencore_ops) {
  using namespace lumencore::wasm;
  using emscripten::function;
  function("alignZeroCrossings", &alignZeroCrossingsJs);
  function("applyAttr", &applyAttrJs);
  function("bandlimitFrame", &bandlimitFrameJs);
  function("blendFrames", &blendFramesJs);
  function("detectPeriod", &detectPeriodJs);
  function("extractCycles", &extractCyclesJs);
  function("frameFromSpectrum", &frameFromSpectrumJs);
  function("frameMagnitudes", &frameMagnitudesJs);
  function("framePhases", &framePhasesJs);
  function("interpolateAt", &interpolateAtJs);
  function("interpolateFrames", &interpolateFramesJs);
  function("mipLength", &mipLengthJs);
  function("mipmaps", &mipmapsJs);
  function("normalize", &normalizeJs);
  function("propagate", &propagateJs);
  function("removeDc", &removeDcJs);
  function("resampleTable", &resampleTableJs);
  function("sliceFixed", &sliceFixedJs);
  function("spectralSnapshots", &spectralSnapshotsJs);
  function("wasmMemoryBytes", &wasmMemoryBytesJs);
}
