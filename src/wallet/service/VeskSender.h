#pragma once

// Signs one VESK transaction from a wallet's implicit account inside the key vault, checks what was
// signed, broadcasts it and waits for its optimistic execution. The send-execution path calls it for
// every prepared VESK send.

#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/TxReceipt.h"
#include "wallet/vesk/VeskAction.h"
#include "wallet/vesk/VeskClient.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

class VeskSender {
 public:
  static constexpr const char* selfCheckText = "Signed transaction failed its self-check. Nothing was sent.";

  // Throws WalletError::blocked without a VESK account, WalletError::invalidKey for an account that is
  // not implicit (before any network call), the reads' and the vault's errors, WalletError::blocked
  // when the self-check or the chain fails the transaction, and WalletError::pending when the
  // broadcast's outcome is unknown (no execution status in the answer, or no answer in time).
  //
  // `pending` hears the transaction's hash and nonce right before the broadcast, so that a later look
  // can settle it whatever happens to this process; `unsent` hears when the node or the chain turned
  // it away (it certainly stayed unsent), and `failed` when it executed and failed: either way its
  // outcome is known, so that record can be taken back.
  using PendingRecorder = std::function<void(const std::string& hash, std::uint64_t nonce)>;
  static TxReceipt send(const VeskClient& client, KeyVault& vault, const WalletRecord& record,
                        const std::string& receiver, const std::vector<VeskAction>& actions,
                        std::string_view reason, std::stop_token stop = {},
                        const PendingRecorder& pending = {}, const std::function<void()>& unsent = {},
                        const std::function<void()>& failed = {});
};

}  // namespace brisel::wallet
