#pragma once

// How an approval's operation waits for the move it handed to the main executor: platform::awaitMain,
// with what a called-off wait may still say. The wait is called off when its owner stops (the app
// quits, the sheet that asked goes) while the move goes on without it; by then a transaction of the
// move may be on the network. One that is on the pending book under the move's review ends the wait
// as WalletError::pending under its hash, never as "Cancelled. Nothing was signed or sent.".
//
// An operation also tells its review when its move is on the network (core::handOverSink), through
// the senders' HandedOver hooks.

#include "core/records/HandOver.h"
#include "platform/MainActor.h"
#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/WalletError.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/TxReceipt.h"

#include <exception>
#include <future>

namespace brisel::wallet {

// The wait's end when it was called off: pending under the review's transaction on `book` (none: no
// book to ask), else the cancellation itself.
[[noreturn]] inline void calledOff(const PendingSends* book, const platform::Uuid& review) {
  std::optional<PendingSends::Entry> entry;
  try {
    if (book) entry = book->forReview(review);
  } catch (const std::exception&) {}
  if (entry) {
    const Chain* chain = Chain::withId(entry->chainID);
    throw WalletError::pending(entry->hash, chain ? chain->explorerTxURL(entry->hash) : std::nullopt);
  }
  throw platform::MainWaitCancelled();
}

// The review's sink as a sender hears it: each hash with its explorer link on `chain`. None outside
// a review (no sink).
inline HandedOver handedTo(const core::HandOverSink& sink, const Chain& chain) {
  if (!sink) return {};
  return [sink, chain](const std::string& hash) { sink(core::HandedOver{hash, chain.explorerTxURL(hash)}); };
}

template <class T>
T awaitMove(std::future<T>& answer, const PendingSends* book, const platform::Uuid& review,
            std::stop_token stop = platform::currentTaskStop()) {
  try {
    return platform::awaitMain(answer, stop);
  } catch (const platform::MainWaitCancelled&) {
    calledOff(book, review);
  }
}

}  // namespace brisel::wallet
