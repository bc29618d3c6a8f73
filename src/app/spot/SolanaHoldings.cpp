/*
 * Turns the first wallet's token accounts into a sorted, priced list through a chain of
 * asynchronous steps: startLoad reads the accounts, lookUp asks for names batch by batch, and
 * priceRead merges everything and publishes it. Each step does its slow work through off and
 * continues on the main thread, where the shared state is changed, while a Run carries the data
 * from step to step. loading_ admits one load at a time, and every path must finish in loadEnded
 * or the callers that wait are never answered. Beside the loads, finished and settleWaiting update
 * the spot book and announce a new bookVersion_.
 */
#include "app/spot/SolanaHoldings.h"

#include "wallet/Units.h"
#include "wallet/market/MarketHTTP.h"

#include <algorithm>

namespace brisel::app {

// One load: the owner it reads, and what it has read so far.
struct SolanaHoldings::Run {
  // Compared with the first wallet again before anything is published, since the wallets can
  // change during the reads.
  std::string owner;
  std::map<std::string, Account> accounts;
  std::vector<std::string> mints;  // sorted
  // None means the price read failed and older prices may stand in; a map that lacks a mint means
  // the read worked but gave that mint no price.
  std::optional<std::map<std::string, double>> prices;
  bool learnt = false;  // a name lookup batch of this load succeeded
};

void to_json(core::Json& j, const SolanaHoldings::Meta& m) {
  j = core::ObjectWriter()
          .put("symbol", m.symbol)
          .put("name", m.name)
          .put("icon", m.icon)
          .put("verified", m.verified)
          .put("found", m.found)
          .put("checked", m.checked)
          .take();
}

void from_json(const core::Json& j, SolanaHoldings::Meta& m) {
  const core::ObjectReader r(j);
  m.symbol = r.required<std::string>("symbol");
  m.name = r.required<std::string>("name");
  m.icon = r.optional<std::string>("icon");
  m.verified = r.required<bool>("verified");
  m.found = r.required<bool>("found");
  m.checked = r.required<platform::Date>("checked");
}

SolanaHoldings::SolanaHoldings(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      wakeups_(services.wakeups),
      tokens_(services.tokens),
      book_(services.book),
      wallets_(std::move(services.wallets)),
      reads_(std::move(services.reads)),
      search_(std::move(services.search)),
      cache_(std::move(services.cache)),
      now_(services.now ? std::move(services.now) : platform::Date::now),
      landed_(std::move(services.landed)) {
  if (cache_) {
    if (auto meta = cache_->load<std::map<std::string, Meta>>(metaKey, metaMaxAge)) meta_ = std::move(*meta);
  }
}

SolanaHoldings::~SolanaHoldings() {
  // The wakeups capture a bare `this` with no life check, so they must be cancelled before the
  // object goes.
  for (const auto id : again_) wakeups_.cancel(id);
  tasks_.requestStop();
  tasks_.wait();
}

// The worker uses `this` only to reach main_, which stays valid because the destructor joins the
// thread. The posted step can outlive that join in the executor's queue, hence the second check
// through life.
template <class T>
void SolanaHoldings::off(std::function<T(std::stop_token)> work, std::function<void(T)> then) {
  tasks_.spawn([this, work = std::move(work), then = std::move(then),
                life = std::weak_ptr<int>(life_)](std::stop_token stop) mutable {
    T result = work(stop);
    if (stop.stop_requested()) return;
    main_.post([life, then = std::move(then), result = std::move(result)]() mutable {
      if (!life.expired()) then(std::move(result));
    });
  });
}

// An empty string means no wallet or a first wallet without a Solana address; later wallets are
// not tried.
std::string SolanaHoldings::firstOwner() const {
  const auto wallets = wallets_ ? wallets_() : std::vector<wallet::WalletRecord>{};
  return wallets.empty() ? std::string() : wallets.front().solanaAddress;
}

bool SolanaHoldings::hasWallet() const { return !firstOwner().empty(); }

// The decimals are clamped before the amount is scaled, so an odd value can't wrap in the cast. An
// amount of 1500000 with 6 decimals gives 1.5.
double SolanaHoldings::held(const Holding& holding) {
  const int places = static_cast<int>(std::clamp<std::int64_t>(holding.decimals, 0, 255));
  return wallet::MarketHTTP::decimal(wallet::Units::format(holding.amount, places)).value_or(0);
}

bool SolanaHoldings::before(const Holding& a, const Holding& b) {
  if (a.price.has_value() != b.price.has_value()) return a.price.has_value();
  if (a.price) return value(b) < value(a);
  return a.symbol < b.symbol;
}

std::string SolanaHoldings::shortMint(std::string_view mint) {
  return std::string(mint.substr(0, 4)) + "\u2026";
}

// The pointer leads into items_, so it is good only until setItems next replaces the list.
const SolanaHoldings::Holding* SolanaHoldings::holding(std::string_view mint) const {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const Holding& h) { return h.id == mint; });
  return found == items_.end() ? nullptr : &*found;
}

