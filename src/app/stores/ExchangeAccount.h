#pragma once

// The exchange account as the connector store keeps it, and the exchange's calls it is given (the
// exchange's client in the app, a scripted reader in tests): the signed account read, and the open
// orders, prices, cancels and market orders of the account sheet.

#include "platform/crypto/SecretBytes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::app {

struct ExchangeBalance {
  std::string asset;
  double free = 0;
  double locked = 0;
  friend bool operator==(const ExchangeBalance&, const ExchangeBalance&) = default;
};

struct ExchangeAccount {
  bool canTrade = false;
  std::vector<ExchangeBalance> balances;  // assets holding more than zero, in the exchange's order
  friend bool operator==(const ExchangeAccount&, const ExchangeAccount&) = default;
};

struct ExchangeOrder {
  std::string symbol;  // the pair, base code then quote code ("BTCUSDT")
  std::int64_t orderId = 0;
  std::string side;  // as the exchange writes it ("BUY")
  double qty = 0;
  friend bool operator==(const ExchangeOrder&, const ExchangeOrder&) = default;
};

// What the exchange answered to an order: its status ("FILLED", "EXPIRED", ...; empty when the answer
// did not read), what was filled and what it cost in the quote coin.
struct ExchangeFill {
  std::string status;
  double filledQty = 0;
  double quoteSpent = 0;
  friend bool operator==(const ExchangeFill&, const ExchangeFill&) = default;
};

// Every call blocks, runs off the main thread and throws a std::exception whose what() is the
// sentence the user sees. A reader without the trading calls throws from them.
class ExchangeAccountReader {
 public:
  virtual ~ExchangeAccountReader() = default;
  // The account the key pair opens, read with a signed request.
  virtual ExchangeAccount account(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                                  std::stop_token stop) = 0;
  // The last price of every pair, keyed by the pair; needs no key.
  virtual std::map<std::string, double> prices(std::stop_token) { throw std::runtime_error(unavailable); }
  virtual std::vector<ExchangeOrder> openOrders(const platform::SecretBytes&, const platform::SecretBytes&,
                                                std::stop_token) {
    throw std::runtime_error(unavailable);
  }
  virtual void cancel(const platform::SecretBytes&, const platform::SecretBytes&,
                      const std::string& /*symbol*/, std::int64_t /*orderId*/, std::stop_token) {
    throw std::runtime_error(unavailable);
  }
  // A market order: a buy spends `quote` of the quote coin, a sell sells `qty` of the base coin.
  virtual ExchangeFill market(const platform::SecretBytes&, const platform::SecretBytes&,
                              const std::string& /*symbol*/, bool /*buy*/, std::optional<double> /*quote*/,
                              std::optional<double> /*qty*/, std::stop_token) {
    throw std::runtime_error(unavailable);
  }

  static constexpr const char* unavailable = "Trading on the exchange isn't available here.";
};

}  // namespace brisel::app
