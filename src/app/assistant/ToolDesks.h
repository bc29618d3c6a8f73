#pragma once

#include "platform/MainExecutor.h"
#include "wallet/tools/DepositTool.h"
#include "wallet/tools/MultisendTool.h"
#include "wallet/tools/SendTool.h"
#include "wallet/tools/TradeTool.h"
#include "wallet/tools/WithdrawTool.h"
#include "wallet/tools/YieldsTool.h"

#include <functional>
#include <memory>

namespace brisel::app {

class HyperliquidStore;
class YieldsFeed;
class WalletsViewModel;
class AaveWithdrawal;

// The money tools' reads and builds over the app's wallets view model and Hyperliquid store, which
// live on the main thread: each call posts its work there and waits on the reply's worker, giving up
// with "The reply was stopped." once the reply is stopped. The view model, the store and the main
// executor must outlive every reply.
class AppSendDesk final : public wallet::SendDesk {
 public:
  AppSendDesk(WalletsViewModel& wallets, platform::MainExecutor& main) : wallets_(wallets), main_(main) {}

  wallet::ChainHoldings holdings(const std::string& symbol, std::stop_token stop) override;
  std::optional<double> amountValue(const std::string& text) override;
  wallet::PolicyVerdict verdict(std::optional<double> usd, const wallet::SpendPolicy::Payee& payee,
                                std::stop_token stop) override;
  Prepared prepare(const wallet::Chain& chain, const std::string& to, const std::string& amount,
                   const std::string& token, std::stop_token stop) override;

 private:
  WalletsViewModel& wallets_;
  platform::MainExecutor& main_;
};

class AppTradeDesk final : public wallet::TradeDesk {
 public:
  AppTradeDesk(HyperliquidStore& store, WalletsViewModel& wallets, platform::MainExecutor& main)
      : store_(store), wallets_(wallets), main_(main) {}

  std::optional<wallet::HyperliquidTrader> trader(std::stop_token stop) override;
  std::optional<wallet::Hyperliquid::Asset> asset(const std::string& coin, std::stop_token stop) override;
  std::optional<wallet::Hyperliquid::Account> loadAccount(std::stop_token stop) override;
  std::optional<wallet::Hyperliquid::Account> account(std::stop_token stop) override;
  wallet::HyperliquidAccountReads::DexMargin margin(const std::string& dex, std::stop_token stop) override;
  wallet::PolicyVerdict verdict(double marginUSD, std::stop_token stop) override;
  std::shared_ptr<wallet::SpendRule> spendRule(std::stop_token stop) override;

 private:
  HyperliquidStore& store_;
  WalletsViewModel& wallets_;
  platform::MainExecutor& main_;
};

// The batch tool over the wallets view model; `keep` stores a plan for its review (the batch store),
// on the main thread.
class AppMultisendDesk final : public wallet::MultisendDesk {
 public:
  AppMultisendDesk(WalletsViewModel& wallets, platform::MainExecutor& main,
                   std::function<void(const wallet::BatchPlan&)> keep)
      : wallets_(wallets), main_(main), keep_(std::move(keep)) {}

  wallet::ChainHoldings holdings(const std::string& symbol, std::stop_token stop) override;
  std::optional<std::string> whitelistBlock(const std::vector<std::string>& addresses,
                                            std::stop_token stop) override;
  Planned plan(const wallet::Chain& chain, const std::string& symbol,
               const std::vector<wallet::BatchRecipient>& recipients, wallet::ActionOrigin origin,
               const std::optional<std::string>& source, bool fromPicture, std::stop_token stop) override;
  void keep(const wallet::BatchPlan& plan, std::stop_token stop) override;

 private:
  WalletsViewModel& wallets_;
  platform::MainExecutor& main_;
  std::function<void(const wallet::BatchPlan&)> keep_;
};

// The yields tool over the app's yields feed: a refresh without forcing, then the feed's pools with
// their display names and whether the app deposits into each itself (`canDeposit`, asked on the main
// thread).
class AppYieldsDesk final : public wallet::YieldsDesk {
 public:
  using CanDeposit = std::function<bool(const wallet::EarnData::Pool&)>;
  AppYieldsDesk(YieldsFeed& feed, platform::MainExecutor& main, CanDeposit canDeposit)
      : feed_(feed), main_(main), canDeposit_(std::move(canDeposit)) {}

  std::vector<wallet::ListedPool> pools(std::stop_token stop) override;

 private:
  YieldsFeed& feed_;
  platform::MainExecutor& main_;
  CanDeposit canDeposit_;
};

// The deposit tool over the wallets view model; `pool` looks up the network's Aave pool as the Earn
// page does, on the main thread, answering through its callback.
class AppDepositDesk final : public wallet::DepositDesk {
 public:
  using PoolLookUp = std::function<void(const wallet::Chain& chain, const std::string& symbol,
                                        std::function<void(std::optional<wallet::EarnData::Pool>)> done)>;
  AppDepositDesk(WalletsViewModel& wallets, platform::MainExecutor& main, PoolLookUp pool)
      : wallets_(wallets), main_(main), pool_(std::move(pool)) {}

  wallet::ChainHoldings holdings(const std::string& symbol, std::stop_token stop) override;
  std::optional<std::string> held(const wallet::Chain& chain, const std::string& symbol,
                                  std::stop_token stop) override;
  std::optional<std::string> walletName(std::stop_token stop) override;
  wallet::PolicyVerdict verdict(std::optional<double> usd, std::stop_token stop) override;
  std::optional<wallet::EarnData::Pool> pool(const wallet::Chain& chain, const std::string& symbol,
                                             std::stop_token stop) override;

 private:
  WalletsViewModel& wallets_;
  platform::MainExecutor& main_;
  PoolLookUp pool_;
};

// The withdraw tool over the wallets view model: its wallets (after the first load), every wallet's
// Aave positions read fresh through its source, and the shared withdrawal review.
class AppWithdrawDesk final : public wallet::WithdrawDesk {
 public:
  AppWithdrawDesk(WalletsViewModel& wallets, platform::MainExecutor& main,
                  std::shared_ptr<const AaveWithdrawal> withdrawal)
      : wallets_(wallets), main_(main), withdrawal_(std::move(withdrawal)) {}

  std::vector<wallet::ListedWallet> wallets(std::stop_token stop) override;
  wallet::AavePositions positions(std::stop_token stop) override;
  core::Approval approval(const wallet::AavePosition& position, std::optional<wallet::UInt128> amount,
                          const std::optional<std::string>& label, std::stop_token stop) override;

 private:
  WalletsViewModel& wallets_;
  platform::MainExecutor& main_;
  std::shared_ptr<const AaveWithdrawal> withdrawal_;
};

}  // namespace brisel::app