std::vector<SolanaHoldings::Holding> SolanaHoldings::priced() const {
  std::vector<Holding> out;
  std::copy_if(items_.begin(), items_.end(), std::back_inserter(out),
               [](const Holding& h) { return h.price.has_value(); });
  return out;
}

std::vector<SolanaHoldings::Holding> SolanaHoldings::unpriced() const {
  std::vector<Holding> out;
  std::copy_if(items_.begin(), items_.end(), std::back_inserter(out),
               [](const Holding& h) { return !h.price; });
  return out;
}

double SolanaHoldings::totalValue() const {
  double total = 0;
  for (const auto& h : items_) total += value(h);
  return total;
}

std::optional<SolanaHoldings::Position> SolanaHoldings::position(const Holding& holding) const {
  const auto wallets = wallets_ ? wallets_() : std::vector<wallet::WalletRecord>{};
  if (wallets.empty()) return std::nullopt;
  const auto basis = book_.basis(holding.id, wallets.front().id.uuidString());
  if (!basis) return std::nullopt;
  Position p;
  // A basis of $200 for 100 tokens gives an average of 2; a basis without tokens gives 0 rather
  // than a division by zero.
  p.average = basis->tokens > 0 ? basis->usd / basis->tokens : 0;
  const double amount = held(holding);
  // Cost and profit are given only when the basis covers the amount held, with 2% of slack. For a
  // basis of 100 tokens, 102 held passes (99.96) but 103 does not (100.94), and only the average
  // is returned, since the cost of the surplus is not known.
  if (amount * 0.98 > basis->tokens || !holding.price) return p;
  p.cost = *p.average * amount;
  // At an average of 2, 50 tokens now priced at 3 cost 100 and are worth 150, so pnl is 50 and pct
  // is 50. With a cost of 0 the percentage stays none.
  p.pnl = *holding.price * amount - *p.cost;
  if (*p.cost > 0) p.pct = *p.pnl / *p.cost * 100;
  return p;
}

void SolanaHoldings::refresh(bool force, std::function<void()> done) {
  if (loading_) {
    // A forced call is queued even when its callback is empty, because the entry itself stands for
    // a load still to be run. An unforced call only needs an answer, so without a callback there
    // is nothing to keep.
    if (force)
      forcedWaiting_.push_back(std::move(done));
    else if (done)
      waiting_.push_back(std::move(done));
    return;
  }
  // last_ is also set when the account read fails, so failures are throttled too. At exactly 10 s
  // the call is still skipped.
  if (!force && last_ && now_().secondsSince(*last_) <= throttleSeconds) {
    if (done) done();
    return;
  }
  startLoad(std::move(done));
}

