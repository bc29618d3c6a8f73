#pragma once

// A wallet source for the wallets view model's tests: wallets, balances, prices, Aave positions and
// the address book set by the test, and every answer held until the test releases it, so that a test
// can act while a load or a send is under way. Sends are prepared from what the test sets and
// recorded; nothing reaches a network.

#include "app/wallets/WalletsViewModel.h"
#include "wallet/WalletError.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace brisel::app::test {

inline wallet::WalletRecord record(unsigned char tag, std::string evm = {}, std::string solana = {}) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = "Wallet " + std::to_string(tag);
  out.evmAddress = std::move(evm);
  out.solanaAddress = std::move(solana);
  return out;
}

inline wallet::Token token(const wallet::Chain& chain, std::string symbol, int decimals = 6) {
  return wallet::Token{chain.id, symbol, symbol + " Coin", "0x0000000000000000000000000000000000000001",
                       decimals};
}

class WalletSourceFake final : public WalletsViewModel::Source {
 public:
  std::vector<wallet::WalletRecord> records;
  std::map<std::string, wallet::WalletService::BalanceMap> balances;  // by wallet id text
  std::set<std::string> failing;                                      // chain ids
  std::map<std::string, wallet::PriceQuote> prices;
  bool stale = false;
  std::optional<platform::Date> updated;
  wallet::AavePositions aave;
  std::vector<wallet::AddressBook::Entry> book;
  // What prepareSend resolves a recipient text to (else the text itself).
  std::map<std::string, std::string> names;
  std::string hash = "0xabc123";
  int balanceReads = 0, priceReads = 0, aaveReads = 0, prepared = 0, executed = 0, deleted = 0;
  std::vector<std::string> preparedFor;  // the recipient texts prepareSend was given

  std::vector<wallet::WalletRecord> wallets() override { return records; }
  void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override {
    ++balanceReads;
    pending.push_back([this, wallet, chains, done] {
      wallet::WalletService::FetchedBalances out;
      for (const auto& chain : chains) {
        if (failing.count(chain.id)) {
          out.failed.push_back(chain);
        } else if (balances[wallet.id.uuidString()].count(chain.id)) {
          out.balances[chain.id] = balances[wallet.id.uuidString()][chain.id];
        }
      }
      done(out);
    });
  }
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override {
    ++priceReads;
    pending.push_back([this, done] { done(prices); });
  }
  bool pricesStale() override { return stale; }
  std::optional<platform::Date> pricesUpdated() override { return updated; }
  void aavePositions(std::vector<wallet::WalletRecord>,
                     std::function<void(wallet::AavePositions)> done) override {
    ++aaveReads;
    pending.push_back([this, done] { done(aave); });
  }
  std::vector<wallet::AddressBook::Entry> addressBook() override { return book; }
  void setLabel(const std::optional<std::string>& label, const std::string& address,
                wallet::ChainKind kind) override {
    book.push_back({address, kind, label, 0, std::nullopt, platform::Date::now()});
  }
  void removeAddress(const std::string& address, wallet::ChainKind kind) override {
    std::erase_if(book, [&](const auto& e) { return e.address == address && e.chainKind == kind; });
  }
  void prepareSend(const platform::Uuid& walletID, const wallet::Chain& chain, const std::string& to,
                   wallet::UInt128 value, const std::optional<wallet::Token>& asset,
                   Completion<wallet::PreparedSend> done) override {
    ++prepared;
    preparedFor.push_back(to);
    wallet::PreparedSend send;
    send.walletID = walletID;
    send.chain = chain;
    send.token = asset;
    send.amount = value;
    send.recipientInput = to;
    send.recipient = names.count(to) ? names[to] : to;
    send.checks = {{"Simulation matches summary", wallet::HazardCheck::Status::pass, "Fine."},
                   {"First payment to this address", wallet::HazardCheck::Status::warn, "Double-check it."}};
    send.payload = wallet::PreparedSend::Evm{};
    wallet::WalletService::Outcome<wallet::PreparedSend> outcome;
    outcome.value = std::move(send);
    done(outcome);
  }
  void execute(const wallet::PreparedSend& send, Completion<wallet::TxReceipt> done,
               wallet::HandedOver handed) override {
    ++executed;
    if (holdSends) {
      held.push_back(std::move(done));  // as a send whose worker waits for the wallet password
      handedOver.push_back(std::move(handed));
      return;
    }
    wallet::WalletService::Outcome<wallet::TxReceipt> outcome;
    outcome.value = wallet::TxReceipt{send.chain, hash, true, 1};
    done(outcome);
  }
  void deleteWallet(const platform::Uuid& id) override {
    ++deleted;
    if (refuseDelete) throw wallet::WalletError::vault("Couldn't delete.");
    std::erase_if(records, [&](const auto& r) { return r.id == id; });
  }
  bool refuseDelete = false;
  // Sends that neither end nor fail while this is set; their completions wait in `held`.
  bool holdSends = false;
  std::vector<Completion<wallet::TxReceipt>> held;
  // What each held send tells its review once it is on the network (none outside a review).
  std::vector<wallet::HandedOver> handedOver;
  // The pending book a called-off wait asks (none: no wallet service).
  std::shared_ptr<wallet::PendingSends> pendingSendBook;
  std::shared_ptr<const wallet::PendingSends> pendingBook() override { return pendingSendBook; }
  // The wallet service's selected wallet, spending policy and daily limit's rule, as the assistant's
  // tools read them.
  std::optional<platform::Uuid> selected;
  std::optional<wallet::SpendPolicy> spendPolicy;
  std::shared_ptr<wallet::SpendRule> rule;
  std::optional<platform::Uuid> selectedWallet() override { return selected; }
  std::optional<wallet::SpendPolicy> policy() override { return spendPolicy; }
  std::shared_ptr<wallet::SpendRule> spendRule() override { return rule; }

  void hold(const wallet::WalletRecord& wallet, const wallet::Chain& chain, wallet::UInt128 amount,
            const std::optional<wallet::Token>& asset = std::nullopt) {
    balances[wallet.id.uuidString()][chain.id].push_back({chain, asset, amount});
  }
  // Answers everything asked so far and whatever those answers ask next.
  void answerAll() {
    while (!pending.empty()) {
      auto next = std::move(pending.front());
      pending.pop_front();
      next();
    }
  }
  std::deque<std::function<void()>> pending;
};

}  // namespace brisel::app::test
