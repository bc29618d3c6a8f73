#pragma once

// The wallet's one observable model: the wallet list and the selection (read from the key vault),
// two switches, the last balances per chain, one RPC client per chain, and the books it was built
// over. It offers the wallet lifecycle (create, import, back up, rename, delete, export the phrase)
// and the "Whitelist only" gate of send preparation. The VESK client joins the clients with the VESK
// account operations.
//
// It lives on the main executor: every method is called there and every observer runs there. Work
// that may wait for the person at the computer (choosing or typing the wallet password) runs on a
// worker the service owns, and its completion comes back on the main executor. The service persists
// nothing of its own: the list comes from the vault, the selection and the switches start afresh at
// every launch, and the books keep themselves.

#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/Observable.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "platform/crypto/SecretBytes.h"
#include "wallet/Chain.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/intents/Drovo.h"
#include "wallet/intents/IntentsLedger.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsQuoteRequest.h"
#include "wallet/intents/IntentsSwapState.h"
#include "wallet/intents/IntentsToken.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"
#include "wallet/rpc/RpcTransport.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/PendingLookUp.h"
#include "wallet/service/PendingPoll.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SendRecorder.h"
#include "core/records/Approval.h"
#include "wallet/service/Balance.h"
#include "wallet/service/DappTransaction.h"
#include "wallet/evm/EIP712.h"
#include "wallet/service/BatchPlan.h"
#include "wallet/service/BookedSpend.h"
#include "wallet/service/EvmSend.h"
#include "wallet/service/PreparedSend.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/SendLog.h"
#include "wallet/service/SpendLimit.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/service/SpendPrices.h"
#include "wallet/service/SpendRule.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaWireTransaction.h"
#include "wallet/vesk/VeskAction.h"
#include "wallet/vesk/VeskClient.h"

#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace brisel::wallet {

