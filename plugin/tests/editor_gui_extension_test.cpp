// The gui extension as a host drives it: through lumentide.clap on this
// platform (no web view of ours here), and in-process on the fake platform.
#include <gtest/gtest.h>

#include <clap/ext/gui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_editor_platform.h"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/gui_size.h"
#include "lumentide_plugin/instance.h"
#include "test_host.h"

namespace lumentide::plugin::testing {
namespace {

using testhost::gui_of;

// Through the built library on this platform, a gui can be created and sized but never parented,
// because there is no web view. The test then checks the gui calls' answers and which bad
// arguments get logged.
TEST(EditorGuiExtension, SmallAnswersThroughTheLibrary) {
  testhost::EntryScope scope;
  testhost::Host host;
  testhost::Plugin plugin(scope, host);
  const clap_plugin_t* p = plugin.p();
  const clap_plugin_gui_t* gui = gui_of(p);
  ASSERT_NE(gui, nullptr);

  EXPECT_TRUE(gui->is_api_supported(p, kGuiApiName, false));
  // Only the embedded, non-floating form of this platform's API is supported, and the other window
  // API is refused.
  EXPECT_FALSE(gui->is_api_supported(p, kGuiApiName, true));
  EXPECT_FALSE(gui->is_api_supported(p, kGuiApi == "x11" ? "win32" : "x11", false));
  const char* api = nullptr;
  bool floating = true;
  EXPECT_TRUE(gui->get_preferred_api(p, &api, &floating));
  EXPECT_STREQ(api, kGuiApiName);
  EXPECT_FALSE(floating);

  uint32_t w = 7;
  uint32_t h = 7;
  // Before create, get_size fails and sets both outputs to 0.
  EXPECT_FALSE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w + h, 0u);
  EXPECT_TRUE(gui->set_scale(p, 2.0));  // not remembered without an editor
  EXPECT_TRUE(gui->show(p));
  EXPECT_FALSE(gui->set_size(p, 800, 600));
  const clap_window_t window = clap_window_of(0x1234);
  EXPECT_FALSE(gui->set_parent(p, &window));

  ASSERT_TRUE(gui->create(p, kGuiApiName, false));
  EXPECT_TRUE(gui->get_size(p, &w, &h));
  // The default size is 1180x760. Later scales multiply it: 2.0 gives 2360x1520, and 1.5 gives
  // 1770x1140.
  EXPECT_EQ(w, 1180u);
  EXPECT_EQ(h, 760u);
  // Zero, negative and NaN scales still return true.
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_TRUE(gui->set_scale(p, bad));
  EXPECT_TRUE(gui->set_scale(p, 2.0));
  gui->get_size(p, &w, &h);
  EXPECT_EQ(w, 2360u);
  EXPECT_EQ(h, 1520u);
  EXPECT_TRUE(gui->set_scale(p, 1.5));
  gui->get_size(p, &w, &h);
  EXPECT_EQ(w, 1770u);
  EXPECT_EQ(h, 1140u);
  EXPECT_TRUE(gui->set_scale(p, 1.25));
  w = 100;
  h = 100;
  // A request that is too small is enlarged: at scale 1.25, 950x650 comes from 760x520.
  EXPECT_TRUE(gui->adjust_size(p, &w, &h));
  EXPECT_EQ(w, 950u);
  EXPECT_EQ(h, 650u);

  EXPECT_TRUE(gui->can_resize(p));
  clap_gui_resize_hints_t hints{true, true, true, 0, 0};
  // The call returns false but still fills the hints: no resizing allowed, no aspect kept, and a
  // width ratio of 1.
  EXPECT_FALSE(gui->get_resize_hints(p, &hints));
  EXPECT_FALSE(hints.can_resize_horizontally || hints.preserve_aspect_ratio);
  EXPECT_EQ(hints.aspect_ratio_width, 1u);

  // Clearing the log first means the check below sees only the messages from the calls that
  // follow.
  host.clear_log();
  EXPECT_FALSE(gui->set_parent(p, &window));  // this host offers no timer for the editor
  EXPECT_TRUE(gui->set_size(p, 800, 600));
  EXPECT_TRUE(gui->hide(p));
  EXPECT_TRUE(host.log().empty());  // these failures are not logged

