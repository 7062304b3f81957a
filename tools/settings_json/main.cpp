// lumentide-settings-json: reads one synth settings JSON document on standard
// input with the engine's reader and writes it back, as one line, with the
// plug-in's message writer (the text of the "synth" member of "init" and
// "params"). Lets the page's tests check that both sides read what the other
// writes. A document the reader refuses prints "error: " and the reader's text
// on standard error and exits with status 1.

#include <iostream>
#include <iterator>
#include <string>

#include "lumensynth/settings.hpp"
#include "lumentide/json_reader.hpp"
#include "lumentide/settings_writer.hpp"

namespace {

// Far more than any settings document; bounds what a stray input can make us hold.
constexpr std::size_t kMaxInputBytes = 1 << 20;

}  // namespace

int main() {
  std::string text;
  char chunk[4096];
  while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
    if (text.size() > kMaxInputBytes) {
      std::cerr << "error: the document is larger than 1 MiB\n";
      return 1;
    }
  }
  const auto value = lumentide::parse_json_bounded(text);
  if (!value) {
    std::cerr << "error: the document is not valid JSON\n";
    return 1;
  }
  const auto settings = lumensynth::settings_from_value(*value);
  if (!settings.ok()) {
    std::cerr << "error: " << settings.error().message << "\n";
    return 1;
  }
  std::string out;
  lumentide::JsonWriter writer(out);
  lumentide::append_settings_json(writer, *settings);
  out += '\n';
  std::cout << out;
  return std::cout.good() ? 0 : 1;
}
