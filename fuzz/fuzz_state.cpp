// Saved-state documents from an untrusted host project: decoding must refuse
// or apply, never crash; whatever decodes must survive a second round trip,
// and reading long strings in place reads what the ordinary reader reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lumentide/saved_document.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide/state.hpp"

namespace {

// Bit for bit: samples decoded from base64 may be NaNs.
bool same_table(const lumentide::SavedTable& a, const lumentide::SavedTable& b) {
  return a.name == b.name && a.frame_size == b.frame_size && a.rows == b.rows && a.layers == b.layers &&
         a.too_large == b.too_large && a.data.size() == b.data.size() &&
         (a.data.empty() || std::memcmp(a.data.data(), b.data.data(), a.data.size() * sizeof(float)) == 0);
}

bool same_document(const lumentide::SavedDocument& a, const lumentide::SavedDocument& b) {
  if (a.version != b.version || a.params.size() != b.params.size()) return false;
  for (auto x = a.params.begin(), y = b.params.begin(); x != a.params.end(); ++x, ++y) {
    if (x->first != y->first || std::memcmp(&x->second, &y->second, sizeof(float)) != 0) return false;
  }
  if (a.table.has_value() != b.table.has_value()) return false;
  return !a.table.has_value() || same_table(*a.table, *b.table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = lumentide::read_saved_document(bytes);
  const auto ordinary = lumentide::read_saved_document_ordinary(bytes);
  if (read.ok() != ordinary.ok()) std::abort();
  if (read.ok() ? !same_document(read.value(), ordinary.value()) : read.error() != ordinary.error()) std::abort();

  auto shared = lumentide::new_shared_state();
  const lumentide::Status loaded = lumentide::decode_state(bytes, shared->params, shared->table);
  if (!loaded.ok()) {
    if (loaded.error().empty()) std::abort();
    return 0;
  }
  const std::string saved = lumentide::encode_state(shared->params, shared->table);
  auto again = lumentide::new_shared_state();
  if (!lumentide::decode_state(saved, again->params, again->table).ok()) std::abort();
  if (lumentide::encode_state(again->params, again->table) != saved) std::abort();
  return 0;
}
