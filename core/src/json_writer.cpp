#include "lumentide/json_writer.hpp"
#include "lumentide/utf8_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace lumentide {
namespace {

// Lays out a shortest decimal given in std::to_chars scientific form
// ("d.ddde+XX") as plain or exponent notation.
void append_layout(std::string& out, const char* first, const char* last, int max_plain_exponent) {
  if (first != last && *first == '-') {
    out.push_back('-');
    ++first;
  }
  const char* e = static_cast<const char*>(std::memchr(first, 'e', static_cast<std::size_t>(last - first)));
  char digits[32];
  std::size_t n = 0;
  for (const char* p = first; p != e; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), last, exponent);
  const bool zero = n == 1 && digits[0] == '0';
  if (zero) exponent = 0;

  if (exponent >= -6 && exponent <= max_plain_exponent) {
    if (exponent >= 0) {
      const auto int_digits = static_cast<std::size_t>(exponent) + 1;
      for (std::size_t i = 0; i < int_digits; ++i) out.push_back(i < n ? digits[i] : '0');
      out.push_back('.');
      if (n > int_digits) {
        out.append(digits + int_digits, n - int_digits);
      } else {
        out.push_back('0');
      }
    } else {
      out.append("0.");
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, n);
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits + 1, n - 1);
  }
  out.push_back('e');
  char exp_text[8];
  const auto r = std::to_chars(exp_text, exp_text + sizeof exp_text, exponent);
  out.append(exp_text, r.ptr);
}

// The shortest decimal that reads back as `value` in its own type, laid out
// plainly up to 10^max_plain_exponent; null when not finite.
template <typename Float>
void append_shortest(std::string& out, Float value, int max_plain_exponent) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  append_layout(out, buf, r.ptr, max_plain_exponent);
}

}  // namespace

void append_f32_shortest(std::string& out, float value) { append_shortest(out, value, 12); }

void append_f64_shortest(std::string& out, double value) { append_shortest(out, value, 15); }

void append_u64(std::string& out, std::uint64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void append_i64(std::string& out, std::int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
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

void append_json_value(std::string& out, const nlohmann::json& value) {
  using Kind = nlohmann::json::value_t;
  switch (value.type()) {
    case Kind::null:
    case Kind::discarded:
      out.append("null");
      return;
    case Kind::boolean:
      out.append(value.get<bool>() ? "true" : "false");
      return;
    case Kind::number_unsigned:
      append_u64(out, value.get<std::uint64_t>());
      return;
    case Kind::number_integer:
      append_i64(out, value.get<std::int64_t>());
      return;
    case Kind::number_float:
      append_f64_shortest(out, value.get<double>());
      return;
    case Kind::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    case Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value) {
        if (!first) out.push_back(',');
        first = false;
        append_json_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case Kind::object: {
      // std::map<std::string, ...> orders by char_traits<char>::lt, which
      // compares as unsigned char: ascending byte order.
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, key);
        out.push_back(':');
        append_json_value(out, item);
      }
      out.push_back('}');
      return;
    }
    case Kind::binary:
      out.append("null");
      return;
  }
  out.append("null");
}

std::string write_json_value(const nlohmann::json& value) {
  std::string out;
  append_json_value(out, value);
  return out;
}

}  // namespace lumentide
