// lumentide-builtin-table: runs the built-in wavetable's synthesis and its mip
// preparation once, at build time, and writes them as a C++ source of exact
// (hexadecimal) float literals, so that the library starts every instance with
// the same bits without computing them.
//
//   lumentide-builtin-table OUTPUT.cpp
#include <cstdio>
#include <string>

#include "lumensynth/mip_table.hpp"
#include "lumentide/builtin_table.hpp"

namespace {

void write_floats(std::FILE* out, const char* name, const float* values, std::size_t count) {
  std::fprintf(out, "alignas(64) const float %s[%zu] = {\n", name, count);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out, "%af,%s", static_cast<double>(values[i]), (i % 6 == 5 || i + 1 == count) ? "\n" : " ");
  }
  std::fprintf(out, "};\n\n");
}

void write_sizes(std::FILE* out, const char* name, const std::vector<std::size_t>& values) {
  std::fprintf(out, "const std::size_t %s[%zu] = {", name, values.size());
  for (std::size_t i = 0; i < values.size(); ++i) std::fprintf(out, "%s%zu", i == 0 ? "" : ", ", values[i]);
  std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumentide-builtin-table OUTPUT.cpp\n");
    return 2;
  }
  const lumentide::TableData table = lumentide::synthesize_builtin_table();
  const lumensynth::MipTablePtr prepared =
      lumensynth::mip_table_from_samples(table.data, table.frame_size, table.rows, table.layers);
  if (!prepared || prepared->frame_count() != lumentide::BUILTIN_FRAME_COUNT) {
    std::fprintf(stderr, "lumentide-builtin-table: the built-in table could not be prepared\n");
    return 1;
  }
  std::vector<float> levels;
  for (std::size_t f = 0; f < prepared->frame_count(); ++f) {
    const std::span<const float> chain = prepared->frame_levels(f);
    levels.insert(levels.end(), chain.begin(), chain.end());
  }

  const std::string path = argv[1];
  const std::string temporary = path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::perror(temporary.c_str());
    return 1;
  }
  std::fprintf(out,
               "// Generated at build time by lumentide-builtin-table (tools/builtin_table); do not edit.\n"
               "#include \"lumentide/builtin_table.hpp\"\n\n"
               "namespace lumentide {\nnamespace {\n\n");
  write_floats(out, "kSamples", table.data.data(), table.data.size());
  write_sizes(out, "kLevelLengths", prepared->lengths);
  write_sizes(out, "kLevelOffsets", prepared->offsets);
  write_floats(out, "kFrameLevels", levels.data(), levels.size());
  std::fprintf(out,
               "const BuiltinTableImage kImage{kSamples, kLevelLengths, kLevelOffsets, kFrameLevels};\n\n"
               "}  // namespace\n\n"
               "const BuiltinTableImage& builtin_table_image() { return kImage; }\n\n"
               "}  // namespace lumentide\n");
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "lumentide-builtin-table: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
