// Long strings read in place: the same values and the same refusals, with the
// same descriptions, as reading them character by character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumentide/json_reader.hpp"
#include "lumentide/long_strings.hpp"
#include "lumentide/saved_document.hpp"

namespace lumentide {
namespace {

const std::string kLong(3000, 'Q');        // a long plain string's characters
const std::string kLongBase64(2048, 'A');  // 1536 zero bytes

// `pattern` with every "@" replaced by the long string.
std::string with_long(const std::string& pattern, const std::string& chars = kLong) {
  std::string out;
  for (const char c : pattern) {
    if (c == '@') {
      out += chars;
    } else {
      out += c;
    }
  }
  return out;
}

TEST(LongStrings, FoundOnlyWhereAStringIsLongAndPlain) {
  const std::string text =
      with_long(R"({"a":"@","b\"@":"x\u0041@","c":"@)") + "\xC3\xA9" + with_long(R"(","@":[1,"@"]})");
  const std::vector<TextSpan> spans = find_long_strings(text);
  std::vector<std::string> found;
  for (const TextSpan& s : spans) found.push_back(text.substr(s.begin, s.end - s.begin));
  // "b\"@" holds an escape and "x\u0041@" too; the string with an accented letter is not plain.
  EXPECT_EQ(found, (std::vector<std::string>{kLong, kLong, kLong}));
  EXPECT_TRUE(find_long_strings(std::string(R"({"a":")") + std::string(kLongStringChars - 1, 'x') + "\"}").empty());
  EXPECT_EQ(find_long_strings(std::string(R"({"a":")") + std::string(kLongStringChars, 'x') + "\"}").size(), 1u);
  EXPECT_TRUE(find_long_strings(with_long(R"({"a":"@)")).empty());  // never closed
}

// Reading in place gives the value and the refusals of the ordinary reader.
TEST(LongStrings, InPlaceReadingMatchesTheOrdinaryReader) {
  const std::string texts[] = {
      with_long(R"({"type":"table","data":"@"})"),
      with_long(R"({"type":"table","data":"@","data":"short"})"),
      with_long(R"({"type":"x","@":"@","list":["@",{"k":"@"}],"n":1})"),
      with_long(R"({"a":"\"@\\","b":"@"})"),
      with_long(R"(["@","@"])"),
      with_long(R"("@")"),
      with_long(R"({"a":"@"})") + " \n",
      // Refused by both readers.
      with_long(R"({"a":"@")"),
      with_long(R"({"a":"@"}})"),
      with_long(R"({"a":"@" "b"})"),
      with_long(R"({"a":"b"@"})"),
      with_long(R"({"a":"@)"),
      with_long(R"({"a":"@",})"),
      with_long(R"({"a":"@"} x)"),
      with_long(R"({"a":)") + "\"\x01" + kLong + "\"}",
      with_long(R"({"a":"@)") + "\xFF\"}",
      std::string(70, '[') + with_long(R"("@")") + std::string(70, ']'),
  };
  for (const std::string& text : texts) {
    const auto ordinary = parse_json_bounded(text);
    auto in_place = parse_json_in_place(text);
    ASSERT_EQ(in_place.has_value(), ordinary.has_value()) << text.substr(0, 40);
    if (!ordinary) continue;
    in_place->restore(in_place->value);
    EXPECT_EQ(in_place->value, *ordinary) << text.substr(0, 40);
  }
}

// Long strings stay in the text as values JSON never makes, until restored.
TEST(LongStrings, InPlaceStringsAreMarkedUntilRestored) {
  const std::string text = with_long(R"({"data":"@","name":"short"})");
  const auto parsed = parse_json_in_place(text);
  ASSERT_TRUE(parsed.has_value());
  ASSERT_TRUE(parsed->value.at("data").is_binary());
  EXPECT_EQ(parsed->in_place(parsed->value.at("data")), std::string_view(kLong));
  EXPECT_EQ(parsed->in_place(parsed->value.at("name")), std::nullopt);
  // The characters are the text's own, not a copy.
  EXPECT_EQ(parsed->in_place(parsed->value.at("data"))->data(), text.data() + 9);
}

std::string error_of(const lumencore::Result<SavedDocument, std::string>& r) {
  return r.ok() ? std::string("(read)") : r.error();
}

// The description with its column moved by `shift` characters.
std::string shifted(const std::string& description, std::size_t shift) {
  const std::string word = "column ";
  const std::size_t at = description.find(word);
  if (at == std::string::npos) return description;
  const std::size_t digits = at + word.size();
  std::size_t end = digits;
  while (end < description.size() && description[end] >= '0' && description[end] <= '9') ++end;
  const std::size_t value = std::stoul(description.substr(digits, end - digits)) + shift;
  return description.substr(0, digits) + std::to_string(value) + description.substr(end);
}

// A saved state refused with a long string in it is described as the same
// state with a short string, its column counting every character in between.
TEST(LongStrings, SavedStateRefusalsCountEveryCharacter) {
  const std::string head = R"({"version":1,"params":{},"table":{"name":"x","frameSize":2,"rows":1,"layers":1,"data":")";
  struct Case {
    std::string pattern;  // "@" stands for the data
    bool shifts;          // the fault lies after the long string
  };
  const Case cases[] = {
      {head + R"(@"})", true},                        // the document is never closed
      {head + R"(@"}} x)", true},                     // something after it
      {head + R"(@","data":""}})", true},             // a member twice
      {head + R"(@","more":}})", true},               // a value missing
      {R"({"version":1,"params":{"@":"a"}})", true},  // a long key with a value of the wrong kind
      {R"({"version":1,"params":{},"table":["@",1,1,1,""],"version":2})", true},
      {R"({"version":-1,"params":{},"extra":"@"})", false},
  };
  for (const Case& c : cases) {
    const std::string short_text = with_long(c.pattern, "AAAA");
    const std::string long_text = with_long(c.pattern, kLongBase64);
    const std::string short_error = error_of(read_saved_document(short_text));
    ASSERT_NE(short_error, "(read)") << c.pattern;
    const std::size_t shift = c.shifts ? kLongBase64.size() - 4 : 0;
    // The reader quotes what it read last, the long string too.
    std::string long_error = error_of(read_saved_document(long_text));
    for (std::size_t at = long_error.find(kLongBase64); at != std::string::npos; at = long_error.find(kLongBase64)) {
      long_error.replace(at, kLongBase64.size(), "AAAA");
    }
    EXPECT_EQ(long_error, shifted(short_error, shift)) << c.pattern;
  }
  // Invalid base64 in a long string is found where the ordinary reader finds it.
  std::string bad = kLongBase64;
  bad[1000] = '-';
  const std::string text = with_long(head + R"(@"}})", bad);
  EXPECT_EQ(error_of(read_saved_document(text)),
            "invalid base64 in field `data` at line 1, column " + std::to_string(head.size() + bad.size() + 2));
}

TEST(LongStrings, SavedStateWithLongStringsReadsItsValues) {
  const std::string text = with_long(
      R"({"version":1,"params":{"@":0.5,"1":0.25},"table":{"name":"@","frameSize":2,"rows":1,"layers":1,"data":"@"}})",
      kLongBase64);
  const auto r = read_saved_document(text);
  ASSERT_TRUE(r.ok()) << error_of(r);
  const SavedDocument* doc = &r.value();
  EXPECT_EQ(doc->params.size(), 2u);
  EXPECT_EQ(doc->params.at(kLongBase64), 0.5f);
  ASSERT_TRUE(doc->table.has_value());
  EXPECT_EQ(doc->table->name, kLongBase64);
  EXPECT_EQ(doc->table->data, std::vector<float>(384, 0.0f));
}

}  // namespace
}  // namespace lumentide
