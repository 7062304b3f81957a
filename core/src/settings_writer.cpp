/*
 * Serializes a synth settings record to JSON through overloads chosen by type. Floats, booleans,
 * bytes and named enums are written as scalars, fixed arrays as JSON arrays, and records as
 * objects. A record's members are visited by name through the Fields table, and each member
 * recurses into the matching overload. The array and record overloads are declared before they are
 * defined, so each can nest inside the other.
 */
#include "lumentide/settings_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumentide {
namespace {

using lumensynth::Fields;

void write_value(JsonWriter& w, float v) { w.f32_widened(v); }
void write_value(JsonWriter& w, bool v) { w.boolean(v); }
// A byte is widened to an unsigned number, so a member holding 200 is written as the number 200,
// not as a character.
void write_value(JsonWriter& w, std::uint8_t v) { w.u64(v); }
template <lumensynth::SettingsEnum E>
void write_value(JsonWriter& w, E v) {
  w.string(lumensynth::json_name(v));
}
template <class T, std::size_t N>
void write_value(JsonWriter& w, const std::array<T, N>& items);
template <lumensynth::SettingsRecord R>
void write_value(JsonWriter& w, const R& record);

template <class T, std::size_t N>
void write_value(JsonWriter& w, const std::array<T, N>& items) {
  w.begin_array();
  for (const T& item : items) write_value(w, item);
  w.end_array();
}

// The members in byte order of their names, as the table lists them for writers.
template <lumensynth::SettingsRecord R>
void write_value(JsonWriter& w, const R& record) {
  w.begin_object();
  // key() returns the writer, so each member's value follows its key; the callback ignores its
  // third argument.
  Fields<R>::each_by_name(record,
                          [&w](const JsonKey& name, const auto& member, bool) { write_value(w.key(name), member); });
  w.end_object();
}

}  // namespace

void append_settings_json(JsonWriter& w, const lumensynth::Settings& s) { write_value(w, s); }

}  // namespace lumentide
