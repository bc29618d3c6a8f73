#pragma once

#include "app/stores/ExchangeAccount.h"
#include "core/exchange/Binance.h"

#include <memory>
#include <string>

namespace brisel::app {

// The connector store's exchange calls over the exchange's client, on the API origin of the setting
// "brisel.market.binance" (the same as the assistant's exchange reads).
class BinanceReader final : public ExchangeAccountReader {
 public:
  // Throws std::invalid_argument for a host that is neither an https origin nor a refused setting's.
  explicit BinanceReader(core::Binance::Options options);

  ExchangeAccount account(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                          std::stop_token stop) override;
  std::map<std::string, double> prices(std::stop_token stop) override;
  std::vector<ExchangeOrder> openOrders(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                                        std::stop_token stop) override;
  void cancel(const platform::SecretBytes& key, const platform::SecretBytes& secret,
              const std::string& symbol, std::int64_t orderId, std::stop_token stop) override;
  ExchangeFill market(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                      const std::string& symbol, bool buy, std::optional<double> quote,
                      std::optional<double> qty, std::stop_token stop) override;

 private:
  core::Binance client(const platform::SecretBytes& key, const platform::SecretBytes& secret) const;
  core::Binance::Options options_;
};

}  // namespace brisel::app
