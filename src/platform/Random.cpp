/*
 * Draws random bytes from OpenSSL and turns eight at a time into a bounded number, throwing when
 * the generator fails.
 */
#include "platform/Random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace brisel::platform {

void secureRandomBytes(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    throw std::runtime_error("The system's random number generator is unavailable.");
  }
}

std::uint64_t secureRandomBelow(std::uint64_t upperBound) {
  if (upperBound == 0) throw std::invalid_argument("secureRandomBelow: upper bound must be positive");
  // Rejection sampling keeps the result unbiased.
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % upperBound);
  for (;;) {
    std::uint64_t v = 0;
    secureRandomBytes({reinterpret_cast<std::uint8_t*>(&v), sizeof v});
    // With upperBound 10 the six highest 64-bit values are redrawn, which leaves each remainder
    // equally many values.
    if (v < limit) return v % upperBound;
  }
}

}  // namespace brisel::platform
