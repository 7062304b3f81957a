// Faults of the host met where no text may be written (the audio thread): each
// kind is counted there and reported by the main thread, once per instance and
// kind, with a count of the repeats at deactivation. A host that repeats a
// fault every block thus costs the log one line, not one a block.
#pragma once

#include "lumentide_plugin/clap_layer.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace lumentide::plugin {

class HostFaults {
 public:
  // How many different kinds one instance keeps apart; further kinds are
  // counted together and reported as one line.
  static constexpr std::size_t kKinds = 16;

  // Counts one occurrence of the failure's kind (its fixed text). Any thread;
  // never allocates, waits or writes text. True for the kind's first occurrence.
  bool record(const Failure& failure) noexcept;

  // Main thread: logs each kind's first occurrence that was not logged yet.
  void report_new(const clap_host_t* host) noexcept;
  // Main thread: report_new, then one line with the count for every kind that
  // happened again since it was last reported.
  void report_repeats(const clap_host_t* host) noexcept;

 private:
  struct Kind {
    // Claimed by the first recorder; severity is written before `ready`.
    std::atomic<const char*> text{nullptr};
    clap_log_severity severity = CLAP_LOG_HOST_MISBEHAVING;
    std::atomic<bool> ready{false};
    std::atomic<std::uint64_t> count{0};
    // Main thread only: logged at all, and the count last reported.
    bool announced = false;
    std::uint64_t reported = 0;
  };
  std::array<Kind, kKinds + 1> kinds_{};  // the last one collects the overflow
};

}  // namespace lumentide::plugin
