/*
 * Adapts the core exchange client to the app's own account, order and fill types. Calls that need
 * the key pair build a client for that one call, and only the options last between calls. Nothing
 * is caught here, so the client's exceptions reach the caller unchanged.
 */
#include "app/connectors/BinanceReader.h"

#include <stdexcept>

namespace brisel::app {

// The check uses the member, since the parameter has already been moved from.
BinanceReader::BinanceReader(core::Binance::Options options) : options_(std::move(options)) {
  // The client checks the host; made once here so a wrong one fails at the start, not at a connect.
  core::Binance(platform::SecretBytes(), platform::SecretBytes(), options_);
}

// Makes new buffers from the caller's bytes, so the caller's pair stays intact for its next call.
core::Binance BinanceReader::client(const platform::SecretBytes& key,
                                    const platform::SecretBytes& secret) const {
  return core::Binance(platform::SecretBytes(key.span()), platform::SecretBytes(secret.span()), options_);
}

ExchangeAccount BinanceReader::account(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                                       std::stop_token stop) {
  const auto account = client(key, secret).account(stop);
  ExchangeAccount out{account.canTrade, {}};
  for (const auto& b : account.balances) out.balances.push_back({b.asset, b.free, b.locked});
  return out;
}

// Needs no key pair, so prices can be read without an account.
std::map<std::string, double> BinanceReader::prices(std::stop_token stop) {
  return core::Binance::prices(options_, stop);
}

std::vector<ExchangeOrder> BinanceReader::openOrders(const platform::SecretBytes& key,
                                                     const platform::SecretBytes& secret,
                                                     std::stop_token stop) {
  std::vector<ExchangeOrder> out;
  for (const auto& o : client(key, secret).openOrders(stop))
    out.push_back({o.symbol, o.orderId, o.side, o.qty});
  return out;
}

void BinanceReader::cancel(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                           const std::string& symbol, std::int64_t orderId, std::stop_token stop) {
  client(key, secret).cancel(symbol, orderId, stop);
}

// The approval sets exactly one of the two amounts: a buy of 100 USDT passes `quote` 100 and no
// `qty`, a sell of 0.5 passes `qty` 0.5 and no `quote`.
ExchangeFill BinanceReader::market(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                                   const std::string& symbol, bool buy, std::optional<double> quote,
                                   std::optional<double> qty, std::stop_token stop) {
  const auto fill = client(key, secret).market(symbol, buy, quote, qty, stop);
  // The status goes on unchanged, because BinanceOrder::outcome compares its exact spelling and
  // reads an empty one as an unknown result.
  return {fill.status, fill.filledQty, fill.quoteSpent};
}

}  // namespace brisel::app
