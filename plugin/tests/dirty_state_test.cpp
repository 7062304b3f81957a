// The host hears that its project changed whenever the editor changes the
// saved state (and only then): without it a host quits without asking to
// save, and the edit is lost.
#include <gtest/gtest.h>

#include <clap/ext/gui.h>

#include <string>
#include <vector>

#include "editor_files.h"
#include "fake_editor_platform.h"
#include "lumensynth/settings.hpp"
#include "lumentide/base64.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide_plugin/entry.h"
#include "lumentide_plugin/gui_size.h"
#include "lumentide_plugin/instance.h"
#include "test_host.h"

namespace lumentide::plugin::testing {
namespace {

// The float samples are encoded as base64 text for the page's "data" field.
std::string samples_text(const std::vector<float>& samples) { return encode_samples_base64(samples); }

// Builds a one-row, one-layer table message. extra is pasted in before the closing brace, for
// example ,"preview":true.
std::string table_message(std::size_t frame_size, const std::vector<float>& samples, const char* extra = "") {
  return R"({"type":"table","frameSize":)" + std::to_string(frame_size) + R"(,"rows":1,"layers":1,"data":")" +
         samples_text(samples) + "\"" + extra + "}";
}

// Builds a message that replaces the frame at index with these samples.
std::string frame_message(std::size_t index, const std::vector<float>& samples) {
  return R"({"type":"frame","index":)" + std::to_string(index) + R"(,"data":")" + samples_text(samples) + "\"}";
}

// Builds synth settings that are default except for the filter cutoff, wrapped in a worklet
// message.
std::string synth_message(float cutoff) {
  lumensynth::Settings settings;
  settings.filter.cutoff = cutoff;
  return R"({"type":"worklet","msg":{"type":"synth","synth":)" + lumensynth::settings_to_value(settings).dump() + "}}";
}

// An instance in this process with its editor open on the fake platform.
class DirtyState : public ::testing::Test {
 protected:
  // Sets up the instance step by step: it creates and inits it, creates the editor with
  // kGuiApiName, parents it to a fake window, takes the newest fake web view as the page, and
  // posts "ready". offer_state decides whether the fake host offers the state extension.
  void open(bool offer_state = true) {
    host.offer_state = offer_state;
    plugin = create_plugin_instance(host.clap(), &plugin_descriptor());
    ASSERT_TRUE(plugin->init(plugin));
    instance = static_cast<PluginInstance*>(plugin->plugin_data);
    const clap_plugin_gui_t* gui = testhost::gui_of(plugin);
    ASSERT_TRUE(gui->create(plugin, kGuiApiName, false));
    const clap_window_t parent = clap_window_of(0x4321);
    ASSERT_TRUE(gui->set_parent(plugin, &parent));
    page = fake.fake.web_views->views.back().get();
    page->post(std::string(R"({"type":"ready"})"));
  }
  // After destroy, the test also checks that no dirty mark ever came from a thread other than the
  // main one.
  void TearDown() override {
    if (plugin != nullptr) plugin->destroy(plugin);
    EXPECT_FALSE(host.dirty_off_main_thread.load());
  }
  // The number of mark_dirty calls the fake host has counted so far.
  int marks() const { return host.dirty_marks.load(); }
  SharedState& shared() { return *instance->shared; }

  ScopedFakePlatform fake;
  testhost::Host host;
  const clap_plugin_t* plugin = nullptr;
  PluginInstance* instance = nullptr;
  FakeWebViewRecord* page = nullptr;
};

