#pragma once

// The client of the user's own Binance spot account, over the exchange's REST API with the user's key
// pair: the account (whether the key may trade, and its balances), the open orders, the price of
// every pair, market and limit orders and cancels. It has no call that withdraws or transfers.
//
// Every call is one HTTPS request that blocks (at most 20 s for a signed one) and honours its stop
// token; nothing is cached or retried. Signed calls carry an HMAC-SHA256 of the canonical query,
// keyed with the secret, and the key in the "X-MBX-APIKEY" header. The key pair stays in secret
// buffers; the secret never leaves them and neither it, the key nor a signed address reaches the log.
// A value; copies share the key pair, and any number of calls may run at once.
//
//   core::Binance binance(std::move(key), std::move(secret), {.host = host, .session = session});
//   core::Binance::Account account = binance.account();

#include "platform/Http.h"
#include "platform/crypto/SecretBytes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::core {

// A refusal by the exchange, or an answer that didn't read; its description is the sentence the user
// sees.
class BinanceError : public std::exception {
 public:
  enum class Kind { api, region };
  // `status` is the HTTP status of the exchange's refusal (0: an answer that didn't read), `code`
  // the exchange's own error code in it (0: none).
  static BinanceError api(std::string text, long status = 0, long long code = 0) {
    return BinanceError(Kind::api, std::move(text), status, code);
  }
  static BinanceError region(long status = 403) {
    return BinanceError(Kind::region, "Binance isn't available from your location.", status, 0);
  }

  Kind kind() const { return kind_; }
  long status() const { return status_; }
  long long code() const { return code_; }
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  BinanceError(Kind kind, std::string text, long status, long long code)
      : kind_(kind), description_(std::move(text)), status_(status), code_(code) {}
  Kind kind_;
  std::string description_;
  long status_ = 0;
  long long code_ = 0;
};

class Binance {
 public:
  struct Balance {
    std::string asset;
    double free = 0;
    double locked = 0;
    friend bool operator==(const Balance&, const Balance&) = default;
  };
  struct Account {
    bool canTrade = false;
    std::vector<Balance> balances;  // free plus locked above zero, in the reply's order
    friend bool operator==(const Account&, const Account&) = default;
  };
  struct Order {
    std::string symbol;
    std::int64_t orderId = 0;
    std::string side;
    std::string type;
    double price = 0;
    double qty = 0;
    double filled = 0;
    friend bool operator==(const Order&, const Order&) = default;
  };
  struct Fill {
    std::int64_t orderId = 0;
    std::string status;
    double filledQty = 0;
    double quoteSpent = 0;
    friend bool operator==(const Fill&, const Fill&) = default;
  };
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  struct Options {
    // The API's origin: "https://" and a host (and port), no path; or the address of its refused
    // setting (platform::refusedEndpoint), where every call fails with that setting's sentence.
    std::string host;
    std::shared_ptr<platform::HttpSession> session = {};
    Clock clock = std::chrono::system_clock::now;
  };

  static constexpr std::chrono::milliseconds timeout{20'000};
  static constexpr std::size_t maxAnswerBytes = 8 * 1024 * 1024;
  static constexpr const char* unexpectedReply = "Unexpected reply";

  // Throws std::invalid_argument for a host that is neither an https origin nor a refused setting's.
  Binance(platform::SecretBytes key, platform::SecretBytes secret, Options options);

  Account account(std::stop_token stop = {}) const;
  std::vector<Order> openOrders(std::stop_token stop = {}) const;
  // Every pair's price; needs no key.
  static std::map<std::string, double> prices(const Options& options, std::stop_token stop = {});
  // A buy passes the quote amount, a sell the base quantity; with both only the quote amount is sent.
  Fill market(const std::string& symbol, bool buy, std::optional<double> quote, std::optional<double> qty,
              std::stop_token stop = {}) const;
  Fill limit(const std::string& symbol, bool buy, double qty, double price, std::stop_token stop = {}) const;
  void cancel(const std::string& symbol, std::int64_t orderId, std::stop_token stop = {}) const;

  // Whether a failed order call proves that nothing was placed: the exchange turned the request away
  // (an answer of 4xx, its region refusal included, but for the codes it gives when it can't tell
  // what became of an order: -1006 and -1007), or the request never left this computer. Anything else
  // may have placed it: a 5xx, which the exchange says may have executed, or a lost, unreadable or
  // too large answer.
  static bool notPlaced(const std::exception& error);

  // The pieces of signing, for their tests. The canonical query: names in ascending character order,
  // each "name=value" with the value percent-encoded (all but A-Z a-z 0-9 - _ . ~), joined by "&".
  static std::string canonicalQuery(const std::map<std::string, std::string>& parameters);
  static std::string encode(std::string_view value);
  // The hex HMAC-SHA256 of `query` keyed with `secret`.
  static std::string signature(std::string_view query, const platform::SecretBytes& secret);
  // The user's sentence for an exchange message.
  static std::string plain(std::string_view message);
  // An amount as query text: eight decimals, trailing zeros and a trailing point dropped.
  static std::string num(double value);

 private:
  struct Keys {
    platform::SecretBytes key;
    platform::SecretBytes secret;
  };
  // One signed request; the reply's JSON (an empty object for a 2xx body that is not JSON).
  nlohmann::json signedCall(const std::string& method, const std::string& path,
                            std::map<std::string, std::string> parameters, std::stop_token stop) const;
  static Fill fill(const nlohmann::json& reply);

  std::shared_ptr<const Keys> keys_;
  Options options_;
};

}  // namespace brisel::core
