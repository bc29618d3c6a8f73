#include "wallet/service/SpendLimit.h"

#include "core/json/JsonCoding.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "wallet/service/BookStorage.h"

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
  return {{"date", spend.date.secondsSinceReferenceDate}, {"usd", usd}};
}

SpendLimit::Spend decodeSpend(const nlohmann::json& j) {
  const core::ObjectReader r(j);
  const auto date = r.required<platform::Date>("date");
  const auto& usd = j.at("usd");
  std::optional<Decimal> value;
  if (usd.is_number_integer()) {
    value = Decimal(usd.get<long long>());
  } else if (usd.is_number()) {
    value = Decimal::fromDouble(usd.get<double>());
  }
  if (!value) throw std::invalid_argument("spend without a dollar value");
  return {date, *value};
}

}  // namespace

SpendLimit::SpendLimit(std::shared_ptr<platform::UserDefaults> defaults) : defaults_(std::move(defaults)) {}

Decimal SpendLimit::dailyLimitUSD() const {
  if (const auto text = defaults_->string(limitKey)) {
    if (const auto limit = Decimal::parse(*text)) return *limit;
  }
  return defaultLimit;
}

void SpendLimit::setDailyLimitUSD(const Decimal& limit) { defaults_->set(limitKey, limit.text()); }

void SpendLimit::record(const Decimal& usd, platform::Date at) {
  std::lock_guard guard(lock_);
  auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  if (list.damaged) {
    books::setAside(*defaults_, ledgerKey);
    defaults_->set(damagedKey, at.secondsSinceReferenceDate);
  }
  std::erase_if(list.records, [&](const Spend& s) { return !(at.secondsSince(s.date) < keptFor); });
  list.records.push_back(Spend{at, usd});
  nlohmann::json array = nlohmann::json::array();
  for (const auto& spend : list.records) array.push_back(encodeSpend(spend));
  defaults_->set(ledgerKey, std::move(array));
}

std::optional<Decimal> SpendLimit::spentLast24h(platform::Date now) const {
  std::lock_guard guard(lock_);
  const auto list = books::readList<Spend>(*defaults_, ledgerKey, decodeSpend);
  if (list.damaged) {
    // Keep what was there and start the 24 hours after which the readable spends are the whole truth.
    try {
      books::setAside(*defaults_, ledgerKey);
      nlohmann::json array = nlohmann::json::array();
      for (const auto& spend : list.records) array.push_back(encodeSpend(spend));
      defaults_->set(ledgerKey, std::move(array));
      defaults_->set(damagedKey, now.secondsSinceReferenceDate);
    } catch (const platform::FileError& e) {
      platform::Log("wallet").error(std::string("Could not keep the damaged spend ledger aside: ") +
                                    e.what());
    }
    return std::nullopt;
  }
  if (const auto damaged = defaults_->number(damagedKey)) {
    if (now.secondsSince(platform::Date{*damaged}) < window) return std::nullopt;
  }
  Decimal sum;
  for (const auto& spend : list.records) {
    if (now.secondsSince(spend.date) < window) sum += spend.usd;
  }
  return sum;
}

Decimal SpendLimit::remaining(platform::Date now) const {
  const auto spent = spentLast24h(now);
  if (!spent) return Decimal();
  const Decimal left = dailyLimitUSD() - *spent;
  return left.isNegative() ? Decimal() : left;
}

std::vector<SpendLimit::Spend> SpendLimit::spends() const {
  std::lock_guard guard(lock_);
  return books::readList<Spend>(*defaults_, ledgerKey, decodeSpend).records;
}

}  // namespace brisel::wallet
