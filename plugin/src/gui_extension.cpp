// The gui extension: fifteen callbacks in CLAP order, behind the CLAP layer's
// checks. The failures of create, set_parent, set_size, show and hide answer
// false without a log line; null pointers are refused and logged.
#include "lumentide_plugin/gui_extension.h"

#include <cstdint>
#include <string>

#include "lumencore/utf8.hpp"
#include "lumentide/replies.hpp"
#include "lumentide_plugin/callback_guard.h"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/editor_wakeups.h"
#include "lumentide_plugin/gui_size.h"
#include "lumentide_plugin/native_platform.h"

namespace lumentide::plugin {
namespace {

std::optional<Editor>& editor_of(PluginInstance& instance) { return instance.main_thread->editor; }

bool CLAP_ABI gui_is_api_supported(const clap_plugin_t* plugin, const char* api, bool is_floating) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal,
                       [&](PluginInstance&) -> Outcome<bool> { return is_gui_api_supported(api, is_floating); });
}

bool CLAP_ABI gui_get_preferred_api(const clap_plugin_t* plugin, const char** api, bool* is_floating) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (api == nullptr) return null_pointer("api");
    if (is_floating == nullptr) return null_pointer("is_floating");
    *api = kGuiApiName;
    *is_floating = false;
    return true;
  });
}

bool CLAP_ABI gui_create(const clap_plugin_t* plugin, const char*, bool) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    PluginMainThread& main = *instance.main_thread;
    stop_editor_wakeups(main);
    create_editor(main.editor, editor_platform());
    EditorCell& cell = *main.editor->cell;
    // The cell drops these hooks when its editor goes, before the main thread part.
    cell.on_sound_change = [&main] { main.request_process_if_active(); };
    cell.on_param_change = [&main] { main.request_param_flush(); };
    cell.on_state_change = [&main] { main.mark_state_dirty(); };
    cell.on_wake_interest = [&main] { sync_editor_wakeups(main); };
    cell.on_fault = [&main](std::string_view text) { log_to_host(main.host(), CLAP_LOG_ERROR, text); };
    // A state loaded while the editor is open gives the page a fresh "init".
    main.on_state_loaded = [&main] {
      if (!main.editor) return;
      const std::shared_ptr<EditorCell> open = main.editor->cell;
      post_to_editor(*open, init_message(open->sync, *main.shared()));
    };
    return true;
  });
}

void CLAP_ABI gui_destroy(const clap_plugin_t* plugin) noexcept {
  guarded_void(plugin, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<Done> {
    PluginMainThread& main = *instance.main_thread;
    main.on_state_loaded = nullptr;
    stop_editor_wakeups(main);
    destroy_editor(main.editor, *main.shared());
    return Done{};
  });
}

bool CLAP_ABI gui_set_scale(const clap_plugin_t* plugin, double scale) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    set_editor_scale(editor_of(instance), scale);
    return true;
  });
}

bool CLAP_ABI gui_get_size(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    if (width == nullptr) return null_pointer("width");
    if (height == nullptr) return null_pointer("height");
    const std::optional<Editor>& editor = editor_of(instance);
    *width = editor ? editor->width : 0;
    *height = editor ? editor->height : 0;
    return editor.has_value();
  });
}

bool CLAP_ABI gui_can_resize(const clap_plugin_t* plugin) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> { return true; });
}

bool CLAP_ABI gui_get_resize_hints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (hints != nullptr) {
      hints->can_resize_horizontally = false;
      hints->can_resize_vertically = false;
      hints->preserve_aspect_ratio = false;
      hints->aspect_ratio_width = 1;
      hints->aspect_ratio_height = 1;
    }
    return false;  // the hints count as not given
  });
}

bool CLAP_ABI gui_adjust_size(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    if (width == nullptr) return null_pointer("width");
    if (height == nullptr) return null_pointer("height");
    const std::optional<Editor>& editor = editor_of(instance);
    const EditorSize adjusted = adjust_size({*width, *height}, editor ? editor->scale : 1.0);
    *width = adjusted.width;
    *height = adjusted.height;
    return true;
  });
}

bool CLAP_ABI gui_set_size(const clap_plugin_t* plugin, uint32_t width, uint32_t height) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    return set_editor_size(editor_of(instance), width, height).ok();
  });
}

bool CLAP_ABI gui_set_parent(const clap_plugin_t* plugin, const clap_window_t* window) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    if (window == nullptr) return null_pointer("clap_window");
    const NativeWindow parent = native_window(*window);
    PluginMainThread& main = *instance.main_thread;
    // Where the web view runs outside the host's loop, the host must be able
    // to wake the editor (a descriptor to watch, or a timer); without that the
    // editor can't run.
    const bool needs_wakeups =
        main.editor && main.editor->cell->platform && main.editor->cell->platform->needs_host_wakeups;
    if (parent.api == kGuiApi && parent.handle != nullptr && needs_wakeups && !host_can_wake_editor(main)) {
      return false;
    }
    // A new web view replaces the current one: the host stops watching the old.
    stop_editor_wakeups(main);
    // Web-view creation may run a message loop in which the host may even
    // destroy this instance: nothing of it is touched after this call, unless
    // the editor it started with is still there.
    const std::shared_ptr<SharedState> shared = main.shared();
    const std::shared_ptr<EditorCell> cell = main.editor ? main.editor->cell : nullptr;
    const clap_host_t* host = main.host();
    const EditorStatus status = set_editor_parent(editor_of(instance), shared, parent);
    if (!status.detail.empty()) {
      log_to_host(host, CLAP_LOG_ERROR, std::string(status.error) + ": " + status.detail);
    }
    if (cell && cell->is_current()) {
      sync_editor_wakeups(main);  // the new view, or the one kept after a failure
      // What the view's process sent with its answer is handled at once.
      if (status.ok()) service_editor(main);
    }
    return status.ok();
  });
}

bool CLAP_ABI gui_set_transient(const clap_plugin_t* plugin, const clap_window_t* window) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance&) -> Outcome<bool> {
    if (window == nullptr) return null_pointer("clap_window");
    return true;
  });
}

void CLAP_ABI gui_suggest_title(const clap_plugin_t* plugin, const char* title) noexcept {
  guarded_void(plugin, GuardMode::Normal, [&](PluginInstance&) -> Outcome<Done> {
    if (title == nullptr) return null_pointer("title");
    if (!lumencore::is_valid_utf8(title))
      return host_misbehaving("Plugin method was called with a title that is not valid UTF-8");
    return Done{};
  });
}

bool CLAP_ABI gui_show(const clap_plugin_t* plugin) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    set_editor_visible(editor_of(instance), true);
    return true;
  });
}

bool CLAP_ABI gui_hide(const clap_plugin_t* plugin) noexcept {
  return guarded<bool>(plugin, false, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<bool> {
    set_editor_visible(editor_of(instance), false);
    return true;
  });
}

constexpr clap_plugin_gui_t kGui = {
    gui_is_api_supported, gui_get_preferred_api, gui_create,           gui_destroy,     gui_set_scale,
    gui_get_size,         gui_can_resize,        gui_get_resize_hints, gui_adjust_size, gui_set_size,
    gui_set_parent,       gui_set_transient,     gui_suggest_title,    gui_show,        gui_hide,
};

}  // namespace

const clap_plugin_gui_t* gui_extension() noexcept { return &kGui; }

}  // namespace lumentide::plugin
