// Parameter values as text and back, for the host's value display and typing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lumentide/params.hpp"

namespace lumentide {

// The display text of a value on a row: a label for Choice rows, "5 ms" /
// "1.50 s" for times, "440.00 Hz" / "2.00 kHz" for frequencies, "+6.00 st" for
// pitch depths, "CC 16" for controller numbers and "80%" / "+25%" otherwise.
// Never fails; any float, infinities and NaN included, gives a defined text.
std::string param_value_to_text(const ParamRow& row, float value);

// The value a typed text (UTF-8) gives on a row, or none. Never NaN.
std::optional<float> param_text_to_value(const ParamRow& row, std::string_view text);

// The common number reader: trims white space, drops trailing letters and "%",
// trims again, and reads a plain decimal number. None when that fails.
std::optional<float> parse_value_text(std::string_view text);

}  // namespace lumentide
