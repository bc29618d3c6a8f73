#pragma once

// The one way the Payments page pays: it never moves money, it hands the payment to the wallet's
// Send sheet as a prefilled send and opens the Wallets page on it. The sheet does the review, the
// approval and the sending.

#include "platform/Date.h"
#include "wallet/service/Decimal.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

class AppModel;
class WalletsViewModel;

// Tells whether a send the Send sheet reports is the payment that was asked for, and runs the
// payer's action only then. It keeps values, never a sheet or a view: the recipient as prefilled
// (trimmed), the token symbol and the amount as an exact decimal (none when the prefilled text did
// not read as a number, and then nothing ever counts).
struct SendMatcher {
  std::string address;
  std::string token;
  std::optional<wallet::Decimal> amount;
  std::function<void()> action;

  // The recipient as the sheet had it (trimmed here; letter case ignored for a "0x" address, exact
  // otherwise), the amount text it sent and the token symbol (exact).
  bool matches(std::string_view recipient, std::string_view amountText, std::string_view symbol) const;
  void operator()(const std::string& recipient, const std::string& amountText,
                  const std::string& symbol) const;
};

// An amount text as an exact decimal: made plain with the user's decimal mark, then read as plain
// decimal text; none when either step fails.
std::optional<wallet::Decimal> payDecimal(std::string_view amountText);

// Hands a payment of `amount` (plain decimal text, kept as given) `token` to `address` (trimmed of
// white space and line breaks) to the Send sheet: from the wallet and network that hold the token
// among those payChains() lists (the one payChain() picks when none does), leaves the
// prefill in `wallets` (replacing one still waiting) and opens the Wallets page with the request
// "send". With `onSent`, the prefill's callback runs it once the sheet reports exactly this payment
// sent; with `pays`, the send carries it (wallet::PreparedSend::pays). When no network carries the token to the address, an error toast says so and nothing else
// happens. Answers whether the prefill was left. Main thread.
bool payViaWallet(AppModel& model, WalletsViewModel& wallets, std::string_view address,
                  const std::string& amount, const std::string& token, std::function<void()> onSent = {},
                  platform::Date now = platform::Date::now(), std::optional<std::string> pays = std::nullopt);

// The toast of an impossible route.
std::string noRouteText(std::string_view token);

}  // namespace brisel::app
