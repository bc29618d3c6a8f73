/*
 * Decides what can be spent, whether a swap may start and which sentence explains a shortfall,
 * purely from the values passed in. swapDisabled and funding both rest on spendable and on the
 * solForUSDC minimum, so a change to either limit moves the button and its explanation together.
 * The detail line and the position card turn a quote and a holding into text with a tone.
 */
#include "app/spot/SpotPanel.h"

#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/spot/TradeBuy.h"
#include "wallet/Units.h"
#include "wallet/market/MarketHTTP.h"

#include <algorithm>
#include <cmath>

namespace brisel::app::SpotPanel {

// With 0.5 SOL held, 0.49 can be spent; with 0.004 the result is 0, not a negative amount. USDC is
// given whole, since its fee is paid in SOL and checked apart.
double spendable(bool payUSDC, double usdcHeld, double solHeld) {
  return payUSDC ? usdcHeld : std::max(0.0, solHeld - feeReserve);
}

// Rounds down to four decimals: a quarter of 0.12345 is 0.0308625, which becomes 0.0308. The tiny
// addition lifts a product that floating point left just under a whole step.
std::string quick(double fraction, double spend) {
  // Worked on the shortest text of the product so that 0.995 × 10000 stays 9950, not 9949.99….
  const double v = std::floor(fraction * spend * 10000 + 1e-9) / 10000;
  return TradeAmount::text(v, 4);
}

bool swapDisabled(const Box& b) {
  if (!b.hasQuote || b.quoting) return true;
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
  if (!b.amount || !(*b.amount > 0)) return true;
  if (spendable(b.payUSDC, b.usdcHeld, b.solHeld) < *b.amount) return true;
  if (b.payUSDC && b.solHeld < solForUSDC) return true;
  if (b.impact > impactBlocks) return true;
  return b.refused;
}

std::optional<std::string> funding(const Box& b) {
  // A balance no read has reached is no shortfall.
  if (!b.heldKnown) return std::nullopt;
  // No usable amount counts as 0, so an empty field does not by itself report a shortfall.
  const double a = b.amount.value_or(0);
  const double spend = spendable(b.payUSDC, b.usdcHeld, b.solHeld);
  const bool feeShort = b.payUSDC && b.solHeld < solForUSDC;
  if (!(spend < a) && !feeShort) return std::nullopt;
  // The missing fee is named first, even if the USDC is short as well; fundSymbol follows the same
  // order by asking for SOL.
  if (feeShort) return "Add a little SOL on Solana for the network fee.";
  // The balance covers the amount but the reserve does not fit: with 1 SOL held and 0.995 typed,
  // only 0.99 can be spent.
  if (!b.payUSDC && b.solHeld >= a)
    return "Keep about " + TradeAmount::text(feeReserve, 2) + " SOL for fees.";
  return std::string("Not enough ") + (b.payUSDC ? "USDC" : "SOL") + " on Solana.";
}

std::string fundSymbol(bool payUSDC, double solHeld) {
  return payUSDC && solHeld >= solForUSDC ? "USDC" : "SOL";
}

std::string available(bool payUSDC, double usdcHeld, double solHeld, bool known) {
  if (!known) return std::string("Couldn't read your ") + (payUSDC ? "USDC" : "SOL") + " balance yet.";
  return payUSDC ? MoneyFmt::amount(usdcHeld) + " USDC available"
                 : MoneyFmt::amount(solHeld) + " SOL available";
}

Detail detail(const wallet::Jupiter::Quote& q) {
  // The quote carries a fraction, while the limits are percents: 0.031 becomes 3.1, above 2 and so
  // amber.
  const double impact = q.priceImpactPct * 100;
  std::string text = "Price impact " + TradeBuy::fixed(impact, 2) + "%, slippage up to " +
                     TradeBuy::slippagePct(q.slippageBps) + "%";
  // At most the first two names of the route are listed, to keep the line short.
  if (!q.route.empty()) {
    text += ", via " + q.route[0];
    if (q.route.size() > 1) text += ", " + q.route[1];
  }
  if (impact > impactBlocks) text += ". Too much to send: try a smaller amount.";
  return {text, impact > impactBlocks ? "red" : impact > impactWarns ? "amber" : "faint"};
}

std::string footnote(bool unverified) {
  return unverified
             ? "Through Jupiter's API, into your own wallet. This token isn't verified: the review shows "
               "its full mint so you can check it."
             : "Through Jupiter's API, into your own wallet. You approve on the review screen.";
}

Card card(const SolanaHoldings::Holding& h, const std::optional<SolanaHoldings::Position>& position,
          bool sellUSDC, std::string_view locale) {
  Card c;
  // Clamped while still 64 bits wide, so narrowing to int cannot change the value.
  const int places = static_cast<int>(std::clamp<std::int64_t>(h.decimals, 0, 255));
  // Base units become decimal text and then a number: 1500000 with 6 places is 1.5. Text that does
  // not parse counts as 0.
  const double tokens =
      wallet::MarketHTTP::decimal(wallet::Units::format(h.amount, places, std::nullopt)).value_or(0);
  const bool isUSDC = h.id == wallet::Jupiter::usdcMint;
  c.amount = MoneyFmt::amount(tokens) + " " + h.symbol;
  c.priced = h.price.has_value();
  c.value = h.price ? MoneyFmt::usd(tokens * *h.price, 2) : "No price";
  if (position && position->average) c.average = "Avg cost $" + tradePx(*position->average, locale);
  if (!position) {
    c.result = "No cost recorded in Brisel";
    c.tone = "hint";
  } else if (position->pnl) {
    c.result = MoneyFmt::signedUsd(*position->pnl);
    if (position->pct) c.result += " (" + MoneyFmt::pct(*position->pct) + ")";
    c.tone = *position->pnl >= 0 ? "green" : "red";
  } else {
    c.result = "Some came from outside Brisel";
    c.tone = "hint";
  }
  c.frozen = h.frozen;
  c.sellFor = !isUSDC;
  // For USDC itself this is false whatever the caller chose, in line with the hidden control.
  c.toUSDC = sellUSDC && !isUSDC;
  return c;
}

}  // namespace brisel::app::SpotPanel
