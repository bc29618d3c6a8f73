#include "app/spot/SpotBook.h"

#include "wallet/Units.h"
#include "wallet/market/MarketHTTP.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace brisel::app {

// The waiting trades, shared with the handles under one lock. `files` is only touched while `open`.
struct SpotBook::Shared {
  std::mutex lock;
  bool open = true;
  const LocalJSON* files = nullptr;
  std::vector<SpotTrade> waiting;

  // Under the lock: whether the waiting trades are kept as they are now (written, or no data folder
  // is kept at all).
  bool save() const {
    if (!files->dir()) return true;
    return files->save(waiting, waitingFile);
  }
  // Under the lock: `change` applied and written, or nothing changed at all.
  template <class Change>
  bool apply(Change change) {
    auto before = waiting;
    change();
    if (save()) return true;
    waiting = std::move(before);
    return false;
  }
  bool put(const SpotTrade& trade) {
    if (std::any_of(waiting.begin(), waiting.end(), [&](const SpotTrade& t) { return t.tx == trade.tx; }))
      return true;
    return apply([&] {
      waiting.push_back(trade);
      if (waiting.size() > waitingCap)
        waiting.erase(waiting.begin(), waiting.end() - static_cast<std::ptrdiff_t>(waitingCap));
    });
  }
  bool remove(std::string_view tx) {
    if (std::none_of(waiting.begin(), waiting.end(), [&](const SpotTrade& t) { return t.tx == tx; }))
      return true;
    return apply([&] { std::erase_if(waiting, [&](const SpotTrade& t) { return t.tx == tx; }); });
  }
};

SpotBook::SpotBook(const LocalJSON& files) : files_(files), shared_(std::make_shared<Shared>()) {
  shared_->files = &files;
  if (auto loaded = files_.load<std::vector<SpotTrade>>(file)) trades_ = std::move(*loaded);
  // A file edited to hold more than the cap keeps its newest records.
  if (trades_.size() > cap) trades_.erase(trades_.begin(), trades_.end() - static_cast<std::ptrdiff_t>(cap));
  auto& waiting = shared_->waiting;
  if (auto loaded = files_.load<std::vector<SpotTrade>>(waitingFile)) waiting = std::move(*loaded);
  if (waiting.size() > waitingCap)
    waiting.erase(waiting.begin(), waiting.end() - static_cast<std::ptrdiff_t>(waitingCap));
}

SpotBook::~SpotBook() {
  std::lock_guard guard(shared_->lock);
  shared_->open = false;
  shared_->files = nullptr;
}

std::vector<SpotTrade> SpotBook::waiting() const {
  std::lock_guard guard(shared_->lock);
  return shared_->waiting;
}

void SpotBook::wait(const SpotTrade& trade) {
  std::lock_guard guard(shared_->lock);
  shared_->put(trade);
}

void SpotBook::landed(std::string_view tx) {
  std::optional<SpotTrade> trade;
  {
    std::lock_guard guard(shared_->lock);
    const auto& waiting = shared_->waiting;
    const auto found =
        std::find_if(waiting.begin(), waiting.end(), [&](const SpotTrade& t) { return t.tx == tx; });
    if (found == waiting.end()) return;
    trade = *found;
  }
  // Booked before it stops waiting: a process that ends between the two leaves it in both files,
  // and the next look-up books it once.
  if (!record(*trade)) return;
  std::lock_guard guard(shared_->lock);
  shared_->remove(tx);
}

void SpotBook::landed(const SpotTrade& trade) {
  const auto booked = std::find_if(trades_.begin(), trades_.end(), [&](const SpotTrade& t) {
    return t.tx == trade.tx && t.mint == trade.mint;
  });
  if (booked != trades_.end()) {
    *booked = trade;
  } else {
    trades_.push_back(trade);
    if (trades_.size() > cap)
      trades_.erase(trades_.begin(), trades_.end() - static_cast<std::ptrdiff_t>(cap));
  }
  if (!save()) return;
  std::lock_guard guard(shared_->lock);
  shared_->remove(trade.tx);
}

void SpotBook::drop(std::string_view tx) {
  std::lock_guard guard(shared_->lock);
  shared_->remove(tx);
}

bool SpotBook::record(const SpotTrade& trade) {
  const bool booked = std::any_of(trades_.begin(), trades_.end(), [&](const SpotTrade& t) {
    return t.tx == trade.tx && t.mint == trade.mint;
  });
  // Booked before: on record unless the write that should have kept it failed, which this one tries
  // again.
  if (booked) return saved_ || save();
  trades_.push_back(trade);
  if (trades_.size() > cap) trades_.erase(trades_.begin(), trades_.end() - static_cast<std::ptrdiff_t>(cap));
  return save();
}

bool SpotBook::save() {
  saved_ = !files_.dir() || files_.save(trades_, file);
  return saved_;
}

bool SpotBook::Handle::wait(const SpotTrade& trade) const {
  std::lock_guard guard(shared_->lock);
  if (!shared_->open) return false;
  return shared_->put(trade);
}

bool SpotBook::Handle::drop(const std::string& tx) const {
  std::lock_guard guard(shared_->lock);
  const auto& waiting = shared_->waiting;
  if (std::none_of(waiting.begin(), waiting.end(), [&](const SpotTrade& t) { return t.tx == tx; }))
    return true;
  if (!shared_->open) return false;
  return shared_->remove(tx);
}

double SpotBook::wholeTokens(std::string_view tokens, std::int64_t decimals) {
  if (tokens.starts_with('+')) tokens.remove_prefix(1);
  if (tokens.empty()) return 0;
  wallet::UInt128 value = 0;
  constexpr wallet::UInt128 top = std::numeric_limits<wallet::UInt128>::max();
  for (const char c : tokens) {
    if (c < '0' || c > '9') return 0;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (top - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  // Decimals come from the token itself and are never negative; an edited file's negative count
  // reads as 0, and a count past any token's is capped where the text stays exact.
  const int places = static_cast<int>(std::clamp<std::int64_t>(decimals, 0, 255));
  return wallet::MarketHTTP::decimal(wallet::Units::format(value, places)).value_or(0);
}

std::optional<SpotBook::Basis> SpotBook::basis(std::string_view mint, std::string_view walletID) const {
  std::vector<const SpotTrade*> mine;
  for (const auto& trade : trades_) {
    if (trade.mint == mint && trade.walletID == walletID) mine.push_back(&trade);
  }
  std::stable_sort(mine.begin(), mine.end(), [](const SpotTrade* a, const SpotTrade* b) {
    return a->date.secondsSinceReferenceDate < b->date.secondsSinceReferenceDate;
  });
  double held = 0;
  double cost = 0;
  for (const auto* trade : mine) {
    const double amount = wholeTokens(trade->tokens, trade->decimals);
    if (!(amount > 0)) continue;
    if (!trade->sell) {
      held += amount;
      cost += trade->usd;
      continue;
    }
    if (!(held > 0)) continue;
    const double sold = std::min(amount, held);
    cost = cost - cost * sold / held;
    held -= sold;
  }
  if (!(held > 0)) return std::nullopt;
  return Basis{held, cost < 0 ? 0 : cost};
}

}  // namespace brisel::app
