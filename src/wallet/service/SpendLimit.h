#pragma once

// The user's daily US-dollar limit and the rolling ledger of what went out. The policy reads what
// was spent in the last 24 hours; the send paths record each executed outflow.
//
// The ledger fails closed: when it cannot be read in full, nobody can say how much went out today, so
// spentLast24h gives none and the policy counts the limit as reached. The damaged value is kept
// aside (see BookStorage.h), the readable spends stay, and the ledger counts again 24 hours after the
// damage was found, when any spend it may have hidden has left the window. The same holds when the
// whole settings file was found damaged and the ledger did not read whole from it.
//
// Beside the ledger it keeps the last dollar price it was told for each asset, with when it was seen,
// so that a move with no price right now is still counted toward the limit (at that price) instead of
// not at all. Settings written before it was kept simply have no prices yet.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "wallet/service/Decimal.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <vector>

namespace brisel::wallet {

class SpendLimit {
 public:
  struct Spend {
    platform::Date date;
    Decimal usd;
    // The review whose send this is, for a spend written before its send went out.
    std::optional<platform::Uuid> review = std::nullopt;
    friend bool operator==(const Spend&, const Spend&) = default;
  };

  static constexpr const char* limitKey = "brisel.wallet.dailyLimitUSD";
  static constexpr const char* ledgerKey = "brisel.wallet.spendLedger";
  // When the ledger was last found damaged (seconds since 2001), while that matters.
  static constexpr const char* damagedKey = "brisel.wallet.spendLedgerDamaged";
  static constexpr double window = 86400;    // what counts toward today
  static constexpr double keptFor = 172800;  // how long a spend stays in the ledger
  static inline const Decimal defaultLimit{500};
  // The highest limit that counts. A stored value above it (only a hand-edited settings file holds
  // one) reads as this bound, the same for the wallet, the settings and the security card.
  static inline const Decimal maxLimit{1'000'000'000};

  explicit SpendLimit(std::shared_ptr<platform::UserDefaults> defaults);

  // The stored limit, or 500 when none is stored or its text is not a plain decimal; maxLimit for a
  // stored value above it.
  Decimal dailyLimitUSD() const;
  // Whether the stored value is above maxLimit, and so reads as maxLimit.
  bool storedAboveMax() const;
  void setDailyLimitUSD(const Decimal& limit);

  // Adds a spend, dropping those 48 hours or more older than it. Throws platform::FileError when the
  // settings file cannot be written, as a spend that is not on record would let the limit be passed.
  // A send books its spend this way before it goes out, under its review's id, and is not sent when
  // that fails.
  void record(const Decimal& usd, platform::Date at, std::optional<platform::Uuid> review = std::nullopt);
  // Takes back the spend booked for `review` (its send never went out). Throws platform::FileError
  // when that cannot be written; the spend then keeps counting, which errs on the safe side.
  void cancel(const platform::Uuid& review);
  // Counts `usd` for the spend booked for `review` from now on (its move cost other than its review
  // showed), in one write; its date stays. Throws platform::FileError when that cannot be written; the
  // booked dollars then keep counting. Without a spend of `review` nothing changes.
  void rebook(const platform::Uuid& review, const Decimal& usd);
  // Whether a spend of `review` is in the ledger.
  bool contains(const platform::Uuid& review) const;
  // The sum of the spends less than 24 hours old at `now` (later ones count too); none when the
  // ledger cannot be read in full.
  std::optional<Decimal> spentLast24h(platform::Date now) const;
  // What is left today, never below 0; 0 when the ledger cannot be read.
  Decimal remaining(platform::Date now) const;

  // Every spend in the ledger, oldest first (the readable ones).
  std::vector<Spend> spends() const;

  // One whole unit of an asset in dollars, and when that price was seen.
  struct SeenPrice {
    double usd = 0;
    platform::Date seen;
    friend bool operator==(const SeenPrice&, const SeenPrice&) = default;
  };
  static constexpr const char* pricesKey = "brisel.wallet.lastPrices";
  // At most this many assets are kept; the ones seen longest ago go first.
  static constexpr std::size_t maxPrices = 200;
  // Keeps the prices seen at `at` (by symbol; only finite ones above 0). Written only where a price
  // changed or was last written more than a minute before, so a price service asked often doesn't
  // rewrite the settings each time. Never fails: a price that can't be kept is only older next time.
  void notePrices(const std::map<std::string, double>& usd, platform::Date at);
  // The last price kept for `symbol` (its symbol exactly); none when it was never seen, or the kept
  // prices can't be read.
  std::optional<SeenPrice> lastPrice(const std::string& symbol) const;

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
  mutable std::mutex lock_;
};

}  // namespace brisel::wallet
