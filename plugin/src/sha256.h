#pragma once
// SHA-256 (FIPS 180-4), for the hashes of the page's inline scripts that its
// content security policy names.
#include <array>
#include <cstdint>
#include <span>

namespace lumentide::plugin {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes);

}  // namespace lumentide::plugin
