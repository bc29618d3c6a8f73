#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/WalletsViewModel.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/WalletService.h"

#include <functional>
#include <memory>
#include <optional>
#endif

namespace brisel::app {

// The wallets view model's source in the program: the wallet service's list and balance reads, and
// the price feed asked on a thread of its own. The wallet service is opened on first use, so a wallet
// list that cannot be read leaves the view model unloaded instead of stopping the app; every later
// use tries again.
class WalletServiceSource final : public WalletsViewModel::Source {
 public:
  using OpenService = std::function<wallet::WalletService&()>;

  WalletServiceSource(platform::MainExecutor& main, OpenService open,
                      std::shared_ptr<wallet::PriceFeed> prices);
  ~WalletServiceSource() override;

  std::vector<wallet::WalletRecord> wallets() override;
  void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override;
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override;

 private:
  wallet::WalletService* service();

  platform::MainExecutor& main_;
  OpenService open_;
  std::shared_ptr<wallet::PriceFeed> prices_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: its threads end before the rest goes
};

}  // namespace brisel::app
