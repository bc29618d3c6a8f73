#pragma once

// One look at a transaction on the pending book, on its chain, by what the chain itself can say:
// - EVM: its receipt; without one, the nonce it took. An account that has used that nonce for
//   another transaction means it can never land. An account still waiting at it, with a node that
//   doesn't know the transaction more than unknownToNodeAfter after it went on record, means it
//   never reached the node or was dropped: it is given up (a new send takes the same nonce, so at
//   most one of the two can ever be mined).
// - Solana: its signature's status, the history included; past its blockhash's last valid height
//   with no status, it can never land.
// - VESK: the chain's own query of the transaction; one the node doesn't know is given up as for
//   EVM, by its key's nonce.
// A look that fails, or can't be made, says nothing: the transaction stays pending. Nothing is ever
// signed or sent by a look.
//
// The pending book's refresh is made of these looks, one per entry on the entry's chain; the wallet
// service settles its books by each outcome (WalletService::settlePendingSends). It touches no state
// and may run on any thread; it waits for the network.

#include "platform/Date.h"
#include "wallet/Chain.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/service/PendingSends.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/vesk/VeskClient.h"

#include <chrono>
#include <optional>
#include <stop_token>

namespace brisel::wallet {

class PendingLookUp {
 public:
  // landed: it landed and succeeded; failed: it landed and failed, or can no longer land; unknown:
  // not yet, or the chain can't be asked.
  enum class Outcome { unknown, landed, failed };
  // The clients of the entry's chain; one of the other families is not used.
  struct Clients {
    const EVMClient* evm = nullptr;
    const SolanaClient* solana = nullptr;
    const VeskClient* vesk = nullptr;
  };

  // How long after it was put on record an EVM or VESK transaction the node doesn't know, whose
  // account or key still waits at its nonce, stays pending before it is given up as never received.
  static constexpr std::chrono::seconds unknownToNodeAfter{600};

  // The look at `entry` on `chain`. Without `now` nothing is given up for being unknown to the node.
  static Outcome look(const PendingSends::Entry& entry, const Chain& chain, const Clients& clients,
                      std::stop_token stop = {}, std::optional<platform::Date> now = std::nullopt);
};

}  // namespace brisel::wallet
