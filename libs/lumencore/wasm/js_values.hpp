#pragma once
// Moving values between script and module memory for the page binding.
//
// Every operation copies its inputs in and its result out (a new typed array
// the caller owns) and keeps nothing between calls. A failure is returned to
// the script wrapper as a string, which it throws as an Error; so C++ frames
// always unwind normally and no memory is left behind by a failed call.

#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lumencore/op_result.hpp"
#include "lumencore/result.hpp"

namespace lumencore::wasm {

using emscripten::val;

/// A script array copied into module memory.
template <class T>
class Copied {
 public:
  Copied() = default;
  Copied(std::unique_ptr<T[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}
  std::span<const T> span() const { return {data_.get(), size_}; }
  operator std::span<const T>() const { return span(); }  // NOLINT: implicit by design

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

/// The text returned when module memory cannot hold an input.
inline constexpr const char* kOutOfMemory = "invalid argument: input is too large for the module's memory";

/// Largest input an operation takes: 512 MiB of floats, 256 MiB of bytes.
/// Results and transform lengths are bounded separately.
template <class T>
inline constexpr std::size_t kMaxInputValues = sizeof(T) == 1 ? std::size_t{1} << 28 : std::size_t{1} << 27;

/// Longest sequence the module transforms at once. A transform's spectrum,
/// plan and scratch grow with its length, and past about 2^25 samples they no
/// longer fit the 2 GiB of memory: the failed allocation would abort the
/// module. Frames longer than this are refused instead.
inline constexpr std::size_t kMaxTransformLength = std::size_t{1} << 20;

/// Longest frame the attributes take: Fold and Drive transform eight times its length.
inline constexpr std::size_t kMaxAttributeInput = kMaxTransformLength / 8;

/// The refusal of a frame (or window) of `length` samples when it exceeds `limit`, or nothing.
inline std::optional<val> frame_too_long(std::uint64_t length, std::size_t limit = kMaxTransformLength,
                                         const char* what = "frame") {
  if (length <= limit) return std::nullopt;
  return val(
      Error::invalid_argument(std::string(what) + " of " + std::to_string(length) + " samples is too long").text());
}

/// The refusal of a script array longer than `limit` values, before it is
/// copied (arrays too long for any input get the out-of-memory text), or nothing.
inline std::optional<val> script_frame_too_long(const val& array, std::size_t limit) {
  const double length = array["length"].as<double>();
  if (!(length > static_cast<double>(limit))) return std::nullopt;
  if (length > static_cast<double>(kMaxInputValues<float>)) return val(kOutOfMemory);
  return frame_too_long(static_cast<std::size_t>(length), limit);
}

/// Copies a typed array (or array-like of numbers) into module memory; nothing
/// when it is too large or the memory cannot grow to hold it.
template <class T>
std::optional<Copied<T>> copy_in(const val& array) {
  const double length = array["length"].as<double>();
  if (!(length >= 0.0) || length > static_cast<double>(kMaxInputValues<T>)) return std::nullopt;
  const auto size = static_cast<std::size_t>(length);
  if (size == 0) return Copied<T>{};
  std::unique_ptr<T[]> data(new (std::nothrow) T[size]);
  if (!data) return std::nullopt;
  val(emscripten::typed_memory_view(size, data.get())).call<void>("set", array);
  return Copied<T>{std::move(data), size};
}

/// A new Float32Array / Uint8Array holding a copy of the values.
inline val float_array(std::span<const float> values) {
  return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}
inline val byte_array(std::span<const std::uint8_t> values) {
  return val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice");
}

/// The failure as the script wrapper receives it: a string.
inline val failure(const Error& error) { return val(error.text()); }
inline val failure(const OpError& error) { return val(error.text()); }

inline val floats_or_failure(const Result<std::vector<float>>& r) { return r ? float_array(*r) : failure(r.error()); }
inline val floats_or_failure(const OpResult<std::vector<float>>& r) { return r ? float_array(*r) : failure(r.error()); }

}  // namespace lumencore::wasm

// Declares `name` as a span over a copy of the script array `source`, or
// returns the out-of-memory failure from the enclosing function.
#define LT_COPY_FLOATS(name, source)         \
  auto name##Copy = copy_in<float>(source);  \
  if (!name##Copy) return val(kOutOfMemory); \
  const std::span<const float> name = name##Copy->span()

// As LT_COPY_FLOATS, for a frame that the operation transforms: longer frames
// than `limit` are refused before they are copied.
#define LT_COPY_FRAME(name, source, limit)                                  \
  if (auto refusal = script_frame_too_long(source, limit)) return *refusal; \
  LT_COPY_FLOATS(name, source)

#define LT_COPY_BYTES(name, source)                \
  auto name##Copy = copy_in<std::uint8_t>(source); \
  if (!name##Copy) return val(kOutOfMemory);       \
  const std::span<const std::uint8_t> name = name##Copy->span()