class WalletService {
 public:
  // The result of an operation that ran off the main executor: its value, or the error it threw.
  template <class T>
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    // The value, or the operation's exception rethrown.
    T& get() {
      if (error) std::rethrow_exception(error);
      return *value;
    }
  };
  template <class T>
  using Completion = std::function<void(Outcome<T>&)>;

  struct Account {
    Chain chain;
    std::string address;  // empty for VESK when the wallet has no account yet
    friend bool operator==(const Account&, const Account&) = default;
  };

  struct CreatedWallet {
    WalletRecord record;
    SecretBytes phrase;  // UTF-8, for the backup screen
  };

  using BalanceMap = std::map<std::string, std::vector<Balance>>;

  // Built into the program: sends on main networks are possible. The switch the send paths check at
  // run time is allowMainnetSends.
  static constexpr bool mainnetSendsEnabled = true;
  // The "Whitelist only" switch of the wallet screens.
  static constexpr const char* whitelistOnlyKey = "brisel.wallet.whitelistOnly";
  // How long a newly saved, never paid address waits under "Whitelist only".
  static constexpr double whitelistHold = 86400;
  static constexpr const char* exportReason = "Show your recovery phrase";
  static constexpr const char* removeReason = "Remove this wallet from this computer";

  // Reads the vault's list and selects its first wallet. `defaults` holds the assistant cap and the
  // "Whitelist only" switch; `rpc` carries every chain client's requests; `now` is the clock of the
  // whitelist hold.
  WalletService(platform::MainExecutor& executor, std::shared_ptr<KeyVault> vault,
                std::shared_ptr<AddressBook> addressBook, std::shared_ptr<SpendLimit> spendLimit,
                std::shared_ptr<SendLog> sendLog, std::shared_ptr<platform::UserDefaults> defaults,
                std::shared_ptr<RpcTransport> rpc, std::function<platform::Date()> now = platform::Date::now);
  // Waits for the workers still running (a password prompt the app has not closed holds this up).
  ~WalletService();
  WalletService(const WalletService&) = delete;
  WalletService& operator=(const WalletService&) = delete;

  KeyVault& vault() const { return *vault_; }
  const std::shared_ptr<AddressBook>& addressBook() const { return addressBook_; }
  const std::shared_ptr<SpendLimit>& spendLimit() const { return spendLimit_; }
  const std::shared_ptr<SendLog>& sendLog() const { return sendLog_; }
  // Sends whose outcome is not known yet (kept in the same settings as the books).
  const std::shared_ptr<PendingSends>& pendingSends() const { return pending_; }

  // Observable state: read with get(), observe with connect(); notified only on real changes.
  const platform::Observable<std::vector<WalletRecord>>& wallets() const { return wallets_; }
  const platform::Observable<std::optional<platform::Uuid>>& selectedWalletID() const {
    return selectedWalletID_;
  }
  const platform::Observable<bool>& showTestnets() const { return showTestnets_; }
  const platform::Observable<bool>& allowMainnetSends() const { return allowMainnetSends_; }
  const platform::Observable<BalanceMap>& balancesByChain() const { return balancesByChain_; }
  // Per chain id, the wallet its list in balancesByChain was read for (written just before the list).
  const platform::Observable<std::map<std::string, platform::Uuid>>& balanceOwners() const {
    return balanceOwners_;
  }
  const platform::Observable<bool>& refreshing() const { return refreshing_; }
  const platform::Observable<std::optional<std::string>>& lastError() const { return lastError_; }

  // Any holder may change these. Selecting another wallet keeps each chain's last balances until a
  // read for the new one replaces them; balancesReadFor tells whose they are meanwhile.
  void setSelectedWalletID(std::optional<platform::Uuid> id);
  void setShowTestnets(bool on) { showTestnets_.set(on); }
  void setAllowMainnetSends(bool on) { allowMainnetSends_.set(on); }
  // The balance refresh's writes.
  void setRefreshing(bool on) { refreshing_.set(on); }
  void setLastError(std::optional<std::string> text) { lastError_.set(std::move(text)); }
  // Stores a chain's balances read for `wallet`, replacing that chain's last list whoever it was read
  // for: a read begun before the selection moved still lands, marked with its own wallet.
  void publishBalances(const platform::Uuid& wallet, const std::string& chainID,
                       std::vector<Balance> balances);

  // Every chain row, or the main networks alone when testnets are hidden.
  const std::vector<Chain>& chains() const;
  const Chain& defaultSendChain() const { return Chain::base(); }
  // The selected wallet, or the first one when the selected id is not in the list.
  std::optional<WalletRecord> selected() const;
  std::vector<Account> accounts() const;
  // The selected wallet's address for the chain's family; none only without a selected wallet.
  std::optional<std::string> address(const Chain& chain) const;
  std::vector<Balance> balances(const Chain& chain) const;
  // The wallet the chain's list in balancesByChain was read for; none while the chain has none.
  std::optional<platform::Uuid> balancesReadFor(const Chain& chain) const;

  // The chain's client, made on first use and kept for the service's life (keyed by the row's id),
  // on the chain's endpoint setting (Chain::rpcEndpoint).
  std::shared_ptr<EVMClient> evm(const Chain& chain);
  std::shared_ptr<SolanaClient> sol(const Chain& chain);
  // The one VESK client, on the VESK row's endpoint unless another was set.
  const std::shared_ptr<VeskClient>& veskClient() const { return veskClient_; }
  // The endpoint the chain's client uses.
  std::string endpoint(const Chain& chain) const;
  void setVeskClient(std::shared_ptr<VeskClient> client) { veskClient_ = std::move(client); }

  // A policy over this service's limit, book and settings.
  SpendPolicy policy() const { return SpendPolicy(spendLimit_, addressBook_, defaults_); }

  // Reads the vault's list again; selects `select` when given (whether or not it is listed), else
  // keeps the selection when it is still listed, else takes the first wallet.
  void reload(std::optional<platform::Uuid> select = std::nullopt);

  // Lifecycle. The asynchronous ones run the vault's part on a worker (the vault may ask the person to
  // choose or type the wallet password) and call `done` on the main executor with the vault's result
  // or its error unchanged; on success the list is read again and the new wallet selected, unless the
  // person selected another wallet meanwhile. On failure nothing changes.
  void createWallet(std::string name, int words, Completion<WalletRecord> done);
  void createWalletWithPhrase(std::string name, int words, Completion<CreatedWallet> done);
  void importWallet(SecretBytes phrase, std::string name, Completion<WalletRecord> done);
  // Opens the sealed secret behind the wallet password ("Show your recovery phrase"); changes
  // nothing.
  void exportPhrase(platform::Uuid id, Completion<SecretBytes> done);
  // Removes the sealed secret and the record, then the wallet's send-log and pending entries. Throws the vault's
  // error, and then nothing else changes.
  void deleteWallet(const platform::Uuid& id);
  // The same once the wallet's key has been opened with the wallet password ("Remove this wallet"), on
  // a worker; a cancel or a wrong password fails and deletes nothing.
  void removeWallet(const platform::Uuid& id, Completion<bool> done);
  // Marks the wallet backed up and selects it; an unknown id changes nothing in the vault.
  void markBackedUp(const platform::Uuid& id);
  void renameWallet(const platform::Uuid& id, const std::string& name);

  // The "Whitelist only" gate: the sentence that forbids paying `to` on `chain`, or none.
  std::optional<std::string> whitelistBlock(const Chain& chain, const std::string& to) const;

  // Balances. refreshBalances reads the selected wallet on `chains` (none: chains()), one worker per
  // chain, and publishes each chain's list as it arrives; a chain that fails keeps its previous list
  // and is named in lastError. `done` runs on the main executor when every chain has reported.
  void refreshBalances(std::optional<std::vector<Chain>> chains = std::nullopt,
                       std::function<void()> done = {});
  struct FetchedBalances {
    BalanceMap balances;
    std::vector<Chain> failed;  // in the order their failures arrived
  };
  // Any wallet's balances, handed to `done` without touching the observable state.
  void fetchBalances(const WalletRecord& wallet, const std::vector<Chain>& chains,
                     Completion<FetchedBalances> done);
  // One chain's list: the native coin, then each token of `tokens`. Uses only the client of the chain's
  // family; without it the list is empty. May run on any thread.
  static std::vector<Balance> fetchBalances(const Chain& chain, const std::string& address,
                                            const std::vector<Token>& tokens, const EVMClient* evm,
                                            const SolanaClient* solana, const VeskClient* vesk = nullptr,
                                            std::stop_token stop = {});

  // Sends. prepareSend builds the review of sending `value` base units of `token` (none: the native
  // coin) to `to` from the wallet `walletID` (none or unknown: the selected wallet). Errors that keep a
  // review from being built come back as the outcome's error.
  void prepareSend(std::optional<platform::Uuid> walletID, const Chain& chain, const std::string& to,
                   UInt128 value, const std::optional<Token>& token, Completion<PreparedSend> done);
  // The same, marked with who asked for it (the forms without an origin are the user's).
  void prepareSend(std::optional<platform::Uuid> walletID, const Chain& chain, const std::string& to,
                   UInt128 value, const std::optional<Token>& token, ActionOrigin origin,
                   Completion<PreparedSend> done);
  // The same from an amount text at the asset's decimals and a token symbol (none, or the chain's
  // native symbol: the coin). The chain defaults to Base.
  void prepareSend(std::optional<Chain> chain, const std::string& to, const std::string& amount,
                   const std::optional<std::string>& symbol, Completion<PreparedSend> done);
  void prepareSend(std::optional<Chain> chain, const std::string& to, const std::string& amount,
                   const std::optional<std::string>& symbol, ActionOrigin origin,
                   Completion<PreparedSend> done);
  // Carries an approved send out and records it. A review is carried out at most once; before
  // anything is signed its recipient is checked against "Whitelist only" again, and its dollar value
  // goes under the spend rule (bookSpend): checked against what is left now and booked before it
  // leaves, so two reviews built against the same room can't both pass, and taken back only when the
  // send certainly stayed unsent. A send the assistant prepared is held to the assistant's per-move
  // cap as it stands now, and needs a price of now. Sends of one wallet on one chain go out one at a
  // time.
  // `handed` hears the send's hash once its transaction is on the network and only its block is
  // waited for (on the sending thread).
  void execute(const PreparedSend& send, Completion<TxReceipt> done, HandedOver handed = {});
  // The review card of a send; its operation runs execute and answers the hash, and tells its review
  // when the send is on the network (core::handOverSink). Throws WalletError::blocked when a check
  // fails.
  core::Approval approval(const PreparedSend& send);

  // Looks up each pending send on `chains` (none: chains()) once, by the hash it was booked under, and
  // settles the books: one that landed becomes a payment to its recipient, one that failed or can no
  // longer land leaves the send log; either way it leaves the pending list. Nothing is ever signed
  // again. The balance refresh runs this for the chains it reads. `done` runs on the main executor
  // when every look-up has finished.
  void settlePendingSends(std::optional<std::vector<Chain>> chains = std::nullopt,
                          std::function<void()> done = {});
  // The pending book's own poll (PendingPoll): rounds of settlePendingSends over `chains` (none:
  // every row of the table) on this service's executor while the book holds a transaction. Started
  // by the service's owner when the app runs, and stopped by it when the app quits (after the
  // waiting prompts were cancelled); the service stops it first when it goes. Starting again while
  // it runs changes nothing.
  void startPendingPoll(std::optional<std::vector<Chain>> chains = std::nullopt,
                        PendingPoll::Timing timing = {});
  void stopPendingPoll();
  const PendingPoll* pendingPoll() const { return poll_.get(); }
  // Looks the transaction `hash` up once on `chain` (EVM or Solana): true when it landed, false when
  // it landed and failed, none while the chain doesn't know it or can't be asked.
  void transactionOutcome(const Chain& chain, const std::string& hash, Completion<std::optional<bool>> done);

  // Batch sends: one asset on one EVM chain to up to batchMax recipients, under one review and one
  // unlock (WalletServiceBatch.cpp).
  static constexpr std::size_t batchMax = 200;
  static bool batchSupported(const Chain& chain) { return chain.kind == ChainKind::evm; }
  // Plans sending `symbol` (the chain's native symbol: the coin) to `recipients` from the wallet
  // `walletID` (none or unknown: the selected wallet): every row judged, the total, the fee, one
  // simulated transfer, the balances and the spending policy. Reads the chain only. Errors that keep a
  // plan from being made come back as the outcome's error; every other finding is inside the plan.
  void planBatch(std::optional<platform::Uuid> walletID, const Chain& chain, const std::string& symbol,
                 std::vector<BatchRecipient> recipients, ActionOrigin origin,
                 std::optional<std::string> source, bool fromPicture, Completion<BatchPlan> done);
  // The same with the asset already looked up (none: the native coin).
  void planBatch(std::optional<platform::Uuid> walletID, const Chain& chain,
                 const std::optional<Token>& asset, std::vector<BatchRecipient> recipients,
                 ActionOrigin origin, std::optional<std::string> source, bool fromPicture,
                 Completion<BatchPlan> done);
  // Sends the plan's ready and failed rows: every transfer built, signed under one unlock and checked
  // before the first broadcast, then broadcast one after another, each awaited before the next.
  // `update` gets each changed row on the main executor, in order. A stored plan is outside input:
  // before the unlock its rows (own address, repeats, "Whitelist only") and the spending policy are
  // judged again as they stand now. Rows already sent whose outcome is unknown are looked up by their
  // own hash first and never signed again while they may still land. `done` gets true once every built
  // row went out and was settled, or the error that stopped the run.
  void runBatch(const BatchPlan& plan, std::function<void(const BatchRow&)> update, Completion<bool> done);
  // The same over `network`, the caller's row of the plan's chain (its own endpoints); a row of
  // another chain is refused.
  void runBatch(const BatchPlan& plan, const Chain& network, std::function<void(const BatchRow&)> update,
                Completion<bool> done);
  // Looks up once, by its own hash, each row left sent (its receipt timed out) and reports the rows
  // that landed as confirmed and those that can no longer land as failed; rows still unknown stay as
  // they are. Nothing is signed. `network` as for runBatch (none: the table's chain).
  void lookUpBatch(const BatchPlan& plan, std::optional<Chain> network,
                   std::function<void(const BatchRow&)> update, Completion<bool> done);
  // The same on a chain and token already looked up (the plan's chain id and token address must name
  // them).
  void runBatch(const BatchPlan& plan, const Chain& chain, const std::optional<Token>& token,
                std::function<void(const BatchRow&)> update, Completion<bool> done);

  // VESK accounts. addVeskAccount gives the wallet its implicit VESK account behind the wallet
  // password ("Add a VESK account to this wallet"), reads the list again keeping the selection, starts
  // a refresh of the VESK chain and hands over the account id. veskAccountState reads an account
  // (none: the chain does not know it). executeVesk signs and sends `actions` to `receiver` from the
  // wallet's account, unlocking with `reason`, and hands over the transaction hash; it is the caller's
  // part to have had the move reviewed.
  void addVeskAccount(const platform::Uuid& walletID, Completion<std::string> done);
  void veskAccountState(const std::string& account, Completion<std::optional<VeskClient::AccountState>> done);
  void executeVesk(const platform::Uuid& walletID, const std::string& receiver,
                   std::vector<VeskAction> actions, const std::string& reason, Completion<std::string> done);

  // Where prices come from (none: no prices, so only stablecoins have a dollar value).
  void setPriceFeed(std::shared_ptr<PriceFeed> feed) { priceFeed_ = std::move(feed); }
  const std::shared_ptr<PriceFeed>& priceFeed() const { return priceFeed_; }
  // Prices as the daily limit counts a move: the feed's now, else the last one seen for the asset
  // (kept with the spend ledger). For a worker to use.
  SpendPrices spendPrices() const { return SpendPrices(priceFeed_, spendLimit_, now_); }
  // How long a broadcast waits for its receipt.
  void setReceiptWait(EvmSend::Wait wait) { receiptWait_ = wait; }
  // How long a Solana send (a swap's too) waits for its confirmation.
  void setConfirmationWait(std::chrono::duration<double> wait) { confirmationWait_ = wait; }
  std::chrono::duration<double> confirmationWait() const { return confirmationWait_; }

  // Texts of sending.
  static constexpr const char* noWalletText = "Create or import a wallet first.";
  // The lock that everything sending from `wallet` on `chain` holds while it takes a nonce and sends
  // (the service's own sends and other senders of the same wallet alike), so two never share one.
  std::shared_ptr<std::mutex> sendLock(const platform::Uuid& wallet, const std::string& chainID);
  // The daily limit's one rule (SpendRule::book), for every move that leaves the wallet: checks the
  // review once and against what is left of the limit now, and books the review's dollars before any
  // of its transactions leaves, under the lock the sends take. Throws WalletError::blocked
  // (reviewUsedText, the over-limit sentence, or spendNotRecordedText + " (reason)"): then nothing may
  // be sent. No dollars above 0 book nothing. The sender tells the booking (or the SendRecorder
  // carrying it) what came of each transaction. Safe from any thread.
  BookedSpend bookSpend(const ReviewedSpend& spend);
  // The same rule as an object, for a sender that books from a worker long after it had the service
  // at hand (an approval's operation): it lives as long as any holder, beyond the service.
  std::shared_ptr<SpendRule> spendRule() const { return spendRule_; }
  // Why the assistant may not make this send as its per-move cap stands in `policy`, or none: one it
  // prepared moves nothing without a price of now (an older one counts toward the limit only) and
  // nothing above the cap. Asked when the assistant's review is built and again at its approval.
  static std::optional<std::string> agentCapBlock(const PreparedSend& send, const SpendPolicy& policy);

  static constexpr const char* hazardText = "Blocked by the hazard scan.";
  static constexpr const char* mainnetOffText = "Mainnet sends are off during the beta.";
  static constexpr const char* walletGoneText = "That wallet is gone.";
  static constexpr const char* reviewUsedText = SpendRule::reviewUsedText;
  static constexpr const char* spendNotRecordedText = SpendRule::spendNotRecordedText;
  static constexpr const char* sendNotRecordedText = SendRecorder::notRecordedText;
  static constexpr const char* paidAlreadyText = "This payment was already sent.";
  // How long after it was put on record an EVM or VESK send the node doesn't know, whose account or
  // key still waits at its nonce, stays pending before it is given up as never received.
  static constexpr std::chrono::seconds unknownToNodeAfter = PendingLookUp::unknownToNodeAfter;
  static constexpr const char* veskMainnetOffText = "Mainnet transactions are off in this build.";
  static constexpr const char* agentNoPriceText =
      "The assistant can't send tokens without a price. Open Send yourself.";

  // Texts of the gate.
  static constexpr const char* notSavedText =
      "Whitelist only is on and this address isn't saved. Save it first, or turn off Whitelist only.";
  static constexpr const char* holdSuffix = " unlocks 24 hours after it was saved. Whitelist only is on.";

  // VESK Intents swaps (WalletServiceIntents.cpp). A swap is quoted for a wallet, its deposit is an
  // ordinary reviewed send to the quote's one-time address, and once paid it is tracked in the
  // intents ledger until Drovo reports a final status.
  static constexpr const char* amountNotAskedText =
      "This quote doesn't take the amount you asked to swap. Nothing was sent. Get a new quote.";
  struct IntentsDeposit {
    PreparedSend send;
    PolicyVerdict verdict;
  };
  // The one ledger of tracked swaps, over this service's settings.
  IntentsLedger& intentsLedger() const { return *intentsLedger_; }
  // The wallet's own receiving address at `place` (none for Bitcoin, and for a VESK chain without an
  // account); the wallet is `walletID`, else the selected one.
  std::optional<std::string> ownAddress(const IntentsPlace& place,
                                        std::optional<platform::Uuid> walletID) const;
  // The quote request for sending `amount` base units of `fromToken` (none: the native coin) on
  // `from` to `toSymbol` at `to`. `recipient` none receives at the wallet's own address; a given one
  // must be an address of the destination. Throws WalletError::blocked with the reason.
  IntentsQuoteRequest intentsRequest(std::optional<platform::Uuid> walletID, const Chain& from,
                                     const std::optional<Token>& fromToken, const IntentsPlace& to,
                                     const std::string& toSymbol, UInt128 amount,
                                     const std::optional<std::string>& recipient, bool dry,
                                     std::int64_t slippageBps, bool confidential,
                                     const std::vector<IntentsToken>& tokens) const;
  // The review of paying a live quote's deposit, with the policy's verdict. The deposit is valued at
  // the larger of the local price and the quote's figure, and that value counts toward the daily
  // limit when it is carried out. A quote whose signature did not check out gives a review that can't
  // be approved.
  void prepareIntentsDeposit(std::optional<platform::Uuid> walletID, const Chain& from,
                             const std::optional<Token>& fromToken, const IntentsQuote& quote,
                             const std::optional<SpendPolicy::Payee>& payee, ActionOrigin origin,
                             Completion<IntentsDeposit> done);
  // Carries an approved deposit out, records the swap in the ledger and tells Drovo its hash (a
  // failed submission is ignored); answers the hash. A send that was broadcast but not confirmed is
  // recorded and submitted too, and then reported as WalletError::pending. `handed` as for execute.
  void executeIntentsDeposit(const PreparedSend& send, const IntentsQuote& quote, std::string from,
                             std::string to, const IntentsPlace& toPlace, Drovo drovo,
                             Completion<std::string> done, HandedOver handed = {});
  // Asks Drovo for the swap's status and writes it into the ledger. An answer without a known status
  // changes nothing, and a swap that has reached a final status keeps it.
  void refreshIntentsStatus(std::string depositAddress, Drovo drovo, Completion<IntentsSwapState> done);

  // Web pages' EVM requests (WalletServiceDapps.cpp). Each looks its wallet up again by id, opens the
  // key only after every check before it passed, and checks what it signed before handing it out.
  // Keccak-256 of 0x19, "Ethereum Signed Message:\n", the decimal byte count and the bytes.
  static platform::Digest32 personalMessageDigest(std::span<const std::uint8_t> message);
  // "0x" and the hex of r, s and v (recovery id + 27) of the message's personal-sign digest, signed
  // with `reason` as the wallet password's prompt.
  void dappPersonalSign(platform::Uuid walletID, platform::Bytes message, std::string reason,
                        Completion<std::string> done);
  // The same over the typed data's digest (a digest error comes back as it is, before any prompt).
  void dappSignTypedData(platform::Uuid walletID, const EIP712& typedData, std::string reason,
                         Completion<std::string> done);
  // The transaction of `request` on `chain` for review: nonce, fees and balance read at once, the gas
  // estimated (plus a fifth), nothing signed.
  void prepareDappTransaction(DappTransactionRequest request, platform::Uuid walletID, Chain chain,
                              Completion<PreparedDappTransaction> done);
  // Signs the approved transaction with a fresh nonce, checks it, broadcasts it and records
  // `spentUSD` toward the daily limit; answers the transaction's hash. Then waits for the receipt in
  // the background and refreshes the chain's balances. `alongside` is the caller's own record of the
  // transaction (its activity row), kept beside its pending-book entry (SendRecorder).
  void executeDappTransaction(PreparedDappTransaction prepared, std::string reason,
                              std::optional<Decimal> spentUSD, Completion<std::string> done,
                              SendRecorder::Alongside alongside = {});
  // A site transaction whose most possible cost does not fit the wallet's arithmetic.
  static constexpr const char* dappFeeTooLargeText =
      "The network fee this transaction could cost is too large to work out. Nothing was signed.";
  static constexpr const char* dappFromMismatchText =
      "The site asked to send from an address that isn't the connected wallet.";

  // Solana signing for web pages (WalletServiceSolanaDapp.cpp). Both operations look the wallet up
  // again ("That wallet is gone."), open its Solana key behind the wallet password with `reason`,
  // sign the bytes exactly as given and check the signature under the wallet's key before handing it
  // over ("The signature failed its self-check. Nothing was returned to the site."). `done` runs on
  // the main executor.
  void dappSolanaSignMessage(const platform::Uuid& walletID, platform::Bytes message, std::string reason,
                             Completion<SolanaWireTransaction::Signature> done);
  // Signs the message in the wallet's signer slot only; every other slot and the message stay as the
  // site sent them. The slot is found before the key is opened.
  void dappSolanaSign(const platform::Uuid& walletID, SolanaWireTransaction transaction, std::string reason,
                      Completion<SolanaWireTransaction> done);
  // The wallet's first position among the message's static keys; WalletError::blocked when it is
  // not there or not below the required signatures.
  static std::size_t signerSlot(const SolanaWireMessage& message, const SolanaPublicKey& wallet);
  // Whether every required signature slot but `except` holds a signature that verifies under its key
  // over the message bytes. Stops at the first that doesn't.
  static bool otherSignaturesValid(const SolanaWireTransaction& transaction, std::size_t except);
  // After a site's transaction went out: waits up to 90 s for it (whatever the outcome), then
  // refreshes the chain's balances. Once its outcome came it is taken off `onRecord`'s book;
  // otherwise it stays there for a later look-up.
  void afterDappSend(const Chain& chain, std::string signature, SendRecorder onRecord = {});

 private:
  // The wallet with `walletID` when it is given and listed, else the selected one.
  std::optional<WalletRecord> walletOrSelected(const std::optional<platform::Uuid>& walletID) const;
  // Runs `work` on an owned worker and hands its outcome to `finish` on the main executor, unless
  // the service is gone by then.
  template <class T>
  void runOffMain(std::function<T()> work, std::function<void(Outcome<T>&)> finish);
  // The same for work that waits long (a receipt): it is asked to stop when the service goes.
  template <class T>
  void runStoppable(std::function<T(std::stop_token)> work, std::function<void(Outcome<T>&)> finish);
  // After a wallet was added off the main executor: select it, unless the selection moved meanwhile.
  void adopt(const platform::Uuid& added, std::uint64_t selectionAtStart);
  std::optional<platform::Uuid> selectedID() const;  // of selected()
  void pruneWorkers();
  // The send's own texts: amount and symbol.
  static std::string amountText(const PreparedSend& send);
  // Books an outgoing send (any thread): the log always, the payment only when confirmed, the spend
  // when it has a dollar value.
  void recordSend(const PreparedSend& send, const std::string& hash, bool confirmed);
  using Settlement = PendingLookUp::Outcome;
  // One look at a pending send on its chain (PendingLookUp::look).
  static Settlement lookUp(const PendingSends::Entry& entry, const Chain& chain, const EVMClient* evm,
                           const SolanaClient* solana, const VeskClient* vesk, std::stop_token stop,
                           std::optional<platform::Date> now = std::nullopt) {
    return PendingLookUp::look(entry, chain, {evm, solana, vesk}, stop, now);
  }
  void settle(const PendingSends::Entry& entry, const Chain& chain, Settlement outcome);
  // The same for a batch row a resumed run or a look-up settled: a row that landed is in the log of
  // what went out and paid its recipient once, even when the process that sent it died before its
  // books were written.
  void settleRow(const BatchPlan& plan, const BatchRow& row, const PendingSends::Entry& entry,
                 const Chain& chain, Settlement outcome);
  // The typed recipient when it differs from the address paid (a name becomes the label).
  static std::optional<std::string> labelOf(const PreparedSend& send);

  platform::MainExecutor& executor_;
  std::shared_ptr<KeyVault> vault_;
  std::shared_ptr<AddressBook> addressBook_;
  std::shared_ptr<SpendLimit> spendLimit_;
  std::shared_ptr<SendLog> sendLog_;
  std::shared_ptr<PendingSends> pending_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<RpcTransport> rpc_;
  std::function<platform::Date()> now_;

  platform::Observable<std::vector<WalletRecord>> wallets_;
  platform::Observable<std::optional<platform::Uuid>> selectedWalletID_;
  platform::Observable<bool> showTestnets_{true};
  platform::Observable<bool> allowMainnetSends_{true};
  platform::Observable<BalanceMap> balancesByChain_;
  platform::Observable<std::map<std::string, platform::Uuid>> balanceOwners_;
  platform::Observable<bool> refreshing_{false};
  platform::Observable<std::optional<std::string>> lastError_;

  std::map<std::string, std::shared_ptr<EVMClient>> evmClients_;
  std::map<std::string, std::shared_ptr<SolanaClient>> solClients_;
  std::shared_ptr<PriceFeed> priceFeed_;
  EvmSend::Wait receiptWait_;
  std::chrono::duration<double> confirmationWait_{90};
  std::shared_ptr<VeskClient> veskClient_;

  // The daily limit's rule; its lock guards `sending_` too.
  std::shared_ptr<SpendRule> spendRule_;
  std::unique_ptr<PendingPoll> poll_;
  // Shared with the send workers.
  struct Sending {
    std::set<platform::Uuid> performed;                             // reviews already handed to execute
    std::map<std::string, std::shared_ptr<std::mutex>> chainLocks;  // wallet id + chain id
  };
  std::shared_ptr<Sending> sending_ = std::make_shared<Sending>();
  // Counts changes of the selected wallet, so that work begun for one selection can tell.
  std::uint64_t selectionChanges_ = 0;

  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Worker> workers_;
  // Posted completions hold a weak reference: one that runs after the service is gone does nothing.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  // Over the settings handed to the constructor.
  std::shared_ptr<IntentsLedger> intentsLedger_ = std::make_shared<IntentsLedger>(defaults_);
};

}  // namespace brisel::wallet
