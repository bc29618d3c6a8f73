// WalletService: settling the sends whose outcome was not known when they went out.

#include "wallet/service/WalletService.h"

#include "platform/Log.h"
#include "wallet/WalletError.h"

namespace brisel::wallet {

void WalletService::settle(const PendingSends::Entry& entry, const Chain& chain, Settlement outcome) {
  if (outcome == Settlement::unknown) return;
  try {
    // Once: the sender's own wait may have seen the same outcome first.
    pending_->settle(entry.hash, outcome == Settlement::landed, [&] {
      if (outcome == Settlement::landed) {
        // (A site's transaction names no recipient: it paid no address of the book.)
        if (!entry.recipient.empty())
          addressBook_->recordPayment(entry.recipient, chain.kind, entry.label, now_());
      } else {
        // Like a send that failed before anyone was told: not in the log of what went out. Its
        // dollars stay in the spend ledger for their 24 hours; the ledger is never lowered by a
        // look-up.
        sendLog_->removeEntry(entry.hash);
      }
    });
  } catch (const std::exception& error) {
    // Kept pending, so the next look settles it.
    platform::Log("wallet").error(std::string("A pending send could not be settled: ") + error.what());
  }
}

void WalletService::transactionOutcome(const Chain& chain, const std::string& hash,
                                       Completion<std::optional<bool>> done) {
  const PendingSends::Entry entry{hash,   chain.id,     {},           "", std::nullopt,
                                  now_(), std::nullopt, std::nullopt, std::nullopt};
  auto evmClient = chain.kind == ChainKind::evm ? evm(chain) : nullptr;
  auto solClient = chain.kind == ChainKind::solana ? sol(chain) : nullptr;
  runStoppable<std::optional<bool>>(
      [=](std::stop_token stop) -> std::optional<bool> {
        const auto outcome = lookUp(entry, chain, evmClient.get(), solClient.get(), nullptr, stop);
        if (outcome == Settlement::unknown) return std::nullopt;
        return outcome == Settlement::landed;
      },
      [done = std::move(done)](Outcome<std::optional<bool>>& outcome) {
        if (done) done(outcome);
      });
}

void WalletService::settlePendingSends(std::optional<std::vector<Chain>> chains, std::function<void()> done) {
  const std::vector<Chain> list = chains ? std::move(*chains) : std::vector<Chain>(this->chains());
  struct Look {
    PendingSends::Entry entry;
    Chain chain;
    std::shared_ptr<EVMClient> evm;
    std::shared_ptr<SolanaClient> sol;
    std::shared_ptr<VeskClient> vesk;
  };
  std::vector<Look> looks;
  std::vector<PendingSends::Entry> entries;
  try {
    entries = pending_->entries();
  } catch (const std::exception&) {}
  for (const auto& entry : entries) {
    for (const auto& chain : list) {
      if (chain.id != entry.chainID) continue;
      looks.push_back(Look{entry, chain, chain.kind == ChainKind::evm ? evm(chain) : nullptr,
                           chain.kind == ChainKind::solana ? sol(chain) : nullptr,
                           chain.kind == ChainKind::vesk ? veskClient_ : nullptr});
      break;
    }
  }
  if (looks.empty()) {
    if (done) done();
    return;
  }
  auto left = std::make_shared<std::size_t>(looks.size());
  const platform::Date now = now_();
  for (auto& look : looks) {
    auto shared = std::make_shared<Look>(std::move(look));
    runStoppable<Settlement>(
        [shared, now](std::stop_token stop) {
          return lookUp(shared->entry, shared->chain, shared->evm.get(), shared->sol.get(),
                        shared->vesk.get(), stop, now);
        },
        [this, shared, left, done](Outcome<Settlement>& outcome) {
          if (!outcome.error) settle(shared->entry, shared->chain, *outcome.value);
          if (--*left == 0 && done) done();
        });
  }
}

}  // namespace brisel::wallet

namespace brisel::wallet {

void WalletService::startPendingPoll(std::optional<std::vector<Chain>> chains, PendingPoll::Timing timing) {
  if (poll_ && poll_->running()) return;
  std::weak_ptr<int> alive = lifetime_;
  // A round runs where the service's clients live; an executor that drops it (the app is quitting)
  // leaves the poll waiting until it is stopped.
  auto round = [this, alive, chains = std::move(chains)](std::function<void()> done) {
    executor_.post([this, alive, chains, done = std::move(done)] {
      if (!alive.lock()) return done();
      settlePendingSends(chains ? *chains : Chain::all(), done);
    });
  };
  poll_ = std::make_unique<PendingPoll>(pending_, std::move(round), timing, now_);
  poll_->start();
}

void WalletService::stopPendingPoll() {
  if (poll_) poll_->stop();
}

}  // namespace brisel::wallet
