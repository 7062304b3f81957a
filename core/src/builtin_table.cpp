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
    return lumensynth::mip_table_from_chains(image.frame_levels, BUILTIN_FRAME_SIZE, 1, 1);
  }();
  return prepared;
}

}  // namespace lumentide
