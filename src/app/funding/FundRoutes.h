#pragma once

// What the add-funds sheet's amount stage asks of the world: Relay quotes and the Arbitrum gas of
// Hyperliquid's bridge. Both block on the network, honour their stop token and are made from worker
// threads; they throw their sentence on failure.

#include "wallet/defi/HyperliquidDeposit.h"
#include "wallet/defi/Relay.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::app {

class FundRoutes {
 public:
  virtual ~FundRoutes() = default;
  virtual wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                          const std::optional<wallet::Token>& fromToken,
                                          const wallet::Relay::Place& to,
                                          const std::optional<wallet::Token>& toToken, wallet::UInt128 amount,
                                          const std::string& user, const std::string& recipient,
                                          std::stop_token stop) = 0;
  virtual wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress& owner, std::stop_token stop) = 0;
};

// Routes that answer nothing (a root built without them): every call fails.
class NoFundRoutes final : public FundRoutes {
 public:
  static constexpr const char* unavailable = "Moving funds isn't available here.";
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  wallet::UInt128, const std::string&, const std::string&,
                                  std::stop_token) override;
  wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress&, std::stop_token) override;
};

// The routes over the program's Relay client and an Arbitrum node client.
class ClientFundRoutes final : public FundRoutes {
 public:
  ClientFundRoutes(wallet::Relay::Client relay, std::shared_ptr<const wallet::EVMClient> arbitrum);
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place& from,
                                  const std::optional<wallet::Token>& fromToken,
                                  const wallet::Relay::Place& to, const std::optional<wallet::Token>& toToken,
                                  wallet::UInt128 amount, const std::string& user,
                                  const std::string& recipient, std::stop_token stop) override;
  wallet::BridgeGas arbitrumBridgeGas(const wallet::EVMAddress& owner, std::stop_token stop) override;

 private:
  wallet::Relay::Client relay_;
  std::shared_ptr<const wallet::EVMClient> arbitrum_;
};

}  // namespace brisel::app
