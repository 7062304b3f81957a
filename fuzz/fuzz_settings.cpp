// The synth settings reader: any text either fails cleanly or gives settings
// that write back to themselves and play without non-finite output.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "lumensynth/settings.hpp"
#include "lumensynth/synth.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Parsing without exceptions marks bad text as discarded instead of throwing.
  const auto value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;
  const auto settings = lumensynth::settings_from_value(value);
  if (!settings.ok()) return 0;
  // Settings written back and read again must compare equal to the first reading.
  const auto again =
      lumensynth::settings_from_value(nlohmann::json::parse(lumensynth::settings_to_value(*settings).dump()));
  if (!again.ok() || !(*again == *settings)) std::abort();

  // The static table is built once and shared by every input, so only the settings vary from run
  // to run.
  static const lumensynth::MipTablePtr table = [] {
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < 4; ++f) {
      std::vector<float> frame(32);
      for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = std::sin(static_cast<float>(i * (f + 1)) * 0.19634954f);
      frames.push_back(frame);
    }
    return lumensynth::build_mip_table(frames, 2, 1);
  }();
  lumensynth::Synth synth(48000.0f);
  synth.swap_table(table);
  synth.synth = *settings;
  synth.target = {0.3f, 0.6f, 0.0f};
  synth.controls = {1.0f, 0.5f, 1.0f, 0.25f, 0.75f};
  synth.note_on(48, 1.0f);
  // A second voice on the highest MIDI note takes the oscillator to the top of its range.
  synth.note_on(127, 0.5f);
  float out[96];
  synth.render_voices(out);
  synth.all_notes_off();
  synth.render_voices(out);
  // The samples checked here are those of the block rendered after all_notes_off.
  for (float x : out) {
    if (!std::isfinite(x)) std::abort();
  }
  return 0;
}