void SolanaHoldings::startLoad(std::function<void()> done) {
  // Set before any signal goes out, so a slot that calls refresh joins the queue instead of
  // starting a second load.
  loading_ = true;
  // Runs beside the load and ahead of the owner check, so waiting trades are looked up even when
  // there is no wallet.
  settleWaiting();
  if (done) waiting_.push_back(std::move(done));
  const std::string owner = firstOwner();
  // Having no wallet counts as a finished, empty list. last_ is left alone, so the first refresh
  // after a wallet appears is not throttled by this one.
  if (owner.empty()) {
    setItems({});
    setRows({});
    owner_.clear();
    setState(FeedState::ready);
    return loadEnded();
  }
  // The old wallet's tokens are cleared before the read so they never show under the new one.
  // meta_ stays, since it describes mints and not what a wallet holds.
  if (owner != owner_) {
    setItems({});
    setRows({});
    setState(FeedState::loading);
    owner_ = owner;
  }
  auto run = std::make_shared<Run>();
  run->owner = owner;
  off<std::optional<std::map<std::string, Account>>>(
      [reads = reads_, owner](std::stop_token stop) -> std::optional<std::map<std::string, Account>> {
        if (!reads) return std::nullopt;
        try {
          return reads->readAccounts(owner, stop);
        } catch (const std::exception&) {
          return std::nullopt;  // told through lastFailed; the reads log what is worth a line
        }
      },
      [this, run](std::optional<std::map<std::string, Account>> accounts) {
        accountsRead(run, std::move(accounts));
      });
}

void SolanaHoldings::loadEnded() {
  loading_ = false;
  // Taken out before the next load starts, because startLoad puts that load's callback in waiting_
  // and it must not be answered with this one's.
  auto waiting = std::exchange(waiting_, {});
  // A forced refresh that waited starts its own load now; the others wait for that one.
  if (!forcedWaiting_.empty()) {
    auto next = std::move(forcedWaiting_.front());
    forcedWaiting_.pop_front();
    // Without a wallet, startLoad ends at once and comes back into loadEnded, so the next load's
    // callback can run before the ones held here.
    startLoad(std::move(next));
  }
  for (auto& done : waiting) done();
}

void SolanaHoldings::accountsRead(std::shared_ptr<Run> run,
                                  std::optional<std::map<std::string, Account>> accounts) {
  // The old holdings stay on show after a failure; the state turns to failed only when there are
  // none.
  if (!accounts) {
    setLastFailed(true);
    if (items_.empty()) setState(FeedState::failed);
    last_ = now_();
    return loadEnded();
  }
  run->accounts = std::move(*accounts);
  for (const auto& [mint, account] : run->accounts) run->mints.push_back(mint);  // a map's keys: sorted
  auto candidates = metaCandidates(run->mints);
  // The cap equals three batches of 40. Of 130 candidates the last 10 wait for a later load and go
  // by their short mint until then, unless older details are known.
  if (candidates.size() > metaPerLoad) candidates.resize(metaPerLoad);
  lookUp(run, std::move(candidates), 0);
}

std::vector<std::string> SolanaHoldings::metaCandidates(const std::vector<std::string>& mints) const {
  std::set<std::string> known;
  for (const auto& row : tokens_.rows()) known.insert(row.id);
  const auto now = now_();
  std::vector<std::string> out;
  for (const auto& mint : mints) {
    if (known.count(mint)) continue;
    const auto found = meta_.find(mint);
    if (found == meta_.end()) {
      out.push_back(mint);
      continue;
    }
    const Meta& m = found->second;
    const double age = now.secondsSince(m.checked);
    // A mint the search did not know is asked again after a day. One that was found but is
    // unverified is asked again after 10 minutes, and only while rows_ lacks it; rows_ is not
    // saved, so this happens after a restart. A verified one is not asked again while its entry
    // lasts.
    if ((!m.found && age > 86400) || (m.found && !m.verified && !rows_.count(mint) && age > 600))
      out.push_back(mint);
  }
  return out;
}

