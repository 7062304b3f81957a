#pragma once
// UTF-8 checks for text that comes from outside (file names, the system).

#include <string>
#include <string_view>

namespace lumentide {

// True when `bytes` is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes) noexcept;

// Bytes as UTF-8 text, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace lumentide
