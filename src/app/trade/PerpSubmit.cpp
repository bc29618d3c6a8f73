/*
 * Decides what the order ticket shows below its inputs, from the account snapshot and flags the
 * caller passes in. face() picks the block, and depositNote(), balanceLine() and buttonTitle()
 * word its parts. canSubmit() is a separate gate that looks at the order itself and not at the
 * balance, so it does not replace face().
 */
#include "app/trade/PerpSubmit.h"

#include "app/kit/TradeFormat.h"

#include <cmath>

namespace brisel::app::PerpSubmit {

namespace {

// A figure the exchange sent that is not a number counts as nothing.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace

std::string_view faceName(Face face) {
  switch (face) {
    case Face::createWallet:
      return "wallet";
    case Face::checking:
      return "checking";
    case Face::unreachable:
      return "unreachable";
    case Face::deposit:
      return "deposit";
    case Face::done:
      return "done";
    case Face::ready:
      return "ready";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new face lacks a name.
  return "ready";
}

Face face(bool hasWallet, FeedState state, const std::optional<wallet::Hyperliquid::Account>& account,
          double margin, bool doneInForm) {
  if (!hasWallet) return Face::createWallet;
  // The feed state counts only while no account is held. An account from an earlier read keeps the
  // ticket in use after a failed one.
  if (!account) return state == FeedState::failed ? Face::unreachable : Face::checking;
  // A free balance that is not a number is no free balance.
  const double free = account->withdrawable;
  // Written as a negated >= because every comparison with NaN is false, which sends a NaN balance
  // to the deposit face. This test comes before doneInForm, so a short balance hides a result.
  if (!(free >= margin)) return Face::deposit;
  if (doneInForm) return Face::done;
  return Face::ready;
}

std::string depositNote(const std::optional<wallet::Hyperliquid::Account>& account, std::string_view locale) {
  const double a = account ? finiteOrZero(account->accountValue) : 0;
  const double w = account ? finiteOrZero(account->withdrawable) : 0;
  // Differences up to half a dollar don't count as money tied up. With 100 in the account and 60
  // free, the note names both figures.
  if (a - w > 0.5)
    return "You have $" + tradeGrouped(a, 2, locale) + " on Hyperliquid, $" + tradeGrouped(w, 2, locale) +
           " of it free; the rest is backing your open position. Close it to trade with the full balance, or "
           "deposit more.";
  if (w > 0)
    return "You have $" + tradeGrouped(w, 2, locale) +
           " on Hyperliquid. Move more from any network, or add it with a QR code.";
  return "Move USDC or any coin you hold on any network, or add some with a QR code. It lands in about a "
         "minute.";
}

std::string balanceLine(const std::optional<wallet::Hyperliquid::Account>& account, std::string_view locale,
                        bool stale) {
  if (!account) return "Checking your Hyperliquid balance";
  return "$" + tradeGrouped(finiteOrZero(account->withdrawable), 2, locale) + " available on Hyperliquid" +
         (stale ? ", not updating" : "");
}

std::string buttonTitle(std::string_view side, std::string_view sym) {
  return std::string(side == "long" ? "Long " : "Short ") + std::string(sym);
}

bool canSubmit(bool placing, std::optional<double> orderPrice, double margin, double lev) {
  if (placing || !orderPrice) return false;
  // A margin of 2 at 5x is exactly 10 and passes; a NaN product fails. TerminalMath has its own
  // minimumOrder, used by fitMargin(), so the two constants must change together.
  return margin * lev >= minimumOrder;
}

}  // namespace brisel::app::PerpSubmit
