#pragma once
// The synth settings' JSON object form written straight to text, members of
// every object in ascending byte order, floats widened to 64 bits (null when
// not finite). The same text as writing lumensynth::settings_to_value, without
// building the value first: "params" replies go out on every tick after a host
// change.

#include "lumensynth/settings.hpp"
#include "lumentide/json_writer.hpp"

namespace lumentide {

void append_settings_json(JsonWriter& out, const lumensynth::Settings& settings);

}  // namespace lumentide
