/*
 * Checks that count × size samples fit within kMaxResultSamples, dividing first so the product
 * cannot wrap, and returns the product or an invalid-argument error naming both numbers.
 */
#include "lumencore/op_result.hpp"

#include <string>

namespace lumencore {

Result<std::size_t> checked_result_size(std::uint64_t count, std::uint64_t size) {
  const bool overflows = size != 0 && count > kMaxResultSamples / size;
  if (overflows || count * size > kMaxResultSamples) {
    return Error::invalid_argument("result of " + std::to_string(count) + " x " + std::to_string(size) +
                                   " samples is too large");
  }
  return static_cast<std::size_t>(count * size);
}

}  // namespace lumencore
