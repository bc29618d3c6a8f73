#include "app/funding/FundRoutes.h"

#include <stdexcept>

namespace brisel::app {

wallet::Relay::Quote NoFundRoutes::relayQuote(const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&,
                                              const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&, wallet::UInt128,
                                              const std::string&, const std::string&, std::stop_token) {
  throw std::runtime_error(unavailable);
}

wallet::BridgeGas NoFundRoutes::arbitrumBridgeGas(const wallet::EVMAddress&, std::stop_token) {
  throw std::runtime_error(unavailable);
}

ClientFundRoutes::ClientFundRoutes(wallet::Relay::Client relay,
                                   std::shared_ptr<const wallet::EVMClient> arbitrum)
    : relay_(std::move(relay)), arbitrum_(std::move(arbitrum)) {}

wallet::Relay::Quote ClientFundRoutes::relayQuote(const wallet::Relay::Place& from,
                                                  const std::optional<wallet::Token>& fromToken,
                                                  const wallet::Relay::Place& to,
                                                  const std::optional<wallet::Token>& toToken,
                                                  wallet::UInt128 amount, const std::string& user,
                                                  const std::string& recipient, std::stop_token stop) {
  return relay_.quote(from, fromToken, to, toToken, amount, user, recipient, stop);
}

wallet::BridgeGas ClientFundRoutes::arbitrumBridgeGas(const wallet::EVMAddress& owner, std::stop_token stop) {
  return wallet::arbitrumBridgeGas(*arbitrum_, owner, stop);
}

}  // namespace brisel::app
