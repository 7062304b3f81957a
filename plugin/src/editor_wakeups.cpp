// The host's wake-ups for the editor: its descriptor support when it has one,
// else a timer; the view's work runs in either callback.
#include "lumentide_plugin/editor_wakeups.h"

#include "lumentide_plugin/callback_guard.h"
#include "lumentide_plugin/clap_layer.h"
#include "lumentide_plugin/editor_platform.h"
#include "lumentide_plugin/instance.h"

namespace lumentide::plugin {
namespace {

// Returns the host's timer support only when both register and unregister are present, so callers
// can call either without checking it.
const clap_host_timer_support_t* host_timers(const PluginMainThread& main) noexcept {
  const auto* timers = host_extension<clap_host_timer_support_t>(main.host(), CLAP_EXT_TIMER_SUPPORT);
  if (timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr) {
    return nullptr;
  }
  return timers;
}

// Returns the host's descriptor support only when register, modify and unregister are all present.
const clap_host_posix_fd_support_t* host_fds(const PluginMainThread& main) noexcept {
  const auto* fds = host_extension<clap_host_posix_fd_support_t>(main.host(), CLAP_EXT_POSIX_FD_SUPPORT);
  if (fds == nullptr || fds->register_fd == nullptr || fds->modify_fd == nullptr || fds->unregister_fd == nullptr) {
    return nullptr;
  }
  return fds;
}

void stop_fd(PluginMainThread& main) noexcept {
  EditorWakeups& wakeups = main.editor_wakeups;
  if (wakeups.fd < 0) return;
  const int fd = wakeups.fd;
  // The record is cleared before unregistering, so it reads as stopped even when the host no
  // longer offers descriptor support; -1 means no descriptor is watched.
  wakeups.fd = -1;
  wakeups.fd_flags = 0;
  if (const clap_host_posix_fd_support_t* fds = host_fds(main)) fds->unregister_fd(main.host(), fd);
}

void stop_timer(PluginMainThread& main) noexcept {
  EditorWakeups& wakeups = main.editor_wakeups;
  if (!wakeups.timer) return;
  const clap_id id = *wakeups.timer;
  // The stored id is dropped even if the host's timer support is gone and unregister cannot be
  // called.
  wakeups.timer.reset();
  if (const clap_host_timer_support_t* timers = host_timers(main)) timers->unregister_timer(main.host(), id);
}

// Watches `interest` through the host's descriptor support; false when the
// host has none or refuses.
bool watch_fd(PluginMainThread& main, const WakeInterest& interest) noexcept {
  const clap_host_posix_fd_support_t* fds = host_fds(main);
  if (fds == nullptr) return false;
  EditorWakeups& wakeups = main.editor_wakeups;
  // Read interest also asks for error events, so a failed descriptor still wakes the editor.
  constexpr auto kRead = static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR);
  constexpr auto kWrite = static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_WRITE);
  const clap_posix_fd_flags_t flags = (interest.read ? kRead : 0u) | (interest.write ? kWrite : 0u);
  // For the same descriptor, unchanged flags need no host call. If the host refuses the new flags,
  // the descriptor is dropped entirely and false sends the caller to the timer.
  if (wakeups.fd == interest.fd) {
    if (wakeups.fd_flags == flags) return true;
    if (fds->modify_fd(main.host(), interest.fd, flags)) {
      wakeups.fd_flags = flags;
      return true;
    }
    stop_fd(main);
    return false;
  }
  // A different descriptor replaces the old one, which is unregistered first; if registration then
  // fails, nothing is watched.
  stop_fd(main);
  if (!fds->register_fd(main.host(), interest.fd, flags)) return false;
  wakeups.fd = interest.fd;
  wakeups.fd_flags = flags;
  return true;
}

bool start_timer(PluginMainThread& main) noexcept {
  EditorWakeups& wakeups = main.editor_wakeups;
  // A running timer is kept. Registration counts as failed when the host returns false or leaves
  // the id invalid.
  if (wakeups.timer) return true;
  const clap_host_timer_support_t* timers = host_timers(main);
  if (timers == nullptr) return false;
  clap_id id = CLAP_INVALID_ID;
  if (!timers->register_timer(main.host(), kEditorTimerPeriodMs, &id) || id == CLAP_INVALID_ID) return false;
  wakeups.timer = id;
  return true;
}

void CLAP_ABI on_timer(const clap_plugin_t* plugin, clap_id timer_id) noexcept {
  guarded_void(plugin, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<Done> {
    PluginMainThread& main = *instance.main_thread;
    // An unset timer never equals timer_id, so a call for a stopped timer does nothing.
    if (main.editor_wakeups.timer == timer_id) service_editor(main);
    return Done{};
  });
}

void CLAP_ABI on_fd(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t) noexcept {
  guarded_void(plugin, GuardMode::Normal, [&](PluginInstance& instance) -> Outcome<Done> {
    PluginMainThread& main = *instance.main_thread;
    // The fd >= 0 test keeps a negative fd from matching the -1 that means none is watched.
    if (fd >= 0 && main.editor_wakeups.fd == fd) service_editor(main);
    return Done{};
  });
}

constexpr clap_plugin_timer_support_t kTimerSupport = {on_timer};
constexpr clap_plugin_posix_fd_support_t kFdSupport = {on_fd};

}  // namespace

bool host_can_wake_editor(const PluginMainThread& main) noexcept {
  return host_fds(main) != nullptr || host_timers(main) != nullptr;
}

void sync_editor_wakeups(PluginMainThread& main) noexcept {
  const WebView* view = main.editor ? main.editor->cell->web_view.get() : nullptr;
  // With no editor or no web view, the interest is default-constructed.
  const WakeInterest interest = view != nullptr ? view->wake_interest() : WakeInterest{};
  const bool wanted = interest.fd >= 0 && (interest.read || interest.write);
  // With no usable descriptor or no read or write interest, both wake-ups stop.
  if (!wanted) {
    stop_editor_wakeups(main);
    return;
  }
  // The descriptor is preferred, and the timer stops once the descriptor works. Otherwise the
  // timer takes over; if that also fails, nothing wakes the editor.
  if (watch_fd(main, interest)) {
    stop_timer(main);
  } else {
    start_timer(main);
  }
}

void stop_editor_wakeups(PluginMainThread& main) noexcept {
  stop_fd(main);
  stop_timer(main);
}

void service_editor(PluginMainThread& main) {
  if (!main.editor || !main.editor->cell->web_view) return;
  // Held through the work, which runs page messages: should the host close
  // the editor meanwhile, nothing of it is touched afterwards.
  const std::shared_ptr<EditorCell> cell = main.editor->cell;
  // The serial is taken before service(), which runs page messages during which the host may close
  // or replace the editor. sync runs only if the cell still shows this same view.
  const std::uint64_t serial = cell->web_view_serial;
  cell->web_view->service();
  if (cell->is_current(serial)) sync_editor_wakeups(main);
}

const clap_plugin_timer_support_t* timer_support_extension() noexcept { return &kTimerSupport; }
const clap_plugin_posix_fd_support_t* posix_fd_support_extension() noexcept { return &kFdSupport; }

}  // namespace lumentide::plugin