  EXPECT_FALSE(gui->set_parent(p, nullptr));
  EXPECT_FALSE(gui->set_transient(p, nullptr));
  EXPECT_TRUE(gui->set_transient(p, &window));
  EXPECT_FALSE(gui->get_preferred_api(p, nullptr, &floating));
  // A valid UTF-8 title logs nothing. The title with a stray 0xFF byte is logged as invalid.
  gui->suggest_title(p, "Lumentide \xE2\x80\x94 1");
  gui->suggest_title(p, "bad \xFF");
  EXPECT_EQ(host.log_texts(),
            (std::vector<std::string>{"Plugin method was called with null clap_window pointer",
                                      "Plugin method was called with null clap_window pointer",
                                      "Plugin method was called with null api pointer",
                                      "Plugin method was called with a title that is not valid UTF-8"}));
  gui->destroy(p);
  // After destroy, get_size fails again, as it did before create.
  EXPECT_FALSE(gui->get_size(p, &w, &h));
}

TEST(EditorGuiExtension, FakeWebViewInProcess) {
  // ScopedFakePlatform puts fake web views in place for this scope, so the editor runs in-process.
  ScopedFakePlatform fake;
  testhost::Host host;
  const clap_plugin_t* p = create_plugin_instance(host.clap(), &plugin_descriptor());
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->init(p));
  const clap_plugin_gui_t* gui = gui_of(p);
  const auto* state = static_cast<const clap_plugin_state_t*>(p->get_extension(p, CLAP_EXT_STATE));
  ASSERT_TRUE(gui->create(p, kGuiApiName, false));
  ASSERT_TRUE(gui->set_size(p, 800, 600));
  const clap_window_t parent = clap_window_of(0x4321);
  ASSERT_TRUE(gui->set_parent(p, &parent));
  ASSERT_EQ(fake.fake.web_views->views.size(), 1u);
  FakeWebViewRecord& page = *fake.fake.web_views->views[0];
  // The size set before parenting becomes the new web view's bounds.
  EXPECT_EQ(page.settings.bounds, (WebViewBounds{0, 0, 800, 600}));
  EXPECT_TRUE(gui->show(p));
  EXPECT_EQ(page.visibility, std::vector<bool>{true});

  page.post(std::string(R"({"type":"ready"})"));
  EXPECT_EQ(page.message_types(), std::vector<std::string>{"init"});

  // A note from the page asks an active host for a process call.
  ASSERT_TRUE(p->activate(p, 48000.0, 1, 512));
  page.post(std::string(R"({"type":"worklet","msg":{"type":"noteOn","note":60}})"));
  EXPECT_GE(host.process_requests.load(), 1);
  page.post(std::string(R"({"type":"param","name":"position","value":0.5})"));
  // A parameter change from the page asks the host for a flush.
  EXPECT_GE(host.flush_requests.load(), 1);
  p->deactivate(p);

  // A state loaded while the editor is open reaches the page as a fresh "init".
  struct Bytes {
    std::string text;
    std::size_t at = 0;
  } saved;
  clap_ostream_t out{&saved, [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                       static_cast<Bytes*>(s->ctx)->text.append(static_cast<const char*>(data), size);
                       return static_cast<int64_t>(size);
                     }};
  ASSERT_TRUE(state->save(p, &out));
  clap_istream_t in{&saved, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                      auto* b = static_cast<Bytes*>(s->ctx);
                      // The read is capped at the bytes still left, so reading past the end
                      // returns 0.
                      const std::size_t n = std::min<std::size_t>(size, b->text.size() - b->at);
                      std::memcpy(data, b->text.data() + b->at, n);
                      b->at += n;
                      return static_cast<int64_t>(n);
                    }};
  ASSERT_TRUE(state->load(p, &in));
  // Loading a state while the editor is open posts a second "init".
  EXPECT_EQ(page.message_types(), (std::vector<std::string>{"init", "init"}));
  // That "init" brought the page up to date: the next tick reports no "params".
  page.post(std::string(R"({"type":"tick"})"));
  EXPECT_EQ(page.message_types(), (std::vector<std::string>{"init", "init", "live"}));

  // The instance goes without a gui destroy: the web view closes with it.
  p->destroy(p);
  // Destroying the instance alone also closes its web view.
  EXPECT_TRUE(page.closed);
}

}  // namespace
}  // namespace lumentide::plugin::testing