// Each page message that changes the saved state marks it dirty once; one that
// repeats what is stored, a preview, and messages that change nothing saved do not.
TEST_F(DirtyState, PageChangesMarkTheStateDirtyOnce) {
  open();
  // One 256-sample square frame: samples 0 to 127 are +1 and samples 128 to 255 are -1.
  const std::vector<float> square = [] {
    std::vector<float> f(256);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = i < 128 ? 1.0f : -1.0f;
    return f;
  }();
  // 512 samples, which make two 256-sample frames.
  std::vector<float> two_frames = square;
  two_frames.insert(two_frames.end(), square.begin(), square.end());
  struct Step {
    const char* what;
    std::string message;
    int marks;  // mark_dirty calls it adds
  };
  // A few steps need a note. The preview and the table resent after it leave the saved table as it
  // was, so neither adds a mark. Frame index 2 does not exist in a two-frame table. A frameSize of
  // 300 does not divide 512 samples. Notes and zoom are not part of the saved state.
  const Step steps[] = {
      {"tick", R"({"type":"tick"})", 0},
      {"a new table", table_message(256, two_frames), 1},
      {"the same table again", table_message(256, two_frames), 0},
      {"a preview", table_message(256, std::vector<float>(512, 0.5f), R"(,"preview":true)"), 0},
      {"the page's table after the preview", table_message(256, two_frames), 0},
      {"a frame", frame_message(1, std::vector<float>(256, 0.25f)), 1},
      {"the same frame again", frame_message(1, std::vector<float>(256, 0.25f)), 0},
      {"a frame that does not fit", frame_message(2, std::vector<float>(256, 0.25f)), 0},
      {"a table that does not fit", table_message(300, two_frames), 0},
      {"a rename", R"({"type":"meta","name":"Squares"})", 1},
      {"the same name", R"({"type":"meta","name":"Squares"})", 0},
      {"a position", R"({"type":"param","name":"positionY","value":0.5})", 1},
      {"the same position", R"({"type":"param","name":"positionY","value":0.5})", 0},
      {"synth settings", synth_message(5000.0f), 1},
      {"the same synth settings", synth_message(5000.0f), 0},
      {"a note", R"({"type":"worklet","msg":{"type":"noteOn","note":60}})", 0},
      {"zoom", R"({"type":"zoom","scale":1.5})", 0},
  };
  // A running total, checked after every step, so a missing or extra mark points to the step that
  // caused it.
  int expected = 0;
  for (const Step& step : steps) {
    page->post(step.message);
    expected += step.marks;
    EXPECT_EQ(marks(), expected) << step.what;
  }
  // Confirms that the rename really reached the stored table.
  EXPECT_EQ(shared().table.copy_data().name, "Squares");
}

TEST_F(DirtyState, DroppedAndOpenedFilesMarkTheStateDirty) {
  open();
  TempFolder folder;
  // A dropped file that loads adds one mark; the dropped path to a missing file loads nothing and
  // adds none.
  EXPECT_TRUE(page->drop(DropDrop{{folder.surge("dropped.wt", 2)}, {}}));
  EXPECT_EQ(marks(), 1);
  EXPECT_TRUE(page->drop(DropDrop{{folder.path() / "missing.wt"}, {}}));  // nothing loads
  EXPECT_EQ(marks(), 1);
  // The queued dialog answer is what "open" loads. The table takes the file's name without its
  // extension, and this adds the second mark.
  fake.fake.dialogs->answers.push_back({folder.surge("opened.wt", 3)});
  page->post(std::string(R"({"type":"open"})"));
  EXPECT_EQ(shared().table.copy_data().name, "opened");
  EXPECT_EQ(marks(), 2);
}

// What the host does itself is never reported back to it as a change.
TEST_F(DirtyState, HostChangesNeverMarkIt) {
  // Only the page's table adds a mark. After it, a save, a load of the same bytes, a load of
  // changed bytes, a processed block with parameter events and a flush must all leave the count at
  // 1.
  open();
  testhost::OStream out;
  const auto* state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
  page->post(table_message(256, std::vector<float>(512, 0.5f)));
  ASSERT_EQ(marks(), 1);
  ASSERT_TRUE(state->save(plugin, out.clap()));
  testhost::IStream in(out.bytes);
  ASSERT_TRUE(state->load(plugin, in.clap()));
  // A state with another table and other values.
  std::string other = out.bytes;
  // Sets parameter "1" from 0.0 to 0.7 in the saved text and changes one base64 group of the table
  // data, so this load really changes both values and the table.
  other.replace(other.find("\"1\":0.0"), 7, "\"1\":0.7");
  other.replace(other.rfind("AAAA"), 4, "AACA");
  testhost::IStream changed(other);
  ASSERT_TRUE(state->load(plugin, changed.clap()));

  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
  testhost::Block block(64);
  // Two parameter events, at frames 0 and 10 of a 64-frame block, for ids 201 and 2.
  block.events.param(0, 201, 900.0);
  block.events.param(10, 2, 0.75);
  plugin->process(plugin, &block.process());
  plugin->deactivate(plugin);
  const auto* params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  testhost::EventList flush_in;
  // This flush comes after deactivate, so it takes the path with no engine, where only the
  // parameter values change.
  flush_in.param(0, 3, 0.25);
  testhost::OutputEvents flush_out;
  params->flush(plugin, flush_in.clap(), flush_out.clap());
  // The count is read after a page tick and must still be the one mark from the page's table.
  page->post(std::string(R"({"type":"tick"})"));
  EXPECT_EQ(marks(), 1);
}

// A host without the state extension still gets every change applied.
TEST_F(DirtyState, HostWithoutTheStateExtension) {
  // With no state extension offered, the edits are still applied (the frame size shows the table
  // arrived), but mark_dirty is never called.
  open(/*offer_state=*/false);
  page->post(table_message(256, std::vector<float>(512, 0.5f)));
  page->post(std::string(R"({"type":"param","name":"position","value":0.5})"));
  EXPECT_EQ(shared().table.copy_data().frame_size, 256u);
  EXPECT_EQ(marks(), 0);
}

}  // namespace
}  // namespace lumentide::plugin::testing
