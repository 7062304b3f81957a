#pragma once
// The plug-in's saved state: every parameter value and the stored wavetable as
// one compact JSON document. Main thread (the host's state save and load).

#include <optional>
#include <string>
#include <string_view>

#include "lumentide/param_store.hpp"
#include "lumentide/table_state.hpp"

namespace lumentide {

// The document's bytes (UTF-8, no byte-order mark, no trailing line break).
// Holds the stored table's lock only while copying the table. Cannot fail.
std::string encode_state(const ParamStore& params, TableSlots& table);

// Reads a document back.
// - Text that is not a document: "Unreadable plugin state: " and the reader's
//   description; nothing changed.
// - Otherwise the named parameters are set (clamped) and the table, when
//   present, replaces the stored one; a table that does not fit its grid gives
//   "That table's frames don't fit its shape." with the parameters applied,
//   and one over the size budget kTableTooLarge (its samples are not even
//   decoded), also with the parameters applied.
Status decode_state(std::string_view bytes, ParamStore& params, TableSlots& table);

}  // namespace lumentide
