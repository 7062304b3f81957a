// Previews from the editor: a dialog's result plays through the instrument
// while the stored table, and with it the saved state, stays the user's.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "lumentide/base64.hpp"
#include "lumentide/params.hpp"
#include "lumentide/protocol.hpp"
#include "lumentide/shared_state.hpp"
#include "lumentide/state.hpp"

namespace lumentide {
namespace {

using lumensynth::MipTablePtr;

// Frames of `size` samples, frame i a ramp scaled by (i + 1) * `scale`.
std::vector<float> ramps(std::size_t frames, std::size_t size, float scale) {
  // Sample i of frame f is scale·(f+1)·(i/size − 0.5): for ramps(4, 256, 1.0f) frame 0 runs from
  // -0.5 to just under 0.5 and frame 3 from -2 to just under 2.
  std::vector<float> out;
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t i = 0; i < size; ++i)
      out.push_back(scale * static_cast<float>(f + 1) * (static_cast<float>(i) / static_cast<float>(size) - 0.5f));
  }
  return out;
}

std::string base64_of(const std::vector<float>& samples) {
  // Copies each float's four bytes in memory order, so the base64 carries the raw samples in this
  // machine's byte order.
  std::vector<unsigned char> bytes(samples.size() * 4);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return encode_base64(bytes);
}

std::string table_message(const std::vector<float>& samples, std::size_t size, const char* extra = "") {
  // extra is spliced right after the data string, so it must begin with a comma; rows and layers
  // are always 1.
  return std::string(R"({"type":"table","frameSize":)") + std::to_string(size) + R"(,"rows":1,"layers":1,"data":")" +
         base64_of(samples) + "\"" + extra + "}";
}

std::string frame_message(std::size_t index, const std::vector<float>& samples, const char* extra = "") {
  return std::string(R"({"type":"frame","index":)") + std::to_string(index) + R"(,"data":")" + base64_of(samples) +
         "\"" + extra + "}";
}

// True when two prepared tables hold the same levels, frame by frame.
bool same_sound(const MipTablePtr& a, const MipTablePtr& b) {
  // A null on either side, or a different frame count or frame size n, counts as a different
  // sound.
  if (!a || !b || a->frame_count() != b->frame_count() || a->n != b->n) return false;
  for (std::size_t i = 0; i < a->frame_count(); ++i) {
    if (!std::ranges::equal(a->frame_levels(i), b->frame_levels(i))) return false;
  }
  return true;
}

// Pairs one shared state with one editor sync, as a page would see them; send runs a message
// through handle_message and returns its actions.
struct Instrument {
  std::shared_ptr<SharedState> shared = new_shared_state();
  EditorSync sync;
  std::vector<EditorAction> send(const std::string& text) { return handle_message(sync, *shared, text); }
  // The saved state encodes the parameters and the stored table, so comparing it before and after
  // shows whether anything stored changed.
  std::string saved() { return encode_state(shared->params, shared->table); }
  // The table the audio thread would pick up plays the stored table.
  bool plays_stored() { return same_sound(shared->table.current_table(), prepare_table(shared->table.copy_data())); }
  std::vector<NoteEvent> notes() {
    std::lock_guard lock(shared->notes_lock);
    return shared->notes;
  }
};

const std::vector<float> kUserTable = ramps(4, 256, 1.0f);
// The two tables differ in frame count, frame size and slope sign, so frame size alone tells them
// apart.
const std::vector<float> kPreview = ramps(3, 512, -0.5f);

// The user's table is in the instrument, as after an edit in the page.
Instrument with_user_table() {
  Instrument in;
  // A table message from the page answers nothing.
  EXPECT_TRUE(in.send(table_message(kUserTable, 256)).empty());
  EXPECT_TRUE(in.plays_stored());
  return in;
}

