#pragma once

// The wallet's side of the providers injected into one open web page: the request router. The
// browser makes one per page it opens and keeps it while that page stays open; the web bridge hands
// it every request of the page's EVM and Solana providers through `handle`.
//
// It lives on the main executor: every method is called there and every completion runs there.
// Work that waits (a chain's node) runs on workers the router owns and comes back on the main
// executor; results that arrive after the router is gone are dropped.
//
// Every request that needs the user's consent goes through `ask`: at most `maxWaiting` requests per
// site inside it at once, one approval on screen at a time for the whole page, the rest waiting in
// the order they came. Whatever way a request leaves `ask` (approved, declined, the approval's own
// operation failed, never shown, its completion dropped), the turn passes on and the site's count
// goes down, exactly once.

#include "core/records/Approval.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/Chain.h"
#include "wallet/JSON.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/dapps/DappIntent.h"
#include "wallet/dapps/DappMessage.h"
#include "wallet/dapps/DappOrigin.h"
#include "wallet/dapps/DappPermissions.h"
#include "wallet/dapps/DappPresenter.h"
#include "wallet/dapps/DappRPCError.h"
#include "wallet/dapps/DappSentTransaction.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet {

class DappProvider {
 public:
  template <class T>
  using Outcome = WalletService::Outcome<T>;
  template <class T>
  using Completion = std::function<void(Outcome<T>&)>;
  // Sends an event to the page of an origin (set by the web bridge).
  using Emit = std::function<void(const DappOrigin& origin, const std::string& event, const JSON& payload)>;
  using Reply = std::function<void(DappAnswer answer)>;
  // USD prices by symbol for valuing requests; waits for the network, so it runs on a worker.
  using Prices = std::function<DappDecoder::Prices(std::stop_token stop)>;
  // Where each transaction a site has the wallet send goes on record (its activity row), beside its
  // pending-book entry and under the same rule (SendRecorder::Alongside): `ahead` right before its
  // broadcast, on the thread that broadcasts it, throwing when the record can't be written (then
  // nothing is sent); `unsent` when the broadcast certainly left it unsent, throwing when the record
  // can't be taken back (then it counts as possibly sent). Its outcome comes through the pending book
  // (PendingSends::Settled).
  struct SentRecord {
    std::function<void(const DappSentTransaction& sent)> ahead;
    std::function<void(const std::string& hash)> unsent;
  };

  struct Account {
    WalletRecord wallet;
    EVMAddress address;
  };

  // The opening block of every review: rows (label, value), passed checks and warnings.
  struct Header {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> checks;
    std::vector<std::string> warnings;
  };

  static constexpr int maxWaiting = 3;

  // Ethereum: the chain of a site that chose none.
  static const Chain& defaultChain() { return Chain::ethereum(); }
  // Every EVM chain of the table, in table order (the browser's chain menu).
  static std::vector<Chain> evmChains();
  // The methods forwarded to the chain's node unchanged, without a connection or approval.
  static const std::set<std::string>& readOnly();

  // `executor`, `service` and `sites` must outlive the router and every approval it hands out.
  DappProvider(platform::MainExecutor& executor, WalletService& service, DappPermissions& sites);
  ~DappProvider();
  DappProvider(const DappProvider&) = delete;
  DappProvider& operator=(const DappProvider&) = delete;

  // The single entry of the web bridge: answers `reply` once, on the main executor, with a result or
  // the page's error. Only https origins are answered; params that are an array are the parameter
  // list, null is none, anything else is a list of one.
  void handle(std::string method, JSON params, DappOrigin origin, Reply reply);
  // The page's error for what a handler threw: its own DappRPCError; 4001 for a cancelled wallet
  // password; a node's code and message; -32603 with the sentence for anything else.
  static DappRPCError answerFor(std::exception_ptr error);

  // The EVM chain the origin is on: its choice while this router lives, else its remembered site's,
  // else the default.
  Chain chain(const DappOrigin& origin) const;
  // The wallet and address the origin is connected to; none when its site is unknown, its wallet is
  // gone or the wallet's address is not the one remembered.
  std::optional<Account> account(const DappOrigin& origin) const;
  // Moves the origin to an EVM chain, remembers it for a connected site, and tells the page when the
  // chain changed.
  void switchChain(const DappOrigin& origin, const Chain& chain);
  // Tells the page of a disconnected site (its origin text) that its accounts are gone.
  void disconnected(const std::string& origin);
  // The account that signs for the origin; a named address must be that account. Marks the site as
  // used. Throws DappRPCError 4100.
  Account signer(const DappOrigin& origin, const std::optional<std::string>& named);

  // Admits, queues and presents one approval; `done` gets the text its operation returned, or
  // DappRPCError 4900 (no page shown), -32002 (too many waiting) or 4001 (anything not approved).
  void ask(core::Approval approval, const DappOrigin& origin, Completion<std::string> done);
  // Connects the origin to the selected wallet's EVM address after the user's approval (at once for
  // a connected site); the address in lower case.
  void connect(const DappOrigin& origin, Completion<std::string> done);
  // Connects the origin to the selected wallet's Solana key after the user's approval.
  void connectSolana(const DappOrigin& origin, Completion<SolanaPublicKey> done);
  // The review's opening block for a site, wallet, signing EVM address and chain.
  Header header(const DappOrigin& origin, const std::optional<WalletRecord>& wallet,
                const std::optional<EVMAddress>& address, const Chain& chain) const;

