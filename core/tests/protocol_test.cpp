/*
 * Drives the editor message handler through an Editor that pairs shared state with sync state, and
 * checks the actions each JSON message yields. Ticks send "live" and, when the page has not yet
 * seen the store's generation, "params"; "ready" answers "init"; zoom, pick and open become their
 * own actions; table, frame, param, meta and worklet messages write shared state. Reply builders
 * are checked directly too: byte-ordered keys, floats written at full double width, number fields
 * rounded to float, the table size budget and reading a reply's type. The malformed and wrongly
 * typed messages shown get no actions, while a table that misfits its shape or passes the size
 * budget gets an error reply.
 */
#include <gtest/gtest.h>

#include <limits>

#include "lumentide/base64.hpp"
#include "lumensynth/settings.hpp"
#include "lumentide/builtin_table.hpp"
#include "lumentide/protocol.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/size_budget.hpp"

namespace lumentide {
namespace {

using json = nlohmann::json;

// Each test builds a fresh Editor, so no state carries between cases.
struct Editor {
  std::shared_ptr<SharedState> shared = new_shared_state();
  EditorSync sync;
  std::vector<EditorAction> send(std::string_view text) { return handle_message(sync, *shared, text); }
};

// The "type" of each Send action, "pick"/"open"/"zoom" for the others.
std::vector<std::string> kinds(const std::vector<EditorAction>& actions) {
  std::vector<std::string> out;
  for (const auto& a : actions) {
    if (const auto* s = std::get_if<SendAction>(&a)) {
      out.push_back(json::parse(s->json).at("type").get<std::string>());
    } else if (std::holds_alternative<PickAction>(a)) {
      out.push_back("pick");
    } else if (std::holds_alternative<OpenAction>(a)) {
      out.push_back("open");
    } else {
      out.push_back("zoom");
    }
  }
  return out;
}

using Kinds = std::vector<std::string>;

// Walks every object at every depth and requires each key to sort strictly after the one before,
// which also rules out repeats; ordered_json keeps keys in their text order so the check sees them
// as sent.
void expect_keys_in_byte_order(const nlohmann::ordered_json& v) {
  if (v.is_object()) {
    std::string previous;
    bool first = true;
    for (const auto& [key, item] : v.items()) {
      if (!first) {
        EXPECT_LT(previous, key);
      }
      previous = key;
      first = false;
      expect_keys_in_byte_order(item);
    }
  } else if (v.is_array()) {
    for (const auto& item : v) expect_keys_in_byte_order(item);
  }
}

TEST(Protocol, TickOnAFreshStateSendsLiveThenParams) {
  Editor e;
  // The first tick on a fresh state adds params; the second finds nothing new and sends only live.
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live", "params"}));
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live"}));
}

TEST(Protocol, ReadyAnswersInitWithByteOrderedKeysAndWidenedFloats) {
  Editor e;
  const auto actions = e.send(R"({"type":"ready"})");
  ASSERT_EQ(kinds(actions), (Kinds{"init"}));
  const std::string& text = std::get<SendAction>(actions[0]).json;
  // Floats are written as the full double text of their value: the stored 0.005f shows as
  // 0.004999999888241291, not 0.005.
  EXPECT_NE(text.find(R"("adsr":{"a":0.004999999888241291,"d":0.20000000298023224,"r":0.25,"s":0.800000011920929})"),
            std::string::npos);
  // rfind from position 0 only matches at the start, so this is a starts-with test.
  EXPECT_EQ(text.rfind(R"({"name":"Built-in","position":[0.0,0.0,0.0],"synth":{"adsr":)", 0), 0u);
  EXPECT_NE(text.find(R"(,"cc":[16,17,18],)"), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"(,"frameSize":2048,"layers":1,"rows":1},"type":"init"})"));
  // No spaces or newlines: the reply is compact.
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
  expect_keys_in_byte_order(nlohmann::ordered_json::parse(text));
  // Answering ready marks the store's current generation as seen.
  EXPECT_EQ(e.sync.seen_generation, e.shared->params.generation());
  // "init" covers everything so far: the next tick sends only "live".
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live"}));
}

TEST(Protocol, HostChangesReachThePageAndEditorChangesAreNotEchoed) {
  Editor e;
  e.send(R"({"type":"ready"})");
  e.shared->params.set_param(*param_index(201), 500.0f);  // the host
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live", "params"}));
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live"}));

  // A change from the page is not echoed back, yet the sync still catches up to it.
  e.send(R"({"type":"param","name":"position","value":0.5})");  // the page
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live"}));
  EXPECT_EQ(e.sync.seen_generation, e.shared->params.generation());

  // A host change followed by a page change before the next look: the page
  // still gets the host's value.
  e.shared->params.set_param(*param_index(201), 700.0f);
  e.send(R"({"type":"param","name":"positionY","value":0.25})");
  const auto actions = e.send(R"({"type":"tick"})");
  ASSERT_EQ(kinds(actions), (Kinds{"live", "params"}));
  const json params = json::parse(std::get<SendAction>(actions[1]).json);
  EXPECT_EQ(params.at("synth").at("filter").at("cutoff").get<double>(), 700.0);
  EXPECT_EQ(params.at("position"), json::parse("[0.5,0.25,0.0]"));
}

TEST(Protocol, ZoomPickOpenAndMalformedMessages) {
  Editor e;
  // Scales are accepted from 0.5 to 2 inclusive, as integers or decimals; a string or a missing
  // scale gives nothing.
  const std::pair<const char*, std::optional<double>> zooms[] = {
      {R"({"type":"zoom","scale":0.5})", 0.5},
      {R"({"type":"zoom","scale":2})", 2.0},
      {R"({"type":"zoom","scale":2.0})", 2.0},
      {R"({"type":"zoom","scale":0.49})", std::nullopt},
      {R"({"type":"zoom","scale":2.01})", std::nullopt},
      {R"({"type":"zoom","scale":"1"})", std::nullopt},
      {R"({"type":"zoom"})", std::nullopt},
  };
  for (const auto& [text, scale] : zooms) {
    const auto actions = e.send(text);
    if (scale) {
      ASSERT_EQ(actions.size(), 1u) << text;
      EXPECT_EQ(std::get<ZoomAction>(actions[0]).scale, *scale);
    } else {
      EXPECT_TRUE(actions.empty()) << text;
    }
  }
  const auto pick = e.send(R"({"type":"pick"})");
  ASSERT_EQ(pick.size(), 1u);
  // A bare pick has no extensions, a null id and multiple off.
  EXPECT_EQ(std::get<PickAction>(pick[0]), (PickAction{{}, nullptr, false}));
  // Non-string extensions are dropped, the id object passes through unchanged and multiple is
  // taken as true.
  const auto pick2 = e.send(R"({"type":"pick","extensions":["wav",3,"WT"],"id":{"n":1},"multiple":true})");
  ASSERT_EQ(pick2.size(), 1u);
  EXPECT_EQ(std::get<PickAction>(pick2[0]), (PickAction{{"wav", "WT"}, json{{"n", 1}}, true}));
  // Wrongly typed extensions or multiple give a default PickAction.
  EXPECT_EQ(e.send(R"({"type":"pick","extensions":"wav","multiple":1})"), (std::vector<EditorAction>{PickAction{}}));
  EXPECT_EQ(kinds(e.send(R"({"type":"open","x":1})")), (Kinds{"open"}));

  // An object nesting 100,000 arrays deep, which must give no actions.
  std::string deep = R"({"type":"tick","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Empty text, non-object roots, a non-string or wrongly cased type, trailing text after the
  // object and an unknown type all give nothing.
  const char* ignored[] = {"",
                           "null",
                           "[]",
                           "{}",
                           R"({"type":5})",
                           "not json",
                           R"({"type":"Tick"})",
                           R"({"type":"tick"} {})",
                           R"({"type":"control"})",
                           "\"tick\""};
  for (const char* text : ignored) EXPECT_TRUE(e.send(text).empty()) << text;
  EXPECT_TRUE(e.send(deep).empty());
}

TEST(Protocol, NumberFieldsRoundToTheNearestFloat) {
  constexpr float Max = std::numeric_limits<float>::max();
  constexpr float Inf = std::numeric_limits<float>::infinity();
  // 16777217 rounds to 16777216, the nearest float, and 1e-50 to 0; strings, null and booleans are
  // not numbers.
  const std::pair<const char*, std::optional<float>> cases[] = {
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},
      {"-7", -7.0f},
      {"1e-50", 0.0f},
      // The largest float, and numbers up to just below its rounding midpoint.
      {"3.4028234663852886e38", Max},
      {"3.4028235e38", Max},
      {"-3.40282356e38", -Max},
      // From the midpoint on, an infinity.
      {"3.4028235677973366e38", Inf},
      {"3.4028236e38", Inf},
      {"-1e300", -Inf},
      {"\"1\"", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(number_field(json::parse(std::string(R"({"v":)") + text + "}"), "v"), value) << text;
  }
  // A missing key and a root that isn't an object both give nothing.
  EXPECT_EQ(number_field(json::parse("{}"), "v"), std::nullopt);
  EXPECT_EQ(number_field(json::parse("[1]"), "v"), std::nullopt);
}

TEST(Protocol, PickedAnswersCarryTheIdAsSent) {
  // The id is echoed as given with its keys sorted, file bytes are base64 ('foo' gives 'Zm9v') and
  // a quote in a name is escaped.
  EXPECT_EQ(picked_message(nullptr, {}), R"({"files":[],"id":null,"type":"picked"})");
  EXPECT_EQ(picked_message(json(7), {}), R"({"files":[],"id":7,"type":"picked"})");
  EXPECT_EQ(picked_message(json::parse(R"({"b":"x","a":[1.5]})"), {}),
            R"({"files":[],"id":{"a":[1.5],"b":"x"},"type":"picked"})");
  const PickedFile files[] = {{"a.wav", {'f', 'o', 'o'}}, {"b\"", {}}};
  EXPECT_EQ(picked_message(json("k"), files),
            R"({"files":[{"data":"Zm9v","name":"a.wav"},{"data":"","name":"b\""}],"id":"k","type":"picked"})");
}

