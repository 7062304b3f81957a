// The exact bytes the plug-in writes: every reply kind and the saved state,
// for inputs that reach each number layout (widened and 32-bit shortest,
// exponents, negative zero, null for values that are not finite), each enum
// name, booleans, unsigned sizes and names that need escaping or repair.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lumensynth/settings.hpp"
#include "lumentide/param_store.hpp"
#include "lumentide/replies.hpp"
#include "lumentide/settings_writer.hpp"
#include "lumentide/state_document.hpp"

namespace lumentide {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each field is chosen to reach one number layout in the written text: a widened fraction, a tiny
// exponent, infinity, negative zero, NaN, the smallest subnormal float and a large exponent. It
// also sets each of the three shapes and sizes up to 255.
lumensynth::Settings varied_settings() {
  lumensynth::Settings s;
  s.adsr = {0.1f, 1e-7f, 0.3f, 8.0f};
  s.lfos[0].shape = lumensynth::LfoShape::square;
  s.lfos[1] = {20.0f, lumensynth::LfoShape::random, true, 0.375f};
  s.lfos[2].shape = lumensynth::LfoShape::saw;
  s.filter = {lumensynth::FilterType::bandpass, kInf, -0.0f};
  s.mod.env2.amp = kNaN;
  s.mod.lfo[1].x = -0.5f;
  s.mod.key.pitch = 0.7f;
  s.mod.cc[2].z = 1e-45f;
  s.tempo = 1e20f;
  s.cc = {0, 127, 255};
  return s;
}

// Its text: the settings object of "init" and "params".
const std::string kZeroRoute = R"({"amp":0.0,"cutoff":0.0,"pitch":0.0,"res":0.0,"x":0.0,"y":0.0,"z":0.0})";
const std::string kVariedSettings =
    R"({"adsr":{"a":0.10000000149011612,"d":1.0000000116860974e-7,"r":8.0,"s":0.30000001192092896},)"
    R"("adsr2":{"a":0.30000001192092896,"d":0.800000011920929,"r":0.6000000238418579,"s":0.30000001192092896},)"
    R"("cc":[0,127,255],"filter":{"cutoff":null,"resonance":-0.0,"type":"bandpass"},)"
    R"("lfos":[{"rate":0.5,"shape":"square","sync":0.0,"unipolar":false},)"
    R"({"rate":20.0,"shape":"random","sync":0.375,"unipolar":true},)"
    R"({"rate":0.10000000149011612,"shape":"saw","sync":0.0,"unipolar":false}],)"
    R"("mod":{"cc":[)" +
    kZeroRoute + "," + kZeroRoute + "," +
    R"({"amp":0.0,"cutoff":0.0,"pitch":0.0,"res":0.0,"x":0.0,"y":0.0,"z":1.401298464324817e-45}],)"
    R"("env":{"amp":1.0,"cutoff":0.0,"pitch":0.0,"res":0.0,"x":0.0,"y":0.0,"z":0.0},)"
    R"("env2":{"amp":null,"cutoff":0.0,"pitch":0.0,"res":0.0,"x":0.0,"y":0.0,"z":0.0},)"
    R"("key":{"amp":0.0,"cutoff":0.0,"pitch":0.699999988079071,"res":0.0,"x":0.0,"y":0.0,"z":0.0},)"
    R"("lfo":[)" +
    kZeroRoute + "," + R"({"amp":0.0,"cutoff":0.0,"pitch":0.0,"res":0.0,"x":-0.5,"y":0.0,"z":0.0},)" + kZeroRoute +
    "]," + R"("pressure":)" + kZeroRoute + R"(,"vel":)" + kZeroRoute + R"(,"wheel":)" + kZeroRoute + "}," +
    R"("tempo":1.0000000200408773e20})";

// The position widens the same way as the settings, so 0.1f is written as 0.10000000149011612.
const SynthAndPosition kNow{varied_settings(), {0.1f, 1.0f, 0.0f}};

// A name with a quote, a backslash, controls, UTF-8 and one byte that is not.
const TableData kTable{"a\"b\\\n\x01\xc3\xa9\xff", 2, 2, 1, {0.5f, -1.0f, kNaN, 1e-45f}};
const std::string kTableName = R"("a\"b\\\n\u0001)"
                               "\xc3\xa9\xef\xbf\xbd\"";
const std::string kTableObject = R"({"data":"AAAAPwAAgL8AAMB/AQAAAA==","frameSize":2,"layers":1,"rows":2})";

// The settings are written alone through a JsonWriter, with no reply around them.
TEST(WrittenBytes, SettingsObject) {
  std::string out;
  JsonWriter writer(out);
  append_settings_json(writer, kNow.settings);
  EXPECT_EQ(out, kVariedSettings);
}

// Every reply sorts its keys, so "type" comes last, after "synth" or "table".
TEST(WrittenBytes, Replies) {
  EXPECT_EQ(params_message(kNow),
            R"({"position":[0.10000000149011612,1.0,0.0],"synth":)" + kVariedSettings + R"(,"type":"params"})");
  EXPECT_EQ(init_message_for(kTable, kNow), R"({"name":)" + kTableName +
                                                R"(,"position":[0.10000000149011612,1.0,0.0],"synth":)" +
                                                kVariedSettings + R"(,"table":)" + kTableObject + R"(,"type":"init"})");
  EXPECT_EQ(table_message_for(kTable),
            R"({"name":)" + kTableName + R"(,"table":)" + kTableObject + R"(,"type":"table"})");
  EXPECT_EQ(table_json(kTable), kTableObject);
  // Message text is repaired and escaped like names: 0xFF becomes U+FFFD and the tab becomes \t.
  EXPECT_EQ(error_message("bad \xff\t"), "{\"message\":\"bad \xef\xbf\xbd\\t\",\"type\":\"error\"}");
  const PickedFile files[] = {{"\xc3\xa9.wav", {0, 1, 2, 3, 255}}};
  // The picked id is echoed back with its keys sorted, a at the front. The unsigned 64-bit
  // maximum, the float, the boolean and the escaped NUL keep their values, and each file's bytes
  // go out as base64 next to its name.
  EXPECT_EQ(picked_message(nlohmann::json::parse(R"({"z":[-1,18446744073709551615,0.1,false],"a":"\u0000"})"), files),
            R"({"files":[{"data":"AAECA/8=","name":")"
            "\xc3\xa9"
            R"(.wav"}],)"
            R"("id":{"a":"\u0000","z":[-1,18446744073709551615,0.1,false]},"type":"picked"})");
  LiveValues live;
  // The expected text shows the slots in this order: lfo 0 to 2, env, env2, vel, wheel, pressure,
  // key and cc 0 to 2. Infinity of either sign and NaN all print as null.
  live.mod = {0.1f, -0.0f, 1e20f, kInf, 1.0f, 0.5f, -kInf, 2.0f, 1e-7f, 0.0f, 1.0f, kNaN};
  live.position = std::array<float, 3>{0.25f, kNaN, 1.0f};
  EXPECT_EQ(live_message(live), R"({"mod":{"cc":[0.0,1.0,null],"env":null,"env2":1.0,"key":1.0000000116860974e-7,)"
                                R"("lfo":[0.10000000149011612,-0.0,1.0000000200408773e20],"pressure":2.0,"vel":0.5,)"
                                R"("wheel":null},"position":[0.25,null,1.0],"type":"live"})");
}

