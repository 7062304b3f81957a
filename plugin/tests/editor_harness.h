#pragma once
// An editor on the fake platform with a real shared state, as the gui
// extension would drive it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "fake_editor_platform.h"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/editor.h"
#include "lumentide_plugin/gui_size.h"

namespace lumentide::plugin::testing {

inline int g_fake_window = 0;
inline const NativeWindow kHostWindow{std::string(kGuiApi), &g_fake_window};

struct EditorHarness {
  ScopedFakePlatform platform;
  std::shared_ptr<SharedState> shared = new_shared_state();
  std::optional<Editor> editor;

  FakeWebViewFactory& web_views() { return *platform.fake.web_views; }
  FakeFileDialogs& dialogs() { return *platform.fake.dialogs; }

  void create() { create_editor(editor, editor_platform()); }
  EditorStatus parent() { return set_editor_parent(editor, shared, kHostWindow); }
  // create and set_parent; the page of the new web view.
  FakeWebViewRecord& attach() {
    create();
    EXPECT_TRUE(parent().ok());
    return page();
  }
  FakeWebViewRecord& page() { return *web_views().views.back(); }
  void destroy() { destroy_editor(editor, *shared); }
};

}  // namespace lumentide::plugin::testing
