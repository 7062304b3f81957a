// One page message and its actions: replies, dialogs, zoom; nested loops.
#include <gtest/gtest.h>

#include <unistd.h>

#include "editor_files.h"
#include "editor_harness.h"
#include "lumentide/params.hpp"
#include "lumentide_plugin/picked_files.h"

namespace lumentide::plugin::testing {
namespace {

using nlohmann::json;
using Types = std::vector<std::string>;

// A "ready" from the page is answered with "init", and each "tick" with "live". A tick also posts
// "params" once a parameter has changed on the host side since the page was last brought up to
// date.
TEST(EditorActions, ReadyAnswersInitAndTickFollowsOutsideChanges) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  page.post(json{{"type", "ready"}});
  ASSERT_EQ(page.message_types(), Types{"init"});
  // rfind at position 0 tests for a prefix: each posted script calls the page's receive function
  // with the message object, and "name" is its first key.
  EXPECT_EQ(page.scripts[0].rfind("window.__ltPlugin && window.__ltPlugin.receive({\"name\":", 0), 0u);

  page.post(json{{"type", "tick"}});
  EXPECT_EQ(page.message_types(), (Types{"init", "live"}));

  h.shared->params.set_param(*param_index(1), 0.25f);  // the host moves position X
  page.post(json{{"type", "tick"}});
  // The tick after the change answers "live" first, then "params", and the new value arrives as
  // position[0].
  EXPECT_EQ(page.message_types(), (Types{"init", "live", "live", "params"}));
  EXPECT_FLOAT_EQ(page.messages().back()["position"][0].get<float>(), 0.25f);

  // With nothing changed since, a tick adds only "live", so "params" goes out only when values
  // differ from what the page last saw.
  page.post(json{{"type", "tick"}});
  EXPECT_EQ(page.message_types().size(), 5u);
  EXPECT_EQ(page.message_types().back(), "live");
}

TEST(EditorActions, MalformedMessagesAreIgnored) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  // The inputs are empty text, non-objects, an object with no type, a type that differs only in
  // case, cut-off JSON and a lone invalid UTF-8 byte. Each is dropped without posting any script.
  for (const char* text : {"", "null", "[]", "{}", "{\"type\":\"Tick\"}", "{\"type\":", "\xFF"}) {
    page.post(std::string(text));
  }
  EXPECT_TRUE(page.scripts.empty());
}

TEST(EditorActions, ZoomSetsTheWebViewZoomOnly) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  page.post(json{{"type", "zoom"}, {"scale", 1.5}});
  page.post(json{{"type", "zoom"}, {"scale", 2.01}});
  // Only 1.5 reaches the web view, so a scale of 2.01 is refused. Zoom also posts nothing back to
  // the page.
  EXPECT_EQ(page.zooms, std::vector<double>{1.5});
  EXPECT_TRUE(page.scripts.empty());
  // The editor's own size stays at its default of 1180, so zoom changes only the web view.
  EXPECT_EQ(h.editor->width, 1180u);
}

TEST(EditorActions, PickShowsTheDialogAndAnswersWithTheFiles) {
  EditorHarness h;
  TempFolder folder;
  FakeWebViewRecord& page = h.attach();
  const auto a = folder.write("a.wav", std::string("RIFF"));
  const auto b = folder.write("b.bin", std::string(""));
  // The dialog answers three paths. deleted.wav was never written.
  h.dialogs().answers.push_back({a, folder.path() / "deleted.wav", b});
  page.post(json{{"type", "pick"}, {"id", 7}, {"extensions", {"wav", "wt"}}, {"multiple", true}});

  ASSERT_EQ(h.dialogs().requests.size(), 1u);
  const OpenFileRequest& request = h.dialogs().requests[0];
  EXPECT_FALSE(request.title.has_value());
  ASSERT_TRUE(request.filter.has_value());
  EXPECT_EQ(request.filter->name, "Supported files");
  // A pick with extensions gets a filter named "Supported files" with those extensions in the
  // given order, and no title.
  EXPECT_EQ(request.filter->extensions, (std::vector<std::string>{"wav", "wt"}));
  EXPECT_TRUE(request.multiple);

  ASSERT_EQ(page.message_types(), Types{"picked"});
  // The missing file is left out instead of failing the pick. The others keep their order, each
  // with its bytes encoded in "data", and an empty file gives an empty string. The request's id
  // comes back unchanged.
  EXPECT_EQ(page.messages()[0],
            json::parse(R"({"files":[{"data":"UklGRg==","name":"a.wav"},{"data":"","name":"b.bin"}],)"
                        R"("id":7,"type":"picked"})"));
}

