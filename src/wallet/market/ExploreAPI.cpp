/*
 * Fetches current TVL figures and works out their seven-day changes for a set of protocol keys.
 * The figures come from one small request per key, spread over a few threads; the changes come
 * from a single large list whose records are summed per key. The figures are obtained first,
 * because a change is reported only where the summed records agree with them. Both kinds of result
 * can be stored in the disk cache and read back.
 */
#include "wallet/market/ExploreAPI.h"

#include "platform/EndpointSetting.h"
#include "platform/Http.h"
#include "platform/Url.h"
#include "wallet/market/MarketError.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace brisel::wallet {

namespace {

// Maps a parent's name to the slug its TVL is asked under, where the two differ.
const std::map<std::string, std::string, std::less<>>& aliases() {
  static const std::map<std::string, std::string, std::less<>> table{{"astherus", "aster"},
                                                                     {"kamino-finance", "kamino"}};
  return table;
}

// A fixed ASCII set, independent of the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A member that must be absent, null or of the given kind.
template <class Test>
const JSON* typed(const JSON& object, std::string_view key, Test test) {
  // Returns null for both a missing and a null member, so callers need one check; a value of
  // another kind fails the whole answer.
  const JSON* value = member(object, key);
  if (!value || value->is_null()) return nullptr;
  if (!test(*value)) throw MarketError::shape();
  return value;
}

}  // namespace

void to_json(nlohmann::json& json, const ExploreTVL& value) {
  json = nlohmann::json{{"tvl", value.tvl}};
  if (value.change7d) json["change7d"] = *value.change7d;
}

void from_json(const nlohmann::json& json, ExploreTVL& value) {
  const auto& tvl = json.at("tvl");
  if (!tvl.is_number()) throw nlohmann::json::type_error::create(302, "tvl is not a number", &tvl);
  value.tvl = tvl.get<double>();
  // Reset first, so a record without a change doesn't keep the one the target held before.
  value.change7d.reset();
  if (const auto it = json.find("change7d"); it != json.end() && !it->is_null()) {
    if (!it->is_number()) throw nlohmann::json::type_error::create(302, "change7d is not a number", &*it);
    value.change7d = it->get<double>();
  }
}

// Paths are appended with a leading slash, so the base must not end in one.
ExploreAPI::ExploreAPI(std::shared_ptr<const MarketHTTP> http, std::string base)
    : http_(std::move(http)), base_(std::move(base)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

// Keys without the prefix pass unchanged, aliases included: "parent#kamino-finance" gives
// "kamino", but a plain "kamino-finance" stays as it is.
std::string ExploreAPI::slug(std::string_view key) {
  static constexpr std::string_view parent = "parent#";
  if (!key.starts_with(parent)) return std::string(key);
  const std::string_view rest = key.substr(parent.size());
  if (const auto it = aliases().find(rest); it != aliases().end()) return it->second;
  return std::string(rest);
}

// Reads a body that is one bare number: " 12.5\n" gives 12.5. Zero, negative and non-finite values
// count as no figure, which spares later divisions by the total.
std::optional<double> ExploreAPI::figure(std::string_view body) {
  while (!body.empty() && isSpace(body.front())) body.remove_prefix(1);
  while (!body.empty() && isSpace(body.back())) body.remove_suffix(1);
  const auto value = MarketHTTP::decimal(body);
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

ExploreAPI::Totals ExploreAPI::tvls(const std::set<std::string>& keys, std::stop_token stop) const {
  // A refused setting asks nothing, and is why there is no figure (each key's failure below would
  // otherwise hide it).
  if (const auto refused = platform::refusedSettingOf(base_))
    throw platform::HttpError(platform::HttpError::Kind::refusedSetting,
                              platform::refusedSettingText(*refused));
  // Copied to a vector so that threads can share out the keys by index. Each writes only the slot
  // of the index it took, so the values need no lock.
  const std::vector<std::string> list(keys.begin(), keys.end());
  std::vector<std::optional<double>> values(list.size());
  // The atomic increment gives an index to one worker alone, whichever is free next.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // A stop is noticed before a new key is started; keys not reached simply stay without a
    // figure.
    for (std::size_t i = next++; i < list.size() && !stop.stop_requested(); i = next++) {
      // The catch has to be inside the thread's function, because an exception leaving it would
      // end the program.
      try {
        // The slug goes as one path segment, whatever a key holds.
        const std::string url =
            platform::Url::parse(base_ + "/tvl").appendPathSegment(slug(list[i])).string();
        values[i] = figure(http_->data(url, std::nullopt, true, maxTVLBytes, stop));
      } catch (const std::exception&) {
        // This key simply has no figure.
      }
    }
  };
  {
    // Declared after the data the workers refer to, and in its own block: the jthread destructors
    // join here, so the values are complete before they are read below.
    std::vector<std::jthread> workers;
    // No more threads than keys; an empty set starts none and ends in the shape error below.
    const std::size_t count = std::min(maxInFlight, list.size());
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back(work);
  }  // joined here
  Totals out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (values[i]) out.emplace(list[i], *values[i]);
  }
  // Some missing figures are accepted, but a result with none at all is an error, so callers never
  // receive an empty map.
  if (out.empty()) throw MarketError::shape();
  return out;
}

