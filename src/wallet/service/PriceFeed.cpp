/*
 * Answers with dollar prices by symbol, from a cache while it is fresh and otherwise from the
 * network. The price service is asked first, and the intents token list fills in the symbols it
 * left out. lock_ guards the cache and its fetch time but is not held during requests, so
 * updated() and stale() never wait for the network, and callers that find the cache old at the
 * same time each fetch. When both sources give nothing, the last prices serve until they reach
 * staleAfter.
 */
#include "wallet/service/PriceFeed.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace brisel::wallet {

namespace {

constexpr int kMaxDepth = 3;  // the answer is an object of objects of numbers

// Thrown out of the parser's callback to end the parse at once; returning false there would only
// discard the value and parse on. It is no std::exception, so it needs its own catch.
struct TooDeep {};

}  // namespace

PriceFeed::PriceFeed(std::shared_ptr<platform::HttpSession> session, std::string host, double maxAge,
                     IntentsTokenList intents, Clock now)
    : session_(std::move(session)),
      host_(std::move(host)),
      maxAge_(maxAge),
      intents_(std::move(intents)),
      now_(std::move(now)) {
  while (!host_.empty() && host_.back() == '/') host_.pop_back();
}

// Several symbols may share one id and so one price. Each symbol here is one that a full result
// must hold, as quotes() compares sizes.
const std::vector<std::pair<std::string, std::string>>& PriceFeed::ids() {
  static const std::vector<std::pair<std::string, std::string>> table{
      {"ETH", "ethereum"},
      {"BNB", "binancecoin"},
      {"SOL", "solana"},
      {"MON", "monad"},
      {"POL", "polygon-ecosystem-token"},
      {"USDC", "usd-coin"},
      {"USDC.e", "usd-coin"},
      {"USDT", "tether"},
      {"USDT0", "tether"},
      {"VESK", "vesk"},
      {"wVESK", "vesk"},
  };
  return table;
}

const std::vector<std::pair<std::string, const Chain*>>& PriceFeed::intentsChains() {
  static const std::vector<std::pair<std::string, const Chain*>> table{
      {"ETH", &Chain::ethereum()},   {"BNB", &Chain::bnb()},       {"SOL", &Chain::solana()},
      {"MON", &Chain::monad()},      {"POL", &Chain::polygon()},   {"VESK", &Chain::vesk()},
      {"USDC", &Chain::ethereum()},  {"USDT", &Chain::ethereum()}, {"USDT0", &Chain::arbitrum()},
      {"USDC.e", &Chain::polygon()},
  };
  return table;
}

std::string PriceFeed::requestURL() const {
  // The set drops repeated ids and sorts them: the 11 symbols ask for 8 ids, in the same order
  // each time.
  std::set<std::string> distinct;
  for (const auto& [symbol, id] : ids()) distinct.insert(id);
  std::string joined;
  for (const auto& id : distinct) joined += (joined.empty() ? "" : ",") + id;
  return host_ + "/api/v3/simple/price?ids=" + joined + "&vs_currencies=usd&include_24hr_change=true";
}

