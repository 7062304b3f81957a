/*
 * Maps each error kind to a name and a message prefix; Error::text joins the prefix and the
 * message.
 */
#include "lumencore/error.hpp"

namespace lumencore {

std::string_view kind_name(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::InvalidFormat: return "InvalidFormat";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::InvalidArgument: return "InvalidArgument";
  }
  // A value outside the three listed kinds falls back to the InvalidArgument strings, here and in
  // kind_prefix.
  return "InvalidArgument";
}

std::string_view kind_prefix(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::InvalidFormat: return "invalid format: ";
    case ErrorKind::Unsupported: return "unsupported: ";
    case ErrorKind::InvalidArgument: return "invalid argument: ";
  }
  return "invalid argument: ";
}

std::string Error::text() const {
  std::string out(kind_prefix(kind));
  out += message;
  return out;
}

}  // namespace lumencore
