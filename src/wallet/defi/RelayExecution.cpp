/*
 * Turns a quote's steps into sent transactions, one after another, and keeps nothing between runs.
 * The step loop matches each EVM step to a known mainnet and hands its calls to the caller's
 * callback, while a Solana step goes through the single-transaction path, which can also be used
 * alone. That path tests the mainnet switch and the wallet first, then rewrites the compute budget
 * and lets SolanaSender do the sending, with callbacks that keep the caller's record in step. Any
 * throw ends the run at that step.
 */
#include "wallet/defi/RelayExecution.h"

#include "wallet/WalletError.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/service/SolanaSender.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

// The pointer leads into context.wallets, so it is valid only as long as the context is. Null when
// the id isn't in that snapshot.
const WalletRecord* find(const RelayExecution::Context& context, const platform::Uuid& id) {
  const auto found = std::find_if(context.wallets.begin(), context.wallets.end(),
                                  [&](const WalletRecord& record) { return record.id == id; });
  return found == context.wallets.end() ? nullptr : &*found;
}

}  // namespace

std::vector<SolanaInstruction> RelayExecution::withComputeBudget(
    const std::vector<SolanaInstruction>& instructions) {
  std::optional<std::uint32_t> theirLimit;
  std::vector<SolanaInstruction> body;
  for (const auto& instruction : instructions) {
    if (instruction.program == SolanaPublicKey::computeBudgetProgram() && !instruction.data.empty()) {
      if (instruction.data[0] == 2) {
        // The first limit that can be read wins; one with too few bytes leaves theirLimit empty
        // for a later one. Each limit instruction is dropped from the body either way.
        if (!theirLimit) theirLimit = SolanaDecoder::u32(instruction.data, 1);
        continue;
      }
      if (instruction.data[0] == 3) continue;
    }
    body.push_back(instruction);
  }
  // A limit of 2,000,000 becomes 1,400,000, one of 200,000 stays, and none gives 300,000. At
  // 50,000 micro-lamports per unit the priority fee is 15,000 lamports for 300,000 units and at
  // most 70,000 at the ceiling.
  std::vector<SolanaInstruction> out{
      SolanaInstruction::setComputeUnitLimit(theirLimit ? std::min(*theirLimit, computeUnitCeiling)
                                                        : computeUnitLimit),
      SolanaInstruction::setComputeUnitPrice(computeUnitPrice),
  };
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string RelayExecution::executeSolana(const platform::Uuid& walletID, const Chain& chain,
                                          const std::vector<SolanaInstruction>& instructions,
                                          const std::string& reason, const Context& context,
                                          const SolanaClient& client, KeyVault& vault,
                                          const std::function<void(const Chain&)>& refresh,
                                          std::chrono::duration<double> wait, std::stop_token stop,
                                          const SendRecorder& onRecord) {
  if (!chain.isTestnet && !context.allowMainnetSends) {
    throw WalletError::blocked("Mainnet transactions are off in this build.");
  }
  const WalletRecord* record = find(context, walletID);
  if (!record || !SolanaPublicKey::parse(record->solanaAddress))
    throw WalletError::vault("That wallet is gone.");
  // Shared by the two callbacks below: the first fills it before the broadcast, and the second
  // needs it to name the record it takes off. If send throws, the line that closes the record is
  // not reached, so the record stays unless the second callback ran.
  std::string signature;
  const TxReceipt receipt = SolanaSender::send(
      client, vault, *record, chain, withComputeBudget(instructions), reason, wait, stop,
      [&](const std::string& signed_, std::uint64_t lastValid) {
        signature = signed_;
        // From here only the node's refusal or its expiry makes it unsent.
        onRecord.ahead(signature, std::nullopt, lastValid);
      },
      [&] { (void)onRecord.unsent(signature); });
  onRecord.back(receipt.hash);  // its outcome came: it needs no record any more
  if (!receipt.success) {
    // It landed failed: sent all the same.
    throw WalletError::blocked("The Solana transaction failed (" + receipt.hash + ").");
  }
  // Reached only after a transaction that succeeded. The default refresh is an empty function, and
  // calling that would throw.
  if (refresh) refresh(chain);
  return receipt.hash;
}

std::string RelayExecution::execute(const Relay::Quote& quote, const platform::Uuid& walletID,
                                    const Context& context, const EvmCalls& evmCalls, const SolanaFor& solana,
                                    KeyVault& vault, const std::function<void(const Chain&)>& refresh,
                                    std::chrono::duration<double> wait, std::stop_token stop,
                                    const SendRecorder& onRecord) {
  std::string last;
  for (const auto& step : quote.steps) {
    if (const auto* evm = std::get_if<Relay::EvmStep>(&step)) {
      const auto& mainnets = Chain::mainnets();
      // The quote's id is signed and the chain's unsigned. Without the test for a negative id, -1
      // would be cast to 18446744073709551615 and compared as if it were a real id.
      const auto chain = std::find_if(mainnets.begin(), mainnets.end(), [&](const Chain& c) {
        return c.chainId && evm->chainID >= 0 && *c.chainId == static_cast<std::uint64_t>(evm->chainID);
      });
      if (chain == mainnets.end())
        throw WalletError::blocked("Unknown network " + std::to_string(evm->chainID));
      const auto hashes = evmCalls(*chain, evm->calls);
      // An EVM step that gives no hashes leaves the previous step's hash as the answer.
      if (!hashes.empty()) last = hashes.back();
    } else {
      const auto& instructions = std::get<Relay::SolanaStep>(step).instructions;
      last = executeSolana(walletID, Chain::solana(), instructions, solanaReason, context,
                           solana(Chain::solana()), vault, refresh, wait, stop, onRecord);
    }
  }
  return last;
}

}  // namespace brisel::wallet
