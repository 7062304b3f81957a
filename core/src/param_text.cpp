// Parameter value text: display forms and the reader for typed values.
#include "lumentide/param_text.hpp"

#include "lumencore/utf8.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "lumentide/utf8_text.hpp"
#include "unicode_classes.hpp"
#include "whole_numbers.hpp"

namespace lumentide {
namespace {

// ---- numbers to text ------------------------------------------------------

// Nearest whole number (halves away from zero) as a signed 32-bit number;
// NaN gives 0, values past the range saturate.
std::int32_t to_i32_saturating(float v) noexcept {
  const float r = std::round(v);
  if (std::isnan(r)) return 0;
  if (r >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// The exact value of v rounded to `decimals` digits (ties to even, as the
// shortest-exact formatter does); a negative value that rounds to zero keeps
// its "-". With `with_sign`, zero and positive values get a "+".
void append_fixed(std::string& out, float v, int decimals, bool with_sign) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // 64 bytes hold any float with two decimals (at most 39 integer digits).
  const std::string_view digits(buf, res.ec == std::errc{} ? static_cast<std::size_t>(res.ptr - buf) : 0);
  if (with_sign && (digits.empty() || digits.front() != '-')) out += '+';
  out += digits;
}

// ---- UTF-8 scanning ------------------------------------------------------

// Decodes one code point starting at s[i]; returns its length in bytes (an
// invalid sequence is read as U+FFFD).
std::size_t decode_at(std::string_view s, std::size_t i, char32_t& cp) noexcept {
  const lumencore::Utf8Step step = lumencore::utf8_step(s, i);
  cp = step.code_point;
  return step.length;
}

// The last code point of a non-empty text and its length in bytes.
std::size_t decode_last(std::string_view s, char32_t& cp) noexcept {
  std::size_t start = s.size() - 1;
  std::size_t back = 0;
  while (start > 0 && back < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start, ++back;
  const std::size_t len = decode_at(s, start, cp);
  if (start + len != s.size()) {  // not one complete sequence: take the last byte alone
    cp = 0xFFFD;
    return 1;
  }
  return len;
}

std::string_view trim_white_space(std::string_view s) noexcept {
  char32_t cp = 0;
  while (!s.empty()) {
    const std::size_t len = decode_at(s, 0, cp);
    if (!is_white_space(cp)) break;
    s.remove_prefix(len);
  }
  while (!s.empty()) {
    const std::size_t len = decode_last(s, cp);
    if (!is_white_space(cp)) break;
    s.remove_suffix(len);
  }
  return s;
}

std::string_view drop_trailing_letters(std::string_view s) noexcept {
  char32_t cp = 0;
  while (!s.empty()) {
    const std::size_t len = decode_last(s, cp);
    if (cp != U'%' && !is_alphabetic(cp)) break;
    s.remove_suffix(len);
  }
  return s;
}

// ---- reading a number ----------------------------------------------------

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// A whole text in the plain decimal form ([+-] digits [. digits] [e [+-] digits],
// with digits on at least one side of the point) or inf / infinity / nan in any
// case, with an optional sign. The result is the nearest float; too large gives
// an infinity, too small a zero.
std::optional<float> read_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') negative = s[0] == '-', i = 1;
  const std::string_view body = s.substr(i);
  if (ascii_iequals(body, "inf") || ascii_iequals(body, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (ascii_iequals(body, "nan")) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return negative ? -nan : nan;
  }

  // Scan the form and estimate the decimal magnitude of the first significant
  // digit, which decides overflow against underflow when the value is out of range.
  std::int64_t magnitude = 0;  // value ~ 10^(magnitude - 1) when significant
  bool significant = false;
  std::size_t mantissa_digits = 0;
  for (; i < s.size() && is_digit(s[i]); ++i) {
    ++mantissa_digits;
    if (significant) {
      ++magnitude;
    } else if (s[i] != '0') {
      significant = true, magnitude = 1;
    }
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && is_digit(s[i]); ++i) {
      ++mantissa_digits;
      if (!significant) {
        if (s[i] != '0') {
          significant = true;
        } else {
          --magnitude;
        }
      }
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i] == '-', ++i;
    std::size_t exp_digits = 0;
    for (; i < s.size() && is_digit(s[i]); ++i) {
      ++exp_digits;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');  // saturates far past any float
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;

  const std::string_view unsigned_text = s.substr((s[0] == '+' || s[0] == '-') ? 1 : 0);
  float value = 0.0f;
  const auto res = std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value,
                                   std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    value = (significant && magnitude + exponent > 0) ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (res.ec != std::errc{} || res.ptr != unsigned_text.data() + unsigned_text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

bool ends_with(std::string_view s, std::string_view suffix) noexcept {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<float> without_nan(std::optional<float> v) noexcept {
  if (v && std::isnan(*v)) return std::nullopt;
  return v;
}

}  // namespace

std::string param_value_to_text(const ParamRow& row, float v) {
  std::string out;
  if (row.kind == ParamKind::Choice) {
    const std::uint32_t k = round_to_u32(v);
    if (k < row.options.size()) return std::string(row.options[k]);
    return "?";
  }
  if (row.unit == "s") {
    if (v < 1.0f) {
      append_fixed(out, v * 1000.0f, 0, false);
      out += " ms";
    } else {
      append_fixed(out, v, 2, false);
      out += " s";
    }
    return out;
  }
  if (row.unit == "Hz") {
    if (v >= 1000.0f) {
      append_fixed(out, v / 1000.0f, 2, false);
      out += " kHz";
    } else {
      append_fixed(out, v, 2, false);
      out += " Hz";
    }
    return out;
  }
  if (row.kind == ParamKind::PitchDepth) {
    const float semitones = (24.0f * v) * std::fabs(v);
    append_fixed(out, semitones, 2, true);
    out += " st";
    return out;
  }
  if (row.kind == ParamKind::Integer) {
    out = "CC ";
    out += std::to_string(to_i32_saturating(v));
    return out;
  }
  append_fixed(out, v * 100.0f, 0, row.min < 0.0f);
  out += '%';
  return out;
}

std::optional<float> parse_value_text(std::string_view text) {
  std::string_view s = trim_white_space(text);
  s = drop_trailing_letters(s);
  s = trim_white_space(s);
  return without_nan(read_number(s));
}

std::optional<float> param_text_to_value(const ParamRow& row, std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (row.kind == ParamKind::Choice) {
    for (std::size_t k = 0; k < row.options.size(); ++k) {
      if (ascii_iequals(t, row.options[k])) return static_cast<float>(k);
    }
    // Taken as typed: not made whole, not clamped (the store does that).
    return without_nan(read_number(t));
  }

  std::string lower(t);
  for (char& c : lower) c = ascii_lower(c);
  const std::string_view l = lower;

  if (row.kind == ParamKind::PitchDepth) {
    const auto s = parse_value_text(l);
    if (!s) return std::nullopt;
    const float magnitude = std::sqrt(std::fabs(*s) / 24.0f);
    const float depth = *s < 0.0f ? -magnitude : magnitude;
    return std::fmin(std::fmax(depth, -1.0f), 1.0f);
  }
  if (row.kind == ParamKind::Integer) {
    std::string_view rest = l;
    while (rest.starts_with("cc")) rest.remove_prefix(2);
    const auto n = parse_value_text(rest);
    if (!n) return std::nullopt;
    return std::fmin(std::fmax(std::round(*n), 0.0f), 127.0f);
  }
  if (row.unit.empty() && ends_with(l, "%")) {
    const auto n = parse_value_text(l);
    if (!n) return std::nullopt;
    return *n / 100.0f;
  }
  if (row.unit == "s" && ends_with(l, "ms")) {
    const auto n = parse_value_text(l);
    if (!n) return std::nullopt;
    return *n / 1000.0f;
  }
  if (row.unit == "Hz" && ends_with(l, "khz")) {
    const auto n = parse_value_text(l);
    if (!n) return std::nullopt;
    return *n * 1000.0f;
  }
  return parse_value_text(l);
}

}  // namespace lumentide
