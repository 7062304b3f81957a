// GTK's file chooser, shown without blocking the editor process's main loop.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cctype>
#include <string>

#include "gtk_dialogs.h"

namespace lumentide::plugin::editor_process {

// Builds the glob one character at a time: a letter becomes a bracket pair of its lower and upper
// case, a glob special character is bracketed so it matches itself, and anything else is copied.
// Example: "mP3" gives "*.[mM][pP]3".
std::string case_blind_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    // Converted to unsigned char first, because passing a negative char to isalpha or tolower is
    // undefined.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) != 0) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Clears dialog_ and done_ before destroying, so a response emitted during destruction finds
// nothing to finish and the pending callback never runs.
FileChooser::~FileChooser() {
  if (dialog_ != nullptr) {
    GtkWidget* dialog = dialog_;
    dialog_ = nullptr;
    done_ = nullptr;
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
  }
}

void FileChooser::show(const OpenFileRequest& request, unsigned long transient_for, Done done) {
  // The second request gets an empty list at once, the same answer as a cancel.
  if (dialog_ != nullptr) {  // one at a time
    if (done) done({});
    return;
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title ? request.title->c_str() : nullptr, nullptr,
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  // Sinks the floating reference, so dialog_ holds a strong one that is released by g_object_unref
  // after gtk_widget_destroy.
  g_object_ref_sink(dialog);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple ? TRUE : FALSE);
  // Local files only, so every chosen file has a filename path.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // A filter with no extensions is not added, and the chooser then shows all files.
  if (request.filter && !request.filter->extensions.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter->name.c_str());
    for (const std::string& extension : request.filter->extensions) {
      gtk_file_filter_add_pattern(filter, case_blind_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  // Modal: the editor takes no input while it is open.
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Stored before the signal is connected and the dialog presented, so on_response always finds
  // them.
  dialog_ = dialog;
  done_ = std::move(done);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
  // Realized first so the dialog has its own GdkWindow to mark as transient.
  gtk_widget_realize(dialog);
  if (transient_for != 0) {
    // Above the host's window, as the window manager sees it.
    GdkDisplay* display = gtk_widget_get_display(dialog);
    // The host's window id comes from another process and may already be gone, so X errors are
    // trapped and ignored; the dialog is then shown without a parent.
    gdk_x11_display_error_trap_push(display);
    GdkWindow* host = gdk_x11_window_foreign_new_for_display(display, transient_for);
    if (host != nullptr) {
      gdk_window_set_transient_for(gtk_widget_get_window(dialog), host);
      g_object_unref(host);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
  }
  gtk_window_present(GTK_WINDOW(dialog));
}

// Any response other than accept, including closing the window, gives an empty path list.
void FileChooser::on_response(GtkWidget* dialog, int response, void* data) {
  auto* self = static_cast<FileChooser*>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item != nullptr; item = item->next) {
      paths.emplace_back(static_cast<const char*>(item->data));
      // Each filename is copied into the vector, then freed; the list itself is freed after the
      // loop.
      g_free(item->data);
    }
    g_slist_free(files);
  }
  self->finish(std::move(paths));
}

// Takes the dialog and callback out of the members before destroying or calling, so the callback
// may call show again without meeting the old dialog. Handlers are disconnected first so
// destroying the dialog doesn't re-enter on_response.
void FileChooser::finish(std::vector<std::string> paths) {
  GtkWidget* dialog = dialog_;
  Done done = std::move(done_);
  dialog_ = nullptr;
  done_ = nullptr;
  if (dialog != nullptr) {
    g_signal_handlers_disconnect_by_data(dialog, this);
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
  }
  if (done) done(std::move(paths));
}

}  // namespace lumentide::plugin::editor_process
