// Typed parameter values from the host: any bytes on any row. The reader must
// never crash or answer NaN, and every float must have a display text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lumentide/param_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const lumentide::ParamRow& row = lumentide::PARAM_ROWS[data[0] % lumentide::PARAM_COUNT];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (const auto v = lumentide::param_text_to_value(row, text); v && std::isnan(*v)) std::abort();
  (void)lumentide::parse_value_text(text);
  if (size >= 5) {
    float f = 0.0f;
    std::memcpy(&f, data + 1, sizeof f);
    if (lumentide::param_value_to_text(row, f).empty()) std::abort();
  }
  return 0;
}