// Each batch starts from the previous one's continuation, so they run strictly in turn. With 90
// candidates the batches begin at 0, 40 and 80, the last holding 10; the next start, 120, is past
// the end and moves the load on to the prices.
void SolanaHoldings::lookUp(std::shared_ptr<Run> run, std::vector<std::string> candidates,
                            std::size_t batch) {
  const std::size_t start = batch * metaBatch;
  if (start >= candidates.size()) {
    if (!candidates.empty() && cache_) cache_->save(metaKey, meta_);
    off<std::optional<std::map<std::string, double>>>(
        [reads = reads_,
         mints = run->mints](std::stop_token stop) -> std::optional<std::map<std::string, double>> {
          if (!reads) return std::nullopt;
          return reads->prices(mints, stop);
        },
        [this, run](std::optional<std::map<std::string, double>> prices) {
          priceRead(run, std::move(prices));
        });
    return;
  }
  std::vector<std::string> mints(
      candidates.begin() + static_cast<std::ptrdiff_t>(start),
      candidates.begin() + static_cast<std::ptrdiff_t>(std::min(start + metaBatch, candidates.size())));
  std::string joined;
  for (const auto& mint : mints) joined += (joined.empty() ? "" : ",") + mint;
  using Hits = std::optional<std::vector<wallet::JupiterTokenFound>>;
  off<Hits>(
      [search = search_, joined](std::stop_token stop) -> Hits {
        if (!search) return std::nullopt;
        try {
          return search->search(joined, stop);
        } catch (const std::exception&) {
          return std::nullopt;
        }
      },
      [this, run, candidates = std::move(candidates), mints, batch](Hits hits) mutable {
        if (!hits) {
          // What earlier batches learnt is kept; the rest are asked again by the next load.
          if (run->learnt && cache_) cache_->save(metaKey, meta_);
          candidates.clear();
          // A failed lookup costs only names, so the load goes on: an empty list makes the start 0
          // reach the end at once, which leads to the price read.
          return lookUp(run, {}, 0);
        }
        run->learnt = true;
        const auto now = now_();
        std::set<std::string> matched;
        const std::set<std::string> asked(mints.begin(), mints.end());
        bool rowsChanged = false;
        for (const auto& hit : *hits) {
          // Hits for mints that were not asked for are ignored, so they can't add entries to meta_
          // or rows_.
          if (!asked.count(hit.id)) continue;
          matched.insert(hit.id);
          meta_[hit.id] = Meta{hit.symbol, hit.name, hit.icon, hit.verified, true, now};
          if (hit.row) {
            rows_[hit.id] = *hit.row;
            rowsChanged = true;
          }
        }
        for (const auto& mint : mints) {
          // A mint without a hit is recorded with the time of asking, which is what makes
          // metaCandidates leave it alone for a day. This also replaces an earlier entry that had
          // been found.
          if (!matched.count(mint))
            meta_[mint] = Meta{shortMint(mint), "Unknown token", std::nullopt, false, false, now};
        }
        // `this->` is needed because the local flag of the same name hides the signal.
        if (rowsChanged) emit this->rowsChanged();
        lookUp(run, std::move(candidates), batch + 1);
      });
}

