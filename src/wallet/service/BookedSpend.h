#pragma once

// A reviewed move's dollars on the daily limit's ledger from before its transactions leave, as a
// send's are: booked under the review's id (WalletService::bookSpend), so that neither a quit nor a
// kill during a broadcast lets a later start pass the limit, and taken back only when every
// transaction of the move certainly stayed unsent (refusedUnsent, or nothing was handed to a
// broadcast at all).

#include "platform/Uuid.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/SpendLimit.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace brisel::wallet {

// What a reviewed move counts toward the daily limit: the review it was approved on and the dollars
// that review showed (none, or none above 0: nothing counts).
struct ReviewedSpend {
  platform::Uuid review;
  std::optional<Decimal> usd = std::nullopt;
};

// The spend booked for one review. Copyable; safe from any thread.
class BookedSpend {
 public:
  BookedSpend() = default;  // nothing booked

  // The move certainly stayed unsent: its spend goes, under the lock the sends check the limit
  // under. One that can't be taken back keeps counting, which only errs on the safe side.
  void takeBack() const noexcept {
    if (!limit_) return;
    std::lock_guard guard(*lock_);
    try {
      limit_->cancel(review_);
    } catch (const std::exception&) {}
  }

 private:
  friend class WalletService;
  BookedSpend(std::shared_ptr<SpendLimit> limit, std::shared_ptr<std::mutex> lock, platform::Uuid review)
      : limit_(std::move(limit)), lock_(std::move(lock)), review_(review) {}

  std::shared_ptr<SpendLimit> limit_;
  std::shared_ptr<std::mutex> lock_;
  platform::Uuid review_;
};

}  // namespace brisel::wallet
