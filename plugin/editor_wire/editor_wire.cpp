// Frames between the plug-in and its editor process.
#include "editor_wire.h"

#include <sys/socket.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace lumentide::plugin::editor_wire {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  out.append(bytes, 4);
}

std::uint32_t get_u32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

}  // namespace

// Lays down kLengthBytes zero bytes as room for the length, which finish() fills in later,
// followed by the kind byte.
FrameBuilder::FrameBuilder(Kind kind) {
  frame_.assign(kLengthBytes, '\0');
  frame_.push_back(static_cast<char>(kind));
}

FrameBuilder& FrameBuilder::u32(std::uint32_t value) {
  put_u32(frame_, value);
  return *this;
}

// Writes the double's bit pattern as two u32 halves, low half first, so all eight bytes go out
// little-endian whatever the host's byte order.
FrameBuilder& FrameBuilder::f64(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  put_u32(frame_, static_cast<std::uint32_t>(bits));
  put_u32(frame_, static_cast<std::uint32_t>(bits >> 32));
  return *this;
}

FrameBuilder& FrameBuilder::bytes(std::string_view value) {
  frame_.reserve(frame_.size() + 4 + value.size());
  put_u32(frame_, static_cast<std::uint32_t>(value.size()));
  frame_.append(value);
  return *this;
}

// A list is its item count followed by each item as a byte string, so each item carries its own
// length prefix.
FrameBuilder& FrameBuilder::list(const std::vector<std::string>& values) {
  put_u32(frame_, static_cast<std::uint32_t>(values.size()));
  for (const std::string& value : values) bytes(value);
  return *this;
}

// The length counts everything after the length field, kind byte included; for example, a Visible
// frame holding one u32 gets length 5 and is 9 bytes in all.
std::string FrameBuilder::finish() {
  const auto length = static_cast<std::uint32_t>(frame_.size() - kLengthBytes);
  std::string length_bytes;
  put_u32(length_bytes, length);
  frame_.replace(0, kLengthBytes, length_bytes);
  return std::move(frame_);
}

// Once a take fails, ok_ stays false, so every later read fails too, even if enough bytes remain.
bool FieldReader::take(std::size_t count, std::string_view& out) {
  if (!ok_ || rest_.size() < count) {
    ok_ = false;
    out = {};
    return false;
  }
  out = rest_.substr(0, count);
  rest_.remove_prefix(count);
  return true;
}

std::uint32_t FieldReader::u32() {
  std::string_view raw;
  return take(4, raw) ? get_u32(raw.data()) : 0;
}

double FieldReader::f64() {
  std::string_view raw;
  if (!take(8, raw)) return 0.0;
  const std::uint64_t bits =
      static_cast<std::uint64_t>(get_u32(raw.data())) | (static_cast<std::uint64_t>(get_u32(raw.data() + 4)) << 32);
  return std::bit_cast<double>(bits);
}

// A stated size larger than what remains spoils the reader and yields an empty view; the view
// points into the frame's storage and lives only as long as it does.
std::string_view FieldReader::bytes() {
  const std::uint32_t size = u32();
  std::string_view out;
  take(size, out);
  return out;
}

std::vector<std::string> FieldReader::list() {
  const std::uint32_t count = u32();
  std::vector<std::string> values;
  // The count is checked before any item is read, so a count of 5000 fails at once instead of
  // driving allocations.
  if (count > kMaxListItems) {
    ok_ = false;
    return values;
  }
  for (std::uint32_t i = 0; i < count && ok_; ++i) values.emplace_back(bytes());
  // On any failure the partly read list is discarded, so callers see an empty list rather than a
  // truncated one.
  if (!ok_) values.clear();
  return values;
}

// Walks the headers that arrived since the last look: every complete header
// must give a length of 1 up to the limit.
bool FrameStream::check_headers() {
  // checked_ only moves past whole frames; a header split across receives is read again once all
  // four bytes are there, and a frame whose body is still incomplete stops the walk.
  while (!broken_ && buffer_.size() - checked_ >= kLengthBytes) {
    const std::uint32_t length = get_u32(buffer_.data() + checked_);
    if (length == 0 || length > max_frame_) {
      broken_ = true;
      break;
    }
    if (buffer_.size() - checked_ < kLengthBytes + length) break;
    checked_ += kLengthBytes + length;
  }
  return !broken_;
}

// Erases the bytes already handed out; it runs before appending, so start_ and checked_ stay valid
// offsets into the buffer.
void FrameStream::compact() {
  if (start_ == 0) return;
  buffer_.erase(0, start_);
  checked_ -= start_;
  start_ = 0;
}

