// The parameter table and its id lookup, both fixed at compile time.
#include "lumentide/params.hpp"

namespace lumentide {
namespace {

constexpr std::array<std::string_view, 4> FILTER_TYPE_LABELS{"Off", "Low-pass", "High-pass", "Band-pass"};
constexpr std::array<std::string_view, 5> SHAPE_LABELS{"Sine", "Triangle", "Saw", "Square", "Random"};
constexpr std::array<std::string_view, 2> POLARITY_LABELS{"Bipolar", "Unipolar"};
constexpr std::array<std::string_view, 16> SYNC_LABELS{
    "Off", "8 bars", "4 bars", "2 bars", "1 bar", "1/2",   "1/4.",  "1/4",
    "1/4T", "1/8.", "1/8",    "1/8T",   "1/16.", "1/16", "1/16T", "1/32"};

using K = ParamKind;

constexpr ParamSpec row(K kind, std::string_view name, std::string_view group, std::string_view unit,
                        std::uint32_t id, float min, float max, float def) {
  return ParamSpec{kind, {}, name, group, unit, id, min, max, def};
}

template <std::size_t N>
constexpr ParamSpec choice(std::string_view name, std::string_view group, std::uint32_t id,
                           const std::array<std::string_view, N>& labels, float def) {
  return ParamSpec{K::Choice, std::span<const std::string_view>(labels), name, group, "", id,
                   0.0f, static_cast<float>(N - 1), def};
}

// One modulation depth row: "<source> → <destination>" in group "Mod/<source>".
#define LT_DEPTH(src, dst, id, kind) \
  row(K::kind, src " \u2192 " dst, "Mod/" src, "", id, -1.0f, 1.0f, 0.0f)

// LFO sources list their destinations X .. Amp with ids base+0 .. base+6.
#define LT_LFO_SOURCE(src, base)                                                        \
  LT_DEPTH(src, "X", base + 0, Continuous), LT_DEPTH(src, "Y", base + 1, Continuous),   \
      LT_DEPTH(src, "Z", base + 2, Continuous), LT_DEPTH(src, "Cutoff", base + 3, Continuous), \
      LT_DEPTH(src, "Resonance", base + 4, Continuous), LT_DEPTH(src, "Pitch", base + 5, PitchDepth), \
      LT_DEPTH(src, "Amp", base + 6, Continuous)

// The other sources start with Amp: ids base+0 (Amp) .. base+6 (Pitch).
#define LT_OTHER_SOURCE(src, base)                                                        \
  LT_DEPTH(src, "Amp", base + 0, Continuous), LT_DEPTH(src, "X", base + 1, Continuous),   \
      LT_DEPTH(src, "Y", base + 2, Continuous), LT_DEPTH(src, "Z", base + 3, Continuous), \
      LT_DEPTH(src, "Cutoff", base + 4, Continuous), LT_DEPTH(src, "Resonance", base + 5, Continuous), \
      LT_DEPTH(src, "Pitch", base + 6, PitchDepth)

constexpr std::array<ParamSpec, PARAM_COUNT> make_specs() {
  return {{
      row(K::Continuous, "Position X", "Position", "", 1, 0.0f, 1.0f, 0.0f),
      row(K::Continuous, "Position Y", "Position", "", 2, 0.0f, 1.0f, 0.0f),
      row(K::Continuous, "Position Z", "Position", "", 3, 0.0f, 1.0f, 0.0f),
      row(K::Continuous, "Scan X Speed", "Position", "Hz", 10, 0.0f, 4.0f, 0.0f),
      row(K::Continuous, "Scan Y Speed", "Position", "Hz", 11, 0.0f, 4.0f, 0.0f),
      row(K::Continuous, "Scan Z Speed", "Position", "Hz", 12, 0.0f, 4.0f, 0.0f),
      row(K::Logarithmic, "Env 1 Attack", "Envelope 1", "s", 100, 0.001f, 4.0f, 0.005f),
      row(K::Logarithmic, "Env 1 Decay", "Envelope 1", "s", 101, 0.005f, 6.0f, 0.2f),
      row(K::Continuous, "Env 1 Sustain", "Envelope 1", "", 102, 0.0f, 1.0f, 0.8f),
      row(K::Logarithmic, "Env 1 Release", "Envelope 1", "s", 103, 0.005f, 8.0f, 0.25f),
      row(K::Logarithmic, "Env 2 Attack", "Envelope 2", "s", 110, 0.001f, 4.0f, 0.3f),
      row(K::Logarithmic, "Env 2 Decay", "Envelope 2", "s", 111, 0.005f, 6.0f, 0.8f),
      row(K::Continuous, "Env 2 Sustain", "Envelope 2", "", 112, 0.0f, 1.0f, 0.3f),
      row(K::Logarithmic, "Env 2 Release", "Envelope 2", "s", 113, 0.005f, 8.0f, 0.6f),
      choice("Filter Type", "Filter", 200, FILTER_TYPE_LABELS, 0.0f),
      row(K::Logarithmic, "Filter Cutoff", "Filter", "Hz", 201, 20.0f, 20000.0f, 2000.0f),
      row(K::Continuous, "Filter Resonance", "Filter", "", 202, 0.0f, 1.0f, 0.2f),
      row(K::Logarithmic, "LFO 1 Rate", "LFO 1", "Hz", 300, 0.01f, 20.0f, 0.5f),
      choice("LFO 1 Shape", "LFO 1", 301, SHAPE_LABELS, 0.0f),
      choice("LFO 1 Polarity", "LFO 1", 302, POLARITY_LABELS, 0.0f),
      choice("LFO 1 Sync", "LFO 1", 303, SYNC_LABELS, 0.0f),
      row(K::Logarithmic, "LFO 2 Rate", "LFO 2", "Hz", 310, 0.01f, 20.0f, 2.0f),
      choice("LFO 2 Shape", "LFO 2", 311, SHAPE_LABELS, 1.0f),
      choice("LFO 2 Polarity", "LFO 2", 312, POLARITY_LABELS, 0.0f),
      choice("LFO 2 Sync", "LFO 2", 313, SYNC_LABELS, 0.0f),
      row(K::Logarithmic, "LFO 3 Rate", "LFO 3", "Hz", 320, 0.01f, 20.0f, 0.1f),
      choice("LFO 3 Shape", "LFO 3", 321, SHAPE_LABELS, 0.0f),
      choice("LFO 3 Polarity", "LFO 3", 322, POLARITY_LABELS, 0.0f),
      choice("LFO 3 Sync", "LFO 3", 323, SYNC_LABELS, 0.0f),
      LT_LFO_SOURCE("LFO 1", 400),
      LT_LFO_SOURCE("LFO 2", 410),
      LT_LFO_SOURCE("LFO 3", 420),
      // Env 1 → Amp is the amplitude envelope's weight: 0..1, default 1.
      row(K::Continuous, "Env 1 \u2192 Amp", "Mod/Env 1", "", 430, 0.0f, 1.0f, 1.0f),
      LT_DEPTH("Env 1", "X", 431, Continuous),
      LT_DEPTH("Env 1", "Y", 432, Continuous),
      LT_DEPTH("Env 1", "Z", 433, Continuous),
      LT_DEPTH("Env 1", "Cutoff", 434, Continuous),
      LT_DEPTH("Env 1", "Resonance", 435, Continuous),
      LT_DEPTH("Env 1", "Pitch", 436, PitchDepth),
      // Env 2 lists Amp last, although its id is the source's base.
      LT_DEPTH("Env 2", "X", 441, Continuous),
      LT_DEPTH("Env 2", "Y", 442, Continuous),
      LT_DEPTH("Env 2", "Z", 443, Continuous),
      LT_DEPTH("Env 2", "Cutoff", 444, Continuous),
      LT_DEPTH("Env 2", "Resonance", 445, Continuous),
      LT_DEPTH("Env 2", "Pitch", 446, PitchDepth),
      LT_DEPTH("Env 2", "Amp", 440, Continuous),
      LT_OTHER_SOURCE("Velocity", 450),
      LT_OTHER_SOURCE("Mod Wheel", 460),
      LT_OTHER_SOURCE("Pressure", 470),
      LT_OTHER_SOURCE("Key", 480),
      LT_OTHER_SOURCE("CC A", 490),
      LT_OTHER_SOURCE("CC B", 500),
      LT_OTHER_SOURCE("CC C", 510),
      row(K::Integer, "CC A Number", "Mod/CC A", "", 520, 0.0f, 127.0f, 16.0f),
      row(K::Integer, "CC B Number", "Mod/CC B", "", 521, 0.0f, 127.0f, 17.0f),
      row(K::Integer, "CC C Number", "Mod/CC C", "", 522, 0.0f, 127.0f, 18.0f),
  }};
}

#undef LT_OTHER_SOURCE
#undef LT_LFO_SOURCE
#undef LT_DEPTH

constexpr std::array<ParamSpec, PARAM_COUNT> SPECS = make_specs();

// A dense table maps each id to the first row that has it.
constexpr std::uint32_t MAX_ID = PARAM_MAX_ID;
constexpr std::int16_t NO_ROW = -1;

constexpr std::array<std::int16_t, MAX_ID + 1> make_lookup() {
  std::array<std::int16_t, MAX_ID + 1> table{};
  for (auto& slot : table) slot = NO_ROW;
  for (std::size_t i = PARAM_COUNT; i-- > 0;) {  // backwards, so the first row wins
    table[SPECS[i].id] = static_cast<std::int16_t>(i);
  }
  return table;
}

constexpr auto LOOKUP = make_lookup();

constexpr bool table_is_sound() {
  for (const auto& spec : SPECS) {
    if (!(spec.min < spec.max) || spec.default_value < spec.min || spec.default_value > spec.max) return false;
    if (spec.id > MAX_ID) return false;
  }
  return true;
}
static_assert(table_is_sound(), "every row needs min < max, a default inside its range and an id up to 522");

// The named ids lead to the rows they name.
constexpr bool names_row(std::uint32_t id, std::string_view name) {
  return id <= MAX_ID && LOOKUP[id] != NO_ROW && SPECS[static_cast<std::size_t>(LOOKUP[id])].name == name;
}
static_assert(names_row(param_id::POSITION_X, "Position X") && names_row(param_id::POSITION_Y, "Position Y") &&
              names_row(param_id::POSITION_Z, "Position Z"));
static_assert(names_row(param_id::SCAN_X_SPEED, "Scan X Speed") && names_row(param_id::SCAN_Z_SPEED, "Scan Z Speed"));
static_assert(names_row(param_id::ENV1, "Env 1 Attack") && names_row(param_id::ENV2 + 3, "Env 2 Release"));
static_assert(names_row(param_id::FILTER_TYPE, "Filter Type") && names_row(param_id::FILTER_CUTOFF, "Filter Cutoff") &&
              names_row(param_id::FILTER_RESONANCE, "Filter Resonance"));
static_assert(names_row(param_id::LFO1, "LFO 1 Rate") &&
              names_row(param_id::LFO1 + 2 * param_id::GROUP_STRIDE + 3, "LFO 3 Sync"));
static_assert(names_row(param_id::LFO1_DEPTHS, "LFO 1 \u2192 X") &&
              names_row(param_id::ENV1_TO_AMP, "Env 1 \u2192 Amp") &&
              names_row(param_id::ENV1_DEPTHS + 8 * param_id::GROUP_STRIDE + 6, "CC C \u2192 Pitch"));
static_assert(names_row(param_id::CC_NUMBERS, "CC A Number") && names_row(param_id::CC_NUMBERS + 2, "CC C Number"));
static_assert(POSITION_X_INDEX == LOOKUP[param_id::POSITION_X] && POSITION_Y_INDEX == LOOKUP[param_id::POSITION_Y] &&
              POSITION_Z_INDEX == LOOKUP[param_id::POSITION_Z]);

}  // namespace

constinit const std::array<ParamSpec, PARAM_COUNT> PARAM_SPECS = SPECS;
constinit const std::array<std::int16_t, PARAM_MAX_ID + 1> PARAM_ROW_BY_ID = LOOKUP;

}  // namespace lumentide
