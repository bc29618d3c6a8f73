/*
 * Words a priced ticket as an approval and, once that is approved, books and places the market
 * order. The text functions are pure and supply the approval's title, lines, checks and warnings.
 * The operation then runs in a fixed order: owner check, parts check, booking, sending, reading
 * the answer, and correcting the booking to match it. Problems it handles leave as Failure with
 * text for the user, while a filled or still open order returns its text and leaves a copy in the
 * note.
 */
#include "app/connectors/BinanceOrder.h"

#include "app/connectors/BinanceRules.h"
#include "app/kit/FailureText.h"
#include "app/kit/MoneyFmt.h"
#include "core/exchange/Binance.h"
#include "platform/Text.h"
#include "wallet/service/Decimal.h"
#include "wallet/service/SpendRule.h"

#include <array>

namespace brisel::app::BinanceOrder {

namespace {

// Statuses after which nothing more fills.
constexpr std::array<std::string_view, 4> kEnded{"CANCELED", "REJECTED", "EXPIRED", "EXPIRED_IN_MATCH"};

std::string unknownText() {
  return "Binance's answer couldn't be read, so it isn't known whether the order went through. Check your "
         "orders on Binance before trying again.";
}

}  // namespace

std::string symbol(std::string_view asset) { return std::string(asset) + "USDT"; }

// Selling 0.5 at a price of 60000 counts as 30000, while a buy of 100 counts as 100 whatever the
// price.
double usdValue(const Terms& terms) { return terms.buy ? terms.amount : terms.amount * terms.price; }

std::string noPriceText(std::string_view asset) {
  return "Couldn't get the " + std::string(asset) + " price from Binance. Try again.";
}

std::string blockedText(const wallet::PolicyVerdict& verdict) {
  return verdict.blocks.empty() ? std::string(blockedDefault) : verdict.blocks.front();
}

std::string title(const Terms& terms) {
  return std::string(terms.buy ? "Buy " : "Sell ") + terms.asset + " on Binance";
}

// The price must be above zero, since a buy divides by it: 100 USDT at 50000 shows about 0.002 of
// the coin. A price under one dollar gets four decimals, so that 0.1234 isn't cut to 0.12. The fee
// line is a ceiling taken from the order's dollar value, 0.25 for an order of 250.
std::vector<std::vector<std::string>> lines(const Terms& terms, std::string_view locale) {
  const auto fmt = [&](double v) { return BinanceRules::fmt(v, locale); };
  const double usd = usdValue(terms);
  return {
      {"Pair", terms.asset + "/USDT"},
      {"Order", terms.buy ? "Market buy" : "Market sell"},
      {terms.buy ? "You spend" : "You sell",
       terms.buy ? fmt(terms.amount) + " USDT" : fmt(terms.amount) + " " + terms.asset},
      {"You get, about", terms.buy ? fmt(terms.amount / terms.price) + " " + terms.asset
                                   : fmt(terms.amount * terms.price) + " USDT"},
      {"Price, about", MoneyFmt::usd(terms.price, terms.price < 1 ? 4 : 2)},
      {"Fee, up to 0.1%", "about " + MoneyFmt::usd(0.001 * usd, 2)},
      {"Account", "Your Binance account"},
  };
}

std::vector<std::string> checks(const wallet::PolicyVerdict& verdict) {
  std::vector<std::string> out{"Requested by you in this app", "Spot order on your own Binance account",
                               "Withdrawals are never used"};
  for (const auto& line : verdict.passed) {
    // Matched by the opening words of the policy's line, so rewording that line in the policy
    // would drop it from the sheet without an error.
    if (line.starts_with("Within daily limit")) out.push_back(line);
  }
  return out;
}

std::vector<std::string> warnings(const wallet::PolicyVerdict& verdict) {
  auto out = verdict.warnings;
  out.emplace_back(marketWarning);
  return out;
}

// Runs from the specific to the general. "market_lot_size" contains "lot_size" and must be tested
// first, and "filter failure" comes last because it would also catch messages that name one of the
// filters above.
std::string plain(std::string_view message) {
  const std::string lower = platform::asciiLowercased(message);
  if (lower.find("market_lot_size") != std::string::npos)
    return "That amount isn't allowed for a market order on this coin. Try a different amount.";
  if (lower.find("lot_size") != std::string::npos || lower.find("lot size") != std::string::npos)
    return "That amount is too small or has too many decimals for this coin. Try a round amount.";
  if (lower.find("notional") != std::string::npos)
    return "The order is below Binance's minimum for this pair, usually $5.";
  if (lower.find("filter failure") != std::string::npos)
    return "Binance's trading rules don't allow this order. Try a different amount.";
  return std::string(message);
}

Outcome outcome(const Terms& terms, const ExchangeFill& fill, std::string_view locale) {
  const auto fmt = [&](double v) { return BinanceRules::fmt(v, locale); };
  // The order may have gone through, so the review's full value stays as the spend.
  if (fill.status.empty()) return {Outcome::Kind::unknown, unknownText(), usdValue(terms)};
  // Tested before the status, so an order that filled 0.4 and then expired counts as filled, not
  // as ended. If the answer gives no cost, the review's value stands in for it.
  if (fill.filledQty > 0) {
    return {Outcome::Kind::filled,
            std::string(terms.buy ? "Bought " : "Sold ") + fmt(fill.filledQty) + " " + terms.asset + " for " +
                fmt(fill.quoteSpent) + " USDT",
            fill.quoteSpent > 0 ? fill.quoteSpent : usdValue(terms)};
  }
  const std::string status = platform::asciiLowercased(fill.status);
  for (const auto ended : kEnded) {
    // Compares the status as it came, in capitals; the lowercased copy is only for the text.
    if (fill.status == ended) {
      return {Outcome::Kind::unfilled,
              "Binance ended the order without filling it (status " + status + "), so nothing was traded.",
              std::nullopt};
    }
  }
  return {Outcome::Kind::open, "Order sent to Binance, status " + status, usdValue(terms)};
}

void Note::set(std::string text) {
  std::lock_guard guard(lock_);
  text_ = std::move(text);
}

// Returns a copy made under the lock, so a later set can't change the string while the caller
// reads it.
std::string Note::text() const {
  std::lock_guard guard(lock_);
  return text_;
}

// The title and lines are built before `parts` is moved into the operation, because they need its
// locale. The operation holds its own copy of the terms, so later edits to the ticket don't reach
// an approval already shown.
core::Approval approval(const Terms& terms, const wallet::PolicyVerdict& verdict, Parts parts) {
  const std::string reason = title(terms);
  auto shown = lines(terms, parts.locale);
  // One review, one order: approving again after a failure books under the same review, which the
  // rule refuses while the first order may stand.
  auto perform = [terms, reason, review = platform::Uuid::random(),
                  parts = std::move(parts)]() -> std::string {
    // The wallet password first: without it nothing is sent.
    const auto check = parts.checkOwner ? parts.checkOwner(reason) : wallet::OwnerCheck::notEvaluable;
    // A missing owner check also lands here, so its absence refuses the order instead of skipping
    // the password.
    if (check == wallet::OwnerCheck::notEvaluable) throw Failure(noOwnerCheckText);
    if (check != wallet::OwnerCheck::passed) throw Failure(notConfirmedText);
    // Comes before the booking, so a missing part leaves nothing to take back.
    if (!parts.exchange || !parts.key || !parts.secret || !parts.rule)
      throw Failure(ExchangeAccountReader::unavailable);
    // Checked against what is left and booked before it goes out, as every send is: an order over
    // the limit, or one the ledger cannot hold, is not placed.
    const double usd = usdValue(terms);
    const auto amount = wallet::Decimal::fromDouble(usd);
    if (!amount) throw Failure(ExchangeAccountReader::unavailable);
    wallet::BookedSpend booked;
    try {
      booked = parts.rule->book({review, *amount});
    } catch (const std::exception& e) {
      throw Failure(failureText(e, "exchange"));
    }
    ExchangeFill fill;
    // From here on an exception no longer proves that there is no order, so the handler below has
    // to tell the two cases apart.
    booked.sending();
    try {
      fill = parts.exchange->market(*parts.key, *parts.secret, symbol(terms.asset), terms.buy,
                                    terms.buy ? std::optional(terms.amount) : std::nullopt,
                                    terms.buy ? std::nullopt : std::optional(terms.amount), {});
    } catch (const std::exception& e) {
      // Only a certain refusal takes the booking back; after any other error the amount stays
      // counted, because the order may stand.
      if (core::Binance::notPlaced(e)) booked.unsent();
      booked.ended();
      throw Failure(plain(failureText(e, "exchange")));
    }
    const Outcome result = outcome(terms, fill, parts.locale);
    if (!result.spend) {
      booked.unsent();  // the exchange ended it with nothing filled
      booked.ended();
    } else if (*result.spend != usd) {
      // A buy reviewed at 100 that cost 99.4 is corrected to 99.4. If the cost can't be converted,
      // the reviewed value stays booked.
      if (const auto cost = wallet::Decimal::fromDouble(*result.spend)) booked.costs(*cost);
    }
    // Thrown only after the booking is settled: taken back for an unfilled order, kept for an
    // unknown one.
    if (result.kind == Outcome::Kind::unfilled || result.kind == Outcome::Kind::unknown)
      throw Failure(result.text);
    if (parts.note) parts.note->set(result.text);
    return result.text;
  };
  return core::Approval(kind, reason, std::move(shown), checks(verdict), successText, std::nullopt,
                        std::nullopt, warnings(verdict), std::move(perform));
}

}  // namespace brisel::app::BinanceOrder
