// The bridge program, run as a page test runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Each script line the bridge prints for the page starts with this text and ends with a single
// closing parenthesis around the JSON message.
constexpr std::string_view kPrefix = "window.__ltPlugin && window.__ltPlugin.receive(";

// Runs the bridge with `input` and returns its output lines.
std::vector<std::string> run_bridge(const std::string& input) {
  // Naming the folder by process id keeps test processes running at once from sharing files. It is
  // removed again after each run.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lumentide-bridge-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "in.txt", std::ios::binary) << input;
  // The shell runs the bridge with the input file as its standard input and the output file as its
  // standard output. The paths are quoted, so spaces in them survive.
  const std::string command = std::string("\"") + LUMENTIDE_EDITOR_BRIDGE_PATH + "\" < \"" + (dir / "in.txt").string() +
                              "\" > \"" + (dir / "out.txt").string() + "\"";
  // A non-zero status fails the test, but the lines written so far are still read and returned.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream out(dir / "out.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  std::filesystem::remove_all(dir);
  return lines;
}

nlohmann::json message_of(const std::string& script) {
  // For example, "window.__ltPlugin && window.__ltPlugin.receive({"type":"init"})" yields
  // {"type":"init"}.
  EXPECT_EQ(script.rfind(kPrefix, 0), 0u);
  EXPECT_EQ(script.back(), ')');
  return nlohmann::json::parse(script.substr(kPrefix.size(), script.size() - kPrefix.size() - 1));
}

TEST(EditorBridge, ReadyPrintsOneScriptDeliveringInit) {
  const std::vector<std::string> lines = run_bridge("{\"type\":\"ready\"}\n");
  ASSERT_EQ(lines.size(), 1u);
  const nlohmann::json init = message_of(lines[0]);
  EXPECT_EQ(init["type"], "init");
  EXPECT_EQ(init["name"], "Built-in");
  EXPECT_EQ(init["table"]["frameSize"], 2048);
}

TEST(EditorBridge, TicksEditsAndAssets) {
  const std::vector<std::string> lines = run_bridge(
      "{\"type\":\"ready\"}\n"
      "{\"type\":\"param\",\"name\":\"position\",\"value\":0.5}\n"
      "{\"type\":\"tick\"}\n"
      "not json\n"
      "@asset /\n"
      "@asset http://lumentide.localhost/missing.js\n"
      "{\"type\":\"pick\",\"id\":9}\n");
  // Seven input lines give five answers. The page's param message and the "not json" line print
  // nothing, and the tick prints one live message.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(message_of(lines[0])["type"], "init");
  EXPECT_EQ(message_of(lines[1])["type"], "live");
  // The seven characters skipped are "@asset ".
  const nlohmann::json start = nlohmann::json::parse(lines[2].substr(7));
  EXPECT_EQ(lines[2].rfind("@asset ", 0), 0u);
  EXPECT_EQ(start["status"], 200);
  EXPECT_EQ(start["contentType"], "text/html; charset=utf-8");
  const nlohmann::json missing = nlohmann::json::parse(lines[3].substr(7));
  EXPECT_EQ(missing["status"], 404);
  EXPECT_EQ(missing["body"], "Tm90IGZvdW5k");  // "Not found"
  // No @dialog line queued any paths, so the file dialog answers as cancelled, with an empty files
  // list.
  EXPECT_EQ(message_of(lines[4]), nlohmann::json::parse(R"({"files":[],"id":9,"type":"picked"})"));
}

}  // namespace

namespace {

// Host answers carry their JSON directly after the prefix, with no closing parenthesis to strip.
nlohmann::json answer_of(const std::string& line, std::string_view prefix) {
  EXPECT_EQ(line.rfind(prefix, 0), 0u) << line.substr(0, 80);
  return nlohmann::json::parse(line.substr(prefix.size()));
}

TEST(EditorBridge, HostLinesChangeParametersPlayNotesAndSaveTheState) {
  const std::vector<std::string> lines = run_bridge(
      "{\"type\":\"ready\"}\n"
      "@param 1 0.5\n"
      "{\"type\":\"tick\"}\n"
      "@audio 256\n"
      "@note on 60 1\n"
      "@audio 2048\n"
      "{\"type\":\"worklet\",\"msg\":{\"type\":\"noteOn\",\"note\":72}}\n"
      "@audio 512\n"
      "@state\n"
      "@audio many\n");
  // Ten input lines give eight answers. The tick prints both live and params, and the @param,
  // @note and worklet lines print nothing.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(message_of(lines[1])["type"], "live");
  EXPECT_EQ(message_of(lines[2])["type"], "params");
  EXPECT_EQ(message_of(lines[2])["position"][0], 0.5);
  // No note has played yet, so the first block is exact silence.
  EXPECT_EQ(answer_of(lines[3], "@audio ")["peak"], 0.0);
  const nlohmann::json note = answer_of(lines[4], "@audio ");
  EXPECT_GT(note["peak"].get<double>(), 0.01);
  // 2048 floats of 4 bytes each are 8192 bytes, and padded base64 needs ceil(8192/3)*4 = 10924
  // characters.
  EXPECT_EQ(note["data"].get<std::string>().size(), (2048u * 4u + 2u) / 3u * 4u);
  EXPECT_GT(answer_of(lines[5], "@audio ")["peak"].get<double>(), 0.01);
  const nlohmann::json state = answer_of(lines[6], "@state ");
  // The @param 1 0.5 line also shows up here, under its id as a string key.
  EXPECT_EQ(state["params"]["1"], 0.5);
  EXPECT_EQ(state["table"]["name"], "Built-in");
  // "many" is not a number, so the count cannot be read.
  EXPECT_EQ(answer_of(lines[7], "@audio ")["error"], "bad sample count");
}

}  // namespace
