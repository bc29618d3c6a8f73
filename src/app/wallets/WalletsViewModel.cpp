/*
 * Turns a wallet source's records, balances, quotes and Aave positions into the lists, totals and
 * signals the views use, and passes sends, imports and removals on to that source. Local records
 * come in through reloadLocal. Network figures come in through refresh: load asks for every part,
 * loadWallet reads the wallets one by one, and commitIfReady publishes the round once all parts
 * have answered. Callbacks check a life token before they touch the object, and those of a round
 * also compare their Load with load_, so late answers are dropped. Work on other threads comes
 * back through post.
 */
#include "app/wallets/WalletsViewModel.h"

#include "app/host/QtMainExecutor.h"
#include "app/shell/SaveToast.h"
#include "app/kit/AmountText.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/HyperliquidStore.h"
#include "core/text/Names.h"
#include "platform/EndpointSetting.h"
#include "platform/MainActor.h"
#include "platform/Text.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "wallet/service/MoveWait.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <future>
#include <unordered_map>
#include <utility>

namespace brisel::app {

namespace {

// Shared by the source's default operations and by removeWallet and addVeskAccount, which also
// answer with it when an id doesn't parse.
constexpr const char* kCannotText = "This wallet can't do that here.";

// Used for comparisons only; what is stored, shown or passed on keeps its own case.
std::string lower(std::string_view text) { return platform::asciiLowercased(std::string(text)); }

// Spaces and tabs at both ends.
std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // The result still points into the caller's text and must not outlive it; trimAll returns a copy
  // instead.
  return text;
}

// White space and line breaks at both ends.
std::string trimAll(std::string_view text) {
  // A fixed list of characters, so the locale plays no part and the bytes of UTF-8 text above 127
  // are left alone.
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The phrase's words, each in a buffer of its own; empty pieces dropped.
std::vector<platform::SecretBytes> splitWords(const platform::SecretBytes& phrase) {
  std::vector<platform::SecretBytes> words;
  std::size_t start = 0;
  const auto bytes = phrase.span();
  // Runs one step past the last byte, so the end closes a word just as a space does. For "ab  cd"
  // with two spaces: i = 2 stores bytes 0 to 1, i = 3 equals start and stores nothing, i = 6 (the
  // end) stores bytes 4 to 5. Only a plain space divides words; a tab or line break stays inside
  // one.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != ' ') continue;
    if (i > start) words.emplace_back(bytes.subspan(start, i - start));
    start = i + 1;
  }
  return words;
}

// Calls `done` on the spot, inside the caller's own call, so callers return right after it. `done`
// must hold a function, since calling an empty one throws.
template <class T>
void fail(const wallet::WalletService::Completion<T>& done, std::exception_ptr error) {
  wallet::WalletService::Outcome<T> outcome;
  outcome.error = std::move(error);
  done(outcome);
}

// Wraps the typed error as an exception pointer, so a refusal made here reaches `done` in the same
// form as an error caught from a failing call.
template <class T>
void fail(const wallet::WalletService::Completion<T>& done, const wallet::WalletError& error) {
  fail(done, std::make_exception_ptr(error));
}

// The value is moved into the outcome, so a list of secret words gets no second copy on the way.
// The outcome lives only for the duration of the call: a receiver that needs the value later must
// take it before returning.
template <class T>
void succeed(const wallet::WalletService::Completion<T>& done, T value) {
  wallet::WalletService::Outcome<T> outcome;
  outcome.value.emplace(std::move(value));
  done(outcome);
}

// An unknown number becomes an invalid QVariant, which the views can tell apart from a real 0.
QVariant optionalNumber(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

// Qt counts in milliseconds: 2 seconds become 2000, and any fraction of a millisecond is cut off
// by the cast.
QVariant dateValue(const std::optional<platform::Date>& date) {
  if (!date) return {};
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date->unixSeconds() * 1000.0), Qt::UTC);
}

}  // namespace

// The sources that cannot do an operation say so and change nothing.
void WalletsViewModel::Source::setLabel(const std::optional<std::string>&, const std::string&,
                                        wallet::ChainKind) {}
