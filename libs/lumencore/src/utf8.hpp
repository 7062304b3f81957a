#pragma once
// UTF-8 checking and lossy decoding (library-internal).

#include <cstdint>
#include <span>
#include <string>

namespace lumencore::utf8 {

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
/// code points above U+10FFFF).
bool is_valid(std::span<const std::uint8_t> bytes) noexcept;

/// The bytes as UTF-8 text, every maximal invalid subsequence replaced by U+FFFD.
std::string decode_lossy(std::span<const std::uint8_t> bytes);

}  // namespace lumencore::utf8
