#pragma once
// Result<T>: either a value or the library error. Errors travel as values;
// the library throws nothing of its own.

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "lumencore/error.hpp"

namespace lumencore {

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cvref_t<T>, Error>, "Result<Error> is ambiguous");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  /// The value. Asking a failed result for its value is a programming error and aborts.
  T& value() & { check(ok()); return *std::get_if<0>(&state_); }
  const T& value() const& { check(ok()); return *std::get_if<0>(&state_); }
  T&& value() && { check(ok()); return std::move(*std::get_if<0>(&state_)); }

  /// The error. Asking a successful result for its error is a programming error and aborts.
  const Error& error() const& { check(!ok()); return *std::get_if<1>(&state_); }
  Error&& error() && { check(!ok()); return std::move(*std::get_if<1>(&state_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  /// The value, or `fallback` when the result is an error.
  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  static void check(bool condition) {
    if (!condition) std::abort();
  }
  std::variant<T, Error> state_;
};

}  // namespace lumencore
