// The page binding's file formats: WAV and Surge .wt reading (into the
// decoded-audio record) and writing.

#include <emscripten/bind.h>

#include <optional>

#include "js_values.hpp"
#include "lumencore/surge.hpp"
#include "lumencore/wav.hpp"

namespace lumencore::wasm {
namespace {

// Optional sizes cross as doubles; this value means absent.
constexpr double kAbsent = 9007199254740991.0;  // 2^53 - 1

// A present size becomes a double; an absent one becomes kAbsent, the largest integer a double
// holds exactly.
double optional_size(const std::optional<std::size_t>& v) { return v ? static_cast<double>(*v) : kAbsent; }

// A decoded file held in module memory until the page frees it.
class DecodedAudioRecord {
 public:
  // The record owns its decoded audio, moved in, until the page frees it.
  explicit DecodedAudioRecord(DecodedAudio audio) : audio_(std::move(audio)) {}

  unsigned sampleRate() const { return audio_.sampleRate; }
  unsigned channels() const { return audio_.channels; }
  unsigned bitsPerSample() const { return audio_.bitsPerSample; }
  // Each call copies the samples into a fresh Float32Array that the page owns.
  val samples() const { return float_array(audio_.samples); }
  double frameSizeHint() const { return optional_size(audio_.frameSizeHint); }
  double surgeFrameSize() const { return optional_size(audio_.surgeFrameSize); }
  // Without a grid shape, all three grid getters return kAbsent.
  double gridCols() const { return audio_.shape ? audio_.shape->cols : kAbsent; }
  double gridRows() const { return audio_.shape ? audio_.shape->rows : kAbsent; }
  double gridLayers() const { return audio_.shape ? audio_.shape->layers : kAbsent; }

 private:
  DecodedAudio audio_;
};

val decodeWavJs(const val& bytesJs) {
  // An input that cannot be copied into module memory returns the out-of-memory text here.
  LT_COPY_BYTES(bytes, bytesJs);
  auto r = decodeWav(bytes);
  // A failure reaches the page as a string, while success returns a record object.
  if (!r) return failure(r.error());
  return val(DecodedAudioRecord(std::move(*r)));
}

val decodeSurgeJs(const val& bytesJs) {
  LT_COPY_BYTES(bytes, bytesJs);
  auto r = read_surge_wt(bytes);
  if (!r) return failure(r.error());
  DecodedAudio audio;
  // The .wt reader's frame size fills both hints, as a decoded WAV carrying both chunks would.
  audio.frameSizeHint = r->frameSize();
  audio.surgeFrameSize = r->frameSize();
  audio.samples = r->take_samples();
  // The .wt result as read here gives only samples and a frame size, so rate, channel count and
  // depth are fixed to 44100, mono and 32-bit float.
  audio.sampleRate = 44100;
  audio.channels = 1;
  audio.bitsPerSample = 32;
  return val(DecodedAudioRecord(std::move(audio)));
}

val encodeSurgeJs(const val& samplesJs, unsigned frameSize, bool int16) {
  LT_COPY_FLOATS(samples, samplesJs);
  const auto r = encodeSurge(samples, frameSize, int16);
  return r ? byte_array(*r) : failure(r.error());
}

val encodeWavJs(const val& samplesJs, unsigned frameSize, unsigned sampleRate, unsigned bits, bool tagged,
                unsigned rows, unsigned layers) {
  LT_COPY_FLOATS(samples, samplesJs);
  // The bit depth is taken as an unsigned 8-bit value.
  const auto r = encodeWav(samples, frameSize, sampleRate, static_cast<std::uint8_t>(bits), tagged, rows, layers);
  return r ? byte_array(*r) : failure(r.error());
}

}  // namespace
}  // namespace lumencore::wasm

// These registrations set the names the page calls; the record's getters are exposed as methods.
EMSCRIPTEN_BINDINGS(lumencore_files) {
  using namespace lumencore::wasm;
  emscripten::class_<DecodedAudioRecord>("DecodedAudioRecord")
      .function("sampleRate", &DecodedAudioRecord::sampleRate)
      .function("channels", &DecodedAudioRecord::channels)
      .function("bitsPerSample", &DecodedAudioRecord::bitsPerSample)
      .function("samples", &DecodedAudioRecord::samples)
      .function("frameSizeHint", &DecodedAudioRecord::frameSizeHint)
      .function("surgeFrameSize", &DecodedAudioRecord::surgeFrameSize)
      .function("gridCols", &DecodedAudioRecord::gridCols)
      .function("gridRows", &DecodedAudioRecord::gridRows)
      .function("gridLayers", &DecodedAudioRecord::gridLayers);
  emscripten::function("decodeSurge", &decodeSurgeJs);
  emscripten::function("decodeWav", &decodeWavJs);
  emscripten::function("encodeSurge", &encodeSurgeJs);
  emscripten::function("encodeWav", &encodeWavJs);
}
