#pragma once

// The one path by which the wallet puts arbitrary calldata on an EVM chain: a list of contract calls
// sent from one wallet on one chain, strictly one after another. Each call is estimated (with a 20 %
// gas margin), priced, checked against the wallet's native balance, signed behind its own wallet
// password prompt (the call's label is the reason), decoded back and checked against what was built,
// broadcast and confirmed before the next call is touched. A failure stops the run; calls already
// confirmed stay on chain (a token approval stays granted) and nothing is rolled back.
//
// Everything here blocks on the network: run it on a worker. WalletCalls drives it from the main
// executor over the wallet service.

#include "wallet/Chain.h"
#include "wallet/Units.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/EvmSend.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class ContractCalls {
 public:
  using Wait = EvmSend::Wait;

  // Sends `calls` from `wallet` (none: the wallet is gone) on `chain` and returns one transaction
  // hash per call, in call order. The checks run first and in this order: an EVM chain, mainnet
  // sends allowed on a main network, the wallet, the node's chain id, code at every distinct target
  // of a call with calldata and no value. An empty list runs the checks and returns no hashes.
  //
  // Throws WalletError: blocked, vault, badResponse, simulationFailed, insufficientFunds with the
  // sentences of the checks; pending (hash and explorer link) when the receipt does not come (within
  // the wait, or before a stop), or when the broadcast's answer was lost or named another transaction
  // (refusedUnsent), so a call that may have gone out is never reported as failed; blocked("<label> failed on chain (<hash>).") for
  // a reverted call. The node's, the vault's (a cancelled prompt) and the transport's errors pass
  // through unchanged.
  //
  // `pending` hears each signed call's hash and nonce right before its broadcast, so that a call is on
  // record whatever happens to this process; `settled` hears the hash again once it needs no record
  // (the node refused it, or its receipt came), and not when its outcome is left unknown; `unsent`
  // hears it after `settled` when the node refused it, so it certainly stayed unsent. `handed` hears
  // the last call's hash once the node took it, before the wait for its receipt: only then is
  // nothing left to sign or send, and only the block is waited for. `landed`, when given, hears a
  // call's hash with its receipt's verdict in place of `settled` (so that what is kept beside the
  // pending book hears the outcome too).
  static std::vector<std::string> execute(const Chain& chain, const std::optional<WalletRecord>& wallet,
                                          bool allowMainnetSends, const EVMClient& client, KeyVault& vault,
                                          const std::vector<ContractCall>& calls, const Wait& wait,
                                          std::stop_token stop = {},
                                          const EvmSend::PendingRecorder& pending = {},
                                          const std::function<void(const std::string&)>& settled = {},
                                          const std::function<void(const std::string&)>& unsent = {},
                                          const HandedOver& handed = {},
                                          const std::function<void(const std::string&, bool)>& landed = {});

  // The ERC-20 allowance `owner` gave `spender` on `token`, in base units: the last 32 bytes of the
  // answer read through uint128FromBigEndianWord, 0 for an answer shorter than one word. Throws
  // WalletError::badResponse("eth_call") for an answer that is not hex; the node's errors pass
  // through.
  static UInt128 allowance(const EVMClient& client, const EVMAddress& token, const EVMAddress& owner,
                           const EVMAddress& spender, std::stop_token stop = {});

  // Texts.
  static constexpr const char* evmOnlyText = "Contract calls are EVM only.";
  static constexpr const char* mainnetOffText = "Mainnet transactions are off in this build.";
  static constexpr const char* walletGoneText = "That wallet is gone.";
  static constexpr const char* selfCheckText = "Signed transaction failed its self-check. Nothing was sent.";
};

}  // namespace brisel::wallet
