/*
 * Tests encode_state and decode_state, which turn a ParamStore and TableSlots into a saved JSON
 * document and back. Encoding is compact, with params keyed by id in byte order and the table's
 * samples in base64, so a round trip restores every value and sample bit for bit and re-encodes to
 * the same text. Decoding refuses unreadable documents before changing anything. It applies params
 * before checking the table, and it refuses tables that don't fit their shape or exceed the size
 * budget while keeping the built-in table.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "lumentide/base64.hpp"
#include "lumentide/builtin_table.hpp"
#include "lumentide/size_budget.hpp"
#include "lumentide/state.hpp"

namespace lumentide {
namespace {

// A fresh instance's store and table state.
struct Instance {
  ParamStore params;
  // Every instance starts from the built-in table, so a test can compare against
  // builtin_table_data() to see it untouched.
  TableSlots table{builtin_table_data()};
};

// Values come in index order, so two stores compare with one vector equality.
std::vector<float> all_values(const ParamStore& store) {
  std::vector<float> v;
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) v.push_back(store.value(i));
  return v;
}

// Dereferences the optional index without a check, so it may be passed only ids the store knows.
float value_of(const ParamStore& store, std::uint32_t id) { return store.value(*param_index(id)); }

TEST(SavedState, FreshInstanceDocumentByteForByte) {
  Instance fresh;
  const std::string doc = encode_state(fresh.params, fresh.table);
  // The exact size pins the whole output: any change to formatting, defaults or the built-in table
  // changes it.
  EXPECT_EQ(doc.size(), 55875u);
  // Keys sort as strings, so "10" and "100" come before "11", and whole values print with a
  // decimal digit, as 0.0.
  EXPECT_EQ(doc.rfind("{\"version\":1,\"params\":{\"1\":0.0,\"10\":0.0,\"100\":0.005,\"101\":0.2,\"102\":0.8,"
                      "\"103\":0.25,\"11\":0.0,\"110\":0.3,",
                      0),
            0u);
  EXPECT_NE(doc.find(",\"12\":0.0,\"2\":0.0,\"200\":0.0,\"201\":2000.0,\"202\":0.2,\"3\":0.0,\"300\":0.5,"),
            std::string::npos);
  EXPECT_NE(doc.find(",\"430\":1.0,"), std::string::npos);
  EXPECT_NE(doc.find(",\"520\":16.0,\"521\":17.0,\"522\":18.0}"), std::string::npos);
  const std::string table_head =
      ",\"table\":{\"name\":\"Built-in\",\"frameSize\":2048,\"rows\":1,\"layers\":1,\"data\":\"";
  const auto at = doc.find(table_head);
  ASSERT_NE(at, std::string::npos);
  const std::string data = doc.substr(at + table_head.size());
  // The base64 text is followed only by the closing quote and the braces of the table and the
  // document.
  ASSERT_EQ(data.size(), 54616u + 3u);
  EXPECT_EQ(data.substr(54616), "\"}}");
  EXPECT_EQ(decode_samples_base64(data.substr(0, 54616)), builtin_table_data().data);
  // No whitespace anywhere in the document.
  EXPECT_EQ(doc.find_first_of(" \n\r\t"), std::string::npos);
}

TEST(SavedState, RoundTripRestoresEveryValueAndTheTableBitForBit) {
  Instance source;
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
    const ParamRow& row = PARAM_ROWS[i];
    // 37% of each range sets a value away from its default yet inside the range, so clamping
    // leaves it as set.
    source.params.set_param(i, row.min + (row.max - row.min) * 0.37f);
  }
  TableData t;
  // A quote, a newline, a control byte and non-ASCII bytes must all survive escaping and
  // unescaping.
  t.name = "weird \"name\"\n\x01 \xc3\xa9";
  t.frame_size = 4;
  t.rows = 2;
  t.layers = 1;
  // Two frames of four: negative zero, a NaN with a payload, infinity, the smallest denormal and
  // the largest finite float all have to come back unchanged.
  t.data = {
      0.0f, -0.0f,        std::bit_cast<float>(0x7fc00001u), std::numeric_limits<float>::infinity(), 1e-45f, -1.0f,
      0.1f, 3.4028235e38f};
  ASSERT_TRUE(source.table.set_table(t).ok());
  const std::string doc = encode_state(source.params, source.table);

  Instance target;
  const Status loaded = decode_state(doc, target.params, target.table);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(all_values(target.params), all_values(source.params));
  const TableData back = target.table.copy_data();
  EXPECT_EQ(back.name, t.name);
  EXPECT_EQ(back.frame_size, 4u);
  EXPECT_EQ(back.rows, 2u);
  EXPECT_EQ(back.layers, 1u);
  ASSERT_EQ(back.data.size(), t.data.size());
  // Bits are compared because NaN never equals itself and -0.0f equals 0.0f under float
  // comparison.
  for (std::size_t i = 0; i < t.data.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.data[i]), std::bit_cast<std::uint32_t>(t.data[i])) << i;
  }
  // Re-encoding the decoded state gives the same text.
  EXPECT_EQ(encode_state(target.params, target.table), doc);
}

// What a document does to a fresh instance: its failure text (empty: success)
// and a few parameter values afterwards (id, value).
struct Case {
  const char* name;
  std::string doc;
  std::string failure;  // exact text, or a prefix ending in ": "
  std::vector<std::pair<std::uint32_t, float>> values;
  // True expects a table named "T" with frame size 4; false expects the built-in table with
  // nothing pending.
  bool table_replaced = false;
};

// Builds a ",table" member to append after params, always named "T". Its arguments go in verbatim,
// so a case can write numbers the reader must refuse, such as "1.0".
std::string table_member(const char* frame_size, const char* rows, const char* layers, const std::string& data) {
  return std::string(",\"table\":{\"name\":\"T\",\"frameSize\":") + frame_size + ",\"rows\":" + rows +
         ",\"layers\":" + layers + ",\"data\":\"" + data + "\"}";
}

// A state of the smallest frames (2 samples, whose one mip level holds 8)
// prepares into memory a fixed multiple of its samples' bytes: the level
// chains (4 times the samples) and a small part for the blocks that hold them.
TEST(SavedState, FrameSizeTwoStateMemoryIsBoundedByItsSamples) {
  Instance source;
  TableData t{"tiny frames", 2, 1, 1, std::vector<float>(std::size_t{1} << 20)};
  for (std::size_t i = 0; i < t.data.size(); ++i) t.data[i] = static_cast<float>(i % 7) * 0.1f;
  ASSERT_TRUE(source.table.set_table(t).ok());
  const std::string doc = encode_state(source.params, source.table);
  Instance loaded;
  ASSERT_TRUE(decode_state(doc, loaded.params, loaded.table).ok());
  const auto prepared = loaded.table.current_table();
  ASSERT_EQ(prepared->frame_count(), t.data.size() / 2);
  // Prepared bytes against raw sample bytes, for 2^20 samples in 2^19 frames.
  const double ratio = static_cast<double>(prepared->bytes()) / static_cast<double>(t.data.size() * sizeof(float));
  EXPECT_GE(ratio, 4.0);
  EXPECT_LE(ratio, 4.1);
  // copy_data returns the samples as given, not the prepared levels.
  EXPECT_EQ(loaded.table.copy_data(), t);
}

TEST(SavedState, StrictReaderCases) {
  // Eight samples: two frames of four, matching table_member("4", ...).
  const std::string two_frames = encode_samples_base64(std::vector<float>(8, 0.5f));
  // One frame of four past the size budget, as zeros; and text of that length
  // that is no base64 at all: the length alone refuses it.
  const std::string over_budget(base64_chars((kMaxTableSamples + 4) * 4), 'A');
  // Same length as over_budget but no base64, so the size is judged from the text length before
  // any decoding and is refused as too large, not as unreadable.
  const std::string over_budget_garbage(over_budget.size(), '-');
  // A prefix: the detail after it varies, and the loop checks only that some detail follows.
  const std::string unreadable = "Unreadable plugin state: ";
  // Shape and budget refusals come after params were applied, so those cases expect id 1 at 0.5
  // while the table stays built-in.
  const std::string misfit = "That table's frames don't fit its shape.";
  // '+' sorts before '0', so in the first two cases "+1" is applied before "0001" or "01" and the
  // later key wins. For id 200, 2.5 becomes 3.0; 1e9 for 201 clamps to 20000; -1e39, read as
  // negative infinity, clamps to 0. Rows times layers of 2^32 × 2^32 wraps to 0 in 64 bits and
  // (2^64 - 1)^2 wraps to 1, yet both are expected to be refused as misfits.
  const Case cases[] = {
      {"keys 0001 then +1 in byte order", R"({"version":1,"params":{"0001":0.25,"+1":0.75}})", "", {{1, 0.25f}}},
      {"keys +1 then 0001 in byte order", R"({"version":1,"params":{"+1":0.25,"01":0.75}})", "", {{1, 0.75f}}},
      {"skipped keys", R"({"version":1,"params":{"9":1,"abc":1,"+":1,"-3":1,"4294967296":1,"":1}})", "", {}},
      {"duplicated key: last counts", R"({"version":1,"params":{"2":0.1,"2":0.6}})", "", {{2, 0.6f}}},
      {"clamped and whole",
       R"({"version":1,"params":{"200":2.5,"201":1e9,"3":-1e39}})",
       "",
       {{200, 3.0f}, {201, 20000.0f}, {3, 0.0f}}},
      {"version 7", R"({"version":7,"params":{"1":0.5}})", "", {{1, 0.5f}}},
      {"array form", R"([1,{"1":0.5}])", "", {{1, 0.5f}}},
      {"array form with null table", R"([1,{"1":0.5},null])", "", {{1, 0.5f}}},
      {"array form with array table", "[1,{},[\"T\",4,1,1,\"" + two_frames + "\"]]", "", {}, true},
      {"empty params still replace the table",
       "{\"version\":1,\"params\":{}" + table_member("4", "1", "1", two_frames) + "}",
       "",
       {},
       true},
      {"duplicated member", R"({"version":1,"params":{"1":0.5},"params":{}})", unreadable, {}},
      {"version 1.0", R"({"version":1.0,"params":{"1":0.5}})", unreadable, {}},
      {"version -1", R"({"version":-1,"params":{"1":0.5}})", unreadable, {}},
      {"null value", R"({"version":1,"params":{"1":0.5,"2":null}})", unreadable, {}},
      {"too short array", R"([1])", unreadable, {}},
      {"URL-safe base64",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("1", "1", "1", "AA-_") + "}",
       unreadable,
       {}},
      {"missing padding",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("1", "1", "1", "AAAAAA") + "}",
       unreadable,
       {}},
      {"rows 1.0",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("4", "1.0", "1", two_frames) + "}",
       unreadable,
       {}},
      {"trailing text", R"({"version":1,"params":{"1":0.5}}x)", unreadable, {}},
      {"frame size does not divide",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("3", "1", "1", two_frames) + "}",
       misfit,
       {{1, 0.5f}}},
      {"rows x layers = 2^64",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("4", "4294967296", "4294967296", two_frames) + "}",
       misfit,
       {{1, 0.5f}}},
      {"rows = layers = 2^64 - 1",
       "{\"version\":1,\"params\":{\"1\":0.5}" +
           table_member("4", "18446744073709551615", "18446744073709551615", two_frames) + "}",
       misfit,
       {{1, 0.5f}}},
      {"a table over the size budget",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("4", "1", "1", over_budget) + "}",
       std::string(kTableTooLarge),
       {{1, 0.5f}}},
      {"a table over the size budget is not decoded",
       "{\"version\":1,\"params\":{\"1\":0.5}" + table_member("4", "1", "1", over_budget_garbage) + "}",
       std::string(kTableTooLarge),
       {{1, 0.5f}}},
      {"frame size 2^64 - 1",
       "{\"version\":1,\"params\":{}" + table_member("18446744073709551615", "1", "1", two_frames) + "}",
       misfit,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance inst;
    const std::vector<float> before = all_values(inst.params);
    // An unreadable document must leave the store's generation as it was, not only its values.
    const std::uint32_t generation = inst.params.generation();
    const Status s = decode_state(c.doc, inst.params, inst.table);
    if (c.failure.empty()) {
      EXPECT_TRUE(s.ok()) << s.error();
    } else if (c.failure.back() == ' ') {
      EXPECT_EQ(s.error().rfind(c.failure, 0), 0u) << s.error();
      EXPECT_GT(s.error().size(), c.failure.size());
      EXPECT_EQ(all_values(inst.params), before);
      EXPECT_EQ(inst.params.generation(), generation);
    } else {
      // Exact failures check the text only; params may have changed, as the expected values show.
      EXPECT_EQ(s.error(), c.failure);
    }
    for (const auto& [id, v] : c.values) EXPECT_EQ(value_of(inst.params, id), v) << id;
    const TableData after = inst.table.copy_data();
    if (c.table_replaced) {
      EXPECT_EQ(after.name, "T");
      EXPECT_EQ(after.frame_size, 4u);
    } else {
      // Without replacement the table equals the built-in one and nothing waits pending.
      EXPECT_EQ(after, builtin_table_data());
      EXPECT_FALSE(inst.table.has_pending());
    }
  }
}

TEST(SavedState, ALongTableNameIsCapped) {
  Instance source;
  ASSERT_TRUE(source.table.set_table(TableData{std::string(300, 'n'), 4, 1, 1, std::vector<float>(8, 0.5f)}).ok());
  // set_table cuts the 300-byte name to kMaxTableNameBytes.
  EXPECT_EQ(source.table.copy_data().name, std::string(kMaxTableNameBytes, 'n'));
  // A document naming its table at length (as an older one may) loads with the name cut.
  std::string doc = encode_state(source.params, source.table);
  const std::string capped = "\"name\":\"" + std::string(kMaxTableNameBytes, 'n') + "\"";
  ASSERT_NE(doc.find(capped), std::string::npos);
  // Swaps the capped name for a 5000-byte one, so the decoded name has to be cut on load.
  doc.replace(doc.find(capped), capped.size(), "\"name\":\"" + std::string(5000, 'm') + "\"");
  Instance target;
  ASSERT_TRUE(decode_state(doc, target.params, target.table).ok());
  // decode_state caps the name at the same length.
  EXPECT_EQ(target.table.copy_data().name, std::string(kMaxTableNameBytes, 'm'));
}

}  // namespace
}  // namespace lumentide
