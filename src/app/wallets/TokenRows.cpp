/*
 * Writes the token list's texts: a row per group, the header count and the two notes for a list
 * without rows. A row takes its dollar value and networks from the group's usd() and chains(),
 * while the group's first part alone decides whether it counts as priced and which change it
 * shows. Choosing between emptyText() and failedText() is left to the caller.
 */
#include "app/wallets/TokenRows.h"

#include "app/kit/MoneyFmt.h"

#include <cmath>
#include <set>

namespace brisel::app {

int TokenRow::valueDigits(double usd) { return usd < 10 ? 2 : 0; }

TokenRow TokenRow::of(const TokenGroup& group) {
  TokenRow row;
  row.id = group.id();
  row.symbol = group.symbol;
  row.testnet = group.testnet;
  double amount = 0;
  for (const auto& part : group.parts) {
    // Amounts that are infinite or nan are skipped, so one of them cannot spoil the whole sum.
    if (std::isfinite(part.amount)) amount += part.amount;
  }
  row.amount = MoneyFmt::amount(amount);
  const auto chains = group.chains();
  // The badge fields stay empty with two networks or more, and a group without parts fills in
  // neither form.
  if (chains.size() >= 2) {
    for (const auto& chain : chains) row.chainLogos.push_back(chain.logo);
  } else if (chains.size() == 1) {
    row.chainName = chains.front().name;
    row.logoChainID = chains.front().id;
    row.logoChainLogo = chains.front().logo;
  }
  const Holding* first = group.parts.empty() ? nullptr : &group.parts.front();
  // With 1 ETH at $3,000 first and 2 ETH without a price after it, the row shows an amount of 3
  // and a value of $3,000; in the other order it shows no value.
  row.priced = first && first->price && std::isfinite(*first->price);
  if (row.priced) {
    const double usd = group.usd();
    row.value = MoneyFmt::usd(usd, valueDigits(usd));
    if (first->change && std::isfinite(*first->change)) {
      row.change = MoneyFmt::pct(*first->change);
      row.changeSign = *first->change > 0 ? 1 : *first->change < 0 ? -1 : 0;
    }
  } else {
    row.noPrice = group.testnet ? "No value" : "No price";
  }
  return row;
}

std::string TokenRow::header(const std::vector<TokenGroup>& groups,
                             const std::optional<wallet::Chain>& filter) {
  const std::size_t n = groups.size();
  std::string text = std::to_string(n) + " token" + (n == 1 ? "" : "s") + " on ";
  if (filter) return text + filter->name;
  // Ids are collected in a set, so ETH on Ethereum and Base plus USDC on Base makes 2 networks,
  // not 3.
  std::set<std::string> networks;
  for (const auto& group : groups) {
    for (const auto& chain : group.chains()) networks.insert(chain.id);
  }
  return text + std::to_string(networks.size()) + " networks";
}

std::string TokenRow::emptyText(bool loaded, const std::optional<wallet::Chain>& filter) {
  if (!loaded) return "Loading balances\u2026";
  return "No tokens on " + (filter ? filter->name : std::string("any network")) +
         " yet. Deposit to your address to get started; on testnets, use a faucet.";
}

std::string TokenRow::failedText(const std::vector<wallet::Chain>& failed) {
  // Only the count is compared, so the caller must pass each failed network once.
  if (failed.size() >= wallet::Chain::mainnets().size())
    return "Couldn't reach any network. What's held there is unknown.";
  std::string names;
  for (const auto& chain : failed) names += (names.empty() ? "" : ", ") + chain.name;
  return "Couldn't reach " + names + ". What's held there is unknown.";
}

}  // namespace brisel::app
