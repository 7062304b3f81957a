// Finding the long plain strings of a JSON text at memory speed.
#include "lumentide/long_strings.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumentide {
namespace {

// Characters that end a plain run: a quotation mark, a reverse solidus, a
// control character or any byte of a multi-byte UTF-8 sequence.
inline bool ends_plain(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

// The first character from `p` on that ends a plain run (or `end`).
const char* plain_run_end(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed: bytes from 0x80 on count as below 0x20.
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !ends_plain(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The closing quotation mark of a string whose characters go on from `p`
// (escapes stepped over), or `end`.
const char* string_end(const char* p, const char* end) {
  for (;;) {
    p = plain_run_end(p, end);
    if (p >= end) return end;
    if (*p == '"') return p;
    p += *p == '\\' ? 2 : 1;
    if (p >= end) return end;
  }
}

}  // namespace

std::vector<TextSpan> find_long_strings(std::string_view text) {
  std::vector<TextSpan> spans;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  // Outside strings a valid text holds no quotation mark but those opening strings.
  while (p < end) {
    const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end - p));
    if (quote == nullptr) break;
    const char* first = static_cast<const char*>(quote) + 1;
    const char* run = plain_run_end(first, end);
    if (run < end && *run == '"') {
      if (static_cast<std::size_t>(run - first) >= kLongStringChars) {
        spans.push_back({static_cast<std::size_t>(first - begin), static_cast<std::size_t>(run - begin)});
      }
      p = run + 1;
      continue;
    }
    const char* close = string_end(run, end);
    p = close < end ? close + 1 : end;
  }
  return spans;
}

}  // namespace lumentide
