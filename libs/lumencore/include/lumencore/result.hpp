#pragma once
// Result<T, E>: either a value or an error, the one result type of every layer.
// Errors travel as values; nothing here throws. Each layer picks its error:
// the library error (Error, the default), a page operation's error (OpError),
// a text shown to the user (the plug-in core), a log line with its severity
// (the CLAP shell).

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include "lumencore/error.hpp"

namespace lumencore {

/// The value of a result that carries none.
struct Done {
  friend bool operator==(Done, Done) = default;
};

template <class T, class E = Error>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cvref_t<T>, std::remove_cvref_t<E>>,
                "a result's value and error must differ");

 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design
  /// Any other error that converts to E (a library error into an OpError).
  template <class F, std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, E> &&
                                          !std::is_same_v<std::remove_cvref_t<F>, Result> &&
                                          std::is_convertible_v<F, E> && !std::is_convertible_v<F, T>,
                                      int> = 0>
  Result(F&& error) : state_(std::in_place_index<1>, E(std::forward<F>(error))) {}  // NOLINT: implicit by design

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  /// The value. Asking a failed result for its value is a programming error and aborts.
  T& value() & {
    check(ok());
    return *std::get_if<0>(&state_);
  }
  const T& value() const& {
    check(ok());
    return *std::get_if<0>(&state_);
  }
  T&& value() && {
    check(ok());
    return std::move(*std::get_if<0>(&state_));
  }

  /// The error. Asking a successful result for its error is a programming error and aborts.
  const E& error() const& {
    check(!ok());
    return *std::get_if<1>(&state_);
  }
  E&& error() && {
    check(!ok());
    return std::move(*std::get_if<1>(&state_));
  }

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
  std::variant<T, E> state_;
};

}  // namespace lumencore
