// lumentide-render SCENARIO.json OUTPUT.raw
// Renders a scenario with the synthesis engine and writes mono little-endian
// float32 samples. Prints one summary line; errors go to standard error.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "scenario.hpp"

// Exit status is 2 for wrong arguments and 1 for every other failure. Each error message goes to
// standard error.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lumentide-render SCENARIO.json OUTPUT.raw\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "error: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The parse is called with exceptions turned off, so malformed text comes back as a discarded
  // value and is reported here rather than thrown.
  const auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded()) {
    std::cerr << "error: the scenario is not valid JSON\n";
    return 1;
  }
  auto scenario = lumentide_render::read_scenario(value);
  if (!scenario.ok()) {
    std::cerr << "error: " << scenario.error().message << "\n";
    return 1;
  }
  // The output is opened only after the scenario has been read, so a scenario that is refused
  // leaves any existing output file untouched.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "error: cannot write " << argv[2] << "\n";
    return 1;
  }
  float peak = 0.0f;
  std::uint64_t bytes = 0;
  auto done = lumentide_render::run_scenario(*scenario, [&](std::span<const float> block) {
    for (float x : block) {
      peak = std::fmax(peak, std::fabs(x));
      unsigned char le[4];
      std::uint32_t bits = 0;
      // The float's bits are copied as an integer, and the bytes are then emitted lowest first, so
      // the file is little-endian on any host. For example, 1.0f is 0x3F800000, written as 00 00
      // 80 3F.
      std::memcpy(&bits, &x, 4);
      for (int i = 0; i < 4; ++i) le[i] = static_cast<unsigned char>(bits >> (8 * i));
      out.write(reinterpret_cast<const char*>(le), 4);
    }
    bytes += block.size() * 4;
  });
  if (!done.ok()) {
    std::cerr << "error: " << done.error().message << "\n";
    return 1;
  }
  // Closing flushes the stream. A failed write or flush then shows up as a failed stream state.
  out.close();
  if (!out) {
    std::cerr << "error: writing " << argv[2] << " failed\n";
    return 1;
  }
  // *done is the scenario's length, so bytes is four times the sample count.
  std::cout << "rendered " << *done << " samples, peak " << peak << ", " << bytes << " bytes\n";
  return 0;
}
