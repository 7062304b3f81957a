// Writer and reader of the settings' JSON form. Both walk the field lists that
// the settings table gives each record (settings_model.hpp), so a new field is
// read and written without a change here.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "lumensynth/settings.hpp"

namespace lumensynth {
namespace {

using nlohmann::json;

// ---- writing ---------------------------------------------------------------

// A float widened exactly to double precision; null when not finite.
json to_value(float v) {
  // Non-finite values have no JSON number form, so they become null. Widening to double is exact,
  // so read_f32's nearest-float conversion gives back the same float.
  if (!std::isfinite(v)) return json(nullptr);
  return json(static_cast<double>(v));
}
json to_value(bool v) { return json(v); }
// Written as a JSON number, not as a character.
json to_value(std::uint8_t v) { return json(v); }
template <SettingsEnum E>
json to_value(E v) {
  // The enum goes out as its name string, which is one of the two forms read_enum accepts.
  return json(json_name(v));
}
template <class T, std::size_t N>
json to_value(const std::array<T, N>& items);
template <SettingsRecord R>
json to_value(const R& record);

template <class T, std::size_t N>
json to_value(const std::array<T, N>& items) {
  json out = json::array();
  // Each element goes through the to_value overload for its own type, so nested arrays and records
  // recurse.
  for (const auto& item : items) out.push_back(to_value(item));
  return out;
}

// An object; its map keeps the members in byte order of their names.
template <SettingsRecord R>
json to_value(const R& record) {
  json out = json::object();
  // The required flag is ignored here: every field is written, optional or not.
  Fields<R>::each(record, [&out](const char* name, const auto& member, bool) { out[name] = to_value(member); });
  return out;
}

// ---- reading ---------------------------------------------------------------

std::string kind_of(const json& v) {
  // Builds the description used in "invalid type" errors. Strings are dumped with their quotes,
  // and scalars are shown in backticks; for example, 3.5 gives "floating point `3.5`".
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
  // Refuses, for example, 4e38. Values between the float maximum and this bound are kept, because
  // they round down to the maximum.
  if (!(std::fabs(d) < kOverflow)) {
    err = "number " + v.dump() + " is out of range for f32";
    return false;
  }
  // Clamps explicitly, so a double just above the float maximum is never converted directly; it
  // gets the ±max that rounding to nearest would give.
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
bool read_enum(const json& v, E& out, const std::array<const char*, N>& names, const char* what, std::string& err) {
  // Points at the variant name, taken either from a plain string or from the single key of the
  // object form.
  const std::string* name = nullptr;
  std::string holder;
  if (v.is_string()) {
    holder = v.get<std::string>();
    name = &holder;
  } else if (v.is_object()) {
    // The object form must be exactly one member whose value is null, for example {"Name": null}.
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
      // The enum value is the name's position in names, so names must follow the enum's order from
      // zero.
      out = static_cast<E>(i);
      return true;
    }
  }
  std::string list;
  // Lists every accepted name in backticks, separated by commas: "`a`, `b`".
  for (std::size_t i = 0; i < N; ++i) list += std::string(i ? ", `" : "`") + names[i] + "`";
  err = "unknown variant `" + *name + "`, expected one of " + list;
  return false;
}

bool read_u8(const json& v, std::uint8_t& out, std::string& err) {
  // Signed and unsigned JSON integers are checked separately; floating numbers, even 3.0, fall
  // through to the invalid-type error.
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
    // For example, -1 and 256 both fail with "invalid value".
    if (i >= 0 && i <= 255) {
      out = static_cast<std::uint8_t>(i);
      return true;
    }
    err = "invalid value: integer `" + v.dump() + "`, expected u8";
    return false;
  }
  return invalid_type(v, "u8", err);
}

bool read_value(const json& v, float& out, std::string& err) { return read_f32(v, out, err); }
bool read_value(const json& v, bool& out, std::string& err) { return read_bool(v, out, err); }
bool read_value(const json& v, std::uint8_t& out, std::string& err) { return read_u8(v, out, err); }
template <SettingsEnum E>
bool read_value(const json& v, E& out, std::string& err) {
  // EnumNames<E> supplies both the accepted names and the type name used in errors.
  return read_enum(v, out, EnumNames<E>::names, EnumNames<E>::type, err);
}
template <class T, std::size_t N>
bool read_value(const json& v, std::array<T, N>& out, std::string& err);
template <SettingsRecord R>
bool read_value(const json& v, R& out, std::string& err);

// A list of exactly N elements.
template <class T, std::size_t N>
bool read_value(const json& v, std::array<T, N>& out, std::string& err) {
  const std::string expected = "an array of length " + std::to_string(N);
  if (!v.is_array()) return invalid_type(v, expected, err);
  if (v.size() != N) {
    err = "invalid length " + std::to_string(v.size()) + ", expected " + expected;
    return false;
  }
  for (std::size_t i = 0; i < N; ++i) {
    // The first failing element stops the loop and leaves its message in err; elements before it
    // are already written to out.
    if (!read_value(v[i], out[i], err)) return false;
  }
  return true;
}

// A record in object or array form. Absent optional fields keep the values of
// a fresh record; `out` changes only when the whole record reads.
template <SettingsRecord R>
bool read_value(const json& v, R& out, std::string& err) {
  using F = Fields<R>;
  R record{};
  bool ok = true;
  if (v.is_object()) {
    F::each(record, [&](const char* name, auto& member, bool required) {
      // Once a field fails, later fields are skipped, so err keeps the first error.
      if (!ok) return;
      // Only listed field names are looked up, so unknown keys in the object are ignored.
      const auto it = v.find(name);
      if (it == v.end()) {
        if (required) {
          err = std::string("missing field `") + name + "`";
          ok = false;
        }
        return;
      }
      ok = read_value(*it, member, err);
    });
  } else if (v.is_array()) {
    const std::size_t len = v.size();
    // The array form is positional, in field-list order. With count 5 and min_length 3, a
    // four-element array fills the first four fields, and the fifth keeps its fresh value.
    if (len > F::count) {
      err = "invalid length " + std::to_string(len) + ", expected fewer elements in array";
      return false;
    }
    if (len < F::min_length) {
      err = "invalid length " + std::to_string(len) + ", expected struct " + F::name + " with " +
            std::to_string(F::count) + " elements";
      return false;
    }
    std::size_t i = 0;
    F::each(record, [&](const char*, auto& member, bool) {
      // i advances for every field, even after a failure, so positions stay aligned with the field
      // order.
      if (ok && i < len) ok = read_value(v[i], member, err);
      ++i;
    });
  } else {
    // Any other JSON type, such as a number or null, is refused as a whole.
    return invalid_type(v, std::string("struct ") + F::name, err);
  }
  if (ok) out = record;
  return ok;
}

}  // namespace

// Settings is written through the record overload, giving an object keyed by field name.
nlohmann::json settings_to_value(const Settings& s) { return to_value(s); }

lumencore::Result<Settings> settings_from_value(const nlohmann::json& value) {
  Settings s{};
  std::string err;
  // The first error met becomes the message of the invalid-format error, and the partly read
  // settings are dropped.
  if (!read_value(value, s, err)) return lumencore::Error::invalid_format(std::move(err));
  return s;
}

}  // namespace lumensynth
