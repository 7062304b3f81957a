// The host's side of the editor bridge: what a host does to the plug-in while
// its editor is open (parameter changes, notes, audio blocks, state saves),
// as input lines, so that page tests can see the page and the sound together.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumentide/engine.hpp"
#include "lumentide/shared_state.hpp"

namespace lumentide::plugin::bridge {

// Lines it takes (one answer line each where noted):
//   @param <id> <value>      the host sets a parameter (as automation does)
//   @note on <key> [<vel>]   a host note on (velocity 0..1, default 0.8)
//   @note off <key>          a host note off
//   @audio <samples>         renders that many samples at 48 kHz in blocks of
//                            256, playing the editor's notes as process does;
//                            answers @audio {"data":"<base64 float32>","peak":P}
//   @state                   answers @state <the saved-state document>
class HostSide {
 public:
  explicit HostSide(std::shared_ptr<SharedState> shared);
  // The answer line, or none; `handled` tells whether the line was a host command.
  std::optional<std::string> handle(const std::string& line, bool& handled);

 private:
  Engine& engine();

  struct HostNote {
    std::uint8_t key;
    float velocity;
    bool on;
  };

  std::shared_ptr<SharedState> shared_;
  std::unique_ptr<Engine> engine_;       // created at the first block, as at activation
  std::vector<HostNote> pending_notes_;  // host notes for the next block
};

}  // namespace lumentide::plugin::bridge
