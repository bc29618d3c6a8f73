#pragma once

// The "prepare_trade" tool: a perpetual order on Hyperliquid checked against the market, the user's
// margin on the main markets (and on the "xyz" builder markets when those keep their own balance)
// and the spending policy, worked out as the exchange will take it (a whole leverage, size and prices
// rounded by the market's rules, a worst price for market orders, the price it fills at, what it
// closes of an open position and the estimated liquidation of what stays open), and handed back as a
// review card. Nothing is placed until the user approves the card; its operation then books the
// margin under the daily limit's rule (checked against what is left then, before the order leaves)
// and places the order; the margin goes back only when the exchange certainly didn't take it.
// A reduce-only order ("reduce_only": true) only works against the open position: it needs one on
// the other side, is cut to that position's size, keeps its leverage and puts up no margin, and the
// exchange never lets it open the other side.

#include "core/tools/ToolOutcome.h"
#include "platform/Date.h"
#include "wallet/defi/Hyperliquid.h"
#include "wallet/defi/HyperliquidOrder.h"
#include "wallet/defi/HyperliquidTrader.h"
#include "wallet/market/HyperliquidAccountReads.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/PolicyVerdict.h"
#include "wallet/service/SpendRule.h"
#include "wallet/tools/ToolMarkets.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

// What the trade tool reads where the account lives (the app's main thread). Each call blocks the
// reply's worker until it is answered and gives up once `stop` is requested.
class TradeDesk {
 public:
  virtual ~TradeDesk() = default;
  // Whether the account store has a wallet, and that wallet's order signer (none without one).
  virtual std::optional<HyperliquidTrader> trader(std::stop_token stop) = 0;
  // The asset of a market name, from the store's table or a fresh read.
  virtual std::optional<Hyperliquid::Asset> asset(const std::string& coin, std::stop_token stop) = 0;
  // Loads the account afresh (joining a load under way) and answers what the store then holds.
  virtual std::optional<Hyperliquid::Account> loadAccount(std::stop_token stop) = 0;
  // The account as the store holds it now.
  virtual std::optional<Hyperliquid::Account> account(std::stop_token stop) = 0;
  // The free margin of a builder dex.
  virtual HyperliquidAccountReads::DexMargin margin(const std::string& dex, std::stop_token stop) = 0;
  // The spending policy's verdict on a trade of this margin in dollars.
  virtual PolicyVerdict verdict(double marginUSD, std::stop_token stop) = 0;
  // The daily limit's rule the card's order books its margin through, from the approval's worker;
  // none when the wallet isn't available.
  virtual std::shared_ptr<SpendRule> spendRule(std::stop_token stop) = 0;
};

struct TradeToolOptions {
  // How texts name the "xyz" builder dex's exchange (the setting the market reads use).
  std::string builderDexName = "XYZ";
};

// The tool's outcome for `arguments` (an object); `askedBy` is the review's "Asked for by" line
// ("Brisel on this device, from your message"). Throws core::ToolError with the refusal's sentence,
// or the market lookup's error unchanged.
core::ToolOutcome prepareTrade(const nlohmann::json& arguments, const std::string& askedBy,
                               ToolMarkets& markets, TradeDesk& desk, const TradeToolOptions& options,
                               std::stop_token stop = {});

}  // namespace brisel::wallet
