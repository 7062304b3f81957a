#pragma once
// Compact JSON text writing with the exact number layouts the plug-in needs:
// the one writer of the saved state and of every reply.
//
// Two float layouts exist:
//  - saved-state floats: a 32-bit value in the shortest decimal that reads back
//    as the same 32-bit value;
//  - message floats: a 32-bit value widened exactly to 64 bits, in the shortest
//    decimal that reads back as that 64-bit value.
// Both use plain notation with at least one fraction digit (0.0, 0.005, 2000.0)
// for magnitudes from 1e-6 up to (not including) 1e13 resp. 1e16, and exponent
// notation otherwise (1e-7, 1.5e20); values that are not finite are null.
//
// Strings escape the quotation mark, the reverse solidus and U+0000..U+001F,
// and copy every other character as UTF-8. Text that is not valid UTF-8 (a
// file name from the system, say) has each invalid part replaced by U+FFFD,
// so the result is always valid JSON.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumentide {

// Whether a byte goes into a JSON string as it is, whatever comes before or
// after it: ASCII other than the controls, '"' and '\\'.
constexpr bool is_plain_json_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
}

// A member name fixed in the code: checked when the code is compiled to need
// no escaping, and kept ready to be written in one piece with its quotes, its
// colon and the comma before it.
class JsonKey {
 public:
  static constexpr std::size_t kMaxLength = 27;

  template <std::size_t N>
  consteval JsonKey(const char (&name)[N]) : size_(N + 3) {  // implicit: w.key("name")
    static_assert(N - 1 <= kMaxLength, "a JsonKey is at most kMaxLength bytes");
    text_[0] = ',';
    text_[1] = '"';
    for (std::size_t i = 0; i + 1 < N; ++i) {
      if (!is_plain_json_byte(name[i])) throw "a JsonKey must need no escaping";
      text_[i + 2] = name[i];
    }
    text_[N + 1] = '"';
    text_[N + 2] = ':';
  }
  // ,"name": with the comma (after another member), or without it.
  std::string_view after_value() const { return {text_, size_}; }
  std::string_view first() const { return {text_ + 1, size_ - 1u}; }

 private:
  char text_[kMaxLength + 4]{};
  std::uint8_t size_;
};

// Appends to a string it does not own. The writer places the commas: each
// call writes one token (or one whole value), and members are written as
// key(name) followed by the member's value. It does not check the nesting:
// each begin_ needs its end_.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) noexcept : out_(out) {}

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }

  // The name of the next member of the object being written: one fixed in
  // the code, or (runtime_key) any text, escaped as a string is.
  JsonWriter& key(const JsonKey& name) {
    out_.append(after_value_ ? name.after_value() : name.first());
    after_value_ = false;
    return *this;
  }
  JsonWriter& runtime_key(std::string_view name);

  JsonWriter& null() { return literal("null"); }
  JsonWriter& boolean(bool value) { return literal(value ? "true" : "false"); }
  JsonWriter& u64(std::uint64_t value);
  JsonWriter& i64(std::int64_t value);
  // The saved state's layout of a 32-bit float.
  JsonWriter& f32_shortest(float value);
  // The replies' layout of a 64-bit float, and of a 32-bit one widened to it.
  JsonWriter& f64_shortest(double value);
  JsonWriter& f32_widened(float value) { return f64_shortest(static_cast<double>(value)); }
  JsonWriter& string(std::string_view text);
  // A string holding the base64 text of the bytes, or of the samples as
  // little-endian 32-bit floats (base64.hpp).
  JsonWriter& base64(std::span<const std::uint8_t> bytes);
  JsonWriter& samples_base64(std::span<const float> samples);
  // A parsed value: object members in ascending byte order of their names
  // (nlohmann's object map keeps them so), floats in the replies' layout.
  JsonWriter& value(const nlohmann::json& parsed);

 private:
  void separate() {
    if (after_value_) out_.push_back(',');
  }
  JsonWriter& open(char bracket) {
    separate();
    out_.push_back(bracket);
    after_value_ = false;
    return *this;
  }
  JsonWriter& close(char bracket) {
    out_.push_back(bracket);
    after_value_ = true;
    return *this;
  }
  JsonWriter& literal(std::string_view text) {
    separate();
    out_.append(text);
    after_value_ = true;
    return *this;
  }
  void append_string(std::string_view text);
  // Writes a number: `write` puts its text at the pointer it gets and
  // answers the end.
  template <typename Write>
  JsonWriter& number(Write write);
  // Writes a string whose characters need no escaping: `append` appends them.
  template <typename Append>
  JsonWriter& quoted(Append append);

  std::string& out_;
  bool after_value_ = false;  // a value was just completed: the next one needs a comma
};

}  // namespace lumentide
