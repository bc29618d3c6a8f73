/*
 * Builds finished texts and tone names from a holding and its position, keeping no state, so equal
 * inputs under the same settings give equal results. The list row and the sheet work alike: the
 * held token count times the price gives the value, and the position supplies the P&L. A missing
 * price or cost becomes a phrase or a dash, not a zero, so that unknown is not mistaken for
 * worthless.
 */
#include "app/spot/SpotHoldingsText.h"

#include "app/kit/ExplorerLink.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeFormat.h"
#include "app/spot/TradeBuy.h"
#include "platform/PlatformWords.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/TradeData.h"
#include "wallet/solana/SolanaPublicKey.h"

namespace brisel::app::SpotHoldingsText {

namespace {

// Fills a token row with just the icon so that remoteIcon() decides whether the address is usable;
// an empty string means no icon.
std::string icon(const SolanaHoldings::Holding& h) {
  wallet::JupiterTokenRow row;
  row.icon = h.icon;
  return row.remoteIcon().value_or("");
}

}  // namespace

std::string sellLine() {
  return "Through Jupiter, with the usual review and " + std::string(platform::PlatformWords::approvalWord) +
         ".";
}

// The order of the tests matters: rows already in the list win over the feed's state, so a failed
// refresh with tokens present still gives the total. Loading and failed show only while the list
// is empty.
Head head(bool hasWallet, bool empty, FeedState state) {
  if (!hasWallet) return Head::noWallet;
  if (!empty) return Head::total;
  switch (state) {
    case FeedState::loading:
      return Head::loading;
    case FeedState::failed:
      return Head::failed;
    case FeedState::ready:
      break;
  }
  return Head::empty;
}

std::string total(double value) { return MoneyFmt::usd(value, 2); }

std::string pnl(double value, std::optional<double> pct) {
  std::string text = MoneyFmt::signedUsd(value);
  if (pct) text += " (" + MoneyFmt::pct(*pct) + ")";
  return text;
}

Row row(const SolanaHoldings::Holding& h, const std::optional<SolanaHoldings::Position>& position) {
  Row r;
  const double tokens = SolanaHoldings::held(h);
  r.id = h.id;
  r.symbol = h.symbol;
  r.amount = MoneyFmt::amount(tokens) + " " + h.symbol;
  r.priced = h.price.has_value();
  r.value = h.price ? MoneyFmt::usd(*h.price * tokens, 2) : std::string(noPriceValue);
  // A position can exist without a P&L, and it then reads the same as no position at all. A P&L of
  // exactly zero counts as green.
  if (position && position->pnl) {
    r.pnl = pnl(*position->pnl, position->pct);
    r.tone = *position->pnl < 0 ? "red" : "green";
  } else {
    r.pnl = noCost;
    r.tone = "hint";
  }
  r.unverified = !h.verified;
  r.logoKey = wallet::TradeData::logo(h.id).value_or("");
  r.icon = icon(h);
  return r;
}

std::string toggle(std::size_t unpriced, bool shown) {
  if (shown) return std::string(hideText);
  return std::to_string(unpriced) + " more with no price";
}

std::string source(bool lastFailed, bool pricesOld) {
  std::string text(sourceText);
  // At most one suffix is added: a failed refresh takes precedence over old prices.
  if (lastFailed)
    text += failedSuffix;
  else if (pricesOld)
    text += pricesSuffix;
  return text;
}

std::string explorerLink(std::string_view base, std::string_view mint) {
  const auto key = wallet::SolanaPublicKey::parse(mint);
  // The text itself must be the key's Base58, with nothing around it.
  if (!key || key->description() != mint) return {};
  return app::explorerLink(base, {"token", mint});
}

Sheet sheet(std::string_view mint, const SolanaHoldings::Holding& fallback,
            const SolanaHoldings::Holding* live, const std::optional<SolanaHoldings::Position>& given,
            std::string_view base, std::string_view locale) {
  // A reference to one of the caller's rows, not a copy. Once the mint has left the list, name,
  // price and icon come from the tapped row, while the amount reads "None left".
  const SolanaHoldings::Holding& row = live ? *live : fallback;
  // Worked out from the live row only, never from the tapped one.
  const SolanaHoldings::Position* position = live && given ? &*given : nullptr;
  const double held = SolanaHoldings::held(row);
  Sheet s;
  s.mint = mint;
  s.title = row.name;
  s.subtitle = row.symbol;
  s.logoKey = wallet::TradeData::logo(row.id).value_or("");
  s.icon = icon(row);
  s.amount = live ? MoneyFmt::amount(held) + " " + row.symbol : std::string(noneLeft);
  s.price = row.price ? "$" + tradePx(*row.price, locale) + " each" : std::string(noJupiterPrice);
  s.unverified = !row.verified;

  // The missing row is tested first, so a token that is gone shows $0 even if the tapped row had a
  // price. One still held without a price shows a dash; 20 tokens at 0.25 are worth 5 dollars.
  const std::string value = !live       ? "$0"
                            : row.price ? MoneyFmt::usd(held * *row.price, 2)
                                        : std::string(dash);
  const std::string cost = position && position->cost ? MoneyFmt::usd(*position->cost, 2) : std::string(dash);
  std::string pnlText(dash), pnlTone = "text";
  if (position && position->pnl) {
    pnlText = pnl(*position->pnl, position->pct);
    pnlTone = *position->pnl >= 0 ? "green" : "red";
  }
  const std::string average =
      position && position->average ? "$" + tradePx(*position->average, locale) : std::string(dash);
  s.stats = {{"Value", value, "text"},
             {"Cost", cost, "text"},
             {"P&L", pnlText, pnlTone},
             {"Avg cost", average, "text"}};

  // No note is set when the cost is known. A position without a cost gets the outside note if the
  // token has a price, else the note on the missing price.
  if (!position)
    s.note = noRecordNote;
  else if (!position->cost)
    s.note = row.price ? outsideNote : noPriceNote;

  s.sellPanel = live != nullptr;
  // USDC cannot be paid out as a swap into itself, so its sheet offers no choice.
  s.payoutChoice = row.id != wallet::Jupiter::usdcMint;
  s.frozen = row.frozen;
  // A frozen token keeps its sell panel flag while held; only the line under it changes, to the
  // frozen text in red.
  s.sellLine = row.frozen ? std::string(TradeBuy::frozenText) : sellLine();
  s.sellTone = row.frozen ? "red" : "hint";
  s.explorer = explorerLink(base, mint);
  return s;
}

}  // namespace brisel::app::SpotHoldingsText
