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

struct KeyOrder {
  std::array<std::size_t, PARAM_COUNT> rows{};        // rows sorted by key text in byte order
  std::array<std::string, PARAM_COUNT> key_texts{};  // "\"<id>\":" per row
};

const KeyOrder& key_order() {
  static const KeyOrder order = [] {
    KeyOrder o;
    std::array<std::string, PARAM_COUNT> keys;
    for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
      keys[i] = param_key_text(PARAM_SPECS[i].id);
      o.key_texts[i] = "\"" + keys[i] + "\":";
      o.rows[i] = i;
    }
    std::stable_sort(o.rows.begin(), o.rows.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return o;
  }();
  return order;
}

}  // namespace

std::string param_key_text(std::uint32_t id) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, id);
  return std::string(buf, r.ptr);
}

std::string write_state_document(const std::array<std::pair<std::uint32_t, float>, PARAM_COUNT>& values,
                                 const TableData* table) {
  const KeyOrder& order = key_order();
  std::string out;
  out.reserve(64 + PARAM_COUNT * 16 + (table != nullptr ? 128 + table->name.size() + base64_length(table->data.size() * 4) : 0));
  out.append("{\"version\":1,\"params\":{");
  for (std::size_t k = 0; k < PARAM_COUNT; ++k) {
    const std::size_t row = order.rows[k];
    if (k != 0) out.push_back(',');
    out.append(order.key_texts[row]);
    append_f32_shortest(out, values[row].second);
  }
  out.push_back('}');
  if (table != nullptr) {
    out.append(",\"table\":{\"name\":");
    append_json_string(out, table->name);
    out.append(",\"frameSize\":");
    append_u64(out, table->frame_size);
    out.append(",\"rows\":");
    append_u64(out, table->rows);
    out.append(",\"layers\":");
    append_u64(out, table->layers);
    out.append(",\"data\":\"");
    append_samples_base64(out, table->data);
    out.append("\"}");
  }
  out.push_back('}');
  return out;
}

void apply_saved_params(ParamStore& store, const SavedDocument& doc) {
  for (const auto& [key, value] : doc.params) {
    const auto id = param_id_from_key(key);
    if (!id) continue;
    const auto index = param_index(*id);
    if (!index) continue;
    store.set_param(*index, value);
  }
}

}  // namespace lumentide
