// Reading and playing rendering scenarios.

#include "scenario.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lumensynth/mip_table.hpp"
#include "lumensynth/synth.hpp"

namespace lumentide_render {
namespace {

using lumencore::Error;
using nlohmann::json;

// Accepts integer or floating JSON numbers. It refuses infinities, NaN and magnitudes beyond the
// largest float, so the cast cannot overflow. For example, a sampleRate of 1e39 is refused.
bool get_float(const json& v, const char* name, float& out, std::string& err) {
  if (!v.is_number()) {
    err = std::string(name) + " must be a number";
    return false;
  }
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    err = std::string(name) + " is out of range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// Only integers pass. A JSON value such as 16.5 or 1e30 is stored as floating and fails both
// tests. A negative integer fails the second test. The bound max is inclusive.
bool get_count(const json& v, const char* name, std::uint64_t max, std::uint64_t& out, std::string& err) {
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    err = std::string(name) + " must be a whole number of at least 0";
    return false;
  }
  const auto u = v.get<std::uint64_t>();
  if (u > max) {
    err = std::string(name) + " is too large";
    return false;
  }
  out = u;
  return true;
}

bool get_byte(const json& v, const char* name, std::uint8_t& out, std::string& err) {
  std::uint64_t u = 0;
  // Values 0 to 255 pass; 256 or 300 fail as too large.
  if (!get_count(v, name, 255, u, err)) return false;
  out = static_cast<std::uint8_t>(u);
  return true;
}

bool get_position(const json& v, std::array<float, 3>& out, std::string& err) {
  if (!v.is_array() || v.size() != 3) {
    err = "position must be an array of three numbers";
    return false;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    // Errors name "position" even when this reads scan rates.
    if (!get_float(v[i], "position", out[i], err)) return false;
  }
  return true;
}

// On failure, out is left unchanged and the engine's message is prefixed with "settings: ".
bool get_settings(const json& v, lumensynth::Settings& out, std::string& err) {
  auto r = lumensynth::settings_from_value(v);
  if (!r.ok()) {
    err = "settings: " + r.error().message;
    return false;
  }
  out = *r;
  return true;
}

// Appends rather than replaces, so repeated calls lay frames back to back in one vector.
bool get_samples(const json& f, std::size_t frame_size, std::vector<float>& out, std::string& err) {
  if (!f.is_array() || f.size() != frame_size) {
    err = "every frame must be an array of frameSize numbers";
    return false;
  }
  for (const auto& x : f) {
    float sample = 0.0f;
    if (!get_float(x, "sample", sample, err)) return false;
    out.push_back(sample);
  }
  return true;
}

// "frameSize", "rows", "layers" and "frames" of a table (the scenario's own or
// a "table" event's).
bool get_table(const json& v, std::vector<float>& samples, std::size_t& frame_size, std::size_t& rows,
               std::size_t& layers, std::string& err) {
  std::uint64_t u = 0;
  // Relies on err being empty on entry: an empty err after a failure means the key was absent, not
  // malformed.
  if (!v.contains("frameSize") || !get_count(v["frameSize"], "frameSize", 1u << 20, u, err)) {
    if (err.empty()) err = "frameSize is missing";
    return false;
  }
  frame_size = static_cast<std::size_t>(u);
  // rows and layers are optional and keep the caller's defaults of 1. Whether they fit the frame
  // count is checked only when the table is built at playback.
  if (v.contains("rows")) {
    if (!get_count(v["rows"], "rows", std::numeric_limits<std::uint32_t>::max(), u, err)) return false;
    rows = static_cast<std::size_t>(u);
  }
  if (v.contains("layers")) {
    if (!get_count(v["layers"], "layers", std::numeric_limits<std::uint32_t>::max(), u, err)) return false;
    layers = static_cast<std::size_t>(u);
  }
  // A missing "frames" yields null, which fails the array test below.
  const json& frames = v.value("frames", json());
  if (!frames.is_array() || frames.empty() || frames.size() > 4096) {
    err = "frames must be an array of 1 to 4096 frames";
    return false;
  }
  // Prepared tables hold about three times the samples; keep them modest.
  if (frames.size() * frame_size > (std::size_t{1} << 24)) {
    err = "the table holds more than 16777216 samples";
    return false;
  }
  for (const auto& f : frames) {
    // Each frame must hold exactly frame_size numbers.
    if (!get_samples(f, frame_size, samples, err)) return false;
  }
  return true;
}

bool read_event(const json& e, Event& ev, std::string& err) {
  if (!e.is_object() || !e.contains("at") || !e.contains("type") || !e["type"].is_string()) {
    err = "every event needs \"at\" and a \"type\" text";
    return false;
  }
  // "at" is bounded like the length. An event later than the length is accepted but never applied.
  if (!get_count(e["at"], "at", kMaxLength, ev.at, err)) return false;
  const std::string type = e["type"].get<std::string>();
  if (type == "noteOn") {
    ev.kind = Event::Kind::NoteOn;
    // Velocity defaults to 0.8 when the event omits it.
    ev.velocity = 0.8f;
    // A missing key reads as null and is refused as not a whole number.
    if (!get_byte(e.value("key", json()), "key", ev.key, err)) return false;
    if (e.contains("velocity") && !get_float(e["velocity"], "velocity", ev.velocity, err)) return false;
  } else if (type == "noteOff") {
    ev.kind = Event::Kind::NoteOff;
    if (!get_byte(e.value("key", json()), "key", ev.key, err)) return false;
  } else if (type == "allNotesOff") {
    ev.kind = Event::Kind::AllNotesOff;
  } else if (type == "midi") {
    ev.kind = Event::Kind::Midi;
    const json& b = e.value("bytes", json());
    if (!b.is_array() || b.size() != 3) {
      err = "midi events need three bytes";
      return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      if (!get_byte(b[i], "midi byte", ev.bytes[i], err)) return false;
    }
  } else if (type == "settings") {
    ev.kind = Event::Kind::Settings;
    if (!get_settings(e.value("settings", json()), ev.settings, err)) return false;
  } else if (type == "position") {
    ev.kind = Event::Kind::Position;
    if (!get_position(e.value("position", json()), ev.position, err)) return false;
  } else if (type == "table") {
    ev.kind = Event::Kind::Table;
    // A table event carries frameSize, rows, layers and frames on the event object itself.
    if (!get_table(e, ev.samples, ev.frame_size, ev.rows, ev.layers, err)) return false;
  } else if (type == "frame") {
    ev.kind = Event::Kind::Frame;
    std::uint64_t index = 0;
    // The index bound matches the 4096-frame limit. Whether the index lies inside the current
    // table is decided only at playback.
    if (!get_count(e.value("index", json()), "index", 4095, index, err)) return false;
    ev.index = static_cast<std::size_t>(index);
    const json& samples = e.value("samples", json());
    if (!samples.is_array() || samples.empty() || samples.size() > (1u << 20)) {
      err = "frame events need samples";
      return false;
    }
    // The frame's size is its own sample count, from 1 to 2^20.
    if (!get_samples(samples, samples.size(), ev.samples, err)) return false;
  } else if (type == "scan") {
    ev.kind = Event::Kind::Scan;
    if (!get_position(e.value("rates", json()), ev.position, err)) return false;
  } else if (type == "scanFrom") {
    ev.kind = Event::Kind::ScanFrom;
    const char* names[] = {"x", "y", "z"};
    for (std::size_t i = 0; i < 3; ++i) {
      // Absent axes stay unflagged with position 0. An event naming no axis is accepted and does
      // nothing.
      if (!e.contains(names[i])) continue;
      ev.axes[i] = true;
      if (!get_float(e[names[i]], names[i], ev.position[i], err)) return false;
    }
  } else {
    err = "unknown event type \"" + type + "\"";
    return false;
  }
  return true;
}

bool read_all(const json& v, Scenario& s, std::string& err) {
  if (!v.is_object()) {
    err = "the scenario must be a JSON object";
    return false;
  }
  if (v.contains("sampleRate") && !get_float(v["sampleRate"], "sampleRate", s.sample_rate, err)) return false;
  // Also catches zero and negative rates. When the key is absent, the default of 48000 stands.
  if (!(s.sample_rate >= 1.0f)) {
    err = "sampleRate must be at least 1";
    return false;
  }
  // The scenario's own table is required at the top level.
  if (!get_table(v, s.samples, s.frame_size, s.rows, s.layers, err)) return false;
  if (v.contains("settings") && !get_settings(v["settings"], s.settings, err)) return false;
  if (v.contains("position") && !get_position(v["position"], s.position, err)) return false;
  if (v.contains("tempo")) {
    s.tempo_present = true;
    if (!get_float(v["tempo"], "tempo", s.tempo, err)) return false;
  }
  if (v.contains("beats")) {
    // The song position is kept in double precision, as the engine keeps it.
    if (!v["beats"].is_number() || !std::isfinite(v["beats"].get<double>())) {
      err = "beats must be a finite number";
      return false;
    }
    // Any valid "beats" also marks the transport as playing.
    s.playing = true;
    s.beats = v["beats"].get<double>();
  }
  // Length 0 is accepted and renders nothing.
  if (!v.contains("length") || !get_count(v["length"], "length", kMaxLength, s.length, err)) {
    if (err.empty()) err = "length is missing";
    return false;
  }
  // A scenario without "events" gets an empty list.
  const json& events = v.value("events", json::array());
  if (!events.is_array()) {
    err = "events must be an array";
    return false;
  }
  for (const auto& e : events) {
    Event ev;
    if (!read_event(e, ev, err)) return false;
    s.events.push_back(std::move(ev));
  }
  // A stable sort lets events be listed in any order, while events at the same time keep their
  // listed order. For example, two frame events at 60 apply as written.
  std::stable_sort(s.events.begin(), s.events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  return true;
}

// Position targets are clamped to 0..1, as the plug-in clamps its position
// parameters.
void set_targets(lumensynth::Synth& synth, const std::array<float, 3>& position) {
  for (std::size_t i = 0; i < 3; ++i) synth.target[i] = std::clamp(position[i], 0.0f, 1.0f);
}

}  // namespace

lumencore::Result<Scenario> read_scenario(const nlohmann::json& value) {
  Scenario s;
  std::string err;
  // Every reading failure becomes an invalid_argument error carrying the message built up in err.
  if (!read_all(value, s, err)) return Error::invalid_argument(err);
  return s;
}

lumencore::Result<std::uint64_t> run_scenario(const Scenario& sc,
                                              const std::function<void(std::span<const float>)>& sink) {
  // The grid is checked here, not when reading, so a frame count that does not fill rows times
  // layers fails only at run time.
  auto table = lumensynth::mip_table_from_samples(sc.samples, sc.frame_size, sc.rows, sc.layers);
  if (!table) return Error::invalid_argument("frames do not fit the frame size, rows and layers");
  lumensynth::Synth synth(sc.sample_rate);
  synth.swap_table(table);
  synth.synth = sc.settings;
  set_targets(synth, sc.position);
  // The tempo counts only when present, finite and positive. The raw value is passed on either
  // way.
  synth.hostTempoValid = sc.tempo_present && std::isfinite(sc.tempo) && sc.tempo > 0.0f;
  synth.hostTempo = sc.tempo;
  synth.playing = sc.playing;
  synth.beats = sc.beats;
  // One CC memory serves every MIDI event of the run.
  lumensynth::CcMemory cc{};
  // The block is reused. A span handed to the sink points into it and is overwritten by the next
  // stretch.
  std::vector<float> block(4096);
  std::uint64_t now = 0;
  std::size_t next = 0;
  while (now < sc.length) {
    // Every event due at or before now is applied before the next stretch is rendered.
    while (next < sc.events.size() && sc.events[next].at <= now) {
      const Event& e = sc.events[next++];
      switch (e.kind) {
        case Event::Kind::NoteOn: synth.note_on(e.key, e.velocity); break;
        case Event::Kind::NoteOff: synth.note_off(e.key); break;
        case Event::Kind::AllNotesOff: synth.all_notes_off(); break;
        case Event::Kind::Midi: synth.handle_midi(e.bytes[0], e.bytes[1], e.bytes[2], cc); break;
        case Event::Kind::Settings: synth.synth = e.settings; break;
        case Event::Kind::Position: set_targets(synth, e.position); break;
        case Event::Kind::Table: {
          auto swapped = lumensynth::mip_table_from_samples(e.samples, e.frame_size, e.rows, e.layers);
          if (!swapped)
            return Error::invalid_argument("a table event's frames do not fit its frame size, rows and layers");
          synth.swap_table(std::move(swapped));
          break;
        }
        case Event::Kind::Frame: {
          // As a one-frame edit: ignored for an index outside the table or a
          // frame of another size.
          auto edited = lumensynth::with_frame_replaced(*synth.table, e.index, e.samples);
          if (edited) synth.swap_table(std::move(edited));
          break;
        }
        case Event::Kind::Scan:
          // Rates are clamped to 0..20, so a rate of 30 becomes 20.
          for (std::size_t i = 0; i < 3; ++i) synth.scanRates[i] = std::clamp(e.position[i], 0.0f, 20.0f);
          break;
        case Event::Kind::ScanFrom:
          for (std::size_t i = 0; i < 3; ++i) {
            // The start is clamped to 0..1 and halved, so x = 0.4 becomes phase 0.2 and z = 3
            // becomes 0.5.
            if (e.axes[i]) synth.scanPhase[i] = std::clamp(e.position[i], 0.0f, 1.0f) / 2.0f;
          }
          break;
      }
    }
    // A stretch ends at the length, 4096 samples on, or the next event, whichever comes first. The
    // base test's events at 0, 70, 100 and 150 with length 300 give stretches 0–70, 70–100,
    // 100–150 and 150–300. The next event is always later than now here, so each stretch holds at
    // least one sample.
    std::uint64_t end = std::min<std::uint64_t>(sc.length, now + block.size());
    if (next < sc.events.size()) end = std::min(end, sc.events[next].at);
    const auto n = static_cast<std::size_t>(end - now);
    std::span<float> out(block.data(), n);
    synth.render_voices(out);
    sink(out);
    now = end;
  }
  // The return value is the scenario's length, which equals the number of samples handed to the
  // sink.
  return sc.length;
}

}  // namespace lumentide_render
