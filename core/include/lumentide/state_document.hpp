#pragma once
// The text of the saved-state document, without the locking of the table state.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "lumentide/param_store.hpp"
#include "lumentide/saved_document.hpp"
#include "lumentide/table_data.hpp"

namespace lumentide {

// An id as its "params" key: decimal digits, no sign, no leading zeros.
std::string param_key_text(std::uint32_t id);

// {"version":1,"params":{...},"table":{...}}: compact, "params" keys in byte
// order with the values in their shortest 32-bit form, "table" (left out when
// `table` is null) with "name", "frameSize", "rows", "layers" and base64 "data".
std::string write_state_document(const std::array<std::pair<std::uint32_t, float>, PARAM_COUNT>& values,
                                 const TableData* table);

// Sets every "params" entry whose key names a parameter, in key byte order,
// with set_param (clamped, whole for Choice and Integer rows). Others are skipped.
void apply_saved_params(ParamStore& store, const SavedDocument& doc);

}  // namespace lumentide
