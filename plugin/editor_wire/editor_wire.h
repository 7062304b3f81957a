#pragma once
// The channel between the plug-in and its editor process: a stream socket that
// carries frames. A frame is a little-endian 32-bit length, then that many
// bytes: one kind byte and the kind's fields, each a little-endian 32-bit
// number, a 64-bit float (its bits, little-endian) or a byte string (a 32-bit
// length, then the bytes). Both ends use these pieces; neither ever blocks on
// the socket. The plug-in's side is in plugin/platform/linux, the editor's
// process in plugin/editor_process.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumentide/size_budget.hpp"

namespace lumentide::plugin::editor_wire {

using lumentide::base64_chars;
using lumentide::kMaxPickedBytes;
using lumentide::kMaxTableBytes;

// The descriptors the editor's process starts with: the channel, and the
// host's standard error.
inline constexpr int kChannelFd = 3;
inline constexpr int kHostStderrFd = 4;

enum class Kind : std::uint8_t {
  // plug-in -> editor process
  Open = 1,         // parent window u32 x2 (low, high), bounds u32 x4, data folder (empty: none),
                    // scheme, start-up script, start address
  Bounds = 2,       // x, y (as u32 two's complement), width, height
  Visible = 3,      // u32 0 or 1
  Script = 4,       // script text
  Zoom = 5,         // f64 factor
  ShowDialog = 6,   // id, title (empty: none), filter name (empty: none), extension list, multiple u32
  AssetAnswer = 7,  // id, status, content type, header list (name, value, ...), body
  // editor process -> plug-in
  Opened = 64,        // (nothing)
  Failed = 65,        // why, as text (instead of "opened", or after it when the page cannot be shown)
  PageMessage = 66,   // the text the page posted
  AssetRequest = 67,  // id, method, address
  DropEnter = 68,     // path list, x, y (f64)
  DropOver = 69,      // x, y (f64)
  DropDrop = 70,      // path list, x, y (f64)
  DropLeave = 71,     // (nothing)
  DialogAnswer = 72,  // id, path list (empty: cancelled)
  // The editor process and a test's probe socket (see the editor process's probe)
  ProbeHello = 128,    // process id, parent window u32 x2 (low, high)
  ProbeEval = 129,     // id, script: run in the page, answered with its value as text
  ProbeChooser = 130,  // id, path to choose in the open file chooser (empty: cancel it)
  ProbeResult = 131,   // id, u32 1 when it worked, text
  ProbeState = 132,    // id, (unused text): answered with the navigations the view refused
};

inline constexpr std::size_t kLengthBytes = 4;
// Items in one list field (paths, headers, extensions).
inline constexpr std::size_t kMaxListItems = 4096;

// The frame limits follow from the size budget, so that whatever the plug-in
// takes also crosses the channel.
//
// A message's members around its samples or file data, a frame's header and
// fields, a reply script's call around its JSON, the settings and a table
// name (at most 256 bytes, six characters each when escaped): well within this.
inline constexpr std::size_t kMessageOverhead = std::size_t{64} << 10;
// One picked file's entry besides its data: its members, a name of at most 255
// bytes written as escapes of six characters each, and the padding of its own
// base64 text.
inline constexpr std::size_t kPickedEntryOverhead = 32 + 255 * 6 + 4;
// Frames the plug-in takes from the editor process: the largest page message
// is a "table" of the largest table.
inline constexpr std::size_t kMaxFrameFromEditor =
    static_cast<std::size_t>(base64_chars(kMaxTableBytes)) + kMessageOverhead;
// Frames the editor process takes from the plug-in: the "picked" answer to the
// largest pick (at most kMaxListItems files), or an "init" or "table" of the
// largest table.
inline constexpr std::size_t kMaxFrameToEditor =
    static_cast<std::size_t>(base64_chars(std::max(kMaxPickedBytes, kMaxTableBytes))) +
    kMaxListItems * kPickedEntryOverhead + kMessageOverhead;

// Builds one frame, fields in order.
class FrameBuilder {
 public:
  explicit FrameBuilder(Kind kind);
  FrameBuilder& u32(std::uint32_t value);
  FrameBuilder& f64(double value);
  FrameBuilder& bytes(std::string_view value);
  FrameBuilder& list(const std::vector<std::string>& values);
  // The whole frame, length first (the builder is spent).
  std::string finish();

 private:
  std::string frame_;
};

// Reads a frame's fields in order. A read past the end, or a list longer than
// allowed, spoils the reader: it then answers zeros and empty values, and
// `complete()` is false.
class FieldReader {
 public:
  explicit FieldReader(std::string_view fields) : rest_(fields) {}
  std::uint32_t u32();
  double f64();
  std::string_view bytes();
  std::vector<std::string> list();
  // Every field was there and nothing is left over.
  bool complete() const { return ok_ && rest_.empty(); }

 private:
  bool take(std::size_t count, std::string_view& out);
  std::string_view rest_;
  bool ok_ = true;
};

struct Frame {
  Kind kind;
  std::string bytes;       // holds the frame (often the whole receive buffer, taken over)
  std::size_t offset = 0;  // where the fields start in `bytes`
  // What follows the kind byte.
  std::string_view fields() const { return std::string_view(bytes).substr(offset); }
};

// Cuts the received byte stream into frames.
class FrameStream {
 public:
  explicit FrameStream(std::size_t max_frame) : max_frame_(max_frame) {}

  enum class Receive { Open, Closed, TooLarge, Failed };
  // Reads what the socket holds now, at most `budget` bytes, without blocking.
  // Closed: the other end closed it; TooLarge: a frame's length is over the
  // limit (or 0), so the stream cannot be trusted any more.
  Receive receive(int fd, std::size_t budget);
  // Appends bytes as if received (tests, and readers of other sources).
  Receive feed(std::string_view bytes);
  // The next whole frame, if one has arrived (frames that arrived before a
  // header that broke the stream still come out).
  std::optional<Frame> next();
  // Bytes received that are not yet part of a returned frame.
  std::size_t pending() const { return buffer_.size() - start_; }

 private:
  bool check_headers();
  void compact();
  std::size_t max_frame_;
  std::string buffer_;
  std::size_t start_ = 0;    // first byte not yet handed out
  std::size_t checked_ = 0;  // end of the whole frames whose headers were checked
  bool broken_ = false;
};

// Frames waiting to go out, in order. A frame may carry a class (a bit, 0 for
// none), so that a later frame can replace those of some classes that still
// wait.
class SendQueue {
 public:
  void push(std::string frame, unsigned frame_class = 0);
  // Drops the frames whose class is in `classes` (a set of bits) and whose
  // sending has not started; answers how many bytes went.
  std::size_t drop_waiting(unsigned classes);
  bool empty() const { return frames_.empty(); }
  std::size_t bytes() const { return bytes_; }
  void clear();

  enum class Send { Drained, Partial, Failed };
  // Writes what the socket takes now, at most `budget` bytes, without blocking
  // (and without SIGPIPE when the other end is gone).
  Send send(int fd, std::size_t budget);

 private:
  struct Waiting {
    std::string frame;
    unsigned frame_class = 0;
  };
  std::deque<Waiting> frames_;
  std::size_t offset_ = 0;  // bytes of the front frame already sent
  std::size_t bytes_ = 0;   // unsent bytes in all frames
};

}  // namespace lumentide::plugin::editor_wire
