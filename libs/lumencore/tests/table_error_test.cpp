/*
 * Pins the library's Error type, whose text() is the kind's prefix, ": ", and the message. It also
 * pins the frame checks that table construction applies. table_from_samples and check_table are
 * expected to refuse the same inputs with the same text, and to accept any whole number of frames,
 * including zero.
 */
#include <gtest/gtest.h>

#include "lumencore/error.hpp"
#include "lumencore/table.hpp"

namespace lumencore {
namespace {

TEST(LibraryError, TextFormAndKindNames) {
  struct Case {
    Error error;
    const char* text;
    const char* name;
    int number;
  };
  const Case cases[] = {
      {Error::invalid_format("missing data chunk"), "invalid format: missing data chunk", "InvalidFormat", 0},
      {Error::unsupported("12-bit PCM"), "unsupported: 12-bit PCM", "Unsupported", 1},
      {Error::invalid_argument("frame size must be > 0"), "invalid argument: frame size must be > 0", "InvalidArgument",
       2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_EQ(kind_name(c.error.kind), c.name);
    // The kinds' numeric values are fixed at 0, 1 and 2, so reordering the enum breaks this test.
    EXPECT_EQ(static_cast<int>(c.error.kind), c.number);
  }
}

TEST(FrameCheckedTable, AcceptsWholeFramesIncludingNone) {
  // Zero samples make zero frames, and the frame size is still kept.
  auto empty = table_from_samples({}, 256);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->frame_count(), 0u);
  EXPECT_EQ(empty->frameSize(), 256u);

  auto table = table_from_samples({1, 2, 3, 4, 5, 6}, 3);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->frame_count(), 2u);
  EXPECT_EQ(table->frame(1)[0], 4.0f);
  // Asking for frame 2 of a two-frame table gives an empty frame rather than an error.
  EXPECT_TRUE(table->frame(2).empty());
  EXPECT_EQ(table->take_samples(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(FrameCheckedTable, RefusesBadFrameSizes) {
  struct Case {
    std::size_t count;
    std::size_t frameSize;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "invalid argument: frame size must be > 0"},
      {512, 0, "invalid argument: frame size must be > 0"},
      {1000, 300, "invalid argument: 1000 samples is not a whole number of 300-sample frames"},
      {5, 2, "invalid argument: 5 samples is not a whole number of 2-sample frames"},
  };
  for (const auto& c : cases) {
    auto result = table_from_samples(std::vector<float>(c.count), c.frameSize);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::InvalidArgument);
    EXPECT_EQ(result.error().text(), c.text);
    // check_table returns an optional error, which is empty on success, so having a value means a
    // refusal. A zero frame size is reported before divisibility, even for a count of 0.
    ASSERT_TRUE(check_table(c.count, c.frameSize).has_value());
    EXPECT_EQ(check_table(c.count, c.frameSize)->text(), c.text);
  }
}

}  // namespace
}  // namespace lumencore
