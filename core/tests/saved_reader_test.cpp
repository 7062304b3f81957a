/*
 * Tests read_saved_document, which parses a saved-state JSON text into a SavedDocument or into an
 * error naming a line and column, and param_id_from_key, which turns a params key into a numeric
 * id. A document comes either as an object with named members or as an array of version, params
 * and an optional table. The reader is strict about types, duplicates and trailing text but skips
 * unknown members. Params come back ordered by key bytes, with the last duplicate winning and each
 * number rounded to the nearest float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumentide/saved_document.hpp"

namespace lumentide {
namespace {

// Null on failure, so comparing with nullptr tells the two outcomes apart; the pointer is valid
// only while r lives.
const SavedDocument* doc_of(const lumencore::Result<SavedDocument, std::string>& r) {
  return r.ok() ? &r.value() : nullptr;
}
// Empty on success, so a failure's message can be printed next to the document text.
std::string error_of(const lumencore::Result<SavedDocument, std::string>& r) {
  return r.ok() ? std::string() : r.error();
}

TEST(SavedReader, AcceptsObjectAndArrayForms) {
  // Versions from 0 up to 4294967295 pass, members come in any order, unknown members with any
  // value are skipped, surrounding whitespace is allowed, and the table may be null, absent, an
  // object with extra members, or a five-element array.
  const char* accepted[] = {
      R"({"version":1,"params":{}})",
      R"({"version":7,"params":{},"table":null})",
      R"({"params":{"1":0.5},"version":4294967295,"extra":[1,{"a":null}]})",
      R"([1,{}])",
      R"([1,{},null])",
      R"([1,{},["n",2048,1,1,""]])",
      R"({"version":1,"params":{},"table":{"data":"","layers":1,"rows":1,"frameSize":2,"name":"x","more":{}}})",
      " \n{\"version\":0,\"params\":{}} \t\r\n",
  };
  for (const char* text : accepted)
    EXPECT_NE(doc_of(read_saved_document(text)), nullptr) << text << " -> " << error_of(read_saved_document(text));
}

TEST(SavedReader, RefusesMalformedDocumentsWithAPosition) {
  // Refused: versions that are not integer literals within 0..4294967295, a missing version or
  // params, any repeated member, non-number param values, non-object params, a table that is a
  // plain number, a table object without data, arrays of the wrong length, non-standard or
  // unpadded base64, text after the document, and documents that are not an object or array.
  const char* refused[] = {
      "",
      "{",
      R"({"version":1,"params":{}} x)",
      R"({"version":1.0,"params":{}})",
      R"({"version":-1,"params":{}})",
      R"({"version":1.5,"params":{}})",
      R"({"version":4294967296,"params":{}})",
      R"({"version":1})",
      R"({"params":{}})",
      R"({"version":1,"params":{},"version":1})",
      R"({"version":1,"params":{},"table":null,"table":null})",
      R"({"version":1,"params":{"1":null}})",
      R"({"version":1,"params":{"1":"0.5"}})",
      R"({"version":1,"params":[]})",
      R"({"version":1,"params":{},"table":5})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":1,"rows":1,"layers":1}})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":1,"rows":1.0,"layers":1,"data":""}})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":-0,"rows":1,"layers":1,"data":""}})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":18446744073709551616,"rows":1,"layers":1,"data":""}})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":1,"rows":1,"layers":1,"data":"AAAAAA"}})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":1,"rows":1,"layers":1,"data":"AA-_"}})",
      R"({"version":1,"params":{},"table":{"name":"x","frameSize":1,"rows":1,"layers":1,"data":"AAAA\nAAAA"}})",
      R"({"version":1,"params":{},"table":{"name":"x","name":"y","frameSize":1,"rows":1,"layers":1,"data":""}})",
      R"([1])",
      R"([1,{},null,4])",
      R"([1,{},["n",1,1,1]])",
      R"([1,{},["n",1,1,1,"",6]])",
      R"("x")",
      R"(null)",
  };
  for (const char* text : refused) {
    const auto r = read_saved_document(text);
    EXPECT_EQ(doc_of(r), nullptr) << text;
    EXPECT_NE(error_of(r).find("line"), std::string::npos) << text << " -> " << error_of(r);
  }
  EXPECT_EQ(error_of(read_saved_document(R"([1])")),
            "invalid length 1, expected struct Saved with 3 elements at line 1, column 4");
  EXPECT_EQ(error_of(read_saved_document("{\"version\":1,\n\"params\":{},\"version\":2}")),
            "duplicate field `version` at line 2, column 22");
}

// Nesting depth is bounded even inside a member that is otherwise skipped: 100000 levels are
// refused while 40 levels read.
TEST(SavedReader, DeepNestingIsBoundedInSkippedMembers) {
  std::string deep = R"({"version":1,"params":{},"x":)";
  deep += std::string(100000, '[');
  deep += std::string(100000, ']');
  deep += "}";
  const auto r = read_saved_document(deep);
  EXPECT_EQ(doc_of(r), nullptr);
  std::string fine = R"({"version":1,"params":{},"x":)" + std::string(40, '[') + std::string(40, ']') + "}";
  EXPECT_NE(doc_of(read_saved_document(fine)), nullptr);
}

TEST(SavedReader, ParamsKeepKeyOrderLastDuplicateAndNearestFloat) {
  const auto r = read_saved_document(
      R"({"version":1,"params":{"2":1,"10":0.1,"1":-3,"2":0.25,"201":1e9,"3":1e39,"4":-1e400000,"5":1e-50,"6":16777217}})");
  // 1e400000 overflows a double: a syntax-level fault of the whole document.
  EXPECT_EQ(doc_of(r), nullptr);
  // The same params without the overflowing value read.
  const auto ok = read_saved_document(
      R"({"version":1,"params":{"2":1,"10":0.1,"1":-3,"2":0.25,"201":1e9,"3":1e39,"5":1e-50,"6":16777217,"7":-0}})");
  const SavedDocument* doc = doc_of(ok);
  ASSERT_NE(doc, nullptr) << error_of(ok);
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc->params) keys.push_back(k);
  // Keys come back in byte order, not document order, so "10" sorts before "2".
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "10", "2", "201", "3", "5", "6", "7"}));
  // The later "2" replaced the earlier one.
  EXPECT_EQ(doc->params.at("2"), 0.25f);
  EXPECT_EQ(doc->params.at("10"), 0.1f);
  EXPECT_EQ(doc->params.at("1"), -3.0f);
  EXPECT_EQ(doc->params.at("201"), 1e9f);
  // 1e39 lies beyond float range and rounds to infinity, 1e-50 lies below the smallest float and
  // rounds to zero, and 16777217 (2^24 + 1) has no float and rounds to 16777216. "-0" compares
  // equal to 0.0f.
  EXPECT_EQ(doc->params.at("3"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(doc->params.at("5"), 0.0f);
  EXPECT_EQ(doc->params.at("6"), 16777216.0f);
  EXPECT_EQ(doc->params.at("7"), 0.0f);
}

TEST(SavedReader, ParamKeysAreUnsignedDecimalIds) {
  // Keys read as unsigned decimal ids: any number of leading zeros and one leading plus are
  // allowed and the value must fit 32 bits. Whitespace, a minus, a decimal point, a doubled plus,
  // an empty key or non-ASCII bytes give no id.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"1", 1u},
      {"0001", 1u},
      {"+1", 1u},
      {"440", 440u},
      {"4294967295", 4294967295u},
      {"00000000000000000000004294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-3", std::nullopt},
      {"abc", std::nullopt},
      {" 1", std::nullopt},
      {"1.0", std::nullopt},
      {"++1", std::nullopt},
      {"\xd9\xa1", std::nullopt},
  };
  for (const auto& [key, id] : cases) EXPECT_EQ(param_id_from_key(key), id) << key;
}

TEST(SavedReader, TableFieldsAreRead) {
  // The reader accepts a frameSize of 2^64 - 1; whether a shape fits is left to later checks. The
  // escaped quote in the name comes back unescaped.
  const auto r = read_saved_document(
      R"({"version":1,"params":{},"table":{"name":"a\"b","frameSize":18446744073709551615,"rows":2,"layers":3,"data":"AACAP/8="}})");
  const SavedDocument* doc = doc_of(r);
  ASSERT_NE(doc, nullptr) << error_of(r);
  ASSERT_TRUE(doc->table.has_value());
  EXPECT_EQ(doc->table->name, "a\"b");
  EXPECT_EQ(doc->table->frame_size, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(doc->table->rows, 2u);
  EXPECT_EQ(doc->table->layers, 3u);
  // The base64 data gives the single sample 1.0f.
  EXPECT_EQ(doc->table->data, std::vector<float>{1.0f});
}

}  // namespace
}  // namespace lumentide