// The shape fields are raw JSON text, so tests can send forms like 1.0, -0, 1e0 or numbers past 64
// bits.
std::string table_msg(const char* frame_size, const char* rows, const char* layers, const std::vector<float>& samples) {
  return std::string(R"({"type":"table","frameSize":)") + frame_size + R"(,"rows":)" + rows + R"(,"layers":)" + layers +
         R"(,"data":")" + encode_samples_base64(samples) + "\"}";
}

TEST(Protocol, TableMessages) {
  // 24 samples: six frames of 4.
  const std::vector<float> four(4 * 6, 0.5f);
  const std::string misfit = error_message("That table's frames don't fit its shape.");
  struct Case {
    std::string text;
    bool error;     // answered with the misfit error
    bool replaced;  // the stored table changed
  };
  // Shape fields written as non-integers or past 64 bits, bad base64 and missing data are ignored
  // without a reply; 24 samples at frame size 5, shape products past 64 bits such as 2^32 by 2^32,
  // and the largest 64-bit frame size get the misfit error; rows 2 by layers 3 replaces the table.
  const Case cases[] = {
      {table_msg("4", "1.0", "1", four), false, false},
      {table_msg("4", "-0", "1", four), false, false},
      {table_msg("4", "1", "1e0", four), false, false},
      {table_msg("4", "1", "18446744073709551616", four), false, false},
      {R"({"type":"table","frameSize":4,"rows":1,"layers":1,"data":"AA-_"})", false, false},
      {R"({"type":"table","frameSize":4,"rows":1,"layers":1})", false, false},
      {table_msg("5", "1", "1", four), true, false},
      {table_msg("4", "4294967296", "4294967296", four), true, false},
      {table_msg("4", "18446744073709551615", "18446744073709551615", four), true, false},
      {table_msg("18446744073709551615", "1", "1", four), true, false},
      {table_msg("4", "2", "3", four), false, true},
  };
  for (const Case& c : cases) {
    Editor e;
    const auto actions = e.send(c.text);
    if (c.error) {
      ASSERT_EQ(actions.size(), 1u) << c.text;
      EXPECT_EQ(std::get<SendAction>(actions[0]).json, misfit);
    } else {
      EXPECT_TRUE(actions.empty()) << c.text;
    }
    const TableData stored = e.shared->table.copy_data();
    // Replacement shows as data of 24 samples, which the built-in table doesn't have.
    EXPECT_EQ(stored.data.size() == four.size(), c.replaced) << c.text;
    EXPECT_EQ(e.shared->table.has_pending(), c.replaced) << c.text;
    if (c.replaced) {
      // The name is kept from the stored table, as the message carries none.
      EXPECT_EQ(stored.name, "Built-in");
      EXPECT_EQ(stored.rows, 2u);
      EXPECT_EQ(stored.layers, 3u);
    }
  }
  // A table that repeats the stored one publishes nothing.
  Editor e;
  const TableData builtin = builtin_table_data();
  // Sending the built-in table's own data back changes nothing, so nothing is published.
  EXPECT_TRUE(e.send(table_msg("2048", "1", "1", builtin.data)).empty());
  EXPECT_FALSE(e.shared->table.has_pending());
}

