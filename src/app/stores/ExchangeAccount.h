#pragma once

// The exchange account as the connector store keeps it, and the signed account read it is given
// (the exchange's client in the app, a scripted reader in tests).

#include "platform/crypto/SecretBytes.h"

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

class ExchangeAccountReader {
 public:
  virtual ~ExchangeAccountReader() = default;
  // The account the key pair opens, read with a signed request. Throws a std::exception whose what()
  // is the sentence the user sees. Runs off the main thread.
  virtual ExchangeAccount account(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                                  std::stop_token stop) = 0;
};

}  // namespace brisel::app
