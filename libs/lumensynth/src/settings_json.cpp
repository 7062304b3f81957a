// Writer and reader of the settings' JSON form.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "lumensynth/settings.hpp"

namespace lumensynth {
namespace {

using nlohmann::json;

// The names in the JSON form, in the order of the enumerations' values.
constexpr std::array<const char*, 5> kShapeNames{"sine", "triangle", "saw", "square", "random"};
constexpr std::array<const char*, 4> kFilterNames{"off", "lowpass", "highpass", "bandpass"};

// ---- writing ---------------------------------------------------------------

json f32_value(float v) {
  if (!std::isfinite(v)) return json(nullptr);
  return json(static_cast<double>(v));
}

json adsr_value(const Adsr& e) {
  return json::object({{"a", f32_value(e.a)}, {"d", f32_value(e.d)}, {"s", f32_value(e.s)},
                       {"r", f32_value(e.r)}});
}

json lfo_value(const Lfo& l) {
  return json::object({{"rate", f32_value(l.rate)},
                       {"shape", lfo_shape_name(l.shape)},
                       {"unipolar", l.unipolar},
                       {"sync", f32_value(l.sync)}});
}

json route_value(const Route& r) {
  return json::object({{"x", f32_value(r.x)},
                       {"y", f32_value(r.y)},
                       {"z", f32_value(r.z)},
                       {"cutoff", f32_value(r.cutoff)},
                       {"res", f32_value(r.res)},
                       {"pitch", f32_value(r.pitch)},
                       {"amp", f32_value(r.amp)}});
}

json routes_value(const std::array<Route, 3>& rs) {
  return json::array({route_value(rs[0]), route_value(rs[1]), route_value(rs[2])});
}

// ---- reading ---------------------------------------------------------------

std::string kind_of(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::string: return "string " + v.dump();
    case json::value_t::number_integer: return "integer `" + v.dump() + "`";
    case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

bool invalid_type(const json& v, const std::string& expected, std::string& err) {
  err = "invalid type: " + kind_of(v) + ", expected " + expected;
  return false;
}

// Nearest 32-bit float; numbers that round beyond the float range are refused.
bool read_f32(const json& v, float& out, std::string& err) {
  if (!v.is_number()) return invalid_type(v, "f32", err);
  const double d = v.get<double>();
  // Halfway between the largest float and 2^128: anything from here on would
  // round to infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (!(std::fabs(d) < kOverflow)) {
    err = "number " + v.dump() + " is out of range for f32";
    return false;
  }
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    out = d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  } else {
    out = static_cast<float>(d);
  }
  return true;
}

bool read_bool(const json& v, bool& out, std::string& err) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean", err);
  out = v.get<bool>();
  return true;
}

template <class E, std::size_t N>
bool read_enum(const json& v, E& out, const std::array<const char*, N>& names, const char* what,
               std::string& err) {
  const std::string* name = nullptr;
  std::string holder;
  if (v.is_string()) {
    holder = v.get<std::string>();
    name = &holder;
  } else if (v.is_object()) {
    if (v.size() != 1) return invalid_type(v, std::string("enum ") + what, err);
    const auto it = v.begin();
    if (!it.value().is_null()) return invalid_type(it.value(), "unit variant", err);
    holder = it.key();
    name = &holder;
  } else {
    return invalid_type(v, std::string("enum ") + what, err);
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (*name == names[i]) {
      out = static_cast<E>(i);
      return true;
    }
  }
  std::string list;
  for (std::size_t i = 0; i < N; ++i) list += std::string(i ? ", `" : "`") + names[i] + "`";
  err = "unknown variant `" + *name + "`, expected one of " + list;
  return false;
}

// One field of a record: its name, whether it must be present, and its reader.
template <class R>
struct Field {
  const char* name;
  bool required;
  bool (*read)(const json&, R&, std::string&);
};

