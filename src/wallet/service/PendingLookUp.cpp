#include "wallet/service/PendingLookUp.h"

#include "platform/Hex.h"
#include "wallet/vesk/VeskAccount.h"

namespace brisel::wallet {

PendingLookUp::Outcome PendingLookUp::look(const PendingSends::Entry& entry, const Chain& chain,
                                           const Clients& clients, std::stop_token stop,
                                           std::optional<platform::Date> now) {
  const EVMClient* evm = clients.evm;
  const SolanaClient* solana = clients.solana;
  const VeskClient* vesk = clients.vesk;
  try {
    switch (chain.kind) {
      case ChainKind::evm: {
        if (!evm) return Outcome::unknown;
        if (const auto receipt = evm->receipt(entry.hash, stop)) {
          return receipt->success ? Outcome::landed : Outcome::failed;
        }
        // Without a receipt it may still be waiting in a pool, unless the account has already used
        // its nonce for another transaction: then it can never be mined.
        if (!entry.nonce || !entry.signer) return Outcome::unknown;
        const auto signer = EVMAddress::parse(*entry.signer);
        if (!signer) return Outcome::unknown;
        const std::uint64_t mined = EVMClient::u64(
            evm->rpc().call("eth_getTransactionCount", {signer->checksummed(), "latest"}, stop), "nonce");
        if (mined < *entry.nonce) return Outcome::unknown;
        if (mined == *entry.nonce) {
          // The account has not used its nonce yet. A node that still doesn't know the transaction
          // long after it was put on record never received it (the process died before or during
          // the broadcast) or has dropped it: it is given up, so that what it paid is due again. It
          // is never sent again from here; a new send takes the same nonce, so at most one of the two
          // can ever be mined.
          if (!now || now->secondsSince(entry.date) < unknownToNodeAfter.count()) return Outcome::unknown;
          if (!evm->rpc().call("eth_getTransactionByHash", {entry.hash}, stop).is_null())
            return Outcome::unknown;
        }
        // It may have been mined between the reads: look once more.
        if (const auto receipt = evm->receipt(entry.hash, stop)) {
          return receipt->success ? Outcome::landed : Outcome::failed;
        }
        return Outcome::failed;
      }
      case ChainKind::solana: {
        if (!solana) return Outcome::unknown;
        // The height first: a status read after it that finds nothing, past the blockhash's last
        // valid height, means it never landed. The look may come long after the send, when only the
        // history still knows it.
        const std::uint64_t height = solana->blockHeight(stop);
        if (const auto status = solana->signatureStatus(entry.hash, stop, true)) {
          return status->success ? Outcome::landed : Outcome::failed;
        }
        if (entry.lastValidBlockHeight && height > *entry.lastValidBlockHeight) return Outcome::failed;
        return Outcome::unknown;
      }
      case ChainKind::vesk: {
        if (!vesk || !entry.signer) return Outcome::unknown;
        const auto outcome = vesk->transactionStatus(entry.hash, *entry.signer, stop);
        if (!outcome.pending) return outcome.success ? Outcome::landed : Outcome::failed;
        // As for an EVM send: a node that still doesn't know it long after it was put on record, while
        // the signing key has not used its nonce, never received it or has dropped it. It is given up
        // and never sent again from here; a new send takes the same nonce, so at most one of the two
        // can ever land. A key that has used the nonce says nothing: a node keeps transactions for a
        // few days only, so the send may have landed long before this look.
        if (!outcome.unknown || !entry.nonce || !now ||
            now->secondsSince(entry.date) < unknownToNodeAfter.count())
          return Outcome::unknown;
        const auto key =
            VeskAccount::isImplicit(*entry.signer) ? platform::hexDecode(*entry.signer) : std::nullopt;
        if (!key || key->size() != 32) return Outcome::unknown;
        if (vesk->accessKeyNonce(*entry.signer, VeskAccount::publicKeyString(*key), stop) >= *entry.nonce)
          return Outcome::unknown;
        // It may have landed between the reads: look once more.
        const auto again = vesk->transactionStatus(entry.hash, *entry.signer, stop);
        if (!again.pending) return again.success ? Outcome::landed : Outcome::failed;
        return again.unknown ? Outcome::failed : Outcome::unknown;
      }
    }
  } catch (const std::exception&) {
    // A look that fails says nothing: the send stays pending for the next one.
  }
  return Outcome::unknown;
}

}  // namespace brisel::wallet
