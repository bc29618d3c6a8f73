#pragma once

// Compiles a prepared Solana instruction list with a fresh blockhash, signs it inside the key vault,
// checks what was signed, broadcasts it and waits for its confirmation. The send-execution path calls
// it for every prepared Solana send and records the outcome in the books.

#include "wallet/Chain.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/TxReceipt.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaInstruction.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <stop_token>
#include <string_view>
#include <vector>

namespace brisel::wallet {

class SolanaSender {
 public:
  static constexpr std::chrono::seconds kConfirmationWait{90};
  static constexpr const char* selfCheckText = "Signed transaction failed its self-check. Nothing was sent.";
  static constexpr const char* expiredText = "The transaction expired before it landed. Nothing was sent.";

  // The receipt of a confirmed send (success false when it landed with an error). Throws
  // WalletError::blocked when the self-check fails (nothing is sent), WalletError::pending with the
  // signature when the wait ends by time-out while the blockhash is still valid (or its height cannot
  // be read) or by a stop once the broadcast may have gone out, WalletError::blocked(expiredText) when it has expired and the transaction did not land, and the vault's, the reads' and the broadcast's errors.
  // `pending` hears the signature and its blockhash's last valid block height right before the
  // broadcast, so that a later look can settle it whatever happens to this process; `unsent` hears
  // when it turned out that nothing went out (the node refused it, or it expired without landing);
  // `handed` hears the signature once the broadcast may have gone out, before the wait.
  using PendingRecorder =
      std::function<void(const std::string& signature, std::uint64_t lastValidBlockHeight)>;
  static TxReceipt send(const SolanaClient& client, KeyVault& vault, const WalletRecord& record,
                        const Chain& chain, const std::vector<SolanaInstruction>& instructions,
                        std::string_view reason, std::chrono::duration<double> wait = kConfirmationWait,
                        std::stop_token stop = {}, const PendingRecorder& pending = {},
                        const std::function<void()>& unsent = {}, const HandedOver& handed = {});
};

}  // namespace brisel::wallet