TEST(Protocol, TableMessagesOverTheSizeBudgetAreRefusedWithTheLimit) {
  const std::string too_large = error_message(kTableTooLarge);
  // At the budget and one frame of four past it, all zeros; the length alone
  // decides, so text past it that is no base64 gets the same answer.
  const std::string at(base64_chars(kMaxTableSamples * 4), 'A');
  const std::string over(base64_chars((kMaxTableSamples + 4) * 4), 'A');
  EXPECT_EQ(base64_samples(at), kMaxTableSamples);
  EXPECT_EQ(base64_samples(over), kMaxTableSamples + 4);
  // Either way the stored table stays the built-in one and nothing is published.
  for (const std::string& data : {over, std::string(over.size(), '-')}) {
    Editor e;
    const auto actions = e.send(R"({"type":"table","frameSize":4,"rows":1,"layers":1,"data":")" + data + "\"}");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<SendAction>(actions[0]).json, too_large);
    EXPECT_EQ(e.shared->table.copy_data(), builtin_table_data());
    EXPECT_FALSE(e.shared->table.has_pending());
  }
}

TEST(Protocol, ReplyTypes) {
  // reply_type reads the top-level type from reply text: a message quoting a type keeps 'error',
  // text with no type or a type only inside a string value gives '', and so does empty text.
  const std::pair<std::string, std::string> cases[] = {
      {error_message("a \"type\":\"table\"}"), "error"},
      {table_message_for(builtin_table_data()), "table"},
      {params_message(SynthAndPosition{}), "params"},
      {R"({"type":"init"})", "init"},
      {R"({"name":"x","type":"table"})", "table"},
      {R"({"name":"x"})", ""},
      {R"({"name":"\"type\":\"x"})", ""},
      {"", ""},
  };
  for (const auto& [json_text, type] : cases) EXPECT_EQ(reply_type(json_text), type) << json_text;
}

