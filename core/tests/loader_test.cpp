/*
 * Tests load_table_file, which picks a reader from the path's extension: "wt" in any letter case
 * goes to the Surge wavetable decoder and anything else to the WAV reader. The table is named by
 * the path's stem. For a WAV file the frame size comes from a "<!>" hint, from a grid chunk that
 * covers the samples, or else 2048, and a sample count that isn't a whole number of frames is
 * refused. Failures come back as text in a lumencore::Result, and the tests compare either a
 * prefix or the whole message. The TempFolder fixture provides write() and dir_.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "lumencore/surge.hpp"
#include "lumentide/loader.hpp"
#include "wav_fixture.hpp"

namespace lumentide {
namespace {

using LoaderFiles = testing::TempFolder;
using testing::float_wav;

// Both helpers flatten the Result so a failed ASSERT can print the reason; text_of gives an empty
// string on success.
const TableData* table_of(const lumencore::Result<TableData, std::string>& r) { return r.ok() ? &r.value() : nullptr; }
std::string text_of(const lumencore::Result<TableData, std::string>& r) { return r.ok() ? std::string() : r.error(); }

TEST_F(LoaderFiles, UpperCaseWtIsReadAsSurgeAndNamedByItsStem) {
  std::vector<float> samples(2 * 256, 0.25f);
  auto bytes = lumencore::encodeSurge(samples, 256, false);
  ASSERT_TRUE(bytes.ok());
  const auto r = load_table_file(write("pad.WT", *bytes));
  const TableData* t = table_of(r);
  ASSERT_NE(t, nullptr) << text_of(r);
  EXPECT_EQ(t->name, "pad");
  EXPECT_EQ(t->frame_size, 256u);
  EXPECT_EQ(t->rows, 1u);
  EXPECT_EQ(t->layers, 1u);
  EXPECT_EQ(t->data, samples);
  // The same bytes under other names go to the WAV reader.
  for (const char* name : {"pad.wav", "pad", ".wt"}) {
    // ".wt" counts as a stem with no extension, so even these valid Surge bytes reach the WAV
    // reader. rfind(prefix, 0) == 0 checks that the text starts with the prefix.
    EXPECT_EQ(text_of(load_table_file(write(name, *bytes))).rfind("Not a WAV file this can read: ", 0), 0u) << name;
  }
  // A "wt" extension alone is enough to send bytes to the Surge decoder, whose refusal carries its
  // own prefix.
  EXPECT_EQ(text_of(load_table_file(write("junk.wt", {1, 2, 3}))).rfind("Not a Surge wavetable: invalid format: ", 0),
            0u);
}

TEST_F(LoaderFiles, WavGridComesFromItsHintOr2048) {
  struct Case {
    std::size_t samples;
    const char* clm;
    std::size_t frame_size;  // 0: refused with the frame-size text
  };
  // Traced: 4096 samples with no hint make two frames of 2048. 3000 with a hint of 1000 make three
  // frames. 3000 with a hint of 256 is refused because 3000 isn't a multiple of 256. 3000 with no
  // hint isn't a multiple of 2048, and 0 samples is refused. The same 256 hint with 4096 samples
  // is accepted.
  const Case cases[] = {
      {4096, nullptr, 2048},
      {3000, "<!>1000 10000000 wavetable", 1000},
      {3000, "<!>0256 10000000 wavetable", 0},
      {3000, nullptr, 0},
      {0, nullptr, 0},
      {4096, "<!>0256", 256},
  };
  for (const Case& c : cases) {
    const auto r = load_table_file(write("a.b.wav", float_wav(c.samples, c.clm)));
    if (c.frame_size == 0) {
      EXPECT_EQ(text_of(r), kWavFrameSizeUnknown) << c.samples;
      continue;
    }
    const TableData* t = table_of(r);
    ASSERT_NE(t, nullptr) << text_of(r);
    // Only the last extension is dropped, so "a.b.wav" is named "a.b".
    EXPECT_EQ(t->name, "a.b");
    EXPECT_EQ(t->frame_size, c.frame_size);
    EXPECT_EQ(t->data.size(), c.samples);
  }
  // Pins the message length so any edit to its wording shows up here.
  EXPECT_EQ(kWavFrameSizeUnknown.size(), 122u);
}

TEST_F(LoaderFiles, WavGridChunkGivesRowsAndLayersWhenItCoversTheSamples) {
  const testing::Grid grid{256, 4, 4, 2};
  // The four grid numbers multiply to 8192, the sample count here.
  const auto fits = load_table_file(write("grid.wav", float_wav(8192, nullptr, &grid)));
  const TableData* t = table_of(fits);
  ASSERT_NE(t, nullptr) << text_of(fits);
  EXPECT_EQ(t->frame_size, 256u);
  EXPECT_EQ(t->rows, 4u);
  EXPECT_EQ(t->layers, 2u);
  // Over 6144 samples the chunk is dropped: three frames of 2048.
  const auto dropped = load_table_file(write("grid.wav", float_wav(6144, nullptr, &grid)));
  t = table_of(dropped);
  ASSERT_NE(t, nullptr) << text_of(dropped);
  EXPECT_EQ(t->frame_size, 2048u);
  EXPECT_EQ(t->rows, 1u);
  EXPECT_EQ(t->layers, 1u);
}

TEST_F(LoaderFiles, UnreadablePathsSayWhy) {
  // The text after the colon is the system's own error description. /dev/null exists but is
  // refused because it isn't a regular file.
  EXPECT_EQ(text_of(load_table_file(dir_)), "Couldn't read the file: Is a directory");
  EXPECT_EQ(text_of(load_table_file(dir_ + "/missing.wav")), "Couldn't read the file: No such file or directory");
  EXPECT_EQ(text_of(load_table_file("/dev/null")), "Couldn't read the file: Not a regular file");
}

TEST_F(LoaderFiles, FilesFarLargerThanAnyWavetableAreRefusedBeforeReading) {
  // A sparse file: its size is over the limit without using the disk.
  const std::string big = dir_ + "/huge.wav";
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Seeking to kMaxTableFileBytes and writing one byte makes the file one byte over the limit,
    // so the size check must act before the contents are read.
    ASSERT_EQ(std::fseek(f, static_cast<long>(kMaxTableFileBytes), SEEK_SET), 0);
    std::fputc(0, f);
    std::fclose(f);
  }
  EXPECT_EQ(text_of(load_table_file(big)), "Couldn't read the file: File too large");
}

TEST_F(LoaderFiles, InvalidUtf8InTheNameBecomesReplacementCharacters) {
  const auto r =
      load_table_file(write("bad\xff"
                            "name.wav",
                            float_wav(2048)));
  const TableData* t = table_of(r);
  ASSERT_NE(t, nullptr) << text_of(r);
  // The invalid byte in the file name becomes one replacement character in the table's name.
  EXPECT_EQ(t->name, "bad\xEF\xBF\xBDname");
}

TEST(LoaderNames, StemExtensionAndLossyText) {
  // "Table" is the fallback when the stem would be empty, "." or "..". A trailing slash or a
  // trailing dot is dropped ("dir/" gives "dir", "x/y." gives "y"), and a name that starts with a
  // dot is kept whole.
  const std::pair<const char*, const char*> names[] = {
      {"/x/pad.WT", "pad"}, {"a.b.wt", "a.b"}, {".wt", ".wt"}, {"noext", "noext"}, {"dir/", "dir"}, {"/", "Table"},
      {"a/..", "Table"},    {"..", "Table"},   {"", "Table"},  {"x/y.", "y"},      {"a/.", "a"},    {".", "Table"},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(table_name_for_path(path), name) << path;
  EXPECT_EQ(file_extension("pad.WT"), "WT");
  EXPECT_EQ(file_extension(".wt"), "");
  EXPECT_EQ(file_extension("a.b.wt"), "wt");
  // The two-byte case "\xc0\xaf" yields two replacements, one for each byte.
  const std::pair<std::string_view, std::string_view> lossy[] = {
      {"plain", "plain"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"\xff", "\xEF\xBF\xBD"},
      {"\xe2\x82", "\xEF\xBF\xBD"},  // truncated sequence: one replacement
      {"\xe2\x82x", "\xEF\xBF\xBDx"},
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three maximal subparts
      {"\xf0\x9f\x8e\xb9", "\xf0\x9f\x8e\xb9"},
      {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : lossy) EXPECT_EQ(utf8_lossy(in), out);
}

}  // namespace
}  // namespace lumentide
