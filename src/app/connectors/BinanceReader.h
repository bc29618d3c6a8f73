#pragma once

#include "app/stores/ExchangeAccount.h"
#include "core/exchange/Binance.h"

#include <memory>
#include <string>

namespace brisel::app {

// The connector store's signed account read over the exchange's client, on the API origin the
// program gives (never a setting).
class BinanceReader final : public ExchangeAccountReader {
 public:
  // Throws std::invalid_argument for a host that is not an https origin.
  explicit BinanceReader(core::Binance::Options options);

  ExchangeAccount account(const platform::SecretBytes& key, const platform::SecretBytes& secret,
                          std::stop_token stop) override;

 private:
  core::Binance::Options options_;
};

}  // namespace brisel::app
