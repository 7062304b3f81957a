/*
 * Decodes UTF-8 one sequence at a time through utf8_step, which gives the bytes consumed, the code
 * point and whether the sequence was well-formed. The validity check stops at the first bad step.
 * Lossy conversion copies good sequences and replaces each bad step with U+FFFD. The byte-span
 * overloads view the bytes as characters and forward to the string_view versions.
 */
#include "lumencore/utf8.hpp"

namespace lumencore {
namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// The caller must keep i < bytes.size(), because at(i) is not bounds-checked.
Utf8Step utf8_step(std::string_view bytes, std::size_t i) noexcept {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return {1, b, true};
  std::size_t need = 0;
  char32_t value = 0;
  // The E0, ED, F0 and F4 lead bytes narrow only the first continuation byte.
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the first continuation byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    value = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    value = b & 0x0Fu;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    value = b & 0x07u;
    if (b == 0xF0) lo = 0x90;  // no overlong forms
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  }
  std::size_t length = 1;
  // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF leave need at 0, so each of them is one invalid byte.
  bool complete = need > 0;
  for (std::size_t k = 0; k < need; ++k) {
    const std::size_t pos = i + 1 + k;
    const unsigned char min = k == 0 ? lo : 0x80;
    const unsigned char max = k == 0 ? hi : 0xBF;
    // The walk stops at the first byte out of range and counts only the lead and good bytes. For
    // E2 82 41, the step is 2 bytes and invalid, and 41 is decoded next.
    if (pos >= bytes.size() || at(pos) < min || at(pos) > max) {
      complete = false;
      break;
    }
    value = (value << 6) | (at(pos) & 0x3Fu);
    ++length;
  }
  if (!complete) return {length, U'\uFFFD', false};
  return {length, value, true};
}

bool is_valid_utf8(std::string_view bytes) noexcept {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Step step = utf8_step(bytes, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept { return is_valid_utf8(as_text(bytes)); }

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Step step = utf8_step(bytes, i);
    if (step.valid) {
      out.append(bytes.substr(i, step.length));
    } else {
      // This writes the UTF-8 encoding of U+FFFD for each invalid step.
      out.append("\xEF\xBF\xBD");
    }
    i += step.length;
  }
  return out;
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) { return utf8_lossy(as_text(bytes)); }

}  // namespace lumencore
