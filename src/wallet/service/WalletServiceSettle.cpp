// WalletService: settling the sends whose outcome was not known when they went out.

#include "wallet/service/WalletService.h"

#include "platform/Hex.h"
#include "platform/Log.h"
#include "wallet/WalletError.h"
#include "wallet/vesk/VeskAccount.h"

namespace brisel::wallet {

WalletService::Settlement WalletService::lookUp(const PendingSends::Entry& entry, const Chain& chain,
                                                const EVMClient* evm, const SolanaClient* solana,
                                                const VeskClient* vesk, std::stop_token stop,
                                                std::optional<platform::Date> now) {
  try {
    switch (chain.kind) {
      case ChainKind::evm: {
        if (!evm) return Settlement::unknown;
        if (const auto receipt = evm->receipt(entry.hash, stop)) {
          return receipt->success ? Settlement::landed : Settlement::failed;
        }
        // Without a receipt it may still be waiting in a pool, unless the account has already used
        // its nonce for another transaction: then it can never be mined.
        if (!entry.nonce || !entry.signer) return Settlement::unknown;
        const auto signer = EVMAddress::parse(*entry.signer);
        if (!signer) return Settlement::unknown;
        const std::uint64_t mined = EVMClient::u64(
            evm->rpc().call("eth_getTransactionCount", {signer->checksummed(), "latest"}, stop), "nonce");
        if (mined < *entry.nonce) return Settlement::unknown;
        if (mined == *entry.nonce) {
          // The account has not used its nonce yet. A node that still doesn't know the transaction
          // long after it was put on record never received it (the process died before or during
          // the broadcast) or has dropped it: it is given up, so that what it paid is due again. It
          // is never sent again from here; a new send takes the same nonce, so at most one of the two
          // can ever be mined.
          if (!now || now->secondsSince(entry.date) < unknownToNodeAfter.count()) return Settlement::unknown;
          if (!evm->rpc().call("eth_getTransactionByHash", {entry.hash}, stop).is_null())
            return Settlement::unknown;
        }
        // It may have been mined between the reads: look once more.
        if (const auto receipt = evm->receipt(entry.hash, stop)) {
          return receipt->success ? Settlement::landed : Settlement::failed;
        }
        return Settlement::failed;
      }
      case ChainKind::solana: {
        if (!solana) return Settlement::unknown;
        // The height first: a status read after it that finds nothing, past the blockhash's last
        // valid height, means it never landed. The look may come long after the send, when only the
        // history still knows it.
        const std::uint64_t height = solana->blockHeight(stop);
        if (const auto status = solana->signatureStatus(entry.hash, stop, true)) {
          return status->success ? Settlement::landed : Settlement::failed;
        }
        if (entry.lastValidBlockHeight && height > *entry.lastValidBlockHeight) return Settlement::failed;
        return Settlement::unknown;
      }
      case ChainKind::vesk: {
        if (!vesk || !entry.signer) return Settlement::unknown;
        const auto outcome = vesk->transactionStatus(entry.hash, *entry.signer, stop);
        if (!outcome.pending) return outcome.success ? Settlement::landed : Settlement::failed;
        // As for an EVM send: a node that still doesn't know it long after it was put on record, while
        // the signing key has not used its nonce, never received it or has dropped it. It is given up
        // and never sent again from here; a new send takes the same nonce, so at most one of the two
        // can ever land. A key that has used the nonce says nothing: a node keeps transactions for a
        // few days only, so the send may have landed long before this look.
        if (!outcome.unknown || !entry.nonce || !now ||
            now->secondsSince(entry.date) < unknownToNodeAfter.count())
          return Settlement::unknown;
        const auto key =
            VeskAccount::isImplicit(*entry.signer) ? platform::hexDecode(*entry.signer) : std::nullopt;
        if (!key || key->size() != 32) return Settlement::unknown;
        if (vesk->accessKeyNonce(*entry.signer, VeskAccount::publicKeyString(*key), stop) >= *entry.nonce)
          return Settlement::unknown;
        // It may have landed between the reads: look once more.
        const auto again = vesk->transactionStatus(entry.hash, *entry.signer, stop);
        if (!again.pending) return again.success ? Settlement::landed : Settlement::failed;
        return again.unknown ? Settlement::failed : Settlement::unknown;
      }
    }
  } catch (const std::exception&) {
    // A look that fails says nothing: the send stays pending for the next one.
  }
  return Settlement::unknown;
}

void WalletService::settle(const PendingSends::Entry& entry, const Chain& chain, Settlement outcome) {
  if (outcome == Settlement::unknown || !pending_->contains(entry.hash)) return;
  try {
    if (outcome == Settlement::landed) {
      // (A site's transaction names no recipient: it paid no address of the book.)
      if (!entry.recipient.empty())
        addressBook_->recordPayment(entry.recipient, chain.kind, entry.label, now_());
    } else {
      // Like a send that failed before anyone was told: not in the log of what went out. Its dollars
      // stay in the spend ledger for their 24 hours; the ledger is never lowered by a look-up.
      sendLog_->removeEntry(entry.hash);
    }
    pending_->settle(entry.hash, outcome == Settlement::landed);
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
