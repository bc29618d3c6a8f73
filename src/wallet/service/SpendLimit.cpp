/*
 * Keeps the daily limit, a ledger of dollar spends and the last seen prices in the settings store,
 * reading them afresh on each call instead of caching them. Ledger changes happen under the lock:
 * the list is decoded, altered and written back whole. When the list reads as damaged, record and
 * spentLast24h put the raw value aside and set a time mark in the same write as the readable
 * spends, while cancel and rebook leave it alone. That mark, or the settings file's own damage
 * date, makes spentLast24h give no total until a full window has passed.
 */
#include "wallet/service/SpendLimit.h"

#include "core/json/JsonCoding.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "wallet/service/BookStorage.h"

#include <algorithm>
#include <cmath>

namespace brisel::wallet {

namespace {

nlohmann::json encodeSpend(const SpendLimit::Spend& spend) {
  nlohmann::json usd;
  // Whole amounts are written as integers and others with the decimal's shortest digits ("12.5").
  if (spend.usd.isWhole()) {
    usd = std::stoll(spend.usd.text());
  } else {
    usd = spend.usd.toDouble();
  }
  nlohmann::json out = {{"date", spend.date.secondsSinceReferenceDate}, {"usd", usd}};
  // The key is written only for a spend that has a review; decodeSpend reads its absence as none.
  if (spend.review) out["review"] = spend.review->uuidString();
  return out;
}

// Reports an entry it can't read by throwing, so a spend without a usable amount never comes back
// as a spend of zero.
SpendLimit::Spend decodeSpend(const nlohmann::json& j) {
  const core::ObjectReader r(j);
  const auto date = r.required<platform::Date>("date");
  const auto& usd = j.at("usd");
  std::optional<Decimal> value;
  // The integer test comes first because is_number also holds for integers. Going through a double
  // would lose digits above 2^53: 9007199254740993 would come back as 9007199254740992.
  if (usd.is_number_integer()) {
    value = Decimal(usd.get<long long>());
  } else if (usd.is_number()) {
    value = Decimal::fromDouble(usd.get<double>());
  }
  // Reached with no value both when usd isn't a number and when fromDouble gives none.
  if (!value) throw std::invalid_argument("spend without a dollar value");
  return {date, *value, r.optional<platform::Uuid>("review")};
}

nlohmann::json encodeLedger(const std::vector<SpendLimit::Spend>& spends) {
  nlohmann::json array = nlohmann::json::array();
  for (const auto& spend : spends) array.push_back(encodeSpend(spend));
  return array;
}

}  // namespace

SpendLimit::SpendLimit(std::shared_ptr<platform::UserDefaults> defaults) : defaults_(std::move(defaults)) {}

namespace {

// Plain digits with at most one "." and no sign: a decimal that only fails to read for its size.
bool plainPositive(std::string_view text) {
  // The two counts add up to the length only when nothing else is in the text: "12.5" has 3 + 1 of
  // 4 characters, while "-5" has 1 of 2 and "1e9" has 2 of 3.
  const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto points = std::count(text.begin(), text.end(), '.');
  return digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == text.size();
}

// The stored limit as written; a plain number too large for a decimal reads as above any bound.
std::optional<Decimal> storedLimit(const platform::UserDefaults& defaults) {
  const auto text = defaults.string(SpendLimit::limitKey);
  if (!text) return std::nullopt;
  if (const auto limit = Decimal::parse(*text)) return limit;
  // One above the bound serves both callers: storedAboveMax sees a value over maxLimit, and
  // dailyLimitUSD cuts it back to maxLimit.
  if (plainPositive(*text)) return SpendLimit::maxLimit + Decimal(1);
  return std::nullopt;
}

}  // namespace

Decimal SpendLimit::dailyLimitUSD() const {
  const auto limit = storedLimit(*defaults_);
  if (!limit) return defaultLimit;
  return std::min(*limit, maxLimit);
}

bool SpendLimit::storedAboveMax() const {
  const auto limit = storedLimit(*defaults_);
  return limit && *limit > maxLimit;
}

void SpendLimit::setDailyLimitUSD(const Decimal& limit) { defaults_->set(limitKey, limit.text()); }

void SpendLimit::record(const Decimal& usd, platform::Date at, std::optional<platform::Uuid> review) {
  std::lock_guard guard(lock_);
  auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  // One write: the spend, and with it whatever keeps a hold that damage started.
  std::vector<std::pair<std::string, nlohmann::json>> writes;
  if (list.damaged) {
    // The raw value has to be copied in the same write that replaces it under ledgerKey below;
    // otherwise the unreadable entries would be lost.
    writes.emplace_back(books::asideKey(*defaults_, ledgerKey),
                        defaults_->value(ledgerKey).value_or(nullptr));
    writes.emplace_back(damagedKey, at.secondsSinceReferenceDate);
  } else if (const auto damage = defaults_->damage(); damage && !defaults_->known(ledgerKey)) {
    // The ledger was lost with the settings file: writing it makes it known, so the hold moves into
    // the ledger's own mark.
    const double since =
        std::max(damage->date.secondsSinceReferenceDate, defaults_->number(damagedKey).value_or(0));
    // The later of the file's damage date and an earlier mark is kept, so moving the hold never
    // shortens one already running: damage at 5000 and a mark at 7000 give 7000.
    writes.emplace_back(damagedKey, since);
  }
  // Ages are measured from the new spend, not from the clock. One 172799 seconds older stays and
  // one 172800 older goes; a spend dated after `at` has a negative age and stays.
  std::erase_if(list.records, [&](const Spend& s) { return !(at.secondsSince(s.date) < keptFor); });
  list.records.push_back(Spend{at, usd, review});
  writes.emplace_back(ledgerKey, encodeLedger(list.records));
  defaults_->set(writes);
}

void SpendLimit::cancel(const platform::Uuid& review) {
  std::lock_guard guard(lock_);
  auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  if (list.damaged) return;  // the damage hold covers it; the value is not rewritten here
  const auto before = list.records.size();
  // A spend booked without a review never matches, as an empty optional is unequal to any id.
  std::erase_if(list.records, [&](const Spend& s) { return s.review == review; });
  // With nothing removed there is no write, and so no write failure for the caller to handle.
  if (list.records.size() == before) return;
  defaults_->set(ledgerKey, encodeLedger(list.records));
}

void SpendLimit::rebook(const platform::Uuid& review, const Decimal& usd) {
  std::lock_guard guard(lock_);
  auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  if (list.damaged) return;  // the damage hold covers it; the value is not rewritten here
  const auto ofReview = [&](const Spend& s) { return s.review == review; };
  const auto first = std::find_if(list.records.begin(), list.records.end(), ofReview);
  // Also guards the `first + 1` below, which needs an element to step over.
  if (first == list.records.end()) return;
  first->usd = usd;
  // Later spends of the same review are dropped so that the new figure counts once: 40 and 10
  // booked for one review and rebooked at 45 leave a single 45.
  list.records.erase(std::remove_if(first + 1, list.records.end(), ofReview), list.records.end());
  defaults_->set(ledgerKey, encodeLedger(list.records));
}

bool SpendLimit::contains(const platform::Uuid& review) const {
  std::lock_guard guard(lock_);
  const auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  // Answers from the entries that decoded, without looking at list.damaged, so false means only
  // that no readable spend carries the review.
  return std::any_of(list.records.begin(), list.records.end(),
                     [&](const Spend& s) { return s.review == review; });
}

// Though const, it writes to the settings when it finds damage. The checks run from damage in the
// list, through loss of the settings file, to the mark left by an earlier find; the sum is taken
// only when none of them holds.
std::optional<Decimal> SpendLimit::spentLast24h(platform::Date now) const {
  std::lock_guard guard(lock_);
  const auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  if (list.damaged) {
    // Keep what was there and start the 24 hours after which the readable spends are the whole truth,
    // in one write, so that the readable spends never replace the damaged value without the mark.
    try {
      // After this write the ledger holds just the readable spends, so it is damagedKey that keeps
      // the next calls from giving a total.
      defaults_->set({{books::asideKey(*defaults_, ledgerKey), defaults_->value(ledgerKey).value_or(nullptr)},
                      {ledgerKey, encodeLedger(list.records)},
                      {damagedKey, now.secondsSinceReferenceDate}});
      platform::Log("wallet").error("The spend ledger could not be read in full; kept it aside.");
    } catch (const platform::FileError& e) {
      platform::Log("wallet").error(std::string("Could not keep the damaged spend ledger aside: ") +
                                    e.what());
    }
    // Given even when the write failed. The damaged value is then still in place, and the next
    // call tries again with its own time.
    return std::nullopt;
  }
  // This hold applies only until the ledger is written again; from then on the key is known, and
  // the mark that record wrote carries the hold on.
  if (const auto damage = defaults_->damage(); damage && !defaults_->known(ledgerKey)) {
    if (now.secondsSince(damage->date) < window) return std::nullopt;
  }
  if (const auto damaged = defaults_->number(damagedKey)) {
    // A mark at 1000 holds until 87400, the first second at which the total is given again.
    if (now.secondsSince(platform::Date{*damaged}) < window) return std::nullopt;
  }
  Decimal sum;
  for (const auto& spend : list.records) {
    if (now.secondsSince(spend.date) < window) sum += spend.usd;
  }
  return sum;
}

Decimal SpendLimit::remaining(platform::Date now) const {
  // The lock is not taken here, because spentLast24h takes it and a std::mutex can't be locked
  // twice by one thread.
  const auto spent = spentLast24h(now);
  if (!spent) return Decimal();
  const Decimal left = dailyLimitUSD() - *spent;
  // A limit of 500 with 620 spent leaves -120, which is given as 0.
  return left.isNegative() ? Decimal() : left;
}

std::vector<SpendLimit::Spend> SpendLimit::spends() const {
  std::lock_guard guard(lock_);
  return books::readList<Spend>(*defaults_, ledgerKey, decodeSpend).records;
}

namespace {

// The kept prices; an entry that doesn't read is left out, and a value that isn't an object reads as
// none kept.
std::map<std::string, SpendLimit::SeenPrice> readPrices(const platform::UserDefaults& defaults) {
  std::map<std::string, SpendLimit::SeenPrice> out;
  const auto value = defaults.value(SpendLimit::pricesKey);
  if (!value || !value->is_object()) return out;
  for (const auto& [symbol, entry] : value->items()) {
    if (!entry.is_object()) continue;
    const auto usd = entry.find("usd");
    const auto date = entry.find("date");
    if (usd == entry.end() || date == entry.end() || !usd->is_number() || !date->is_number()) continue;
    const double price = usd->get<double>();
    const double seen = date->get<double>();
    // The same bounds as in notePrices, applied again on reading because the stored value may hold
    // anything.
    if (!std::isfinite(price) || !(price > 0) || !std::isfinite(seen)) continue;
    out[symbol] = SpendLimit::SeenPrice{price, platform::Date{seen}};
  }
  return out;
}

}  // namespace

void SpendLimit::notePrices(const std::map<std::string, double>& usd, platform::Date at) {
  std::lock_guard guard(lock_);
  // The try covers reading, encoding and writing, so a failure in any of them ends as a log notice
  // and doesn't stop the caller.
  try {
    auto kept = readPrices(*defaults_);
    bool changed = false;
    for (const auto& [symbol, price] : usd) {
      if (!std::isfinite(price) || !(price > 0)) continue;
      const auto found = kept.find(symbol);
      // An unchanged price is still written again once it is 60 seconds old, so that its seen time
      // keeps moving forward.
      if (found != kept.end() && found->second.usd == price && at.secondsSince(found->second.seen) < 60)
        continue;
      kept[symbol] = SeenPrice{price, at};
      changed = true;
    }
    if (!changed) return;
    // Runs after the new prices are in, so they compete by their seen time like the rest: 203
    // entries lose the 3 seen longest ago.
    while (kept.size() > maxPrices) {
      const auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.second.seen.secondsSinceReferenceDate < b.second.seen.secondsSinceReferenceDate;
      });
      kept.erase(oldest);
    }
    // Built anew from the entries that read, so this write also drops the ones readPrices skipped.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [symbol, price] : kept)
      out[symbol] = {{"usd", price.usd}, {"date", price.seen.secondsSinceReferenceDate}};
    defaults_->set(pricesKey, std::move(out));
  } catch (const std::exception& e) {
    platform::Log("wallet").notice(std::string("Couldn't keep the prices seen: ") + e.what());
  }
}

std::optional<SpendLimit::SeenPrice> SpendLimit::lastPrice(const std::string& symbol) const {
  std::lock_guard guard(lock_);
  const auto kept = readPrices(*defaults_);
  const auto found = kept.find(symbol);
  if (found == kept.end()) return std::nullopt;
  // Given whatever its age; the seen time lets the caller say how old it is.
  return found->second;
}

}  // namespace brisel::wallet
