#pragma once

// The pending book's part in one broadcast, the same for every sender of the wallet: a transaction
// goes on the book under the hash the wallet computed before it leaves, so that a process that quits
// or dies during the broadcast leaves it to be settled by a later look-up and never sent again; one
// whose record can't be written does not go out; one that certainly stayed unsent (the node refused
// it, or nothing of the request went out: refusedUnsent), or whose outcome came, is taken off again.
// A broadcast that failed in any other way (stopped, timed out or cut off once it went out, its
// answer lost) keeps its record.
//
// A recorder may carry the move's booked spend (BookedSpend): it hears of each transaction handed to
// its broadcast (ahead) and of each that certainly stayed unsent after all (unsentAfter, unsent), so
// that the spend goes back only when none may have gone out.
//
// A caller may keep a record of its own alongside the book entry (the app's activity row of the
// transaction), under the same rule: written right after the book entry, before the broadcast, taken
// back only when the broadcast certainly stayed unsent. Its outcome reaches it through the book
// (PendingSends::Settled).
//
// Safe to use from any thread (the book has its own lock). A recorder made without a book records
// nothing on a book.

#include "wallet/service/BookedSpend.h"
#include "wallet/service/EvmSend.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SolanaSender.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace brisel::wallet {

class WalletError;

class SendRecorder {
 public:
  static constexpr const char* notRecordedText = "Couldn't put this send on record, so nothing was sent.";
  // How many blocks another party's node (an aggregator's, a site's) may run ahead of ours when it
  // picks a Solana transaction's blockhash.
  static constexpr std::uint64_t foreignLeadBlocks = 150;

  // The caller's own record beside the book entry; both run on the broadcasting thread. `ahead`
  // throws when its record can't be written: then the book entry goes again and nothing is sent.
  // `unsent` throws when its record can't be taken back: then the book entry stays too, and the
  // transaction counts as possibly sent until a look-up settles it.
  struct Alongside {
    std::function<void(const std::string& hash)> ahead;
    std::function<void(const std::string& hash)> unsent;
  };

  SendRecorder() = default;
  // `draft` is the entry every transaction of this sender is booked under: its chain, wallet, signer,
  // recipient (empty when it pays no address of the book), review and what it pays; each broadcast
  // fills in its hash, date, nonce or last valid height.
  SendRecorder(std::shared_ptr<PendingSends> book, PendingSends::Entry draft,
               std::function<platform::Date()> now = platform::Date::now);
  // For transactions that pay no address of the book (a contract call, a swap, a site's
  // transaction): signed by `signer` from the wallet on the chain.
  SendRecorder(std::shared_ptr<PendingSends> book, const std::string& chainID, const platform::Uuid& walletID,
               std::optional<std::string> signer, std::function<platform::Date()> now = platform::Date::now);

  explicit operator bool() const { return book_ != nullptr; }

  // The same recorder, keeping `alongside` beside each book entry.
  SendRecorder alongside(Alongside alongside) const;
  // The same recorder, telling `spend` of each transaction it puts on record and of each that then
  // certainly stayed unsent.
  SendRecorder spending(BookedSpend spend) const;

  // Puts the transaction on the book right before its broadcast, then the record alongside, and tells
  // the spend it is going out. Throws WalletError::blocked(notRecordedText + " (reason)") when either
  // can't be written (the book entry is taken back then): then nothing may be sent.
  void ahead(const std::string& hash, std::optional<std::uint64_t> nonce = std::nullopt,
             std::optional<std::uint64_t> lastValidBlockHeight = std::nullopt) const;
  // Takes the transaction off the book: it certainly stayed unsent, or its outcome came. A removal
  // that fails leaves it for the next look-up to settle. The record alongside stays.
  void back(const std::string& hash) const noexcept;
  // After the broadcast of `hash` failed with `error`: when that left it certainly unsent
  // (refusedUnsent), takes the record alongside back, takes it off the book and answers true;
  // otherwise (or when the record alongside can't be taken back) both stay on record as possibly
  // sent and the answer is false.
  bool unsentAfter(const std::string& hash, const std::exception& error) const noexcept;
  // The same for a transaction known to have stayed unsent by other proof (the node's refusal a
  // sender has read already, or a blockhash that expired with no trace of it): the record alongside
  // goes back, then the book entry, and the spend hears of it. False when the record alongside can't
  // be taken back (everything stays then).
  bool unsent(const std::string& hash) const noexcept;
  // Its outcome came (PendingSends::settle): `landed` when it landed and succeeded. A book that
  // can't be written now leaves it for the next look-up to settle.
  void settled(const std::string& hash, bool landed) const noexcept;
  // For a Solana transaction whose blockhash another party chose: the height to record past which
  // it can no longer land. Our node's newest blockhash ends its validity no earlier, give or take how
  // far that party's node runs ahead of ours, so the lead is added: the height can only come out
  // later than the true one. Nothing without a book; the node's errors pass through.
  std::optional<std::uint64_t> foreignLastValid(const SolanaClient& node, std::stop_token stop = {}) const;

  // The hooks the family senders call around their broadcast.
  EvmSend::PendingRecorder evmAhead() const;
  SolanaSender::PendingRecorder solanaAhead() const;
  std::function<void(const std::string& hash)> backHook() const;
  std::function<void(const std::string& hash)> unsentHook() const;

  // The refusal for a record that couldn't be written, naming the system's reason.
  static WalletError notRecorded(const std::exception& error);

 private:
  std::shared_ptr<PendingSends> book_;
  PendingSends::Entry draft_;
  std::function<platform::Date()> now_;
  Alongside alongside_;
  BookedSpend spend_;
};

}  // namespace brisel::wallet
