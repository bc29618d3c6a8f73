/*
 * Keeps the wallet list, the selection and the last balances for the main thread, and moves slow
 * vault and network work to worker threads. A request copies what it needs into a closure,
 * runStoppable runs it on a jthread, and the outcome is posted back to the main executor, where
 * the service updates its state before the caller's completion hears of it. selectionChanges_ ties
 * the two ends together: a wallet added in the background becomes the selected one only if the
 * selection stayed put meanwhile. The destructor stops and joins the workers, and completions that
 * arrive after it are dropped.
 */
#include "wallet/service/WalletService.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace brisel::wallet {

namespace {

std::string lowered(std::string_view text) { return platform::asciiLowercased(text); }

bool equalIgnoringCase(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

// White space and line breaks at both ends, as a pasted address may carry them.
std::string_view trimmed(std::string_view text) {
  static constexpr std::string_view space = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(space);
  // Text of nothing but white space ends here; substr would throw for a start at npos.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(space);
  // The result is a view into the caller's text. For " 0xab\n" first is 1 and last is 4, which
  // gives the 4 characters between.
  return text.substr(first, last - first + 1);
}

}  // namespace

// Members are initialised in the order the class declares them, so those that veskClient_ and
// spendRule_ read (defaults_, rpc_, spendLimit_, pending_, now_) have to be declared before them.
// pending_ takes a copy of `defaults` because defaults_ moves from it.
WalletService::WalletService(platform::MainExecutor& executor, std::shared_ptr<KeyVault> vault,
                             std::shared_ptr<AddressBook> addressBook, std::shared_ptr<SpendLimit> spendLimit,
                             std::shared_ptr<SendLog> sendLog,
                             std::shared_ptr<platform::UserDefaults> defaults,
                             std::shared_ptr<RpcTransport> rpc, std::function<platform::Date()> now)
    : executor_(executor),
      vault_(std::move(vault)),
      addressBook_(std::move(addressBook)),
      spendLimit_(std::move(spendLimit)),
      sendLog_(std::move(sendLog)),
      pending_(std::make_shared<PendingSends>(defaults)),
      defaults_(std::move(defaults)),
      rpc_(std::move(rpc)),
      now_(std::move(now)),
      veskClient_(std::make_shared<VeskClient>(
          defaults_ ? Chain::vesk().rpcEndpoint(*defaults_) : Chain::vesk().rpc, rpc_)),
      spendRule_(std::make_shared<SpendRule>(spendLimit_, pending_, now_)) {
  wallets_.set(vault_->wallets());
  const auto& list = wallets_.get();
  selectedWalletID_.set(list.empty() ? std::nullopt : std::optional(list.front().id));
}

WalletService::~WalletService() {
  // The poll first: its rounds start work on the workers below.
  stopPendingPoll();
  // All workers are asked to stop before the first join, so they wind down side by side instead of
  // one after the other.
  for (auto& worker : workers_) worker.thread.request_stop();
  workers_.clear();  // joins
}

// The wallet in effect, which can differ from the stored id: selected() falls back to the first
// wallet when that id is empty or not in the list.
std::optional<platform::Uuid> WalletService::selectedID() const {
  const auto record = selected();
  return record ? std::optional(record->id) : std::nullopt;
}

void WalletService::setSelectedWalletID(std::optional<platform::Uuid> id) {
  const auto before = selectedID();
  selectedWalletID_.set(id);
  // Only a change of the wallet in effect counts. With wallets A and B and nothing stored, A is in
  // effect already, so setting A leaves the counter alone and setting B raises it.
  if (selectedID() != before) ++selectionChanges_;
}

void WalletService::publishBalances(const platform::Uuid& wallet, const std::string& chainID,
                                    std::vector<Balance> balances) {
  // One owner and one list are kept per chain, so a later read for another wallet replaces both.
  // The owner goes in first, so whoever looks after the new balances land finds the wallet they
  // belong to.
  balanceOwners_.modify([&](auto& owners) { owners.insert_or_assign(chainID, wallet); });
  balancesByChain_.modify([&](BalanceMap& map) { map[chainID] = std::move(balances); });
}

const std::vector<Chain>& WalletService::chains() const {
  return showTestnets_.get() ? Chain::all() : Chain::mainnets();
}

std::optional<WalletRecord> WalletService::selected() const {
  const auto& list = wallets_.get();
  if (list.empty()) return std::nullopt;
  if (const auto& id = selectedWalletID_.get()) {
    for (const auto& record : list) {
      if (record.id == *id) return record;
    }
  }
  // No stored id, or one whose wallet is gone: the first wallet stands in, so a list that isn't
  // empty has a selection.
  return list.front();
}

// An id that isn't in the list falls back to the selection as well, so a caller that needs exactly
// that wallet has to compare the id of the record it gets.
std::optional<WalletRecord> WalletService::walletOrSelected(
    const std::optional<platform::Uuid>& walletID) const {
  if (walletID) {
    for (const auto& record : wallets_.get()) {
      if (record.id == *walletID) return record;
    }
  }
  return selected();
}

std::vector<WalletService::Account> WalletService::accounts() const {
  std::vector<Account> out;
  const auto record = selected();
  if (!record) return out;
  for (const auto& chain : chains()) out.push_back(Account{chain, record->address(chain)});
  return out;
}

std::optional<std::string> WalletService::address(const Chain& chain) const {
  const auto record = selected();
  if (!record) return std::nullopt;
  return record->address(chain);
}

// What was published last for the chain, which may belong to a wallet selected earlier;
// balancesReadFor tells whose it is. An empty list stands both for no balances and for a chain not
// read yet.
std::vector<Balance> WalletService::balances(const Chain& chain) const {
  const auto& map = balancesByChain_.get();
  const auto it = map.find(chain.id);
  return it == map.end() ? std::vector<Balance>{} : it->second;
}

std::optional<platform::Uuid> WalletService::balancesReadFor(const Chain& chain) const {
  const auto& owners = balanceOwners_.get();
  const auto it = owners.find(chain.id);
  if (it == owners.end()) return std::nullopt;
  return it->second;
}

std::string WalletService::endpoint(const Chain& chain) const {
  return defaults_ ? chain.rpcEndpoint(*defaults_) : chain.rpc;
}

std::shared_ptr<EVMClient> WalletService::evm(const Chain& chain) {
  auto& client = evmClients_[chain.id];
  // operator[] leaves a null entry on first use, which is filled here. The endpoint is read at
  // that moment only: later calls get the same client for as long as the map holds it, even if the
  // setting has changed.
  if (!client) client = std::make_shared<EVMClient>(endpoint(chain), rpc_);
  return client;
}

std::shared_ptr<SolanaClient> WalletService::sol(const Chain& chain) {
  auto& client = solClients_[chain.id];
  if (!client) client = std::make_shared<SolanaClient>(endpoint(chain), rpc_);
  return client;
}

void WalletService::reload(std::optional<platform::Uuid> select) {
  const auto before = selectedID();
  wallets_.set(vault_->wallets());
  const auto& list = wallets_.get();
  if (select) {
    // Stored without a look at the list; if the vault doesn't have this id, selected() answers
    // with the first wallet.
    selectedWalletID_.set(select);
  } else {
    const auto& current = selectedWalletID_.get();
    const bool listed = current && std::any_of(list.begin(), list.end(),
                                               [&](const WalletRecord& r) { return r.id == *current; });
    // The current choice survives as long as its wallet is listed. Once that wallet is deleted,
    // the first remaining one is stored, or none when the list is empty.
    if (!listed) selectedWalletID_.set(list.empty() ? std::nullopt : std::optional(list.front().id));
  }
  if (selectedID() != before) ++selectionChanges_;
}

void WalletService::pruneWorkers() {
  workers_.remove_if([](const Worker& w) { return w.done->load(); });  // joins the finished ones
}

template <class T>
void WalletService::runOffMain(std::function<T()> work, std::function<void(Outcome<T>&)> finish) {
  // Work that can't be interrupted: the stop token is dropped, so the destructor waits until such
  // work ends by itself.
  runStoppable<T>([work = std::move(work)](std::stop_token) { return work(); }, std::move(finish));
}

template <class T>
void WalletService::runStoppable(std::function<T(std::stop_token)> work,
                                 std::function<void(Outcome<T>&)> finish) {
  // Finished threads are collected whenever new work starts, which keeps the list from growing
  // with each request.
  pruneWorkers();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The thread holds a weak reference and its own reference to the executor, so it touches no
  // member of the service. The executor has to outlive the workers.
  std::weak_ptr<int> alive = lifetime_;
  platform::MainExecutor& executor = executor_;
  std::jthread thread(
      [work = std::move(work), finish = std::move(finish), alive, done, &executor](std::stop_token stop) {
        // Shared because the posted completion outlives this thread's stack; the result itself is
        // never copied, so T may be a type that can only be moved.
        auto outcome = std::make_shared<Outcome<T>>();
        try {
          outcome->value.emplace(work(stop));
        } catch (...) {
          // Whatever the work throws travels to the main thread as the outcome's error. Exactly
          // one of value and error is set, so completions test error before they read value.
          outcome->error = std::current_exception();
        }
        // The completion runs on the main executor, where the service lives and dies, so the check of
        // `alive` and the use of the service cannot race its destruction.
        executor.post([finish, outcome, alive] {
          if (alive.lock()) finish(*outcome);
        });
        // Set last, so that when pruneWorkers joins this thread on the main thread it has nothing
        // left to do but return.
        done->store(true);
      });
  workers_.push_back(Worker{std::move(thread), done});
}

void WalletService::adopt(const platform::Uuid& added, std::uint64_t selectionAtStart) {
  // Counts are compared, not ids: if the person went from A to B and back to A during the work,
  // the counter is 2 higher and their choice of A is kept.
  if (selectionChanges_ == selectionAtStart) {
    reload(added);
  } else {
    reload();  // the person picked another wallet while this one was being added: keep their choice
  }
}

void WalletService::createWallet(std::string name, int words, Completion<WalletRecord> done) {
  const auto at = selectionChanges_;
  // The closure gets its own shared_ptr to the vault, so the worker never reaches through `this`.
  auto vault = vault_;
  runOffMain<WalletRecord>([vault, name = std::move(name), words] { return vault->create(name, words); },
                           [this, at, done = std::move(done)](Outcome<WalletRecord>& outcome) {
                             // adopt runs before the caller's completion, which therefore already
                             // finds the new wallet in the list. On an error neither the list nor
                             // the selection changes.
                             if (!outcome.error) adopt(outcome.value->id, at);
                             if (done) done(outcome);
                           });
}

void WalletService::createWalletWithPhrase(std::string name, int words, Completion<CreatedWallet> done) {
  const auto at = selectionChanges_;
  auto vault = vault_;
  runOffMain<CreatedWallet>(
      [vault, name = std::move(name), words] {
        auto created = vault->createWithPhrase(name, words);
        return CreatedWallet{std::move(created.record), std::move(created.phrase)};
      },
      [this, at, done = std::move(done)](Outcome<CreatedWallet>& outcome) {
        if (!outcome.error) adopt(outcome.value->record.id, at);
        if (done) done(outcome);
      });
}

void WalletService::importWallet(SecretBytes phrase, std::string name, Completion<WalletRecord> done) {
  const auto at = selectionChanges_;
  auto vault = vault_;
  // std::function needs closures that can be copied, and the shared_ptr makes every copy refer to
  // one phrase buffer instead of duplicating the secret.
  auto held = std::make_shared<SecretBytes>(std::move(phrase));
  runOffMain<WalletRecord>(
      [vault, held, name = std::move(name)] {
        const auto bytes = held->span();
        // The view points into held, which the closure keeps alive for the whole import.
        return vault->importPhrase(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name);
      },
      [this, at, done = std::move(done)](Outcome<WalletRecord>& outcome) {
        if (!outcome.error) adopt(outcome.value->id, at);
        if (done) done(outcome);
      });
}

void WalletService::exportPhrase(platform::Uuid id, Completion<SecretBytes> done) {
  auto vault = vault_;
  // Nothing in the service changes here, so the completion captures no `this` and only passes the
  // outcome on.
  runOffMain<SecretBytes>([vault, id] { return vault->exportPhrase(id, exportReason); },
                          [done = std::move(done)](Outcome<SecretBytes>& outcome) {
                            if (done) done(outcome);
                          });
}

void WalletService::deleteWallet(const platform::Uuid& id) {
  // The vault goes first, on the calling thread: if it throws, the send log, the pending sends and
  // the list stay as they were.
  vault_->deleteWallet(id);
  sendLog_->remove(id);
  pending_->remove(id);
  reload();
}

void WalletService::removeWallet(const platform::Uuid& id, Completion<bool> done) {
  auto vault = vault_;
  runOffMain<bool>(
      [vault, id] {
        vault->removeWallet(id, removeReason);
        // The value carries no news; a failed removal arrives as the outcome's error, and the
        // wallet's log and pending sends are then kept.
        return true;
      },
      [this, id, done = std::move(done)](Outcome<bool>& outcome) {
        if (!outcome.error) {
          sendLog_->remove(id);
          pending_->remove(id);
          reload();
        }
        if (done) done(outcome);
      });
}

void WalletService::markBackedUp(const platform::Uuid& id) {
  vault_->markBackedUp(id);
  // Passing the id also makes this wallet the selected one, unlike renameWallet, which keeps the
  // selection.
  reload(id);
}

void WalletService::renameWallet(const platform::Uuid& id, const std::string& name) {
  vault_->rename(id, name);
  reload();
}

// Empty means the send may go on; otherwise the text is the reason to show. The person's own
// wallets pass first, then the address book decides.
std::optional<std::string> WalletService::whitelistBlock(const Chain& chain, const std::string& to) const {
  // A switch lost with a damaged settings file counts as on until it is set again.
  const bool only =
      defaults_->known(whitelistOnlyKey) ? defaults_->boolean(whitelistOnlyKey).value_or(false) : true;
  if (!only) return std::nullopt;
  const std::string address(trimmed(to));
  for (const auto& record : wallets_.get()) {
    // Each chain compares in its own way: EVM addresses without regard to case, Solana ones
    // exactly, since case carries meaning in base58, and VESK accounts against the lower-cased
    // input.
    if (equalIgnoringCase(record.evmAddress, address)) return std::nullopt;
    if (record.solanaAddress == address) return std::nullopt;
    if (record.veskAccount && *record.veskAccount == lowered(address)) return std::nullopt;
  }
  const auto entry = addressBook_->entry(address, chain.kind);
  // An entry without a label counts as not saved, even when it has payments.
  if (!entry || !entry->label) return std::string(notSavedText);
  // One earlier payment is enough to skip the waiting time below.
  if (entry->payments >= 1) return std::nullopt;
  // The hold ends once whitelistHold seconds have gone by: an age equal to it already passes.
  if (entry->added && now_().secondsSince(*entry->added) < whitelistHold) return *entry->label + holdSuffix;
  return std::nullopt;
}

}  // namespace brisel::wallet

