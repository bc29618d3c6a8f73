/*
 * Builds requests for the info endpoint and the prediction listing, sends them through the shared
 * MarketHTTP and turns the decoded answers into TradeData records. A public read writes its body
 * or query, fetches, and hands the JSON to the matching static parser. The parsers share one
 * policy: a wrong top-level shape throws MarketError::shape, while a single unusable entry is
 * skipped. Only perps starts a thread, to ask two dexes at once; the object's members are not
 * changed by any read.
 */
#include "wallet/market/TradeAPI.h"

#include "wallet/defi/Polymarket.h"
#include "wallet/market/MarketError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <thread>
#include <utility>

namespace brisel::wallet {

namespace {

// An empty list passes, so callers that need at least one entry test for that themselves.
bool isListOfObjects(const JSON* value) {
  if (!value || !value->is_array()) return false;
  return std::all_of(value->begin(), value->end(), [](const JSON& item) { return item.is_object(); });
}

std::optional<std::string> text(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

// A number as its usual decimal text: integers without a fraction, others in their shortest form.
std::optional<std::string> numberText(const JSON& value) {
  // Unsigned goes first because is_number_integer is also true for unsigned values, and one above
  // the signed 64-bit maximum would come out negative.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // The shortest form of a double takes at most 24 characters, so 32 are enough.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (error != std::errc()) return std::nullopt;
    return std::string(buffer, end);
  }
  return std::nullopt;
}

// A JSON list written inside a text value ("[\"Yes\", \"No\"]"), its elements as texts; an empty list
// when the value is no text or its text is no JSON list.
std::vector<std::string> embeddedList(const JSON& object, std::string_view key, std::size_t maxDepth) {
  // Elements that are neither text nor number are skipped, which shortens the list;
  // parsePredictions then drops the market by its count. A text of ["0.6", 0.4] gives "0.6" and
  // "0.4".
  const auto raw = text(object, key);
  if (!raw) return {};
  JSON list;
  try {
    list = readJSON(*raw, JSONReadOptions{.maxDepth = maxDepth});
  } catch (const std::exception&) {
    // Swallowed so that one malformed market does not fail the whole listing.
    return {};
  }
  if (!list.is_array()) return {};
  std::vector<std::string> out;
  for (const JSON& element : list) {
    if (element.is_string()) {
      out.push_back(element.get<std::string>());
    } else if (auto number = numberText(element)) {
      out.push_back(std::move(*number));
    }
  }
  return out;
}

// Matches are case-sensitive, and "vs" needs a space on both sides, so a word that merely contains
// those letters stays.
bool filteredOut(const std::string& question) {
  return question.starts_with("Spread:") || question.find(" vs. ") != std::string::npos ||
         question.find(" vs ") != std::string::npos;
}

}  // namespace

// An empty now is replaced by the system clock, since calling an empty std::function would throw.
TradeAPI::TradeAPI(std::shared_ptr<const MarketHTTP> http, Endpoints endpoints,
                   std::function<platform::Date()> now)
    : http_(std::move(http)),
      endpoints_(std::move(endpoints)),
      now_(now ? std::move(now) : platform::Date::now) {}

// ---- bodies ----

std::string TradeAPI::perpsBody(const std::optional<std::string>& dex) {
  // For the main dex the "dex" member is absent, not null.
  JSON body{{"type", "metaAndAssetCtxs"}};
  if (dex) body["dex"] = *dex;
  return writeJSON(body);
}

std::string TradeAPI::bookBody(const std::string& coin) {
  return writeJSON(JSON{{"type", "l2Book"}, {"coin", coin}});
}

std::string TradeAPI::printsBody(const std::string& coin) {
  return writeJSON(JSON{{"type", "recentTrades"}, {"coin", coin}});
}

// startTime is in Unix milliseconds; perpCandles does the conversion from seconds.
std::string TradeAPI::candlesBody(const std::string& coin, const std::string& interval,
                                  std::int64_t startTime) {
  return writeJSON(JSON{{"type", "candleSnapshot"},
                        {"req", JSON{{"coin", coin}, {"interval", interval}, {"startTime", startTime}}}});
}

// ---- requests ----

JSON TradeAPI::info(const std::string& body, std::stop_token stop) const {
  // The base may end in a slash or not: "host" and "host/" both give "host/info".
  std::string url = endpoints_.info;
  if (url.empty() || url.back() != '/') url += '/';
  url += "info";
  return http_->decode(http_->data(url, body, true, stop));
}

std::vector<TradeData::Perp> TradeAPI::dex(const std::optional<std::string>& name,
                                           std::stop_token stop) const {
  return parseDex(info(perpsBody(name), stop));
}

// Both threads go through dex, and builder is shared without a lock: the worker alone touches it
// until join, and the caller reads it only afterwards. Every path must join, because destroying a
// joinable std::thread ends the process.
std::vector<TradeData::Perp> TradeAPI::perps(std::stop_token stop) const {
  if (endpoints_.builderDex.empty()) return dex(std::nullopt, stop);
  // The builder dex is asked beside the main dex; it stops with the caller, and when the main dex
  // fails it is stopped and awaited before the failure goes on.
  std::stop_source builderStop;
  // Runs at once if stop was already requested. It is declared after builderStop and so destroyed
  // before it, which keeps the callback from reaching a dead source.
  const std::stop_callback forward(stop, [&builderStop] { builderStop.request_stop(); });
  std::vector<TradeData::Perp> builder;
  std::thread worker([&, token = builderStop.get_token()] {
    // An exception that left the thread function would end the process, so all are caught here.
    try {
      builder = dex(endpoints_.builderDex, token);
    } catch (...) {
      builder.clear();  // a failing builder dex only means fewer markets
    }
  });
  std::vector<TradeData::Perp> out;
  try {
    out = dex(std::nullopt, stop);
  } catch (...) {
    // Stop is requested before the join so that the caller need not sit out a full builder
    // request.
    builderStop.request_stop();
    worker.join();
    throw;
  }
  worker.join();
  out.insert(out.end(), std::make_move_iterator(builder.begin()), std::make_move_iterator(builder.end()));
  return out;
}

TradeData::Book TradeAPI::book(const std::string& coin, std::stop_token stop) const {
  return parseBook(info(bookBody(coin), stop));
}

std::vector<TradeData::Print> TradeAPI::prints(const std::string& coin, std::stop_token stop) const {
  return parsePrints(info(printsBody(coin), stop));
}

std::vector<TradeData::Candle> TradeAPI::perpCandles(const std::string& coin, const std::string& interval,
                                                     double seconds, int count, std::stop_token stop) const {
  // Example: 100 candles of 3600 seconds at Unix time 1700000000 start at 1699640000, sent as
  // 1699640000000.
  const double start = std::trunc((now_().unixSeconds() - seconds * count) * 1000);
  // A span that reaches outside 64 bits of milliseconds is no span a chart asks for.
  if (!std::isfinite(start) || start < -9.2e18 || start > 9.2e18) throw MarketError::shape();
  // The range check above must come before this cast, as converting a double outside 64 bits is
  // undefined. count is applied again to the answer because a span that begins inside a bar can
  // touch count + 1 bars.
  return parseCandles(info(candlesBody(coin, interval, static_cast<std::int64_t>(start)), stop), count);
}

// limit is not part of the request; it cuts the list only after unusable markets have been
// dropped, so that those do not use up places.
std::vector<TradeData::Prediction> TradeAPI::predictions(int limit, std::stop_token stop) const {
  std::string url = endpoints_.markets;
  if (url.empty() || url.back() != '/') url += '/';
  url += "markets?";
  url += predictionsQuery;
  const JSON answer = http_->decode(http_->data(url, std::nullopt, true, stop));
  return parsePredictions(answer, now_(), limit, http_->maxDepth());
}

// ---- parsers ----

std::vector<TradeData::Perp> TradeAPI::parseDex(const JSON& answer) {
  // The answer is a pair: the market descriptions under "universe", and a list of their figures.
  // Entry i of one belongs to entry i of the other, so a skipped market must still advance both.
  if (!answer.is_array() || answer.size() != 2) throw MarketError::shape();
  const JSON& meta = answer[0];
  const JSON& contexts = answer[1];
  const JSON* universe = meta.is_object() ? member(meta, "universe") : nullptr;
  if (!isListOfObjects(universe) || !isListOfObjects(&contexts)) throw MarketError::shape();
  std::vector<TradeData::Perp> out;
  // Lists of unequal length are read up to the shorter one.
  const std::size_t pairs = std::min(universe->size(), contexts.size());
  out.reserve(pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    const JSON& entry = (*universe)[i];
    const JSON& context = contexts[i];
    auto name = text(entry, "name");
    if (!name) continue;
    const JSON* delisted = member(entry, "isDelisted");
    if (delisted && delisted->is_boolean() && delisted->get<bool>()) continue;
    const auto mark = MarketHTTP::num(context, "markPx");
    // Keeps the promise that Perp::px is above zero. The other figures are optional and fall back
    // to 0, the leverage to 10.
    if (!mark || *mark <= 0) continue;
    TradeData::Perp perp;
    perp.coin = std::move(*name);
    perp.px = *mark;
    perp.prev = MarketHTTP::num(context, "prevDayPx").value_or(0);
    perp.funding = MarketHTTP::num(context, "funding").value_or(0);
    perp.oi = MarketHTTP::num(context, "openInterest").value_or(0);
    perp.vol = MarketHTTP::num(context, "dayNtlVlm").value_or(0);
    const JSON* leverage = member(entry, "maxLeverage");
    const auto lev = leverage && leverage->is_number() ? integerOf(*leverage) : std::nullopt;
    perp.maxLev = lev.value_or(10);
    out.push_back(std::move(perp));
  }
  return out;
}

// levels holds exactly two lists, bids then asks. Either may be empty; a level without a readable
// price or size is dropped and the rest keep their order.
TradeData::Book TradeAPI::parseBook(const JSON& answer) {
  const JSON* levels = answer.is_object() ? member(answer, "levels") : nullptr;
  if (!levels || !levels->is_array() || levels->size() != 2 || !isListOfObjects(&(*levels)[0]) ||
      !isListOfObjects(&(*levels)[1])) {
    throw MarketError::shape();
  }
  const auto side = [](const JSON& list) {
    std::vector<TradeData::BookLevel> out;
    out.reserve(list.size());
    for (const JSON& level : list) {
      const auto px = MarketHTTP::num(level, "px");
      const auto sz = MarketHTTP::num(level, "sz");
      if (px && sz) out.push_back({*px, *sz});
    }
    return out;
  };
  return {side((*levels)[0]), side((*levels)[1])};
}

std::vector<TradeData::Print> TradeAPI::parsePrints(const JSON& answer) {
  if (!isListOfObjects(&answer)) throw MarketError::shape();
  std::vector<TradeData::Print> out;
  out.reserve(answer.size());
  for (const JSON& trade : answer) {
    const auto px = MarketHTTP::num(trade, "px");
    const auto sz = MarketHTTP::num(trade, "sz");
    const auto time = MarketHTTP::num(trade, "time");
    if (!px || !sz || !time) continue;
    // A missing side compares unequal to "B" and so counts as a sell. Times arrive in
    // milliseconds.
    out.push_back({*px, *sz, text(trade, "side") == "B", platform::Date::fromUnix(*time / 1000)});
  }
  // Stable, so trades with the same time stay in the order sent.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
  return out;
}

std::vector<TradeData::Candle> TradeAPI::parseCandles(const JSON& answer, int count) {
  if (!isListOfObjects(&answer)) throw MarketError::shape();
  std::vector<TradeData::Candle> out;
  out.reserve(answer.size());
  for (const JSON& bar : answer) {
    const auto o = MarketHTTP::num(bar, "o"), h = MarketHTTP::num(bar, "h");
    const auto l = MarketHTTP::num(bar, "l"), c = MarketHTTP::num(bar, "c");
    if (o && h && l && c) out.push_back({*o, *h, *l, *c});
  }
  // Covers both an empty answer and one whose bars all lack a price.
  if (out.empty()) throw MarketError::shape();
  // Clamped before the cast, since a negative count would become a huge size. With 5 bars and a
  // count of 3 the first 2 go, which keeps the end of the list.
  const std::size_t keep = static_cast<std::size_t>(std::max(count, 0));
  if (out.size() > keep) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(keep));
  return out;
}

