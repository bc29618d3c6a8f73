#include "app/activity/ActivityFeed.h"

#include "app/activity/ActivityMerge.h"
#include "app/activity/ActivityRows.h"
#include "app/activity/ActivityText.h"
#include "app/kit/RecordListModel.h"
#include "platform/Log.h"
#include "wallet/service/ShortAddress.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace brisel::app {

namespace {

const platform::Log log("activity");

// A decimal number as the whole text, digits with an optional sign, point and exponent; no blanks,
// no hex, no "inf" or "nan".
std::optional<double> readDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The payee of a logged send: its label (even an empty one), else the recipient, shortened from 15
// characters.
std::string payee(const wallet::SendLog::Entry& entry) {
  if (entry.label) return *entry.label;
  return wallet::shortAddress(entry.recipient);
}

// The symbol in one side's text of a swap ("about 0.5 ETH" is "ETH"): the second of the words left
// when "about" is dropped, when the first reads as an amount.
std::optional<std::string> swapSymbol(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= text.size()) {
    const auto space = text.find(' ', at);
    const auto word = text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    if (!word.empty() && word != "about") words.push_back(word);
    if (space == std::string_view::npos) break;
    at = space + 1;
  }
  if (words.size() < 2) return std::nullopt;
  // Either decimal separator: the amount was written in whichever locale made the text. With both,
  // the comma groups digits ("1,500.25").
  std::string amount(words[0]);
  if (amount.find('.') != std::string::npos)
    std::erase(amount, ',');
  else
    std::replace(amount.begin(), amount.end(), ',', '.');
  if (!readDecimal(amount)) return std::nullopt;
  return std::string(words[1]);
}

// The feeds' row revisions, each handed out once.
std::uint64_t nextRevision() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// Every field alike, where rows compare equal by id and status alone.
bool sameContent(const ActivityItem& a, const ActivityItem& b) {
  return a.id == b.id && a.kind == b.kind && a.chainID == b.chainID && a.walletID == b.walletID &&
         a.what == b.what && a.detail == b.detail && a.amount == b.amount && a.symbol == b.symbol &&
         a.date == b.date && a.tx == b.tx && a.status == b.status && a.link == b.link;
}

}  // namespace

// One load: its jobs still running, the rows and failed labels gathered as they finish, and who waits
// for its end.
struct ActivityFeed::Load {
  std::size_t pending = 0;
  std::vector<ActivityItem> rows;
  std::vector<std::string> failed;
  std::vector<std::function<void()>> waiters;
};

