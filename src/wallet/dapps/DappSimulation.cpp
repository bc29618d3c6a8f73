// The simulation's part of a page transaction's review: for a call the decoder could not read, what
// the wallet sends and gets, the NFTs that leave it and the spending rights it grants, and the
// dollars that count toward the daily limit.

#include "wallet/dapps/DappDecoder.h"

#include "wallet/dapps/DappCalls.h"

#include "wallet/Token.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace brisel::wallet::DappDecoder {

namespace {

constexpr const char* kUndecoded =
    "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
    "this site.";
constexpr const char* kRights =
    "This call lets another address take your tokens later. Only approve it if you trust this site.";
constexpr const char* kPartlyPriced =
    "Some of what you send has no price, so only part of it counts toward your daily limit.";

struct Asset {
  std::string symbol;
  std::optional<int> decimals;
  std::optional<Decimal> price;
};

}  // namespace

void applySimulation(DappIntent& intent, const std::optional<EVMSimulatedTransfers>& simulation,
                     const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                     const Prices& prices, std::stop_token stop) {
  if (intent.decoded) return;
  if (!simulation) {
    intent.movesFunds = true;
    if (request.value == 0) intent.outflowUSD = chain.isTestnet ? std::optional(Decimal(0)) : std::nullopt;
    return;
  }

  Decimal total(0);
  bool sends = false;
  bool unpriced = false;
  std::vector<std::vector<std::string>> rows;

  for (const EVMBalanceChange& change : simulation->changes) {
    Asset asset;
    if (!change.token) {
      asset.symbol = chain.nativeSymbol;
      asset.decimals = chain.nativeDecimals;
      if (chain.isTestnet) {
        asset.price = Decimal(0);
      } else if (const auto found = prices.find(chain.nativeSymbol); found != prices.end()) {
        asset.price = Decimal::fromDouble(found->second);
      }
    } else {
      const auto found = token(*change.token, chain, client, stop);
      if (!found) {
        asset.symbol = "units of " + shortAddress(*change.token);
      } else {
        asset.symbol = found->known ? found->symbol : found->symbol + " (unverified)";
        asset.decimals = found->decimals;
        if (found->known && TokenTable::stableSymbols().contains(found->symbol)) asset.price = Decimal(1);
      }
      if (chain.isTestnet) asset.price = Decimal(0);
    }
    const auto text = [&](UInt128 amount) {
      return (asset.decimals ? Units::format(amount, *asset.decimals, 6) : decimalString(amount)) + " " +
             asset.symbol;
    };
    if (change.received == change.sent) continue;
    if (change.received > change.sent) {
      rows.push_back({"You get", text(change.netReceived())});
      continue;
    }
    const UInt128 amount = change.netSent();
    rows.push_back({"You send", text(amount)});
    sends = true;
    std::optional<Decimal> usd;
    if (asset.price && asset.decimals) {
      if (const auto whole = Decimal::parse(Units::format(amount, *asset.decimals))) {
        try {
          usd = *whole * *asset.price;
        } catch (const DecimalOverflow&) {}
      }
    }
    if (!usd) {
      unpriced = true;
      continue;
    }
    try {
      total += *usd;
    } catch (const DecimalOverflow&) {
      unpriced = true;
    }
  }

  // NFTs out, counted per collection in order of first appearance.
  std::vector<std::pair<EVMAddress, int>> collections;
  for (const EVMAddress& contract : simulation->nftsSent) {
    const auto found = std::find_if(collections.begin(), collections.end(),
                                    [&](const auto& entry) { return entry.first == contract; });
    if (found == collections.end()) {
      collections.emplace_back(contract, 1);
    } else {
      ++found->second;
    }
  }
  for (const auto& [contract, count] : collections) {
    rows.push_back({"You send", std::to_string(count) + " NFT" + (count == 1 ? "" : "s") + " from " +
                                    shortAddress(contract)});
  }
  if (!collections.empty()) {
    sends = true;
    unpriced = true;
  }

  for (const EVMApprovalGrant& grant : simulation->approvals) {
    const auto found = token(grant.contract, chain, client, stop);
    const std::string name = !found         ? shortAddress(grant.contract)
                             : found->known ? found->symbol
                                            : found->symbol + " (unverified)";
    rows.push_back({"Lets spend", name + ", by " + shortAddress(grant.spender)});
  }
  if (!simulation->approvals.empty()) intent.warnings.push_back(kRights);

  if (rows.empty()) rows.push_back({"Your balances", "No change"});
  intent.lines.insert(intent.lines.end(), rows.begin(), rows.end());
  intent.checks.push_back("Simulated on " + chain.name + ": balance changes shown");
  // The undecoded call's warning (a wrapper's own, for a batch it couldn't read) gives way to the
  // simulation's.
  if (const auto old = std::find_if(intent.warnings.begin(), intent.warnings.end(),
                                    [](const std::string& w) { return w == kUndecoded || w == calls::kUnreadBatch; });
      old != intent.warnings.end()) {
    *old = "Brisel can't decode this call. What you send and get comes from a simulation on " + chain.name +
           ", and it can change if the chain does before this lands. Only approve it if you trust this site.";
  }

  if (!sends) return;
  intent.movesFunds = true;
  if (chain.isTestnet) {
    intent.outflowUSD = Decimal(0);
  } else if (unpriced) {
    if (total > Decimal(0)) {
      intent.outflowUSD = total;
      intent.warnings.push_back(kPartlyPriced);
    } else {
      intent.outflowUSD = std::nullopt;
    }
  } else {
    intent.outflowUSD = total;
  }
}

}  // namespace brisel::wallet::DappDecoder
