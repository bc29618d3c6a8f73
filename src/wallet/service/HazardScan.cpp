/*
 * Turns the facts of a prepared send into the lines its review shows, and puts a dollar figure on
 * an amount. usdPerUnit finds the price of one unit, usdValue multiplies it by the amount, and
 * checks weighs such a figure against what is left of the daily limit. The address book and the
 * limit are only read here; no spending is recorded.
 */
#include "wallet/service/HazardScan.h"

#include "platform/FailureSentence.h"
#include "wallet/service/SpendPolicy.h"

#include <cmath>
#include <exception>

namespace brisel::wallet {

std::vector<HazardCheck> HazardScan::checks(const Chain& chain, const std::optional<Token>& token,
                                            UInt128 value, const std::string& recipient, bool simOK,
                                            const std::string& simDetail, const std::optional<Decimal>& usd,
                                            const AddressBook& book, const SpendLimit& limit,
                                            platform::Date now,
                                            const std::optional<DollarValue>& olderPrice) {
  using Status = HazardCheck::Status;
  std::vector<HazardCheck> out;
  out.push_back(simOK ? HazardCheck{"Simulation matches summary", Status::pass, simDetail}
                      : HazardCheck{"Simulation failed", Status::fail, simDetail});
  out.push_back({"Exact-amount token approval", Status::pass,
                 "A plain transfer: no spending approval is granted to anyone."});

  const auto entry = book.entry(recipient, chain.kind);
  // An entry with no payments, such as an address that was only labelled, still counts as a first
  // payment.
  if (entry && entry->payments >= 1) {
    std::string detail =
        "Paid " + std::to_string(entry->payments) + (entry->payments == 1 ? " time" : " times") + " before";
    if (entry->label) detail += " (" + *entry->label + ")";
    out.push_back({"Address matches past payments", Status::pass, detail + "."});
  } else {
    out.push_back(
        {"First payment to this address", Status::warn, "Not in your past payments. Double-check it."});
  }

  std::optional<Decimal> dollars = usd;
  // Without a given value, a stablecoin's amount is its own dollar figure: 2500000 at 6 decimals
  // is 2.5 dollars. If the amount doesn't fit a Decimal, `dollars` stays empty and the warning
  // below applies.
  if (!dollars && token && TokenTable::stableSymbols().contains(token->symbol)) {
    dollars = Decimal::parse(Units::format(value, token->decimals, std::nullopt));
  }
  if (!dollars) {
    const std::string symbol = token ? token->symbol : chain.nativeSymbol;
    out.push_back({"Not counted toward daily limit", Status::warn,
                   chain.isTestnet ? std::string("Test coins have no price.")
                                   : "There is no price for " + symbol + " right now."});
    return out;
  }
  const Decimal cap = limit.dailyLimitUSD();
  // An unreadable ledger leaves nothing for today: the limit counts as reached.
  const auto spent = limit.spentLast24h(now);
  Decimal left = spent ? cap - *spent : Decimal(0);
  // More may have been spent than the cap allows: a cap of 100 with 120 spent gives -20, which
  // would otherwise show as a negative sum.
  if (left < Decimal(0)) left = Decimal(0);
  // Counted at an older price: the review says which, and how old it is.
  std::string older;
  // Asks for `usd` itself, because the one-dollar fallback above owes nothing to an older price.
  if (usd && olderPrice && olderPrice->seen)
    older = SpendPrices::olderPriceText(token ? token->symbol : chain.nativeSymbol, *olderPrice, now);
  // Using up exactly what is left is allowed: 40 against 40 passes, and 40.01 fails.
  if (left < *dollars) {
    out.push_back({"Over daily limit", Status::fail,
                   "Only " + SpendPolicy::money(left) + " of your " + SpendPolicy::money(cap) +
                       " daily limit is left." + (older.empty() ? "" : " " + older)});
  } else if (!older.empty()) {
    out.push_back({"Counted at an older price", Status::warn,
                   older + " " + SpendPolicy::money(left - *dollars) + " of " + SpendPolicy::money(cap) +
                       " left today after this."});
  } else {
    out.push_back(
        {"Within daily limit", Status::pass,
         SpendPolicy::money(left - *dollars) + " of " + SpendPolicy::money(cap) + " left today after this."});
  }
  return out;
}

std::optional<DollarValue> HazardScan::usdPerUnit(const Chain& chain, const std::optional<Token>& token,
                                                  const SpendPrices& prices) {
  // Comes before the testnet test so that test stablecoins keep a value. With no `seen` date, it
  // never counts as an older price.
  if (token && TokenTable::stableSymbols().contains(token->symbol)) return DollarValue{Decimal(1)};
  if (chain.isTestnet) return std::nullopt;
  return prices.of(token ? token->symbol : chain.nativeSymbol);
}

std::optional<Decimal> HazardScan::usdValue(const Chain& chain, const std::optional<Token>& token,
                                            UInt128 value, const DollarValue& unit) {
  // Going through text keeps the amount exact, which a double could not do for 18 decimals.
  const auto amount =
      Decimal::parse(Units::format(value, token ? token->decimals : chain.nativeDecimals, std::nullopt));
  if (!amount) return std::nullopt;
  try {
    return *amount * unit.usd;
  } catch (const DecimalOverflow&) {
    return std::nullopt;
  }
}

std::string HazardScan::sentence(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the stored error's type is recovered, so `error` must hold one. Anything
    // not derived from std::exception gets the generic sentence.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return platform::failureSentence(e, "wallet");
  } catch (...) {
    return std::string(platform::genericSentence);
  }
}

}  // namespace brisel::wallet
