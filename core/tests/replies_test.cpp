/*
 * Tests that loading a WAV file through load_file_message answers with a JSON reply string and
 * updates the shared state to match. Each failed load answers with an error message and leaves the
 * built-in table in place with nothing pending. A successful load stores the table under the
 * file's stem and answers exactly as table_message does.
 */
#include <gtest/gtest.h>

#include "lumentide/builtin_table.hpp"
#include "lumentide/protocol.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/size_budget.hpp"
#include "wav_fixture.hpp"

namespace lumentide {
namespace {

using LoadFile = testing::TempFolder;
using json = nlohmann::json;

TEST_F(LoadFile, FailuresAnswerWithAnErrorAndKeepTheTable) {
  auto shared = new_shared_state();
  const json missing = json::parse(load_file_message(*shared, dir_ + "/missing.wav"));
  EXPECT_EQ(missing.at("type"), "error");
  // rfind(prefix, 0) == 0 checks that the message starts with the prefix, whatever detail about
  // the unread path follows it.
  EXPECT_EQ(missing.at("message").get<std::string>().rfind("Couldn't read the file: ", 0), 0u);

  // Frame size 1 passes the loader but cannot be prepared.
  const std::string one = write("one.wav", testing::float_wav(3000, "<!>0001 10000000 wavetable"));
  // A refusal at preparation, after the loader accepted the file, still leaves the stored table
  // and the pending state untouched.
  EXPECT_EQ(load_file_message(*shared, one), error_message("That table's frames don't fit its shape."));
  EXPECT_EQ(shared->table.copy_data(), builtin_table_data());
  EXPECT_FALSE(shared->table.has_pending());

  // The exact reply shows the error object's keys written as "message" before "type".
  EXPECT_EQ(load_file_message(*shared, write("short.wav", testing::float_wav(3000, "<!>0256"))),
            R"({"message":"This WAV doesn't say its frame size, and its length isn't a multiple of 2048. )"
            R"(Export it from Lumentide, or with a clm tag.","type":"error"})");
}

TEST_F(LoadFile, ATableOverTheSizeBudgetIsRefusedWithTheLimit) {
  auto shared = new_shared_state();
  // One frame of 2048 past the budget (frames of 2048: its length says so).
  const std::string file = write("larger.wav", testing::float_wav(kMaxTableSamples + 2048));
  EXPECT_EQ(load_file_message(*shared, file), error_message(kTableTooLarge));
  EXPECT_EQ(shared->table.copy_data(), builtin_table_data());
  EXPECT_FALSE(shared->table.has_pending());
}

TEST_F(LoadFile, SuccessAnswersWithTheStoredTableUnderTheStem) {
  auto shared = new_shared_state();
  // 4096 samples with no stated frame size are a multiple of 2048, so the frame size is taken as
  // 2048. The name drops the ".wav" extension and keeps the space.
  const std::string reply = load_file_message(*shared, write("bright pad.wav", testing::float_wav(4096)));
  const json table = json::parse(reply);
  EXPECT_EQ(table.at("type"), "table");
  EXPECT_EQ(table.at("name"), "bright pad");
  EXPECT_EQ(table.at("table").at("frameSize"), 2048);
  EXPECT_EQ(reply, table_message(*shared));
  // The loaded table is left pending, yet init_message already reports it, so an editor opening
  // now sees the new table and name.
  EXPECT_TRUE(shared->table.has_pending());
  EditorSync sync;
  const json init = json::parse(init_message(sync, *shared));
  EXPECT_EQ(init.at("table"), table.at("table"));
  EXPECT_EQ(init.at("name"), table.at("name"));
}

}  // namespace
}  // namespace lumentide
