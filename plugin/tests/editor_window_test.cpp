// The editor window: gui state table, web-view settings, data folder, replies.
#include <gtest/gtest.h>

#include <string>

#include "editor_harness.h"
#include "lumentide_plugin/assets.h"

namespace lumentide::plugin::testing {
namespace {

// The three editor states the table moves between.
enum class State { None, Created, Attached };

// Brings a fresh harness to a state: Created only creates, and Attached also sets the parent,
// failing the test if that fails.
void enter(EditorHarness& h, State state) {
  if (state == State::None) return;
  h.create();
  if (state == State::Attached) {
    ASSERT_TRUE(h.parent().ok());
  }
}

// Reads the state back from the optional editor and from whether its cell holds a web view.
State state_of(EditorHarness& h) {
  if (!h.editor) return State::None;
  return h.editor->cell->web_view ? State::Attached : State::Created;
}

// Each row starts a new harness in one state and makes one call. It then checks the error text,
// the state after, how many web views were ever created and how many are still open.
TEST(EditorWindow, GuiStateTable) {
  struct Case {
    State from;
    const char* call;
    const char* error;  // null: success
    State to;
    int views_created;
    int views_open;
  };
  // Create on an attached editor replaces it and closes its view (1 created, 0 open). set_parent
  // on an attached editor makes a second view and closes the first (2 created, 1 open). Without an
  // editor, set_parent and set_size report kNoEditorText, while show, hide and destroy do nothing.
  const Case cases[] = {
      {State::None, "create", nullptr, State::Created, 0, 0},
      {State::Created, "create", nullptr, State::Created, 0, 0},
      {State::Attached, "create", nullptr, State::Created, 1, 0},
      {State::None, "set_parent", kNoEditorText, State::None, 0, 0},
      {State::Created, "set_parent", nullptr, State::Attached, 1, 1},
      {State::Attached, "set_parent", nullptr, State::Attached, 2, 1},
      {State::None, "set_size", kNoEditorText, State::None, 0, 0},
      {State::Created, "set_size", nullptr, State::Created, 0, 0},
      {State::Attached, "set_size", nullptr, State::Attached, 1, 1},
      {State::None, "show", nullptr, State::None, 0, 0},
      {State::Created, "show", nullptr, State::Created, 0, 0},
      {State::Attached, "show", nullptr, State::Attached, 1, 1},
      {State::None, "hide", nullptr, State::None, 0, 0},
      {State::Created, "hide", nullptr, State::Created, 0, 0},
      {State::Attached, "hide", nullptr, State::Attached, 1, 1},
      {State::None, "destroy", nullptr, State::None, 0, 0},
      {State::Created, "destroy", nullptr, State::None, 0, 0},
      {State::Attached, "destroy", nullptr, State::None, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " from state " + std::to_string(static_cast<int>(c.from)));
    EditorHarness h;
    enter(h, c.from);
    const std::string call = c.call;
    // A default EditorStatus has a null error, so calls that return nothing compare as "ok".
    EditorStatus status;
    if (call == "create") h.create();
    if (call == "set_parent") status = h.parent();
    // Sizing a created editor that has no web view only stores the size.
    if (call == "set_size") status = set_editor_size(h.editor, 800, 600);
    if (call == "show") set_editor_visible(h.editor, true);
    if (call == "hide") set_editor_visible(h.editor, false);
    if (call == "destroy") h.destroy();
    EXPECT_EQ(status.error == nullptr ? std::string("ok") : std::string(status.error),
              c.error == nullptr ? std::string("ok") : std::string(c.error));
    EXPECT_EQ(state_of(h), c.to);
    ASSERT_EQ(static_cast<int>(h.web_views().views.size()), c.views_created);
    int open = 0;
    for (const auto& view : h.web_views().views) open += view->closed ? 0 : 1;
    EXPECT_EQ(open, c.views_open);
    // Show and hide pass exactly one visibility change to an attached page.
    if (c.from == State::Attached && (call == "show" || call == "hide")) {
      EXPECT_EQ(h.page().visibility, std::vector<bool>{call == "show"});
    }
    if (c.from == State::Attached && call == "set_size") {
      EXPECT_EQ(h.page().bounds, (std::vector<WebViewBounds>{{0, 0, 800, 600}}));
    }
    // Every surviving editor keeps the default 1180 by 760 unless the call was set_size.
    if (c.to != State::None) {
      EXPECT_EQ(h.editor->width, call == "set_size" ? 800u : 1180u);
      EXPECT_EQ(h.editor->height, call == "set_size" ? 600u : 760u);
    }
  }
}

// audio_try_retire moves the current table into the retired list; the tests need exactly one there
// before destroying.
void retire_one(SharedState& shared) {
  lumensynth::MipTablePtr table = shared.table.current_table();
  ASSERT_TRUE(shared.table.audio_try_retire(table));
  ASSERT_EQ(shared.table.retired_count(), 1u);
}

// destroy_editor empties the retired list even when no editor exists.
TEST(EditorWindow, DestroyWithoutEditorEmptiesTheRetiredList) {
  EditorHarness h;
  retire_one(*h.shared);
  h.destroy();
  EXPECT_EQ(h.shared->table.retired_count(), 0u);
}

// Destroying frees the cell, but the closed view's record still owns both handlers, each holding
// the shared state; only clearing the records brings the count to 1.
TEST(EditorWindow, DestroyFreesTheCellAndEmptiesTheRetiredList) {
  EditorHarness h;
  h.attach();
  retire_one(*h.shared);
  std::weak_ptr<EditorCell> cell = h.editor->cell;
  EXPECT_EQ(h.shared.use_count(), 3);  // harness + the two handlers
  h.destroy();
  EXPECT_TRUE(cell.expired());
  EXPECT_EQ(h.shared.use_count(), 3);  // the closed view's record still keeps its handlers
  h.web_views().views.clear();
  EXPECT_EQ(h.shared.use_count(), 1);
  EXPECT_EQ(h.shared->table.retired_count(), 0u);
}

// Resetting the optional without destroy_editor must still free the cell and close the page, so
// nothing in the web view or its handlers may keep the cell alive.
TEST(EditorWindow, NoCycleBetweenCellWebViewAndHandlers) {
  EditorHarness h;
  h.attach();
  std::weak_ptr<EditorCell> cell = h.editor->cell;
  h.editor.reset();  // as the instance does when it goes without a gui destroy
  EXPECT_TRUE(cell.expired());
  EXPECT_TRUE(h.page().closed);
}

// A size set before set_parent becomes the new view's initial bounds, and the start address is
// served over http and ends in /index.html.
TEST(EditorWindow, WebViewSettings) {
  EditorHarness h;
  h.create();
  ASSERT_TRUE(set_editor_size(h.editor, 800, 600).ok());
  ASSERT_TRUE(h.parent().ok());
  const WebViewSettings& s = h.page().settings;
  EXPECT_EQ(s.protocol, "lumentide");
  EXPECT_EQ(s.startup_script, "window.__LUMENTIDE_PLUGIN__ = true");
  EXPECT_EQ(s.start_address.substr(0, 7), "http://");
  EXPECT_EQ(s.start_address.substr(s.start_address.size() - 11), "/index.html");
  EXPECT_EQ(s.bounds, (WebViewBounds{0, 0, 800, 600}));
  EXPECT_EQ(s.parent.handle, kHostWindow.handle);
  ASSERT_TRUE(s.page_message_handler && s.drop_handler && s.protocol_handler);
  // Requesting the start address through the page returns the same asset the server gives for "/".
  const HttpResponse start = h.page().request(s.start_address);
  EXPECT_EQ(start.status, 200);
  EXPECT_EQ(start.body.data(), serve_editor_asset(HttpRequest{"GET", "/", {}, {}}).body.data());
}

// A window of the other API, or a null handle, is refused with kNoWindowText before the factory is
// ever tried.
TEST(EditorWindow, ParentNeedsAWindowOfThePlatformsApi) {
  EditorHarness h;
  h.create();
  const char* other = kGuiApi == "x11" ? "win32" : "x11";
  EXPECT_STREQ(set_editor_parent(h.editor, h.shared, {other, &g_fake_window}).error, kNoWindowText);
  EXPECT_STREQ(set_editor_parent(h.editor, h.shared, {std::string(kGuiApi), nullptr}).error, kNoWindowText);
  EXPECT_EQ(h.web_views().attempts, 0);
}

// A failed creation leaves the current view open and the cell's serial set, and drops the failed
// view's handlers, so the count stays 3. The next successful creation replaces the first view and
// closes it.
TEST(EditorWindow, FailedCreationKeepsThePreviousWebView) {
  EditorHarness h;
  FakeWebViewRecord& first = h.attach();
  h.web_views().fail = true;
  EXPECT_STREQ(h.parent().error, kWebViewFailedText);
  EXPECT_FALSE(first.closed);
  EXPECT_EQ(h.editor->cell->web_view_serial != 0, true);
  EXPECT_EQ(h.shared.use_count(), 3);  // the failed view's handlers are gone
  h.web_views().fail = false;
  EXPECT_TRUE(h.parent().ok());
  EXPECT_TRUE(first.closed);
}

// during_create runs inside the factory, so the editor is destroyed mid-call; set_parent then
// reports kNoEditorText and closes the view it has just made.
TEST(EditorWindow, HostDestroysTheEditorWhileTheWebViewIsBeingCreated) {
  EditorHarness h;
  h.create();
  h.web_views().during_create = [&] { h.destroy(); };
  EXPECT_STREQ(h.parent().error, kNoEditorText);
  EXPECT_FALSE(h.editor.has_value());
  ASSERT_EQ(h.web_views().views.size(), 1u);
  EXPECT_TRUE(h.page().closed);
}

// A resize made while the view is being created reaches the new view as its only bounds call.
TEST(EditorWindow, ResizeDuringCreationReachesTheNewWebView) {
  EditorHarness h;
  h.create();
  h.web_views().during_create = [&] { ASSERT_TRUE(set_editor_size(h.editor, 900, 700).ok()); };
  ASSERT_TRUE(h.parent().ok());
  EXPECT_EQ(h.page().bounds, (std::vector<WebViewBounds>{{0, 0, 900, 700}}));
}

// The requested size is stored even though the view refuses the bounds; the error does not roll it
// back.
TEST(EditorWindow, RefusedResizeKeepsTheStoredSize) {
  EditorHarness h;
  h.attach().refuse_bounds = true;
  EXPECT_STREQ(set_editor_size(h.editor, 1000, 800).error, kResizeFailedText);
  EXPECT_EQ(h.editor->width, 1000u);
  EXPECT_EQ(h.editor->height, 800u);
}

// Scaling changes only the stored size and sends no bounds to the page: 1180 * 2 = 2360, then 2360
// / 2 * 1.5 = 1770. A zero scale is ignored.
TEST(EditorWindow, ScaleRescalesTheStoredSizeOnly) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  set_editor_scale(h.editor, 2.0);
  EXPECT_EQ(h.editor->width, 2360u);
  set_editor_scale(h.editor, 1.5);
  EXPECT_EQ(h.editor->width, 1770u);
  EXPECT_EQ(h.editor->height, 1140u);
  set_editor_scale(h.editor, 0.0);
  EXPECT_EQ(h.editor->width, 1770u);
  EXPECT_TRUE(page.bounds.empty());
}

// The value must be an absolute Windows path, either with a drive letter or UNC, and a trailing
// backslash is not doubled. Unset, empty, relative, drive-relative and root-relative values give
// no folder.
TEST(EditorWindow, DataFolder) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"C:\\Users\\a\\AppData\\Local", "C:\\Users\\a\\AppData\\Local\\Lumentide\\PluginWebView"},
      {"C:\\Users\\a\\AppData\\Local\\", "C:\\Users\\a\\AppData\\Local\\Lumentide\\PluginWebView"},
      {"\\\\server\\share", "\\\\server\\share\\Lumentide\\PluginWebView"},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"AppData\\Local", std::nullopt},
      {"C:relative", std::nullopt},
      {"\\rooted-without-drive", std::nullopt},
  };
  for (const Case& c : cases) {
    // Turns the owned optional string into the optional view the function takes.
    const std::optional<std::string_view> value = c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
    EXPECT_EQ(web_view_data_dir_for(value), c.folder) << c.value.value_or("<unset>");
  }
}

