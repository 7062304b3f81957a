// Saved-state documents from an untrusted host project: decoding must refuse
// or apply, never crash; whatever decodes must survive a second round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lumentide/shared_state.hpp"
#include "lumentide/state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
