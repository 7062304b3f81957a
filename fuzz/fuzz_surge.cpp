// Fuzzes the Surge .wt reader: any bytes give a table or the library error; a
// table holds no more samples than the input can carry and survives a float
// write and read back bit for bit.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "lumencore/surge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = lumencore::read_surge_wt(std::span<const std::uint8_t>(data, size));
  if (!table) {
    if (table.error().message.empty()) std::abort();
    return 0;
  }
  const auto& samples = table->samples();
  if (samples.size() > size / 2 || table->frameSize() == 0 || samples.size() % table->frameSize() != 0) std::abort();

  const auto encoded = lumencore::encodeSurge(samples, static_cast<std::uint32_t>(table->frameSize()), /*int16=*/false);
  if (!encoded) std::abort();
  const auto again = lumencore::read_surge_wt(encoded.value());
  if (!again || again->samples().size() != samples.size()) std::abort();
  if (!samples.empty() && std::memcmp(again->samples().data(), samples.data(), samples.size() * sizeof(float)) != 0) {
    std::abort();
  }
  return 0;
}
