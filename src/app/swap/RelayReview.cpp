/*
 * Sets the rules of a Relay review as free functions without shared state, so the caller passes in
 * the clock, the quotes and the policy verdict. Before the card, stale and priceHolds decide
 * whether a quote may still be used. The card function then turns the snapshot, quote and verdict
 * into the approval, and notice words the outcome once the request has settled.
 */
#include "app/swap/RelayReview.h"

#include "app/kit/MoneyFmt.h"
#include "app/swap/IntentsFmt.h"
#include "wallet/service/Decimal.h"

namespace brisel::app::RelayReview {

bool stale(const platform::Date& at, const platform::Date& now) {
  // Strictly greater: a quote aged exactly 20 s is still used, one aged 20.1 s is asked again.
  return now.secondsSinceReferenceDate - at.secondsSinceReferenceDate > freshSeconds;
}

std::optional<bool> priceHolds(const std::string& oldOut, const std::string& newOut) {
  const auto before = wallet::Decimal::parse(oldOut);
  const auto after = wallet::Decimal::parse(newOut);
  static const auto hundredth = *wallet::Decimal::parse("0.01");
  // Unreadable text is kept apart from a fallen price, because the caller words the two
  // differently.
  if (!before || !after) return std::nullopt;
  // With 100 before, the floor is 100 - 100 * 0.01 = 99, so 99 holds and 98.99 does not. A rise
  // holds too.
  return !(*after < *before - *before * hundredth);
}

int transactions(const wallet::Relay::Quote& quote) { return quote.transactionCount(); }

std::optional<double> value(const wallet::Relay::Quote& quote) {
  // Without the output's value the fee is not reported alone, since that would understate the move
  // to the policy.
  if (!quote.amountOutUSD) return std::nullopt;
  return *quote.amountOutUSD + quote.feeUSD;
}

core::Approval card(const Snapshot& snap, const wallet::Relay::Quote& quote,
                    const wallet::PolicyVerdict& verdict, core::Approval::Operation perform) {
  const std::string place = snap.to.name();
  std::vector<std::vector<std::string>> lines{
      {"You pay", snap.amountText + " " + snap.fromSym + " on " + snap.fromChain.name},
      {"You get", "about " + IntentsFmt::amount(quote.amountOut) + " " + snap.toSym + " on " + place}};
  if (quote.minAmountOut)
    lines.push_back({"You get at least", IntentsFmt::amount(*quote.minAmountOut) + " " + snap.toSym});
  const int n = transactions(quote);
  lines.push_back({"Fee", MoneyFmt::usd(quote.feeUSD, 2)});
  lines.push_back({"Time", IntentsFmt::seconds(quote.seconds)});
  lines.push_back({"Steps", n >= 2 ? std::to_string(n) + " transactions, one approval with your wallet password each"
                                   : std::string("One transaction")});
  lines.push_back({"Route", "Relay"});
  std::vector<std::string> checks{"Every step is simulated before it's signed",
                                  "Signed on this computer with your wallet's key"};
  // The policy's passed checks follow the two fixed ones, while its warnings go to the card
  // separately.
  checks.insert(checks.end(), verdict.passed.begin(), verdict.passed.end());
  return core::Approval(
      snap.bridging ? "Bridge" : "Swap on " + snap.fromChain.name,
      snap.amountText + " " + snap.fromSym + " to " + snap.toSym, std::move(lines), std::move(checks),
      snap.bridging ? "On its way to " + place : "Swapped " + snap.fromSym + " to " + snap.toSym,
      std::nullopt, std::nullopt, verdict.warnings, std::move(perform));
}

std::optional<std::pair<std::string, Toasts::Kind>> notice(const std::optional<std::string>& status,
                                                           const std::string& placeName) {
  if (!status) return std::nullopt;
  if (*status == "success") return std::pair{"Arrived on " + placeName, Toasts::Kind::success};
  if (*status == "refund" || *status == "refunded")
    return std::pair{std::string("Relay refunded it to your wallet"), Toasts::Kind::info};
  if (*status == "failure")
    return std::pair{std::string("Relay couldn't fill it. Check Activity."), Toasts::Kind::error};
  // An unlisted status gives no notice, so a request still under way when polling ends stays
  // quiet.
  return std::nullopt;
}

}  // namespace brisel::app::RelayReview
