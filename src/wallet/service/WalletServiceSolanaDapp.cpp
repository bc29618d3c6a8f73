// Solana signatures for web pages: a message, or a transaction a site built, signed in the wallet's
// own slot only and checked before anything is handed back.

#include "platform/crypto/Ed25519.h"
#include "wallet/WalletError.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/service/WalletService.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

// The wallet's record and its address parsed into a key, carried together so that the slot search,
// the seed check and the final verification all use one key.
struct Signer {
  WalletRecord record;
  SolanaPublicKey key;
};

// An id that is not in the list and a record whose Solana address does not parse end in the same
// error. The end test comes first, so `found` is read only when it points at a record.
Signer findSigner(const std::vector<WalletRecord>& wallets, const platform::Uuid& id) {
  const auto found =
      std::find_if(wallets.begin(), wallets.end(), [&](const WalletRecord& w) { return w.id == id; });
  const auto key = found == wallets.end() ? std::nullopt : SolanaPublicKey::parse(found->solanaAddress);
  if (!key) throw WalletError::vault(WalletService::walletGoneText);
  return {*found, *key};
}

// The signing body: the vault's seed must be the wallet's key. The signature travels as text, the
// form the service's workers hand back (a signature is no secret).
std::string signWith(KeyVault& vault, const Signer& signer, std::span<const std::uint8_t> bytes,
                     const std::string& reason) {
  return vault.withKey(signer.record.id, ChainKind::solana, reason, [&](std::span<const std::uint8_t> seed) {
    // The key is derived from the seed again and compared with the record's address before
    // signing, so a seed that belongs to another address throws and makes no signature.
    const auto own = platform::Ed25519::publicKey(seed);
    if (!own || !std::equal(own->begin(), own->end(), signer.key.bytes().begin()))
      throw WalletError::invalidKey();
    const auto made = platform::Ed25519::sign(seed, bytes);
    if (!made) throw WalletError::invalidKey();
    return std::string(made->begin(), made->end());
  });
}

// Turns the worker's text back into a signature and verifies it against the same key and bytes
// that were to be signed. The length is compared first because the copy fills a fixed array: with
// 64 bytes expected, a text of 63 or 65 is blocked before the copy.
SolanaWireTransaction::Signature checked(const std::string& text, const SolanaPublicKey& key,
                                         std::span<const std::uint8_t> bytes) {
  SolanaWireTransaction::Signature signature{};
  if (text.size() != signature.size()) throw WalletError::blocked(SolanaDapp::selfCheckText);
  std::copy(text.begin(), text.end(), signature.begin());
  if (!platform::Ed25519::verify(key.bytes(), bytes, signature))
    throw WalletError::blocked(SolanaDapp::selfCheckText);
  return signature;
}

template <class T>
void failWith(const WalletService::Completion<T>& done, std::exception_ptr error) {
  WalletService::Outcome<T> outcome;
  outcome.error = std::move(error);
  done(outcome);
}

}  // namespace

void WalletService::dappSolanaSignMessage(const platform::Uuid& walletID, platform::Bytes message,
                                          std::string reason,
                                          Completion<SolanaWireTransaction::Signature> done) {
  // Only a placeholder: findSigner replaces it, or throws and the catch returns before any signing
  // starts.
  Signer signer{WalletRecord{}, SolanaPublicKey(SolanaPublicKey::Bytes32{})};
  try {
    signer = findSigner(wallets_.get(), walletID);
  } catch (...) {
    return failWith(done, std::current_exception());
  }
  // Held by both the worker and the completion, so the bytes verified are the very ones signed.
  auto bytes = std::make_shared<platform::Bytes>(std::move(message));
  runOffMain<std::string>(
      [vault = vault_, signer, bytes, reason] { return signWith(*vault, signer, *bytes, reason); },
      [signer, bytes, done = std::move(done)](Outcome<std::string>& outcome) {
        Outcome<SolanaWireTransaction::Signature> answer;
        try {
          // Inside the try, so a throw here becomes the answer's error and `done` is still called,
          // once.
          answer.value = checked(outcome.get(), signer.key, *bytes);
        } catch (...) {
          answer.error = std::current_exception();
        }
        done(answer);
      });
}

