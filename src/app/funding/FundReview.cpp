/*
 * Turns the sheet's snapshot and the chosen quote or route into the approval the user reads, and
 * into the activity row recorded for the move. relay() pairs with moved() without a route,
 * hyperliquid() with moved() given the same route, and finish() with finished(). The approval
 * builders don't run `perform`; they hand it over inside the approval. Texts quote the amount as
 * typed, while baseUnits() and typedValue() turn that same text into numbers. Destination names
 * and symbols come from FundQuote, which keeps the review in line with the amount stage.
 */
#include "app/funding/FundReview.h"

#include "app/funding/FundQuote.h"
#include "app/kit/AmountInput.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "platform/PlatformWords.h"
#include "wallet/WalletError.h"

#include <cmath>
#include <variant>

namespace brisel::app::FundReview {

namespace {

std::string signedOn() {
  return "Signed on " + std::string(platform::PlatformWords::thisDevice) + " with your wallet's key";
}

// The time is cut to whole seconds, so the id has no fraction: "move-", the Unix seconds, the
// chain id and the symbol, joined by dashes.
std::string moveID(platform::Date now, const std::string& chainID, const std::string& symbol) {
  return "move-" + std::to_string(static_cast<long long>(std::trunc(now.unixSeconds()))) + "-" + chainID +
         "-" + symbol;
}

// The same wording as the "Route" line in FundQuote::details(); change both together so the sheet
// and the review agree.
std::string routeName(const wallet::HyperliquidRoute& route) {
  return route.kind == wallet::HyperliquidRoute::Kind::viaArbitrum
             ? "Relay to Arbitrum, then Hyperliquid's bridge"
             : "Hyperliquid's bridge";
}

}  // namespace

std::string steps(int transactions) {
  if (transactions < 2) return "One transaction";
  return std::to_string(transactions) + " transactions, one approval with " +
         std::string(platform::PlatformWords::approvalWord) + " each";
}

std::string arrives(std::int64_t seconds) {
  if (seconds <= 60) return "Under a minute";
  return "About " + std::to_string(seconds / 60) + " min";
}

std::optional<wallet::UInt128> baseUnits(const Holding& source, const std::string& amountText) {
  const auto token = source.chain.token(source.symbol);
  // Suited to USDC sources only: a symbol the chain does not list, its own coin included, gets 6
  // decimals here, unlike in FundQuote::sourceDecimals().
  const int decimals = token ? token->decimals : 6;
  try {
    // The typed text goes through AmountInput::plain before parsing. At 6 decimals, "1.5" becomes
    // 1500000. Only a WalletError turns into none; another exception would reach the caller.
    return wallet::Units::parse(AmountInput::plain(amountText), decimals);
  } catch (const wallet::WalletError&) {
    return std::nullopt;
  }
}

// Zero stands for unreadable text as well as a typed zero, so a caller that must tell them apart
// needs baseUnits(), which returns none for text that does not parse.
double typedValue(const std::string& amountText) { return TradeAmount::value(amountText).value_or(0); }

core::Approval relay(const Snapshot& snap, const wallet::Relay::Quote& quote,
                     core::Approval::Operation perform) {
  const std::string place = FundQuote::placeName(snap.goal);
  std::vector<std::vector<std::string>> lines{
      {"From", snap.amountText + " " + snap.source.symbol + " on " + snap.source.chain.name},
      {"To", "about " + quote.amountOut + " " + FundQuote::goalSymbol(snap.goal) + " on " + place},
      {"Fee", MoneyFmt::usd(quote.feeUSD, 2)},
      {"Arrives", arrives(quote.seconds)},
      {"Steps", steps(quote.transactionCount())},
      {"Route", "Relay"}};
  return core::Approval(kind, snap.amountText + " " + snap.source.symbol + " to " + place, std::move(lines),
                        {"Every step is simulated before it's signed", signedOn()}, "On its way to " + place,
                        std::nullopt, std::nullopt, {}, std::move(perform));
}

core::Approval hyperliquid(const Snapshot& snap, const wallet::HyperliquidRoute& route,
                           core::Approval::Operation perform) {
  const bool via = route.kind == wallet::HyperliquidRoute::Kind::viaArbitrum;
  // USDC is written out rather than read from the source: FundQuote::choose() offers a route for
  // no other symbol.
  std::vector<std::vector<std::string>> lines{
      {"From", snap.amountText + " USDC on " + snap.source.chain.name},
      {"To", "about " + route.amountOut + " USDC on Hyperliquid"},
      {"Fee", MoneyFmt::usd(route.feeUSD, 2)},
      {"Arrives", via ? "A few minutes" : "About a minute"},
      {"Steps", steps(via ? 2 : 1)},
      {"Route", routeName(route)}};
  return core::Approval(kind, snap.amountText + " USDC to Hyperliquid", std::move(lines),
                        {hyperliquidCheck, signedOn()}, "On its way to Hyperliquid", std::nullopt,
                        std::nullopt, {}, std::move(perform));
}

core::Approval finish(const std::string& amountText, core::Approval::Operation perform) {
  // Starts from Arbitrum whatever chain the deposit first left, as its first leg has already
  // landed there. Both lines show the same amount because the fee is stated in ETH gas, not taken
  // from the USDC.
  std::vector<std::vector<std::string>> lines{{"From", amountText + " USDC on Arbitrum"},
                                              {"To", amountText + " USDC on Hyperliquid"},
                                              {"Fee", "About " + MoneyFmt::usd(0.01, 2) + " of ETH gas"},
                                              {"Steps", "One transaction"},
                                              {"Route", "Hyperliquid's bridge"}};
  return core::Approval(kind, amountText + " USDC to Hyperliquid", std::move(lines),
                        {hyperliquidCheck, signedOn()}, "On its way to Hyperliquid", std::nullopt,
                        std::nullopt, {}, std::move(perform));
}

ActivityItem moved(const Snapshot& snap, const std::optional<wallet::HyperliquidRoute>& route,
                   platform::Date now, const std::string& status, std::optional<std::string> tx,
                   std::optional<std::string> link) {
  ActivityItem item;
  const std::string symbol = route ? "USDC" : snap.source.symbol;
  item.id = moveID(now, snap.source.chain.id, symbol);
  item.kind = ActivityItem::Kind::deposit;
  // The row belongs to the chain the money left, even when the route passes through Arbitrum.
  item.chainID = snap.source.chain.id;
  item.walletID = snap.walletID.uuidString();
  item.what = route ? "Moved " + snap.amountText + " USDC to Hyperliquid"
                    : "Moved " + snap.amountText + " " + snap.source.symbol + " to " +
                          FundQuote::placeName(snap.goal);
  item.detail = route ? routeName(*route) : "Relay";
  // Negative because the funds leave this wallet: "25" typed is recorded as -25, although the
  // row's kind is deposit.
  item.amount = -typedValue(snap.amountText);
  item.symbol = symbol;
  item.date = now;
  item.tx = std::move(tx);
  item.status = status;
  item.link = std::move(link);
  return item;
}

ActivityItem finished(const platform::Uuid& walletID, const std::string& amountText, platform::Date now,
                      const std::string& status, std::optional<std::string> tx,
                      std::optional<std::string> link) {
  // The finishing transfer is recorded on Arbitrum, which gives it a row of its own beside one for
  // a first leg from another chain.
  const auto arbitrum = wallet::Chain::arbitrum();
  ActivityItem item;
  item.id = moveID(now, arbitrum.id, "USDC");
  item.kind = ActivityItem::Kind::deposit;
  item.chainID = arbitrum.id;
  item.walletID = walletID.uuidString();
  item.what = "Moved " + amountText + " USDC to Hyperliquid";
  item.detail = "Hyperliquid's bridge";
  // Plain text of base units never uses the locale's mark, so it reads as it is.
  const auto value = numberFromDecimalText(amountText);
  // Text that does not read as a finite number is recorded as zero, so NaN or infinity never gets
  // into the row; `what` still shows the text as given.
  item.amount = -(std::isfinite(value) ? value : 0.0);
  item.symbol = "USDC";
  item.date = now;
  item.tx = std::move(tx);
  item.status = status;
  item.link = std::move(link);
  return item;
}

}  // namespace brisel::app::FundReview