TEST(EditorActions, CancelledPickAnswersEmptyAndNoFilterWithoutExtensions) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  // No answer is queued, so the dialog behaves as cancelled. The id here is a string, and it is
  // echoed as a string.
  page.post(json{{"type", "pick"}, {"id", "x"}});
  ASSERT_EQ(h.dialogs().requests.size(), 1u);
  EXPECT_FALSE(h.dialogs().requests[0].filter.has_value());
  // With no "multiple" key, the pick asks for a single file.
  EXPECT_FALSE(h.dialogs().requests[0].multiple);
  EXPECT_EQ(page.messages(), std::vector<json>{json::parse(R"({"files":[],"id":"x","type":"picked"})")});
}

TEST(EditorActions, APickOverTheSizeLimitIsRefusedWithNoFiles) {
  TempFolder folder;
  // Sparse files: their sizes count, nothing is written.
  const auto sized = [&](const char* name, std::uint64_t bytes) {
    // One byte is written, then resize_file sets the file to the full size asked for.
    const auto path = folder.write(name, std::string("x"));
    std::filesystem::resize_file(path, bytes);
    return path;
  };
  const auto big = sized("big.wav", kMaxPickedBytes + 1);
  const auto half = sized("half.wav", kMaxPickedBytes / 2);
  const auto over_half = sized("over half.wav", kMaxPickedBytes / 2 + 1);
  const auto small = folder.write("small.wt", std::string("ab"));
  struct Case {
    std::vector<std::filesystem::path> paths;
    const char* message;
  };
  // With one file over the limit, the singular message names it. With several files, the plural
  // message is used, even when one of them alone is over. In the last case each file is under the
  // limit, but 2 + half + (half + 1) is three bytes over.
  const Case cases[] = {
      {{big}, "Couldn't read the file: big.wav is larger than 128 MiB"},
      {{big, small}, "Couldn't read the files: together they are larger than 128 MiB"},
      {{small, half, over_half}, "Couldn't read the files: together they are larger than 128 MiB"},
  };
  // Each case gets a fresh harness, so the queued answers and recorded messages start empty.
  for (const Case& c : cases) {
    EditorHarness h;
    FakeWebViewRecord& page = h.attach();
    h.dialogs().answers.push_back(c.paths);
    page.post(json{{"type", "pick"}, {"id", 1}, {"multiple", true}});
    // A refused pick posts the error first, then an empty "picked" with the same id, so the page's
    // request is still answered.
    ASSERT_EQ(page.message_types(), (Types{"error", "picked"}));
    EXPECT_EQ(page.messages()[0]["message"], c.message);
    EXPECT_EQ(page.messages()[1], json::parse(R"({"files":[],"id":1,"type":"picked"})"));
  }
}

TEST(EditorActions, OpenLoadsTheChosenTableOrReportsTheError) {
  EditorHarness h;
  TempFolder folder;
  FakeWebViewRecord& page = h.attach();

  page.post(json{{"type", "open"}});  // cancelled: nothing posted
  ASSERT_EQ(h.dialogs().requests.size(), 1u);
  // "open" asks with its own title and a "Wavetable" filter for wav and wt, for one file only.
  EXPECT_EQ(h.dialogs().requests[0].title, std::optional<std::string>("Open a wavetable"));
  ASSERT_TRUE(h.dialogs().requests[0].filter.has_value());
  EXPECT_EQ(h.dialogs().requests[0].filter->name, "Wavetable");
  EXPECT_EQ(h.dialogs().requests[0].filter->extensions, (std::vector<std::string>{"wav", "wt"}));
  EXPECT_FALSE(h.dialogs().requests[0].multiple);
  EXPECT_TRUE(page.scripts.empty());

  h.dialogs().answers.push_back({folder.surge("pad.wt", 3)});
  page.post(json{{"type", "open"}});
  ASSERT_EQ(page.message_types(), Types{"table"});
  // The table takes the file's name without its extension. The 3-frame Surge file has 256-sample
  // frames.
  EXPECT_EQ(page.messages()[0]["name"], "pad");
  EXPECT_EQ(page.messages()[0]["table"]["frameSize"], 256);
  EXPECT_EQ(h.shared->table.copy_data().name, "pad");

  h.dialogs().answers.push_back({folder.write("bad.wt", std::string("not a table"))});
  page.post(json{{"type", "open"}});
  // A file that does not parse posts an "error" and leaves the shared table as it was.
  ASSERT_EQ(page.message_types(), (Types{"table", "error"}));
  EXPECT_EQ(h.shared->table.copy_data().name, "pad");
}

