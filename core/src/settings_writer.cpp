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

void routes(JsonWriter& w, const std::array<Route, 3>& rs) {
  w.begin_array();
  route(w, rs[0]);
  route(w, rs[1]);
  route(w, rs[2]);
  w.end_array();
}

}  // namespace

void append_settings_json(JsonWriter& w, const Settings& s) {
  w.begin_object().key("adsr");
  adsr(w, s.adsr);
  w.key("adsr2");
  adsr(w, s.adsr2);
  w.key("cc").begin_array().u64(s.cc[0]).u64(s.cc[1]).u64(s.cc[2]).end_array();
  w.key("filter").begin_object().key("cutoff").f32_widened(s.filter.cutoff);
  w.key("resonance").f32_widened(s.filter.resonance).key("type").string(filter_type_name(s.filter.type)).end_object();
  w.key("lfos").begin_array();
  lfo(w, s.lfos[0]);
  lfo(w, s.lfos[1]);
  lfo(w, s.lfos[2]);
  w.end_array().key("mod").begin_object().key("cc");
  routes(w, s.mod.cc);
  w.key("env");
  route(w, s.mod.env);
  w.key("env2");
  route(w, s.mod.env2);
  w.key("key");
  route(w, s.mod.key);
  w.key("lfo");
  routes(w, s.mod.lfo);
  w.key("pressure");
  route(w, s.mod.pressure);
  w.key("vel");
  route(w, s.mod.vel);
  w.key("wheel");
  route(w, s.mod.wheel);
  w.end_object().key("tempo").f32_widened(s.tempo).end_object();
}

}  // namespace lumentide