ActivityFeed::ActivityFeed(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      itemList_(std::make_unique<RecordListModel>(activityRoles())) {}

ActivityFeed::~ActivityFeed() {
  life_.reset();
  tasks_.requestStop();
  tasks_.wait();
}

std::optional<std::string> ActivityFeed::etherscanKey() const {
  if (!services_.etherscanKey) return std::nullopt;
  auto key = services_.etherscanKey();
  if (!key || key->empty()) return std::nullopt;
  return key;
}

void ActivityFeed::refresh(bool force, std::function<void()> done) {
  if (load_) {
    if (!force) {
      if (done) load_->waiters.push_back(std::move(done));
    } else {
      again_ = true;
      if (done) againWaiters_.push_back(std::move(done));
    }
    return;
  }
  if (!force && last_ && services_.now().secondsSince(*last_) <= freshSeconds) {
    rebuild();
    if (done) done();
    return;
  }
  std::vector<std::function<void()>> waiters;
  if (done) waiters.push_back(std::move(done));
  start(std::move(waiters));
}

std::vector<HistoryJob> ActivityFeed::jobs(const std::vector<wallet::WalletRecord>& wallets,
                                           const std::optional<std::string>& key) const {
  std::vector<HistoryJob> out;
  for (const auto& record : wallets) {
    const std::string id = record.id.uuidString();
    if (!record.solanaAddress.empty())
      out.push_back({HistoryJob::Source::solana, "Solana", id, record.solanaAddress, std::nullopt, "", ""});
    if (record.veskAccount && !record.veskAccount->empty())
      out.push_back({HistoryJob::Source::vesk, "VESK", id, *record.veskAccount, std::nullopt, "", ""});
    if (key) {
      for (const auto& chain : wallet::Chain::mainnets()) {
        if (chain.kind != wallet::ChainKind::evm || chain.id == "robinhood") continue;
        out.push_back({HistoryJob::Source::etherscan, chain.name, id, record.evmAddress, chain, *key, ""});
      }
    } else if (const auto* ethereum = wallet::Chain::withId("ethereum")) {
      out.push_back({HistoryJob::Source::blockscout, ethereum->name, id, record.evmAddress, *ethereum, "",
                     services_.blockscoutHost});
    }
    out.push_back(
        {HistoryJob::Source::hyperliquid, "Hyperliquid", id, record.evmAddress, std::nullopt, "", ""});
  }
  return out;
}

void ActivityFeed::start(std::vector<std::function<void()>> waiters) {
  const auto wallets = services_.wallets ? services_.wallets() : std::vector<wallet::WalletRecord>{};
  if (wallets.empty()) {
    // Nothing to read: the rows of earlier loads go, and `loading`, `failed` and the time stay.
    merge_.setHistory({});
    setLoadedOnce();
    rebuild();
    for (auto& waiter : waiters)
      if (waiter) waiter();
    return;
  }
  setLoading(true);
  auto load = std::make_shared<Load>();
  load->waiters = std::move(waiters);
  load_ = load;
  const auto list = jobs(wallets, etherscanKey());
  load->pending = list.size();
  if (list.empty()) {
    finish(load);
    return;
  }
  for (const auto& job : list) {
    tasks_.spawn([this, job, history = services_.history, weak = std::weak_ptr<int>(life_),
                  load](std::stop_token stop) {
      std::vector<ActivityItem> rows;
      std::optional<std::string> failed;
      try {
        if (history) rows = history->fetch(job, stop);
      } catch (const PartialHistory& partial) {
        rows = partial.items;
        failed = job.label;
        log.warning("Part of the " + job.label + " history was read: " + partial.what());
      } catch (const std::exception& e) {
        failed = job.label;
        log.warning("Couldn't read the " + job.label + " history: " + e.what());
      } catch (...) {
        failed = job.label;
      }
      services_.main.post([this, weak, load, rows = std::move(rows), failed = std::move(failed)]() mutable {
        if (weak.expired()) return;
        load->rows.insert(load->rows.end(), std::make_move_iterator(rows.begin()),
                          std::make_move_iterator(rows.end()));
        if (failed) load->failed.push_back(std::move(*failed));
        if (--load->pending == 0) finish(load);
      });
    });
  }
}

void ActivityFeed::finish(const std::shared_ptr<Load>& load) {
  merge_.setHistory(std::move(load->rows));
  std::vector<std::string> failed = std::move(load->failed);
  std::sort(failed.begin(), failed.end());
  failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
  setFailed(std::move(failed));
  last_ = services_.now();
  setLoadedOnce();
  rebuild();
  setLoading(false);
  load_.reset();
  auto waiters = std::move(load->waiters);
  if (again_) {
    // The forced refreshes asked for during this load share one more.
    again_ = false;
    start(std::move(againWaiters_));
    againWaiters_.clear();
  }
  for (auto& waiter : waiters)
    if (waiter) waiter();
}

ActivityItem ActivityFeed::sendRow(const wallet::SendLog::Entry& entry, const wallet::Chain& chain,
                                   bool pending) {
  ActivityItem row;
  row.id = entry.hash;
  row.kind = ActivityItem::Kind::sent;
  row.chainID = chain.id;
  row.walletID = entry.walletID.uuidString();
  row.what = "Sent " + entry.amount + " " + entry.symbol + " to " + payee(entry);
  row.detail = "From Brisel";
  // A text that is no number counts as minus zero, which shows no amount.
  row.amount = -readDecimal(entry.amount).value_or(0.0);
  row.symbol = entry.symbol;
  row.date = entry.date;
  row.tx = entry.hash;
  row.status = pending ? confirmingText : "Confirmed";
  row.link = chain.explorerTxURL(entry.hash);
  return row;
}

std::string_view ActivityFeed::swapStatusText(wallet::IntentsStatus status) {
  switch (status) {
    case wallet::IntentsStatus::pendingDeposit:
      return "Waiting for your deposit";
    case wallet::IntentsStatus::knownDepositTx:
      return "Deposit seen, waiting for confirmations";
    case wallet::IntentsStatus::processing:
      return "Solvers are filling the swap on VESK Intents";
    case wallet::IntentsStatus::success:
      return "Confirmed";
    case wallet::IntentsStatus::incompleteDeposit:
      return "Deposit was less than the quote";
    case wallet::IntentsStatus::refunded:
      return "Refunded";
    case wallet::IntentsStatus::failed:
      return "Swap failed";
  }
  return "Swap failed";
}

ActivityItem ActivityFeed::swapRow(const wallet::TrackedSwap& swap,
                                   std::optional<wallet::IntentsStatus> live) {
  ActivityItem row;
  row.id = "intents-" + swap.depositAddress;
  row.kind = ActivityItem::Kind::swap;
  row.chainID = swap.fromChainID.value_or("vesk");
  row.walletID = swap.walletID ? swap.walletID->uuidString() : "";
  row.what = std::string(swap.external ? "Add funds: " : "Swap ") + swap.from + " to " + swap.to;
  row.detail = "VESK Intents, to " + swap.toPlaceName;
  row.symbol = swapSymbol(swap.to).value_or("");
  row.date = swap.created;
  row.tx = swap.txHash;
  row.status = std::string(swapStatusText(live.value_or(swap.status)));
  row.link = swap.explorer();
  return row;
}

std::vector<ActivityItem> ActivityFeed::ownRows(const std::vector<wallet::SendLog::Entry>& sends,
                                                const std::vector<wallet::TrackedSwap>& swaps,
                                                const LiveStatus& liveStatus,
                                                const std::vector<std::string>& pending) {
  std::vector<ActivityItem> out;
  out.reserve(sends.size() + swaps.size());
  // Both books keep the hash as the wallet computed it.
  const std::unordered_set<std::string_view> waiting(pending.begin(), pending.end());
  for (const auto& entry : sends) {
    const auto* chain = wallet::Chain::withId(entry.chainID);
    if (chain) out.push_back(sendRow(entry, *chain, waiting.contains(entry.hash)));
  }
  for (const auto& swap : swaps) {
    const auto live = liveStatus ? liveStatus(swap.depositAddress) : std::nullopt;
    out.push_back(swapRow(swap, live));
  }
  return out;
}

std::vector<ActivityItem> ActivityFeed::merge(const MergeInput& input) {
  ActivityMerge merger;
  merger.setHistory(input.chainItems);
  const auto own = ownRows(input.sends, input.swaps, input.liveStatus,
                           input.pending ? *input.pending : std::vector<std::string>{});
  std::vector<ActivityItem> out;
  for (const auto* row : merger.merge(own, input.ledger, input.wallets)) out.push_back(*row);
  return out;
}

void ActivityFeed::rebuild() {
  const auto wallets = services_.wallets ? services_.wallets() : std::vector<wallet::WalletRecord>{};
  const auto sends = services_.sendLog ? services_.sendLog() : std::vector<wallet::SendLog::Entry>{};
  const auto swaps = services_.swaps ? services_.swaps() : std::vector<wallet::TrackedSwap>{};
  const auto pending = services_.pendingHashes ? services_.pendingHashes() : std::vector<std::string>{};
  const auto own = ownRows(sends, swaps, services_.liveStatus, pending);
  setItems(merge_.merge(own, services_.ledger.items(), wallets));
}

void ActivityFeed::setItems(const std::vector<const ActivityItem*>& rows) {
  // Rows compare by id and status: a list that kept both, in the same order, tells nobody.
  bool same = rows.size() == items_.size();
  bool alike = same;
  for (std::size_t i = 0; i < rows.size() && same; ++i) {
    same = *rows[i] == items_[i];
    alike = alike && same && sameContent(*rows[i], items_[i]);
  }
  if (alike) return;
  // Each row that is as it was is moved over from the list before: looked for where the row before
  // it left off (few rows come or go at once), and by its id only when it is not there.
  std::vector<std::optional<std::size_t>> from(rows.size());
  std::unordered_map<std::string_view, std::size_t> index;
  bool indexed = false;
  std::size_t guess = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (guess < items_.size() && items_[guess].id == rows[i]->id) {
      from[i] = guess++;
      continue;
    }
    if (!indexed) {
      index.reserve(items_.size());
      for (std::size_t j = 0; j < items_.size(); ++j) index.emplace(items_[j].id, j);
      indexed = true;
    }
    if (const auto found = index.find(rows[i]->id); found != index.end()) {
      from[i] = found->second;
      guess = found->second + 1;
    }
  }
  // Which rows are as they were in every field.
  std::vector<char> kept(rows.size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) kept[i] = from[i] && sameContent(items_[*from[i]], *rows[i]);
  // The list's rows stand one for one beside the rows before: a row whose status shows as it did
  // keeps its values (a row changes only when its status does).
  std::vector<RecordListModel::Row> shown;
  std::vector<std::size_t> shownFrom;
  const auto& before = itemList_->rows();
  const bool beside = before.size() == items_.size();
  if (!same && beside) {
    std::optional<ActivityWhen> when;  // made only when a row is made
    shown.reserve(rows.size());
    shownFrom.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      shownFrom.push_back(from[i].value_or(RecordListModel::fresh));
      if (from[i] &&
          (kept[i] || ActivityText::shownStatus(items_[*from[i]]) == ActivityText::shownStatus(*rows[i]))) {
        shown.push_back(before[*from[i]]);
        continue;
      }
      if (!when) when.emplace();
      shown.push_back(activityRow(*rows[i], std::nullopt, *when));
    }
  }
  std::vector<ActivityItem> next;
  std::vector<std::uint64_t> revisions;
  next.reserve(rows.size());
  revisions.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (kept[i]) {
      next.push_back(std::move(items_[*from[i]]));
      revisions.push_back(revisions_[*from[i]]);
    } else {
      next.push_back(*rows[i]);
      revisions.push_back(nextRevision());
    }
  }
  items_ = std::move(next);
  revisions_ = std::move(revisions);
  if (same) return;
  if (beside)
    itemList_->setRows(std::move(shown), shownFrom);
  else
    setActivityRows(*itemList_, items_, {});
  emit itemsChanged();
}

void ActivityFeed::setLoading(bool on) {
  if (loading_ == on) return;
  loading_ = on;
  emit loadingChanged();
}

void ActivityFeed::setLoadedOnce() {
  if (loadedOnce_) return;
  loadedOnce_ = true;
  emit loadedOnceChanged();
}

void ActivityFeed::setFailed(std::vector<std::string> failed) {
  if (failed == failed_) return;
  failed_ = std::move(failed);
  emit failedChanged();
}

QStringList ActivityFeed::failedNames() const {
  QStringList out;
  for (const auto& label : failed_) out.append(QString::fromStdString(label));
  return out;
}

QObject* ActivityFeed::itemList() const { return itemList_.get(); }

}  // namespace brisel::app
