#pragma once

// The exchange order's review: the ticket valued in dollars and worded as an approval (title, lines,
// checks, warnings), the exchange's refusals in the user's words, and what an answered order says
// and books against the daily limit. Pure, apart from `approval`'s operation.

#include "app/stores/ExchangeAccount.h"
#include "core/records/Approval.h"
#include "platform/Date.h"
#include "platform/Uuid.h"
#include "wallet/keys/SealedStore.h"
#include "wallet/service/PolicyVerdict.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {
class SpendRule;
}

namespace brisel::app::BinanceOrder {

// A failure the approval sheet shows as it is.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kind = "Binance";
inline constexpr const char* successText = "Order sent to Binance";
inline constexpr const char* blockedDefault = "Blocked by your spending policy.";
inline constexpr const char* noOwnerCheckText = "Add a wallet first: orders ask for your wallet password.";
inline constexpr const char* notConfirmedText = "Not confirmed, so no order was placed.";
inline constexpr const char* marketWarning =
    "Market orders fill at the best price available, which can differ from the price shown.";

// What the ticket asks for: a buy spends `amount` USDT, a sell sells `amount` of `asset`; `price` is
// the pair's last price in USDT.
struct Terms {
  bool buy = true;
  std::string asset;
  double amount = 0;
  double price = 0;
};

std::string symbol(std::string_view asset);  // "BTCUSDT"
// The buy's amount, or the sell's amount at the price (USDT counts as a dollar).
double usdValue(const Terms& terms);
std::string noPriceText(std::string_view asset);
// The policy's first block line, or the default.
std::string blockedText(const wallet::PolicyVerdict& verdict);
std::string title(const Terms& terms);  // "Buy BTC on Binance"
// The review's seven lines, amounts in `locale`.
std::vector<std::vector<std::string>> lines(const Terms& terms, std::string_view locale);
// The three fixed checks, then the policy's daily-limit line.
std::vector<std::string> checks(const wallet::PolicyVerdict& verdict);
// The policy's warnings, then the one about market orders.
std::vector<std::string> warnings(const wallet::PolicyVerdict& verdict);
// An order refusal in the user's words: the exchange's trading-rule failures explained, anything
// else as it came.
std::string plain(std::string_view message);

// What an answered order means. A fill says what was bought or sold; an order the exchange ended
// with nothing filled failed and spent nothing; an open one with nothing filled yet is "sent"; an
// answer that doesn't read leaves the outcome unknown.
struct Outcome {
  enum class Kind { filled, open, unfilled, unknown };
  Kind kind = Kind::unknown;
  std::string text;
  // Booked against the daily limit: what the fill cost, else the review's value; none for an order
  // that ended unfilled.
  std::optional<double> spend;
};
Outcome outcome(const Terms& terms, const ExchangeFill& fill, std::string_view locale);

// The written result of the approved order, read by the follow-up once the approval is done.
class Note {
 public:
  void set(std::string text);
  std::string text() const;

 private:
  mutable std::mutex lock_;
  std::string text_;
};

// What the operation uses; everything is captured when the approval is built.
struct Parts {
  std::shared_ptr<ExchangeAccountReader> exchange = {};
  std::shared_ptr<const platform::SecretBytes> key = {};
  std::shared_ptr<const platform::SecretBytes> secret = {};
  // Asks for the wallet password with the reason; blocks, from a worker.
  std::function<wallet::OwnerCheck(std::string_view reason)> checkOwner = {};
  // The daily limit's rule the order books through (none: nothing is placed).
  std::shared_ptr<wallet::SpendRule> rule = {};
  std::shared_ptr<Note> note = {};
  std::function<platform::Date()> now = platform::Date::now;
  std::string locale;
};

// The order's approval. Approving asks for the wallet password (nothing is sent unless it passes),
// books the review's value under the daily limit's rule (checked against what is left now, with
// every other move; nothing is sent when it doesn't fit or can't be written), places the market
// order and returns the result text (kept in the note as well). A fill books what it cost instead.
// An order that ended unfilled, or one the exchange certainly didn't place (core::Binance::notPlaced),
// throws Failure and takes the booking back; any other failure throws Failure and keeps it, and the
// review can't place a second order while the first may stand.
core::Approval approval(const Terms& terms, const wallet::PolicyVerdict& verdict, Parts parts);

}  // namespace brisel::app::BinanceOrder