TEST(WrittenBytes, SavedState) {
  // A freshly built ParamStore supplies the default values of every parameter.
  const ParamStore fresh;
  // Unlike the replies, the saved state writes "version" before "params" and orders parameter ids
  // as strings ("1", "10", "100", ...). It prints 32-bit shortest values such as 0.2 and 0.1, not
  // the widened forms, and writes the table keys in the fixed order name, frameSize, rows, layers.
  const std::string params =
      R"({"version":1,"params":{"1":0.0,"10":0.0,"100":0.005,"101":0.2,"102":0.8,"103":0.25,"11":0.0,"110":0.3,)"
      R"("111":0.8,"112":0.3,"113":0.6,"12":0.0,"2":0.0,"200":0.0,"201":2000.0,"202":0.2,"3":0.0,"300":0.5,)"
      R"("301":0.0,"302":0.0,"303":0.0,"310":2.0,"311":1.0,"312":0.0,"313":0.0,"320":0.1,"321":0.0,"322":0.0,)"
      R"("323":0.0,"400":0.0,"401":0.0,"402":0.0,"403":0.0,"404":0.0,"405":0.0,"406":0.0,"410":0.0,"411":0.0,)"
      R"("412":0.0,"413":0.0,"414":0.0,"415":0.0,"416":0.0,"420":0.0,"421":0.0,"422":0.0,"423":0.0,"424":0.0,)"
      R"("425":0.0,"426":0.0,"430":1.0,"431":0.0,"432":0.0,"433":0.0,"434":0.0,"435":0.0,"436":0.0,"440":0.0,)"
      R"("441":0.0,"442":0.0,"443":0.0,"444":0.0,"445":0.0,"446":0.0,"450":0.0,"451":0.0,"452":0.0,"453":0.0,)"
      R"("454":0.0,"455":0.0,"456":0.0,"460":0.0,"461":0.0,"462":0.0,"463":0.0,"464":0.0,"465":0.0,"466":0.0,)"
      R"("470":0.0,"471":0.0,"472":0.0,"473":0.0,"474":0.0,"475":0.0,"476":0.0,"480":0.0,"481":0.0,"482":0.0,)"
      R"("483":0.0,"484":0.0,"485":0.0,"486":0.0,"490":0.0,"491":0.0,"492":0.0,"493":0.0,"494":0.0,"495":0.0,)"
      R"("496":0.0,"500":0.0,"501":0.0,"502":0.0,"503":0.0,"504":0.0,"505":0.0,"506":0.0,"510":0.0,"511":0.0,)"
      R"("512":0.0,"513":0.0,"514":0.0,"515":0.0,"516":0.0,"520":16.0,"521":17.0,"522":18.0})";
  EXPECT_EQ(write_state_document(fresh.param_values(), &kTable),
            params + R"(,"table":{"name":)" + kTableName +
                R"(,"frameSize":2,"rows":2,"layers":1,"data":"AAAAPwAAgL8AAMB/AQAAAA=="}})");
  // With no table, the "table" key is left out entirely.
  EXPECT_EQ(write_state_document(fresh.param_values(), nullptr), params + "}");
}

}  // namespace
}  // namespace lumentide
