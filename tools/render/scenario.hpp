#pragma once
// A rendering scenario: a table, settings, timed events and a length, read from JSON.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lumencore/result.hpp"
#include "lumensynth/settings.hpp"

namespace lumentide_render {

struct Event {
  enum class Kind { NoteOn, NoteOff, AllNotesOff, Midi, Settings, Position, Table, Frame, Scan, ScanFrom };
  std::uint64_t at = 0;  // sample time
  Kind kind = Kind::NoteOn;
  std::uint8_t key = 0;
  float velocity = 0.0f;
  std::array<std::uint8_t, 3> bytes{};
  lumensynth::Settings settings{};
  std::array<float, 3> position{};  // also the scan rates (Scan) and scan starts (ScanFrom)
  std::array<bool, 3> axes{};       // ScanFrom: which axes are given
  // Table: all frames back to back with their frame size and grid; Frame: the
  // frame's samples and its index.
  std::vector<float> samples;
  std::size_t frame_size = 0;
  std::size_t rows = 1;
  std::size_t layers = 1;
  std::size_t index = 0;
};

struct Scenario {
  float sample_rate = 48000.0f;
  std::vector<float> samples;  // all frames back to back
  std::size_t frame_size = 0;
  std::size_t rows = 1;
  std::size_t layers = 1;
  lumensynth::Settings settings{};
  std::array<float, 3> position{};
  bool tempo_present = false;
  float tempo = 120.0f;
  bool playing = false;
  double beats = 0.0;
  std::vector<Event> events;  // in time order
  std::uint64_t length = 0;   // samples to render
};

// Largest length accepted: one hour at 192 kHz.
inline constexpr std::uint64_t kMaxLength = 192000ull * 3600ull;

lumencore::Result<Scenario> read_scenario(const nlohmann::json& value);

// Renders the scenario and hands the output to `sink` in stretches.
lumencore::Result<std::uint64_t> run_scenario(const Scenario& scenario,
                                              const std::function<void(std::span<const float>)>& sink);

}  // namespace lumentide_render
