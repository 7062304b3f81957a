// The CLAP shell's process and flush with host event lists of any shape:
// arbitrary headers (sizes, spaces, types, times in and out of order), an
// optional transport, any block length. Every input gets a fresh instance, so
// that a finding reproduces alone. With a usable output no block may fail; the
// output must stay finite and carry the same samples in both channels.
#include "lumentide_plugin/clap_abi.h"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/instance.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kSlot = 64;  // every event the shell reads fits in a slot
constexpr uint32_t kMaxFrames = 1024;

void CLAP_ABI quiet_log(const clap_host_t*, clap_log_severity, const char*) {}
const clap_host_log_t kLog = {quiet_log};
const void* CLAP_ABI host_extension(const clap_host_t*, const char* id) {
  return std::strcmp(id, CLAP_EXT_LOG) == 0 ? &kLog : nullptr;
}
void CLAP_ABI no_request(const clap_host_t*) {}
const clap_host_t kHost = {CLAP_VERSION, nullptr,        "fuzz",     "",         "",
                           "1.0",        host_extension, no_request, no_request, no_request};

struct Events {
  std::vector<unsigned char> bytes;  // slots of kSlot bytes
  uint32_t count = 0;
  static uint32_t CLAP_ABI size(const clap_input_events_t* list) {
    return static_cast<const Events*>(list->ctx)->count;
  }
  static const clap_event_header_t* CLAP_ABI get(const clap_input_events_t* list, uint32_t i) {
    const auto* self = static_cast<const Events*>(list->ctx);
    if (i >= self->count) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(self->bytes.data() + i * kSlot);
  }
};

bool CLAP_ABI take(const clap_output_events_t*, const clap_event_header_t*) { return true; }
const clap_output_events_t kOut = {nullptr, take};

// A fresh, active instance for one input, destroyed with it.
struct Instance {
  const clap_plugin_t* p = lumentide::plugin::create_plugin_instance(&kHost, &lumentide::plugin::plugin_descriptor());
  Instance() {
    if (!p->init(p) || !p->activate(p, 48000.0, 1, kMaxFrames) || !p->start_processing(p)) std::abort();
  }
  ~Instance() {
    p->stop_processing(p);
    p->deactivate(p);
    p->destroy(p);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0];
  const uint32_t frames = (static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8) % (kMaxFrames + 1);
  data += 3;
  size -= 3;

  // Events: a length byte, then that many bytes (at most one slot) of record.
  alignas(8) static unsigned char transport_bytes[sizeof(clap_event_transport_t)];
  bool with_transport = (mode & 1) != 0;
  if (with_transport) {
    const std::size_t n = std::min(size, sizeof transport_bytes);
    std::memset(transport_bytes, 0, sizeof transport_bytes);
    std::memcpy(transport_bytes, data, n);
    data += n;
    size -= n;
  }
  Events events;
  while (size > 0 && events.count < 256) {
    const std::size_t len = std::min<std::size_t>(data[0] % (kSlot + 1), size - 1);
    events.bytes.resize((events.count + 1) * kSlot, 0);
    std::memcpy(events.bytes.data() + events.count * kSlot, data + 1, len);
    ++events.count;
    data += 1 + len;
    size -= 1 + len;
  }
  if (events.bytes.empty()) events.bytes.resize(kSlot);
  clap_input_events_t in{&events, Events::size, Events::get};

  const Instance instance;
  const clap_plugin_t* p = instance.p;
  if ((mode & 2) != 0) {
    const auto* params = static_cast<const clap_plugin_params_t*>(p->get_extension(p, CLAP_EXT_PARAMS));
    params->flush(p, &in, &kOut);
    return 0;
  }

  static float left[kMaxFrames];
  static float right[kMaxFrames];
  float* channels[2] = {left, right};
  clap_audio_buffer_t out_port{};
  out_port.data32 = channels;
  out_port.channel_count = 2;
  clap_process_t process{};
  process.frames_count = frames;
  process.transport = with_transport ? reinterpret_cast<const clap_event_transport_t*>(transport_bytes) : nullptr;
  process.audio_outputs = &out_port;
  process.audio_outputs_count = 1;
  process.in_events = &in;
  process.out_events = &kOut;
  const clap_process_status status = p->process(p, &process);
  for (uint32_t i = 0; i < frames; ++i) {
    if (!std::isfinite(left[i])) std::abort();
  }
  // Host quirks are played through: only an unusable output may fail a block.
  if (status == CLAP_PROCESS_ERROR) std::abort();
  if (std::memcmp(left, right, sizeof(float) * frames) != 0) std::abort();
  return 0;
}
