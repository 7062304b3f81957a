// Hostile numbers anywhere in the settings, the targets or the transport never
// crash the engine or reach its output as non-finite values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lumensynth/synth.hpp"
#include "test_tables.hpp"

using namespace lumensynth;

namespace {

// Checks that hostile numbers never reach the output as non-finite values. all_floats gathers, by
// address, every float field of Settings. For each field and each of six bad values, a fresh synth
// plays two notes and renders one held chunk and four released chunks. Every output sample must be
// finite, and so must each voice's phase and filter states. The field index also cycles the filter
// type and an LFO's shape, so different fields meet different code paths. The second test puts the
// same values into the targets, scan rates, host tempo, beat position, velocity and the sample
// rate itself.
std::vector<float*> all_floats(Settings& s) {
  std::vector<float*> out;
  for (Adsr* e : {&s.adsr, &s.adsr2}) {
    for (float* f : {&e->a, &e->d, &e->s, &e->r}) out.push_back(f);
  }
  for (Lfo& l : s.lfos) {
    out.push_back(&l.rate);
    out.push_back(&l.sync);
  }
  ModMatrix& m = s.mod;
  for (Route* r : {&m.lfo[0], &m.lfo[1], &m.lfo[2], &m.env, &m.env2, &m.vel, &m.wheel, &m.pressure, &m.key, &m.cc[0],
                   &m.cc[1], &m.cc[2]}) {
    for (float* f : {&r->x, &r->y, &r->z, &r->cutoff, &r->res, &r->pitch, &r->amp}) out.push_back(f);
  }
  out.push_back(&s.filter.cutoff);
  out.push_back(&s.filter.resonance);
  out.push_back(&s.tempo);
  return out;
}

constexpr float kBad[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          1e30f,
                          -1e30f,
                          std::numeric_limits<float>::denorm_min()};

void expect_finite(const std::vector<float>& out, const char* what, std::size_t field, float bad) {
  for (float x : out) {
    ASSERT_TRUE(std::isfinite(x)) << what << " field " << field << " value " << bad;
  }
}

}  // namespace

TEST(Hostile, EverySettingsNumber) {
  const auto table = fixtures::sine_table(8, 64, 2, 2);
  // The count comes from a throwaway Settings, because the pointers that all_floats returns point
  // into the object passed to it.
  const std::size_t fields = [] {
    Settings s;
    return all_floats(s).size();
  }();
  std::vector<float> out(256);
  for (std::size_t field = 0; field < fields; ++field) {
    for (float bad : kBad) {
      Synth s(48000.0f);
      s.swap_table(table);
      s.target = {0.5f, 0.5f, 0.5f};
      // The field index cycles through four filter type values and five LFO shape values. This
      // spreads the bad value over different filter and LFO paths.
      s.synth.filter.type = static_cast<FilterType>(field % 4);
      s.synth.lfos[field % 3].shape = static_cast<LfoShape>(field % 5);
      *all_floats(s.synth)[field] = bad;
      // Every controller is at full, so each mod route that reads a controller passes the bad
      // value on.
      s.controls = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
      s.note_on(60, 1.0f);
      // Two notes, one at the top key, so that two voices render with different frequencies.
      s.note_on(127, 0.5f);
      s.render_voices(out);
      expect_finite(out, "held", field, bad);
      s.all_notes_off();
      // Several chunks after release, so the release stage and the filter tail also run with the
      // bad value.
      for (int i = 0; i < 4; ++i) {
        s.render_voices(out);
        expect_finite(out, "released", field, bad);
      }
      for (const Voice& v : s.voices) {
        EXPECT_TRUE(std::isfinite(v.phase));
        EXPECT_TRUE(std::isfinite(v.ic1) && std::isfinite(v.ic2));
      }
    }
  }
}

TEST(Hostile, TargetsTransportAndRates) {
  const auto table = fixtures::sine_table(4, 64, 2, 1);
  std::vector<float> out(100);
  for (float bad : kBad) {
    // The bad value is also tried as the sample rate, which the constructor turns into 1 when it
    // is not finite.
    for (float rate : {1.0f, 30.0f, 8000.0f, 44100.0f, 192000.0f, bad}) {
      Synth s(rate);
      s.swap_table(table);
      s.target = {bad, bad, bad};
      s.scanRates = {bad, 1.0f, bad};
      s.hostTempoValid = true;
      s.hostTempo = bad;
      s.playing = true;
      s.beats = static_cast<double>(bad);
      s.synth.filter.type = FilterType::bandpass;
      s.synth.lfos[0].sync = 1.0f;
      s.note_on(0, bad);
      s.note_on(127, 1.0f);
      for (int i = 0; i < 3; ++i) {
        s.render_voices(out);
        for (float x : out) ASSERT_TRUE(std::isfinite(x)) << bad << " " << rate;
      }
      // The targets go back to finite values, and the smoothed base must recover, so no NaN stays
      // stuck in the glide.
      s.target = {0.5f, 0.5f, 0.5f};
      s.render_voices(out);
      EXPECT_TRUE(std::isfinite(s.baseSmooth[0]));
    }
  }
}
