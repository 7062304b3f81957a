#pragma once
// The complete sound settings that the engine plays (apart from the wavetable and
// the three positions), with their defaults and their JSON form.

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "lumencore/result.hpp"

namespace lumensynth {

// One ADSR envelope; times in seconds, sustain level 0..1.
struct Adsr {
  float a = 0.005f;
  float d = 0.2f;
  float s = 0.8f;
  float r = 0.25f;
  friend bool operator==(const Adsr&, const Adsr&) = default;
};

enum class LfoShape : std::uint8_t { sine = 0, triangle = 1, saw = 2, square = 3, random = 4 };

struct Lfo {
  float rate = 0.5f;                // free-running rate in Hz
  LfoShape shape = LfoShape::sine;
  bool unipolar = false;            // map -1..1 to 0..1
  float sync = 0.0f;                // period in beats; 0 = free-running at `rate`
  friend bool operator==(const Lfo&, const Lfo&) = default;
};

// The amounts by which one modulation source moves the seven destinations.
struct Route {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float cutoff = 0.0f;  // in units of six octaves
  float res = 0.0f;
  float pitch = 0.0f;   // curved: 24 * p * |p| semitones
  float amp = 0.0f;     // for the env source: the weight of the amplitude envelope
  friend bool operator==(const Route&, const Route&) = default;
};

// Twelve routes; engine source order: lfo 1-3, env, env2, vel, wheel, pressure,
// key, cc A-C.
struct ModMatrix {
  std::array<Route, 3> lfo{};
  Route env{0, 0, 0, 0, 0, 0, 1.0f};
  Route env2{};
  Route vel{};
  Route wheel{};
  Route pressure{};
  Route key{};
  std::array<Route, 3> cc{};
  friend bool operator==(const ModMatrix&, const ModMatrix&) = default;
};

inline constexpr std::size_t kModSources = 12;

// The route of source `index` (0..11) in engine order.
inline const Route& route_of(const ModMatrix& m, std::size_t index) {
  if (index < 3) return m.lfo[index];
  switch (index) {
    case 3: return m.env;
    case 4: return m.env2;
    case 5: return m.vel;
    case 6: return m.wheel;
    case 7: return m.pressure;
    case 8: return m.key;
    case 9: case 10: case 11: return m.cc[index - 9];
    default: return m.env;
  }
}

enum class FilterType : std::uint8_t { off = 0, lowpass = 1, highpass = 2, bandpass = 3 };

struct Filter {
  FilterType type = FilterType::off;
  float cutoff = 2000.0f;   // Hz before modulation
  float resonance = 0.2f;   // 0..1 before modulation
  friend bool operator==(const Filter&, const Filter&) = default;
};

struct Settings {
  Adsr adsr{};
  Adsr adsr2{0.3f, 0.8f, 0.3f, 0.6f};
  std::array<Lfo, 3> lfos{Lfo{0.5f, LfoShape::sine, false, 0.0f},
                          Lfo{2.0f, LfoShape::triangle, false, 0.0f},
                          Lfo{0.1f, LfoShape::sine, false, 0.0f}};
  ModMatrix mod{};
  Filter filter{};
  float tempo = 120.0f;  // beats per minute when the host gives none
  std::array<std::uint8_t, 3> cc{16, 17, 18};  // controller numbers of cc A, B, C
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The names the JSON form gives the enumerations' values ("sine", "lowpass"...).
const char* lfo_shape_name(LfoShape shape) noexcept;
const char* filter_type_name(FilterType type) noexcept;

// The JSON object form; members of every object appear in byte order of their
// names. Never fails.
nlohmann::json settings_to_value(const Settings& settings);

// Reads the object or the array form (each nested record may use either). The
// error (kind InvalidFormat) carries a short reader text.
lumencore::Result<Settings> settings_from_value(const nlohmann::json& value);

}  // namespace lumensynth
