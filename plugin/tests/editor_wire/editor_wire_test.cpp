// The channel's frames: building and reading fields, cutting a byte stream
// into frames, and refusing what breaks the rules.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "editor_wire.h"

namespace lumentide::plugin::editor_wire {
namespace {

TEST(EditorWire, FieldsRoundTrip) {
  const std::string frame = FrameBuilder(Kind::ShowDialog)
                                .u32(0xDEADBEEF)
                                .f64(-1.5e300)
                                .bytes(std::string("a\0b", 3))
                                .list({"x", "", "long name"})
                                .finish();
  FrameStream stream(1024);
  ASSERT_EQ(stream.feed(frame), FrameStream::Receive::Open);
  const std::optional<Frame> got = stream.next();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->kind, Kind::ShowDialog);
  FieldReader fields(got->fields());
  EXPECT_EQ(fields.u32(), 0xDEADBEEFu);
  EXPECT_EQ(fields.f64(), -1.5e300);
  EXPECT_EQ(fields.bytes(), std::string("a\0b", 3));
  EXPECT_EQ(fields.list(), (std::vector<std::string>{"x", "", "long name"}));
  EXPECT_TRUE(fields.complete());
  EXPECT_FALSE(stream.next().has_value());
}

TEST(EditorWire, FramesArriveInAnyPieces) {
  std::string bytes;
  for (int i = 0; i < 5; ++i) bytes += FrameBuilder(Kind::PageMessage).bytes(std::string(i * 7, 'x')).finish();
  FrameStream stream(1024);
  std::vector<std::size_t> sizes;
  for (const char c : bytes) {
    ASSERT_EQ(stream.feed(std::string_view(&c, 1)), FrameStream::Receive::Open);
    while (std::optional<Frame> frame = stream.next()) sizes.push_back(FieldReader(frame->fields()).bytes().size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 7, 14, 21, 28}));
  EXPECT_EQ(stream.pending(), 0u);
}

TEST(EditorWire, ShortOrSurplusFieldsAreNotComplete) {
  struct Case {
    std::string fields;
    bool complete;
  };
  const auto u32 = [](std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
  const Case cases[] = {
      {u32(3) + "abc", true},
      {u32(4) + "abc", false},   // text cut short
      {u32(3) + "abcd", false},  // a byte left over
      {u32(0xFFFFFFFF), false},  // a length far beyond the frame
      {"", false},               // nothing at all
  };
  for (const Case& c : cases) {
    FieldReader fields(c.fields);
    fields.bytes();
    EXPECT_EQ(fields.complete(), c.complete) << c.fields.size();
  }
  // A list longer than allowed spoils the reader without reading on.
  const std::string count = u32(static_cast<std::uint32_t>(kMaxListItems + 1));
  FieldReader many(count);
  EXPECT_TRUE(many.list().empty());
  EXPECT_FALSE(many.complete());
}

TEST(EditorWire, FramesOverTheLimitOrEmptyBreakTheStream) {
  const auto header = [](std::uint32_t length) { return std::string(reinterpret_cast<const char*>(&length), 4); };
  // Refused as soon as the length arrives, before any of the body.
  FrameStream over(100);
  EXPECT_EQ(over.feed(header(101)), FrameStream::Receive::TooLarge);
  EXPECT_FALSE(over.next().has_value());
  EXPECT_EQ(over.feed(FrameBuilder(Kind::Opened).finish()), FrameStream::Receive::TooLarge);  // stays broken
  FrameStream empty(100);
  EXPECT_EQ(empty.feed(header(0)), FrameStream::Receive::TooLarge);
  // Frames before a bad one come out no more: the stream is not trusted.
  FrameStream later(100);
  EXPECT_EQ(later.feed(FrameBuilder(Kind::Opened).finish() + header(1000)), FrameStream::Receive::TooLarge);
  FrameStream exact(5);
  EXPECT_EQ(exact.feed(FrameBuilder(Kind::Visible).u32(1).finish()), FrameStream::Receive::Open);
  EXPECT_TRUE(exact.next().has_value());
}

TEST(EditorWire, SendingNeverBlocksAndReceivingTakesWhatIsThere) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  SendQueue queue;
  const std::string big = FrameBuilder(Kind::Script).bytes(std::string(32 << 20, 's')).finish();
  queue.push(big);
  EXPECT_EQ(queue.send(pair[0], SIZE_MAX), SendQueue::Send::Partial);  // the socket holds far less
  EXPECT_GT(queue.bytes(), 0u);
  EXPECT_LT(queue.bytes(), big.size());
  FrameStream stream(64 << 20);
  std::optional<Frame> frame;
  while (!frame) {
    ASSERT_EQ(stream.receive(pair[1], 1 << 20), FrameStream::Receive::Open);
    queue.send(pair[0], SIZE_MAX);
    frame = stream.next();
  }
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(FieldReader(frame->fields()).bytes().size(), std::size_t{32} << 20);
  ::close(pair[0]);
  EXPECT_EQ(stream.receive(pair[1], 1 << 20), FrameStream::Receive::Closed);
  ::close(pair[1]);
}

TEST(EditorWire, SendingToAClosedPeerFailsWithoutASignal) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::close(pair[1]);
  SendQueue queue;
  queue.push(FrameBuilder(Kind::Opened).finish());
  EXPECT_EQ(queue.send(pair[0], SIZE_MAX), SendQueue::Send::Failed);  // SIGPIPE would end the test
  ::close(pair[0]);
}

}  // namespace
}  // namespace lumentide::plugin::editor_wire
