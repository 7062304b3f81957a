// The editor in a host that uses GTK 2 itself (as hosts with other plug-ins'
// GTK 2 editors do): GTK 2 is loaded and initialised in the host's process
// before the plug-in opens its editor. Run in a process of its own (the
// suite's second command), since GTK 2 stays loaded once it is.
#include <dlfcn.h>

#include "x11_fixture.h"

namespace x11test {
namespace {

TEST_F(X11Editor, Gtk2InTheHostProcess) {
  void* gtk2 = ::dlopen("libgtk-x11-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(gtk2, nullptr) << ::dlerror();
  using InitCheck = int (*)(int*, char***);
  const auto init_check = reinterpret_cast<InitCheck>(::dlsym(gtk2, "gtk_init_check"));
  ASSERT_NE(init_check, nullptr);
  ASSERT_NE(init_check(nullptr, nullptr), 0);

  EditorSession session(scope_, window_);
  ASSERT_TRUE(session.open());
  ASSERT_TRUE(session.wait_for_page());
  session.install_probe();
  session.eval("window.ipc.postMessage(JSON.stringify({ type: 'ready' })); 'sent'");
  ASSERT_TRUE(session.run_until([&] { return session.received() > 0; }));
  EXPECT_EQ(session.eval("window.__probe[0].type"), "init");
  EXPECT_TRUE(session.run_until([&] { return window_.distinct_colours() > 2; }));
  session.gui()->destroy(session.p());
  EXPECT_TRUE(window_.children().empty());
}

}  // namespace
}  // namespace x11test