TEST(Protocol, FrameMessagesOutsideTheTableAreIgnored) {
  const std::vector<float> frame(2048, 0.25f);
  auto frame_msg = [&](const char* index, const std::vector<float>& samples) {
    return std::string(R"({"type":"frame","index":)") + index + R"(,"data":")" + encode_samples_base64(samples) + "\"}";
  };
  // The built-in table has five frames of 2048, so only index 4 with exactly 2048 samples applies;
  // index 5, huge indices, 2047 or 2049 samples and the non-integer 1.0 are dropped.
  const std::pair<std::string, bool> cases[] = {
      {frame_msg("18446744073709551615", frame), false},
      {frame_msg("9223372036854775808", frame), false},
      {frame_msg("5", frame), false},
      {frame_msg("0", std::vector<float>(2049, 0.25f)), false},
      {frame_msg("0", std::vector<float>(2047, 0.25f)), false},
      {frame_msg("1.0", frame), false},
      {frame_msg("4", frame), true},
  };
  for (const auto& [text, applied] : cases) {
    Editor e;
    // Frame messages never answer, applied or not.
    EXPECT_TRUE(e.send(text).empty());
    const TableData stored = e.shared->table.copy_data();
    // The first sample of frame 4 shows whether the frame landed.
    EXPECT_EQ(stored.data[4 * 2048] == 0.25f, applied) << text.substr(0, 40);
    EXPECT_EQ(e.shared->table.has_pending(), applied);
    EXPECT_EQ(stored.data.size(), 5u * 2048u);
  }
}

