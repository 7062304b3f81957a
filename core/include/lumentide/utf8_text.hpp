#pragma once
// UTF-8 checks for text that comes from outside (file names, the system), from
// the wavetable library, and the ASCII case folding that typed values and file
// extensions use.

#include <cstddef>
#include <string>
#include <string_view>

#include "lumencore/utf8.hpp"

namespace lumentide {

using lumencore::is_valid_utf8;
using lumencore::utf8_lossy;

// A-Z as a-z; every other byte unchanged.
constexpr char ascii_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal length in bytes and equal bytes, ASCII letters compared without regard to case.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace lumentide