std::optional<SolanaHoldings::Holding> SolanaHoldings::build(
    const std::string& mint, const Run& run, const std::map<std::string, const JupiterTokens::Row*>& verified,
    const std::map<std::string, std::optional<double>>& old) const {
  const auto account = run.accounts.find(mint);
  if (account == run.accounts.end()) return std::nullopt;
  const auto rowAt = verified.find(mint);
  const JupiterTokens::Row* row = rowAt == verified.end() ? nullptr : rowAt->second;
  const auto metaAt = meta_.find(mint);
  const Meta* meta = metaAt == meta_.end() ? nullptr : &metaAt->second;
  Holding h;
  h.id = mint;
  // The verified list wins over the search result, and the short mint is the last resort. The icon
  // falls through separately, so a listed token without one can still take it from meta_.
  h.symbol = row ? row->symbol : meta ? meta->symbol : shortMint(mint);
  h.name = row ? row->name : meta ? meta->name : "Unknown token";
  h.icon = row && row->icon ? row->icon : meta ? meta->icon : std::nullopt;
  std::optional<double> candidate;
  // Old prices are used only when the whole price read failed. If the old price is 2.10 and the
  // list says 2.00, a read that lacks the mint gives 2.00, while a failed read keeps 2.10.
  if (run.prices) {
    if (const auto p = run.prices->find(mint); p != run.prices->end()) candidate = p->second;
  } else if (const auto o = old.find(mint); o != old.end() && o->second) {
    candidate = o->second;
  }
  if (!candidate && row) candidate = row->price;
  // Zero, negative and not-a-number candidates all fail this test and leave the holding without a
  // price.
  if (candidate && *candidate > 0) h.price = candidate;
  h.verified = row ? true : meta ? meta->verified : false;
  h.decimals = account->second.decimals;
  h.amount = account->second.amount;
  h.frozen = account->second.frozen;
  return h;
}

void SolanaHoldings::priceRead(std::shared_ptr<Run> run,
                               std::optional<std::map<std::string, double>> prices) {
  // Another wallet came first meanwhile: this load's result is dropped without a trace.
  if (firstOwner() != run->owner) return loadEnded();
  run->prices = std::move(prices);
  std::map<std::string, const JupiterTokens::Row*> verified;
  // The pointers lead into the token list's own rows, so they must not be kept beyond this step,
  // as a later refresh may replace those rows.
  for (const auto& row : tokens_.rows()) verified.emplace(row.id, &row);
  std::map<std::string, std::optional<double>> old;
  // Collected before setItems replaces the list they come from.
  for (const auto& h : items_) old.emplace(h.id, h.price);
  std::vector<Holding> holdings;
  for (const auto& mint : run->mints) {
    if (auto h = build(mint, *run, verified, old)) holdings.push_back(std::move(*h));
  }
  std::stable_sort(holdings.begin(), holdings.end(), before);
  // The items are set before the state, so a view that hears of ready already finds the new list.
  setItems(std::move(holdings));
  setState(FeedState::ready);
  setPricesOld(!run->prices);
  last_ = now_();
  setUpdated(last_);
  setLastFailed(false);
  loadEnded();
}

void SolanaHoldings::finished(const std::optional<SpotTrade>& trade, const Done& done) {
  if (trade) {
    book_.landed(*trade);
    ++bookVersion_;
    emit bookVersionChanged();
  }
  if (lastDone_ != done) {
    lastDone_ = done;
    emit lastDoneChanged();
  }
  // Forced, so it is not throttled, and if a load is already running it gets one of its own that
  // starts after the trade.
  refresh(true, [this, life = std::weak_ptr<int>(life_)] {
    if (life.expired()) return;
    // The id is known only once after() returns, so the wakeup reads it from a shared cell to
    // remove itself from again_. The destructor cancels the ids still in there.
    auto id = std::make_shared<Wakeups::Id>(0);
    *id = wakeups_.after(againSeconds, [this, id] {
      again_.erase(*id);
      refresh(true);
    });
    again_.insert(*id);
  });
}

std::optional<wallet::UInt128> SolanaHoldings::balance(const std::string& owner, const std::string& mint,
                                                       std::stop_token stop) const {
  if (!reads_) return std::nullopt;
  return reads_->balance(owner, mint, stop);
}

// Independent of loading_, so it can run beside a load and changes nothing in the list itself.
void SolanaHoldings::arrival(const std::string& owner, const std::string& mint,
                             std::optional<wallet::UInt128> before,
                             std::function<void(std::optional<wallet::UInt128>)> then) {
  off<std::optional<wallet::UInt128>>(
      [reads = reads_, owner, mint, before](std::stop_token stop) -> std::optional<wallet::UInt128> {
        if (!reads) return std::nullopt;
        return reads->received(owner, mint, before, stop);
      },
      std::move(then));
}

