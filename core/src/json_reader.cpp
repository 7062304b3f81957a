/*
 * Parses JSON text into an nlohmann value through a SAX handler that stops at a nesting limit, and
 * maps byte offsets to lines and columns. parse_json_in_place first looks for long strings; with
 * none it takes the plain bounded parse. Otherwise the builder asks the shared LongStrings at each
 * string and key, and a long string value becomes a binary placeholder whose subtype indexes the
 * spans. in_place reads a placeholder back from the original text, and restore turns every
 * placeholder into an ordinary string. A parse error or exception gives no value.
 */
#include "lumentide/json_reader.hpp"

#include <vector>

namespace lumentide {
namespace {

using json = nlohmann::json;

// Builds a value like nlohmann's own DOM parser, refusing deep nesting.
// With `strings`, a long string read in place becomes a binary value whose
// subtype is its number (a key read in place becomes an ordinary key).
class BoundedDomBuilder {
 public:
  BoundedDomBuilder(json& root, std::size_t max_depth, LongStrings* strings = nullptr)
      : root_(root), max_depth_(max_depth), strings_(strings) {}

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const std::string&) { return put(json(v)); }
  bool string(std::string& v) {
    if (strings_ != nullptr) {
      // The placeholder holds no bytes; only its subtype carries the span index that in_place
      // looks up.
      if (const auto i = strings_->take_index()) return put(json::binary({}, *i));
    }
    return put(json(std::move(v)));
  }
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(std::string& k) {
    if (strings_ != nullptr) {
      if (const auto in_place = strings_->take()) k.assign(*in_place);
    }
    // operator[] makes the member, or reuses it for a duplicate key so the later value wins; the
    // slot waits here until place fills it.
    pending_key_ = &(*stack_.back())[k];
    return true;
  }
  bool end_object() {
    // Depth is the stack size, so each close frees a level for the next sibling.
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  // Returning false stops sax_parse, which the callers turn into no value.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  json* place(json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *pending_key_ = std::move(v);
    return pending_key_;
  }
  bool put(json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(json&& v) {
    // Example: with max_depth 2, "[[[]]]" fails at the third open because two containers are
    // already on the stack.
    if (stack_.size() >= max_depth_) return false;
    stack_.push_back(place(std::move(v)));
    return true;
  }

  json& root_;
  std::size_t max_depth_;
  LongStrings* strings_;
  std::vector<json*> stack_;
  json* pending_key_ = nullptr;
};

}  // namespace

std::optional<nlohmann::json> parse_json_bounded(std::string_view text, std::size_t max_depth) {
  json root;
  BoundedDomBuilder builder(root, max_depth);
  bool ok = false;
  try {
    // The final true asks for strict parsing, so text after the value is a failure.
    ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return root;
}

std::optional<std::string_view> InPlaceJson::in_place(const nlohmann::json& v) const {
  if (!v.is_binary() || !v.get_binary().has_subtype()) return std::nullopt;
  const auto i = static_cast<std::size_t>(v.get_binary().subtype());
  // A subtype past the spans is not a placeholder, so the binary is left as it is.
  if (i >= strings.spans.size()) return std::nullopt;
  return strings.chars(i);
}

void InPlaceJson::restore(nlohmann::json& v) const {
  if (const auto chars = in_place(v)) {
    v = std::string(*chars);
  } else if (v.is_structured()) {
    // Recursion reaches placeholders inside nested arrays and objects.
    for (auto& item : v) restore(item);
  }
}

std::optional<InPlaceJson> parse_json_in_place(std::string_view text, std::size_t max_depth) {
  InPlaceJson out;
  // out.strings keeps only a view, so `text` must outlive the returned value.
  out.strings.text = text;
  out.strings.spans = find_long_strings(text);
  if (out.strings.spans.empty()) {
    auto plain = parse_json_bounded(text, max_depth);
    if (!plain) return std::nullopt;
    out.value = std::move(*plain);
    return out;
  }
  BoundedDomBuilder builder(out.value, max_depth, &out.strings);
  bool ok = false;
  try {
    const char* begin = text.data();
    ok = json::sax_parse(TextIterator(begin, begin, nullptr, &out.strings),
                         TextIterator(begin + text.size(), begin, nullptr), &builder, json::input_format_t::json, true);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return out;
}

TextPosition text_position(std::string_view text, std::size_t offset) {
  TextPosition pos;
  // Offsets past the end count as the end.
  if (offset > text.size()) offset = text.size();
  for (std::size_t i = 0; i < offset; ++i) {
    // Example: in "a\nbc", offset 3 stops after 'b', at column 2 of the line after the break.
    if (text[i] == '\n') {
      ++pos.line;
      pos.column = 1;
    } else {
      ++pos.column;
    }
  }
  return pos;
}

}  // namespace lumentide