// An absolute XDG data home is used as it is, with a trailing slash trimmed. An unset, empty or
// relative one falls back to .local/share under home, which must itself be absolute and non-empty.
TEST(EditorWindow, DataFolderOnXdgDesktops) {
  struct Case {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/home/a/.data", "/home/a", "/home/a/.data/Lumentide/PluginWebView"},
      {"/home/a/.data/", "/home/a", "/home/a/.data/Lumentide/PluginWebView"},
      {std::nullopt, "/home/a", "/home/a/.local/share/Lumentide/PluginWebView"},
      {"", "/home/a/", "/home/a/.local/share/Lumentide/PluginWebView"},
      {"relative/data", "/home/a", "/home/a/.local/share/Lumentide/PluginWebView"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"", "", std::nullopt},
      {std::nullopt, "home/a", std::nullopt},
  };
  const auto view = [](const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(web_view_data_dir_xdg(view(c.xdg_data_home), view(c.home)), c.folder)
        << c.xdg_data_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

// The call is guarded, so nothing runs if the page hasn't defined its receiver.
TEST(EditorWindow, ReplyScript) {
  EXPECT_EQ(reply_script(R"({"type":"x"})"), R"(window.__ltPlugin && window.__ltPlugin.receive({"type":"x"}))");
  EXPECT_EQ(reply_script("{\"name\":\"a\xE2\x80\xA8"
                         "b\xE2\x80\xA9"
                         "c\xE2\x80\xAA\"}"),
            "window.__ltPlugin && window.__ltPlugin.receive({\"name\":\"a\\u2028b\\u2029c\xE2\x80\xAA\"})");
}

// A post made while no web view exists is dropped rather than queued, so the page later sees only
// the second post.
TEST(EditorWindow, PostGoesToTheWebViewOnly) {
  EditorHarness h;
  h.create();
  post_to_editor(*h.editor->cell, R"({"type":"lost"})");  // no web view: lost
  FakeWebViewRecord& page = h.attach();
  post_to_editor(*h.editor->cell, R"({"message":"hi","type":"error"})");
  ASSERT_EQ(page.scripts.size(), 1u);
  EXPECT_EQ(page.scripts[0], R"(window.__ltPlugin && window.__ltPlugin.receive({"message":"hi","type":"error"}))");
}

}  // namespace
}  // namespace lumentide::plugin::testing