TEST(Preview, APreviewTablePlaysButTheSavedStateKeepsTheUsersTable) {
  Instrument in = with_user_table();
  const std::string before = in.saved();
  const MipTablePtr user = in.shared->table.current_table();
  // Clears the pending flag left by setup, so the next check sees only what the preview publishes.
  in.shared->table.drop_pending();

  EXPECT_TRUE(in.send(table_message(kPreview, 512, R"(,"preview":true)")).empty());
  EXPECT_TRUE(in.shared->table.previewing());
  EXPECT_TRUE(in.shared->table.has_pending());
  EXPECT_EQ(in.shared->table.current_table()->n, 512u);
  EXPECT_EQ(in.saved(), before);

  // A preview frame changes what plays, never what is stored.
  EXPECT_TRUE(in.send(frame_message(1, std::vector<float>(512, 0.25f), R"(,"preview":true)")).empty());
  EXPECT_EQ(in.shared->table.current_table()->frame_levels(1)[0], 0.25f);
  EXPECT_EQ(in.saved(), before);

  // The page sends its own table again when the preview stops: the stored
  // table plays again although it did not change.
  in.shared->table.drop_pending();
  // Unlike a repeat of the stored table outside a preview, which publishes nothing, this one ends
  // the preview and publishes so the stored table plays again.
  EXPECT_TRUE(in.send(table_message(kUserTable, 256)).empty());
  EXPECT_FALSE(in.shared->table.previewing());
  EXPECT_TRUE(in.shared->table.has_pending());
  EXPECT_TRUE(same_sound(in.shared->table.current_table(), user));
  EXPECT_EQ(in.saved(), before);
}

TEST(Preview, ClosingTheEditorDuringAPreviewPlaysTheUsersTableAndReleasesItsNotes) {
  Instrument in = with_user_table();
  const std::string before = in.saved();
  in.send(table_message(kPreview, 512, R"(,"preview":true)"));
  in.send(R"({"type":"worklet","msg":{"type":"noteOn","note":48,"velocity":0.8}})");
  in.send(R"({"type":"worklet","msg":{"type":"noteOn","note":50}})");
  in.send(R"({"type":"worklet","msg":{"type":"noteOff","note":50}})");

  // Note 48 is still held and note 50 already released, so ending the session appends only a
  // note-off for 48, making four events.
  end_editor_session(in.sync, *in.shared);
  EXPECT_FALSE(in.shared->table.previewing());
  EXPECT_TRUE(in.plays_stored());
  EXPECT_EQ(in.saved(), before);
  const std::vector<NoteEvent> notes = in.notes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), NoteEvent::note_off(48));
  EXPECT_EQ(notes.size(), 4u);

  // Nothing is left to end a second time.
  in.shared->table.drop_pending();
  // A second end finds no preview and no held note, so it publishes nothing and adds no event.
  end_editor_session(in.sync, *in.shared);
  EXPECT_FALSE(in.shared->table.has_pending());
  EXPECT_EQ(in.notes().size(), 4u);
}

// Reads a parameter's stored value by id, dereferencing param_index unchecked.
float position(Instrument& in, std::uint32_t id) { return in.shared->params.value(*param_index(id)); }

TEST(Preview, ClosingTheEditorDuringAPreviewPutsBackThePositionsItMovedUnlessTheHostMovedThem) {
  Instrument in = with_user_table();
  in.send(R"({"type":"param","name":"position","value":0.25})");
  in.send(R"({"type":"param","name":"positionY","value":0.5})");
  const float z = position(in, param_id::POSITION_Z);

  in.send(table_message(kPreview, 512, R"(,"preview":true)"));
  in.send(R"({"type":"param","name":"position","value":0.75})");
  in.send(R"({"type":"param","name":"position","value":0.8})");
  in.send(R"({"type":"param","name":"positionY","value":0.9})");
  in.send(R"({"type":"param","name":"positionZ","value":0.6})");
  // The host's set comes after the editor's Y change, so closing must keep the host's value.
  in.shared->params.set_param(*param_index(param_id::POSITION_Y), 0.125f);  // the host moves Y meanwhile
  const std::uint32_t editor_generation = in.shared->params.editor_generation();

  end_editor_session(in.sync, *in.shared);
  // X goes back to its value from before the preview despite two moves during it, Y keeps the
  // host's 0.125 and Z returns to its earlier value.
  EXPECT_EQ(position(in, param_id::POSITION_X), 0.25f);
  EXPECT_EQ(position(in, param_id::POSITION_Y), 0.125f);
  EXPECT_EQ(position(in, param_id::POSITION_Z), z);
  // The restored values count as editor changes, stepping editor_generation.
  EXPECT_NE(in.shared->params.editor_generation(), editor_generation);  // the host hears of it

  // Once the page's own table is back, the positions are the user's: a later
  // preview puts back those, and a close without a preview leaves them alone.
  Instrument again = with_user_table();
  again.send(table_message(kPreview, 512, R"(,"preview":true)"));
  again.send(R"({"type":"param","name":"position","value":0.75})");
  again.send(table_message(kUserTable, 256));
  again.send(R"({"type":"tick"})");
  again.send(table_message(kPreview, 512, R"(,"preview":true)"));
  again.send(R"({"type":"param","name":"position","value":0.9})");
  end_editor_session(again.sync, *again.shared);
  EXPECT_EQ(position(again, param_id::POSITION_X), 0.75f);
  again.send(R"({"type":"param","name":"position","value":0.3})");
  end_editor_session(again.sync, *again.shared);
  EXPECT_EQ(position(again, param_id::POSITION_X), 0.3f);
}

