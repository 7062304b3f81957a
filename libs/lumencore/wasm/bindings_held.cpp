// The page binding's held frames: frames kept in module memory across calls.
//
// Work repeated over many frames (an effect recomputed at every move of a slider)
// writes them into the module's memory once, straight through a view, and each call
// then transforms a run of them and hands the results back in one view, instead of
// copying every frame in and out of the module at every call.

#include <emscripten/bind.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "js_values.hpp"
#include "lumencore/attributes.hpp"

namespace lumencore::wasm {
namespace {

class HeldFramesRecord {
 public:
  HeldFramesRecord(std::unique_ptr<float[]> samples, std::size_t count, std::size_t frameSize)
      : samples_(std::move(samples)), count_(count), frameSize_(frameSize) {}

  unsigned frameCount() const { return static_cast<unsigned>(count_); }
  unsigned frameSize() const { return static_cast<unsigned>(frameSize_); }

  /// The held samples, frames back to back, for the page to write into. The view is
  /// valid until the module's memory next grows: the page fills it at once.
  val samples() { return val(emscripten::typed_memory_view(count_ * frameSize_, samples_.get())); }

  /// applyAttr on frames first .. first + count - 1, the results back to back in a
  /// view valid until the next call on this record (or until the memory grows); or
  /// the refusal as text.
  val applyAttr(unsigned first, unsigned count, unsigned attribute, float amount) {
    if (attribute >= kAttributeCount) return val("unknown attribute");
    if (auto refusal = frame_too_long(frameSize_, kMaxAttributeInput)) return *refusal;
    if (std::uint64_t{first} + count > count_) return val("frames out of range");
    const std::size_t size = static_cast<std::size_t>(count) * frameSize_;
    if (size > resultRoom_) {
      // A failed allocation is refused rather than aborting the module.
      std::unique_ptr<float[]> room(new (std::nothrow) float[size]);
      if (!room) return val(kOutOfMemory);
      results_ = std::move(room);
      resultRoom_ = size;
    }
    for (std::size_t k = 0; k < count; ++k) {
      const std::span<const float> frame(samples_.get() + (first + k) * frameSize_, frameSize_);
      const Frame out = transform_frame(frame, static_cast<Attribute>(attribute), amount, 0);
      // Every attribute keeps the frame's length.
      std::copy_n(out.begin(), std::min(out.size(), frameSize_), results_.get() + k * frameSize_);
    }
    return val(emscripten::typed_memory_view(size, results_.get()));
  }

 private:
  std::unique_ptr<float[]> samples_;
  std::size_t count_;
  std::size_t frameSize_;
  std::unique_ptr<float[]> results_;
  std::size_t resultRoom_ = 0;
};

/// Room for `count` frames of `frameSize` samples in module memory, or the refusal as text.
val holdFramesJs(unsigned count, unsigned frameSize) {
  if (frameSize == 0) return failure(Error::invalid_argument("frame size must be > 0"));
  const std::uint64_t size = std::uint64_t{count} * frameSize;
  if (size > kMaxInputValues<float>) return val(kOutOfMemory);
  const auto values = static_cast<std::size_t>(size);
  std::unique_ptr<float[]> samples(new (std::nothrow) float[values == 0 ? 1 : values]());
  if (!samples) return val(kOutOfMemory);
  return val(HeldFramesRecord(std::move(samples), count, frameSize));
}

}  // namespace
}  // namespace lumencore::wasm

EMSCRIPTEN_BINDINGS(lumencore_held) {
  using namespace lumencore::wasm;
  emscripten::class_<HeldFramesRecord>("HeldFramesRecord")
      .function("frameCount", &HeldFramesRecord::frameCount)
      .function("frameSize", &HeldFramesRecord::frameSize)
      .function("samples", &HeldFramesRecord::samples)
      .function("applyAttr", &HeldFramesRecord::applyAttr);
  emscripten::function("holdFrames", &holdFramesJs);
}