void WalletsViewModel::Source::removeAddress(const std::string&, wallet::ChainKind) {}
void WalletsViewModel::Source::prepareSend(const platform::Uuid&, const wallet::Chain&, const std::string&,
                                           wallet::UInt128, const std::optional<wallet::Token>&,
                                           Completion<wallet::PreparedSend> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::execute(const wallet::PreparedSend&, Completion<wallet::TxReceipt> done,
                                       wallet::HandedOver) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::planBatch(const platform::Uuid&, const wallet::Chain&, const std::string&,
                                         std::vector<wallet::BatchRecipient>, wallet::ActionOrigin,
                                         std::optional<std::string>, bool,
                                         Completion<wallet::BatchPlan> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::runBatch(const wallet::BatchPlan&,
                                        std::function<void(const wallet::BatchRow&)>, Completion<bool> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
// Drops the chain and calls the form without one, so the refusal is made in one place.
void WalletsViewModel::Source::runBatch(const wallet::BatchPlan& plan, const wallet::Chain&,
                                        std::function<void(const wallet::BatchRow&)> update,
                                        Completion<bool> done) {
  runBatch(plan, std::move(update), std::move(done));
}
void WalletsViewModel::Source::lookUpBatch(const wallet::BatchPlan&, const std::optional<wallet::Chain>&,
                                           std::function<void(const wallet::BatchRow&)>,
                                           Completion<bool> done) {
  // A lookup that can't be made ends as a plain false and not as an error. Unlike in the refusals
  // above, `done` may be empty here.
  Outcome<bool> outcome;
  outcome.value = false;
  if (done) done(outcome);
}
void WalletsViewModel::Source::createWallet(const std::string&, int,
                                            Completion<wallet::WalletService::CreatedWallet> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::importWallet(platform::SecretBytes, const std::string&,
                                            Completion<wallet::WalletRecord> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
// There is no completion to carry an error, so the refusal is thrown.
void WalletsViewModel::Source::deleteWallet(const platform::Uuid&) {
  throw wallet::WalletError::vault(kCannotText);
}
void WalletsViewModel::Source::removeWallet(const platform::Uuid&, Completion<bool> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::veskAccount(const std::string&,
                                           Completion<std::optional<wallet::VeskClient::AccountState>> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::addVeskAccount(const platform::Uuid&, Completion<std::string> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::exportPhrase(const platform::Uuid&, Completion<platform::SecretBytes> done) {
  fail(done, wallet::WalletError::vault(kCannotText));
}
void WalletsViewModel::Source::markBackedUp(const platform::Uuid&) {
  throw wallet::WalletError::vault(kCannotText);
}
// A result of its own, neither a yes nor a no: a source without an owner check reports that none
// could be made.
wallet::OwnerCheck WalletsViewModel::Source::checkOwner(std::string_view) {
  return wallet::OwnerCheck::notEvaluable;
}

// One round of network answers, collected aside so the views keep the previous figures until
// commitIfReady. Each callback holds a shared pointer to its round, and comparing it with load_
// tells whether that round is still the current one.
struct WalletsViewModel::Load {
  std::vector<WalletAccount> wallets;  // as the load found them
  std::vector<Holding> next;
  std::set<std::string> failed;
  std::set<std::pair<std::string, std::string>> known;  // (wallet id, chain id) read this time
  std::set<std::pair<std::string, std::string>> asked;  // (wallet id, chain id) asked this time
  // Empty means not answered yet. An answer without a single quote is an empty map, which counts
  // as answered; the same goes for `aave`.
  std::optional<std::map<std::string, wallet::PriceQuote>> prices;
  std::optional<wallet::AavePositions> aave;
  bool hyperliquidDone = false;
  bool balancesDone = false;
  std::function<void()> finished;
};

// Symbols must match exactly, case included. commitIfReady applies this to Aave positions only: a
// USDC holding without a quote stays unpriced, and totalUSD is then unknown.
const std::set<std::string>& WalletsViewModel::dollarStablecoins() {
  static const std::set<std::string> symbols{"USDC", "USDT", "DAI", "USDC.e", "USDS"};
  return symbols;
}

WalletsViewModel::WalletsViewModel(std::shared_ptr<Source> source, QObject* parent)
    : WalletsViewModel(Services{std::move(source)}, parent) {}

// Leaves the wallets and saved addresses filled from the local records, while balances and prices
// wait for a refresh. The source must not be null, as it is called without a test.
WalletsViewModel::WalletsViewModel(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      source_(services_.source),
      chains_(services_.chains),
      walletList_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"walletID", "name", "address", "shortAddress", "backedUp"})),
      holdingList_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"holdingID", "walletID", "chainID", "chainName", "testnet", "symbol",
                                  "name", "exact", "amount", "price", "change"})),
      whitelistList_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"savedID", "label", "address", "kind", "payments", "added"})),
      main_(std::make_unique<QtMainExecutor>(*this)) {
  // The clock that dates a commit and decides whether a saved address is still on hold; passing
  // another one lets both be driven by hand.
  if (!services_.now) services_.now = platform::Date::now;
  if (services_.defaults) {
    whitelistOnly_ = services_.defaults->boolean(wallet::WalletService::whitelistOnlyKey).value_or(false);
  }
  if (services_.hyperliquid) {
    // What is held there counts toward the totals as soon as the store has it.
    connect(services_.hyperliquid, &HyperliquidStore::accountChanged, this, [this] { noteTotal(); });
    connect(services_.hyperliquid, &HyperliquidStore::walletChanged, this, [this] { noteTotal(); });
  }
  reloadLocal();
  lastTotal_ = totalUSD();
  // The starting point for pendingChanged, which can tell that a send was settled only by
  // comparing with the hashes seen before. It has to be filled before the watch begins.
  for (const auto& entry : source_->pendingSends()) pending_.insert(entry.hash);
  // The source is shared and may outlive this object, so the callback holds only a weak token and
  // tests it before it touches `this`. The test doesn't keep the object alive; it counts on the
  // callback and the destructor running on the same thread.
  std::weak_ptr<int> life = life_;
  source_->watchPending([this, life] {
    if (!life.expired()) pendingChanged();
  });
}

void WalletsViewModel::pendingChanged() {
  std::set<std::string> now;
  for (const auto& entry : source_->pendingSends()) now.insert(entry.hash);
  // Has to be worked out before pending_ is replaced. From {a, b} to {b, c}, a is gone, so the
  // balances are read again; from {a} to {a, b} a send was only added and no refresh follows.
  const bool left = std::any_of(pending_.begin(), pending_.end(),
                                [&](const std::string& hash) { return !now.contains(hash); });
  pending_ = std::move(now);
  emit sendsSettled();
  // A send whose outcome came changed what its wallet holds: the balances are read again.
  if (left) refresh({});
}

// Runs before any member is destroyed, so the executor is closed while everything its jobs use
// still exists.
WalletsViewModel::~WalletsViewModel() { main_->close(); }

