#pragma once
// Bounded JSON reading on nlohmann's SAX interface.

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lumentide/long_strings.hpp"

namespace lumentide {

// Deepest nesting of arrays and objects any reader of outside input accepts.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses one JSON value (only white space may follow it) into a value whose
// objects keep the last of duplicated members. None for text that is not JSON
// or nests deeper than `max_depth`.
std::optional<nlohmann::json> parse_json_bounded(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// A JSON value read with its long plain strings left in the text (see
// long_strings.hpp): each such string is a binary value in `value` (JSON text
// never makes one) until restored.
struct InPlaceJson {
  nlohmann::json value;
  LongStrings strings;
  // The characters of `v` when it is a string left in the text.
  std::optional<std::string_view> in_place(const nlohmann::json& v) const;
  // Every string left in the text within `v` becomes an ordinary string value.
  void restore(nlohmann::json& v) const;
};

// parse_json_bounded, with long plain strings left in the text. The value
// read this way, once restored, is the one parse_json_bounded reads; the same
// texts are refused.
std::optional<InPlaceJson> parse_json_in_place(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// One-based line and column of byte `offset` in `text` (columns count bytes).
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};
TextPosition text_position(std::string_view text, std::size_t offset);

// A byte iterator over a JSON text for nlohmann's readers. With `consumed`
// it records how far the reader has read, so that a SAX handler can tell
// where the event it receives ends; with `strings` it steps from a long
// string's opening quotation mark straight to its closing one (long_strings.hpp).
class TextIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TextIterator() = default;
  TextIterator(const char* p, const char* begin, std::size_t* consumed, LongStrings* strings = nullptr)
      : p_(p), begin_(begin), consumed_(consumed), strings_(strings) {}
  reference operator*() const { return *p_; }
  TextIterator& operator++() {
    ++p_;
    if (consumed_ != nullptr) *consumed_ = static_cast<std::size_t>(p_ - begin_);
    if (strings_ != nullptr && strings_->next < strings_->spans.size()) {
      const TextSpan& span = strings_->spans[strings_->next];
      if (p_ == begin_ + span.begin) {
        p_ = begin_ + span.end;
        strings_->jumped = strings_->next++;
      }
    }
    return *this;
  }
  TextIterator operator++(int) {
    TextIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const TextIterator& a, const TextIterator& b) { return a.p_ == b.p_; }
  friend difference_type operator-(const TextIterator& a, const TextIterator& b) { return a.p_ - b.p_; }

 private:
  const char* p_ = nullptr;
  const char* begin_ = nullptr;
  std::size_t* consumed_ = nullptr;
  LongStrings* strings_ = nullptr;
};

}  // namespace lumentide
