#pragma once

// Nonces of exchange actions: the time in milliseconds since 1970, kept strictly increasing across
// every action this source hands out, so two trades in the same millisecond (or a clock that steps
// back) never reuse a nonce, which the exchange would refuse. One source serves the whole program.

#include <cstdint>
#include <functional>
#include <mutex>

namespace brisel::wallet::Hyperliquid {

class NonceSource {
 public:
  // Milliseconds since 1970; tests pass their own clock.
  using Clock = std::function<std::uint64_t()>;
  static std::uint64_t systemMilliseconds();

  explicit NonceSource(Clock clock = systemMilliseconds) : clock_(std::move(clock)) {}

  // The first of `count` consecutive nonces: the clock's time, or one past the last nonce handed
  // out when that is later.
  std::uint64_t next(std::uint64_t count);

 private:
  Clock clock_;
  std::mutex lock_;
  std::uint64_t last_ = 0;
  bool used_ = false;
};

}  // namespace brisel::wallet::Hyperliquid
