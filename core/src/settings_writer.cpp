#include "lumentide/settings_writer.hpp"

namespace lumentide {
namespace {

using namespace lumensynth;

void adsr(JsonWriter& w, const Adsr& e) {
  w.begin_object().key("a").f32_widened(e.a).key("d").f32_widened(e.d).key("r").f32_widened(e.r);
  w.key("s").f32_widened(e.s).end_object();
}

void lfo(JsonWriter& w, const Lfo& l) {
  w.begin_object().key("rate").f32_widened(l.rate).key("shape").string(lfo_shape_name(l.shape));
  w.key("sync").f32_widened(l.sync).key("unipolar").boolean(l.unipolar).end_object();
}

void route(JsonWriter& w, const Route& r) {
  w.begin_object().key("amp").f32_widened(r.amp).key("cutoff").f32_widened(r.cutoff);
  w.key("pitch").f32_widened(r.pitch).key("res").f32_widened(r.res);
  w.key("x").f32_widened(r.x).key("y").f32_widened(r.y).key("z").f32_widened(r.z).end_object();
}

template <typename T, typename Write>
void triple(JsonWriter& w, const std::array<T, 3>& items, Write write) {
  w.begin_array();
  for (const T& item : items) write(w, item);
  w.end_array();
}

}  // namespace

void append_settings_json(JsonWriter& w, const Settings& s) {
  adsr(w.begin_object().key("adsr"), s.adsr);
  adsr(w.key("adsr2"), s.adsr2);
  w.key("cc").begin_array().u64(s.cc[0]).u64(s.cc[1]).u64(s.cc[2]).end_array();
  w.key("filter").begin_object().key("cutoff").f32_widened(s.filter.cutoff);
  w.key("resonance").f32_widened(s.filter.resonance).key("type").string(filter_type_name(s.filter.type)).end_object();
  triple(w.key("lfos"), s.lfos, lfo);
  triple(w.key("mod").begin_object().key("cc"), s.mod.cc, route);
  route(w.key("env"), s.mod.env);
  route(w.key("env2"), s.mod.env2);
  route(w.key("key"), s.mod.key);
  triple(w.key("lfo"), s.mod.lfo, route);
  route(w.key("pressure"), s.mod.pressure);
  route(w.key("vel"), s.mod.vel);
  route(w.key("wheel"), s.mod.wheel);
  w.end_object().key("tempo").f32_widened(s.tempo).end_object();
}

}  // namespace lumentide
