// The editor's host timer: about 60 times a second the host calls on_timer,
// which runs the web view's pending events without blocking. The plug-in starts
// no thread and no timer of its own.
#include "lumentide_plugin/editor_timer.h"

#include "lumentide_plugin/callback_guard.h"
#include "lumentide_plugin/clap_layer.h"
#include "lumentide_plugin/editor_platform.h"
#include "lumentide_plugin/instance.h"

namespace lumentide::plugin {
namespace {

constexpr std::uint32_t kEditorTimerPeriodMs = 16;

const clap_host_timer_support_t* host_timers(const PluginMainThread& main) noexcept {
  const auto* timers = host_extension<clap_host_timer_support_t>(main.host(), CLAP_EXT_TIMER_SUPPORT);
  if (timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr) {
    return nullptr;
  }
  return timers;
}

void CLAP_ABI on_timer(const clap_plugin_t* plugin, clap_id timer_id) noexcept {
  guarded_void(plugin, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<Done> {
    PluginMainThread& main = *instance.main_thread;
    if (!main.editor_timer || *main.editor_timer != timer_id || !main.editor) return Done{};
    // The platform the editor was made with; copied, since pumping may run page
    // messages in which the host destroys the editor.
    const std::shared_ptr<const EditorPlatform> platform = main.editor->cell->platform;
    if (platform && platform->pump_events) platform->pump_events();
    return Done{};
  });
}

constexpr clap_plugin_timer_support_t kTimerSupport = {on_timer};

}  // namespace

bool start_editor_timer(PluginMainThread& main) noexcept {
  if (main.editor_timer) return true;
  if (!main.editor) return true;  // set_parent fails on its own
  const std::shared_ptr<const EditorPlatform>& platform = main.editor->cell->platform;
  if (!platform || !platform->pump_events) return true;
  const clap_host_timer_support_t* timers = host_timers(main);
  if (timers == nullptr) return false;
  clap_id id = CLAP_INVALID_ID;
  if (!timers->register_timer(main.host(), kEditorTimerPeriodMs, &id) || id == CLAP_INVALID_ID) return false;
  main.editor_timer = id;
  return true;
}

void stop_editor_timer(PluginMainThread& main) noexcept {
  if (!main.editor_timer) return;
  const clap_id id = *main.editor_timer;
  main.editor_timer.reset();
  if (const clap_host_timer_support_t* timers = host_timers(main)) timers->unregister_timer(main.host(), id);
}

const clap_plugin_timer_support_t* timer_support_extension() noexcept { return &kTimerSupport; }

}  // namespace lumentide::plugin
