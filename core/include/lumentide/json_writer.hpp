#pragma once
// Compact JSON text writing with the exact number layouts the plug-in needs.
//
// Two float layouts exist:
//  - saved-state floats: a 32-bit value in the shortest decimal that reads back
//    as the same 32-bit value;
//  - message floats: a 32-bit value widened exactly to 64 bits, in the shortest
//    decimal that reads back as that 64-bit value (null when not finite).
// Both use plain notation with at least one fraction digit (0.0, 0.005, 2000.0)
// for magnitudes from 1e-6 up to (not including) 1e13 resp. 1e16, and exponent
// notation otherwise (1e-7, 1.5e20).

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumentide {

// Saved-state layout of a 32-bit float. Non-finite values are written as null.
void append_f32_shortest(std::string& out, float value);
// Message layout of a 64-bit float; non-finite values are written as null.
void append_f64_shortest(std::string& out, double value);
void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);
// A JSON string: quotation mark, reverse solidus and U+0000..U+001F escaped,
// every other character copied as UTF-8. Text that is not valid UTF-8 (a file
// name from the system, say) has each invalid part replaced by U+FFFD, so the
// result is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// Writes a parsed value compactly: object members in ascending byte order of
// their names (nlohmann's object map keeps them so), floats in the message
// layout, null for non-finite floats.
void append_json_value(std::string& out, const nlohmann::json& value);
std::string write_json_value(const nlohmann::json& value);

}  // namespace lumentide