TEST(EditorActions, NestedTickIsAnsweredWhileTheDialogIsOpen) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  // while_open runs while the dialog is showing, standing in for messages the page sends
  // meanwhile.
  h.dialogs().while_open = [&] { page.post(json{{"type", "tick"}}); };
  page.post(json{{"type", "pick"}, {"id", 3}});
  ASSERT_GE(page.message_types().size(), 2u);
  // The nested tick is answered before the pick itself, so messages are handled re-entrantly
  // during a dialog.
  EXPECT_EQ(page.message_types().front(), "live");
  EXPECT_EQ(page.message_types().back(), "picked");
}

TEST(EditorActions, SecondPickDuringADialogIsAnsweredEmptyAndSecondOpenIgnored) {
  EditorHarness h;
  TempFolder folder;
  FakeWebViewRecord& page = h.attach();
  const auto file = folder.write("one.wav", std::string("1"));
  h.dialogs().answers.push_back({file});
  // While the first dialog is open, a second pick and an "open" arrive.
  h.dialogs().while_open = [&] {
    page.post(json{{"type", "pick"}, {"id", 2}});
    page.post(json{{"type", "open"}});
  };
  page.post(json{{"type", "pick"}, {"id", 1}});
  // most_open is the greatest number of dialogs shown at once. It stays at 1 because the nested
  // requests never show a dialog.
  EXPECT_EQ(h.dialogs().most_open, 1);
  EXPECT_EQ(h.dialogs().requests.size(), 1u);
  ASSERT_EQ(page.message_types(), (Types{"picked", "picked"}));
  // The nested pick is answered at once with no files. The nested open posts nothing.
  EXPECT_EQ(page.messages()[0], json::parse(R"({"files":[],"id":2,"type":"picked"})"));
  // The outer pick's answer comes last and carries the queued file.
  EXPECT_EQ(page.messages()[1]["id"], 1);
  EXPECT_EQ(page.messages()[1]["files"].size(), 1u);

  // Once the dialog is closed, a dialog may open again.
  page.post(json{{"type", "pick"}, {"id", 4}});
  EXPECT_EQ(h.dialogs().requests.size(), 2u);
}

TEST(EditorActions, HostDestroysTheEditorDuringADialog) {
  EditorHarness h;
  TempFolder folder;
  FakeWebViewRecord& page = h.attach();
  h.dialogs().answers.push_back({folder.surge("late.wt", 2)});
  // Destroying the editor here means the dialog's answer comes back after the editor and its page
  // are gone.
  h.dialogs().while_open = [&] { h.destroy(); };
  page.post(json{{"type", "open"}});
  EXPECT_FALSE(h.editor.has_value());
  EXPECT_TRUE(page.closed);
  EXPECT_TRUE(page.scripts.empty());                    // nobody to answer
  EXPECT_EQ(h.shared->table.copy_data().name, "late");  // the load itself still happened
}

TEST(EditorActions, HostDestroysTheWholeInstanceDuringAPick) {
  // The harness is on the heap so that while_open can reset it in the middle of the pick.
  auto h = std::make_unique<EditorHarness>();
  FakeWebViewRecord& page = h->attach();
  // These shared pointers keep the web view record and the dialogs past the harness, so they can
  // still be read after the reset.
  std::shared_ptr<FakeWebViewRecord> keep = h->web_views().views.back();
  std::shared_ptr<FakeFileDialogs> dialogs = h->platform.fake.dialogs;
  dialogs->while_open = [&] { h.reset(); };  // editor, shared state and platform go
  page.post(json{{"type", "pick"}, {"id", 1}});
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(keep->closed);
  EXPECT_TRUE(keep->scripts.empty());
}

TEST(EditorActions, NewWebViewDoesNotGetTheOldPagesAnswer) {
  EditorHarness h;
  FakeWebViewRecord& first = h.attach();
  // parent() attaches a new web view, as when the host re-parents while the dialog is open.
  h.dialogs().while_open = [&] { ASSERT_TRUE(h.parent().ok()); };  // the host re-parents
  first.post(json{{"type", "pick"}, {"id", 1}});
  // The first page is closed by the re-parent. Its answer goes neither to it nor to the new page.
  EXPECT_TRUE(first.closed);
  EXPECT_TRUE(first.scripts.empty());
  EXPECT_TRUE(h.page().scripts.empty());
}

