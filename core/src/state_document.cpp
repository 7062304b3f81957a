// The saved-state document's text and the application of a read document to
// the parameter store.
#include <algorithm>
#include <array>
#include <charconv>

#include "lumentide/base64.hpp"
#include "lumentide/json_writer.hpp"
#include "lumentide/state_document.hpp"

namespace lumentide {
namespace {

// Parameter rows ordered by the bytes of their decimal key text, so every written document lists
// its parameters in one fixed order.
struct KeyOrder {
  std::array<std::size_t, PARAM_COUNT> rows{};  // rows sorted by key text in byte order
  std::array<std::string, PARAM_COUNT> keys{};  // the key text per row
};

const KeyOrder& key_order() {
  static const KeyOrder order = [] {
    KeyOrder o;
    for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
      o.keys[i] = param_key_text(PARAM_ROWS[i].id);
      o.rows[i] = i;
    }
    // The sort is on text, so id 10 sorts before id 9. stable_sort keeps table order for equal
    // keys. The function-local static is built once, on first use.
    std::stable_sort(o.rows.begin(), o.rows.end(), [&](std::size_t a, std::size_t b) { return o.keys[a] < o.keys[b]; });
    return o;
  }();
  return order;
}

}  // namespace

std::string param_key_text(std::uint32_t id) {
  char buf[16];
  // Sixteen bytes hold the at most ten decimal digits of any 32-bit id.
  const auto r = std::to_chars(buf, buf + sizeof buf, id);
  return std::string(buf, r.ptr);
}

std::string write_state_document(const std::array<std::pair<std::uint32_t, float>, PARAM_COUNT>& values,
                                 const TableData* table) {
  const KeyOrder& order = key_order();
  std::string out;
  // A size estimate: a base amount, 16 bytes per parameter and, with a table, its name plus the
  // base64 of four bytes per sample.
  out.reserve(64 + PARAM_COUNT * 16 +
              (table != nullptr ? 128 + table->name.size() + base64_length(table->data.size() * 4) : 0));
  JsonWriter w(out);
  w.begin_object().key("version").u64(1).key("params").begin_object();
  for (const std::size_t row : order.rows) w.runtime_key(order.keys[row]).f32_shortest(values[row].second);
  w.end_object();
  if (table != nullptr) {
    w.key("table").begin_object().key("name").string(table->name);
    w.key("frameSize").u64(table->frame_size).key("rows").u64(table->rows).key("layers").u64(table->layers);
    w.key("data").samples_base64(table->data).end_object();
  }
  w.end_object();
  return out;
}

void apply_saved_params(ParamStore& store, const SavedDocument& doc) {
  for (const auto& [key, value] : doc.params) {
    const auto id = param_id_from_key(key);
    // Keys that are not ids, and ids with no parameter row, are skipped, so unknown entries in a
    // saved document are ignored.
    if (!id) continue;
    const auto index = param_index(*id);
    if (!index) continue;
    store.set_param(*index, value);
  }
}

}  // namespace lumentide
