#include "lumentide/settings_writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lumentide/json_writer.hpp"

namespace lumentide {
namespace {

using lumensynth::Fields;

void append_value(std::string& out, float v) { append_f64_shortest(out, static_cast<double>(v)); }
void append_value(std::string& out, bool v) { out.append(v ? "true" : "false"); }
void append_value(std::string& out, std::uint8_t v) { append_u64(out, v); }
// A name of the JSON form, in quotes (the names need no escaping).
template <lumensynth::SettingsEnum E>
void append_value(std::string& out, E v) {
  out.push_back('"');
  out.append(lumensynth::json_name(v));
  out.push_back('"');
}
template <class T, std::size_t N>
void append_value(std::string& out, const std::array<T, N>& items);
template <lumensynth::SettingsRecord R>
void append_value(std::string& out, const R& record);

template <class T, std::size_t N>
void append_value(std::string& out, const std::array<T, N>& items) {
  out.push_back('[');
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out.push_back(',');
    append_value(out, items[i]);
  }
  out.push_back(']');
}

// The members in byte order of their names, as the table lists them for writers.
template <lumensynth::SettingsRecord R>
void append_value(std::string& out, const R& record) {
  char opening[2] = {'{', '"'};  // then a comma before each further name
  Fields<R>::each_by_name(record, [&](std::string_view name, const auto& member, bool) {
    out.append(opening, 2);
    opening[0] = ',';
    out.append(name);
    out.append("\":", 2);
    append_value(out, member);
  });
  if (opening[0] == '{') out.push_back('{');
  out.push_back('}');
}

}  // namespace

void append_settings_json(std::string& out, const lumensynth::Settings& s) { append_value(out, s); }

}  // namespace lumentide
