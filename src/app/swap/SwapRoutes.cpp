#include "app/swap/SwapRoutes.h"

#include "wallet/WalletError.h"

namespace brisel::app {

std::vector<wallet::IntentsToken> NoSwapRoutes::tokens(std::stop_token) {
  throw wallet::WalletError::blocked(unavailable);
}

wallet::IntentsQuote NoSwapRoutes::intentsQuote(const wallet::IntentsQuoteRequest&, std::stop_token) {
  throw wallet::WalletError::blocked(unavailable);
}

wallet::Relay::Quote NoSwapRoutes::relayQuote(const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&,
                                              const wallet::Relay::Place&,
                                              const std::optional<wallet::Token>&, wallet::UInt128,
                                              const std::string&, const std::string&, std::stop_token) {
  throw wallet::WalletError::blocked(unavailable);
}

wallet::IntentsQuoteRequest NoSwapRoutes::intentsRequest(const platform::Uuid&, const wallet::Chain&,
                                                         const std::optional<wallet::Token>&,
                                                         const wallet::IntentsPlace&, const std::string&,
                                                         wallet::UInt128, const std::optional<std::string>&,
                                                         bool, std::int64_t, bool,
                                                         const std::vector<wallet::IntentsToken>&) {
  throw wallet::WalletError::blocked(unavailable);
}

void NoSwapRoutes::addVeskAccount(const platform::Uuid&, Done done) { done(std::string(unavailable)); }

}  // namespace brisel::app