// Reads a record in object or array form. `out` starts at the values that
// absent optional fields keep.
template <class R, std::size_t N>
bool read_record(const json& v, R& out, const std::array<Field<R>, N>& fields,
                 const char* struct_name, std::string& err) {
  if (v.is_object()) {
    for (const auto& f : fields) {
      const auto it = v.find(f.name);
      if (it == v.end()) {
        if (f.required) {
          err = std::string("missing field `") + f.name + "`";
          return false;
        }
        continue;
      }
      if (!f.read(*it, out, err)) return false;
    }
    return true;
  }
  if (v.is_array()) {
    std::size_t min_len = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].required) min_len = i + 1;
    }
    const std::size_t len = v.size();
    if (len > N) {
      err = "invalid length " + std::to_string(len) + ", expected fewer elements in array";
      return false;
    }
    if (len < min_len) {
      err = "invalid length " + std::to_string(len) + ", expected struct " + struct_name + " with " +
            std::to_string(N) + " elements";
      return false;
    }
    for (std::size_t i = 0; i < len; ++i) {
      if (!fields[i].read(v[i], out, err)) return false;
    }
    return true;
  }
  return invalid_type(v, std::string("struct ") + struct_name, err);
}

template <class T>
bool read_three(const json& v, std::array<T, 3>& out, bool (*read)(const json&, T&, std::string&),
                std::string& err) {
  if (!v.is_array()) return invalid_type(v, "an array of length 3", err);
  if (v.size() != 3) {
    err = "invalid length " + std::to_string(v.size()) + ", expected an array of length 3";
    return false;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    if (!read(v[i], out[i], err)) return false;
  }
  return true;
}

bool read_adsr(const json& v, Adsr& out, std::string& err) {
  static constexpr std::array<Field<Adsr>, 4> fields{{
      {"a", true, [](const json& j, Adsr& e, std::string& m) { return read_f32(j, e.a, m); }},
      {"d", true, [](const json& j, Adsr& e, std::string& m) { return read_f32(j, e.d, m); }},
      {"s", true, [](const json& j, Adsr& e, std::string& m) { return read_f32(j, e.s, m); }},
      {"r", true, [](const json& j, Adsr& e, std::string& m) { return read_f32(j, e.r, m); }},
  }};
  Adsr e{};
  if (!read_record(v, e, fields, "Adsr", err)) return false;
  out = e;
  return true;
}

bool read_lfo(const json& v, Lfo& out, std::string& err) {
  static constexpr std::array<Field<Lfo>, 4> fields{{
      {"rate", true, [](const json& j, Lfo& l, std::string& m) { return read_f32(j, l.rate, m); }},
      {"shape", true,
       [](const json& j, Lfo& l, std::string& m) { return read_enum(j, l.shape, kShapeNames, "LfoShape", m); }},
      {"unipolar", false, [](const json& j, Lfo& l, std::string& m) { return read_bool(j, l.unipolar, m); }},
      {"sync", false, [](const json& j, Lfo& l, std::string& m) { return read_f32(j, l.sync, m); }},
  }};
  Lfo l{0.0f, LfoShape::sine, false, 0.0f};
  if (!read_record(v, l, fields, "Lfo", err)) return false;
  out = l;
  return true;
}

bool read_route(const json& v, Route& out, std::string& err) {
  static constexpr std::array<Field<Route>, 7> fields{{
      {"x", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.x, m); }},
      {"y", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.y, m); }},
      {"z", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.z, m); }},
      {"cutoff", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.cutoff, m); }},
      {"res", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.res, m); }},
      {"pitch", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.pitch, m); }},
      {"amp", false, [](const json& j, Route& r, std::string& m) { return read_f32(j, r.amp, m); }},
  }};
  Route r{};
  if (!read_record(v, r, fields, "Route", err)) return false;
  out = r;
  return true;
}

bool read_mod(const json& v, ModMatrix& out, std::string& err) {
  static constexpr std::array<Field<ModMatrix>, 8> fields{{
      {"lfo", true, [](const json& j, ModMatrix& mm, std::string& m) { return read_three(j, mm.lfo, read_route, m); }},
      {"env", true, [](const json& j, ModMatrix& mm, std::string& m) { return read_route(j, mm.env, m); }},
      {"env2", false, [](const json& j, ModMatrix& mm, std::string& m) { return read_route(j, mm.env2, m); }},
      {"vel", false, [](const json& j, ModMatrix& mm, std::string& m) { return read_route(j, mm.vel, m); }},
      {"wheel", false, [](const json& j, ModMatrix& mm, std::string& m) { return read_route(j, mm.wheel, m); }},
      {"pressure", false,
       [](const json& j, ModMatrix& mm, std::string& m) { return read_route(j, mm.pressure, m); }},
      {"key", false, [](const json& j, ModMatrix& mm, std::string& m) { return read_route(j, mm.key, m); }},
      {"cc", false, [](const json& j, ModMatrix& mm, std::string& m) { return read_three(j, mm.cc, read_route, m); }},
  }};
  ModMatrix mm{};
  mm.env = Route{};
  if (!read_record(v, mm, fields, "ModMatrix", err)) return false;
  out = mm;
  return true;
}