std::optional<platform::Date> TradeAPI::readDate(std::string_view text) {
  // Text without a fraction is done here. Otherwise the fraction is cut out, the rest read the
  // same way and the fraction added back: "12:00:00.250+01:00" is read as "12:00:00+01:00" plus
  // 0.25 seconds.
  if (auto plain = Polymarket::readDate(text)) return plain;
  // The same with fractional seconds: ".", at least one digit, then the zone.
  if (text.size() < 21 || text[19] != '.') return std::nullopt;
  std::size_t end = 20;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == 20) return std::nullopt;
  std::string whole(text.substr(0, 19));
  whole.append(text.substr(end));
  const auto date = Polymarket::readDate(whole);
  if (!date) return std::nullopt;
  double fraction = 0, scale = 0.1;
  // Index 20 is the first digit after the point, so stopping at 29 uses nine at most.
  for (std::size_t i = 20; i < end && i < 29; ++i, scale /= 10) fraction += (text[i] - '0') * scale;
  return date->adding(fraction);
}

std::vector<TradeData::Prediction> TradeAPI::parsePredictions(const JSON& answer, platform::Date now,
                                                              int limit, std::size_t maxDepth) {
  if (!isListOfObjects(&answer) || answer.empty()) throw MarketError::shape();
  std::vector<TradeData::Prediction> kept;
  for (const JSON& item : answer) {
    auto question = text(item, "question");
    if (!question) continue;
    // The id may be text or a number; 123 and "123" give the same id.
    std::optional<std::string> id = text(item, "id");
    if (!id) {
      const JSON* number = member(item, "id");
      if (number) id = numberText(*number);
    }
    if (!id) continue;
    std::vector<std::string> outcomes = embeddedList(item, "outcomes", maxDepth);
    std::vector<double> prices;
    for (const std::string& price : embeddedList(item, "outcomePrices", maxDepth)) {
      // An unreadable price is left out, so the count check below rejects the market before prices
      // could shift against their outcomes.
      if (const auto value = MarketHTTP::decimal(price)) prices.push_back(*value);
    }
    std::optional<platform::Date> ends;
    if (const auto end = text(item, "endDate")) ends = readDate(*end);
    if (outcomes.size() != 2 || prices.size() != 2) continue;
    // Both limits are exclusive: a market at 0.99 and 0.01 is dropped as good as decided.
    if (!std::all_of(prices.begin(), prices.end(), [](double p) { return p > 0.01 && p < 0.99; })) continue;
    // A market with no readable end date stays, as does one ending exactly now.
    if (ends && *ends < now) continue;
    TradeData::Prediction market;
    market.id = std::move(*id);
    market.q = std::move(*question);
    market.slug = text(item, "slug").value_or("");
    market.outcomes = std::move(outcomes);
    market.prices = std::move(prices);
    market.vol24 = MarketHTTP::num(item, "volume24hr").value_or(0);
    market.ends = ends;
    kept.push_back(std::move(market));
  }
  std::vector<TradeData::Prediction> filtered;
  for (const auto& market : kept) {
    // Copied, not moved, because kept may still be the list returned.
    if (!filteredOut(market.q)) filtered.push_back(market);
  }
  // The filter applies only if at least six markets survive it. With 12 kept and 5 surviving, the
  // result is drawn from all 12, matches included; with 6 surviving, from those 6.
  std::vector<TradeData::Prediction>& chosen = filtered.size() > 5 ? filtered : kept;
  const std::size_t keep = static_cast<std::size_t>(std::max(limit, 0));
  if (chosen.size() > keep) chosen.resize(keep);
  // chosen is a reference, so without the move the list would be copied.
  return std::move(chosen);
}

}  // namespace brisel::wallet
