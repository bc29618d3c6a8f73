#pragma once

// A Hyperliquid deposit that goes through Arbitrum in two legs (a Relay move of the wallet's USDC to
// its own address on Arbitrum, then Hyperliquid's bridge), remembered on this computer before the
// first leg is sent, so that a later run can tell that the first leg landed and send the second,
// even after the app was closed in between. One record per wallet, in one key of the settings file.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "wallet/Units.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace brisel::wallet {

struct PendingHyperliquidDeposit {
  // A record this old or older is dropped when it is next loaded (72 hours).
  static constexpr double lifetimeSeconds = 259'200;

  platform::Uuid walletID;
  std::string amount;    // base units of the source USDC, as handed to the deposit
  std::string baseline;  // the wallet's USDC on Arbitrum just before the first leg, base units
  std::string floor;     // the least rise above `baseline` that counts as the first leg landed
  platform::Date created;

  bool operator==(const PendingHyperliquidDeposit&) const = default;

  // The amount that arrived when `balance` (the wallet's USDC on Arbitrum now) lies above `baseline`
  // by at least `floor`; none otherwise, and none when `baseline` or `floor` does not read. A balance
  // equal to the baseline is never an arrival.
  std::optional<UInt128> landed(UInt128 balance) const;

  // Whether an error thrown while carrying out the first leg means that no funds left the wallet:
  // false for anything but a WalletError, and for the wallet errors after which a transaction may
  // have gone out.
  static bool nothingMoved(const std::exception_ptr& error);
};

// JSON: "walletID" (upper-case UUID text), "amount", "baseline", "floor" (decimal strings) and
// "created" (seconds since 2001-01-01 UTC). Reading requires all five.
void to_json(nlohmann::json& j, const PendingHyperliquidDeposit& record);
void from_json(const nlohmann::json& j, PendingHyperliquidDeposit& record);

// The records of every wallet, under "brisel.hyperliquid.pending" of the settings file: one object
// whose members are wallet ids (upper-case UUID text) and whose values are records. Each change reads
// the stored object, changes the one wallet's member and writes it back; every other member stays as
// it was stored, even one that does not read as a record, so one damaged record never costs another
// wallet its own. A stored value that is not an object counts as empty and is replaced at the next
// change. A change that cannot be written leaves the stored value as it was. Thread-safe.
class PendingHyperliquidDeposits {
 public:
  static constexpr const char* key = "brisel.hyperliquid.pending";

  explicit PendingHyperliquidDeposits(std::shared_ptr<platform::UserDefaults> defaults,
                                      std::function<platform::Date()> now = platform::Date::now);

  // The wallet's live record: none when there is none, when it does not read (it stays stored) or
  // when its `baseline` or `floor` does not read; a record 72 hours old or older is removed and gives
  // none. A record created in the future is live.
  std::optional<PendingHyperliquidDeposit> load(const platform::Uuid& walletID);
  // Every record that reads, by wallet-id text.
  std::map<std::string, PendingHyperliquidDeposit> all() const;
  // Writes (or overwrites) the record of its wallet; false when the settings file could not be written.
  bool save(const PendingHyperliquidDeposit& record);
  // Removes the wallet's record; false when the settings file could not be written.
  bool remove(const platform::Uuid& walletID);

  platform::Date now() const { return now_(); }

 private:
  nlohmann::json stored() const;
  bool write(const nlohmann::json& map);

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::function<platform::Date()> now_;
  mutable std::mutex lock_;
};

}  // namespace brisel::wallet
