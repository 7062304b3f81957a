// Editor page messages: each line of the input is one message text, handled in
// order against one editor and one shared state. Nothing may crash or hang, and
// reading long strings in place reads what the ordinary reader reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lumentide/json_reader.hpp"
#include "lumentide/protocol.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/shared_state.hpp"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  auto shared = lumentide::new_shared_state();
  lumentide::EditorSync sync;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view message = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto ordinary = lumentide::parse_json_bounded(message);
    auto in_place = lumentide::parse_json_in_place(message);
    if (ordinary.has_value() != in_place.has_value()) std::abort();
    if (ordinary) {
      in_place->restore(in_place->value);
      if (in_place->value != *ordinary) std::abort();
    }
    for (const auto& action : lumentide::handle_message(sync, *shared, message)) {
      // Every reply must be JSON the page can read.
      if (const auto* send = std::get_if<lumentide::SendAction>(&action)) {
        if (!nlohmann::json::accept(send->json)) std::abort();
      } else if (const auto* pick = std::get_if<lumentide::PickAction>(&action)) {
        if (!nlohmann::json::accept(lumentide::picked_message(pick->id, {}))) std::abort();
      } else if (const auto* zoom = std::get_if<lumentide::ZoomAction>(&action)) {
        if (!(zoom->scale >= 0.5 && zoom->scale <= 2.0)) std::abort();
      }
    }
  }
  return 0;
}
