#pragma once
// OpResult<T>: the result of a table operation that the editor page calls.
// A failure is either the library error (shown with its kind prefix) or a
// plain text from the operation's own argument check (shown as it is).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

#include "lumencore/error.hpp"
#include "lumencore/result.hpp"

namespace lumencore {

/// A failure of an operation's own argument check, e.g. "frames must share a length".
struct PlainError {
  std::string message;
  friend bool operator==(const PlainError&, const PlainError&) = default;
};

/// Either kind of failure.
class OpError {
 public:
  OpError(Error error) : state_(std::move(error)) {}       // NOLINT: implicit by design
  OpError(PlainError error) : state_(std::move(error)) {}  // NOLINT: implicit by design

  /// True when this is the library error (with a kind), false for a plain text.
  bool is_library_error() const noexcept { return state_.index() == 0; }
  /// The library error; only valid when is_library_error().
  const Error& library_error() const {
    if (!is_library_error()) std::abort();
    return *std::get_if<0>(&state_);
  }
  /// The text the page shows: the library error's text form, or the plain text.
  std::string text() const { return is_library_error() ? std::get<0>(state_).text() : std::get<1>(state_).message; }

  friend bool operator==(const OpError&, const OpError&) = default;

 private:
  std::variant<Error, PlainError> state_;
};

/// The outcome of a page operation: its value or either kind of failure.
template <class T>
using OpResult = Result<T, OpError>;

/// Largest result, in samples, that an operation builds from caller-chosen sizes
/// (counts times frame sizes): 2^26 floats, 256 MiB.
inline constexpr std::uint64_t kMaxResultSamples = std::uint64_t{1} << 26;

/// count x size as a sample count, or the InvalidArgument error "result of
/// {count} x {size} samples is too large" when it exceeds kMaxResultSamples.
/// The product is computed without overflow.
Result<std::size_t> checked_result_size(std::uint64_t count, std::uint64_t size);

}  // namespace lumencore
