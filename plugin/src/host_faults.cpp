/*
 * Counts host faults by kind, so that each kind is logged once when first met and later summed up
 * with its repeat count. record may run on any thread. It claims a slot for a fixed text with a
 * compare-exchange, or counts into the extra last slot when the text was built at run time or
 * every slot holds another text. It returns true when a kind's count was zero, which callers use
 * to ask for a main-thread callback. report_new logs the first occurrences, and report_repeats
 * logs the counts gathered since the previous report.
 */
#include "lumentide_plugin/host_faults.h"

#include <cstring>
#include <string>

namespace lumentide::plugin {
namespace {

constexpr const char* kOtherFaultsText = "The host caused further faults of other kinds";

// Pointer equality catches the same literal without a strcmp; neither pointer may be null.
bool same_text(const char* a, const char* b) noexcept { return a == b || std::strcmp(a, b) == 0; }

}  // namespace

bool HostFaults::record(const Failure& failure) noexcept {
  // Texts built at run time are not kept (their bytes go with the failure).
  const char* text = failure.fixed_text();
  if (text != nullptr) {
    for (std::size_t i = 0; i < kKinds; ++i) {
      Kind& kind = kinds_[i];
      const char* held = kind.text.load(std::memory_order_acquire);
      if (held == nullptr) {
        if (kind.text.compare_exchange_strong(held, text, std::memory_order_acq_rel)) {
          kind.severity = failure.severity();
          // ready is stored after severity, so report_new, which checks ready with acquire, reads
          // a complete kind.
          kind.ready.store(true, std::memory_order_release);
          kind.count.fetch_add(1, std::memory_order_relaxed);
          return true;
        }
        // Another thread claimed it first; `held` is now its text.
      }
      // A kind already claimed only adds to its count; it reports true only if its count was still
      // zero.
      if (same_text(held, text)) return kind.count.fetch_add(1, std::memory_order_relaxed) == 0;
    }
  }
  // The slot one past the fixed kinds is shared by run-time texts and by texts that found no free
  // slot.
  Kind& other = kinds_[kKinds];
  return other.count.fetch_add(1, std::memory_order_relaxed) == 0;
}

void HostFaults::report_new(const clap_host_t* host) noexcept {
  for (std::size_t i = 0; i <= kKinds; ++i) {
    Kind& kind = kinds_[i];
    if (kind.announced) continue;
    const std::uint64_t count = kind.count.load(std::memory_order_relaxed);
    if (count == 0) continue;
    if (i == kKinds) {
      log_to_host(host, CLAP_LOG_HOST_MISBEHAVING, kOtherFaultsText);
    } else {
      // A slot whose text is set but whose severity is not yet published is skipped; a later call
      // logs it.
      if (!kind.ready.load(std::memory_order_acquire)) continue;  // still being claimed
      log_to_host(host, kind.severity, kind.text.load(std::memory_order_relaxed));
    }
    kind.announced = true;
    // reported starts at 1, so repeats count only what came after the first. For example, a count
    // of 3 at announcement later logs "(and 2 more times)".
    kind.reported = 1;
  }
}

void HostFaults::report_repeats(const clap_host_t* host) noexcept {
  report_new(host);
  for (std::size_t i = 0; i <= kKinds; ++i) {
    Kind& kind = kinds_[i];
    if (!kind.announced) continue;
    const std::uint64_t count = kind.count.load(std::memory_order_relaxed);
    if (count <= kind.reported) continue;
    const char* text = i == kKinds ? kOtherFaultsText : kind.text.load(std::memory_order_relaxed);
    const clap_log_severity severity = i == kKinds ? CLAP_LOG_HOST_MISBEHAVING : kind.severity;
    try {
      const std::uint64_t more = count - kind.reported;
      log_to_host(host, severity,
                  std::string(text) + " (and " + std::to_string(more) + (more == 1 ? " more time)" : " more times)"));
    } catch (...) {
      log_to_host(host, severity, text);
    }
    kind.reported = count;
  }
}

}  // namespace lumentide::plugin
