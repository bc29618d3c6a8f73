#pragma once

#ifndef Q_MOC_RUN
#include "app/wallets/WalletsViewModel.h"

#include <map>
#include <set>
#include <string>
#include <vector>
#endif

namespace brisel::app {

// Wallets, balances and prices given up front, answered at once: the source of the gallery's
// pictures and of view tests, where no wallet folder or network is wanted.
class FixedWalletSource final : public WalletsViewModel::Source {
 public:
  std::vector<wallet::WalletRecord> records;
  std::map<std::string, wallet::WalletService::BalanceMap> balances;  // by wallet id text
  std::set<std::string> failing;                                      // chain ids whose reads fail
  std::map<std::string, wallet::PriceQuote> prices;
  std::vector<wallet::SendLog::Entry> sends;
  std::vector<wallet::TrackedSwap> swaps;

  std::vector<wallet::WalletRecord> wallets() override { return records; }
  void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override {
    wallet::WalletService::FetchedBalances out;
    const auto found = balances.find(wallet.id.uuidString());
    for (const auto& chain : chains) {
      if (failing.count(chain.id)) {
        out.failed.push_back(chain);
      } else if (found != balances.end() && found->second.count(chain.id)) {
        out.balances[chain.id] = found->second.at(chain.id);
      }
    }
    done(std::move(out));
  }
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override { done(prices); }
  std::vector<wallet::SendLog::Entry> sendLog() override { return sends; }
  std::vector<wallet::TrackedSwap> trackedSwaps() override { return swaps; }
};

}  // namespace brisel::app
