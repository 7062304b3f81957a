// The reply texts built from copies of the state (no locks taken here).
#include "lumentide/base64.hpp"
#include "lumentide/json_writer.hpp"
#include "lumentide/param_settings.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/settings_writer.hpp"

namespace lumentide {
namespace {

// [a,b,c] with each float widened: positions, LFO and controller values.
void float_triple(JsonWriter& w, const std::array<float, 3>& p) {
  // Each float is written widened, so the three values are read back as JSON numbers. Keys across
  // this file are written in alphabetical order, which leaves "type" as the last member of every
  // reply; reply_type depends on that.
  w.begin_array().f32_widened(p[0]).f32_widened(p[1]).f32_widened(p[2]).end_array();
}

// Writes one object per file: the raw bytes as base64 under "data", then "name". An empty span
// gives [].
void picked_files(JsonWriter& w, std::span<const PickedFile> files) {
  w.begin_array();
  for (const PickedFile& file : files)
    w.begin_object().key("data").base64(file.bytes).key("name").string(file.name).end_object();
  w.end_array();
}

}  // namespace

// Takes the synth settings through settings_from_params, then the three positions by their fixed
// row indexes.
SynthAndPosition synth_and_position(const ParamStore& store) {
  SynthAndPosition now;
  now.settings = settings_from_params(store);
  now.position = {store.value(POSITION_X_INDEX), store.value(POSITION_Y_INDEX), store.value(POSITION_Z_INDEX)};
  return now;
}

// The samples are written as base64 text and the sizes as unsigned integers, keyed data,
// frameSize, layers, rows.
void append_table_json(JsonWriter& w, const TableData& table) {
  w.begin_object()
      .key("data")
      .samples_base64(table.data)
      .key("frameSize")
      .u64(table.frame_size)
      .key("layers")
      .u64(table.layers)
      .key("rows")
      .u64(table.rows)
      .end_object();
}

std::string table_json(const TableData& table) {
  std::string out;
  JsonWriter w(out);
  append_table_json(w, table);
  return out;
}

std::string error_message(std::string_view text) {
  std::string out;
  JsonWriter(out).begin_object().key("message").string(text).key("type").string("error").end_object();
  return out;
}

std::string picked_files_json(std::span<const PickedFile> files) {
  std::string out;
  JsonWriter w(out);
  picked_files(w, files);
  return out;
}

std::string picked_message(const nlohmann::json& id, std::span<const PickedFile> files) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("files");
  picked_files(w, files);
  w.key("id").value(id).key("type").string("picked").end_object();
  return out;
}

std::string table_message_for(const TableData& table) {
  std::string out;
  // The reserve covers the name and the base64 text of the samples, counted at 4 bytes per float.
  // The 64 is for the fixed keys and punctuation, so the string rarely has to grow while the table
  // is written.
  out.reserve(64 + table.name.size() + base64_length(table.data.size() * 4));
  JsonWriter w(out);
  w.begin_object().key("name").string(table.name).key("table");
  append_table_json(w, table);
  w.key("type").string("table").end_object();
  return out;
}

std::string init_message_for(const TableData& table, const SynthAndPosition& now) {
  std::string out;
  // The 2048 leaves room for the position and synth settings on top of the name and samples.
  out.reserve(2048 + table.name.size() + base64_length(table.data.size() * 4));
  JsonWriter w(out);
  w.begin_object().key("name").string(table.name).key("position");
  float_triple(w, now.position);
  w.key("synth");
  append_settings_json(w, now.settings);
  w.key("table");
  append_table_json(w, table);
  w.key("type").string("init").end_object();
  return out;
}

std::string params_message(const SynthAndPosition& now) {
  std::string out;
  out.reserve(2048);
  JsonWriter w(out);
  w.begin_object().key("position");
  float_triple(w, now.position);
  w.key("synth");
  append_settings_json(w, now.settings);
  w.key("type").string("params").end_object();
  return out;
}

// This appends to `out` without clearing it. The `mod` slots map as follows: 0–2 lfo, 3 env, 4
// env2, 5 vel, 6 wheel, 7 pressure, 8 key, 9–11 cc.
void append_live_message(std::string& out, const LiveValues& live) {
  const auto& m = live.mod;
  JsonWriter w(out);
  w.begin_object().key("mod").begin_object().key("cc");
  float_triple(w, {m[9], m[10], m[11]});
  w.key("env").f32_widened(m[3]).key("env2").f32_widened(m[4]).key("key").f32_widened(m[8]).key("lfo");
  float_triple(w, {m[0], m[1], m[2]});
  w.key("pressure").f32_widened(m[7]).key("vel").f32_widened(m[5]).key("wheel").f32_widened(m[6]).end_object();
  w.key("position");
  // A missing position is sent as JSON null, not omitted.
  if (live.position) {
    float_triple(w, *live.position);
  } else {
    w.null();
  }
  w.key("type").string("live").end_object();
}

std::string live_message(const LiveValues& live) {
  std::string out;
  out.reserve(320);
  append_live_message(out, live);
  return out;
}

// Returns the string value of a "type" member that ends the reply, or an empty view. For
// {"message":"x","type":"error"}, the last `"type":"` is preceded by ',', and the text between it
// and the closing `"}` is "error".
std::string_view reply_type(std::string_view json) {
  constexpr std::string_view kTypeMember = "\"type\":\"";
  // The text must hold at least the member text plus the closing quote and brace, and must end
  // with them.
  if (json.size() < kTypeMember.size() + 2 || !json.ends_with("\"}")) return {};
  const std::size_t at = json.rfind(kTypeMember);
  // The match must start a member, right after ',' or '{'.
  if (at == std::string_view::npos || at == 0 || (json[at - 1] != ',' && json[at - 1] != '{')) return {};
  const std::size_t start = at + kTypeMember.size();
  const std::string_view type = json.substr(start, json.size() - 2 - start);
  // A quote inside means the last member is not a plain string value closing the text, as with an
  // escaped quote in the type, so nothing is returned.
  if (type.find('"') != std::string_view::npos) return {};
  return type;
}

}  // namespace lumentide
