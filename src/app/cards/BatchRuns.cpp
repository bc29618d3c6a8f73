/*
 * Builds the callbacks through which a batch store runs plans, looks up sent rows and rereads the
 * wallets. Each holds the wallets model by reference and asks for its source and network row when
 * called, so a later call sees the chains as they are then.
 */
#include "app/cards/BatchRuns.h"

#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

namespace {

// The wallets model's own row of a network, when it lists one.
std::optional<wallet::Chain> networkRow(const WalletsViewModel& wallets, const std::string& chainID) {
  for (const auto& chain : wallets.chains()) {
    if (chain.id == chainID) return chain;
  }
  return std::nullopt;
}

}  // namespace

BatchStore::Runner batchRunner(WalletsViewModel& wallets) {
  return [&wallets](const wallet::BatchPlan& plan, std::function<void(const wallet::BatchRow&)> update,
                    wallet::WalletService::Completion<bool> done) {
    // When the model lists no row for the plan's chain, the overload without a network is used.
    if (const auto network = networkRow(wallets, plan.chainID)) {
      wallets.source().runBatch(plan, *network, std::move(update), std::move(done));
    } else {
      wallets.source().runBatch(plan, std::move(update), std::move(done));
    }
  };
}

BatchStore::LookUp batchLookUp(WalletsViewModel& wallets) {
  return [&wallets](const wallet::BatchPlan& plan, std::function<void(const wallet::BatchRow&)> update,
                    wallet::WalletService::Completion<bool> done) {
    wallets.source().lookUpBatch(plan, networkRow(wallets, plan.chainID), std::move(update), std::move(done));
  };
}

BatchStore::After batchAfter(WalletsViewModel& wallets) {
  return [&wallets](std::function<void()> done) {
    wallets.reloadLocal();
    // The store clears a plan's running mark in `done`, so the plan counts as running until this
    // calls it.
    wallets.refresh(std::move(done));
  };
}

}  // namespace brisel::app
