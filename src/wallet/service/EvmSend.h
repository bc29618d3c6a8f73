#pragma once

// The EVM share of the send road: reading a wallet's coin and token balances, preparing a native or
// ERC-20 transfer with its simulation, and carrying an approved one out (fresh nonce and fees,
// signing behind the wallet password, the self-check of the signed bytes, broadcast and receipt).
// Everything here blocks on the network, so it runs on a worker; it touches no service state.

#include "wallet/Chain.h"
#include "wallet/Token.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/Balance.h"
#include "wallet/service/PreparedSend.h"
#include "wallet/service/TxReceipt.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class EvmSend {
 public:
  // The native coin first, then one record per token in the order given; any failed read fails all.
  static std::vector<Balance> balances(const Chain& chain, const std::string& address,
                                       const std::vector<Token>& tokens, const EVMClient& client,
                                       std::stop_token stop = {});

  // A preparation before its dollar value and hazard checks: the send with its unsigned transaction
  // and fee, and the simulation's verdict with the sentence under it.
  struct Preparation {
    PreparedSend send;
    bool simOK = false;
    std::string simDetail;
  };
  // `ens` resolves ".eth" names (on Ethereum, whatever chain the send is on). Throws for what keeps a
  // review from being built: a bad recipient, a node on another chain, a failed nonce, fee or balance
  // read. Problems of the simulation itself come back in the verdict.
  static Preparation prepare(const WalletRecord& wallet, const Chain& chain, const std::string& to,
                             UInt128 value, const std::optional<Token>& token, const EVMClient& client,
                             const EVMClient& ens, std::stop_token stop = {});

  struct Wait {
    std::chrono::duration<double> timeout{120};
    std::chrono::duration<double> every{2};
  };
  // Called with the hash and nonce of the signed transaction right before it is broadcast: from then
  // on it may reach the network whatever happens to this process, so it goes on record first and is
  // never signed again with a fresh nonce. `unsent` is called when the node refused it before taking
  // it, so that record can be taken back.
  using PendingRecorder = std::function<void(const std::string& hash, std::uint64_t nonce)>;

  // Signs and sends `send`'s transaction with a fresh nonce. Fees may only fall: a fresh fee cap above
  // the one the review showed is refused ("Network fees jumped. Review the send again."). Returns the
  // receipt (which may say the transaction failed on chain); throws WalletError::pending when its
  // outcome is not known (the answer was lost or named another hash, or no receipt came in time), or
  // the error that kept the transaction from going out. `handed` hears the hash once the node took the
  // transaction, before the wait for its receipt.
  static TxReceipt execute(const PreparedSend& send, const WalletRecord& wallet, KeyVault& vault,
                           const std::string& prompt, const EVMClient& client, const Wait& wait,
                           const PendingRecorder& pending, std::stop_token stop = {},
                           const std::function<void()>& unsent = {}, const HandedOver& handed = {});

  // The self-check of signed bytes before they leave: they decode back to exactly `tx`, and the key
  // recovered from their signature is `from`'s.
  static bool signedIntact(const SignedEVMTransaction& signed_, const EIP1559Transaction& tx,
                           const EVMAddress& from);

  static constexpr std::uint64_t nativeFallbackGas = 21000;
  static constexpr std::uint64_t tokenFallbackGas = 80000;
};

}  // namespace brisel::wallet