ExploreAPI::Totals ExploreAPI::changes(const std::set<std::string>& keys, const Totals& totals,
                                       std::stop_token stop) const {
  const std::string body = http_->data(base_ + "/protocols", std::nullopt, false, maxProtocolsBytes, stop);
  return parseChanges(body, keys, totals, http_->maxDepth());
}

ExploreAPI::Totals ExploreAPI::parseChanges(std::string_view data, const std::set<std::string>& keys,
                                            const Totals& totals, std::size_t maxDepth) {
  if (data.size() > maxProtocolsBytes) throw MarketError::shape();
  JSON list;
  try {
    // Malformed JSON keeps its own exception type, while other failures of the reader become a
    // shape error.
    list = readJSON(data, JSONReadOptions{.maxDepth = maxDepth});
  } catch (const nlohmann::json::parse_error&) {
    throw;
  } catch (const std::exception&) {
    throw MarketError::shape();
  }
  if (!list.is_array()) throw MarketError::shape();
  const auto isText = [](const JSON& v) { return v.is_string(); };
  const auto isNumber = [](const JSON& v) { return v.is_number(); };
  const auto isBoolean = [](const JSON& v) { return v.is_boolean(); };

  // Sums per key: now is the TVL of its counted records, covered is the part of it that has a
  // usable change, and past is what that part was worth seven days ago.
  Totals now, covered, past;
  for (const JSON& record : list) {
    if (!record.is_object()) throw MarketError::shape();
    // Kinds are checked before anything is skipped, so a wrong type fails the answer even in a
    // record that no key asks for.
    const JSON* slugValue = typed(record, "slug", isText);
    const JSON* parent = typed(record, "parentProtocol", isText);
    const JSON* tvlValue = typed(record, "tvl", isNumber);
    const JSON* changeValue = typed(record, "change_7d", isNumber);
    const JSON* exclude = typed(record, "excludeTvlFromParent", isBoolean);
    if (!tvlValue) continue;
    const double tvl = tvlValue->get<double>();
    if (!(tvl > 0)) continue;
    // A record can count twice, for its own slug and for its parent, when both are among the keys.
    std::vector<std::string> targets;
    if (slugValue && keys.contains(slugValue->get<std::string>()))
      targets.push_back(slugValue->get<std::string>());
    // The parent is compared whole, prefix included, so the keys must hold it in that form. The
    // exclusion flag keeps a record out of the parent's sum but not out of its own.
    if (parent && keys.contains(parent->get<std::string>()) && !(exclude && exclude->get<bool>())) {
      targets.push_back(parent->get<std::string>());
    }
    for (const std::string& target : targets) {
      now[target] += tvl;
      if (changeValue) {
        const double change = changeValue->get<double>();
        // At -100 the divisor below would be zero, and beyond it negative.
        if (change > -100) {
          covered[target] += tvl;
          // Undoes the change to get the earlier value: 110 after a rise of 10 % was 100.
          past[target] += tvl / (1 + change / 100);
        }
      }
    }
  }

  Totals result;
  for (const auto& [key, n] : now) {
    const auto total = totals.find(key);
    if (total == totals.end() || !(total->second > 0)) continue;
    // The records must add up to the fetched figure within 2 %: 99 against 100 is accepted, 97 is
    // not. Otherwise the change would describe a different sum from the one shown.
    if (!(std::abs(n / total->second - 1) <= 0.02)) continue;
    const auto part = covered.find(key);
    // At least 80 % of the sum must have a known change, or the result would speak for too small a
    // part.
    if (part == covered.end() || !(part->second >= 0.8 * n)) continue;
    const auto before = past.find(key);
    const double pastValue = before == past.end() ? 0 : before->second;
    if (!(pastValue > 0)) continue;
    // Compares sums, so large records weigh more: 330 after +10 % and 50 after -50 % were 300 and
    // 100, and 380 against 400 gives -5 %, where averaging the percentages would give -20 %.
    const double change = (part->second / pastValue - 1) * 100;
    if (std::isfinite(change)) result.emplace(key, change);
  }
  return result;
}

std::optional<std::map<std::string, ExploreTVL>> ExploreAPI::cachedTVL(const MarketDiskCache& cache,
                                                                       double maxAge) {
  return cache.load<std::map<std::string, ExploreTVL>>(tvlCacheKey, maxAge);
}

void ExploreAPI::saveTVL(const MarketDiskCache& cache, const std::map<std::string, ExploreTVL>& tvl) {
  cache.save(tvlCacheKey, tvl);
}

std::optional<ExploreAPI::Totals> ExploreAPI::cachedChange(const MarketDiskCache& cache, double maxAge) {
  // Loaded as raw JSON values so that their kind can be checked here; one entry that isn't a
  // number discards the whole cached map.
  auto loaded = cache.load<std::map<std::string, nlohmann::json>>(changeCacheKey, maxAge);
  if (!loaded) return std::nullopt;
  Totals out;
  for (const auto& [key, value] : *loaded) {
    if (!value.is_number()) return std::nullopt;
    out.emplace(key, value.get<double>());
  }
  return out;
}

void ExploreAPI::saveChange(const MarketDiskCache& cache, const Totals& change) {
  cache.save(changeCacheKey, change);
}

}  // namespace brisel::wallet
