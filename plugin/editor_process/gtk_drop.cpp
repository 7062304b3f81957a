// File drags over the web view: the event sequence and its GTK wiring.
#include "gtk_drop.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "gtk_webview.h"

namespace lumentide::plugin::editor_process {

// An empty std::function counts as absent.
bool call_drop_handler(const DropHandler* handler, DropEvent event) {
  if (handler == nullptr || !*handler) return false;
  try {
    return (*handler)(std::move(event));
  } catch (...) {
    return false;
  }
}

// Any motion cancels a noted leave, since the drag is back. On the first motion the caller fetches
// the file list and the drag is accepted meanwhile; while that list is pending, motions accept
// without asking the handler; after it, each motion becomes a DropOver.
DropTracker::Motion DropTracker::motion(const DropHandler* handler, DropPosition position) {
  leave_pending_ = false;
  if (!inside_) {
    inside_ = true;
    waiting_ = Waiting::EnterPaths;
    return {true, true};
  }
  if (waiting_ == Waiting::EnterPaths) return {false, true};
  return {false, call_drop_handler(handler, DropOver{position})};
}

// Clears `waiting_` first; what was awaited decides the event. A drop ends the drag, so inside_ is
// reset. Data arriving with nothing awaited answers false.
bool DropTracker::paths_received(const DropHandler* handler, std::vector<std::filesystem::path> paths,
                                 DropPosition position) {
  const Waiting was = waiting_;
  waiting_ = Waiting::Nothing;
  if (was == Waiting::EnterPaths) {
    return call_drop_handler(handler, DropEnter{std::move(paths), position});
  }
  if (was == Waiting::DropPaths) {
    inside_ = false;
    return call_drop_handler(handler, DropDrop{std::move(paths), position});
  }
  return false;
}

// A drop cancels the leave GTK reports just before it, so flush_leave will deliver nothing.
void DropTracker::dropped() {
  leave_pending_ = false;
  waiting_ = Waiting::DropPaths;
}

// A leave counts only after an enter.
void DropTracker::left() {
  if (inside_) leave_pending_ = true;
}

// Resets all state, so the next motion starts a new drag with a fresh enter.
bool DropTracker::flush_leave(const DropHandler* handler) {
  if (!leave_pending_) return false;
  leave_pending_ = false;
  inside_ = false;
  waiting_ = Waiting::Nothing;
  return call_drop_handler(handler, DropLeave{});
}

namespace {

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

// A drag counts as carrying files only if one of its targets is text/uri-list.
bool carries_files(GdkDragContext* context) {
  for (GList* item = gdk_drag_context_list_targets(context); item != nullptr; item = item->next) {
    if (GDK_POINTER_TO_ATOM(item->data) == uri_list_atom()) return true;
  }
  return false;
}

// Each connection's user data is a heap copy of the shared_ptr; hooks_of returns another copy, so
// the hooks stay alive for the whole handler. release_hooks deletes the copy when the closure is
// finalized.
std::shared_ptr<ViewHooks> hooks_of(gpointer data) { return *static_cast<std::shared_ptr<ViewHooks>*>(data); }
void release_hooks(gpointer data, GClosure*) { delete static_cast<std::shared_ptr<ViewHooks>*>(data); }

// A URI that isn't a local file gives null from g_filename_from_uri and is skipped; the order is
// kept.
std::vector<std::filesystem::path> paths_of(GtkSelectionData* selection) {
  std::vector<std::filesystem::path> paths;
  gchar** uris = gtk_selection_data_get_uris(selection);
  if (uris == nullptr) return paths;
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);
    if (file != nullptr) {
      paths.emplace_back(std::string(file));
      g_free(file);
    }
  }
  g_strfreev(uris);
  return paths;
}

// Returning TRUE claims the motion so the page never sees file drags; the status offers copy or no
// action.
gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (!carries_files(context)) return FALSE;  // not ours: the page handles it
  const auto hooks = hooks_of(data);
  if (hooks->closed) return FALSE;
  const auto handler = hooks->drop;
  const auto motion = hooks->drops.motion(handler.get(), DropPosition{double(x), double(y)});
  // The file list comes back later, in on_data.
  if (motion.fetch_paths) gtk_drag_get_data(widget, context, uri_list_atom(), time);
  gdk_drag_status(context, motion.accept ? GDK_ACTION_COPY : GdkDragAction{}, time);
  return TRUE;
}

// Runs once (G_SOURCE_REMOVE). If a drop followed the leave, leave_pending_ is already false and
// nothing is delivered.
gboolean on_flush_leave(gpointer data) {
  const auto hooks = hooks_of(data);
  if (!hooks->closed) {
    const auto handler = hooks->drop;
    hooks->drops.flush_leave(handler.get());
  }
  return G_SOURCE_REMOVE;
}

void release_hooks_plain(gpointer data) { delete static_cast<std::shared_ptr<ViewHooks>*>(data); }

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  if (!carries_files(context)) return;
  const auto hooks = hooks_of(data);
  hooks->drops.left();
  // The idle source holds its own copy of the hooks, freed by release_hooks_plain when the source
  // is removed.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_flush_leave, new std::shared_ptr<ViewHooks>(hooks), release_hooks_plain);
}

// TRUE claims the drop; the file list is fetched, and the drop finished, in on_data.
gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!carries_files(context)) return FALSE;
  const auto hooks = hooks_of(data);
  hooks->drops.dropped();
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

// Only data the tracker asked for is handled; anything else passes on to the page. Stopping the
// emission keeps the page's own handler from also receiving the file list.
void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  const auto hooks = hooks_of(data);
  const DropTracker::Waiting waiting = hooks->drops.waiting();
  if (waiting == DropTracker::Waiting::Nothing) return;  // not a request of ours
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  // After close the handler is null, so paths_received still updates the tracker's state but
  // answers false.
  const auto handler = hooks->closed ? nullptr : hooks->drop;
  const bool accepted =
      hooks->drops.paths_received(handler.get(), paths_of(selection), DropPosition{double(x), double(y)});
  // A drop is always finished, as success or failure and never as a move; an enter answers with a
  // drag status like a motion.
  if (waiting == DropTracker::Waiting::DropPaths) {
    gtk_drag_finish(context, accepted ? TRUE : FALSE, FALSE, time);
  } else {
    gdk_drag_status(context, accepted ? GDK_ACTION_COPY : GdkDragAction{}, time);
  }
}

}  // namespace

// Each of the four signals gets its own copy of the hooks, released with its closure.
void connect_drop_signals(GtkWidget* view, const std::shared_ptr<ViewHooks>& hooks) {
  auto connect = [&](const char* signal, GCallback callback) {
    g_signal_connect_data(view, signal, callback, new std::shared_ptr<ViewHooks>(hooks), release_hooks,
                          GConnectFlags{});
  };
  connect("drag-motion", G_CALLBACK(on_motion));
  connect("drag-leave", G_CALLBACK(on_leave));
  connect("drag-drop", G_CALLBACK(on_drop));
  connect("drag-data-received", G_CALLBACK(on_data));
}

}  // namespace lumentide::plugin::editor_process
