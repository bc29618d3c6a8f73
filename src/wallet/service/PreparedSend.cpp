/*
 * Derives the review texts, the go-ahead and the dollar value from a prepared send's fields on
 * each call, storing nothing.
 */
#include "wallet/service/PreparedSend.h"

#include "wallet/service/ShortAddress.h"

#include <algorithm>

namespace brisel::wallet {

std::string PreparedSend::amountText() const {
  return Units::format(amount, token ? token->decimals : chain.nativeDecimals);
}

std::string PreparedSend::feeText() const {
  return Units::format(networkFee, chain.nativeDecimals, 8) + " " + chain.nativeSymbol;
}

// Only a status of fail counts, here and in blockingReason(), so that one gives a reason exactly
// when this is false.
bool PreparedSend::canSend() const {
  return std::none_of(checks.begin(), checks.end(),
                      [](const HazardCheck& c) { return c.status == HazardCheck::Status::fail; });
}

std::optional<std::string> PreparedSend::blockingReason() const {
  for (const auto& check : checks) {
    if (check.status == HazardCheck::Status::fail) return check.detail;
  }
  return std::nullopt;
}

std::vector<std::array<std::string, 2>> PreparedSend::lines() const {
  // The input is shown beside the short address whenever the two strings differ, even by letter
  // case alone.
  const std::string to = recipientInput != recipient ? recipientInput + " (" + shortAddress(recipient) + ")"
                                                     : shortAddress(recipient);
  return {
      {"Amount", amountText() + " " + symbol()},
      {"To", to},
      {"Network", chain.name + (chain.isTestnet ? " (testnet)" : "")},
      {"Network fee", "up to " + feeText()},
  };
}

std::optional<Decimal> PreparedSend::usdValue() const {
  if (usdEstimate) return usdEstimate;
  // Without an estimate, a listed stablecoin's 2500000 base units at 6 decimals count as 2.5
  // dollars; other tokens and the native coin give none.
  if (token && TokenTable::stableSymbols().contains(token->symbol)) return Decimal::parse(amountText());
  return std::nullopt;
}

}  // namespace brisel::wallet