namespace brisel::wallet {

// The kinds of work the balance and send files hand to workers.
template void WalletService::runStoppable<std::vector<Balance>>(
    std::function<std::vector<Balance>(std::stop_token)>,
    std::function<void(Outcome<std::vector<Balance>>&)>);
// The template bodies live in this .cpp, so other files can only link to the result types
// instantiated here. A new type used elsewhere needs its own line, or the link fails.
template void WalletService::runStoppable<PreparedSend>(std::function<PreparedSend(std::stop_token)>,
                                                        std::function<void(Outcome<PreparedSend>&)>);
template void WalletService::runOffMain<std::string>(std::function<std::string()>,
                                                     std::function<void(Outcome<std::string>&)>);
template void WalletService::runStoppable<std::optional<VeskClient::AccountState>>(
    std::function<std::optional<VeskClient::AccountState>(std::stop_token)>,
    std::function<void(Outcome<std::optional<VeskClient::AccountState>>&)>);
// Settlement needs no qualifier inside the parentheses, because names after
// WalletService::runStoppable are looked up in the class.
template void WalletService::runStoppable<WalletService::Settlement>(
    std::function<Settlement(std::stop_token)>, std::function<void(Outcome<Settlement>&)>);
template void WalletService::runStoppable<TxReceipt>(std::function<TxReceipt(std::stop_token)>,
                                                     std::function<void(Outcome<TxReceipt>&)>);
template void WalletService::runStoppable<std::optional<bool>>(
    std::function<std::optional<bool>(std::stop_token)>, std::function<void(Outcome<std::optional<bool>>&)>);

}  // namespace brisel::wallet

