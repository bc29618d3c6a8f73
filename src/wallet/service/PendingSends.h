#pragma once

// The sends that may have reached a chain but whose outcome is not known yet: the broadcast's answer
// was lost or named another transaction, or no receipt came in time. Each stays here, under the hash
// the wallet computed itself, until a look-up on the chain settles it (a receipt, a confirmation, an
// execution status, or proof that it can no longer land). A pending send is never signed again.
//
// Kept in the user defaults like the other books, so a send still pending when the app quits is
// settled at a later start.

#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brisel::wallet {

class PendingSends {
 public:
  struct Entry {
    std::string hash;  // the transaction hash or signature, as the wallet computed it
    std::string chainID;
    platform::Uuid walletID;
    std::string recipient;             // paid when it lands (empty for a site's transaction)
    std::optional<std::string> label;  // the address book's label for the recipient
    platform::Date date;
    // What a look-up needs to tell "not yet" from "never": the address or account that signed it,
    // the EVM nonce it took (a chain that has moved past that nonce without it means it can't land),
    // the Solana blockhash's last valid block height.
    std::optional<std::string> signer;
    std::optional<std::uint64_t> nonce;
    std::optional<std::uint64_t> lastValidBlockHeight;
    // The review the send was approved on, so that no later start carries it out again.
    std::optional<platform::Uuid> review = std::nullopt;
    // What it pays (PreparedSend::pays), so that nothing pays it again while it may still land.
    std::optional<std::string> pays = std::nullopt;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr const char* key = "brisel.wallet.pendingSends";

  // Hears the outcome of an entry that settle() takes off the book: `landed` true when the
  // transaction landed and succeeded, false when it failed on chain or can no longer land. Called on
  // the settling thread before the entry goes; one that throws keeps the entry on the book for the
  // next look-up, so what it keeps in step with the book never misses an outcome.
  using Settled = std::function<void(const std::string& hash, bool landed)>;
  // Hears that the book changed (an entry went on it or off it), on the thread that changed it, right
  // after the change. It must not block, nor add or take off listeners.
  using Changed = std::function<void()>;

  explicit PendingSends(std::shared_ptr<platform::UserDefaults> defaults);

  std::vector<Entry> entries() const;
  bool contains(const std::string& hash) const;
  bool containsReview(const platform::Uuid& review) const;
  // The first entry of a transaction approved on `review`.
  std::optional<Entry> forReview(const platform::Uuid& review) const;
  bool containsPays(const std::string& pays) const;
  // Adds the entry, replacing one with the same hash.
  void add(const Entry& entry);
  void remove(const std::string& hash);
  // Drops every entry of a wallet (when the wallet is removed).
  void remove(const platform::Uuid& wallet);
  // Takes the entry of `hash` off the book because its outcome came: first `books` (what the outcome
  // changes in the books kept beside this one: a payment, the send log), then the listener, then the
  // entry goes. Outcomes are settled one at a time, and only while the entry is on the book, so that
  // of two that see the same outcome (a sender's own wait and a look-up) only the first changes
  // anything: false for the other. Throws what `books`, the listener or the book throws; the entry
  // then stays.
  bool settle(const std::string& hash, bool landed, const std::function<void()>& books = {});
  // Replaces the listener (none: nobody hears). Once this returns, the one it replaced is never
  // called again.
  void setSettled(Settled settled);
  // Adds a listener of the book's changes; its number takes it off again. Once unlisten returns, the
  // listener is never called again.
  std::uint64_t listen(Changed changed);
  void unlisten(std::uint64_t id);

 private:
  void tell();
  // Drops the entries `drop` picks, and tells the listeners when any went.
  void removeWhere(const std::function<bool(const Entry&)>& drop);

  std::shared_ptr<platform::UserDefaults> defaults_;
  mutable std::mutex lock_;
  // Held while the listener runs: outcomes are told one at a time, and a replaced listener has
  // returned before setSettled does.
  std::mutex settledLock_;
  Settled settled_;
  // Held while the listeners run, for the same reason.
  std::mutex changedLock_;
  std::vector<std::pair<std::uint64_t, Changed>> changed_;
  std::uint64_t nextListener_ = 0;
};

void to_json(nlohmann::json& j, const PendingSends::Entry& entry);
void from_json(const nlohmann::json& j, PendingSends::Entry& entry);

}  // namespace brisel::wallet