bool read_filter(const json& v, Filter& out, std::string& err) {
  static constexpr std::array<Field<Filter>, 3> fields{{
      {"type", true,
       [](const json& j, Filter& f, std::string& m) { return read_enum(j, f.type, kFilterNames, "FilterType", m); }},
      {"cutoff", true, [](const json& j, Filter& f, std::string& m) { return read_f32(j, f.cutoff, m); }},
      {"resonance", true, [](const json& j, Filter& f, std::string& m) { return read_f32(j, f.resonance, m); }},
  }};
  Filter f{};
  if (!read_record(v, f, fields, "Filter", err)) return false;
  out = f;
  return true;
}

bool read_u8(const json& v, std::uint8_t& out, std::string& err) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= 255) {
      out = static_cast<std::uint8_t>(u);
      return true;
    }
    err = "invalid value: integer `" + v.dump() + "`, expected u8";
    return false;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i >= 0 && i <= 255) {
      out = static_cast<std::uint8_t>(i);
      return true;
    }
    err = "invalid value: integer `" + v.dump() + "`, expected u8";
    return false;
  }
  return invalid_type(v, "u8", err);
}

bool read_settings(const json& v, Settings& out, std::string& err) {
  static constexpr std::array<Field<Settings>, 7> fields{{
      {"adsr", true, [](const json& j, Settings& s, std::string& m) { return read_adsr(j, s.adsr, m); }},
      {"adsr2", false, [](const json& j, Settings& s, std::string& m) { return read_adsr(j, s.adsr2, m); }},
      {"lfos", true, [](const json& j, Settings& s, std::string& m) { return read_three(j, s.lfos, read_lfo, m); }},
      {"mod", true, [](const json& j, Settings& s, std::string& m) { return read_mod(j, s.mod, m); }},
      {"filter", false, [](const json& j, Settings& s, std::string& m) { return read_filter(j, s.filter, m); }},
      {"tempo", false, [](const json& j, Settings& s, std::string& m) { return read_f32(j, s.tempo, m); }},
      {"cc", false, [](const json& j, Settings& s, std::string& m) { return read_three(j, s.cc, read_u8, m); }},
  }};
  Settings s{};
  if (!read_record(v, s, fields, "Settings", err)) return false;
  out = s;
  return true;
}

}  // namespace

const char* lfo_shape_name(LfoShape shape) noexcept {
  const auto i = static_cast<std::size_t>(shape);
  return i < kShapeNames.size() ? kShapeNames[i] : kShapeNames[0];
}

const char* filter_type_name(FilterType type) noexcept {
  const auto i = static_cast<std::size_t>(type);
  return i < kFilterNames.size() ? kFilterNames[i] : kFilterNames[0];
}

nlohmann::json settings_to_value(const Settings& s) {
  const ModMatrix& m = s.mod;
  json mod = json::object({{"lfo", routes_value(m.lfo)},
                           {"env", route_value(m.env)},
                           {"env2", route_value(m.env2)},
                           {"vel", route_value(m.vel)},
                           {"wheel", route_value(m.wheel)},
                           {"pressure", route_value(m.pressure)},
                           {"key", route_value(m.key)},
                           {"cc", routes_value(m.cc)}});
  json filter = json::object({{"type", filter_type_name(s.filter.type)},
                              {"cutoff", f32_value(s.filter.cutoff)},
                              {"resonance", f32_value(s.filter.resonance)}});
  return json::object({{"adsr", adsr_value(s.adsr)},
                       {"adsr2", adsr_value(s.adsr2)},
                       {"lfos", json::array({lfo_value(s.lfos[0]), lfo_value(s.lfos[1]), lfo_value(s.lfos[2])})},
                       {"mod", std::move(mod)},
                       {"filter", std::move(filter)},
                       {"tempo", f32_value(s.tempo)},
                       {"cc", json::array({s.cc[0], s.cc[1], s.cc[2]})}});
}

lumencore::Result<Settings> settings_from_value(const nlohmann::json& value) {
  Settings s{};
  std::string err;
  if (!read_settings(value, s, err)) return lumencore::Error::invalid_format(std::move(err));
  return s;
}

}  // namespace lumensynth
