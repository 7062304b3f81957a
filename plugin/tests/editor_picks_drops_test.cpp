// Reading picked files and taking dropped files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "editor_files.h"
#include "editor_harness.h"
#include "lumentide_plugin/editor_ipc.h"
#include "lumentide_plugin/picked_files.h"

namespace lumentide::plugin::testing {
namespace {

using nlohmann::json;

// Only regular files yield a PickedFile. Missing paths, directories, "..", "/" and the empty path
// all give nullopt, while an empty file still reads with no bytes.
TEST(PickedFiles, ReadTable) {
  TempFolder folder;
  folder.write("a.wav", std::string("abc"));
  folder.write("empty.bin", std::string(""));
  folder.write("caf\xFF.wav", std::string("z"));
  std::filesystem::create_directories(folder.path() / "dir");
  struct Case {
    std::filesystem::path path;
    std::optional<std::string> name;
    std::string bytes;
  };
  // The third file's name holds a byte that is not valid UTF-8: the file still reads, and only its
  // name comes back in lossy form.
  const Case cases[] = {
      {folder.path() / "a.wav", "a.wav", "abc"},
      {folder.path() / "empty.bin", "empty.bin", ""},
      {folder.path() / "caf\xFF.wav", "caf\xEF\xBF\xBD.wav", "z"},
      {folder.path() / "missing.wav", std::nullopt, ""},
      {folder.path() / "dir", std::nullopt, ""},
      {folder.path() / "dir" / "..", std::nullopt, ""},
      {"..", std::nullopt, ""},
      {"/", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const std::optional<PickedFile> file = read_picked_file(c.path);
    ASSERT_EQ(file.has_value(), c.name.has_value());
    if (file) {
      EXPECT_EQ(file->name, *c.name);
      EXPECT_EQ(std::string(file->bytes.begin(), file->bytes.end()), c.bytes);
    }
  }
}

// The limit is inclusive: a 4-byte file passes a limit of 4 and fails at 3.
TEST(PickedFiles, SizeLimit) {
  TempFolder folder;
  const auto file = folder.write("four.bin", std::string("1234"));
  EXPECT_TRUE(read_picked_file_checked(file, 4).file.has_value());
  const PickedRead over = read_picked_file_checked(file, 3);
  EXPECT_FALSE(over.file.has_value());
  ASSERT_TRUE(over.error.has_value());
  // rfind at position 0 checks only the message's prefix, so the limit text after it is not fixed
  // here.
  EXPECT_EQ(over.error->rfind("Couldn't read the file: four.bin is larger than", 0), 0u);
}

// The limit covers the sum of all files: 3 + 4 = 7 fits a limit of 7. The directory is skipped
// without an error, and the remaining files keep their order, so four.bin is second.
TEST(PickedFiles, TogetherAtMostTheLimit) {
  TempFolder folder;
  const auto three = folder.write("three.bin", std::string("abc"));
  const auto four = folder.write("four.bin", std::string("1234"));
  const auto dir = folder.path() / "dir";
  std::filesystem::create_directories(dir);
  const PickedFiles fits = read_picked_files({three, dir, four}, 7);
  EXPECT_FALSE(fits.error.has_value());
  ASSERT_EQ(fits.files.size(), 2u);
  EXPECT_EQ(fits.files[1].name, "four.bin");
  // At a limit of 6 the whole pick is refused and no file is returned, not only the one that
  // overflows.
  const PickedFiles over = read_picked_files({three, dir, four}, 6);
  EXPECT_TRUE(over.files.empty());
  // The message gives the limit in whole MiB, so a 6-byte limit reads as 0 MiB.
  EXPECT_EQ(over.error, std::optional<std::string>("Couldn't read the files: together they are larger than 0 MiB"));
}

// When a file was last read: its access time, set back to 2000 by `age`.
struct AccessTimes {
  // Only the access time is set; UTIME_OMIT leaves the modification time as it is, and a failure
  // is ignored.
  static void age(const std::filesystem::path& file) {
    const timespec times[2] = {{946684800, 0}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
  }
  // True only when stat succeeds and the access time has moved off the aged value; a failed stat
  // counts as not read.
  static bool read_since_aged(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && info.st_atim.tv_sec != 946684800;
  }
};

// Two 4-byte files against a limit of 7 make 8 bytes, which must be refused from their sizes
// alone; the unchanged access times show neither was opened for reading.
TEST(PickedFiles, APickOverTheLimitIsRefusedBeforeAnyFileIsRead) {
  TempFolder folder;
  const auto first = folder.write("first.bin", std::string("abcd"));
  const auto second = folder.write("second.bin", std::string("efgh"));
  const auto control = folder.write("control.bin", std::string("ijkl"));
  for (const auto& file : {first, second, control}) AccessTimes::age(file);
  // Only where reading a file shows in its access time can this be seen.
  ASSERT_TRUE(read_picked_file_checked(control).file.has_value());
  if (!AccessTimes::read_since_aged(control)) GTEST_SKIP() << "this file system does not record reads";
  const PickedFiles over = read_picked_files({first, second}, 7);
  EXPECT_TRUE(over.error.has_value());
  EXPECT_TRUE(over.files.empty());
  EXPECT_FALSE(AccessTimes::read_since_aged(first));
  EXPECT_FALSE(AccessTimes::read_since_aged(second));
}

TEST(PickedFiles, LossyUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated: one replacement
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // Valid text, multi-byte sequences included, passes through byte for byte; only the bytes that
  // fail decoding are replaced.
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}

// Of three dropped paths only the first is loaded, so one table message reaches the page and the
// shared table takes the file's stem as its name.
TEST(EditorDrops, EnterOverDropLeaveAndOnlyTheFirstFileLoads) {
  EditorHarness h;
  TempFolder folder;
  FakeWebViewRecord& page = h.attach();
  const auto first = folder.surge("first.wt", 2);
  const auto second = folder.surge("second.wt", 4);
  EXPECT_TRUE(page.drop(DropEnter{{first, second}, {10, 10}}));
  EXPECT_TRUE(page.drop(DropOver{{12, 11}}));
  EXPECT_TRUE(page.drop(DropDrop{{first, second, folder.path() / "missing.wt"}, {12, 11}}));
  // Leave answers false, unlike the other drop events, which accept the drag.
  EXPECT_FALSE(page.drop(DropLeave{}));
  ASSERT_EQ(page.message_types(), std::vector<std::string>{"table"});
  EXPECT_EQ(page.messages()[0]["name"], "first");
  EXPECT_EQ(h.shared->table.copy_data().name, "first");
  // An empty drop still answers true but posts nothing: the page keeps only the one reply from the
  // first load.
  EXPECT_TRUE(page.drop(DropDrop{{}, {0, 0}}));  // nothing to load
  EXPECT_EQ(page.scripts.size(), 1u);
}

// A file the loader rejects and a file that can't be read each send one error message to the page,
// and the shared table keeps its earlier name.
TEST(EditorDrops, BadFileAnswersTheLoadersError) {
  EditorHarness h;
  TempFolder folder;
  FakeWebViewRecord& page = h.attach();
  const std::string before = h.shared->table.copy_data().name;
  EXPECT_TRUE(page.drop(DropDrop{{folder.write("noise.wt", std::string("vawt but not really"))}, {}}));
  EXPECT_TRUE(page.drop(DropDrop{{folder.path() / "gone.wav"}, {}}));
  ASSERT_EQ(page.message_types(), (std::vector<std::string>{"error", "error"}));
  EXPECT_FALSE(page.messages()[0]["message"].get<std::string>().empty());
  // Only the unreadable file's message carries the reading prefix; the loader's own text is just
  // checked to be non-empty.
  EXPECT_EQ(page.messages()[1]["message"].get<std::string>().rfind("Couldn't read the file: ", 0), 0u);
  EXPECT_EQ(h.shared->table.copy_data().name, before);
}

// The web view holds its drop handler through a shared_ptr, so a handler kept past destroy_editor
// still loads into the shared state the harness owns.
TEST(EditorDrops, DropAfterTheEditorIsGoneStillLoads) {
  EditorHarness h;
  TempFolder folder;
  h.attach();
  std::shared_ptr<const DropHandler> handler = h.page().settings.drop_handler;
  h.destroy();
  EXPECT_TRUE((*handler)(DropDrop{{folder.surge("after.wt", 2)}, {}}));
  EXPECT_EQ(h.shared->table.copy_data().name, "after");
}

// Each receiver takes one reference to the shared state, and once() releases it after a single
// event, bringing the count back to where it was.
TEST(EditorDrops, OneShotFormsLetGoOfTheirReferences) {
  EditorHarness h;
  h.create();
  const auto use_before = h.shared.use_count();
  DropReceiver drop(h.editor->cell, h.shared, 1);
  PageMessageReceiver page(h.editor->cell, h.shared, 1);
  EXPECT_EQ(h.shared.use_count(), use_before + 2);
  EXPECT_FALSE(drop.once(DropLeave{}));
  // A page message must release its reference the same way the drop does.
  page.once("{\"type\":\"tick\"}");
  EXPECT_EQ(h.shared.use_count(), use_before);
}

}  // namespace
}  // namespace lumentide::plugin::testing
