/*
 * Takes an EVM transfer from a balance read to an unsigned, simulated transaction, and from there
 * to a signed broadcast and its receipt. prepare fixes the target, amount, gas limit and fee cap.
 * execute copies that transaction out of the PreparedSend and replaces only the nonce before
 * signing. No state is kept between the two calls beyond that payload. Within execute the order
 * carries the guarantees: fee comparison, signing, self-check, pending record, broadcast, then the
 * wait for a receipt.
 */
#include "wallet/service/EvmSend.h"

#include "platform/FailureSentence.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/evm/ENS.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/service/BroadcastFailure.h"
#include "wallet/service/ConcurrentReads.h"
#include "wallet/service/HazardScan.h"

#include <functional>
#include <future>
#include <memory>
#include <limits>

namespace brisel::wallet {

namespace {

constexpr const char* kSimulated = "Transfer simulated and matches the summary.";
constexpr UInt128 kMax = std::numeric_limits<UInt128>::max();

// Node answers that would overflow the fee arithmetic refuse the preparation rather than wrap.
struct FeeOverflow {};
// Dividing first finds the overflow without causing it, and the zero test keeps the division
// defined. With a = 2, kMax / a is 2^127 - 1, so b = 2^127 throws where the product would have
// wrapped to 0.
UInt128 times(UInt128 a, UInt128 b) {
  if (a != 0 && b > kMax / a) throw FeeOverflow{};
  return a * b;
}
// Compares against the room left above a; a test on a + b itself would see the sum already
// wrapped.
UInt128 plus(UInt128 a, UInt128 b) {
  if (b > kMax - a) throw FeeOverflow{};
  return a + b;
}

EVMAddress senderOf(const WalletRecord& wallet) {
  const auto from = EVMAddress::parse(wallet.evmAddress);
  if (!from) throw WalletError::invalidAddress(wallet.evmAddress);
  return *from;
}

}  // namespace

std::vector<Balance> EvmSend::balances(const Chain& chain, const std::string& address,
                                       const std::vector<Token>& tokens, const EVMClient& client,
                                       std::stop_token stop) {
  const auto owner = EVMAddress::parse(address);
  if (!owner) throw WalletError::invalidAddress(address);
  std::vector<Balance> out;
  // The record without a token stands for the native coin.
  out.push_back(Balance{chain, std::nullopt, client.balance(*owner, "latest", stop)});
  for (const auto& token : tokens) {
    const auto contract = EVMAddress::parse(token.address);
    if (!contract) throw WalletError::invalidAddress(token.address);
    out.push_back(Balance{chain, token, client.tokenBalance(*contract, *owner, "latest", stop)});
  }
  return out;
}

// The try spans the whole body, so a FeeOverflow raised in the simulation, or in the handlers that
// recompute the fee after it, leaves as a bad response from the node.
EvmSend::Preparation EvmSend::prepare(const WalletRecord& wallet, const Chain& chain, const std::string& to,
                                      UInt128 value, const std::optional<Token>& token,
                                      const EVMClient& client, const EVMClient& ens,
                                      std::stop_token stop) try {
  const std::string input(platform::trimmingSpacesAndTabs(to));
  // A plain address is tried first and needs no look-up; only text that looks like a name costs a
  // call through `ens`. Whatever is neither ends the preparation here, before any read on the
  // send's own chain.
  EVMAddress recipient = [&] {
    if (const auto parsed = EVMAddress::parse(to)) return *parsed;
    if (ENS::looksLikeName(to)) return ENS::resolve(input, ens, stop);
    throw WalletError::invalidAddress(to);
  }();
  const EVMAddress sender = senderOf(wallet);

  // A native send pays the recipient directly. For a token the transaction goes to the contract
  // with a value of 0, and the recipient and amount live only in the calldata: 5 units of a
  // 6-decimal token put 5000000 there and nothing in txValue.
  EVMAddress target = recipient;
  UInt128 txValue = value;
  platform::Bytes calldata;
  if (token) {
    const auto contract = EVMAddress::parse(token->address);
    if (!contract) throw WalletError::invalidAddress(token->address);
    target = *contract;
    txValue = 0;
    calldata = ERC20::transfer(recipient, value);
  }

  // None of these reads needs another's answer, so all are started before the first is awaited.
  ConcurrentReads reads(stop);
  auto chainIdRead = reads.start([&](std::stop_token inner) {
    return EVMClient::u64(client.rpc().call("eth_chainId", {}, inner), "eth_chainId");
  });
  auto nonceRead = reads.start([&](std::stop_token inner) { return client.nonce(sender, inner); });
  auto feesRead = reads.start([&](std::stop_token inner) { return client.fees(inner); });
  auto balanceRead =
      reads.start([&](std::stop_token inner) { return client.balance(sender, "latest", inner); });
  const std::uint64_t reportedChain = reads.await(chainIdRead);
  const std::uint64_t nonce = reads.await(nonceRead);
  const EVMFees fees = reads.await(feesRead);
  const UInt128 native = reads.await(balanceRead);

  // The chain id becomes part of the signed transaction, so a node serving another network must
  // not supply the nonce, fees or simulation. A chain with no id of its own is refused as well.
  if (!chain.chainId || *chain.chainId != reportedChain) {
    throw WalletError::badResponse("RPC for " + chain.name + " reports chain " +
                                   std::to_string(reportedChain));
  }

  const std::string insufficient = "Not enough " + chain.nativeSymbol +
                                   " for the amount and network fee (have " + Units::format(native, 18, 6) +
                                   ").";
  // The calldata must pay exactly the reviewed recipient and amount, at the token's own contract.
  const auto calldataMatches = [&] {
    if (!token) return true;
    const auto decoded = ERC20::decodeTransfer(calldata);
    if (!decoded) return true;
    return decoded->first == recipient && decoded->second == value &&
           EVMAddress::parse(token->address) == target;
  };

  // These values hold until an estimate arrives, so a send whose estimate fails still has a gas
  // limit and a fee to show.
  std::uint64_t gas = token ? tokenFallbackGas : nativeFallbackGas;
  bool ok = false;
  std::string detail;
  UInt128 fee = 0;
  try {
    const std::uint64_t estimate =
        EVMClient::u64(client.rpc().call("eth_estimateGas",
                                         {EVMClient::callObject(target, calldata, sender, txValue)}, stop),
                       "estimateGas");
    // The limit is the estimate plus a fifth, which leaves room if the call costs more when mined:
    // 21000 becomes 25200. The test keeps that 64-bit sum from wrapping.
    if (estimate > std::numeric_limits<std::uint64_t>::max() - estimate / 5) throw FeeOverflow{};
    gas = estimate + estimate / 5;
    if (!token) {
      // For a native send the successful estimate is the simulation, and what remains is whether
      // the balance covers amount and fee together. At 25200 gas and a cap of 30 gwei the fee is
      // 0.000756, so sending 1 coin needs 1.000756.
      fee = times(gas, fees.maxFeePerGas);
      ok = native >= plus(fee, value);
      detail = ok ? kSimulated : insufficient;
    } else {
      // An estimate only shows that the call doesn't revert. A token may also refuse by returning
      // false, so the transfer is run once more as a read to see its answer.
      const JSON answer = client.rpc().call("eth_call",
                                            {JSON::object({{"to", target.checksummed()},
                                                           {"data", platform::hexEncode0x(calldata)},
                                                           {"from", sender.checksummed()}}),
                                             "latest"},
                                            stop);
      if (!answer.is_string()) throw WalletError::badResponse("eth_call");
      const auto returned = platform::hexDecode(answer.get<std::string>(), platform::HexPrefix::optional);
      if (!returned) throw WalletError::badResponse("eth_call");
      // Some ERC-20 contracts return nothing from transfer, so an empty answer counts as a yes.
      // Otherwise it must be the 32-byte encoding of true: 31 zero bytes, then 1. Any other length
      // or value is a no.
      bool confirmed = returned->empty();
      if (returned->size() == 32) {
        confirmed = (*returned)[31] == 1;
        for (std::size_t i = 0; i < 31; ++i) confirmed = confirmed && (*returned)[i] == 0;
      }
      ok = confirmed;
      detail = confirmed ? kSimulated : "The token didn't confirm the transfer.";
      // Each check from here on overwrites the sentence before it, so the last one that fails is
      // shown: a calldata mismatch outranks missing coin for the fee, which outranks a short token
      // balance.
      const UInt128 held = client.tokenBalance(target, sender, "latest", stop);
      if (held < value) {
        ok = false;
        detail = "Balance is " + Units::format(held, token->decimals) + " " + token->symbol + ".";
      }
      fee = times(gas, fees.maxFeePerGas);
      if (native < fee) {
        ok = false;
        detail = insufficient;
      }
      if (!calldataMatches()) {
        ok = false;
        detail = "Built transaction doesn't match the summary.";
      }
    }
  } catch (const FeeOverflow&) {
    throw;
  } catch (const WalletError& e) {
    // A called-off preparation is not a failed simulation, so it must not come back as a verdict.
    if (e.kind() == WalletError::Kind::cancelled) throw;
    ok = false;
    detail = e.what();
    // The error may have struck before the fee was set, so it is worked out again from whichever
    // gas value stands: the padded estimate if there was one, else the fallback.
    fee = times(gas, fees.maxFeePerGas);
    // Too little coin can itself make the node reject the call, so that plainer reason replaces
    // the node's message. For a token txValue is 0 and only the fee counts.
    if (native < plus(fee, txValue)) detail = insufficient;
    if (!calldataMatches()) detail = "Built transaction doesn't match the summary.";
  } catch (const std::exception& e) {
    ok = false;
    detail = platform::failureSentence(e, "wallet");
    fee = times(gas, fees.maxFeePerGas);
    if (native < plus(fee, txValue)) detail = insufficient;
    if (!calldataMatches()) detail = "Built transaction doesn't match the summary.";
  }

  Preparation out;
  PreparedSend& send = out.send;
  send.walletID = wallet.id;
  send.chain = chain;
  send.token = token;
  send.amount = value;
  send.recipientInput = input;
  send.recipient = recipient.checksummed();
  send.networkFee = fee;
  EIP1559Transaction tx;
  tx.chainId = reportedChain;
  // Provisional: execute reads the nonce again before signing.
  tx.nonce = nonce;
  tx.maxPriorityFeePerGas = fees.maxPriorityFeePerGas;
  tx.maxFeePerGas = fees.maxFeePerGas;
  tx.gasLimit = gas;
  // For a token this is the contract, while send.recipient above stays the one being paid.
  tx.to = target;
  tx.value = txValue;
  // Moved only now, because calldataMatches reads the same buffer by reference until the
  // simulation is over.
  tx.data = std::move(calldata);
  send.payload = PreparedSend::Evm{std::move(tx)};
  out.simOK = ok;
  out.simDetail = std::move(detail);
  return out;
} catch (const FeeOverflow&) {
  throw WalletError::badResponse("fee");
}

bool EvmSend::signedIntact(const SignedEVMTransaction& signed_, const EIP1559Transaction& tx,
                           const EVMAddress& from) {
  // Everything is checked from the raw bytes that will be broadcast, not from the object that was
  // signed. Field equality shows what was signed; the recovered key shows by whom. A signature
  // that yields no key fails too.
  const auto decoded = EIP1559Transaction::decode(signed_.raw);
  if (!decoded || decoded->tx != tx) return false;
  platform::Bytes rs = decoded->r;
  rs.insert(rs.end(), decoded->s.begin(), decoded->s.end());
  const auto digest = decoded->tx.signingHash();
  const auto key = Secp256k1::recover(digest, rs, decoded->yParity);
  return key && EVMAddress::fromPublicKey(*key) == from;
}

TxReceipt EvmSend::execute(const PreparedSend& send, const WalletRecord& wallet, KeyVault& vault,
                           const std::string& prompt, const EVMClient& client, const Wait& wait,
                           const PendingRecorder& pending, std::stop_token stop,
                           const std::function<void()>& unsent, const HandedOver& handed) {
  // A copy, so the reviewed send stays as it was. std::get throws if the payload belongs to
  // another kind of chain.
  EIP1559Transaction tx = std::get<PreparedSend::Evm>(send.payload).transaction;
  const EVMAddress from = senderOf(wallet);

  EVMFees fresh;
  {
    ConcurrentReads reads(stop);
    auto nonceRead = reads.start([&](std::stop_token inner) { return client.nonce(from, inner); });
    auto feesRead = reads.start([&](std::stop_token inner) { return client.fees(inner); });
    tx.nonce = reads.await(nonceRead);
    // Used for the comparison only; the transaction keeps its prepared cap. With 30 gwei prepared,
    // a fresh 25 goes out at 30, and a fresh 31 is refused.
    fresh = reads.await(feesRead);
  }

  // The review showed gas x the prepared fee cap as the most the fee can cost; a higher cap would let
  // the send cost more than what was approved, so it needs a new review.
  if (fresh.maxFeePerGas > tx.maxFeePerGas)
    throw WalletError::blocked("Network fees jumped. Review the send again.");

  // The key is asked for after the fee comparison, so a send refused there never prompts the user.
  const SignedEVMTransaction signed_ = vault.withKey(
      wallet.id, ChainKind::evm, prompt, [&](std::span<const std::uint8_t> key) { return tx.sign(key); });

  if (!signedIntact(signed_, tx, from))
    throw WalletError::blocked("Signed transaction failed its self-check. Nothing was sent.");

  // Computed from the signed bytes, so the hash is known before any node answers, and the pending
  // record, broadcast check and receipt wait all use it.
  const std::string expected = signed_.hash();
  const auto explorer = send.chain.explorerTxURL(expected);
  const auto stillPending = [&]() -> WalletError { return WalletError::pending(expected, explorer); };

  // On record before it leaves: a process killed during the broadcast leaves the send to be settled by
  // the next start, never sent again.
  if (pending) pending(expected, tx.nonce);
  std::string hash;
  try {
    hash = client.sendRawTransaction(signed_.raw, stop);
  } catch (const std::exception& e) {
    // Only a refusal that shows the node didn't take the transaction lets the caller withdraw its
    // pending record; the node's own error then goes on.
    if (refusedUnsent(e)) {
      if (unsent) unsent();
      throw;
    }
    // The answer was lost: the node may have taken the transaction. It must not be signed again with
    // a fresh nonce, so it is kept under its own hash until a look-up settles it.
    throw stillPending();
  }
  // The node named another transaction: ours may still be in its pool, so it is treated as sent.
  if (platform::asciiLowercased(hash) != expected) throw stillPending();
  // Reached only when the node answered with our own hash.
  if (handed) handed(expected);

  EVMReceipt receipt;
  try {
    receipt = client.waitForReceipt(expected, wait.timeout, wait.every, stop);
  } catch (const std::exception&) {
    // It went out: whatever kept its receipt from being seen, its outcome is for a look-up to settle.
    throw stillPending();
  }
  return TxReceipt{send.chain, expected, receipt.success, receipt.blockNumber};
}

}  // namespace brisel::wallet