void SolanaHoldings::settleWaiting() {
  // Each load calls this, so settling_ keeps a slow lookup from being started twice for the same
  // trades.
  if (settling_ || !landed_ || book_.waiting().empty()) return;
  settling_ = true;
  std::vector<std::string> txs;
  for (const auto& trade : book_.waiting()) txs.push_back(trade.tx);
  using Outcomes = std::vector<std::pair<std::string, std::optional<std::optional<bool>>>>;
  // An outcome has three layers: an outer none means the chain could not be asked, an inner none
  // means not found, and otherwise true is landed and false is failed.
  off<Outcomes>(
      [landed = landed_, txs](std::stop_token stop) {
        Outcomes out;
        for (const auto& tx : txs) {
          if (stop.stop_requested()) break;
          try {
            out.emplace_back(tx, landed(tx, stop));
          } catch (const std::exception&) {
            out.emplace_back(tx, std::nullopt);  // not asked: it keeps waiting
          }
        }
        return out;
      },
      [this](Outcomes outcomes) {
        settling_ = false;
        const platform::Date now = now_();
        bool booked = false;
        for (const auto& [tx, outcome] : outcomes) {
          if (!outcome) continue;
          if (*outcome == std::optional<bool>(true)) {
            book_.landed(tx);
            booked = true;
            continue;
          }
          // The trade is looked for again because finished may have booked it while the worker was
          // asking.
          const auto& waiting = book_.waiting();
          const auto found =
              std::find_if(waiting.begin(), waiting.end(), [&](const SpotTrade& t) { return t.tx == tx; });
          if (found == waiting.end()) continue;
          const bool failed = outcome->has_value();  // false: failed on chain
          const double age = now.secondsSinceReferenceDate - found->date.secondsSinceReferenceDate;
          // A failure drops the trade at once, but an unseen one only by age: at 170 s it keeps
          // waiting, at 180 s it goes.
          if (failed || age >= landingSeconds) book_.drop(tx);
        }
        // One signal covers all trades booked in this pass; drops alone raise none.
        if (booked) {
          ++bookVersion_;
          emit bookVersionChanged();
        }
      });
}

// Starts no load and leaves bookVersion_ as it is; the signals alone make views read again. A new
// first wallet's tokens come with the next refresh.
void SolanaHoldings::walletsChanged() {
  emit hasWalletChanged();
  // Positions are worked out against the first wallet.
  emit bookVersionChanged();
}

void SolanaHoldings::setItems(std::vector<Holding> items) {
  if (items == items_) return;
  items_ = std::move(items);
  emit itemsChanged();
}

void SolanaHoldings::setState(FeedState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged();
}

void SolanaHoldings::setUpdated(std::optional<platform::Date> updated) {
  if (updated == updated_) return;
  updated_ = updated;
  emit updatedChanged();
}

void SolanaHoldings::setLastFailed(bool failed) {
  if (failed == lastFailed_) return;
  lastFailed_ = failed;
  emit lastFailedChanged();
}

void SolanaHoldings::setPricesOld(bool old) {
  if (old == pricesOld_) return;
  pricesOld_ = old;
  emit pricesOldChanged();
}

// lookUp changes rows_ in place and emits rowsChanged itself, so this setter is not the only
// source of that signal.
void SolanaHoldings::setRows(std::map<std::string, JupiterTokens::Row> rows) {
  if (rows == rows_) return;
  rows_ = std::move(rows);
  emit rowsChanged();
}

// Only a pointer is passed, so the state names must end in a zero byte.
QString SolanaHoldings::stateName() const { return QString::fromUtf8(feedStateName(state_).data()); }

}  // namespace brisel::app
