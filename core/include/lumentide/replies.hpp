#pragma once
// The plug-in's messages to the editor page, each one compact JSON text:
// object members in ascending byte order of their names (nested ones too),
// 32-bit floats widened to 64 bits in their shortest form, null for values
// that are not finite, sample data and file bytes as base64.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lumensynth/settings.hpp"
#include "lumentide/json_writer.hpp"
#include "lumentide/param_store.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide/table_data.hpp"

namespace lumentide {

struct EditorSync;

// One file picked in the page's native dialog.
struct PickedFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The synth settings and the positions (ids 1, 2, 3) as they are now.
struct SynthAndPosition {
  lumensynth::Settings settings;
  std::array<float, 3> position{};
};
SynthAndPosition synth_and_position(const ParamStore& store);

// {"data":"<base64>","frameSize":N,"layers":N,"rows":N}
void append_table_json(JsonWriter& out, const TableData& table);
std::string table_json(const TableData& table);

// {"message":"...","type":"error"}
std::string error_message(std::string_view text);

// {"files":[{"data":"<base64>","name":"..."}...],"id":<id as sent>,"type":"picked"}.
// A cancelled dialog gives an empty list.
std::string picked_message(const nlohmann::json& id, std::span<const PickedFile> files);
std::string picked_files_json(std::span<const PickedFile> files);

// {"name":"...","table":{...},"type":"table"} for a copy of the stored table.
std::string table_message_for(const TableData& table);

// {"name":...,"position":[x,y,z],"synth":{...},"table":{...},"type":"init"}
std::string init_message_for(const TableData& table, const SynthAndPosition& now);

// {"position":[x,y,z],"synth":{...},"type":"params"}
std::string params_message(const SynthAndPosition& now);

// The "live" reply for display values of the last finished block (LiveValues:
// shared_state.hpp):
// {"mod":{"cc":[..],"env":..,"env2":..,"key":..,"lfo":[..],"pressure":..,"vel":..,"wheel":..},
//  "position":[x,y,z] or null,"type":"live"}
std::string live_message(const LiveValues& live);
void append_live_message(std::string& out, const LiveValues& live);

// The "type" of a reply built here: its last member, since members come in
// byte order and "type" sorts after every other member name used. Empty for a
// text of another form.
std::string_view reply_type(std::string_view json);

// The "init" reply for the shared state. Reads the parameter generation before
// the values it sends and records it as the editor's seen generation.
std::string init_message(EditorSync& sync, SharedState& shared);

// The "table" reply for the stored table.
std::string table_message(SharedState& shared);

// Loads the file as the plug-in's table and answers with the "table" reply, or
// with the "error" reply carrying the failure text (the table is then unchanged).
std::string load_file_message(SharedState& shared, const std::string& path);

}  // namespace lumentide
