/*
 * Converts an instance's state to and from its saved document. Encoding copies the parameter
 * values and the stored table. Decoding applies the saved parameters first and then installs any
 * saved table through the table slots.
 */
#include "lumentide/state.hpp"

#include "lumentide/size_budget.hpp"
#include "lumentide/state_document.hpp"

namespace lumentide {

std::string encode_state(const ParamStore& params, TableSlots& table) {
  const auto values = params.param_values();
  const TableData copy = table.copy_data();
  return write_state_document(values, &copy);
}

Status decode_state(std::string_view bytes, ParamStore& params, TableSlots& table) {
  auto read = read_saved_document(bytes);
  if (!read.ok()) return failure("Unreadable plugin state: " + read.error());
  SavedDocument& doc = read.value();
  apply_saved_params(params, doc);
  // A document without a table leaves the current table as it is, after its parameters have been
  // applied.
  if (!doc.table) return success();
  SavedTable& saved = *doc.table;
  if (saved.too_large) return failure(kTableTooLarge);
  TableData data;
  data.name = std::move(saved.name);
  data.frame_size = saved.frame_size;
  data.rows = saved.rows;
  data.layers = saved.layers;
  data.data = std::move(saved.data);
  return table.set_table(std::move(data));
}

}  // namespace lumentide
