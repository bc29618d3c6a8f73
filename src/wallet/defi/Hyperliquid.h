#pragma once

// The wallet's client of Hyperliquid, the perpetual-futures exchange: the market table and a user's
// merged account from the public info endpoint, and the one request function that both the info and
// the exchange endpoints use. The client holds no mutable state and caches nothing; callers keep the
// market table and the account. It may be used from any number of threads at once.

#include "platform/Date.h"
#include "platform/Http.h"

#include "wallet/JSON.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Hyperliquid {

// The public API's base address, the default of the endpoint setting.
inline constexpr std::string_view defaultAPI = "https://api.hyperliquid.xyz";
// Hyperliquid's USDC bridge on Arbitrum: a USDC transfer to it credits the sender's account.
inline constexpr std::string_view bridge = "0x2Df1c51E09aECF9cacB7bc98cB1742757f163dF7";
// The smallest USDC deposit to the bridge, in whole USDC.
inline constexpr int minDeposit = 5;
// The one builder dex whose markets are read.
inline constexpr std::string_view builderDex = "xyz";

// One perpetual market.
struct Asset {
  std::string coin;     // as Hyperliquid names it; builder-dex markets carry the "xyz:" prefix
  std::int64_t id = 0;  // the asset number of exchange actions
  int szDecimals = 0;
  int maxLeverage = 1;
  bool onlyIsolated = false;
  bool operator==(const Asset&) const = default;
};

// One open position.
struct Position {
  std::string coin;
  double size = 0;  // signed, negative for a short
  double entry = 0;
  double value = 0;
  double pnl = 0;
  double roe = 0;
  std::int64_t leverage = 1;
  std::optional<double> liquidation;
  double margin = 0;
  bool cross = true;
  bool operator==(const Position&) const = default;
};

// One resting order.
struct OpenOrder {
  std::string coin;
  std::int64_t oid = 0;
  bool isBuy = false;
  double price = 0;
  double size = 0;
  bool reduceOnly = false;
  platform::Date time;  // when it was placed
  std::string orderType = "Limit";
  bool isTrigger = false;
  double triggerPx = 0;
  std::string triggerCondition;
  bool isPositionTpsl = false;
  bool operator==(const OpenOrder&) const = default;
};

// One user's account, main dex and builder dex merged.
struct Account {
  double accountValue = 0;
  double withdrawable = 0;
  double marginUsed = 0;
  std::vector<Position> positions;  // main dex first
  std::vector<OpenOrder> orders;    // main dex first
  double spotUSDC = 0;
  std::string mode = "default";
  // In these modes the account value and the withdrawable amount come from the spot state.
  bool isUnified() const { return mode == "unifiedAccount" || mode == "portfolioMargin"; }
  bool operator==(const Account&) const = default;
};

// A number as Hyperliquid sends it: decimal text (the whole text, no leading space), a double or an
// integer; anything else, and a missing value, is 0.
double num(const JSON* value);
double num(const JSON& object, std::string_view key);

class Client {
 public:
  static constexpr std::chrono::seconds timeout{20};
  // Answers larger than this are refused unread.
  static constexpr std::size_t maxAnswerBytes = 16 * 1024 * 1024;

  // `api` is the endpoint setting (defaultAPI unless the user or a test changed it).
  Client(std::string api, std::shared_ptr<platform::HttpSession> session);

  const std::string& api() const { return api_; }

  // POSTs `body` to api/path and returns the decoded answer as it came (object, list, text, number
  // or null). A status other than 200 is WalletError::badResponse with the first 200 characters of
  // the body; the HTTP and JSON errors pass through unchanged; a body that cannot be written as JSON
  // throws core::InvalidJSONValue and nothing is sent.
  JSON post(std::string_view path, const JSON& body, std::stop_token stop = {}) const;

  // The market table keyed by coin: the main dex, plus the builder dex when its reads succeed.
  std::map<std::string, Asset> assets(std::stop_token stop = {}) const;

  // The merged account of `user` (the wallet's EVM address text). Only the main state and the main
  // open orders are required, and they must have an account's shape (a state object with its
  // "marginSummary" object, a list of order objects), else WalletError::badResponse; the other four
  // reads fall back to nothing when they fail.
  Account account(const std::string& user, std::stop_token stop = {}) const;

 private:
  std::map<std::string, Asset> universe(const std::optional<std::string>& dex, std::int64_t dexIndex,
                                        std::stop_token stop) const;

  std::string api_;
  std::shared_ptr<platform::HttpSession> session_;
};

// Merges decoded info answers into an account (states and order lists main dex first).
Account mergeAccount(const std::vector<JSON>& states, const std::vector<JSON>& orders,
                     const std::optional<JSON>& spot, const std::optional<std::string>& mode);

}  // namespace brisel::wallet::Hyperliquid
