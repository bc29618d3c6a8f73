#pragma once

// The checks every prepared send carries, whatever its chain: what the simulation said, that no
// spending approval is granted, whether the address was paid before, and the daily limit. Also the
// dollar value of an amount, which the daily-limit check and the review show.

#include "platform/Date.h"
#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/HazardCheck.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/SpendLimit.h"
#include "wallet/service/SpendPrices.h"

#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {

class HazardScan {
 public:
  // Always four checks, in a fixed order: simulation, approval, past payments, daily limit. `usd`
  // none means the amount has no price (a stablecoin then counts at one dollar a unit). `olderPrice`
  // is the unit price `usd` was counted at when it is an older one (DollarValue::seen): the daily
  // limit's check then says so, with that price and its age.
  static std::vector<HazardCheck> checks(const Chain& chain, const std::optional<Token>& token, UInt128 value,
                                         const std::string& recipient, bool simOK,
                                         const std::string& simDetail, const std::optional<Decimal>& usd,
                                         const AddressBook& book, const SpendLimit& limit, platform::Date now,
                                         const std::optional<DollarValue>& olderPrice = std::nullopt);

  // One whole unit in dollars: 1 for a stablecoin (testnets too), none on other testnets, else the
  // price now or, without one, the last one Brisel saw (SpendPrices). No prices means no price.
  static std::optional<DollarValue> usdPerUnit(const Chain& chain, const std::optional<Token>& token,
                                               const SpendPrices& prices);
  // The amount's value at `unit` dollars a whole unit, or none.
  static std::optional<Decimal> usdValue(const Chain& chain, const std::optional<Token>& token, UInt128 value,
                                         const DollarValue& unit);

  // The user sentence of any error that ends a simulation.
  static std::string sentence(const std::exception_ptr& error);
};

}  // namespace brisel::wallet