TEST(Preview, ANewPageEndsThePreviewOfTheOneBefore) {
  Instrument in = with_user_table();
  in.send(table_message(kPreview, 512, R"(,"preview":true)"));
  in.send(R"({"type":"worklet","msg":{"type":"noteOn","note":48}})");
  // A ready from a new page ends the preview: the stored table plays and held note 48 is released.
  in.send(R"({"type":"ready"})");
  EXPECT_TRUE(in.plays_stored());
  EXPECT_EQ(in.notes().back(), NoteEvent::note_off(48));
}

TEST(Preview, AnEditDuringAPreviewStartsFromTheStoredTable) {
  Instrument in = with_user_table();
  in.send(table_message(ramps(4, 256, 3.0f), 256, R"(,"preview":true)"));
  const std::vector<float> frame(256, 0.5f);
  // A frame sent without the preview flag is an edit: it ends the preview and lands on the user's
  // stored table, not on the preview's.
  in.send(frame_message(2, frame));
  EXPECT_FALSE(in.shared->table.previewing());
  std::vector<float> expected = kUserTable;
  // Frame 2 of 256-sample frames spans samples 512 through 767.
  std::copy(frame.begin(), frame.end(), expected.begin() + 2 * 256);
  EXPECT_EQ(in.shared->table.copy_data().data, expected);
  EXPECT_TRUE(in.plays_stored());
}

TEST(Preview, ALoadedTableEndsThePreview) {
  Instrument in = with_user_table();
  in.send(table_message(kPreview, 512, R"(,"preview":true)"));
  TableData loaded{"Loaded", 512, 1, 1, ramps(2, 512, 0.75f)};
  // Loading through set_table, outside the page, also ends the preview.
  ASSERT_TRUE(in.shared->table.set_table(loaded).ok());
  EXPECT_FALSE(in.shared->table.previewing());
  EXPECT_TRUE(in.plays_stored());
}

TEST(Preview, APreviewThatDoesNotFitIsRefusedLikeATable) {
  Instrument in = with_user_table();
  const std::string before = in.saved();
  // 300 samples don't split into frames of 7, so the preview gets the same misfit error a table
  // would.
  const auto actions = in.send(table_message(ramps(3, 100, 1.0f), 7, R"(,"preview":true)"));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_NE(std::get<SendAction>(actions[0]).json.find("That table's frames don't fit its shape."), std::string::npos);
  EXPECT_FALSE(in.shared->table.previewing());
  // A preview frame outside the table playing, or of another size, is dropped.
  EXPECT_TRUE(in.send(frame_message(4, std::vector<float>(256, 0.f), R"(,"preview":true)")).empty());
  EXPECT_TRUE(in.send(frame_message(0, std::vector<float>(255, 0.f), R"(,"preview":true)")).empty());
  EXPECT_FALSE(in.shared->table.previewing());
  EXPECT_EQ(in.saved(), before);
}

TEST(Preview, OnlyTheValueTrueMakesAPreview) {
  // JSON false, a string, a number and null all count as no preview, so each message just replaces
  // the stored table.
  for (const char* extra : {R"(,"preview":false)", R"(,"preview":"true")", R"(,"preview":1)", R"(,"preview":null)"}) {
    Instrument in = with_user_table();
    in.send(table_message(kPreview, 512, extra));
    EXPECT_FALSE(in.shared->table.previewing()) << extra;
    EXPECT_EQ(in.shared->table.copy_data().frame_size, 512u) << extra;
  }
}

}  // namespace
}  // namespace lumentide
