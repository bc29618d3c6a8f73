#pragma once

// Carries an approved Relay quote out for one wallet: its steps strictly in order, EVM steps through
// the contract-call executor and Solana steps as the wallet's own transaction, each confirmed before
// the next is built. The steps were checked when the quote was made. The run's dollars are the
// caller's booking (BookedSpend): it hears of each transaction through the recorders that put the
// steps on record (`onRecord` for Solana steps, the caller's own in `evmCalls`). Everything here blocks on the network, so it runs on a worker; the wallet service's state it
// needs comes in as a Context read on the service's executor.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/defi/Relay.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaInstruction.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::wallet {

class RelayExecution {
 public:
  struct Context {
    bool allowMainnetSends = false;
    std::vector<WalletRecord> wallets;
  };
  // Sends one EVM step's calls from the wallet on the chain and gives their hashes (the contract-call
  // executor).
  using EvmCalls =
      std::function<std::vector<std::string>(const Chain& chain, const std::vector<ContractCall>& calls)>;
  // The Solana client of a chain.
  using SolanaFor = std::function<const SolanaClient&(const Chain& chain)>;

  static constexpr std::uint32_t computeUnitLimit = 300'000;
  static constexpr std::uint32_t computeUnitCeiling = 1'400'000;
  static constexpr std::uint64_t computeUnitPrice = 50'000;  // micro-lamports per unit
  static constexpr std::chrono::seconds confirmationWait{90};
  static constexpr const char* solanaReason = "Move funds with Relay";

  // The hash or signature of the last transaction sent ("" for a quote without steps). A failing step
  // stops the run (earlier steps stay sent). Each Solana step is on `onRecord`'s book from before its
  // broadcast until its outcome (EVM steps go on record in `evmCalls`).
  static std::string execute(const Relay::Quote& quote, const platform::Uuid& walletID,
                             const Context& context, const EvmCalls& evmCalls, const SolanaFor& solana,
                             KeyVault& vault, const std::function<void(const Chain&)>& refresh = {},
                             std::chrono::duration<double> wait = confirmationWait, std::stop_token stop = {},
                             const SendRecorder& onRecord = {});

  // One Solana transaction of the wallet: our compute budget, then `instructions`, signed behind the
  // wallet password with `reason`, checked, put on `onRecord`'s book, sent and confirmed. Gives the
  // signature. One the node refused, or that expired unseen, is taken off the book as unsent
  // (SendRecorder::unsent); one that landed failed throws WalletError::blocked.
  static std::string executeSolana(const platform::Uuid& walletID, const Chain& chain,
                                   const std::vector<SolanaInstruction>& instructions,
                                   const std::string& reason, const Context& context,
                                   const SolanaClient& client, KeyVault& vault,
                                   const std::function<void(const Chain&)>& refresh = {},
                                   std::chrono::duration<double> wait = confirmationWait,
                                   std::stop_token stop = {}, const SendRecorder& onRecord = {});

  // The instruction list executeSolana signs: one compute-unit limit (the service's when it set one,
  // at most the runtime's ceiling, else ours) and our compute-unit price first, then the given
  // instructions without their own limit and price settings. The runtime refuses a transaction that
  // sets either twice, and a price from outside could spend the wallet's SOL on fees.
  static std::vector<SolanaInstruction> withComputeBudget(const std::vector<SolanaInstruction>& instructions);
};

}  // namespace brisel::wallet
