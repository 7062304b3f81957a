#pragma once
// Denormal numbers flushed to zero while the plug-in's audio runs: a table or
// a filter whose values sink into the denormal range would otherwise make the
// processor take its slow path for every sample. The caller's mode comes back
// when the scope ends. Audio thread; no calls, no allocation.
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace lumentide::plugin {

class DenormalFlush {
 public:
#if defined(__x86_64__) || defined(__i386__)
  // MXCSR: flush-to-zero (bit 15) and denormals-are-zero (bit 6).
  static constexpr std::uint32_t kFlushBits = 0x8040;
  DenormalFlush() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushBits); }
  ~DenormalFlush() { _mm_setcsr(saved_); }
#elif defined(__aarch64__)
  // FPCR: flush-to-zero (bit 24), which also takes denormal inputs as zero.
  static constexpr std::uint64_t kFlushBits = std::uint64_t{1} << 24;
  DenormalFlush() noexcept {
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(saved_));
    const std::uint64_t flushing = saved_ | kFlushBits;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(flushing));
  }
  ~DenormalFlush() { __asm__ __volatile__("msr fpcr, %0" : : "r"(saved_)); }
#else
  // Other targets: the processor's mode as the host set it.
  DenormalFlush() noexcept = default;
#endif
  DenormalFlush(const DenormalFlush&) = delete;
  DenormalFlush& operator=(const DenormalFlush&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  std::uint32_t saved_;
#elif defined(__aarch64__)
  std::uint64_t saved_ = 0;
#endif
};

}  // namespace lumentide::plugin
