// The built-in wavetable from the samples and mip levels compiled into the library.
#include "lumentide/builtin_table.hpp"

#include <memory>

namespace lumentide {

TableData builtin_table_data() {
  const BuiltinTableImage& image = builtin_table_image();
  TableData t;
  t.name = BUILTIN_TABLE_NAME;
  t.frame_size = BUILTIN_FRAME_SIZE;
  t.rows = 1;
  t.layers = 1;
  t.data.assign(image.samples.begin(), image.samples.end());
  return t;
}

lumensynth::MipTablePtr builtin_mip_table() {
  static const lumensynth::MipTablePtr prepared = [] {
    const BuiltinTableImage& image = builtin_table_image();
    auto t = std::make_shared<lumensynth::MipTable>();
    t->n = BUILTIN_FRAME_SIZE;
    t->levels = image.level_lengths.size();
    t->cols = BUILTIN_FRAME_COUNT;
    t->rows = 1;
    t->layers = 1;
    t->lengths.assign(image.level_lengths.begin(), image.level_lengths.end());
    t->offsets.assign(image.level_offsets.begin(), image.level_offsets.end());
    const std::size_t chain = image.frame_levels.size() / BUILTIN_FRAME_COUNT;
    for (std::size_t f = 0; f < BUILTIN_FRAME_COUNT; ++f) {
      const auto levels = image.frame_levels.subspan(f * chain, chain);
      t->frames.push_back(std::make_shared<const std::vector<float>>(levels.begin(), levels.end()));
    }
    return lumensynth::MipTablePtr(std::move(t));
  }();
  return prepared;
}

}  // namespace lumentide