// Also called from workers, by an approval's operation and by checkOwner. The token is tested when
// the job runs, not when it is queued, so a job still waiting when this object goes does nothing.
void WalletsViewModel::post(std::function<void()> job) const {
  main_->post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

// Opened on first use and then kept. The result is null when no factory was given or opening
// failed, so callers must test it.
std::shared_ptr<wallet::WalletTools> WalletsViewModel::tools() {
  if (!tools_ && services_.tools) {
    try {
      tools_ = services_.tools();
    } catch (const std::exception&) {
      // The wallet could not be opened; the next use tries again.
    }
  }
  return tools_;
}

// To be called after any change to wallets, holdings or the extra sums. The two signals are
// separate because an unpriced coin counts as 0 in the per-wallet totals but makes the overall
// total unknown, so either can change without the other.
void WalletsViewModel::noteTotal() {
  auto totals = walletTotals();
  if (totals != lastTotals_) {
    // Stored before the signal, so a slot that leads back here finds no difference and doesn't
    // announce it twice.
    lastTotals_ = std::move(totals);
    emit walletTotalsChanged();
  }
  const auto now = totalUSD();
  if (lastTotal_ && *lastTotal_ == now) return;
  lastTotal_ = now;
  emit totalUSDChanged();
}

// Each wallet gets an entry, with 0 when nothing of it counts, so a view never has to handle a
// missing key for a listed wallet.
QVariantMap WalletsViewModel::walletTotals() const {
  QVariantMap out;
  for (const auto& wallet : wallets_) out.insert(QString::fromStdString(wallet.id()), total(wallet.id()));
  return out;
}

void WalletsViewModel::setWhitelistOnly(bool on) {
  // Written on every assignment, whether or not it changed.
  if (services_.defaults) {
    // The setting holds for this run.
    SaveToast::attempt(services_.toasts, "Whitelist only",
                       [&] { services_.defaults->set(wallet::WalletService::whitelistOnlyKey, on); });
  }
  if (whitelistOnly_ == on) return;
  whitelistOnly_ = on;
  emit whitelistOnlyChanged();
}

void WalletsViewModel::setWallets(std::vector<WalletAccount> wallets) {
  if (wallets == wallets_) return;
  wallets_ = std::move(wallets);
  std::vector<RecordListModel::Row> rows;
  for (const auto& w : wallets_) {
    const QString id = QString::fromStdString(w.id());
    rows.push_back({id,
                    {{"walletID", id},
                     {"name", QString::fromStdString(w.record.name)},
                     {"address", QString::fromStdString(w.record.evmAddress)},
                     {"shortAddress", QString::fromStdString(w.shortAddress())},
                     {"backedUp", w.record.backedUp}}});
  }
  // The list model is filled before the signal goes out, so a slot that reads it finds the same
  // wallets as in wallets_.
  walletList_->setRows(std::move(rows));
  emit walletsChanged();
  // Told last, because the store's own signals come back to noteTotal, which reads the wallets_
  // just stored.
  if (services_.hyperliquid) services_.hyperliquid->walletsChanged();
}

// Holdings change only through here, which keeps the list model and holdings_ the same. Rows with
// a zero amount stay in both; it is holdings() that leaves them out.
void WalletsViewModel::setHoldings(std::vector<Holding> holdings) {
  if (holdings == holdings_) return;
  holdings_ = std::move(holdings);
  std::vector<RecordListModel::Row> rows;
  rows.reserve(holdings_.size());
  for (const auto& h : holdings_) {
    const QString id = QString::fromStdString(h.id());
    rows.push_back({id,
                    {{"holdingID", id},
                     {"walletID", QString::fromStdString(h.walletID)},
                     {"chainID", QString::fromStdString(h.chain.id)},
                     {"chainName", QString::fromStdString(h.chain.name)},
                     {"testnet", h.chain.isTestnet},
                     {"symbol", QString::fromStdString(h.symbol)},
                     {"name", QString::fromStdString(h.name)},
                     {"exact", QString::fromStdString(h.exact)},
                     {"amount", h.amount},
                     {"price", optionalNumber(h.price)},
                     {"change", optionalNumber(h.change)}}});
  }
  holdingList_->setRows(std::move(rows));
  emit holdingsChanged();
}

// addAddress and removeAddress don't edit this list themselves: they change the source's book, and
// reloadLocal brings the result here.
void WalletsViewModel::setWhitelist(std::vector<SavedAddress> whitelist) {
  if (whitelist == whitelist_) return;
  whitelist_ = std::move(whitelist);
  std::vector<RecordListModel::Row> rows;
  for (const auto& s : whitelist_) {
    const QString id = QString::fromStdString(s.id());
    rows.push_back({id,
                    {{"savedID", id},
                     {"label", QString::fromStdString(s.label)},
                     {"address", QString::fromStdString(s.address)},
                     {"kind", QString::fromUtf8(wallet::rawValue(s.kind).data())},
                     {"payments", static_cast<qlonglong>(s.payments)},
                     {"added", dateValue(s.added)}}});
  }
  whitelistList_->setRows(std::move(rows));
  emit whitelistChanged();
}

void WalletsViewModel::reloadLocal() {
  std::vector<WalletAccount> next;
  for (auto& record : source_->wallets()) next.push_back(WalletAccount{std::move(record)});
  setWallets(std::move(next));
  setWhitelist(SavedAddress::fromBook(source_->addressBook()));
  std::set<std::string> ids;
  for (const auto& w : wallets_) ids.insert(w.id());
  // The balances of a removed wallet go at once, without waiting for the network. The filter works
  // on a copy, so setHoldings can compare it with the present rows and stay silent when nothing
  // was dropped.
  auto kept = holdings_;
  std::erase_if(kept, [&](const Holding& h) { return !ids.count(h.walletID); });
  setHoldings(std::move(kept));
  noteTotal();
}

void WalletsViewModel::setRefreshing(bool on) {
  if (refreshing_ == on) return;
  refreshing_ = on;
  emit refreshingChanged();
}

// Rounds never overlap. A call during a round asks for one more, and its `done` waits for that
// one; three calls during the same round still cause a single extra round.
void WalletsViewModel::refresh(std::function<void()> done) {
  if (done) waiting_.push_back(std::move(done));
  if (looping_) {
    needsAgain_ = true;
    return;
  }
  // Set before load, because without wallets load finishes on the spot and loopStep clears the
  // flag before this call returns.
  looping_ = true;
  needsAgain_ = false;
  load([this] { loopStep(); });
}

// After each load: once more when someone asked during it, else the loop ends and its waiters return.
void WalletsViewModel::loopStep() {
  // Callbacks from before the first round wait for the extra one too, so each of them runs after a
  // round that began no earlier than its own refresh call.
  if (needsAgain_) {
    needsAgain_ = false;
    load([this] { loopStep(); });
    return;
  }
  // The flag is cleared and the waiting list swapped out before any callback runs. A callback that
  // calls refresh therefore starts a new loop, and its own callback lands in the new list instead
  // of the one being walked.
  looping_ = false;
  auto waiting = std::exchange(waiting_, {});
  for (auto& callback : waiting) callback();
}

// Runs one round. `finished` is called right here when there are no wallets, else by commitIfReady
// once the last part has come.
void WalletsViewModel::load(std::function<void()> finished) {
  reloadLocal();
  // Nothing is asked of the network, yet the page still counts as loaded, so the views can show
  // that there is no wallet instead of waiting.
  if (wallets_.empty()) {
    setHoldings({});
    if (!loaded_) {
      loaded_ = true;
      emit loadedChanged();
    }
    noteTotal();
    finished();
    return;
  }
  setRefreshing(true);
  // A send that went out before a restart, or whose receipt was not seen, is settled with each load.
  {
    std::weak_ptr<int> life = life_;
    // Runs beside the round: commitIfReady doesn't wait for it, and its only effect here is the
    // signal.
    source_->settlePending(chains_, [this, life] {
      if (!life.expired()) emit sendsSettled();
    });
  }
  // Set up in full before the first request, since a source may answer on the spot and its
  // callback compares the round with load_.
  load_ = std::make_shared<Load>();
  load_->wallets = wallets_;
  load_->finished = std::move(finished);
  std::weak_ptr<int> life = life_;
  auto load = load_;
  source_->quotes([this, life, load](std::map<std::string, wallet::PriceQuote> quotes) {
    // Drops the answer when the object is gone or when the round is no longer current. After a
    // commit load_ is empty, so a second answer to the same request is dropped as well.
    if (life.expired() || load != load_) return;
    load->prices = std::move(quotes);
    commitIfReady();
  });
  std::vector<wallet::WalletRecord> records;
  for (const auto& w : wallets_) records.push_back(w.record);
  source_->aavePositions(std::move(records), [this, life, load](wallet::AavePositions positions) {
    if (life.expired() || load != load_) return;
    load->aave = std::move(positions);
    commitIfReady();
  });
  if (services_.hyperliquid) {
    services_.hyperliquid->load([this, life, load](bool) {
      if (life.expired() || load != load_) return;
      // The flag passed by the store isn't read: a failed load counts as done too, so it can't
      // hold back the balances and prices. The account figures are read from the store later, in
      // hyperliquidUSD.
      load->hyperliquidDone = true;
      commitIfReady();
    });
  } else {
    load->hyperliquidDone = true;
  }
  // Started last. balancesDone can only be set from here on, so even if all the other parts
  // answered at once, no commit happens while the requests above are still being set up.
  loadWallet(0);
}

// Reads the wallets one after another: each answer starts the next index, and the index past the
// end marks the balances as done. With two wallets it runs for 0, 1 and 2, the last asking
// nothing. It walks the round's own copy of the wallets, so a reloadLocal in between can't shift
// the indexes. load_ must be set when this is called.
void WalletsViewModel::loadWallet(std::size_t index) {
  auto load = load_;
  if (index >= load->wallets.size()) {
    load->balancesDone = true;
    commitIfReady();
    return;
  }
  const auto record = load->wallets[index].record;
  std::weak_ptr<int> life = life_;
  source_->fetchBalances(
      record, chains_, [this, life, load, record, index](wallet::WalletService::FetchedBalances fetched) {
        if (life.expired() || load != load_) return;
        const std::string id = record.id.uuidString();
        for (const auto& [chainID, balances] : fetched.balances) {
          for (const auto& balance : balances) {
            // A balance without a token is the network's own coin, which goes by the network's
            // name, such as Ethereum beside the symbol ETH.
            const std::string name = balance.token ? balance.token->name : balance.chain.name;
            load->next.push_back(
                Holding::of(id, balance.chain, balance.symbol(), name, balance.amount, balance.decimals()));
          }
        }
        for (const auto& chain : chains_) {
          // A network counts as read when it isn't among the failed ones, even if it returned no
          // balance at all. Every network goes into `asked`, only the answering ones into `known`;
          // balanceFailed lives on that difference.
          const bool failed = std::any_of(fetched.failed.begin(), fetched.failed.end(),
                                          [&](const wallet::Chain& c) { return c.id == chain.id; });
          load->asked.insert({id, chain.id});
          if (!failed) load->known.insert({id, chain.id});
        }
        // An unreachable network keeps what was last known of it for this wallet.
        for (const auto& chain : fetched.failed) {
          // Kept per network and not per wallet: one wallet's failed read marks the network as
          // unreachable, which for a mainnet makes totalUSD unknown. The rows copied below come
          // from holdings_, which still has the previous round until the commit.
          load->failed.insert(chain.id);
          for (const auto& h : holdings_) {
            if (h.walletID == id && h.chain.id == chain.id) load->next.push_back(h);
          }
        }
        loadWallet(index + 1);
      });
}

// Called as each part arrives, in whatever order that happens; all calls but the one that
// completes the round return at the test below.
void WalletsViewModel::commitIfReady() {
  auto load = load_;
  if (!load || !load->balancesDone || !load->prices || !load->aave || !load->hyperliquidDone) return;
  // Cleared first, so an answer that still arrives no longer matches any round. The local pointer
  // keeps the round, and the quotes referred to below, alive to the end of this method.
  load_.reset();
  const auto& quotes = *load->prices;
  // The Aave positions at the new prices; a stablecoin without a quote counts at one dollar.
  std::map<std::string, double> aave;
  for (const auto& position : load->aave->positions) {
    const std::string text = wallet::Units::format(position.amount, position.token.decimals, 4);
    const double amount = numberFromDecimalText(text);
    // Stays 0 for a token with neither a quote nor a place among the stablecoins, so that position
    // adds nothing. 250 USDC without a quote adds 250 × 1.0 = 250.
    double price = 0;
    if (const auto quote = quotes.find(position.token.symbol); quote != quotes.end()) {
      price = quote->second.usd;
    } else if (dollarStablecoins().count(position.token.symbol)) {
      price = 1.0;
    }
    // A damaged answer (a non-finite amount or price) counts nothing rather than spoiling the sums.
    if (std::isfinite(amount * price)) aave[position.walletID.uuidString()] += amount * price;
  }
  // Each member is stored and announced on its own, and only when it changed, ahead of the
  // holdings. A slot that needs the whole round should wait for lastUpdatedChanged, which is sent
  // after the quotes, holdings and unreachable networks are in place.
  if (aave != aaveUSD_) {
    aaveUSD_ = std::move(aave);
    emit aaveUSDChanged();
  }
  if (quotes != prices_) {
    prices_ = quotes;
    emit pricesChanged();
  }
  const bool stale = source_->pricesStale();
  if (stale != pricesStale_) {
    pricesStale_ = stale;
    emit pricesStaleChanged();
  }
  const auto at = source_->pricesUpdated();
  if (at != pricesAt_) {
    pricesAt_ = at;
    emit pricesAtChanged();
  }
  for (auto& h : load->next) {
    // Rows kept from an earlier round still carry their old price. Clearing it means a price comes
    // only from this round's quotes.
    h.price.reset();
    h.change.reset();
    // A balance or a quote that is not a finite number is left out of every sum: the balance counts
    // as nothing held, the quote as no price.
    if (!std::isfinite(h.amount)) h.amount = 0;
    // Testnet coins share their symbols with real ones, so they must leave before the lookup by
    // symbol; otherwise test ETH would be worth as much as ETH.
    if (h.chain.isTestnet) continue;
    if (const auto quote = quotes.find(h.symbol); quote != quotes.end() && std::isfinite(quote->second.usd)) {
      h.price = quote->second.usd;
      if (quote->second.change24h && std::isfinite(*quote->second.change24h))
        h.change = quote->second.change24h;
    }
  }
  setHoldings(std::move(load->next));
  std::vector<wallet::Chain> unreachable;
  // Walks chains_ and not the failed ids, so the list keeps the networks' own order and compares
  // equal when the same ones fail again.
  for (const auto& chain : chains_) {
    if (load->failed.count(chain.id)) unreachable.push_back(chain);
  }
  if (unreachable != unreachable_) {
    unreachable_ = std::move(unreachable);
    emit unreachableChanged();
  }
  bool readMore = !loaded_;
  loaded_ = true;
  // A wallet counts as read once one of its networks answered: offline, nothing is known of it.
  for (const auto& pair : load->known) {
    // The insert has to stand to the left of ||. The other way round, it would be skipped as soon
    // as readMore is true and the pair would be lost. Nothing is removed here: a network read once
    // stays known when a later round fails, which fits the old rows loadWallet keeps.
    readMore = knownBalances_.insert(pair).second || readMore;
    readMore = readWallets_.insert(pair.first).second || readMore;
  }
  // A balance asked for and not known has failed: the views stop saying it is loading.
  for (const auto& pair : load->asked) readMore = askedBalances_.insert(pair).second || readMore;
  if (readMore) emit loadedChanged();
  // Marks the end of a round, also one in which some networks didn't answer.
  lastUpdated_ = services_.now();
  emit lastUpdatedChanged();
  noteTotal();
  // Switched off before `finished`, because loopStep may start the next round at once. In the
  // other order, that round would run with the flag off.
  setRefreshing(false);
  load->finished();
}

// An empty filter means every wallet or every network. Only amounts above zero are returned, so
// the result can be shorter than the list model for the same wallet.
std::vector<Holding> WalletsViewModel::holdings(const std::optional<std::string>& wallet,
                                                const std::optional<wallet::Chain>& chain) const {
  std::vector<Holding> out;
  for (const auto& h : holdings_) {
    if (wallet && h.walletID != *wallet) continue;
    if (chain && h.chain.id != chain->id) continue;
    if (!(h.amount > 0)) continue;
    out.push_back(h);
  }
  return out;
}

std::vector<TokenGroup> WalletsViewModel::tokenGroups(const std::optional<std::string>& wallet,
                                                      const std::optional<wallet::Chain>& chain) const {
  return TokenGroup::group(holdings(wallet, chain), chain);  // the rows move into the groups
}

// With a network: true only if that pair was asked and never read. Without one: true only if the
// wallet was asked somewhere and read nowhere. A wallet read on one network and failed on another
// gives true for the second network but false for the wallet as a whole. Before the first round
// nothing was asked, so the answer is false and the views can still say loading.
bool WalletsViewModel::balanceFailed(const std::string& walletID,
                                     const std::optional<std::string>& chainID) const {
  for (const auto& [wallet, chain] : askedBalances_) {
    if (wallet != walletID || (chainID && chain != *chainID)) continue;
    if (knownBalances_.count({wallet, chain})) return false;
    if (chainID) return true;
  }
  // Every network asked failed (a wallet read on one network is known enough to say what it holds).
  return !chainID && !walletLoaded(walletID) &&
         std::any_of(askedBalances_.begin(), askedBalances_.end(),
                     [&](const auto& pair) { return pair.first == walletID; });
}

std::optional<std::string> WalletsViewModel::unreadBalance(const std::string& walletID, const wallet::Chain& chain,
                                                           std::string_view token) const {
  // No text while the balance is known or still being read. After a failure, a refused endpoint
  // setting comes first, since it names the setting to change and not just the network.
  if (balanceKnown(walletID, chain.id) || !balanceFailed(walletID, chain.id)) return std::nullopt;
  if (services_.defaults && platform::endpointRefused(*services_.defaults, wallet::Chain::rpcSettingKey(chain.id)))
    return platform::refusedSettingText(wallet::Chain::rpcSettingKey(chain.id));
  return "Couldn't read your " + std::string(token) + " balance on " + chain.name + ".";
}

// Goes through the whole mainnet table and not chains_. Without a settings store the list is
// empty.
std::vector<wallet::Chain> WalletsViewModel::refusedNetworks() const {
  std::vector<wallet::Chain> out;
  if (!services_.defaults) return out;
  for (const auto& chain : wallet::Chain::mainnets()) {
    if (platform::endpointRefused(*services_.defaults, wallet::Chain::rpcSettingKey(chain.id)))
      out.push_back(chain);
  }
  return out;
}

bool WalletsViewModel::pricesRefused() const {
  return services_.defaults && platform::endpointRefused(*services_.defaults, "brisel.market.prices");
}

// All or nothing: one unreachable mainnet, or one held mainnet coin without a price, gives no
// total instead of a sum that is too low. Zero balances are skipped before the price test, so an
// unpriced coin nobody holds does no harm.
std::optional<double> WalletsViewModel::totalUSD() const {
  if (wallets_.empty() || !loaded_) return std::nullopt;
  for (const auto& chain : unreachable_) {
    if (!chain.isTestnet) return std::nullopt;
  }
  double total = 0;
  for (const auto& h : holdings_) {
    if (h.chain.isTestnet || !(h.amount > 0)) continue;
    if (!h.price) return std::nullopt;
    total += h.amount * *h.price;
  }
  return total + extrasUSD(std::nullopt);
}

// Always a number, with unpriced coins counted as 0. For 2 ETH at 3000 and 100 units of an
// unpriced coin this gives 6000 plus the extras, while totalUSD gives nothing. Testnet rows need
// no test, since commitIfReady leaves them without a price.
double WalletsViewModel::total(const std::optional<std::string>& wallet) const {
  double sum = 0;
  for (const auto& h : holdings_) {
    if (wallet && h.walletID != *wallet) continue;
    sum += h.amount * h.price.value_or(0);
  }
  return sum + extrasUSD(wallet);
}

// Lists what keeps totalUSD from being known: mainnets that didn't answer and held coins without a
// price, each symbol once. The networks are the same whichever wallet is asked about, as
// unreachable_ isn't kept per wallet.
WalletsViewModel::UnknownWorth WalletsViewModel::unknownWorth(const std::optional<std::string>& wallet) const {
  UnknownWorth out;
  for (const auto& chain : unreachable_) {
    if (!chain.isTestnet) out.networks.push_back(chain.name);
  }
  for (const auto& h : holdings_) {
    if ((wallet && h.walletID != *wallet) || h.chain.isTestnet || !(h.amount > 0) || h.price) continue;
    if (std::find(out.unpriced.begin(), out.unpriced.end(), h.symbol) == out.unpriced.end())
      out.unpriced.push_back(h.symbol);
  }
  return out;
}

// The store follows one account, which belongs to one linked wallet. Its value counts for that
// wallet and once in the sum over all; any other wallet gets 0. The comparison, written as "not
// above zero", also turns away NaN, and the test after it infinity.
double WalletsViewModel::hyperliquidUSD(const std::optional<std::string>& wallet) const {
  const auto* store = services_.hyperliquid;
  if (!store || !store->account() || !(store->account()->accountValue > 0) ||
      !std::isfinite(store->account()->accountValue))
    return 0;
  const auto linked = store->wallet();
  if (!linked) return 0;
  if (!wallet || *wallet == linked->id()) return store->account()->accountValue;
  return 0;
}

double WalletsViewModel::aaveSum(const std::optional<std::string>& wallet) const {
  if (wallet) {
    const auto found = aaveUSD_.find(*wallet);
    return found == aaveUSD_.end() ? 0 : found->second;
  }
  double sum = 0;
  for (const auto& [id, usd] : aaveUSD_) sum += usd;
  return sum;
}

double WalletsViewModel::extrasUSD(const std::optional<std::string>& wallet) const {
  return hyperliquidUSD(wallet) + aaveSum(wallet);
}

// Names the same two amounts extrasUSD adds, so the reader can see why a total exceeds the sum of
// the holdings. With only one of them above zero the "and" part is left out; with neither there is
// no line.
std::optional<std::string> WalletsViewModel::extrasLine(const std::optional<std::string>& wallet) const {
  const double hyperliquid = hyperliquidUSD(wallet);
  const double aave = aaveSum(wallet);
  std::vector<std::string> parts;
  if (hyperliquid > 0) parts.push_back(MoneyFmt::usd(hyperliquid, 2) + " on Hyperliquid");
  if (aave > 0) parts.push_back(MoneyFmt::usd(aave, 2) + " in Aave");
  if (parts.empty()) return std::nullopt;
  std::string line = "Includes " + parts[0];
  if (parts.size() > 1) line += " and " + parts[1];
  return line;
}

std::vector<GasTank> WalletsViewModel::gas(const std::optional<std::string>& wallet) const {
  std::vector<GasTank> out;
  out.reserve(chains_.size());
  // The keys point at the ids inside chains_, which stays unchanged during this call, and not at
  // the copies in `out`.
  std::unordered_map<std::string_view, std::size_t> index;
  for (const auto& chain : chains_) {
    index.emplace(chain.id, out.size());
    out.push_back(GasTank{chain, 0, std::nullopt});
  }
  // One pass over the holdings: whether each network has rows of its coin, and all of them priced.
  std::vector<char> any(out.size(), 0), priced(out.size(), 1);
  std::vector<double> usd(out.size(), 0);
  for (const auto& h : holdings_) {
    const auto found = index.find(h.chain.id);
    if (found == index.end()) continue;
    auto& tank = out[found->second];
    if (h.symbol != tank.chain.nativeSymbol) continue;
    if (wallet && h.walletID != *wallet) continue;
    any[found->second] = 1;
    tank.amount += h.amount;
    if (h.price) {
      usd[found->second] += h.amount * *h.price;
    } else {
      priced[found->second] = 0;
    }
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A network without a row of its coin keeps an empty value, meaning unknown; a priced row with
    // amount 0 gives a real 0.
    if (any[i] && priced[i]) out[i].usd = usd[i];
  }
  return out;
}

// A held coin counts even without a price, while money on Hyperliquid or in Aave doesn't, as it
// has no row in holdings_.
bool WalletsViewModel::hasFunds() const {
  return std::any_of(holdings_.begin(), holdings_.end(),
                     [](const Holding& h) { return !h.chain.isTestnet && h.amount > 0; });
}

// The letters of an EVM address mean the same in either case, so those are compared without it. In
// other kinds, such as Solana's Base58, case is part of the address and the text must match
// exactly.
std::optional<SavedAddress> WalletsViewModel::saved(std::string_view address) const {
  const std::string_view trimmed = trimSpaces(address);
  for (const auto& entry : whitelist_) {
    if (entry.kind == wallet::ChainKind::evm ? lower(entry.address) == lower(trimmed)
                                             : entry.address == trimmed)
      return entry;
  }
  return std::nullopt;
}

std::optional<WalletAccount> WalletsViewModel::wallet(const std::optional<std::string>& id) const {
  if (!id) return std::nullopt;
  for (const auto& w : wallets_) {
    if (w.id() == *id) return w;
  }
  return std::nullopt;
}

// Tries each kind of address a wallet has. The Solana address is compared as given because its
// case matters. For the last kind only the argument is lowered, so a stored account must already
// be in lower case to match. Nothing is trimmed here; callers do that first.
std::optional<WalletAccount> WalletsViewModel::ownWallet(std::string_view address) const {
  const std::string lowered = lower(address);
  for (const auto& w : wallets_) {
    if (lower(w.record.evmAddress) == lowered) return w;
    if (w.record.solanaAddress == address) return w;
    if (w.record.veskAccount && *w.record.veskAccount == lowered) return w;
  }
  return std::nullopt;
}

std::vector<std::string> WalletsViewModel::tokens(const wallet::Chain& chain) const {
  std::vector<std::string> out{chain.nativeSymbol};
  for (const auto& token : chain.tokens()) out.push_back(token.symbol);
  return out;
}

// Returns the reason an address may not be paid, or nothing when it may. With the setting on, the
// user's own wallets pass without an entry, an unknown address is refused, and a saved one is
// refused for as long as its hold lasts.
std::optional<std::string> WalletsViewModel::whitelistBlock(std::string_view address) const {
  if (!whitelistOnly_) return std::nullopt;
  if (ownWallet(address)) return std::nullopt;
  const auto entry = saved(address);
  if (!entry) return std::string(wallet::WalletService::notSavedText);
  if (entry->hold(services_.now())) return entry->label + wallet::WalletService::holdSuffix;
  return std::nullopt;
}

void WalletsViewModel::prepareSend(const std::string& from, const wallet::Chain& chain, const std::string& to,
                                   const std::string& amount, const std::string& token,
                                   Completion<wallet::PreparedSend> done) {
  // Every refusal from here to the source call goes through `done` and ends the method, so the
  // source sees only input that passed all the checks.
  const auto walletID = platform::Uuid::parse(from);
  if (!walletID) return fail(done, wallet::WalletError::vault(pickWalletText));
  // Stays empty for the network's own coin; that is how the source and the decimals below tell it
  // from a token.
  std::optional<wallet::Token> asset;
  if (lower(token) != lower(chain.nativeSymbol)) {
    asset = chain.token(token);
    if (!asset) return fail(done, wallet::WalletError::unknownToken());
  }
  // The typed amount is read with "." as its decimal mark whatever the locale: a "," groups.
  const auto normalized = AmountText::normalize(amount, std::string_view("."));
  if (!normalized || normalized->empty()) return fail(done, wallet::WalletError::invalidAmount(amount));
  wallet::UInt128 value = 0;
  try {
    // The scale is the token's, or that of the network's coin: "1.5" with 6 decimals becomes
    // 1500000 units.
    value = wallet::Units::parse(*normalized, asset ? asset->decimals : chain.nativeDecimals);
  } catch (...) {
    return fail(done, std::current_exception());
  }
  // Trimmed before the whitelist test, so the text that is tested is the very text the source
  // gets.
  const std::string recipient = trimAll(to);
  if (const auto block = whitelistBlock(recipient)) return fail(done, wallet::WalletError::blocked(*block));
  std::weak_ptr<int> life = life_;
  source_->prepareSend(*walletID, chain, recipient, value, asset,
                       [this, life, done](Outcome<wallet::PreparedSend>& outcome) {
                         if (!outcome.error && !life.expired()) {
                           // A name resolves to an address only now: that address must pass too.
                           if (const auto block = whitelistBlock(outcome.value->recipient))
                             return fail(done, wallet::WalletError::blocked(*block));
                         }
                         done(outcome);
                       });
}

// Turns a prepared send into what the user confirms plus the operation that carries it out. It
// throws if the send is blocked. The whitelist is tested again because the setting or the saved
// addresses may have changed since prepareSend.
core::Approval WalletsViewModel::approval(const wallet::PreparedSend& send) {
  if (!send.canSend())
    throw wallet::WalletError::blocked(send.blockingReason().value_or(wallet::WalletService::hazardText));
  if (const auto block = whitelistBlock(send.recipient)) throw wallet::WalletError::blocked(*block);
  std::string from = "Wallet";
  for (const auto& w : wallets_) {
    if (w.record.id == send.walletID) {
      from = core::names::inSentence(w.record.name);
      break;
    }
  }
  const auto own = ownWallet(send.recipient);
  std::vector<std::vector<std::string>> lines{{"From", from}};
  // Only the first "To" line is rewritten with the wallet's name; any further one is shown as it
  // came.
  bool toReplaced = false;
  for (const auto& line : send.lines()) {
    if (own && !toReplaced && line[0] == "To") {
      // The first 6 and last 4 characters, so a 42-character address reads like "0x1234…abcd".
      // Anything shorter than 15 is shown whole, as cutting it would save little.
      const std::string shown =
          send.recipient.size() >= 15
              ? send.recipient.substr(0, 6) + "…" + send.recipient.substr(send.recipient.size() - 4)
              : send.recipient;
      lines.push_back({"To", core::names::inSentence(own->record.name) + " (" + shown + ")"});
      toReplaced = true;
      continue;
    }
    lines.push_back({line[0], line[1]});
  }
  std::vector<std::string> checks, warnings;
  // Passed checks are listed by title and warnings with their detail as well; a check with any
  // other status gets no line here.
  for (const auto& check : send.checks) {
    if (check.status == wallet::HazardCheck::Status::pass) checks.push_back(check.title);
    if (check.status == wallet::HazardCheck::Status::warn)
      warnings.push_back(check.title + ": " + check.detail);
  }
  const int decimals = send.token ? send.token->decimals : send.chain.nativeDecimals;
  const std::string amount = wallet::Units::format(send.amount, decimals) + " " + send.symbol();
  const std::string kind = own ? "Transfer between your wallets" : "Send on " + send.chain.name;
  // Runs on a worker: the send is carried out on the main thread, and the hash comes back as soon
  // as the send is done and the local lists are read again. The balances refresh after, so a slow
  // network or a quit never keeps the hash from the chat.
  // A wait called off (the app quits, the sheet goes) while the send may be out ends as pending
  // under its hash, from the pending book.
  std::weak_ptr<int> life = life_;
  // The operation holds its own reference to the source, so a send under way keeps it alive even
  // after this object is gone.
  auto source = source_;
  auto book = source_->pendingBook();
  core::Approval::Operation perform = [this, life, source, send, book]() -> std::string {
    // Shared because std::function needs copyable captures and a promise can only be moved. The
    // future is taken now, since the pointer itself is moved into the job below.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    // Only the job holds the promise: a loop that has stopped drops the job, which breaks the
    // promise and ends the wait instead of blocking the exit.
    post([this, life, source, send, promise = std::move(promise),
          handed = wallet::handedTo(core::handOverSink(), send.chain)] {
      source->execute(
          send,
          [this, life, promise](Outcome<wallet::TxReceipt>& outcome) {
            // The error travels through the promise and is thrown again on the worker that waits
            // for the future.
            if (outcome.error) {
              promise->set_exception(outcome.error);
              return;
            }
            if (!life.expired()) {
              reloadLocal();
              refresh({});
            }
            promise->set_value(outcome.value->hash);
          },
          handed);
    });
    // Blocks until the job answers or the wait is called off. The job runs on the main thread, so
    // this operation must run on another one; on the main thread it would wait for itself.
    return wallet::awaitMove(answer, book.get(), send.id);
  };
  return core::Approval(kind, "Send " + amount, std::move(lines), std::move(checks), "Sent " + amount,
                        std::nullopt, std::nullopt, std::move(warnings), std::move(perform));
}

// An id that doesn't parse gives an empty list and no error, so callers must be ready for zero
// words. The words stay in SecretBytes buffers all the way and never pass through a std::string.
void WalletsViewModel::recoveryPhrase(const std::string& walletID,
                                      Completion<std::vector<platform::SecretBytes>> done) {
  const auto id = platform::Uuid::parse(walletID);
  if (!id) return succeed(done, std::vector<platform::SecretBytes>{});
  source_->exportPhrase(*id, [done](Outcome<platform::SecretBytes>& outcome) {
    if (outcome.error) return fail(done, outcome.error);
    succeed(done, splitWords(*outcome.value));
  });
}

void WalletsViewModel::createWallet(const std::string& name, Completion<CreatedWallet> done) {
  std::weak_ptr<int> life = life_;
  source_->createWallet(name, 12, [this, life, done](Outcome<wallet::WalletService::CreatedWallet>& outcome) {
    if (outcome.error) return fail(done, outcome.error);
    if (!life.expired()) {
      reloadLocal();
      // Handed to post and not called here, so the caller's result needn't wait for a network
      // round to be set up.
      post([this] { refresh({}); });
    }
    // Stands outside the life test: the wallet exists by now, so its words must reach the caller
    // even if this object is gone.
    succeed(done, CreatedWallet{WalletAccount{outcome.value->record}, splitWords(outcome.value->phrase)});
  });
}

void WalletsViewModel::importWallet(const std::vector<platform::SecretBytes>& words, const std::string& name,
                                    Completion<WalletAccount> done) {
  // Room for the whole phrase is reserved up front, so appending doesn't have to move the secret
  // to a larger buffer. One separator is counted per word: words of 3 and 4 bytes reserve 9 for
  // the 8 bytes "abc defg" takes.
  std::size_t size = 0;
  for (const auto& word : words) size += word.size() + 1;
  auto phrase = platform::SecretBytes::withCapacity(size);
  for (const auto& word : words) {
    // The test is on the phrase built so far and not on the word's index, so empty words at the
    // front add no space.
    if (!phrase.empty()) phrase.append(static_cast<std::uint8_t>(' '));
    phrase.append(word.span());
  }
  std::weak_ptr<int> life = life_;
  source_->importWallet(std::move(phrase), name, [this, life, done](Outcome<wallet::WalletRecord>& outcome) {
    if (outcome.error) return fail(done, outcome.error);
    if (!life.expired()) {
      reloadLocal();
      post([this] { refresh({}); });
    }
    succeed(done, WalletAccount{*outcome.value});
  });
}

void WalletsViewModel::deleteWallet(const std::string& id) {
  const auto uuid = platform::Uuid::parse(id);
  if (!uuid) return;
  // A throw leaves by this line, with the list and the site connections as they were.
  source_->deleteWallet(*uuid);
  // Only once the wallet is gone: no site stays connected to it.
  if (services_.disconnectSites) services_.disconnectSites(uuid->uuidString());
  reloadLocal();
}

// Unlike deleteWallet, an id that doesn't parse is reported as an error, and the outcome comes
// through `done`. The lists are read again before `done` runs, so the caller finds the wallet
// already gone from them.
void WalletsViewModel::removeWallet(const std::string& id, Completion<bool> done) {
  const auto uuid = platform::Uuid::parse(id);
  if (!uuid) return fail(done, wallet::WalletError::vault(kCannotText));
  std::weak_ptr<int> life = life_;
  source_->removeWallet(*uuid, [this, life, uuid = *uuid, done](Outcome<bool>& outcome) {
    if (!outcome.error && !life.expired()) {
      if (services_.disconnectSites) services_.disconnectSites(uuid.uuidString());
      reloadLocal();
    }
    done(outcome);
  });
}

void WalletsViewModel::veskAccount(const std::string& account,
                                   Completion<std::optional<wallet::VeskClient::AccountState>> done) {
  source_->veskAccount(account, std::move(done));
}

void WalletsViewModel::addVeskAccount(const std::string& walletID, Completion<std::string> done) {
  const auto uuid = platform::Uuid::parse(walletID);
  if (!uuid) return fail(done, wallet::WalletError::vault(kCannotText));
  source_->addVeskAccount(*uuid, std::move(done));
}

void WalletsViewModel::markBackedUp(const std::string& id) {
  const auto uuid = platform::Uuid::parse(id);
  if (!uuid) return;
  try {
    source_->markBackedUp(*uuid);
  } catch (...) {
    // The records are read again after a failure too, so the views show what is really stored; the
    // caller still gets the error.
    reloadLocal();
    throw;
  }
  reloadLocal();
}

void WalletsViewModel::addAddress(const std::string& label, const std::string& address,
                                  wallet::ChainKind kind) {
  // The list is read again whether or not the save worked, so an address that couldn't be saved
  // doesn't appear as if it had been.
  SaveToast::attempt(services_.toasts, "a saved address", [&] { source_->setLabel(label, address, kind); });
  reloadLocal();
}

void WalletsViewModel::removeAddress(const SavedAddress& saved) {
  SaveToast::attempt(services_.toasts, "a saved address",
                     [&] { source_->removeAddress(saved.address, saved.kind); });
  reloadLocal();
}

// Answers before it returns, so it holds up the calling thread for as long as the source's check
// takes; the other form moves that wait to a worker.
wallet::OwnerCheck WalletsViewModel::checkOwner(std::string_view reason) const {
  return source_->checkOwner(reason);
}

void WalletsViewModel::checkOwner(std::string reason, std::function<void(wallet::OwnerCheck)> done) {
  // The worker uses its own reference to the source and reaches this object only through post.
  // `done` runs on the main thread and is dropped if this object goes first. The stop token isn't
  // read, so a check that has begun runs to its end.
  ownerChecks_.spawn(
      [this, source = source_, reason = std::move(reason), done = std::move(done)](std::stop_token) {
        const auto check = source->checkOwner(reason);
        post([done, check] { done(check); });
      });
}

void WalletsViewModel::setPendingSwap(std::optional<wallet::SwapIntent> swap) {
  // Every swap is a new one (its own id), so each assignment is a change.
  if (!swap && !pendingSwap_) return;
  pendingSwap_ = std::move(swap);
  emit pendingSwapChanged();
}

// Hands the swap out once. The slot is emptied before the signal, so a slot that calls this again
// gets nothing instead of the same swap.
std::optional<wallet::SwapIntent> WalletsViewModel::takePendingSwap() {
  auto swap = std::exchange(pendingSwap_, std::nullopt);
  if (swap) emit pendingSwapChanged();
  return swap;
}

QVariant WalletsViewModel::totalUSDValue() const { return optionalNumber(totalUSD()); }
QVariant WalletsViewModel::lastUpdatedValue() const { return dateValue(lastUpdated_); }

// Includes testnets, which unknownWorth leaves out because they never affect the total.
QStringList WalletsViewModel::unreachableNames() const {
  QStringList names;
  for (const auto& chain : unreachable_) names << QString::fromStdString(chain.name);
  return names;
}

QObject* WalletsViewModel::walletList() const { return walletList_.get(); }
QObject* WalletsViewModel::holdingList() const { return holdingList_.get(); }
QObject* WalletsViewModel::whitelistList() const { return whitelistList_.get(); }

// Empty text stands for all wallets, which the method behind it takes as an empty optional;
// extrasLineFor reads its argument the same way.
double WalletsViewModel::totalFor(const QString& wallet) const {
  return total(wallet.isEmpty() ? std::nullopt : std::optional(wallet.toStdString()));
}

QString WalletsViewModel::extrasLineFor(const QString& wallet) const {
  const auto line = extrasLine(wallet.isEmpty() ? std::nullopt : std::optional(wallet.toStdString()));
  return line ? QString::fromStdString(*line) : QString();
}

// The source's selected wallet, or the first one when nothing is selected or the selected wallet
// is no longer in the list. Empty only without wallets.
std::optional<WalletAccount> WalletsViewModel::agentWallet() const {
  if (const auto selected = source_->selectedWallet()) {
    for (const auto& account : wallets_) {
      if (account.record.id == *selected) return account;
    }
  }
  if (wallets_.empty()) return std::nullopt;
  return wallets_.front();
}

}  // namespace brisel::app
