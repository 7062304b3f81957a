// GTK's file chooser as the editor's open-file dialog.
#include <gtk/gtk.h>

#include <cctype>
#include <string>

#include "gtk_dialogs.h"
#include "gtk_platform.h"

namespace lumentide::plugin::gtk {
namespace {

// "*.wav" matching any letter case: "*.[wW][aA][vV]".
std::string case_blind_pattern(const std::string& extension) {
  // Letters become a two-case class and other characters are copied unchanged, so the extension
  // "mp3" gives "*.[mM][pP]3".
  std::string pattern = "*.";
  for (const char c : extension) {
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

}  // namespace

std::vector<std::filesystem::path> GtkFileDialogs::open_files(const OpenFileRequest& request) {
  std::vector<std::filesystem::path> chosen;
  // Without a display the answer is the same empty list as a cancelled dialog.
  if (!available()) return chosen;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title ? request.title->c_str() : nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  // Sinking the floating reference makes us an owner, so the widget stays valid after
  // gtk_widget_destroy until the unref below.
  g_object_ref_sink(dialog);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple ? TRUE : FALSE);
  // Local files only, so every chosen item has a file name to hand back.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // With no extensions no filter is added, and the chooser shows every file.
  if (request.filter && !request.filter->extensions.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter->name.c_str());
    for (const std::string& extension : request.filter->extensions) {
      gtk_file_filter_add_pattern(filter, case_blind_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  // Modal: runs a nested main loop until the user answers.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = files; item != nullptr; item = item->next) {
      // Each name is copied into a path before its GLib string is freed; the list itself is freed
      // after the loop.
      chosen.emplace_back(std::string(static_cast<const char*>(item->data)));
      g_free(item->data);
    }
    g_slist_free(files);
  }
  // The dialog is destroyed first, and then our own reference is dropped.
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return chosen;
}

}  // namespace lumentide::plugin::gtk
