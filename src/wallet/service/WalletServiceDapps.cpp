// WalletService: what web pages ask of an EVM wallet. Personal and typed-data signatures, and a
// transaction prepared for the user's review and, once approved, signed, checked and sent.

#include "wallet/service/WalletService.h"

#include "platform/AtomicFile.h"
#include "platform/FailureSentence.h"
#include "platform/Hex.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "wallet/Hash.h"
#include "wallet/WalletError.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/service/ConcurrentReads.h"
#include "wallet/service/EvmSend.h"

#include <limits>

namespace brisel::wallet {

namespace {

// The ceiling for fee arithmetic. Both checks below divide it or subtract from it first, so a
// product or sum that would not fit is never formed.
constexpr UInt128 kMax = std::numeric_limits<UInt128>::max();
constexpr const char* kSignatureSelfCheck =
    "The signature failed its self-check. Nothing was returned to the site.";

// Reports through `done` at once, on the caller's own thread, so a request refused early gets its
// answer before the method returns. An empty `done` is allowed and simply drops the error.
template <class T>
void fail(const WalletService::Completion<T>& done, std::exception_ptr error) {
  WalletService::Outcome<T> outcome;
  outcome.error = std::move(error);
  if (done) done(outcome);
}

// The first record with the id wins. Without one the result is nullopt, and the callers stop
// there, before a key is used or a node is asked.
std::optional<EVMAddress> evmAddressOf(const std::vector<WalletRecord>& wallets, const platform::Uuid& id) {
  for (const auto& record : wallets) {
    if (record.id == id) return EVMAddress::parse(record.evmAddress);
  }
  return std::nullopt;
}

// Signs `digest` with the wallet's EVM key and checks that the signature recovers to `address`.
std::string signDigest(KeyVault& vault, const platform::Uuid& id, const EVMAddress& address,
                       const platform::Digest32& digest, const std::string& reason) {
  // The key is lent to the callback alone: signing happens inside it and nothing but the signature
  // comes out.
  const Secp256k1::Signature signature =
      vault.withKey(id, ChainKind::evm, reason,
                    [&](std::span<const std::uint8_t> key) { return Secp256k1::sign(digest, key); });
  // Recovery repeats what a verifier does. A stored address that belongs to another key, or a
  // wrong recid, ends as an error here instead of as a signature that points to a different
  // account.
  const auto key = Secp256k1::recover(digest, signature.rs, signature.recid);
  if (!key || EVMAddress::fromPublicKey(*key) != address) throw WalletError::blocked(kSignatureSelfCheck);
  platform::Bytes out = signature.rs;
  // Ethereum verifiers expect the recovery id as the last byte, raised by 27: recid 0 becomes 27
  // (0x1b) and recid 1 becomes 28 (0x1c).
  out.push_back(static_cast<std::uint8_t>(signature.recid + 27));
  return platform::hexEncode0x(out);
}

}  // namespace

// The most the network can charge, in wei: 21,000 gas at 30 gwei gives 630,000,000,000,000. Gives
// nullopt when the product exceeds 128 bits, which callers must treat as a refusal and not as
// zero.
std::optional<UInt128> PreparedDappTransaction::networkFees() const {
  const UInt128 gas = tx.gasLimit;
  // The zero test guards the division. Rounding down does no harm: with a ceiling of 100 and gas 7
  // the quotient is 14, and 14 * 7 = 98 fits while 15 * 7 = 105 does not.
  if (gas != 0 && tx.maxFeePerGas > kMax / gas) return std::nullopt;
  return gas * tx.maxFeePerGas;
}

platform::Digest32 WalletService::personalMessageDigest(std::span<const std::uint8_t> message) {
  // The literal is split after \x19 because a hex escape swallows the hex digits that follow it,
  // and the E of Ethereum is one. The length counts bytes, not characters, in decimal: "hello"
  // puts a 5 before the message.
  const std::string prefix =
      "\x19"
      "Ethereum Signed Message:\n" +
      std::to_string(message.size());
  platform::Bytes bytes(prefix.begin(), prefix.end());
  bytes.insert(bytes.end(), message.begin(), message.end());
  const auto hash = Hash::keccak256(bytes);
  platform::Digest32 digest{};
  std::copy(hash.begin(), hash.end(), digest.begin());
  return digest;
}

// Looks up the address and hashes on the calling thread, then hands the digest to `signDigest` in
// a background task. The task holds its own copies and does not use `this`.
void WalletService::dappPersonalSign(platform::Uuid walletID, platform::Bytes message, std::string reason,
                                     Completion<std::string> done) {
  const auto address = evmAddressOf(wallets_.get(), walletID);
  if (!address) return fail(done, std::make_exception_ptr(WalletError::vault(walletGoneText)));
  const platform::Digest32 digest = personalMessageDigest(message);
  auto vault = vault_;
  runOffMain<std::string>(
      [vault, walletID, address = *address, digest, reason = std::move(reason)] {
        return signDigest(*vault, walletID, address, digest, reason);
      },
      [done = std::move(done)](Outcome<std::string>& outcome) {
        if (done) done(outcome);
      });
}

// `typedData` is a reference the caller may drop after the call, so the task captures its digest
// and not the object. Errors from hashing arrive through `done`, not as exceptions to the caller.
void WalletService::dappSignTypedData(platform::Uuid walletID, const EIP712& typedData, std::string reason,
                                      Completion<std::string> done) {
  const auto address = evmAddressOf(wallets_.get(), walletID);
  if (!address) return fail(done, std::make_exception_ptr(WalletError::vault(walletGoneText)));
  platform::Digest32 digest{};
  try {
    digest = typedData.digest();  // before the key: bad typed data never prompts
  } catch (...) {
    return fail(done, std::current_exception());
  }
  auto vault = vault_;
  runOffMain<std::string>(
      [vault, walletID, address = *address, digest, reason = std::move(reason)] {
        return signDigest(*vault, walletID, address, digest, reason);
      },
      [done = std::move(done)](Outcome<std::string>& outcome) {
        if (done) done(outcome);
      });
}

// Signs nothing and needs no key. It checks the request, reads the chain's state, simulates, and
// fills the object that `executeDappTransaction` takes once the user has approved it.
void WalletService::prepareDappTransaction(DappTransactionRequest request, platform::Uuid walletID,
                                           Chain chain, Completion<PreparedDappTransaction> done) {
  std::shared_ptr<EVMClient> client;
  try {
    // The task below dereferences `chain.chainId` without asking again, so this test has to stay
    // ahead of it.
    if (chain.kind != ChainKind::evm || !chain.chainId)
      throw WalletError::blocked("Web apps can only use EVM networks here.");
    if (!chain.isTestnet && !allowMainnetSends_.get()) throw WalletError::blocked(veskMainnetOffText);
    const auto address = evmAddressOf(wallets_.get(), walletID);
    // The site names the sender itself. It must be the chosen wallet's address, because the nonce,
    // balance and simulation are all read for `request.from`.
    if (!address || *address != request.from) throw WalletError::blocked(dappFromMismatchText);
    client = evm(chain);
  } catch (...) {
    return fail(done, std::current_exception());
  }
  runStoppable<PreparedDappTransaction>(
      [client, chain, walletID, request](std::stop_token stop) {
        const EVMAddress& from = request.from;
        std::uint64_t reported = 0;
        std::uint64_t nonce = 0;
        EVMFees fees;
        UInt128 balance = 0;
        {
          // The four questions don't depend on one another, so they go out together and the wait
          // is about that of the slowest. The lambdas borrow `client` and `from` by reference, so
          // both must outlive the reads.
          ConcurrentReads reads(stop);
          auto chainRead = reads.start([&](std::stop_token inner) { return client->chainId(inner); });
          auto nonceRead = reads.start([&](std::stop_token inner) { return client->nonce(from, inner); });
          auto feesRead = reads.start([&](std::stop_token inner) { return client->fees(inner); });
          auto balanceRead =
              reads.start([&](std::stop_token inner) { return client->balance(from, "latest", inner); });
          reported = reads.await(chainRead);
          nonce = reads.await(nonceRead);
          fees = reads.await(feesRead);
          balance = reads.await(balanceRead);
        }
        // An endpoint serving another chain would have given that chain's nonce, fees and balance,
        // so none of them is used before this passes.
        if (reported != *chain.chainId) {
          throw WalletError::badResponse("RPC for " + chain.name + " reports chain " +
                                         std::to_string(reported));
        }

        PreparedDappTransaction out;
        out.walletID = walletID;
        out.chain = chain;
        out.request = request;
        std::optional<std::uint64_t> estimate;
        std::string detail;
        try {
          estimate = EVMClient::u64(
              client->rpc().call("eth_estimateGas",
                                 {EVMClient::callObject(request.to, request.data, from, request.value)},
                                 stop),
              "estimateGas");
        } catch (const WalletError& e) {
          // A cancelled call says nothing about the transaction. Swallowed here, it would count as
          // a failed simulation and fall through to the site's own gas figure.
          if (e.kind() == WalletError::Kind::cancelled) throw;
          detail = e.description();
        } catch (const std::exception& e) {
          detail = platform::failureSentence(e, "wallet");
        }
        std::uint64_t gas = 0;
        if (estimate) {
          // Adds a fifth as headroom, since the state may change before the transaction is mined:
          // 21,000 becomes 25,200. The test is turned around so that the sum can't wrap in 64
          // bits.
          if (*estimate > std::numeric_limits<std::uint64_t>::max() - *estimate / 5)
            throw WalletError::blocked(dappFeeTooLargeText);
          gas = *estimate + *estimate / 5;
          out.simulated = true;
          out.simulationDetail = "The transaction ran in a simulation on " + chain.name + " and didn't fail.";
        } else {
          // Without an estimate the site's gas figure is the one limit left, taken as it is, with
          // no headroom. If it is missing or zero, the simulation's error ends the request;
          // otherwise that error becomes the review's detail.
          if (!request.gas || *request.gas == 0) throw WalletError::simulationFailed(detail);
          gas = *request.gas;
          out.simulated = false;
          out.simulationDetail = detail;
        }

        out.tx.chainId = *chain.chainId;
        // Provisional: `executeDappTransaction` reads the nonce again just before signing. The fee
        // cap and gas limit stay as set here.
        out.tx.nonce = nonce;
        out.tx.maxPriorityFeePerGas = fees.maxPriorityFeePerGas;
        out.tx.maxFeePerGas = fees.maxFeePerGas;
        out.tx.gasLimit = gas;
        out.tx.to = request.to;
        out.tx.value = request.value;
        out.tx.data = request.data;
        // The worst case must be a number the review can show and the balance can be held to.
        const auto fee = out.networkFees();
        // Proves that fee plus value fits, which the next line relies on when it adds them.
        if (!fee || *fee > kMax - request.value) throw WalletError::blocked(dappFeeTooLargeText);
        // Reported, not enforced. With a fee of 5 and a value of 10, a balance of 15 covers it and
        // 14 does not, yet the prepared transaction is returned either way.
        out.feeCovered = balance >= *fee + request.value;
        out.nativeBalance = balance;
        return out;
      },
      [done = std::move(done)](Outcome<PreparedDappTransaction>& outcome) {
        if (done) done(outcome);
      });
}

BookedSpend WalletService::bookSpend(const ReviewedSpend& spend) { return spendRule_->book(spend); }

// The order matters: check, book the spend, take the lock, refresh the nonce, sign, verify,
// record, broadcast. A failure before the broadcast reaches `done` as an error with nothing sent.
void WalletService::executeDappTransaction(PreparedDappTransaction prepared, std::string reason,
                                           std::optional<Decimal> spentUSD, Completion<std::string> done,
                                           SendRecorder::Alongside alongside) {
  std::shared_ptr<EVMClient> client;
  BookedSpend booked;
  try {
    // Checked again because the setting and the wallet list may have changed while the review was
    // open.
    if (!prepared.chain.isTestnet && !allowMainnetSends_.get())
      throw WalletError::blocked(veskMainnetOffText);
    const auto address = evmAddressOf(wallets_.get(), prepared.walletID);
    if (!address || *address != prepared.request.from) throw WalletError::vault(walletGoneText);
    client = evm(prepared.chain);
    // The review's dollars count before the transaction leaves, as a send's do.
    booked = bookSpend({prepared.review, prepared.chain.isTestnet ? std::nullopt : spentUSD});
  } catch (...) {
    return fail(done, std::current_exception());
  }
  // Fetched here but locked inside the task, so waiting for an earlier send happens there.
  auto lock = sendLock(prepared.walletID, prepared.chain.id);
  auto vault = vault_;
  auto now = now_;
  auto pending = pending_;
  runStoppable<std::string>(
      [=](std::stop_token stop) {
        try {
          // One send at a time per wallet and chain, so two never take the same nonce.
          std::lock_guard serial(*lock);
          const DappTransactionRequest& request = prepared.request;
          // A copy, because the nonce is replaced: prepared with 7, it is signed with 8 if the
          // node now says 8. What the user approved stays untouched.
          EIP1559Transaction tx = prepared.tx;
          EVMFees fresh;
          {
            ConcurrentReads reads(stop);
            auto nonceRead =
                reads.start([&](std::stop_token inner) { return client->nonce(request.from, inner); });
            auto feesRead = reads.start([&](std::stop_token inner) { return client->fees(inner); });
            tx.nonce = reads.await(nonceRead);
            fresh = reads.await(feesRead);
          }
          // The fresh fees serve this test alone and never raise the cap. With a cap of 30 gwei, a
          // base fee of 30 is refused, as nothing would remain for the tip. It runs before the key
          // is asked for.
          if (fresh.baseFee >= tx.maxFeePerGas) {
            throw WalletError::blocked(
                "Network fees rose above the most you approved. Ask the site to try again.");
          }
          const SignedEVMTransaction signed_ =
              vault->withKey(prepared.walletID, ChainKind::evm, reason,
                             [&](std::span<const std::uint8_t> key) { return tx.sign(key); });
          // Compares with the site's request rather than with `tx`, so a difference that arose
          // between the request and the prepared transaction is caught as well.
          const bool asked = signed_.tx.to == request.to && signed_.tx.value == request.value &&
                             signed_.tx.data == request.data;
          if (!asked || !EvmSend::signedIntact(signed_, tx, request.from))
            throw WalletError::blocked("Signed transaction failed its self-check. Nothing was sent.");

          // On the pending list before it leaves, like the wallet's own sends: when the node's answer is
          // lost or the process quits or dies during the broadcast, a later look-up still settles it. It
          // pays no address of the book, so it names no recipient.
          const std::string hash = signed_.hash();
          // The entry is filled by position, so a change to the order of its fields must be
          // matched here.
          const SendRecorder record = SendRecorder(pending,
                                                   PendingSends::Entry{{},
                                                                       prepared.chain.id,
                                                                       prepared.walletID,
                                                                       "",
                                                                       std::nullopt,
                                                                       {},
                                                                       request.from.checksummed(),
                                                                       std::nullopt,
                                                                       std::nullopt,
                                                                       prepared.review},
                                                   now)
                                          .alongside(alongside)
                                          .spending(booked);
          record.ahead(hash, tx.nonce);
          std::string answered;
          try {
            answered = client->sendRawTransaction(signed_.raw, stop);
          } catch (const std::exception& e) {
            // An error from the broadcast doesn't prove that nothing was sent. If it may have
            // been, the error becomes a pending one carrying the hash, which the completion below
            // picks up; otherwise the original error goes on.
            if (!record.unsentAfter(hash, e)) {
              // The node may have taken it: its record and its spend stay for a look-up to settle, and
              // the review says so instead of offering to sign it again.
              throw WalletError::pending(hash, prepared.chain.explorerTxURL(hash));
            }
            throw;
          }
          // From here the transaction is on the network. Its hash is the one of the bytes we signed,
          // whatever the node says: the spend counts and the receipt is awaited under that hash.
          std::string reply = answered;
          // A reply that differs in letter case alone counts as the same hash and is passed on in
          // the node's spelling.
          if (platform::asciiLowercased(answered) != hash) {
            platform::Log("wallet").notice("The node answered another hash for a site's transaction (" +
                                           answered + "); kept " + hash);
            reply = hash;
          }
          return reply;
        } catch (...) {
          // Its spend goes back only when the transaction certainly stayed unsent.
          booked.ended();
          // Rethrown unchanged, so the completion can tell a pending error from a refusal.
          throw;
        }
      },
      [this, client, chain = prepared.chain, done = std::move(done)](Outcome<std::string>& outcome) {
        // Set when there is a transaction to look for: after a success, or after a pending error.
        // Any other error leaves it empty and no receipt is awaited.
        std::optional<std::string> sent;
        if (!outcome.error) {
          sent = *outcome.value;
        } else {
          try {
            std::rethrow_exception(outcome.error);
          } catch (const WalletError& e) {
            if (e.kind() == WalletError::Kind::pending) sent = e.payload();
          } catch (...) {}
        }
        if (sent) {
          // Lowercased again because the node's spelling may have come through, while the pending
          // entry was recorded under the hash computed here.
          const std::string hash = platform::asciiLowercased(*sent);
          const auto wait = receiptWait_;
          auto pending = pending_;
          runStoppable<bool>(
              [client, hash, wait, pending](std::stop_token stop) {
                try {
                  // Its receipt settles it; without one the next look-up does.
                  const EVMReceipt receipt = client->waitForReceipt(hash, wait.timeout, wait.every, stop);
                  // A receipt can also report a failed transaction. That settles the entry too,
                  // with `success` false.
                  pending->settle(hash, receipt.success);
                } catch (const std::exception&) {}
                // The value carries no meaning: the balances are refreshed whether or not a
                // receipt came.
                return true;
              },
              [this, chain](Outcome<bool>&) { refreshBalances(std::vector<Chain>{chain}); });
        }
        // Called without waiting for the receipt. A pending error still arrives as an error, even
        // though its hash is being followed.
        if (done) done(outcome);
      });
}

}  // namespace brisel::wallet
