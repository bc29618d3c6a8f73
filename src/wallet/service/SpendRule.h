#pragma once

// The daily limit's one rule for every move the wallet sends: a send, a scheduled payment, a batch
// row, a page's transaction, a swap, a bridge, a deposit. Under the sends' lock, what is left of the
// limit (less what is held for moves under way) is checked and the move's reviewed dollars are booked
// on the spend ledger before any of its transactions leaves; they go back only when the move
// certainly stayed unsent (BookedSpend). A move that is refused here sends nothing.
//
// Safe from any thread. The lock is the one the wallet service holds while it checks a review once
// (its own sends' checks run under it too); it is never held across the network.

#include "platform/Date.h"
#include "platform/Uuid.h"
#include "wallet/service/BookedSpend.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SpendLimit.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace brisel::wallet {

class SpendRule;

// Dollars of a move of many transactions held against the limit from its one check until each
// transaction's share is booked (a batch's rows): what is held counts for every other check meanwhile,
// and what was not booked is released when the last copy goes (or at release()). Safe from any thread.
class SpendHold {
 public:
  SpendHold() = default;  // holds nothing
  // Books `part` out of the hold, with no check of its own (the hold's was made for it), and shrinks
  // the hold by as much. Throws WalletError::blocked(spendNotRecordedText + " (reason)") when the
  // ledger can't be written. No dollars above 0 book nothing.
  BookedSpend book(const ReviewedSpend& part) const;
  // Lets go of what is still held.
  void release() const noexcept;

 private:
  friend class SpendRule;
  struct State {
    std::shared_ptr<SpendRule> rule;
    Decimal left;
    ~State();
  };
  explicit SpendHold(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class SpendRule : public std::enable_shared_from_this<SpendRule> {
 public:
  static constexpr const char* reviewUsedText =
      "This review was already approved. Ask again and I'll prepare a new one.";
  static constexpr const char* spendNotRecordedText =
      "Couldn't record this spend toward your daily limit, so nothing was sent.";

  SpendRule(std::shared_ptr<SpendLimit> limit, std::shared_ptr<PendingSends> pending,
            std::function<platform::Date()> now = platform::Date::now);

  // The sends' lock.
  std::mutex& lock() { return lock_; }

  // Checks the move once per review and against what is left, and books its dollars. Throws
  // WalletError::blocked(reviewUsedText) when the review is on the books already (its spend, or a
  // transaction of it on the pending book: it went out, or may have, also before a restart),
  // WalletError::blocked(overLimitText(…)) when what is left today is less than the dollars, and
  // WalletError::blocked(spendNotRecordedText + " (reason)") when the ledger can't be written: then
  // nothing may be sent. No dollars above 0 book nothing, and pass.
  BookedSpend book(const ReviewedSpend& spend);
  // The same while the caller holds lock().
  BookedSpend bookLocked(const ReviewedSpend& spend);
  // Checks `usd` against what is left and holds it for a move that books it in parts (SpendHold).
  // Throws WalletError::blocked(overLimitText(…)) when it doesn't fit. None, or none above 0, holds
  // nothing and passes.
  SpendHold hold(const std::optional<Decimal>& usd);

  // What is left today less what is held, never below 0; 0 when the ledger can't be read in full.
  // The caller holds lock().
  Decimal leftLocked() const;
  // "Only $X of your $Y daily limit is left."
  static std::string overLimitText(const Decimal& left, const Decimal& limit);

 private:
  friend class BookedSpend;
  friend class SpendHold;
  // Throws the over-limit refusal unless `usd` fits in what is left. Under the lock.
  void checkLocked(const Decimal& usd) const;
  void recordLocked(const Decimal& usd, const platform::Uuid& review);
  void takeBack(const platform::Uuid& review) noexcept;
  void rebook(const platform::Uuid& review, const Decimal& usd) noexcept;

  std::shared_ptr<SpendLimit> limit_;
  std::shared_ptr<PendingSends> pending_;
  std::function<platform::Date()> now_;
  std::mutex lock_;
  Decimal held_;  // dollars of moves under way that are not in the ledger yet
};

}  // namespace brisel::wallet