FrameStream::Receive FrameStream::feed(std::string_view bytes) {
  if (broken_) return Receive::TooLarge;
  compact();
  buffer_.append(bytes);
  return check_headers() ? Receive::Open : Receive::TooLarge;
}

FrameStream::Receive FrameStream::receive(int fd, std::size_t budget) {
  if (broken_) return Receive::TooLarge;
  constexpr std::size_t kChunk = 256 * 1024;
  compact();
  std::size_t taken = 0;
  while (taken < budget) {
    const std::size_t old_size = buffer_.size();
    const std::size_t want = std::min(kChunk, budget - taken);
    buffer_.resize(old_size + want);
    const ssize_t got = ::recv(fd, buffer_.data() + old_size, want, MSG_DONTWAIT);
    // The buffer shrinks back to what actually arrived before the result is examined, so a failed
    // or empty recv leaves it as it was.
    buffer_.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got == 0) return Receive::Closed;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Receive::Open;
      // A reset by the peer counts as Closed, like an orderly shutdown; any other error is Failed.
      return errno == ECONNRESET ? Receive::Closed : Receive::Failed;
    }
    taken += static_cast<std::size_t>(got);
    // Headers are checked after each chunk, so an over-limit length stops reading at once rather
    // than after the whole budget.
    if (!check_headers()) return Receive::TooLarge;
  }
  return Receive::Open;
}

std::optional<Frame> FrameStream::next() {
  // Only frames whose header was checked, and that arrived whole (also those
  // that came before a broken header).
  if (checked_ <= start_) return std::nullopt;
  // Because checked_ is past start_, a whole frame whose length is at least 1 begins here, so the
  // kind byte is always present.
  const std::uint32_t length = get_u32(buffer_.data() + start_);
  const auto kind = static_cast<Kind>(buffer_[start_ + kLengthBytes]);
  const std::size_t fields = start_ + kLengthBytes + 1;
  const std::size_t end = start_ + kLengthBytes + length;
  // When this frame ends the buffer, the buffer is handed over as the frame, with offset marking
  // the fields, and the stream starts afresh with an empty buffer.
  if (end == buffer_.size()) {
    // The last frame received: the buffer itself becomes the frame (no copy
    // of a large one).
    Frame frame{kind, std::move(buffer_), fields};
    buffer_ = std::string();
    start_ = 0;
    checked_ = 0;
    return frame;
  }
  // Otherwise only the fields are copied out, so the offset is 0.
  Frame frame{kind, buffer_.substr(fields, end - fields), 0};
  start_ = end;
  return frame;
}

void SendQueue::push(std::string frame, unsigned frame_class) {
  bytes_ += frame.size();
  frames_.push_back(Waiting{std::move(frame), frame_class});
}

// Classes are bit sets: a frame of class 2 goes with classes 3 but not 4, and class 0 frames are
// never dropped.
std::size_t SendQueue::drop_waiting(unsigned classes) {
  std::size_t dropped = 0;
  // A front frame partly sent must go out whole: the stream depends on it.
  auto it = frames_.begin() + (offset_ > 0 ? 1 : 0);
  while (it != frames_.end()) {
    if ((it->frame_class & classes) != 0) {
      dropped += it->frame.size();
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
  bytes_ -= dropped;
  return dropped;
}

void SendQueue::clear() {
  frames_.clear();
  offset_ = 0;
  bytes_ = 0;
}

// offset_ carries a partly sent front frame across calls; the budget caps the bytes written in
// this call only.
SendQueue::Send SendQueue::send(int fd, std::size_t budget) {
  std::size_t sent = 0;
  while (!frames_.empty() && sent < budget) {
    const std::string& front = frames_.front().frame;
    const std::size_t want = std::min(front.size() - offset_, budget - sent);
    const ssize_t wrote = ::send(fd, front.data() + offset_, want, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Send::Partial;
      return Send::Failed;
    }
    const auto n = static_cast<std::size_t>(wrote);
    sent += n;
    bytes_ -= n;
    offset_ += n;
    // The front frame is popped only once all of it has gone out.
    if (offset_ == front.size()) {
      frames_.pop_front();
      offset_ = 0;
    }
  }
  // Partial is also the answer when the budget runs out with frames still waiting.
  return frames_.empty() ? Send::Drained : Send::Partial;
}

}  // namespace lumentide::plugin::editor_wire
