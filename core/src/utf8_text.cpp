/*
 * Checks UTF-8 and repairs it. One scanner measures the well-formed sequence at each position.
 * is_valid_utf8 stops at the first bad one, while utf8_lossy writes U+FFFD for each maximal
 * invalid subpart and copies everything else unchanged.
 */
#include "lumentide/utf8_text.hpp"

namespace lumentide {

namespace {

// Length of the valid sequence at `i`, or 0 with `skip` set to the maximal
// invalid subpart to replace.
std::size_t sequence_at(std::string_view bytes, std::size_t i, std::size_t& skip) noexcept {
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  std::size_t need = 0;
  // Lead bytes C0, C1 and F5 through FF keep need at 0, so each is a one-byte invalid subpart.
  unsigned char lo = 0x80, hi = 0xBF;  // range of the first continuation byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    // Narrowing the first continuation byte refuses overlong forms after E0 and F0, surrogates
    // after ED, and code points past 10FFFF after F4.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  std::size_t len = 1;
  bool complete = need > 0;
  for (std::size_t k = 0; k < need; ++k) {
    const std::size_t pos = i + 1 + k;
    const unsigned char min = k == 0 ? lo : 0x80;
    const unsigned char max = k == 0 ? hi : 0xBF;
    if (pos >= n || at(pos) < min || at(pos) > max) {
      complete = false;
      break;
    }
    ++len;
  }
  // skip counts the lead byte and every continuation byte accepted before the failure. For E2 82
  // 41, skip is 2, so one replacement is written and scanning resumes at 41.
  skip = len;
  return complete ? len : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t skip = 0;
    const std::size_t len = sequence_at(bytes, i, skip);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t skip = 0;
    const std::size_t len = sequence_at(bytes, i, skip);
    if (len != 0) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      // U+FFFD encoded as UTF-8.
      out.append("\xEF\xBF\xBD");
      i += skip;
    }
  }
  return out;
}

}  // namespace lumentide