TEST(EditorActions, NoExceptionLeavesAWebViewCallback) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  // A second create and parent replaces the first web view with a new one.
  h.create();
  ASSERT_TRUE(h.parent().ok());
  FakeWebViewRecord& second = h.page();
  // throw_next makes the next dialog call throw inside the message callback.
  h.dialogs().throw_next = true;
  EXPECT_NO_THROW(second.post(json{{"type", "pick"}, {"id", 1}}));
  EXPECT_EQ(h.editor->cell->dialog_serial, 0u);  // no dialog counts as open
  second.post(json{{"type", "tick"}});
  ASSERT_FALSE(second.message_types().empty());
  EXPECT_EQ(second.message_types().front(), "live");
  EXPECT_TRUE(page.closed);
  // A later pick shows its dialog.
  second.post(json{{"type", "pick"}, {"id", 2}});
  // Both the throwing request and this one were recorded, so the exception did not leave a dialog
  // marked open.
  EXPECT_EQ(h.dialogs().requests.size(), 2u);
  EXPECT_EQ(second.message_types().back(), "picked");
}

// Dialogs whose answers come later (the editor's own process shows them).
TEST(EditorActions, LaterAnswersGoToThePageThatAskedOnly) {
  EditorHarness h;
  TempFolder folder;
  // hold keeps each dialog's answer until answer_held delivers it, so the first pick returns
  // without a reply.
  h.dialogs().hold = true;
  FakeWebViewRecord& page = h.attach();
  const auto file = folder.write("late.wav", std::string("xy"));
  page.post(json{{"type", "pick"}, {"id", 1}});
  EXPECT_TRUE(page.scripts.empty());
  page.post(json{{"type", "tick"}});             // the page is answered meanwhile
  page.post(json{{"type", "pick"}, {"id", 2}});  // one dialog at a time
  page.post(json{{"type", "open"}});
  EXPECT_EQ(h.dialogs().requests.size(), 1u);
  // The tick is answered with "live" and "params". The second pick gets an empty "picked" at once,
  // and the open gets nothing, all while the first dialog is still held.
  ASSERT_EQ(page.message_types(), (Types{"live", "params", "picked"}));
  EXPECT_EQ(page.messages()[2], json::parse(R"({"files":[],"id":2,"type":"picked"})"));
  // Delivering the held answer posts the first pick's files with its id 1.
  h.dialogs().answer_held({file});
  ASSERT_EQ(page.message_types().size(), 4u);
  EXPECT_EQ(page.messages()[3], json::parse(R"({"files":[{"data":"eHk=","name":"late.wav"}],"id":1,"type":"picked"})"));
  page.post(json{{"type", "pick"}, {"id", 3}});  // answered: a dialog may open again
  EXPECT_EQ(h.dialogs().requests.size(), 2u);

  // Re-parented meanwhile: neither page gets the old page's answer.
  ASSERT_TRUE(h.parent().ok());
  // This answers the held pick with id 3, which was asked on the old page. Neither page gets any
  // message.
  h.dialogs().answer_held({file});
  EXPECT_EQ(page.message_types().size(), 4u);
  EXPECT_TRUE(h.page().scripts.empty());
}

TEST(EditorActions, AnOpenAnsweredAfterTheEditorClosedStillLoadsTheTable) {
  EditorHarness h;
  TempFolder folder;
  h.dialogs().hold = true;
  FakeWebViewRecord& page = h.attach();
  page.post(json{{"type", "open"}});
  // The open is still held when the editor is destroyed.
  h.destroy();
  h.dialogs().answer_held({folder.surge("after.wt", 2)});
  // The late answer still loads the table into the shared state, with no page to tell.
  EXPECT_EQ(h.shared->table.copy_data().name, "after");
  EXPECT_TRUE(page.scripts.empty());
}

TEST(EditorActions, HooksReportNotesTablesAndParameterChanges) {
  EditorHarness h;
  FakeWebViewRecord& page = h.attach();
  int sound = 0;
  int params = 0;
  // The hooks sit on the editor's cell and count calls.
  h.editor->cell->on_sound_change = [&] { ++sound; };
  h.editor->cell->on_param_change = [&] { ++params; };
  page.post(json{{"type", "tick"}});
  // A plain tick fires neither hook.
  EXPECT_EQ(sound + params, 0);
  page.post(json{{"type", "worklet"}, {"msg", {{"type", "noteOn"}, {"note", 60}}}});
  // A worklet noteOn fires the sound hook.
  EXPECT_EQ(sound, 1);
  page.post(json{{"type", "param"}, {"name", "position"}, {"value", 0.75}});
  // A "param" message fires the parameter hook.
  EXPECT_EQ(params, 1);
}

}  // namespace
}  // namespace lumentide::plugin::testing
