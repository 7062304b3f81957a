// The thin CLAP layer every callback goes through: failure values with their log
// severity, routing of messages to the host's log (or standard error), and the
// texts for refused pointers.
#pragma once

#include "lumentide_plugin/clap_abi.h"

#include "lumencore/result.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace lumentide::plugin {

// A refused or failed call: the text the host's log receives and its severity.
// Fixed texts are kept as pointers so that failing on the audio thread does not
// allocate; texts built at run time (stream error codes) own their bytes.
class Failure {
 public:
  Failure(clap_log_severity severity, const char* fixed_text) noexcept : severity_(severity), fixed_(fixed_text) {}
  Failure(clap_log_severity severity, std::string text)
      : severity_(severity), fixed_(nullptr), owned_(std::move(text)) {}

  clap_log_severity severity() const noexcept { return severity_; }
  std::string_view text() const noexcept {
    return fixed_ != nullptr ? std::string_view(fixed_) : std::string_view(owned_);
  }
  // The text when it is a fixed one (lives as long as the program), else null.
  const char* fixed_text() const noexcept { return fixed_; }

 private:
  clap_log_severity severity_;
  const char* fixed_;
  std::string owned_;
};

// The plug-in's own failure texts ("No output port", "Couldn't read the plugin state").
inline Failure error(const char* text) noexcept { return Failure(CLAP_LOG_ERROR, text); }
inline Failure error(std::string text) { return Failure(CLAP_LOG_ERROR, std::move(text)); }
// Refusals of calls that break CLAP's rules (life cycle, null pointers).
inline Failure host_misbehaving(const char* text) noexcept { return Failure(CLAP_LOG_HOST_MISBEHAVING, text); }
inline Failure host_misbehaving(std::string text) { return Failure(CLAP_LOG_HOST_MISBEHAVING, std::move(text)); }

// "Plugin method was called with null <what> pointer". The texts for the names
// used by the shell are fixed so that refusing one does not allocate.
Failure null_pointer(const char* what) noexcept;

// The value of callbacks that answer nothing.
using lumencore::Done;

// A callback body's answer: its value, or why it was refused.
template <class T>
using Outcome = lumencore::Result<T, Failure>;

// Writes text to the host's "clap.log" extension with the given severity; without
// a host or its log extension the text goes to standard error as
// "[CLAP_PLUGIN_ERROR] <text>\n". A text holding a NUL byte cannot be handed to
// the host and goes to standard error, after a line saying why.
void log_to_host(const clap_host_t* host, clap_log_severity severity, std::string_view text) noexcept;
inline void log_to_host(const clap_host_t* host, const Failure& failure) noexcept {
  log_to_host(host, failure.severity(), failure.text());
}

// "[CLAP_PLUGIN_FACTORY_ERROR] <text>\n" on standard error.
void log_factory_error(std::string_view text) noexcept;

// The text every caught crash is reported with.
inline constexpr const char* kPanicText = "Plugin panicked";

// Reads a host extension table; null when the host, its get_extension or the
// extension is missing.
template <class T>
const T* host_extension(const clap_host_t* host, const char* id) noexcept {
  if (host == nullptr || host->get_extension == nullptr) return nullptr;
  return static_cast<const T*>(host->get_extension(host, id));
}

// A host's 64-bit value as a 32-bit float, rounding as the hardware does:
// finite values beyond the float range become infinities, NaN stays NaN
// (a plain conversion of such values is undefined in C++).
inline float to_f32(double value) noexcept {
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Whole-id comparison, the terminating NUL included (a null id matches nothing).
bool same_id(const char* given, std::string_view expected) noexcept;

}  // namespace lumentide::plugin
