#include "wallet/tools/TradeTool.h"

#include "core/records/Approval.h"
#include "core/tools/PositionMath.h"
#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/defi/HyperliquidOutlook.h"
#include "wallet/tools/ToolNumbers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace brisel::wallet {

namespace {

namespace HL = Hyperliquid;
namespace num = toolnumbers;

std::optional<double> jsonNumber(const nlohmann::json& arguments, const char* key) {
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

bool jsonFlag(const nlohmann::json& arguments, const char* key) {
  const auto it = arguments.find(key);
  return it != arguments.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::string> jsonText(const nlohmann::json& arguments, const char* key) {
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::string approveNote() {
  return "Waiting for the user to approve with " + std::string(platform::PlatformWords::approvalWord) + ".";
}

// The whole leverage the order is placed with: within 1 and the asset's maximum, then truncated.
int wholeLeverage(double leverage, int maxLeverage) {
  if (maxLeverage <= 1) return 1;
  const double clamped = std::clamp(leverage, 1.0, static_cast<double>(maxLeverage));
  return static_cast<int>(std::trunc(clamped));
}

}  // namespace

core::ToolOutcome prepareTrade(const nlohmann::json& arguments, const std::string& askedBy,
                               ToolMarkets& markets, TradeDesk& desk, const TradeToolOptions& options,
                               std::stop_token stop) {
  // 1-3: the four required arguments, the side, positive amounts.
  const auto coin = jsonText(arguments, "coin");
  const auto side = jsonText(arguments, "side");
  const auto sizeUSD = jsonNumber(arguments, "size_usd");
  const auto leverage = jsonNumber(arguments, "leverage");
  if (!coin || !side || !sizeUSD || !leverage)
    throw core::ToolError("Needs coin, side, size_usd and leverage");
  const bool isLong = core::isLong(*side);
  if (!(*sizeUSD > 0) || !(*leverage > 0)) throw core::ToolError("size_usd and leverage must be positive");

  // 4: a wallet that can sign on Hyperliquid.
  auto trader = desk.trader(stop);
  if (!trader)
    throw core::ToolError("No wallet on " + std::string(platform::PlatformWords::thisDevice) +
                          " to trade with");

  // 5-7: the market read fresh, its asset, a price, and a fresh account.
  const auto market = markets.market(*coin, std::chrono::seconds(0), stop);
  if (!market) throw core::ToolError(upper(*coin) + " isn't tradable on Hyperliquid");
  const std::string& name = market->coin;
  const auto asset = desk.asset(name, stop);
  if (!asset) throw core::ToolError(name + " isn't tradable on Hyperliquid");
  if (!(market->mark > 0)) throw core::ToolError("No price for " + name);
  const double mark = market->mark;
  const auto loaded = desk.loadAccount(stop);

  // The order type and the price it fills at come first. A market order, and a limit that crosses
  // the mark (a buy at or above it, a sell at or below), fill at once at the mark, so they are sized,
  // valued and checked there; a resting limit fills at its limit. The spending checks count a limit
  // at the larger of its limit and the mark: a buy above the mark may fill up to its limit, and a
  // resting buy below it never looks smaller than it may be.
  const auto orderType = jsonText(arguments, "order_type");
  const bool isLimit = orderType && lower(*orderType) == "limit";
  std::optional<double> limit;
  if (isLimit) {
    limit = jsonNumber(arguments, "limit_price");
    if (!limit || !(*limit > 0)) throw core::ToolError("A limit order needs a positive limit_price");
  }
  const HL::Fill fill = HL::fill(isLong, limit, mark);
  const double entry = fill.price;
  const auto takeProfit = jsonNumber(arguments, "take_profit");
  const auto stopLoss = jsonNumber(arguments, "stop_loss");

  // A reduce-only order works against the open position and can never open the other side: there
  // must be one, on the other side, and the order is no larger than it.
  const bool reduceOnly = jsonFlag(arguments, "reduce_only");
  std::optional<HL::Position> reduced;
  if (reduceOnly) {
    if (const auto now = desk.account(stop)) {
      const auto it = std::find_if(now->positions.begin(), now->positions.end(),
                                   [&](const HL::Position& p) { return p.coin == asset->coin && p.size != 0; });
      if (it != now->positions.end()) reduced = *it;
    }
    if (!reduced) throw core::ToolError("There is no open " + name + " position to reduce");
    const bool heldLong = reduced->size > 0;
    if (heldLong == isLong) {
      throw core::ToolError(std::string("A reduce-only order must go against the open ") + name + " " +
                            (heldLong ? "long: side short" : "short: side long"));
    }
  }

  // 15, before the margin it would skew: 1,000-unit contracts quote the price of 1,000 tokens.
  const auto token = ToolMarkets::thousandOf(name);
  if (token) {
    const double floor = mark / 100;
    if (limit.value_or(mark) < floor || takeProfit.value_or(mark) < floor || stopLoss.value_or(mark) < floor) {
      throw core::ToolError(name + " prices are per 1,000 " + *token + ": the mark is " + HL::wire(mark) +
                            ". Give limit_price, take_profit and stop_loss in that unit.");
    }
  }

  // 8-10: leverage, margin, and the main markets' free margin. A reduce-only order keeps the
  // position's leverage and puts up no new margin.
  const int lev = reduced ? static_cast<int>(std::max<std::int64_t>(reduced->leverage, 1))
                          : wholeLeverage(*leverage, asset->maxLeverage);
  const double margin = reduced ? 0.0 : *sizeUSD * (fill.spend / entry) / lev;
  const double available = loaded ? loaded->withdrawable : 0;
  if (!reduced && margin > available) {
    core::Action addFunds("Add funds to Hyperliquid", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          true, std::string("plus.circle"), std::string("fund-hyperliquid"));
    return core::ToolOutcome(
        "{\"prepared\":false,\"error\":\"Not enough margin: " + num::fixed(available, 2) +
            " USDC available, " + num::fixed(margin, 2) + " needed\"}",
        std::move(addFunds));
  }

  // 11: the builder dex's own balance.
  if (!reduced && name.starts_with("xyz:")) {
    const auto dex = desk.margin(ToolMarkets::builderDex, stop);
    using Kind = HyperliquidAccountReads::DexMargin::Kind;
    if (dex.kind == Kind::unavailable)
      throw core::ToolError("Couldn't read your " + options.builderDexName +
                            " balance on Hyperliquid. Try again.");
    if (dex.kind == Kind::free && margin > dex.value) {
      return core::toolJson(
          {{"status", "blocked"},
           {"prepared", false},
           {"reasons", nlohmann::json::array({options.builderDexName +
                                              " has its own balance: " + num::fixed(dex.value, 2) +
                                              " USDC there, " + num::fixed(margin, 2) + " needed"})},
           {"note", "Nothing was prepared. Tell the user why. Moving USDC to " + options.builderDexName +
                        " from Brisel is coming soon."}});
    }
  }

  // 12: the spending policy.
  const auto verdict = desk.verdict(margin, stop);
  if (verdict.decision == PolicyVerdict::Decision::block) {
    return core::toolJson({{"status", "blocked"},
                           {"reasons", verdict.blocks},
                           {"note", "Nothing was prepared. Tell the user why."}});
  }

  // 16-17: the triggers as the exchange will carry them (rounded by its price rule), each on its side
  // of the entry; a trigger that rounds onto the entry fails.
  const int szDecimals = asset->szDecimals;
  std::optional<double> tp, sl;
  if (takeProfit) {
    tp = HL::roundPrice(*takeProfit, szDecimals);
    if (!(*tp > 0) || !HL::takeProfitOnItsSide(isLong, *tp, entry)) {
      throw core::ToolError(std::string("take_profit must be ") + (isLong ? "above" : "below") +
                            " the entry (" + HL::wire(entry) + ") for a " + (isLong ? "long" : "short"));
    }
  }
  if (stopLoss) {
    sl = HL::roundPrice(*stopLoss, szDecimals);
    if (!(*sl > 0) || !HL::stopLossOnItsSide(isLong, *sl, entry)) {
      throw core::ToolError(std::string("stop_loss must be ") + (isLong ? "below" : "above") +
                            " the entry (" + HL::wire(entry) + ") for a " + (isLong ? "long" : "short"));
    }
  }

  // 18-20: size, order price, liquidation estimate.
  double size = HL::roundSize(*sizeUSD / entry, szDecimals);
  if (reduced) size = std::min(size, std::fabs(reduced->size));
  if (!(size > 0) || !std::isfinite(size)) throw core::ToolError("Size too small for " + name);
  const double orderPrice =
      HL::roundPrice(limit ? *limit : (isLong ? mark * 1.05 : mark * 0.95), szDecimals);
  if (!(orderPrice > 0)) throw core::ToolError("limit_price is below the smallest price " + name + " takes");

  // 21-22: what the order does to the open position (the account holds one per market), rows,
  // warnings, checks and the leverage of that position.
  std::optional<HL::Position> position = reduced;
  if (!reduced) {
    if (const auto now = desk.account(stop)) {
      const auto it = std::find_if(now->positions.begin(), now->positions.end(),
                                   [&](const HL::Position& p) { return p.coin == asset->coin; });
      if (it != now->positions.end()) position = *it;
    }
  }
  // An order that adds to the position is liquidated with all of it; a stop past that liquidation
  // would never trigger.
  const HL::Outlook outlook = HL::outlook(isLong, size, entry, lev, asset->maxLeverage, position);
  const auto liquidationText = [](double liq) { return num::fixed(liq, liq >= 1 ? 2 : 6); };
  if (sl && outlook.stopPastLiquidation(isLong, *sl)) {
    throw core::ToolError(std::string("stop_loss must be ") + (isLong ? "above" : "below") +
                          " the estimated liquidation (" + liquidationText(*outlook.liquidation) +
                          ") for a " + (isLong ? "long" : "short"));
  }
  const std::string sideWord = isLong ? "Long" : "Short";
  std::vector<std::vector<std::string>> lines;
  lines.push_back({"Market", name + " perp on Hyperliquid"});
  if (token) lines.push_back({"Contract", "1 " + name + " = 1,000 " + *token + ", prices are per 1,000"});
  lines.push_back({"Side", sideWord});
  if (reduced) lines.push_back({"Reduce only", "Yes: it can only make your open position smaller"});
  lines.push_back({"Size", HL::wire(size) + " " + name + ", about $" + num::fixed(entry * size, 2)});
  if (!reduced)
    lines.push_back({"Margin", "$" + num::fixed(*sizeUSD / lev, 2) + " at " + std::to_string(lev) + "x"});
  lines.push_back({isLimit ? "Limit price" : "Worst price", "$" + HL::wire(orderPrice)});
  if (const auto liq = outlook.liquidation)
    lines.push_back({"Liquidation, est.", "$" + liquidationText(*liq)});
  if (tp) lines.push_back({"Take profit", "$" + num::shortest(*tp)});
  if (sl) lines.push_back({"Stop loss", "$" + num::shortest(*sl)});
  lines.push_back({"Asked for by", askedBy});

  std::vector<std::string> warnings = verdict.warnings;
  warnings.emplace_back("Leveraged trades can lose all their margin");
  if (const auto far = limit ? HL::farLimit(isLong, *limit, mark) : std::nullopt)
    warnings.push_back(HL::farLimitSentence(*far, num::fixed(std::floor(far->share * 100), 0), HL::wire(mark)));
  std::vector<std::string> checks = verdict.passed;
  checks.push_back("Signed on " + std::string(platform::PlatformWords::thisDevice) +
                   " with your wallet's key");
  const bool sameMode = position && position->leverage == lev && position->cross != asset->onlyIsolated;
  if (!sameMode && !reduced) {
    lines.insert(lines.begin() + 4, {"Leverage", "Sets " + name + " to " + std::to_string(lev) + "x"});
    if (position) warnings.push_back("This also changes the leverage of your open " + name + " position.");
  }
  // After the Leverage row has its place, so that place stays the one it always has.
  if (auto effect = outlook.effect(name)) {
    const auto side = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l[0] == "Side"; });
    lines.insert(side + 1, {"Position", std::move(*effect)});
  }

  // 23: the order, the card and its button.
  HL::Order order;
  order.asset = *asset;
  order.isBuy = isLong;
  order.price = orderPrice;
  order.size = size;
  order.reduceOnly = reduceOnly;
  order.tif = isLimit ? HL::TimeInForce::gtc : HL::TimeInForce::ioc;
  order.takeProfit = tp;
  order.stopLoss = sl;
  // A reduce-only order leaves the position's leverage as it is and books no margin.
  const std::optional<int> setLeverage = reduced ? std::nullopt : std::optional<int>(lev);
  // The margin the checks counted is booked under the daily limit's rule once the card is approved:
  // checked against what is left then, with every other move, before the order leaves.
  std::shared_ptr<SpendRule> rule;
  if (!reduced) {
    rule = desk.spendRule(stop);
    if (!rule) throw core::ToolError("The wallet isn't available.");
  }
  const ReviewedSpend spend{platform::Uuid::random(), Decimal::fromDouble(margin)};
  core::Approval::Operation perform = [trader = *trader, order, setLeverage, position, rule, spend] {
    if (!rule) return trader.place(order, setLeverage, true, position).summary();
    return trader.place(order, setLeverage, true, position, rule->book(spend)).summary();
  };
  core::Approval card("Hyperliquid order", sideWord + " " + name, std::move(lines), std::move(checks),
                      sideWord + " " + name + " sent", std::nullopt, std::nullopt, std::move(warnings),
                      std::move(perform));
  core::Action review("Review " + lower(sideWord) + " " + name, std::move(card), std::nullopt, std::nullopt,
                      std::nullopt, false, std::nullopt, std::nullopt);
  return core::ToolOutcome("{\"status\":\"review_opened\",\"kind\":\"trade\",\"executed\":false,\"note\":\"" +
                               approveNote() + "\"}",
                           std::move(review));
}

}  // namespace brisel::wallet
