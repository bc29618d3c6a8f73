#pragma once

// The user's daily US-dollar limit and the rolling ledger of what went out. The policy reads what
// was spent in the last 24 hours; the send paths record each executed outflow.
//
// The ledger fails closed: when it cannot be read in full, nobody can say how much went out today, so
// spentLast24h gives none and the policy counts the limit as reached. The damaged value is kept
// aside (see BookStorage.h), the readable spends stay, and the ledger counts again 24 hours after the
// damage was found, when any spend it may have hidden has left the window.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "wallet/service/Decimal.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brisel::wallet {

class SpendLimit {
 public:
  struct Spend {
    platform::Date date;
    Decimal usd;
    friend bool operator==(const Spend&, const Spend&) = default;
  };

  static constexpr const char* limitKey = "brisel.wallet.dailyLimitUSD";
  static constexpr const char* ledgerKey = "brisel.wallet.spendLedger";
  // When the ledger was last found damaged (seconds since 2001), while that matters.
  static constexpr const char* damagedKey = "brisel.wallet.spendLedgerDamaged";
  static constexpr double window = 86400;    // what counts toward today
  static constexpr double keptFor = 172800;  // how long a spend stays in the ledger
  static inline const Decimal defaultLimit{500};

  explicit SpendLimit(std::shared_ptr<platform::UserDefaults> defaults);

  // The stored limit, or 500 when none is stored or its text is not a plain decimal. Any value goes.
  Decimal dailyLimitUSD() const;
  void setDailyLimitUSD(const Decimal& limit);

  // Adds a spend, dropping those 48 hours or more older than it. Throws platform::FileError when the
  // settings file cannot be written, as a spend that is not on record would let the limit be passed.
  void record(const Decimal& usd, platform::Date at);
  // The sum of the spends less than 24 hours old at `now` (later ones count too); none when the
  // ledger cannot be read in full.
  std::optional<Decimal> spentLast24h(platform::Date now) const;
  // What is left today, never below 0; 0 when the ledger cannot be read.
  Decimal remaining(platform::Date now) const;

  // Every spend in the ledger, oldest first (the readable ones).
  std::vector<Spend> spends() const;

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
  mutable std::mutex lock_;
};

}  // namespace brisel::wallet
