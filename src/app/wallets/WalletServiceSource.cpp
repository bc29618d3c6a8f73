#include "app/wallets/WalletServiceSource.h"

#include "platform/Log.h"

#include <exception>

namespace brisel::app {

WalletServiceSource::WalletServiceSource(platform::MainExecutor& main, OpenService open,
                                         std::shared_ptr<wallet::PriceFeed> prices)
    : main_(main), open_(std::move(open)), prices_(std::move(prices)) {}

WalletServiceSource::~WalletServiceSource() {
  tasks_.requestStop();
  tasks_.wait();
}

wallet::WalletService* WalletServiceSource::service() {
  try {
    return &open_();
  } catch (const std::exception& e) {
    platform::Log("wallet").error(std::string("The wallet list could not be read: ") + e.what());
    return nullptr;
  }
}

std::vector<wallet::WalletRecord> WalletServiceSource::wallets() {
  auto* service = this->service();
  if (!service) return {};
  service->reload();
  return service->wallets().get();
}

void WalletServiceSource::fetchBalances(const wallet::WalletRecord& wallet,
                                        const std::vector<wallet::Chain>& chains,
                                        std::function<void(wallet::WalletService::FetchedBalances)> done) {
  auto* service = this->service();
  if (!service) {
    main_.post([done, chains] { done({{}, chains}); });
    return;
  }
  service->fetchBalances(
      wallet, chains,
      [done, chains](wallet::WalletService::Outcome<wallet::WalletService::FetchedBalances>& outcome) {
        // A read that failed as a whole counts as every network unreachable.
        if (outcome.error || !outcome.value) {
          done({{}, chains});
          return;
        }
        done(std::move(*outcome.value));
      });
}

void WalletServiceSource::quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) {
  std::weak_ptr<int> life = life_;
  auto prices = prices_;
  tasks_.spawn([this, life, prices, done](std::stop_token stop) {
    auto quotes = prices ? prices->quotes(stop) : std::map<std::string, wallet::PriceQuote>{};
    if (stop.stop_requested()) return;
    main_.post([life, done, quotes = std::move(quotes)]() mutable {
      if (!life.expired()) done(std::move(quotes));
    });
  });
}

}  // namespace brisel::app
