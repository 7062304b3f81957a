// "clap.state": the saved-state document written to and read from the host's
// streams.
#include "lumentide_plugin/callback_guard.h"

#include "lumentide/param_store.hpp"
#include "lumentide/size_budget.hpp"
#include "lumentide/state.hpp"
#include "lumentide/shared_state.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace lumentide::plugin {
namespace {

// The most a state stream may hold; a longer stream is refused instead of
// filling memory.
constexpr uint64_t kMaxStateBytes = uint64_t{1} << 30;
constexpr uint64_t kReadChunk = uint64_t{1} << 16;

Failure stream_error(int64_t code) { return error("CLAP stream error (code: " + std::to_string(code) + ")"); }

Outcome<Done> write_all(const clap_ostream_t& stream, const std::string& bytes) {
  const char* at = bytes.data();
  uint64_t remaining = bytes.size();
  while (remaining > 0) {
    if (stream.write == nullptr) return error("failed to write whole buffer");
    const int64_t written = stream.write(&stream, at, remaining);
    if (written < 0) return stream_error(written);
    if (written == 0) return error("failed to write whole buffer");
    // A host claiming more than it was offered took all of it.
    const uint64_t taken = std::min<uint64_t>(static_cast<uint64_t>(written), remaining);
    at += taken;
    remaining -= taken;
  }
  return Done{};
}

Outcome<std::string> read_all(const clap_istream_t& stream) {
  if (stream.read == nullptr) return error("Couldn't read the plugin state");
  std::string bytes;
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    if (bytes.size() >= kMaxStateBytes) return error("Couldn't read the plugin state");
    const uint64_t ask = std::min<uint64_t>(kReadChunk, kMaxStateBytes - bytes.size());
    const int64_t got = stream.read(&stream, chunk.data(), ask);
    if (got < 0) return stream_error(got);
    if (got == 0) return bytes;
    // A host claiming more than it was asked for gave what fits.
    const uint64_t taken = std::min<uint64_t>(static_cast<uint64_t>(got), ask);
    bytes.append(chunk.data(), static_cast<std::size_t>(taken));
  }
}

void request_value_rescan(const clap_host_t* host) noexcept {
  const auto* params = host_extension<clap_host_params_t>(host, CLAP_EXT_PARAMS);
  if (params != nullptr && params->rescan != nullptr) params->rescan(host, CLAP_PARAM_RESCAN_VALUES);
}

bool CLAP_ABI save(const clap_plugin_t* plugin, const clap_ostream_t* stream) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    if (stream == nullptr) return null_pointer("clap_ostream");
    SharedState& shared = *instance.main_thread->shared();
    std::string bytes;
    try {
      bytes = encode_state(shared.params, shared.table);
    } catch (...) {
      // Whatever stopped the encoder, the host hears the one text.
      return error("Couldn't save the plugin state");
    }
    auto written = write_all(*stream, bytes);
    if (!written.ok()) return written.error();
    return true;
  });
}

bool CLAP_ABI load(const clap_plugin_t* plugin, const clap_istream_t* stream) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    if (stream == nullptr) return null_pointer("clap_istream");
    PluginMainThread& main = *instance.main_thread;
    SharedState& shared = *main.shared();
    auto bytes = read_all(*stream);
    if (!bytes.ok()) return bytes.error();
    const uint32_t generation_before = shared.params.generation();
    const auto decoded = decode_state(bytes.value(), shared.params, shared.table);
    if (!decoded) {
      // A document whose parameters were applied before its table was refused
      // still changed values the host shows: have it read them again.
      if (shared.params.generation() != generation_before) request_value_rescan(main.host());
      // A table over the size budget is named as such: the user can do something about it.
      if (decoded.error() == kTableTooLarge) return error("Couldn't read the plugin state: " + decoded.error());
      return error("Couldn't read the plugin state");
    }
    request_value_rescan(main.host());
    // The loaded table waits for the audio thread: a sleeping host must run it.
    main.request_process_if_active();
    main.state_loaded();
    return true;
  });
}

const clap_plugin_state_t kState = {save, load};

}  // namespace

const clap_plugin_state_t* state_extension() noexcept { return &kState; }

}  // namespace lumentide::plugin
