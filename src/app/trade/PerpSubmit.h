#pragma once

// The order ticket's submission block as plain rules: which of its five faces shows for the
// account as the Hyperliquid store holds it (create a wallet, checking the balance or unreachable,
// deposit, the placed result, the submit button), the deposit note, the balance line, the button's
// title and whether it can start a review. Money texts take an ICU locale id.

#include "app/stores/FeedState.h"
#include "wallet/defi/Hyperliquid.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app::PerpSubmit {

enum class Face {
  createWallet,  // no wallet usable on Hyperliquid
  checking,      // a wallet, its account not read yet
  unreachable,   // a wallet, the account read failed (with Retry)
  deposit,       // less free margin than the ticket's margin
  done,          // the placed order's result under the ticket
  ready,         // the submit button and the balance line
};
std::string_view faceName(Face face);

// The first face that applies: no wallet; no account (failed or still checking); free margin below
// `margin`; a result shown at "form"; else the button.
Face face(bool hasWallet, FeedState state, const std::optional<wallet::Hyperliquid::Account>& account,
          double margin, bool doneInForm);

// What the deposit prompt says about the account (none counts as zero on both).
std::string depositNote(const std::optional<wallet::Hyperliquid::Account>& account, std::string_view locale);
// "$<free> available on Hyperliquid", or "Checking your Hyperliquid balance" without an account;
// with ", not updating" after it while `stale` (the account is an earlier read's: the last failed).
std::string balanceLine(const std::optional<wallet::Hyperliquid::Account>& account, std::string_view locale,
                        bool stale = false);
// "Long HYPE" or "Short BTC": "long" is a long, any other side a short.
std::string buttonTitle(std::string_view side, std::string_view sym);
// Hyperliquid's smallest order, in dollars of notional.
inline constexpr double minimumOrder = 10;
// The button starts a review: none running, an order price, and margin × leverage at least $10.
bool canSubmit(bool placing, std::optional<double> orderPrice, double margin, double lev);

}  // namespace brisel::app::PerpSubmit
