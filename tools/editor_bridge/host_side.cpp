/*
 * Turns host command lines (those starting with '@') into what a host would do to the plug-in.
 * Parameter values go straight into the shared parameters. Notes wait in a queue until the next
 * @audio line, which renders through an engine created on first use and shared with the editor's
 * state. @state encodes the shared parameters and table. Other lines come back with handled false,
 * so the caller treats them as page input.
 */
#include "host_side.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "lumentide/base64.hpp"
#include "lumentide/params.hpp"
#include "lumentide/state.hpp"

namespace lumentide::plugin::bridge {
namespace {

constexpr float kSampleRate = 48000.0f;
constexpr std::size_t kBlock = 256;
// One hour at 48 kHz: a line asking for more is refused.
constexpr std::size_t kMaxSamples = 48000u * 3600u;

// The floats are copied as raw bytes in the machine's byte order, 4 bytes per sample, before
// encoding.
std::string base64_of(const std::vector<float>& samples) {
  std::vector<std::uint8_t> bytes(samples.size() * sizeof(float));
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return encode_base64(bytes);
}

}  // namespace

HostSide::HostSide(std::shared_ptr<SharedState> shared) : shared_(std::move(shared)) {}

Engine& HostSide::engine() {
  // Later @audio lines reuse this engine, so its sound carries on from one line to the next.
  if (!engine_) engine_ = std::make_unique<Engine>(shared_, kSampleRate);
  return *engine_;
}

std::optional<std::string> HostSide::handle(const std::string& line, bool& handled) {
  handled = false;
  if (line.empty() || line[0] != '@') return std::nullopt;
  handled = true;
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command == "@param") {
    std::uint32_t id = 0;
    float value = 0;
    if (in >> id >> value) {
      // An id that param_index does not know, or a line that does not parse, changes nothing.
      if (const auto index = param_index(id)) shared_->params.set_param(*index, value);
    }
    return std::nullopt;
  }
  if (command == "@note") {
    std::string kind;
    int key = -1;
    float velocity = 0.8f;
    in >> kind >> key;
    // Keys outside the MIDI range 0..127 are dropped. A kind other than on or off is ignored after
    // this check.
    if (key < 0 || key > 127) return std::nullopt;
    if (kind == "on") {
      in >> velocity;
      pending_notes_.push_back({static_cast<std::uint8_t>(key), velocity, true});
    } else if (kind == "off") {
      pending_notes_.push_back({static_cast<std::uint8_t>(key), 0.0f, false});
    }
    return std::nullopt;
  }
  if (command == "@audio") {
    std::size_t count = 0;
    if (!(in >> count) || count > kMaxSamples) return std::string("@audio {\"error\":\"bad sample count\"}");
    Engine& e = engine();
    std::vector<float> out(count, 0.0f);
    // For example, a count of 600 renders blocks of 256, 256 and 88 samples.
    for (std::size_t at = 0; at < count; at += kBlock) {
      const std::size_t n = std::min(kBlock, count - at);
      e.begin_block(false, 0.0f, false, 0.0);
      // Host notes come at the start of the first block, as events at time 0.
      for (const HostNote& note : pending_notes_) {
        if (note.on) {
          e.note_on(note.key, note.velocity);
        } else {
          e.note_off(note.key);
        }
      }
      // Clearing the queue here means later blocks of the same line play no host notes.
      pending_notes_.clear();
      e.render_block(std::span<float>(out.data() + at, n));
      e.end_block();
    }
    float peak = 0.0f;
    for (const float v : out) peak = std::max(peak, std::fabs(v));
    return "@audio " + nlohmann::json{{"data", base64_of(out)}, {"peak", peak}}.dump();
  }
  if (command == "@state") {
    return "@state " + encode_state(shared_->params, shared_->table);
  }
  // Unknown '@' commands, such as @asset, are left for the caller.
  handled = false;
  return std::nullopt;
}

}  // namespace lumentide::plugin::bridge
