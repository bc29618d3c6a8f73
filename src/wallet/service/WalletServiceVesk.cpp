// WalletService: a wallet's VESK account, and VESK sends that another flow has had reviewed.

#include "wallet/service/WalletService.h"

#include "wallet/WalletError.h"
#include "wallet/service/VeskSender.h"

namespace brisel::wallet {

void WalletService::addVeskAccount(const platform::Uuid& walletID, Completion<std::string> done) {
  auto vault = vault_;
  runOffMain<std::string>([vault, walletID] { return vault->addVeskAccount(walletID); },
                          [this, done = std::move(done)](Outcome<std::string>& outcome) {
                            if (!outcome.error) {
                              reload(selectedWalletID_.get());
                              refreshBalances(std::vector<Chain>{Chain::vesk()});
                            }
                            if (done) done(outcome);
                          });
}

void WalletService::veskAccountState(const std::string& account,
                                     Completion<std::optional<VeskClient::AccountState>> done) {
  auto client = veskClient_;
  runStoppable<std::optional<VeskClient::AccountState>>(
      [client, account](std::stop_token stop) { return client->account(account, stop); },
      [done = std::move(done)](Outcome<std::optional<VeskClient::AccountState>>& outcome) {
        if (done) done(outcome);
      });
}

void WalletService::executeVesk(const platform::Uuid& walletID, const std::string& receiver,
                                std::vector<VeskAction> actions, const std::string& reason,
                                Completion<std::string> done) {
  std::optional<WalletRecord> wallet;
  try {
    // The VESK chain has no test network: every VESK send is a mainnet send.
    if (!allowMainnetSends_.get()) throw WalletError::blocked(veskMainnetOffText);
    for (const auto& record : wallets_.get()) {
      if (record.id == walletID) wallet = record;
    }
    if (!wallet) throw WalletError::vault(walletGoneText);
  } catch (...) {
    Outcome<std::string> outcome;
    outcome.error = std::current_exception();
    if (done) done(outcome);
    return;
  }
  auto client = veskClient_;
  auto vault = vault_;
  // Shares the per-wallet, per-chain line with reviewed sends, so two never take the same nonce.
  auto lock = sendLock(walletID, Chain::vesk().id);
  // On the pending list from before its broadcast until its outcome, like the wallet's own sends. It
  // pays no address of the book, so it names no recipient.
  const SendRecorder onRecord(pending_, Chain::vesk().id, walletID, wallet->veskAccount, now_);
  runStoppable<std::string>(
      [=, record = *wallet, actions = std::move(actions)](std::stop_token stop) {
        std::lock_guard serial(*lock);
        std::string hash;
        const TxReceipt receipt = VeskSender::send(
            *client, *vault, record, receiver, actions, reason, stop,
            [&](const std::string& signed_, std::uint64_t nonce) {
              hash = signed_;
              onRecord.ahead(hash, nonce);
            },
            [&] { onRecord.back(hash); }, [&] { onRecord.back(hash); });
        onRecord.back(hash);  // executed: it needs no record any more
        return receipt.hash;
      },
      [this, done = std::move(done)](Outcome<std::string>& outcome) {
        if (!outcome.error) refreshBalances(std::vector<Chain>{Chain::vesk()});
        if (done) done(outcome);
      });
}

}  // namespace brisel::wallet
