#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace brisel::platform {

// Fills `out` from the operating system's cryptographically secure generator. Throws std::runtime_error
// only if the generator is unavailable, which never happens on a working system.
void secureRandomBytes(std::span<std::uint8_t> out);

// A uniformly distributed value in [0, upperBound) from the secure generator; upperBound must be > 0.
std::uint64_t secureRandomBelow(std::uint64_t upperBound);

}  // namespace brisel::platform
