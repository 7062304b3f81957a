#include "lumencore/error.hpp"

namespace lumencore {

std::string_view kindName(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::InvalidFormat: return "InvalidFormat";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::InvalidArgument: return "InvalidArgument";
  }
  return "InvalidArgument";
}

std::string_view kindPrefix(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::InvalidFormat: return "invalid format: ";
    case ErrorKind::Unsupported: return "unsupported: ";
    case ErrorKind::InvalidArgument: return "invalid argument: ";
  }
  return "invalid argument: ";
}

std::string Error::text() const {
  std::string out(kindPrefix(kind));
  out += message;
  return out;
}

}  // namespace lumencore
