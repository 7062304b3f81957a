// Unicode character classes for reading typed values.
#pragma once

namespace lumentide {

// Unicode's White_Space property.
bool is_white_space(char32_t c) noexcept;
// Unicode's Alphabetic property (letters and letter-like characters).
bool is_alphabetic(char32_t c) noexcept;

}  // namespace lumentide