std::map<std::string, PriceQuote> PriceFeed::coinGecko(std::stop_token stop) const {
  platform::HttpRequest request;
  request.url = requestURL();
  request.timeout = std::chrono::seconds(15);
  request.headers.push_back({"Accept", "application/json"});
  request.followRedirects = true;  // a public price list: nothing of the user's goes with it
  std::string body;
  request.onBody = [&body](std::span<const std::uint8_t> bytes) {
    // Checked before the append, so the body never grows past maxAnswerBytes.
    if (body.size() + bytes.size() > maxAnswerBytes) return false;
    body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  };
  try {
    const auto response = session_->send(request, stop);
    if (response.status != 200) return {};
  } catch (const platform::HttpError& e) {
    platform::Log("prices").notice(std::string("Price request failed: ") + e.what());
    return {};
  }

  // coin id -> member -> number or null; anything else makes the whole answer unreadable.
  std::map<std::string, std::map<std::string, std::optional<double>>> answer;
  try {
    const auto json =
        nlohmann::json::parse(body, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          if (depth > kMaxDepth) throw TooDeep{};
          return true;
        });
    if (!json.is_object()) return {};
    for (const auto& [id, members] : json.items()) {
      if (!members.is_object()) return {};
      auto& row = answer[id];
      for (const auto& [name, value] : members.items()) {
        if (value.is_null()) {
          row[name] = std::nullopt;
        } else if (value.is_number()) {
          row[name] = value.get<double>();
        } else {
          return {};
        }
      }
    }
  } catch (const nlohmann::json::exception&) {
    return {};
  } catch (const TooDeep&) {
    return {};
  }

  std::map<std::string, PriceQuote> out;
  for (const auto& [symbol, id] : ids()) {
    const auto row = answer.find(id);
    if (row == answer.end()) continue;
    const auto usd = row->second.find("usd");
    // Null, zero, negative and NaN prices leave the symbol out, which lets the token list supply
    // it; the comparison is written as !(x > 0) because NaN fails every comparison. A missing
    // 24-hour change doesn't drop the price.
    if (usd == row->second.end() || !usd->second || !(*usd->second > 0) || !std::isfinite(*usd->second))
      continue;
    std::optional<double> change;
    if (const auto c = row->second.find("usd_24h_change"); c != row->second.end()) change = c->second;
    out[symbol] = PriceQuote{*usd->second, change};
  }
  return out;
}

std::map<std::string, PriceQuote> PriceFeed::quotes(const IntentsLookup& lookup) {
  std::map<std::string, PriceQuote> out;
  for (const auto& [symbol, chain] : intentsChains()) {
    const auto price = lookup(symbol, *chain);
    if (price && std::isfinite(*price) && *price > 0) out[symbol] = PriceQuote{*price, std::nullopt};
  }
  // The wrapped symbol has no row in intentsChains(), so it takes VESK's quote here; with it this
  // source can cover every symbol in ids().
  if (const auto vesk = out.find("VESK"); vesk != out.end()) out["wVESK"] = vesk->second;
  return out;
}

std::map<std::string, PriceQuote> PriceFeed::quotes(std::stop_token stop) {
  {
    std::lock_guard guard(lock_);
    if (fetched_ && now_().secondsSince(*fetched_) < maxAge_ && !cache_.empty()) return cache_;
  }
  auto result = coinGecko(stop);
  // Keys of the result come only from ids(), so an equal size means that every symbol is priced
  // and the second source can be skipped.
  if (result.size() < ids().size() && intents_) {
    try {
      const auto lookup = intents_(stop);
      // The lookups all finish before the first merge, so one that throws adds nothing and the
      // price service's quotes are still returned.
      for (auto& [symbol, quote] : quotes(lookup))
        result.try_emplace(symbol, quote);  // the price service wins
    } catch (const std::exception& e) {
      platform::Log("prices").notice(std::string("Token list for prices failed: ") + e.what());
    }
  }
  std::lock_guard guard(lock_);
  const auto now = now_();
  if (result.empty()) {
    // A failed fetch leaves fetched_ alone, so updated() keeps giving the time of the last success
    // and the old prices can't pass for fresh ones.
    if (fetched_ && now.secondsSince(*fetched_) < staleAfter) return cache_;
    cache_.clear();
    return {};
  }
  // The cache is replaced whole, not merged: a symbol priced last time but by neither source now
  // disappears from it.
  cache_ = result;
  fetched_ = now;
  return result;
}

std::optional<platform::Date> PriceFeed::updated() const {
  std::lock_guard guard(lock_);
  return fetched_;
}

bool PriceFeed::stale() const {
  std::lock_guard guard(lock_);
  // True until a first fetch succeeds; an age of exactly staleAge is not yet stale.
  return !fetched_ || now_().secondsSince(*fetched_) > staleAge;
}

}  // namespace brisel::wallet
