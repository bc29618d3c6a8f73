#pragma once

// A wallet source for the send and transfer sheets' tests: wallets, balances and prices set by the
// test and answered at once, a real address book over a settings file (on the test's clock), sends
// prepared from what the test sets and recorded, and the owner check answered from a script.

#include "app/wallets/WalletsViewModel.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brisel::app::test {

class SendSheetSource final : public WalletsViewModel::Source {
 public:
  explicit SendSheetSource(std::function<platform::Date()> now)
      : defaults_(std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json")),
        book_(defaults_, std::move(now)) {}

  std::vector<wallet::WalletRecord> records;
  std::map<std::string, wallet::WalletService::BalanceMap> balances;  // by wallet id text
  std::map<std::string, wallet::PriceQuote> prices;
  // How the next prepared sends turn out: checks that fail, or an error thrown at preparing.
  std::vector<wallet::HazardCheck> checks = {
      {"Simulation matches summary", wallet::HazardCheck::Status::pass, "Fine."}};
  std::optional<std::string> prepareError;
  struct Prepared {
    std::string walletID, chain, to;
    wallet::UInt128 value = 0;
    std::optional<std::string> token;
  };
  std::vector<Prepared> prepared;
  // The owner check's answers, in order (then refused); the reasons it was asked with.
  std::deque<wallet::OwnerCheck> owner;
  std::vector<std::string> ownerReasons;

  wallet::AddressBook& book() { return book_; }
  // Entries listed after the book's own (ones its operations cannot make, such as an undated one).
  std::vector<wallet::AddressBook::Entry> extra;

  void hold(const wallet::WalletRecord& wallet, const wallet::Chain& chain, wallet::UInt128 amount,
            const std::optional<wallet::Token>& asset = std::nullopt) {
    balances[wallet.id.uuidString()][chain.id].push_back({chain, asset, amount});
  }

  std::vector<wallet::WalletRecord> wallets() override { return records; }
  void fetchBalances(const wallet::WalletRecord& wallet, const std::vector<wallet::Chain>& chains,
                     std::function<void(wallet::WalletService::FetchedBalances)> done) override {
    wallet::WalletService::FetchedBalances out;
    for (const auto& chain : chains)
      if (balances[wallet.id.uuidString()].count(chain.id))
        out.balances[chain.id] = balances[wallet.id.uuidString()][chain.id];
    done(out);
  }
  void quotes(std::function<void(std::map<std::string, wallet::PriceQuote>)> done) override { done(prices); }
  std::vector<wallet::AddressBook::Entry> addressBook() override {
    auto entries = book_.entries();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
  }
  void setLabel(const std::optional<std::string>& label, const std::string& address,
                wallet::ChainKind kind) override {
    book_.setLabel(label, address, kind);
  }
  void removeAddress(const std::string& address, wallet::ChainKind kind) override {
    book_.remove(address, kind);
  }
  void prepareSend(const platform::Uuid& walletID, const wallet::Chain& chain, const std::string& to,
                   wallet::UInt128 value, const std::optional<wallet::Token>& asset,
                   Completion<wallet::PreparedSend> done) override {
    prepared.push_back(
        {walletID.uuidString(), chain.id, to, value, asset ? std::optional(asset->symbol) : std::nullopt});
    wallet::WalletService::Outcome<wallet::PreparedSend> outcome;
    if (prepareError) {
      outcome.error = std::make_exception_ptr(wallet::WalletError::vault(*prepareError));
      return done(outcome);
    }
    wallet::PreparedSend send;
    send.walletID = walletID;
    send.chain = chain;
    send.token = asset;
    send.amount = value;
    send.recipientInput = to;
    send.recipient = to;
    send.checks = checks;
    send.payload = wallet::PreparedSend::Evm{};
    outcome.value = std::move(send);
    done(outcome);
  }
  wallet::OwnerCheck checkOwner(std::string_view reason) override {
    ownerReasons.emplace_back(reason);
    if (owner.empty()) return wallet::OwnerCheck::refused;
    const auto answer = owner.front();
    owner.pop_front();
    return answer;
  }

 private:
  brisel::test::TempHome home_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  wallet::AddressBook book_;
};

}  // namespace brisel::app::test
