#pragma once
// The one UTF-8 reader of the system: validity checks and lossy decoding of
// text from outside (file chunks, file names, host and page text).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumencore {

/// One step through UTF-8 bytes: a well-formed sequence (no overlong forms,
/// surrogates or code points above U+10FFFF) gives its code point and length;
/// otherwise `valid` is false, `code_point` is U+FFFD and `length` covers the
/// maximal invalid subpart that one replacement character stands for.
struct Utf8Step {
  std::size_t length;
  char32_t code_point;
  bool valid;
};

/// The step at bytes[i]; i must be below bytes.size().
Utf8Step utf8_step(std::string_view bytes, std::size_t i) noexcept;

/// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes) noexcept;
bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept;

/// The bytes as UTF-8 text, every maximal invalid subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

}  // namespace lumencore