namespace brisel::wallet {

// The kinds of work the intents file hands to workers.
template void WalletService::runStoppable<std::optional<Decimal>>(
    std::function<std::optional<Decimal>(std::stop_token)>,
    std::function<void(Outcome<std::optional<Decimal>>&)>);
// The runOffMain<std::string> above uses this same function, but such implicit use doesn't
// guarantee a definition for other files; the explicit line does.
template void WalletService::runStoppable<std::string>(std::function<std::string(std::stop_token)>,
                                                       std::function<void(Outcome<std::string>&)>);
template void WalletService::runStoppable<IntentsSwapState>(std::function<IntentsSwapState(std::stop_token)>,
                                                            std::function<void(Outcome<IntentsSwapState>&)>);

}  // namespace brisel::wallet

namespace brisel::wallet {

// The kinds of work the batch file hands to workers.
template void WalletService::runStoppable<BatchPlan>(std::function<BatchPlan(std::stop_token)>,
                                                     std::function<void(Outcome<BatchPlan>&)>);
// Needed although removeWallet reaches runStoppable<bool> through runOffMain, for the same reason
// as with std::string.
template void WalletService::runStoppable<bool>(std::function<bool(std::stop_token)>,
                                                std::function<void(Outcome<bool>&)>);

}  // namespace brisel::wallet

namespace brisel::wallet {

// The kinds of work the web pages' file hands to workers.
template void WalletService::runStoppable<PreparedDappTransaction>(
    std::function<PreparedDappTransaction(std::stop_token)>,
    std::function<void(Outcome<PreparedDappTransaction>&)>);

}  // namespace brisel::wallet
