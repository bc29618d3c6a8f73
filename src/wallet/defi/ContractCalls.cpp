/*
 * Runs a list of contract calls from one wallet, each from gas estimate to receipt before the next
 * begins. Checks on the chain, the wallet, the node and the target contracts come first, so a
 * refusal there happens before anything is signed. The broadcast divides the failures: before it
 * an error means the call did not go out, and after it an error becomes "pending" unless the node
 * clearly refused. The callbacks follow the same line, recording a hash before it leaves and
 * releasing it once the outcome is known. allowance is a separate read that signs nothing.
 */
#include "wallet/defi/ContractCalls.h"

#include "platform/FailureSentence.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/service/BroadcastFailure.h"

#include <future>
#include <limits>
#include <algorithm>

namespace brisel::wallet {

namespace {

constexpr UInt128 kMax = std::numeric_limits<UInt128>::max();

// Decoding the signed bytes must give back exactly the transaction built, signed by the wallet.
bool survivesSelfCheck(const SignedEVMTransaction& signed_, const EIP1559Transaction& built,
                       const EVMAddress& from) {
  // Works from the raw bytes alone: they are decoded, compared field by field with the built
  // transaction, and the signer's public key is recovered from r, s and the parity. A wrong key or
  // a wrong encoding therefore shows up before the broadcast.
  const auto decoded = EIP1559Transaction::decode(signed_.raw);
  if (!decoded || !(decoded->tx == built)) return false;
  platform::Bytes rs = decoded->r;
  rs.insert(rs.end(), decoded->s.begin(), decoded->s.end());
  const auto key = Secp256k1::recover(decoded->tx.signingHash(), rs, decoded->yParity);
  return key && EVMAddress::fromPublicKey(*key) == from;
}

// Keeps two outcomes apart: code that could not be read is a failed simulation, while an answer of
// no bytes means the address holds no contract and blocks the run. Calldata sent to an address
// without code would succeed on chain and do nothing.
void checkCode(const EVMClient& client, const EVMAddress& target, const Chain& chain, std::stop_token stop) {
  const std::string where = target.checksummed() + " on " + chain.name;
  std::optional<platform::Bytes> code;
  try {
    const JSON answer = client.rpc().call("eth_getCode", {target.checksummed(), "latest"}, stop);
    if (answer.is_string())
      code = platform::hexDecode(answer.get<std::string>(), platform::HexPrefix::optional);
  } catch (const WalletError& e) {
    // A cancellation goes straight through; other errors leave code unset and end in the "Couldn't
    // check" sentence below.
    if (e.kind() == WalletError::Kind::cancelled) throw;
  } catch (const std::exception&) {
    if (stop.stop_requested()) throw WalletError::cancelled();
  }
  if (!code) throw WalletError::simulationFailed("Couldn't check the contract at " + where + ".");
  if (code->empty()) throw WalletError::blocked("No contract found at " + where + ". Nothing was sent.");
}

}  // namespace

std::vector<std::string> ContractCalls::execute(const Chain& chain, const std::optional<WalletRecord>& wallet,
                                                bool allowMainnetSends, const EVMClient& client,
                                                KeyVault& vault, const std::vector<ContractCall>& calls,
                                                const Wait& wait, std::stop_token stop,
                                                const EvmSend::PendingRecorder& pending,
                                                const std::function<void(const std::string&)>& settled,
                                                const std::function<void(const std::string&)>& unsent,
                                                const HandedOver& handed,
                                                const std::function<void(const std::string&, bool)>& landed) {
  // The checks that need no network run first, so a refused run sends the node nothing.
  if (chain.kind != ChainKind::evm) throw WalletError::blocked(evmOnlyText);
  if (!chain.isTestnet && !allowMainnetSends) throw WalletError::blocked(mainnetOffText);
  if (!wallet) throw WalletError::vault(walletGoneText);
  const auto parsed = EVMAddress::parse(wallet->evmAddress);
  if (!parsed) throw WalletError::invalidAddress(wallet->evmAddress);
  const EVMAddress from = *parsed;

  const std::uint64_t reported = EVMClient::u64(client.rpc().call("eth_chainId", {}, stop), "eth_chainId");
  // A chain without a configured id is refused as well. The signature covers the chain id, so
  // signing for whatever a misconfigured node reports could move funds on another network.
  if (!chain.chainId || *chain.chainId != reported) {
    throw WalletError::badResponse("RPC for " + chain.name + " reports chain " + std::to_string(reported));
  }

  std::vector<EVMAddress> checked;
  for (const ContractCall& call : calls) {
    if (call.data.empty() || call.value != 0) continue;
    // Each target is looked up once: an approve on a token and a supply to a Pool cost two reads,
    // and a second call to the same Pool costs none.
    if (std::find(checked.begin(), checked.end(), call.to) != checked.end()) continue;
    checkCode(client, call.to, chain, stop);
    checked.push_back(call.to);
  }

  std::vector<std::string> hashes;
  // Estimate, nonce, fees and balance are read anew for each call, after the receipt of the one
  // before. A supply estimated before its approve had landed would revert in the estimate.
  for (std::size_t index = 0; index < calls.size(); ++index) {
    const ContractCall& call = calls[index];
    std::uint64_t estimate = 0;
    try {
      estimate = EVMClient::u64(
          client.rpc().call("eth_estimateGas", {EVMClient::callObject(call.to, call.data, from, call.value)},
                            stop),
          "estimateGas");
    } catch (const WalletError& e) {
      if (e.kind() == WalletError::Kind::cancelled) throw;
      // The label goes in front so that, in a run of several calls, the sentence tells which one
      // failed.
      throw WalletError::simulationFailed(call.label + ": " + e.description());
    } catch (const std::exception& e) {
      if (stop.stop_requested()) throw WalletError::cancelled();
      throw WalletError::simulationFailed(call.label + ": " + platform::failureSentence(e, "wallet"));
    }

    // The three reads run at once; the first failure (in this order) stops and awaits the others.
    std::uint64_t nonce = 0;
    EVMFees fees;
    UInt128 balance = 0;
    {
      std::stop_source reads;
      // Passes the caller's stop on to the three reads, while reads can also be stopped here
      // without touching the caller's token.
      std::stop_callback relay(stop, [&] { reads.request_stop(); });
      // Declared before the futures because the threads use it by reference: the futures are
      // destroyed first, and their destructors wait for the threads.
      const std::stop_token token = reads.get_token();
      auto nonceRead = std::async(std::launch::async, [&] { return client.nonce(from, token); });
      auto feesRead = std::async(std::launch::async, [&] { return client.fees(token); });
      auto balanceRead =
          std::async(std::launch::async, [&] { return client.balance(from, "latest", token); });
      try {
        nonce = nonceRead.get();
        fees = feesRead.get();
        balance = balanceRead.get();
      } catch (...) {
        reads.request_stop();
        throw;  // the futures' destructors wait for the reads still running
      }
    }

    // A 20 % margin, rounded down; an estimate so large that the margin overflows is no estimate.
    if (estimate > std::numeric_limits<std::uint64_t>::max() - estimate / 5) {
      throw WalletError::simulationFailed(call.label + ": " +
                                          WalletError::badResponse("estimateGas").description());
    }
    EIP1559Transaction tx;
    tx.chainId = reported;
    tx.nonce = nonce;
    tx.maxPriorityFeePerGas = fees.maxPriorityFeePerGas;
    tx.maxFeePerGas = fees.maxFeePerGas;
    // Integer division rounds the margin down: an estimate of 50001 gives 50001 + 10000 = 60001.
    tx.gasLimit = estimate + estimate / 5;
    tx.to = call.to;
    tx.value = call.value;
    tx.data = call.data;

    // What the transaction may cost at most; a cost beyond 128 bits is more than any balance.
    const bool overflows = tx.maxFeePerGas != 0 && UInt128(tx.gasLimit) > kMax / tx.maxFeePerGas;
    // A gas limit of 60000 at a cap of 20 gwei makes 1.2e15 wei.
    const UInt128 fee = overflows ? kMax : tx.maxFeePerGas * tx.gasLimit;
    // The tests depend on their order: once call.value is known to be at most kMax - fee, the sum
    // fee + call.value cannot wrap round and make a huge cost look payable.
    if (overflows || call.value > kMax - fee || balance < fee + call.value) {
      throw WalletError::insufficientFunds("Not enough " + chain.nativeSymbol + " on " + chain.name +
                                           " for the network fee.");
    }

    // Signing comes after the balance check, so no password is asked for a call the wallet could
    // not pay. The key is used only inside the callback.
    const SignedEVMTransaction signed_ =
        vault.withKey(wallet->id, ChainKind::evm, call.label,
                      [&](std::span<const std::uint8_t> key) { return tx.sign(key); });
    if (!survivesSelfCheck(signed_, tx, from)) throw WalletError::blocked(selfCheckText);

    // The hash follows from the signed bytes, so it is known before the node has answered, and
    // even if the answer is lost.
    const std::string expected = signed_.hash();
    const auto stillPending = [&] { return WalletError::pending(expected, chain.explorerTxURL(expected)); };
    const auto done = [&] {
      if (settled) settled(expected);
    };
    // On record before it leaves: a process killed during the broadcast leaves it to be looked up.
    if (pending) pending(expected, tx.nonce);
    std::string hash;
    try {
      hash = client.sendRawTransaction(signed_.raw, stop);
    } catch (const std::exception& e) {
      // Only a failure that certainly left it unsent takes its record back. Another may come after
      // the node took it, so it must not read as a failure that the person would answer by approving
      // the call again.
      if (refusedUnsent(e)) {
        // The record is released before unsent is told, and the node's own error is then rethrown
        // unchanged.
        done();
        if (unsent) unsent(expected);
        throw;
      }
      throw stillPending();
    }
    // Only the node's hash is lowercased, so the comparison relies on hash() giving lowercase hex.
    // Any other hash leaves it open what the node took, hence pending.
    if (platform::asciiLowercased(hash) != expected) throw stillPending();
    if (handed && index + 1 == calls.size()) handed(expected);

    EVMReceipt receipt;
    try {
      receipt = client.waitForReceipt(expected, wait.timeout, wait.every, stop);
    } catch (const std::exception&) {
      // It went out: whatever kept its receipt from being seen (the app quitting included), its
      // outcome is for a look-up to settle.
      throw stillPending();
    }
    // Runs before the verdict is tested, so a reverted call is reported and released as well.
    // Either landed or settled is called here, not both.
    if (landed) {
      landed(expected, receipt.success);
    } else {
      done();
    }
    // The exception ends the run: later calls are not signed, and the hashes of earlier ones are
    // not returned.
    if (!receipt.success) throw WalletError::blocked(call.label + " failed on chain (" + expected + ").");
    hashes.push_back(expected);
  }
  return hashes;
}

UInt128 ContractCalls::allowance(const EVMClient& client, const EVMAddress& token, const EVMAddress& owner,
                                 const EVMAddress& spender, std::stop_token stop) {
  platform::Bytes data = ERC20::selector("allowance(address,address)");
  // The ABI fixes the order as owner, then spender; swapped, the call would still succeed but read
  // a different allowance.
  for (const EVMAddress* address : {&owner, &spender}) {
    const platform::Bytes word = addressWord(*address);
    data.insert(data.end(), word.begin(), word.end());
  }
  const JSON answer = client.rpc().call(
      "eth_call",
      {JSON::object({{"to", token.checksummed()}, {"data", platform::hexEncode0x(data)}}), "latest"}, stop);
  if (!answer.is_string()) throw WalletError::badResponse("eth_call");
  const auto bytes = platform::hexDecode(answer.get<std::string>(), platform::HexPrefix::optional);
  if (!bytes) throw WalletError::badResponse("eth_call");
  // Passed on to supplyCalls, a 0 makes it add an approve for any amount above 0.
  if (bytes->size() < 32) return 0;
  return uint128FromBigEndianWord(std::span(*bytes).last(32));
}

}  // namespace brisel::wallet
