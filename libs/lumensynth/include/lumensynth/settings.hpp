#pragma once
// The complete sound settings that the engine plays (apart from the wavetable and
// the three positions), with their defaults and their JSON form. The records are
// generated from the settings table (settings_model.hpp says how); this header
// adds what is written by hand around them.

#include <cstddef>

#include <nlohmann/json.hpp>

#include "lumencore/result.hpp"
#include "lumensynth/settings_model.hpp"

namespace lumensynth {

// A record of the settings: one that the table gives a field list.
template <class R>
concept SettingsRecord = requires {
  Fields<R>::count;
};

// An enumeration of the settings: one that the table gives JSON names.
template <class E>
concept SettingsEnum = requires {
  EnumNames<E>::names;
};

// The name the JSON form gives an enumeration's value ("sine", "lowpass"...);
// a value past the list gives the first name.
template <SettingsEnum E>
constexpr const char* json_name(E value) noexcept {
  const auto& names = EnumNames<E>::names;
  const auto i = static_cast<std::size_t>(value);
  return i < names.size() ? names[i] : names[0];
}

// The JSON object form; members of every object appear in byte order of their
// names. Never fails.
nlohmann::json settings_to_value(const Settings& settings);

// Reads the object or the array form (each nested record may use either). The
// error (kind InvalidFormat) carries a short reader text.
lumencore::Result<Settings> settings_from_value(const nlohmann::json& value);

}  // namespace lumensynth
