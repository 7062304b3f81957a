#pragma once
// The library error: the one error value every fallible library operation returns.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumencore {

/// What went wrong, in three kinds. The numbers are stable (the page binding relies on them).
enum class ErrorKind : std::uint8_t {
  InvalidFormat = 0,    ///< the input bytes are not what they claim to be
  Unsupported = 1,      ///< well-formed input of a kind the library does not handle
  InvalidArgument = 2,  ///< a caller passed values that break an operation's preconditions
};

/// Debugging form of a kind: "InvalidFormat", "Unsupported" or "InvalidArgument".
std::string_view kind_name(ErrorKind kind) noexcept;

/// Prefix of a kind's text form: "invalid format: ", "unsupported: " or "invalid argument: ".
std::string_view kind_prefix(ErrorKind kind) noexcept;

/// A kind plus a short English message. The message never repeats the kind and
/// never names a file.
struct Error {
  ErrorKind kind = ErrorKind::InvalidArgument;
  std::string message;

  static Error invalid_format(std::string message) { return {ErrorKind::InvalidFormat, std::move(message)}; }
  static Error unsupported(std::string message) { return {ErrorKind::Unsupported, std::move(message)}; }
  static Error invalid_argument(std::string message) { return {ErrorKind::InvalidArgument, std::move(message)}; }

  /// The text form: the kind's prefix followed by the message,
  /// e.g. "invalid format: missing data chunk".
  std::string text() const;

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace lumencore
