// Web views that run outside the host's loop, woken through the host: what
// the host is asked to watch as the view's wishes change.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "fake_editor_platform.h"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/gui_size.h"
#include "lumentide_plugin/instance.h"
#include "test_host.h"

namespace lumentide::plugin::testing {
namespace {

using testhost::gui_of;

// A web view that runs outside the host's loop is woken through the host:
// its descriptor when the host can watch one, else a timer.
TEST(EditorGuiExtension, TheHostWatchesWhatTheWebViewAsksFor) {
  ScopedFakePlatform fake(true);
  int pair[2];  // a descriptor that is always writable
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int fd = pair[0];
  for (const bool fds : {true, false}) {
    SCOPED_TRACE(fds ? "descriptor support" : "timers only");
    testhost::Host host;
    host.offer_timers = true;
    host.offer_fds = fds;
    const clap_plugin_t* p = create_plugin_instance(host.clap(), &plugin_descriptor());
    ASSERT_TRUE(p->init(p));
    const clap_plugin_gui_t* gui = gui_of(p);
    ASSERT_TRUE(gui->create(p, kGuiApiName, false));
    const clap_window_t parent = clap_window_of(0x4321);
    ASSERT_TRUE(gui->set_parent(p, &parent));
    FakeWebViewRecord& page = *fake.fake.web_views->views.back();
    EXPECT_EQ(page.services, 1);                               // what came with the answer is handled at once
    EXPECT_TRUE(host.fds().empty() && host.timers().empty());  // nothing wanted yet

    page.want({fd, true, false});
    if (fds) {
      ASSERT_EQ(host.fds().size(), 1u);
      EXPECT_EQ(host.fds()[0].flags, static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR));
      EXPECT_TRUE(host.timers().empty());
      page.want({fd, true, true});
      EXPECT_EQ(host.fds()[0].flags,
                static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR | CLAP_POSIX_FD_WRITE));
      host.turn(p, std::chrono::milliseconds(0));  // it is ready to be written
      EXPECT_GE(page.services, 2);
    } else {
      EXPECT_TRUE(host.fds().empty());
      ASSERT_EQ(host.timers().size(), 1u);
      host.fire_timers(p);
      EXPECT_EQ(page.services, 2);
    }
    // A view that wants nothing more (its process ended) is no longer watched.
    page.want({fd, false, false});
    EXPECT_TRUE(host.fds().empty());
    EXPECT_TRUE(host.timers().empty());
    page.want({fd, true, false});
    EXPECT_EQ(host.fds().size() + host.timers().size(), 1u);
    // destroy: nothing stays watched.
    gui->destroy(p);
    EXPECT_TRUE(host.fds().empty());
    EXPECT_TRUE(host.timers().empty());
    p->destroy(p);
  }
  // A host that can't wake the editor: set_parent fails before any view is made.
  testhost::Host host;
  const clap_plugin_t* p = create_plugin_instance(host.clap(), &plugin_descriptor());
  ASSERT_TRUE(p->init(p));
  const clap_plugin_gui_t* gui = gui_of(p);
  ASSERT_TRUE(gui->create(p, kGuiApiName, false));
  const int attempts = fake.fake.web_views->attempts;
  const clap_window_t parent = clap_window_of(0x4321);
  EXPECT_FALSE(gui->set_parent(p, &parent));
  EXPECT_EQ(fake.fake.web_views->attempts, attempts);
  EXPECT_TRUE(host.log().empty());
  p->destroy(p);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace lumentide::plugin::testing
