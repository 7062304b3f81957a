// The reply texts built from copies of the state (no locks taken here).
#include "lumentide/base64.hpp"
#include "lumentide/json_writer.hpp"
#include "lumentide/param_settings.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/settings_writer.hpp"

namespace lumentide {
namespace {

void append_f32_widened(std::string& out, float v) { append_f64_shortest(out, static_cast<double>(v)); }

// [a,b,c] with each float widened: positions, LFO and controller values.
void append_float_triple(std::string& out, const std::array<float, 3>& p) {
  out.push_back('[');
  append_f32_widened(out, p[0]);
  out.push_back(',');
  append_f32_widened(out, p[1]);
  out.push_back(',');
  append_f32_widened(out, p[2]);
  out.push_back(']');
}

}  // namespace

SynthAndPosition synth_and_position(const ParamStore& store) {
  SynthAndPosition now;
  now.settings = settings_from_params(store);
  now.position = {store.value(POSITION_X_INDEX), store.value(POSITION_Y_INDEX), store.value(POSITION_Z_INDEX)};
  return now;
}

void append_table_json(std::string& out, const TableData& table) {
  out.append("{\"data\":\"");
  append_samples_base64(out, table.data);
  out.append("\",\"frameSize\":");
  append_u64(out, table.frame_size);
  out.append(",\"layers\":");
  append_u64(out, table.layers);
  out.append(",\"rows\":");
  append_u64(out, table.rows);
  out.push_back('}');
}

std::string table_json(const TableData& table) {
  std::string out;
  append_table_json(out, table);
  return out;
}

std::string error_message(std::string_view text) {
  std::string out = "{\"message\":";
  append_json_string(out, text);
  out.append(",\"type\":\"error\"}");
  return out;
}

std::string picked_files_json(std::span<const PickedFile> files) {
  std::string out = "[";
  bool first = true;
  for (const PickedFile& file : files) {
    if (!first) out.push_back(',');
    first = false;
    out.append("{\"data\":\"");
    append_base64(out, file.bytes);
    out.append("\",\"name\":");
    append_json_string(out, file.name);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

std::string picked_message(const nlohmann::json& id, std::span<const PickedFile> files) {
  std::string out = "{\"files\":";
  out.append(picked_files_json(files));
  out.append(",\"id\":");
  append_json_value(out, id);
  out.append(",\"type\":\"picked\"}");
  return out;
}

std::string table_message_for(const TableData& table) {
  std::string out;
  out.reserve(64 + table.name.size() + base64_length(table.data.size() * 4));
  out.append("{\"name\":");
  append_json_string(out, table.name);
  out.append(",\"table\":");
  append_table_json(out, table);
  out.append(",\"type\":\"table\"}");
  return out;
}

std::string init_message_for(const TableData& table, const SynthAndPosition& now) {
  std::string out;
  out.reserve(2048 + table.name.size() + base64_length(table.data.size() * 4));
  out.append("{\"name\":");
  append_json_string(out, table.name);
  out.append(",\"position\":");
  append_float_triple(out, now.position);
  out.append(",\"synth\":");
  append_settings_json(out, now.settings);
  out.append(",\"table\":");
  append_table_json(out, table);
  out.append(",\"type\":\"init\"}");
  return out;
}

std::string params_message(const SynthAndPosition& now) {
  std::string out = "{\"position\":";
  append_float_triple(out, now.position);
  out.append(",\"synth\":");
  append_settings_json(out, now.settings);
  out.append(",\"type\":\"params\"}");
  return out;
}

void append_live_message(std::string& out, const LiveValues& live) {
  const auto& m = live.mod;
  auto member = [&](const char* name, float v) {
    out.append(name);
    append_f32_widened(out, v);
  };
  out.append("{\"mod\":{\"cc\":");
  append_float_triple(out, {m[9], m[10], m[11]});
  member(",\"env\":", m[3]);
  member(",\"env2\":", m[4]);
  member(",\"key\":", m[8]);
  out.append(",\"lfo\":");
  append_float_triple(out, {m[0], m[1], m[2]});
  member(",\"pressure\":", m[7]);
  member(",\"vel\":", m[5]);
  member(",\"wheel\":", m[6]);
  out.append("},\"position\":");
  if (live.position) {
    append_float_triple(out, *live.position);
  } else {
    out.append("null");
  }
  out.append(",\"type\":\"live\"}");
}

std::string live_message(const LiveValues& live) {
  std::string out;
  out.reserve(320);
  append_live_message(out, live);
  return out;
}

std::string_view reply_type(std::string_view json) {
  constexpr std::string_view kTypeMember = "\"type\":\"";
  if (json.size() < kTypeMember.size() + 2 || !json.ends_with("\"}")) return {};
  const std::size_t at = json.rfind(kTypeMember);
  if (at == std::string_view::npos || at == 0 || (json[at - 1] != ',' && json[at - 1] != '{')) return {};
  const std::size_t start = at + kTypeMember.size();
  const std::string_view type = json.substr(start, json.size() - 2 - start);
  if (type.find('"') != std::string_view::npos) return {};
  return type;
}

}  // namespace lumentide
