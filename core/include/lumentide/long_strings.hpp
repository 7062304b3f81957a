#pragma once
// Long strings read in place. A JSON text that carries samples or file bytes
// is mostly one long base64 string; a general JSON reader would copy it
// character by character into a string value. Instead, every long string
// whose characters are plain (printable ASCII without escapes, so that its
// value is its text) is found first, and the reader jumps over it: the
// reader's handler sees an empty string there and takes the characters from
// the text itself.
//
// Jumping over characters that are valid inside a string never changes
// whether a text parses, only what the string holds: a text that parses this
// way parses the ordinary way with the same values, and one that does not
// parse is refused by both (a reader that describes faults reads again the
// ordinary way, for positions that count every character).

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace lumentide {

// Strings this long or longer are read in place.
inline constexpr std::size_t kLongStringChars = 1024;

// The characters of one string, between its quotation marks, as offsets in the text.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The long plain strings of `text`, in order. Exact for every text whose part
// before a string is valid JSON, which is all the reader relies on.
std::vector<TextSpan> find_long_strings(std::string_view text);

// The reader's position in the list of long strings, shared by the copies of
// its iterator (TextIterator, json_reader.hpp), and the one it has just jumped over.
struct LongStrings {
  std::string_view text;
  std::vector<TextSpan> spans;
  std::size_t next = 0;               // the next string to jump over
  std::optional<std::size_t> jumped;  // the string the reader is inside now, until taken

  // The number of the string the reader has just jumped over, once; none for
  // a string read the ordinary way. A handler asks at every string and key.
  std::optional<std::size_t> take_index() { return std::exchange(jumped, std::nullopt); }
  // The characters of string i.
  std::string_view chars(std::size_t i) const { return text.substr(spans[i].begin, spans[i].end - spans[i].begin); }
  // take_index's string's characters.
  std::optional<std::string_view> take() {
    const auto i = take_index();
    if (!i) return std::nullopt;
    return chars(*i);
  }
};

}  // namespace lumentide