  const std::weak_ptr<DappPresenter>& presenter() const { return presenter_; }
  void setPresenter(std::weak_ptr<DappPresenter> presenter) { presenter_ = std::move(presenter); }
  const std::vector<std::string>& knownHosts() const { return knownHosts_; }
  void setKnownHosts(std::vector<std::string> hosts) { knownHosts_ = std::move(hosts); }
  const Emit& emit() const { return emit_; }
  void setEmit(Emit emit) { emit_ = std::move(emit); }
  // None: the wallet service's price feed.
  void setPrices(Prices prices) { prices_ = std::move(prices); }
  const SentRecord& sentRecord() const { return sentRecord_; }
  void setSentRecord(SentRecord record) { sentRecord_ = std::move(record); }
  // The record of `sent` (its hash filled in by the broadcast) as the pending book's recorder keeps
  // it; nothing without a sent record.
  SendRecorder::Alongside alongside(DappSentTransaction sent) const;

  // ---- Solana (DappProviderSolana.cpp) ----
  struct SolanaAccount {
    WalletRecord wallet;
    SolanaPublicKey key;
  };
  // The chain of a wallet-standard chain text (none: mainnet); DappRPCError 4100 for any other text.
  static Chain solanaChain(const std::optional<std::string>& text);
  // The wallet and key the origin is connected to for Solana; none when it isn't, or its wallet is
  // gone or no longer has that key.
  std::optional<SolanaAccount> solanaAccount(const DappOrigin& origin) const;
  // The same as a precondition of signing: DappRPCError 4100 when not connected. Marks the site used.
  SolanaAccount solanaSigner(const DappOrigin& origin);
  // Whether bytes a page calls a message read as a Solana transaction or message.
  static bool looksLikeTransaction(std::span<const std::uint8_t> bytes);
  // A failed simulation as the sentence a review shows.
  static std::string solanaSimError(const std::string& error, const std::vector<std::string>& logs);

  // The approval queue as it stands: requests of the origin inside `ask`, whether an approval is on
  // screen, and how many wait for their turn.
  int waiting(const DappOrigin& origin) const;
  bool busy() const { return busy_; }
  std::size_t queued() const { return queue_.size(); }

 private:
  struct Turn;
  void route(const std::string& method, const JSON::array_t& params, const DappOrigin& origin,
             Completion<JSON> done);
  void forward(const std::string& method, const JSON::array_t& params, const Chain& chain,
               Completion<JSON> done);
  void switchEthereumChain(const JSON::array_t& params, const DappOrigin& origin);
  void present(core::Approval approval, std::shared_ptr<Turn> turn);
  // "eth_sendTransaction" (DappProviderTransactions.cpp): answers the transaction hash.
  struct TransactionReview;
  void sendTransaction(const JSON::array_t& params, const DappOrigin& origin, Completion<std::string> done);
  DappTransactionRequest transactionRequest(const JSON::array_t& params, const DappOrigin& origin,
                                            std::optional<Account>& account, Chain& chain);
  void reviewTransaction(const std::shared_ptr<TransactionReview>& review);
  void continueReview(TransactionReview& review, const Completion<std::string>& done);
  // "personal_sign" and "eth_signTypedData_v4" (DappProviderSignatures.cpp): answer the signature.
  void personalSign(const JSON::array_t& params, const DappOrigin& origin, Completion<std::string> done);
  void signTypedData(const JSON::array_t& params, const DappOrigin& origin, Completion<std::string> done);
  // The approval of a signature: the review's header, then what the decoder read, then `check`.
  void askSignature(const DappOrigin& origin, const Account& account, const Chain& chain,
                    const DappIntent& intent, std::optional<std::string> check,
                    std::vector<std::string> extraWarnings,
                    std::function<void(WalletService&, Completion<std::string>)> sign,
                    Completion<std::string> done);
  // The "sol_" methods: `param` is the request's first parameter (an empty object when none).
  void solana(const std::string& method, const JSON& param, const DappOrigin& origin, Completion<JSON> done);
  // Signs (and, with `send`, broadcasts) a site's Solana transaction after its review; the signed
  // transaction in Base64, or the sent transaction's Base58 signature.
  void solanaTransaction(platform::Bytes bytes, std::optional<std::string> chain, bool send,
                         bool skipPreflight, const DappOrigin& origin, Completion<std::string> done);
  struct SolanaGathered;
  void solanaReview(std::shared_ptr<SolanaGathered> gathered, Completion<std::string> done);
  // "sol_signMessage": the 64 signature bytes of a message after its review; bytes that read as a
  // transaction are refused with a notice.
  void solanaSignMessage(platform::Bytes bytes, const DappOrigin& origin, Completion<platform::Bytes> done);
  // "sol_signIn": the sign-in text written from the page's fields for the selected wallet, reviewed
  // and signed; the site is then connected for Solana. The reply: account, signed message, signature.
  void solanaSignIn(JSON input, const DappOrigin& origin, Completion<JSON> done);
  // The two clean-up steps of a request leaving `ask`: the turn handed on, the count taken back.
  void release(const DappOrigin& origin);
  // `body` called only while this router lives.
  template <class T, class F>
  Completion<T> whileAlive(F body) const;

  platform::MainExecutor& executor_;
  WalletService& service_;
  DappPermissions& sites_;
  std::weak_ptr<DappPresenter> presenter_;
  std::vector<std::string> knownHosts_;
  Emit emit_;
  Prices prices_;
  SentRecord sentRecord_;
  std::map<DappOrigin, std::uint64_t> chains_;
  std::map<DappOrigin, int> waiting_;
  bool busy_ = false;
  std::deque<std::function<void()>> queue_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  DappPermissions::Observation observation_;
  platform::TaskGroup workers_;  // last: joined before anything they report to goes
};

template <class T, class F>
DappProvider::Completion<T> DappProvider::whileAlive(F body) const {
  return [life = std::weak_ptr<int>(life_), body = std::move(body)](Outcome<T>& outcome) mutable {
    if (!life.expired()) body(outcome);
  };
}

}  // namespace brisel::wallet
