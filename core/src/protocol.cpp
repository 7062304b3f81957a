#include "lumentide/protocol.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lumentide/base64.hpp"
#include "lumentide/json_reader.hpp"
#include "lumentide/param_settings.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide/size_budget.hpp"

namespace lumentide {
namespace {

using json = nlohmann::json;

const json* member(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Any JSON number as a 64-bit float.
std::optional<double> number_as_double(const json* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  if (v->is_number_unsigned()) return static_cast<double>(v->get<std::uint64_t>());
  if (v->is_number_integer()) return static_cast<double>(v->get<std::int64_t>());
  return v->get<double>();
}

float f32_from_double(double d) {
  // From the midpoint between the largest float and 2^128 on, the nearest
  // float is an infinity; below it, the largest float.
  constexpr double FLOAT_OVERFLOW = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (std::fabs(d) >= FLOAT_OVERFLOW) {
    return d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  constexpr double FLOAT_MAX = static_cast<double>(std::numeric_limits<float>::max());
  if (std::fabs(d) > FLOAT_MAX) return d < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

// The note number of a "noteOn"/"noteOff": clamped to 0..255, truncated toward zero.
std::uint8_t note_key(double note) {
  const double clamped = std::min(255.0, std::max(0.0, note));
  return static_cast<std::uint8_t>(clamped);
}

void handle_tick(EditorSync& sync, SharedState& shared, std::vector<EditorAction>& actions) {
  actions.emplace_back(SendAction{live_message(live_snapshot(shared))});
  const std::uint32_t generation = shared.params.generation();
  if (generation == sync.seen_generation) return;
  sync.seen_generation = generation;
  // Loaded after the generation: covers every outside change it announces.
  const std::uint32_t outside = shared.params.outside_changes();
  const bool outside_since_last_look = outside != sync.seen_outside_changes;
  sync.seen_outside_changes = outside;
  // The newest change came from somewhere else than the editor, or the host
  // changed something since the editor last looked, even if the editor changed
  // something after it: the page must not keep (and send back) a value that
  // the host has replaced.
  if (generation != shared.params.editor_generation() || outside_since_last_look) {
    actions.emplace_back(SendAction{params_message(synth_and_position(shared.params))});
  }
}

// True when a "table" or "frame" is a dialog's preview, to play but not to keep.
bool is_preview(const json& msg) {
  const json* preview = member(msg, "preview");
  return preview != nullptr && preview->is_boolean() && preview->get<bool>();
}

// A page message, and the characters of its "data" member when that is a long
// string left in the message's text (the samples of "table" and "frame" are
// decoded from the text itself, never copied into a string value).
struct PageMessage {
  json value;
  std::optional<std::string_view> data_in_place;
};

// The text of the message's "data" member (a long string's characters in the
// message's text, or a JSON string's); none when it is missing or not a string.
std::optional<std::string_view> data_text(const PageMessage& msg) {
  if (msg.data_in_place) return msg.data_in_place;
  const json* data = member(msg.value, "data");
  if (data == nullptr || !data->is_string()) return std::nullopt;
  return std::string_view(data->get_ref<const std::string&>());
}

void handle_table(SharedState& shared, const PageMessage& page, std::vector<EditorAction>& actions) {
  const json& msg = page.value;
  const auto frame_size = unsigned_field(msg, "frameSize");
  const auto rows = unsigned_field(msg, "rows");
  const auto layers = unsigned_field(msg, "layers");
  const auto data = data_text(page);
  if (!frame_size || !rows || !layers || !data) return;
  // Over the size budget: refused from the text's length, before decoding it.
  if (!table_size_fits(base64_samples(*data))) {
    actions.emplace_back(SendAction{error_message(kTableTooLarge)});
    return;
  }
  auto samples = decode_samples_base64(*data);
  if (!samples) return;
  const Status s = is_preview(msg) ? shared.table.preview_table(*frame_size, *rows, *layers, std::move(*samples))
                                   : shared.table.replace_table_data(*frame_size, *rows, *layers, std::move(*samples));
  if (!s.ok()) actions.emplace_back(SendAction{error_message(s.error())});
}

void handle_frame(SharedState& shared, const PageMessage& page) {
  const json& msg = page.value;
  const auto index = unsigned_field(msg, "index");
  const auto data = data_text(page);
  if (!index || !data) return;
  const auto samples = decode_samples_base64(*data);
  if (!samples) return;
  // A frame that does not fit is dropped without a reply.
  if (is_preview(msg)) {
    (void)shared.table.preview_frame(*index, *samples);
  } else {
    (void)shared.table.set_frame(*index, *samples);
  }
}

void handle_param(EditorSync& sync, SharedState& shared, const json& msg) {
  const json* name = member(msg, "name");
  if (name == nullptr || !name->is_string()) return;
  const auto id = position_param_id(name->get_ref<const std::string&>());
  const auto value = number_field(msg, "value");
  if (!id || !value) return;
  const auto index = param_index(*id);
  if (!index) return;
  const std::size_t slot = *id - param_id::POSITION_X;
  if (shared.table.previewing() && !sync.before_preview[slot]) sync.before_preview[slot] = shared.params.value(*index);
  shared.params.set_param_notify(*index, *value);
  sync.set_in_preview[slot] = shared.params.value(*index);
}

// Puts back the positions a playing preview moved, unless the host (or a
// state load) has moved them since.
void restore_preview_positions(EditorSync& sync, SharedState& shared) {
  for (std::size_t slot = 0; slot < sync.before_preview.size(); ++slot) {
    const auto before = sync.before_preview[slot];
    const auto index = param_index(param_id::POSITION_X + static_cast<std::uint32_t>(slot));
    if (!before || !index) continue;
    if (shared.params.value(*index) == sync.set_in_preview[slot]) shared.params.set_param_notify(*index, *before);
  }
}

void handle_worklet(EditorSync& sync, SharedState& shared, const json& msg) {
  const json* inner = member(msg, "msg");
  if (inner == nullptr || !inner->is_object()) return;
  const json* type = member(*inner, "type");
  if (type == nullptr || !type->is_string()) return;
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "noteOn" || kind == "noteOff") {
    const auto note = number_as_double(member(*inner, "note"));
    if (!note) return;
    const std::uint8_t key = note_key(*note);
    if (kind == "noteOn") {
      const float velocity = number_field(*inner, "velocity").value_or(0.8f);
      push_editor_note(shared, NoteEvent::note_on(key, velocity));
      sync.held_notes.set(key);
    } else {
      push_editor_note(shared, NoteEvent::note_off(key));
      sync.held_notes.reset(key);
    }
  } else if (kind == "allOff") {
    push_editor_note(shared, NoteEvent::all_notes_off());
    sync.held_notes.reset();
  } else if (kind == "synth") {
    const json* synth = member(*inner, "synth");
    if (synth == nullptr) return;
    auto settings = lumensynth::settings_from_value(*synth);
    if (!settings.ok()) return;
    apply_settings_to_params(shared.params, *settings);
  }
}

}  // namespace

std::optional<float> number_field(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto d = number_as_double(member(object, name));
  if (!d) return std::nullopt;
  return f32_from_double(*d);
}

std::optional<std::uint64_t> unsigned_field(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const json* v = member(object, name);
  // nlohmann keeps a plain digit run (no sign, fraction or exponent) that fits
  // 64 bits as an unsigned number; everything else has another kind.
  if (v == nullptr || !v->is_number_unsigned()) return std::nullopt;
  return v->get<std::uint64_t>();
}

std::vector<std::string> string_array(const nlohmann::json& array) {
  std::vector<std::string> out;
  if (!array.is_array()) return out;
  for (const auto& item : array) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::uint32_t> position_param_id(std::string_view name) {
  if (name == "position") return 1u;
  if (name == "positionY") return 2u;
  if (name == "positionZ") return 3u;
  return std::nullopt;
}

std::optional<std::vector<float>> decode_samples(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return decode_samples_base64(value.get_ref<const std::string&>());
}

void end_editor_session(EditorSync& sync, SharedState& shared) {
  if (shared.table.previewing()) restore_preview_positions(sync, shared);
  sync.before_preview = {};
  shared.table.end_preview();
  for (std::size_t key = 0; key < sync.held_notes.size(); ++key) {
    if (sync.held_notes.test(key)) push_editor_note(shared, NoteEvent::note_off(static_cast<std::uint8_t>(key)));
  }
  sync.held_notes.reset();
}

std::vector<EditorAction> handle_message(EditorSync& sync, SharedState& shared, std::string_view text) {
  std::vector<EditorAction> actions;
  auto parsed = parse_json_in_place(text);
  if (!parsed || !parsed->value.is_object()) return actions;
  PageMessage page;
  // Only "data" stays in the text; every other long string becomes a value.
  for (auto it = parsed->value.begin(); it != parsed->value.end(); ++it) {
    if (it.key() == "data") {
      page.data_in_place = parsed->in_place(it.value());
    } else {
      parsed->restore(it.value());
    }
  }
  page.value = std::move(parsed->value);
  const json& msg = page.value;
  const json* type_member = member(msg, "type");
  if (type_member == nullptr || !type_member->is_string()) return actions;
  const std::string& type = type_member->get_ref<const std::string&>();
  // A preview that has ended (the page's own table is back) leaves nothing to put back.
  if (!shared.table.previewing()) sync.before_preview = {};

  if (type == "tick") {
    handle_tick(sync, shared, actions);
  } else if (type == "ready") {
    end_editor_session(sync, shared);
    actions.emplace_back(SendAction{init_message(sync, shared)});
  } else if (type == "meta") {
    const json* name = member(msg, "name");
    if (name != nullptr && name->is_string()) shared.table.rename_table(name->get<std::string>());
  } else if (type == "zoom") {
    const auto scale = number_as_double(member(msg, "scale"));
    if (scale && *scale >= 0.5 && *scale <= 2.0) actions.emplace_back(ZoomAction{*scale});
  } else if (type == "pick") {
    PickAction pick;
    if (const json* ext = member(msg, "extensions"); ext != nullptr && ext->is_array())
      pick.extensions = string_array(*ext);
    if (const json* id = member(msg, "id"); id != nullptr) pick.id = *id;
    if (const json* multiple = member(msg, "multiple"); multiple != nullptr && multiple->is_boolean()) {
      pick.multiple = multiple->get<bool>();
    }
    actions.emplace_back(std::move(pick));
  } else if (type == "open") {
    actions.emplace_back(OpenAction{});
  } else if (type == "table") {
    handle_table(shared, page, actions);
  } else if (type == "frame") {
    handle_frame(shared, page);
  } else if (type == "param") {
    handle_param(sync, shared, msg);
  } else if (type == "worklet") {
    handle_worklet(sync, shared, msg);
  }
  return actions;
}

}  // namespace lumentide
