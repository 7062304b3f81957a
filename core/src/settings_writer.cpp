#include "lumentide/settings_writer.hpp"

#include "lumentide/json_writer.hpp"

namespace lumentide {
namespace {

using namespace lumensynth;

void num(std::string& out, const char* key, float v) {
  out.append(key);
  append_f64_shortest(out, static_cast<double>(v));
}

// A name of the JSON form, in quotes (the names need no escaping).
void quoted(std::string& out, const char* name) {
  out.push_back('"');
  out.append(name);
  out.push_back('"');
}

void adsr(std::string& out, const Adsr& e) {
  num(out, "{\"a\":", e.a);
  num(out, ",\"d\":", e.d);
  num(out, ",\"r\":", e.r);
  num(out, ",\"s\":", e.s);
  out.push_back('}');
}

void lfo(std::string& out, const Lfo& l) {
  num(out, "{\"rate\":", l.rate);
  out.append(",\"shape\":");
  quoted(out, lfo_shape_name(l.shape));
  num(out, ",\"sync\":", l.sync);
  out.append(l.unipolar ? ",\"unipolar\":true}" : ",\"unipolar\":false}");
}

void route(std::string& out, const Route& r) {
  num(out, "{\"amp\":", r.amp);
  num(out, ",\"cutoff\":", r.cutoff);
  num(out, ",\"pitch\":", r.pitch);
  num(out, ",\"res\":", r.res);
  num(out, ",\"x\":", r.x);
  num(out, ",\"y\":", r.y);
  num(out, ",\"z\":", r.z);
  out.push_back('}');
}

void routes(std::string& out, const std::array<Route, 3>& rs) {
  out.push_back('[');
  route(out, rs[0]);
  out.push_back(',');
  route(out, rs[1]);
  out.push_back(',');
  route(out, rs[2]);
  out.push_back(']');
}

}  // namespace

void append_settings_json(std::string& out, const Settings& s) {
  out.append("{\"adsr\":");
  adsr(out, s.adsr);
  out.append(",\"adsr2\":");
  adsr(out, s.adsr2);
  out.append(",\"cc\":[");
  append_u64(out, s.cc[0]);
  out.push_back(',');
  append_u64(out, s.cc[1]);
  out.push_back(',');
  append_u64(out, s.cc[2]);
  out.append("],\"filter\":");
  num(out, "{\"cutoff\":", s.filter.cutoff);
  num(out, ",\"resonance\":", s.filter.resonance);
  out.append(",\"type\":");
  quoted(out, filter_type_name(s.filter.type));
  out.append("},\"lfos\":[");
  lfo(out, s.lfos[0]);
  out.push_back(',');
  lfo(out, s.lfos[1]);
  out.push_back(',');
  lfo(out, s.lfos[2]);
  out.append("],\"mod\":{\"cc\":");
  routes(out, s.mod.cc);
  out.append(",\"env\":");
  route(out, s.mod.env);
  out.append(",\"env2\":");
  route(out, s.mod.env2);
  out.append(",\"key\":");
  route(out, s.mod.key);
  out.append(",\"lfo\":");
  routes(out, s.mod.lfo);
  out.append(",\"pressure\":");
  route(out, s.mod.pressure);
  out.append(",\"vel\":");
  route(out, s.mod.vel);
  out.append(",\"wheel\":");
  route(out, s.mod.wheel);
  num(out, "},\"tempo\":", s.tempo);
  out.push_back('}');
}

}  // namespace lumentide
