/*
 * Turns null pointers from the host into failures with fixed texts, and writes the plug-in's error
 * lines through the host's log extension or to standard error. Null-pointer failures look up their
 * text by the pointer's name before building one. Logging first refuses text with a NUL byte, then
 * prefers the host's log, falling back to stderr when the host has none or copying fails. same_id
 * compares a host's C string with an expected id without reading past either end.
 */
#include "lumentide_plugin/clap_layer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace lumentide::plugin {
namespace {

struct NullText {
  const char* what;
  const char* text;
};

// Fixed texts for the pointer names the shell checks.
constexpr NullText kNullTexts[] = {
    {"clap_plugin", "Plugin method was called with null clap_plugin pointer"},
    {"clap_process", "Plugin method was called with null clap_process pointer"},
    {"clap_input_events", "Plugin method was called with null clap_input_events pointer"},
    {"clap_output_events", "Plugin method was called with null clap_output_events pointer"},
    {"clap_param_info", "Plugin method was called with null clap_param_info pointer"},
    {"clap_audio_port_info", "Plugin method was called with null clap_audio_port_info pointer"},
    {"clap_note_port_info", "Plugin method was called with null clap_note_port_info pointer"},
    {"clap_istream", "Plugin method was called with null clap_istream pointer"},
    {"clap_ostream", "Plugin method was called with null clap_ostream pointer"},
    {"clap_window", "Plugin method was called with null clap_window pointer"},
    {"value", "Plugin method was called with null value pointer"},
    {"display", "Plugin method was called with null display pointer"},
    {"width", "Plugin method was called with null width pointer"},
    {"height", "Plugin method was called with null height pointer"},
    {"api", "Plugin method was called with null api pointer"},
    {"is_floating", "Plugin method was called with null is_floating pointer"},
};

void write_stderr_line(std::string_view prefix, std::string_view text) noexcept {
  // The lock is held across all three writes, so lines from several threads do not interleave.
  flockfile(stderr);
  std::fwrite(prefix.data(), 1, prefix.size(), stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  funlockfile(stderr);
  std::fflush(stderr);
}

constexpr std::string_view kPluginErrorPrefix = "[CLAP_PLUGIN_ERROR] ";

}  // namespace

Failure null_pointer(const char* what) noexcept {
  for (const auto& entry : kNullTexts) {
    // A name found in the table costs no allocation. `what` must not be null, because strcmp reads
    // it.
    if (std::strcmp(entry.what, what) == 0) return host_misbehaving(entry.text);
  }
  try {
    return host_misbehaving(std::string("Plugin method was called with null ") + what + " pointer");
  } catch (...) {
    return host_misbehaving("Plugin method was called with null pointer");
  }
}

void log_to_host(const clap_host_t* host, clap_log_severity severity, std::string_view text) noexcept {
  const std::size_t nul = text.find('\0');
  // The host would cut the text at the NUL, so the reason and the whole text go to stderr instead.
  if (nul != std::string_view::npos) {
    // The host takes NUL-terminated text only: say why, then the text itself.
    char reason[96];
    std::snprintf(reason, sizeof reason, "the text holds a NUL byte at position %zu", nul);
    write_stderr_line("[CLAP_PLUGIN_ERROR] Failed to serialize error message for host: ", reason);
    write_stderr_line(kPluginErrorPrefix, text);
    return;
  }
  const auto* log = host_extension<clap_host_log_t>(host, CLAP_EXT_LOG);
  if (log == nullptr || log->log == nullptr) {
    write_stderr_line(kPluginErrorPrefix, text);
    return;
  }
  // The host takes a NUL-terminated text; a view need not be one. Short texts
  // (all fixed ones) are terminated on the stack, so logging does not allocate.
  char buffer[512];
  // Texts of up to 511 bytes fit together with their terminator. Longer ones are copied to the
  // heap, and a failed copy falls back to stderr.
  if (text.size() < sizeof buffer) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    log->log(host, severity, buffer);
    return;
  }
  try {
    const std::string copy(text);
    log->log(host, severity, copy.c_str());
  } catch (...) {
    write_stderr_line(kPluginErrorPrefix, text);
  }
}

void log_factory_error(std::string_view text) noexcept { write_stderr_line("[CLAP_PLUGIN_FACTORY_ERROR] ", text); }

bool same_id(const char* given, std::string_view expected) noexcept {
  if (given == nullptr) return false;
  // Compare up to and including the terminating NUL of the expected id.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // For the expected id "abc", a given "ab" fails at index 2, where its NUL differs from 'c', so
    // the loop never reads past its end. A given "abcd" fails at the final check.
    if (given[i] != expected[i]) return false;
  }
  return given[expected.size()] == '\0';
}

}  // namespace lumentide::plugin