void WalletService::dappSolanaSign(const platform::Uuid& walletID, SolanaWireTransaction transaction,
                                   std::string reason, Completion<SolanaWireTransaction> done) {
  Signer signer{WalletRecord{}, SolanaPublicKey(SolanaPublicKey::Bytes32{})};
  std::size_t slot = 0;
  try {
    signer = findSigner(wallets_.get(), walletID);
    slot = signerSlot(transaction.message, signer.key);  // before the key is opened
  } catch (...) {
    return failWith(done, std::current_exception());
  }
  // The message is signed exactly as it came. Changing a byte of it would void the signatures
  // other signers have already put in.
  auto shared = std::make_shared<SolanaWireTransaction>(std::move(transaction));
  runOffMain<std::string>([vault = vault_, signer, shared,
                           reason] { return signWith(*vault, signer, shared->message.bytes(), reason); },
                          [signer, shared, slot, done = std::move(done)](Outcome<std::string>& outcome) {
                            Outcome<SolanaWireTransaction> answer;
                            try {
                              const auto signature =
                                  checked(outcome.get(), signer.key, shared->message.bytes());
                              // Works on a copy in which one slot is overwritten; the other
                              // signatures go back as they arrived.
                              SolanaWireTransaction signedTransaction = *shared;
                              // signerSlot measured the slot against the message, not against this
                              // list. A message that requires 2 signatures can give slot 1 while
                              // the list holds a single entry, and writing there would run past
                              // its end.
                              if (slot >= signedTransaction.signatures.size())
                                throw WalletError::blocked(SolanaDapp::notSignerText);
                              signedTransaction.signatures[slot] = signature;
                              answer.value.emplace(std::move(signedTransaction));
                            } catch (...) {
                              answer.error = std::current_exception();
                            }
                            done(answer);
                          });
}

// Solana lists the signing keys first, so a key's index is also its signature slot. With keys A,
// B, C and 2 required signatures, B gives 1, C (index 2) is refused as no signer, and a key not in
// the list is refused as not involved.
std::size_t WalletService::signerSlot(const SolanaWireMessage& message, const SolanaPublicKey& wallet) {
  const auto& keys = message.staticKeys();
  const auto at = std::find(keys.begin(), keys.end(), wallet);
  if (at == keys.end()) throw WalletError::blocked(SolanaDapp::notInvolvedText);
  const auto index = static_cast<std::size_t>(at - keys.begin());
  // The count is raised to at least 0 before the cast; a negative one would turn into a huge
  // unsigned number and let any index pass.
  if (index >= static_cast<std::size_t>(std::max(message.numRequiredSignatures(), 0))) {
    throw WalletError::blocked(SolanaDapp::notSignerText);
  }
  return index;
}

// True when each required slot but `except` holds a signature that verifies over this message.
// With 3 required and `except` 1, slots 0 and 2 are checked. The skipped slot is not judged, so a
// true result says nothing about it.
bool WalletService::otherSignaturesValid(const SolanaWireTransaction& transaction, std::size_t except) {
  const auto& message = transaction.message;
  const auto required = static_cast<std::size_t>(std::max(message.numRequiredSignatures(), 0));
  // The parser holds these counts; a transaction made otherwise that breaks them has no valid slots.
  if (transaction.signatures.size() < required || message.staticKeys().size() < required) return false;
  for (std::size_t i = 0; i < required; ++i) {
    if (i == except) continue;
    const auto& signature = transaction.signatures[i];
    // All zeros is how an unsigned slot is written, so a co-signer who has yet to sign makes the
    // answer false.
    if (std::all_of(signature.begin(), signature.end(), [](std::uint8_t b) { return b == 0; })) return false;
    if (!platform::Ed25519::verify(message.staticKeys()[i].bytes(), message.bytes(), signature)) return false;
  }
  return true;
}

// Follows a sent transaction in the background for up to 90 seconds. A transaction that failed on
// the chain is settled too, with `success` false; only a wait that throws leaves the record
// unsettled.
void WalletService::afterDappSend(const Chain& chain, std::string signature, SendRecorder onRecord) {
  auto client = sol(chain);
  runStoppable<std::string>(
      [client, signature, onRecord = std::move(onRecord)](std::stop_token stop) {
        try {
          const auto confirmation = client->waitForConfirmation(signature, std::chrono::seconds(90), stop);
          onRecord.settled(signature, confirmation.success);  // its outcome came, landed or failed
        } catch (const std::exception&) {
          // Not seen in time: it stays on record for the next look-up. The balances are read again
          // either way.
        }
        // The work has to return some text, but the completion ignores it and refreshes this
        // chain's balances.
        return std::string();
      },
      [this, chain](Outcome<std::string>&) { refreshBalances(std::vector<Chain>{chain}); });
}

}  // namespace brisel::wallet
