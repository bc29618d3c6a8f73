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
  // The address book, kept in memory; entries saved here are dated by the system clock.
  std::vector<wallet::AddressBook::Entry> book;
  // Sends being prepared never finish (a review shown while it simulates); else preparing fails.
  bool holdSends = false;
  // Answers the owner check (none: it cannot be made here).
  std::function<wallet::OwnerCheck(std::string_view reason)> owner;
  std::vector<wallet::SendLog::Entry> sends;
  std::vector<wallet::TrackedSwap> swaps;
  // The price feed's state: stale prices, and when they were read.
  bool stale = false;
  std::optional<platform::Date> pricesAt;
  // Balance reads never answer (a first load that is still running).
  bool holdBalances = false;
  // The spending policy and the daily limit's rule (none: there is none).
  std::optional<wallet::SpendPolicy> spending;
  std::shared_ptr<wallet::SpendRule> rule;
  // VESK accounts as the chain knows them (none: an account it does not know); an account not
  // listed cannot be read. With `holdVesk` no read answers.
  std::map<std::string, std::optional<wallet::VeskClient::AccountState>> veskStates;
  bool holdVesk = false;

  std::vector<wallet::WalletRecord> wallets() override { return records; }
  void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override {
    if (holdBalances) return;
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
  bool pricesStale() override { return stale; }
  std::optional<platform::Date> pricesUpdated() override { return pricesAt; }
  std::vector<wallet::AddressBook::Entry> addressBook() override { return book; }
  void setLabel(const std::optional<std::string>& label, const std::string& address,
                wallet::ChainKind kind) override {
    for (auto& entry : book) {
      if (wallet::AddressBook::matches(entry, address, kind)) {
        entry.label = label;
        return;
      }
    }
    book.push_back({address, kind, label, 0, std::nullopt, platform::Date::now()});
  }
  void removeAddress(const std::string& address, wallet::ChainKind kind) override {
    std::erase_if(book,
                  [&](const auto& entry) { return wallet::AddressBook::matches(entry, address, kind); });
  }
  void prepareSend(const platform::Uuid& walletID, const wallet::Chain& chain, const std::string& to,
                   wallet::UInt128 value, const std::optional<wallet::Token>& token,
                   Completion<wallet::PreparedSend> done) override {
    if (holdSends) return;
    WalletsViewModel::Source::prepareSend(walletID, chain, to, value, token, std::move(done));
  }
  wallet::OwnerCheck checkOwner(std::string_view reason) override {
    return owner ? owner(reason) : wallet::OwnerCheck::notEvaluable;
  }
  std::optional<wallet::SpendPolicy> policy() override { return spending; }
  std::shared_ptr<wallet::SpendRule> spendRule() override { return rule; }
  void veskAccount(const std::string& account,
                   Completion<std::optional<wallet::VeskClient::AccountState>> done) override {
    if (holdVesk) return;
    const auto found = veskStates.find(account);
    if (found == veskStates.end()) return WalletsViewModel::Source::veskAccount(account, std::move(done));
    wallet::WalletService::Outcome<std::optional<wallet::VeskClient::AccountState>> outcome;
    outcome.value.emplace(found->second);
    done(outcome);
  }
  std::vector<wallet::SendLog::Entry> sendLog() override { return sends; }
  std::vector<wallet::TrackedSwap> trackedSwaps() override { return swaps; }
};

}  // namespace brisel::app
