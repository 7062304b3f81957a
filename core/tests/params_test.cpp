// The parameter table against the hand-written fixture, and the id lookup.
#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lumentide/params.hpp"
#include "param_rows_fixture.hpp"

namespace lumentide {
namespace {

// Keeps empty fields: 'a||b' gives three and an empty string gives one empty field, so an empty
// label field is tested before splitting.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// The from_chars result is ignored, so text it can't read leaves 0.
float to_float(const std::string& s) {
  float v = 0.0f;
  std::from_chars(s.data(), s.data() + s.size(), v);  // nearest float, as the table's values
  return v;
}

const char* kind_name(ParamKind k) {
  switch (k) {
    case ParamKind::Continuous: return "Continuous";
    case ParamKind::Logarithmic: return "Logarithmic";
    case ParamKind::Choice: return "Choice";
    case ParamKind::PitchDepth: return "PitchDepth";
    case ParamKind::Integer: return "Integer";
  }
  // Reached only by a value outside the listed enumerators.
  return "?";
}

// Each fixture line has ten '|'-separated fields: index, id, name, group, kind, unit, min, max,
// default and ';'-separated labels; indices must count up from 0 with blank lines skipped, and the
// final count must equal PARAM_COUNT.
TEST(ParamTable, EveryRowMatchesTheHandWrittenFixture) {
  std::istringstream in(PARAM_ROWS_FIXTURE);
  std::string line;
  std::size_t rows = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto f = split(line, '|');
    ASSERT_EQ(f.size(), 10u) << line;
    const std::size_t index = std::stoul(f[0]);
    ASSERT_EQ(index, rows) << line;
    ASSERT_LT(index, PARAM_COUNT);
    const ParamRow& s = PARAM_ROWS[index];
    SCOPED_TRACE(line);
    EXPECT_EQ(s.id, std::stoul(f[1]));
    EXPECT_EQ(std::string(s.name), f[2]);
    EXPECT_EQ(std::string(s.group), f[3]);
    EXPECT_STREQ(kind_name(s.kind), f[4].c_str());
    EXPECT_EQ(std::string(s.unit), f[5]);
    EXPECT_EQ(s.min, to_float(f[6]));
    EXPECT_EQ(s.max, to_float(f[7]));
    EXPECT_EQ(s.default_value, to_float(f[8]));
    std::vector<std::string> labels;
    for (auto l : s.options) labels.emplace_back(l);
    EXPECT_EQ(labels, f[9].empty() ? std::vector<std::string>{} : split(f[9], ';'));
    ++rows;
  }
  EXPECT_EQ(rows, PARAM_COUNT);
}

TEST(ParamTable, NamesUseTheRightwardsArrowInUtf8) {
  // Each arrow is three UTF-8 bytes, so comparing against the escaped bytes checks the encoding,
  // not just the glyph.
  EXPECT_EQ(PARAM_ROWS[63].name, "Env 2 \xE2\x86\x92 Amp");
  EXPECT_EQ(PARAM_ROWS[50].name, "Env 1 \xE2\x86\x92 Amp");
}

TEST(ParamTable, IdsAreUniqueAndEveryRowIsSound) {
  std::set<std::uint32_t> ids;
  for (const auto& s : PARAM_ROWS) {
    // insert reports false for an id already seen.
    EXPECT_TRUE(ids.insert(s.id).second) << s.id;
    // min must lie strictly below max, with the default inside.
    EXPECT_LT(s.min, s.max);
    EXPECT_LE(s.min, s.default_value);
    EXPECT_LE(s.default_value, s.max);
  }
}

TEST(ParamIndex, FindsEveryRowAndRefusesUnknownIds) {
  for (std::size_t i = 0; i < PARAM_COUNT; ++i) EXPECT_EQ(param_index(PARAM_ROWS[i].id), i);
  // Ids need not follow index order: 441 sits before 440.
  EXPECT_EQ(param_index(440), 63u);
  EXPECT_EQ(param_index(441), 57u);
  // Gaps between ids and the extremes 0 and 0xFFFFFFFF all give no index.
  for (std::uint32_t id : {0u, 4u, 9u, 13u, 99u, 437u, 517u, 523u, 100000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(param_index(id).has_value()) << id;
  }
}

}  // namespace
}  // namespace lumentide
