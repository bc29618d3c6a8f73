#include "app/spot/SpotBook.h"

#include "wallet/Units.h"
#include "wallet/market/MarketHTTP.h"

#include <algorithm>
#include <limits>

namespace brisel::app {

SpotBook::SpotBook(const LocalJSON& files) : files_(files) {
  if (auto loaded = files_.load<std::vector<SpotTrade>>(file)) trades_ = std::move(*loaded);
  // A file edited to hold more than the cap keeps its newest records.
  if (trades_.size() > cap) trades_.erase(trades_.begin(), trades_.end() - static_cast<std::ptrdiff_t>(cap));
  if (auto loaded = files_.load<std::vector<SpotTrade>>(waitingFile)) waiting_ = std::move(*loaded);
  if (waiting_.size() > waitingCap)
    waiting_.erase(waiting_.begin(), waiting_.end() - static_cast<std::ptrdiff_t>(waitingCap));
}

void SpotBook::wait(const SpotTrade& trade) {
  if (std::any_of(waiting_.begin(), waiting_.end(), [&](const SpotTrade& t) { return t.tx == trade.tx; }))
    return;
  waiting_.push_back(trade);
  if (waiting_.size() > waitingCap)
    waiting_.erase(waiting_.begin(), waiting_.end() - static_cast<std::ptrdiff_t>(waitingCap));
  files_.save(waiting_, waitingFile);
}

void SpotBook::landed(std::string_view tx) {
  const auto found =
      std::find_if(waiting_.begin(), waiting_.end(), [&](const SpotTrade& t) { return t.tx == tx; });
  if (found == waiting_.end()) return;
  const SpotTrade trade = *found;
  waiting_.erase(found);
  files_.save(waiting_, waitingFile);
  record(trade);
}

void SpotBook::drop(std::string_view tx) {
  const auto before = waiting_.size();
  std::erase_if(waiting_, [&](const SpotTrade& t) { return t.tx == tx; });
  if (waiting_.size() != before) files_.save(waiting_, waitingFile);
}

void SpotBook::record(const SpotTrade& trade) {
  const bool booked = std::any_of(trades_.begin(), trades_.end(), [&](const SpotTrade& t) {
    return t.tx == trade.tx && t.mint == trade.mint;
  });
  if (booked) return;
  trades_.push_back(trade);
  if (trades_.size() > cap) trades_.erase(trades_.begin(), trades_.end() - static_cast<std::ptrdiff_t>(cap));
  files_.save(trades_, file);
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
