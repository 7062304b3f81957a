// The replies that read the shared state: copies are made under the locks the
// table state takes, and formatted after they are released.
#include "lumentide/loader.hpp"
#include "lumentide/protocol.hpp"
#include "lumentide/replies.hpp"

namespace lumentide {

std::string init_message(EditorSync& sync, SharedState& shared) {
  // The generation is read before the values it covers: a change that lands
  // while the reply is built moves the generation past the one recorded here,
  // so the next "tick" sends it.
  const std::uint32_t generation = shared.params.generation();
  const std::uint32_t outside = shared.params.outside_changes();
  const TableData copy = shared.table.copy_data();
  const SynthAndPosition now = synth_and_position(shared.params);
  sync.seen_generation = generation;
  sync.seen_outside_changes = outside;
  return init_message_for(copy, now);
}

std::string table_message(SharedState& shared) { return table_message_for(shared.table.copy_data()); }

std::string load_file_message(SharedState& shared, const std::string& path) {
  auto loaded = load_table_file(path);
  if (!loaded.ok()) return error_message(loaded.error());
  const Status installed = shared.table.set_table(std::move(loaded).value());
  if (!installed.ok()) return error_message(installed.error());
  return table_message(shared);
}

}  // namespace lumentide
