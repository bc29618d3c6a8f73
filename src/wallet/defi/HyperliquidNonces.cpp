/*
 * Hands out blocks of millisecond nonces, lifting the clock's reading past the last reserved value
 * under a mutex.
 */
#include "wallet/defi/HyperliquidNonces.h"

#include <chrono>

namespace brisel::wallet::Hyperliquid {

std::uint64_t NonceSource::systemMilliseconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint64_t NonceSource::next(std::uint64_t count) {
  const std::uint64_t now = clock_();
  std::lock_guard guard(lock_);
  std::uint64_t first = now;
  // With last_ at 1000 and a clock at 998, first becomes 1001; a count of 3 then leaves last_ at
  // 1003.
  if (used_ && first <= last_) first = last_ + 1;
  if (count > 0) {
    last_ = first + count - 1;
    used_ = true;
  }
  return first;
}

}  // namespace brisel::wallet::Hyperliquid
