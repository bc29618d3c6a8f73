/*
 * Wraps a broadcast in bookkeeping: ahead runs before the transaction leaves, then unsentAfter,
 * unsent, back or settled runs once its fate is known. Steps before the broadcast throw, which
 * stops the send; those after it are noexcept and leave a failed change to a later look-up. The
 * hooks capture a copy of the recorder, so they may outlive the one that made them, while the book
 * itself is shared.
 */
#include "wallet/service/SendRecorder.h"

#include "platform/AtomicFile.h"
#include "wallet/WalletError.h"
#include "wallet/service/BroadcastFailure.h"

#include <limits>

namespace brisel::wallet {

SendRecorder::SendRecorder(std::shared_ptr<PendingSends> book, PendingSends::Entry draft,
                           std::function<platform::Date()> now)
    : book_(std::move(book)), draft_(std::move(draft)), now_(std::move(now)) {}

SendRecorder::SendRecorder(std::shared_ptr<PendingSends> book, const std::string& chainID,
                           const platform::Uuid& walletID, std::optional<std::string> signer,
                           std::function<platform::Date()> now)
    : SendRecorder(
          std::move(book),
          PendingSends::Entry{
              {}, chainID, walletID, "", std::nullopt, {}, std::move(signer), std::nullopt, std::nullopt},
          std::move(now)) {}

WalletError SendRecorder::notRecorded(const std::exception& error) {
  const auto* file = dynamic_cast<const platform::FileError*>(&error);
  return WalletError::blocked(std::string(notRecordedText) + " (" +
                              (file ? file->reason() : std::string(error.what())) + ")");
}

SendRecorder SendRecorder::alongside(Alongside alongside) const {
  SendRecorder out = *this;
  out.alongside_ = std::move(alongside);
  return out;
}

SendRecorder SendRecorder::spending(BookedSpend spend) const {
  SendRecorder out = *this;
  out.spend_ = std::move(spend);
  return out;
}

// The order matters: book entry, record alongside, then the spend. A nonce or height passed here
// replaces the draft's; one left out keeps it.
void SendRecorder::ahead(const std::string& hash, std::optional<std::uint64_t> nonce,
                         std::optional<std::uint64_t> lastValidBlockHeight) const {
  if (book_) {
    PendingSends::Entry entry = draft_;
    entry.hash = hash;
    entry.date = now_ ? now_() : platform::Date::now();
    if (nonce) entry.nonce = nonce;
    if (lastValidBlockHeight) entry.lastValidBlockHeight = lastValidBlockHeight;
    try {
      book_->add(entry);
    } catch (const std::exception& error) {
      throw notRecorded(error);
    }
  }
  if (alongside_.ahead) {
    try {
      alongside_.ahead(hash);
    } catch (const std::exception& error) {
      // Taken back before the throw, since nothing will be sent under this hash. The spend hasn't
      // been told yet, so it needs no undoing.
      back(hash);
      throw notRecorded(error);
    }
  }
  // Reached only once both records stand, and also without a book, so a booked spend is told
  // either way.
  spend_.sending();
}

void SendRecorder::back(const std::string& hash) const noexcept {
  if (!book_) return;
  try {
    book_->remove(hash);
  } catch (const std::exception&) {}  // left for the next look-up to settle
}

// A failure that may have come after the node took the transaction stops at the first test and
// changes no record.
bool SendRecorder::unsentAfter(const std::string& hash, const std::exception& error) const noexcept {
  return refusedUnsent(error) && unsent(hash);
}

// The record alongside goes first because it alone can veto: if it throws, the book entry and the
// spend are still untouched. A failed book removal is swallowed by back and still answers true.
bool SendRecorder::unsent(const std::string& hash) const noexcept {
  if (alongside_.unsent) {
    try {
      alongside_.unsent(hash);
    } catch (const std::exception&) {
      // Its record stays, and so does its book entry: the next look-up settles both, and the
      // transaction is treated as possibly sent meanwhile, which only errs on the safe side.
      return false;
    }
  }
  back(hash);
  spend_.unsent();
  return true;
}

void SendRecorder::settled(const std::string& hash, bool landed) const noexcept {
  if (!book_) return;
  try {
    book_->settle(hash, landed);
  } catch (const std::exception&) {}  // left for the next look-up to settle
}

// With our newest blockhash valid to height 1000 this gives 1150; a sum past 64 bits stays at the
// maximum. Without a book the node isn't asked.
std::optional<std::uint64_t> SendRecorder::foreignLastValid(const SolanaClient& node,
                                                            std::stop_token stop) const {
  if (!book_) return std::nullopt;
  const std::uint64_t own = node.latestBlockhash(stop).lastValidBlockHeight;
  // Never wrapped round to an early height.
  return own > std::numeric_limits<std::uint64_t>::max() - foreignLeadBlocks
             ? std::numeric_limits<std::uint64_t>::max()
             : own + foreignLeadBlocks;
}

EvmSend::PendingRecorder SendRecorder::evmAhead() const {
  // A booked spend alone is reason enough for a hook, as ahead reports to it too.
  if (!book_ && !spend_.booked()) return {};
  return [recorder = *this](const std::string& hash, std::uint64_t nonce) { recorder.ahead(hash, nonce); };
}

SolanaSender::PendingRecorder SendRecorder::solanaAhead() const {
  if (!book_ && !spend_.booked()) return {};
  return [recorder = *this](const std::string& signature, std::uint64_t lastValid) {
    recorder.ahead(signature, std::nullopt, lastValid);
  };
}

// The answer can be dropped: when it is false, the records have simply stayed in place.
std::function<void(const std::string&)> SendRecorder::unsentHook() const {
  return [recorder = *this](const std::string& hash) { (void)recorder.unsent(hash); };
}

std::function<void(const std::string&)> SendRecorder::backHook() const {
  if (!book_) return {};
  return [recorder = *this](const std::string& hash) { recorder.back(hash); };
}

}  // namespace brisel::wallet
