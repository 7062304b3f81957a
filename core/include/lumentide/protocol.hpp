#pragma once
// The native side of the editor message protocol: one text that the page
// posted goes in, the actions the editor host carries out (in order) come out.
// Malformed messages are ignored without an answer.
//
// Main thread only, one message at a time.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumentide {

struct SharedState;

// Per-editor protocol state; one per open editor window, kept by the editor host.
struct EditorSync {
  // The parameter generation this editor last saw (0 when created).
  std::uint32_t seen_generation = 0;
  // The store's count of outside (host or state-load) changes at that look.
  std::uint32_t seen_outside_changes = 0;
  // Keys this editor's page has started and not released.
  std::bitset<256> held_notes;
  // The positions (ids 1, 2, 3) as they were before a preview first moved
  // them, and the value the page last gave each during it: when the page goes
  // while its preview plays, a position nobody else has moved since goes back.
  std::array<std::optional<float>, 3> before_preview{};
  std::array<float, 3> set_in_preview{};
};

// Post this JSON text into the page.
struct SendAction {
  std::string json;
  friend bool operator==(const SendAction&, const SendAction&) = default;
};
// Show a native open-file dialog for the page and answer with "picked".
struct PickAction {
  std::vector<std::string> extensions;  // lower-case, without the dot, as sent; empty: no filter
  nlohmann::json id;                    // copied unchanged from the request (null when absent)
  bool multiple = false;
  friend bool operator==(const PickAction&, const PickAction&) = default;
};
// Show the plug-in's own "Open a wavetable" dialog.
struct OpenAction {
  friend bool operator==(const OpenAction&, const OpenAction&) = default;
};
// Set the web view's zoom (0.5 to 2.0).
struct ZoomAction {
  double scale = 1.0;
  friend bool operator==(const ZoomAction&, const ZoomAction&) = default;
};

using EditorAction = std::variant<SendAction, PickAction, OpenAction, ZoomAction>;

// Handles one message text from the page.
//
// "table" and "frame" may carry "preview": true (a member older plug-ins
// ignore): the table or frame then plays without becoming the instrument's
// stored table, until the page sends its own table again or the editor's
// session ends.
std::vector<EditorAction> handle_message(EditorSync& sync, SharedState& shared, std::string_view text);

// The page's session with this editor ends (the editor closes, or a new page
// says "ready"): a preview it was playing stops, the positions it moved go
// back and the notes it still holds are released, so nothing it started
// outlives it.
void end_editor_session(EditorSync& sync, SharedState& shared);

// Field readers of the messages (exposed for tests and the fuzz entry point).
// A number of any form as the nearest 32-bit float.
std::optional<float> number_field(const nlohmann::json& object, const char* name);
// A whole number without fraction part, exponent or minus sign, 0..2^64-1.
std::optional<std::uint64_t> unsigned_field(const nlohmann::json& object, const char* name);
// The string elements of an array, in order; other elements skipped.
std::vector<std::string> string_array(const nlohmann::json& array);
// 1 for "position", 2 for "positionY", 3 for "positionZ"; exact comparison.
std::optional<std::uint32_t> position_param_id(std::string_view name);
// The samples of a samples field; none when not a string or not canonical base64.
std::optional<std::vector<float>> decode_samples(const nlohmann::json& value);

}  // namespace lumentide