TEST(Protocol, ParamMetaAndWorkletMessages) {
  Editor e;
  // 5 is clamped to the top of 1, and a page change marks the row dirty.
  e.send(R"({"type":"param","name":"positionY","value":5})");
  EXPECT_EQ(e.shared->params.value(POSITION_Y_INDEX), 1.0f);
  // The name is case-sensitive and the value must be a number, so neither message moves Z.
  e.send(R"({"type":"param","name":"PositionZ","value":0.5})");
  e.send(R"({"type":"param","name":"positionZ","value":"0.5"})");
  EXPECT_EQ(e.shared->params.value(POSITION_Z_INDEX), 0.0f);
  EXPECT_TRUE(e.shared->params.is_dirty(POSITION_Y_INDEX));

  e.send(R"({"type":"meta","name":"Mine"})");
  // A non-string name is ignored, leaving 'Mine'.
  e.send(R"({"type":"meta","name":7})");
  EXPECT_EQ(e.shared->table.copy_data().name, "Mine");

  // Note 300 clamps to 255 and gets velocity 0.8 when none is sent; -4 clamps to 0 keeping
  // velocity 1.5; 60.9 truncates to 60; a noteOn without a note, an unknown type and a string msg
  // add nothing.
  const char* notes[] = {
      R"({"type":"worklet","msg":{"type":"noteOn","note":300}})",
      R"({"type":"worklet","msg":{"type":"noteOn","note":-4,"velocity":1.5}})",
      R"({"type":"worklet","msg":{"type":"noteOff","note":60.9}})",
      R"({"type":"worklet","msg":{"type":"allOff"}})",
      R"({"type":"worklet","msg":{"type":"noteOn"}})",
      R"({"type":"worklet","msg":{"type":"control","note":1}})",
      R"({"type":"worklet","msg":"noteOn"})",
  };
  for (const char* text : notes) EXPECT_TRUE(e.send(text).empty());
  std::lock_guard lock(e.shared->notes_lock);
  EXPECT_EQ(e.shared->notes, (std::vector<NoteEvent>{NoteEvent::note_on(255, 0.8f), NoteEvent::note_on(0, 1.5f),
                                                     NoteEvent::note_off(60), NoteEvent::all_notes_off()}));
}

TEST(Protocol, WorkletSynthWritesTheParametersAsEditorChanges) {
  Editor e;
  e.send(R"({"type":"ready"})");
  lumensynth::Settings s;
  s.filter.cutoff = 5000.0f;
  s.adsr.a = 1.0f;
  const std::string text =
      R"({"type":"worklet","msg":{"type":"synth","synth":)" + lumensynth::settings_to_value(s).dump() + "}}";
  // Synth settings write their parameters as editor changes, so the next tick sends no params.
  EXPECT_TRUE(e.send(text).empty());
  EXPECT_EQ(e.shared->params.value(*param_index(201)), 5000.0f);
  EXPECT_EQ(e.shared->params.value(*param_index(100)), 1.0f);
  EXPECT_EQ(kinds(e.send(R"({"type":"tick"})")), (Kinds{"live"}));
  const std::uint32_t generation = e.shared->params.generation();
  EXPECT_TRUE(e.send(R"({"type":"worklet","msg":{"type":"synth","synth":{"adsr":1}}})").empty());
  EXPECT_TRUE(e.send(R"({"type":"worklet","msg":{"type":"synth"}})").empty());
  // A synth whose adsr isn't an object, or a missing synth, writes nothing and leaves the
  // generation.
  EXPECT_EQ(e.shared->params.generation(), generation);
}

TEST(Replies, LiveCarriesTheWholeModulationObject) {
  LiveValues live;
  // mod[i] is i·0.5, so the text shows the slot order: lfo 0 to 2, env 3, env2 4, vel 5, wheel 6,
  // pressure 7, key 8 and cc 9 to 11.
  for (std::size_t i = 0; i < live.mod.size(); ++i) live.mod[i] = static_cast<float>(i) * 0.5f;
  // A NaN is written as null, here vel.
  live.mod[5] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(live_message(live),
            R"({"mod":{"cc":[4.5,5.0,5.5],"env":1.5,"env2":2.0,"key":4.0,"lfo":[0.0,0.5,1.0],"pressure":3.5,)"
            R"("vel":null,"wheel":3.0},"position":null,"type":"live"})");
  // With a position set, its floats are written at full double width, 0.1f as 0.10000000149011612.
  live.position = std::array<float, 3>{0.1f, 1.0f, 0.0f};
  EXPECT_NE(live_message(live).find(R"("position":[0.10000000149011612,1.0,0.0],"type":"live"})"), std::string::npos);
  // Quotes in an error message are escaped.
  EXPECT_EQ(error_message("a \"b\""), R"({"message":"a \"b\"","type":"error"})");
}

}  // namespace
}  // namespace lumentide
