#include "app/connectors/BinanceReader.h"

#include <stdexcept>

namespace brisel::app {

BinanceReader::BinanceReader(core::Binance::Options options) : options_(std::move(options)) {
  // The client checks the host; made once here so a wrong one fails at the start, not at a connect.
  core::Binance(platform::SecretBytes(), platform::SecretBytes(), options_);
}

ExchangeAccount BinanceReader::account(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                                       std::stop_token stop) {
  const core::Binance client(platform::SecretBytes(key.span()), platform::SecretBytes(secret.span()),
                             options_);
  const auto account = client.account(stop);
  ExchangeAccount out{account.canTrade, {}};
  for (const auto& b : account.balances) out.balances.push_back({b.asset, b.free, b.locked});
  return out;
}

}  // namespace brisel::app
