#pragma once
// The saved-state document read back from its JSON text, before anything of
// the plug-in's state is touched.
//
// Accepted form: an object with "version" (integer 0..4294967295), "params"
// (object of numbers) and optionally "table" (null or a table record), other
// members skipped, none of the three given twice; or an array
// [version, params] / [version, params, table]. A table record is an object
// with "name", "frameSize", "rows", "layers", "data" (all required) or an
// array of exactly these five; "data" is base64 of little-endian 32-bit floats.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumencore/result.hpp"

namespace lumentide {

struct SavedTable {
  std::string name;
  std::uint64_t frame_size = 0;
  std::uint64_t rows = 0;
  std::uint64_t layers = 0;
  std::vector<float> data;
  // "data" holds more samples than a table may: it was not decoded (`data` is empty).
  bool too_large = false;
};

struct SavedDocument {
  std::uint32_t version = 0;
  // Key text -> value as the nearest 32-bit float; byte order of the keys; the
  // last of duplicated keys counts.
  std::map<std::string, float> params;
  std::optional<SavedTable> table;
};

// The document, or the reader's description of the fault (with line and column).
lumencore::Result<SavedDocument, std::string> read_saved_document(std::string_view text);

// The same reading without the fast path that takes long strings in place:
// what `read_saved_document` must agree with (for checks and fuzzing).
lumencore::Result<SavedDocument, std::string> read_saved_document_ordinary(std::string_view text);

// A "params" key as a parameter id: ASCII digits with an optional leading "+",
// leading zeros allowed, at most 4294967295. None for anything else.
std::optional<std::uint32_t> param_id_from_key(std::string_view key);

// A JSON number's text as the nearest 32-bit float (beyond the range: an infinity).
float f32_from_number_text(std::string_view text);

}  // namespace lumentide
