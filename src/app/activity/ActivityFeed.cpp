#include "app/activity/ActivityFeed.h"

#include "app/activity/ActivityRows.h"
#include "app/kit/RecordListModel.h"
#include "platform/Log.h"
#include "wallet/service/ShortAddress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <set>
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

bool sameEvent(const ActivityItem& chain, const ActivityItem& ledger) {
  return chain.chainID == ledger.chainID && chain.symbol == ledger.symbol &&
         std::fabs(std::fabs(chain.amount.value_or(0)) - std::fabs(ledger.amount.value_or(0))) < 1e-6 &&
         std::fabs(chain.date.secondsSince(ledger.date)) < 900;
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
    chainItems_.clear();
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
  chainItems_ = std::move(load->rows);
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

ActivityItem ActivityFeed::sendRow(const wallet::SendLog::Entry& entry, const wallet::Chain& chain) {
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
  row.status = "Confirmed";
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

std::vector<ActivityItem> ActivityFeed::merge(const MergeInput& input) {
  std::unordered_set<std::string> walletIDs;
  for (const auto& record : input.wallets) walletIDs.insert(record.id.uuidString());

  // Rows by id, in the order each id first came; a later row of an id takes its place.
  std::vector<ActivityItem> rows;
  std::unordered_map<std::string, std::size_t> at;
  std::vector<bool> gone;
  const auto put = [&](ActivityItem row) {
    const auto found = at.find(row.id);
    if (found != at.end()) {
      rows[found->second] = std::move(row);
      gone[found->second] = false;
      return;
    }
    at.emplace(row.id, rows.size());
    rows.push_back(std::move(row));
    gone.push_back(false);
  };
  const auto drop = [&](const std::string& id) {
    const auto found = at.find(id);
    if (found == at.end()) return;
    gone[found->second] = true;
    at.erase(found);
  };

  for (const auto& row : input.chainItems) put(row);
  for (const auto& entry : input.sends) {
    const auto* chain = wallet::Chain::withId(entry.chainID);
    if (chain) put(sendRow(entry, *chain));
  }
  for (const auto& swap : input.swaps) {
    const auto live = input.liveStatus ? input.liveStatus(swap.depositAddress) : std::nullopt;
    put(swapRow(swap, live));
  }
  std::unordered_set<std::string> chainIDs;
  for (const auto& row : input.chainItems) chainIDs.insert(row.id);
  // The history rows by chain and symbol, each group by date, so that a ledger row looks only at the
  // rows within a quarter of an hour of it (a row without a finite date is the same event as none).
  std::map<std::pair<std::string_view, std::string_view>, std::vector<const ActivityItem*>> byAsset;
  for (const auto& chain : input.chainItems)
    if (std::isfinite(chain.date.secondsSinceReferenceDate)) byAsset[{chain.chainID, chain.symbol}].push_back(&chain);
  const auto earlier = [](const ActivityItem* a, const ActivityItem* b) { return a->date < b->date; };
  for (auto& [asset, group] : byAsset) std::stable_sort(group.begin(), group.end(), earlier);
  for (const auto& ledger : input.ledger) {
    if (chainIDs.count(ledger.id)) continue;  // the history row of that id stands
    std::vector<const ActivityItem*> matches;
    const auto group = byAsset.find({ledger.chainID, ledger.symbol});
    if (group != byAsset.end() && std::isfinite(ledger.date.secondsSinceReferenceDate)) {
      // A second of margin each side; sameEvent itself decides.
      const double from = ledger.date.secondsSinceReferenceDate - 901, to = from + 2 * 901;
      const auto before = [](const ActivityItem* row, double at) { return row->date.secondsSinceReferenceDate < at; };
      for (auto it = std::lower_bound(group->second.begin(), group->second.end(), from, before);
           it != group->second.end() && (*it)->date.secondsSinceReferenceDate <= to; ++it)
        if (sameEvent(**it, ledger)) matches.push_back(*it);
    }
    if (matches.empty()) {
      put(ledger);
      continue;
    }
    if (ledger.kind == ActivityItem::Kind::swap || ledger.kind == ActivityItem::Kind::deposit) {
      // The app's own row explains the raw transfers: it stands for them.
      for (const auto* match : matches) drop(match->id);
      put(ledger);
    }
  }

  // Newest first, rows of one date in the order above; the places are sorted, and each row moved once.
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (gone[i]) continue;
    if (!rows[i].walletID.empty() && !walletIDs.count(rows[i].walletID)) continue;
    order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].date > rows[b].date; });
  std::vector<ActivityItem> out;
  out.reserve(order.size());
  for (const std::size_t i : order) out.push_back(std::move(rows[i]));
  return out;
}

void ActivityFeed::rebuild() {
  const auto wallets = services_.wallets ? services_.wallets() : std::vector<wallet::WalletRecord>{};
  const auto sends = services_.sendLog ? services_.sendLog() : std::vector<wallet::SendLog::Entry>{};
  const auto swaps = services_.swaps ? services_.swaps() : std::vector<wallet::TrackedSwap>{};
  setItems(merge({chainItems_, sends, swaps, services_.ledger.items(), wallets, services_.liveStatus}));
}

void ActivityFeed::setItems(std::vector<ActivityItem> items) {
  // Rows compare by id and status: a list that kept both, in the same order, tells nobody.
  const bool same = items == items_;
  items_ = std::move(items);
  if (same) return;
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
