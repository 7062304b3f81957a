#include "lumentide/json_writer.hpp"

#include "lumentide/base64.hpp"
#include "lumentide/utf8_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace lumentide {
namespace {

// Room for any number this file writes, with the comma before it.
constexpr std::size_t kNumberRoom = 64;

// Writes at `out` a shortest decimal given in std::to_chars scientific form
// ("d.ddde+XX", the exponent of two or three digits; never zero) in plain or
// exponent notation, and answers its end. At most 36 characters for a double.
char* write_layout(char* out, const char* first, const char* last, int max_plain_exponent) {
  if (*first == '-') {
    *out++ = '-';
    ++first;
  }
  const char* e = last[-4] == 'e' ? last - 4 : last - 5;
  int exponent = 0;
  for (const char* p = e + 2; p != last; ++p) exponent = exponent * 10 + (*p - '0');
  if (e[1] == '-') exponent = -exponent;
  const char lead = *first;                                // the first digit
  const char* fraction = first[1] == '.' ? first + 2 : e;  // the digits after it
  const auto fraction_length = static_cast<std::size_t>(e - fraction);

  if (exponent >= -6 && exponent <= max_plain_exponent) {
    if (exponent >= 0) {
      // exponent + 1 digits before the point, padded with zeros.
      const auto before_point = static_cast<std::size_t>(exponent);
      const std::size_t moved = std::min(before_point, fraction_length);
      *out++ = lead;
      std::memcpy(out, fraction, moved);
      out += moved;
      std::memset(out, '0', before_point - moved);
      out += before_point - moved;
      *out++ = '.';
      if (fraction_length > before_point) {
        std::memcpy(out, fraction + before_point, fraction_length - before_point);
        out += fraction_length - before_point;
      } else {
        *out++ = '0';
      }
    } else {
      *out++ = '0';
      *out++ = '.';
      const auto zeros = static_cast<std::size_t>(-exponent - 1);
      std::memset(out, '0', zeros);
      out += zeros;
      *out++ = lead;
      std::memcpy(out, fraction, fraction_length);
      out += fraction_length;
    }
    return out;
  }
  *out++ = lead;
  if (fraction_length > 0) {
    *out++ = '.';
    std::memcpy(out, fraction, fraction_length);
    out += fraction_length;
  }
  *out++ = 'e';
  return std::to_chars(out, out + 8, exponent).ptr;
}

// The shortest decimal that reads back as `value` in its own type, laid out
// plainly up to 10^max_plain_exponent; null when not finite.
template <typename Float>
char* write_shortest(char* out, Float value, int max_plain_exponent) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (value == 0) {  // most values of the settings and the parameters, written at once
    if (std::signbit(value)) *out++ = '-';
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return write_layout(out, buf, r.ptr, max_plain_exponent);
}

// is_plain_json_byte of every byte value, for the loops over whole texts.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (std::size_t b = 0; b < plain.size(); ++b) plain[b] = is_plain_json_byte(static_cast<char>(b));
  return plain;
}();

bool is_plain_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return kPlainBytes[static_cast<unsigned char>(c)]; });
}

// Appends "text" (after a comma, with `comma`; followed by a colon, with
// `colon`) in one piece, for the short names and values that need no
// escaping; false, and nothing written, for any other text.
bool append_short_plain(std::string& out, bool comma, std::string_view text, bool colon) {
  constexpr std::size_t kShort = 48;
  if (text.size() > kShort || !is_plain_text(text)) return false;
  char buf[kShort + 4];
  char* p = buf;
  if (comma) *p++ = ',';
  *p++ = '"';
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  *p++ = '"';
  if (colon) *p++ = ':';
  out.append(buf, static_cast<std::size_t>(p - buf));
  return true;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (is_plain_text(text)) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return;
  }
  if (!is_valid_utf8(text)) {
    append_json_string(out, utf8_lossy(text));
    return;
  }
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

}  // namespace

template <typename Write>
JsonWriter& JsonWriter::number(Write write) {
  char text[kNumberRoom];
  char* first = text;
  if (after_value_) *first++ = ',';
  out_.append(text, static_cast<std::size_t>(write(first) - text));
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::u64(std::uint64_t value) {
  return number([&](char* at) { return std::to_chars(at, at + 24, value).ptr; });
}

JsonWriter& JsonWriter::i64(std::int64_t value) {
  return number([&](char* at) { return std::to_chars(at, at + 24, value).ptr; });
}

JsonWriter& JsonWriter::f32_shortest(float value) {
  return number([&](char* at) { return write_shortest(at, value, 12); });
}

JsonWriter& JsonWriter::f64_shortest(double value) {
  return number([&](char* at) { return write_shortest(at, value, 15); });
}

void JsonWriter::append_string(std::string_view text) { append_json_string(out_, text); }

JsonWriter& JsonWriter::runtime_key(std::string_view name) {
  if (!append_short_plain(out_, after_value_, name, true)) {
    separate();
    append_string(name);
    out_.push_back(':');
  }
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  if (!append_short_plain(out_, after_value_, text, false)) {
    separate();
    append_string(text);
  }
  after_value_ = true;
  return *this;
}

template <typename Append>
JsonWriter& JsonWriter::quoted(Append append) {
  separate();
  out_.push_back('"');
  append(out_);
  out_.push_back('"');
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::base64(std::span<const std::uint8_t> bytes) {
  return quoted([&](std::string& out) { append_base64(out, bytes); });
}

JsonWriter& JsonWriter::samples_base64(std::span<const float> samples) {
  return quoted([&](std::string& out) { append_samples_base64(out, samples); });
}

JsonWriter& JsonWriter::value(const nlohmann::json& parsed) {
  using Kind = nlohmann::json::value_t;
  switch (parsed.type()) {
    case Kind::boolean: return boolean(parsed.get<bool>());
    case Kind::number_unsigned: return u64(parsed.get<std::uint64_t>());
    case Kind::number_integer: return i64(parsed.get<std::int64_t>());
    case Kind::number_float: return f64_shortest(parsed.get<double>());
    case Kind::string: return string(parsed.get_ref<const std::string&>());
    case Kind::array:
      begin_array();
      for (const auto& item : parsed) value(item);
      return end_array();
    case Kind::object:
      // std::map<std::string, ...> orders by char_traits<char>::lt, which
      // compares as unsigned char: ascending byte order.
      begin_object();
      for (const auto& [name, item] : parsed.items()) runtime_key(name).value(item);
      return end_object();
    case Kind::null:
    case Kind::discarded:
    case Kind::binary: return null();
  }
  return null();
}

}  // namespace lumentide
