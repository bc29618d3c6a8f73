/*
 * Turns the replies of two public market APIs into ToolMarket values and the JSON the assistant
 * answers with. contexts() posts one request per dex, checks the reply's shape before using it and
 * fills cache_, which mutex_ guards. market() runs resolve() over those lists, the main dex before
 * the builder dex. price() asks market() first and goes to Binance when that gives no usable mark,
 * while searchMarkets() ranks the lists of both dexes itself. Bodies pass through sendBounded()
 * and parseBounded(), which cap their size and nesting.
 */
#include "wallet/tools/ToolMarkets.h"

#include "core/tools/ToolJson.h"
#include "platform/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brisel::wallet {

namespace {

constexpr const char* noAnswer = "Hyperliquid didn't answer";
constexpr std::size_t maxJsonDepth = 64;
constexpr std::size_t maxRows = 8;

// Changes ASCII letters only, so the result does not depend on the process locale and other bytes
// pass through as they are.
std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> decimal(const std::string& text) { return platform::readDouble(text); }

// A context field: text read as a decimal number (0 when it is not one), a JSON number as it is.
double field(const nlohmann::json& object, const char* key) {
  // A missing field and one of another type both give 0, so a reader cannot tell them from a real
  // zero. price() therefore takes a mark or a previous price of 0 as not known.
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return decimal(it->get<std::string>()).value_or(0);
  return 0;
}

// JSON text of an answer, read with a bound on its nesting.
nlohmann::json parseBounded(const std::string& text) {
  // Throwing ends the parse at once; returning false would only drop the value and read on.
  // Malformed text throws the JSON library's own error instead of ToolError.
  return nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (static_cast<std::size_t>(depth) > maxJsonDepth) throw core::ToolError(noAnswer);
    return true;
  });
}

// Sends `request` and collects at most maxAnswerBytes of its body; a longer answer fails as
// "Hyperliquid didn't answer" (the ticker reads count any failure as no answer).
std::pair<long, std::string> sendBounded(platform::HttpSession& session, platform::HttpRequest request,
                                         std::stop_token stop) {
  std::string body;
  bool tooLong = false;
  // The size is tested before the append, so `body` never grows past the cap. Returning false
  // refuses the rest, and `tooLong` remembers that the refusal was ours, for the catch below to
  // tell it from a network failure.
  request.onBody = [&](std::span<const std::uint8_t> bytes) {
    if (body.size() + bytes.size() > ToolMarkets::maxAnswerBytes) {
      tooLong = true;
      return false;
    }
    body.append(bytes.begin(), bytes.end());
    return true;
  };
  try {
    const auto response = session.send(request, stop);
    return {response.status, std::move(body)};
  } catch (const platform::HttpError&) {
    if (tooLong) throw core::ToolError(noAnswer);
    throw;
  }
}

bool isXyz(std::string_view upperName) { return upperName.starts_with("XYZ:"); }

}  // namespace

// An explicit null session or empty clock gets the default here, so the other methods use both
// without checking.
ToolMarkets::ToolMarkets(Options options) : options_(std::move(options)) {
  if (!options_.session) options_.session = std::make_shared<platform::HttpSession>();
  if (!options_.now) options_.now = [] { return std::chrono::steady_clock::now(); };
}

std::vector<ToolMarket> ToolMarkets::contexts(const std::optional<std::string>& dex,
                                              std::chrono::duration<double> maxAge, std::stop_token stop) {
  // The main dex is cached under the empty key, the builder dex under its own name.
  const std::string key = dex.value_or("");
  {
    // The lock covers the lookup only and is released before the request, so a slow host does not
    // hold up readers of the other dex. Two threads that miss together both send, and the later
    // reply replaces the earlier one.
    std::lock_guard lock(mutex_);
    const auto it = cache_.find(key);
    // The comparison is strict: with a `maxAge` of zero an entry stored at this very instant is
    // already too old, which is how prepareTrade forces a fresh read.
    if (it != cache_.end() && options_.now() - it->second.at < maxAge) return it->second.markets;
  }
  nlohmann::json body = {{"type", "metaAndAssetCtxs"}};
  if (dex) body["dex"] = *dex;  // written by the JSON writer: the name is escaped, never spliced in
  platform::HttpRequest request{.method = "POST", .url = options_.info + "/info"};
  request.headers.push_back({"Content-Type", "application/json"});
  const auto text = body.dump();
  request.body.assign(text.begin(), text.end());
  request.timeout = infoTimeout;
  // The status is not looked at: whatever came back must read as the two-part reply.
  const auto reply = parseBounded(sendBounded(*options_.session, std::move(request), stop).second);
  // The first part describes the markets and the second holds their numbers; the two are matched
  // by position alone.
  if (!reply.is_array() || reply.size() != 2 || !reply[0].is_object() || !reply[1].is_array())
    throw core::ToolError(noAnswer);
  const auto universe = reply[0].find("universe");
  if (universe == reply[0].end() || !universe->is_array()) throw core::ToolError(noAnswer);
  // One entry that is not an object fails the whole reply, before anything is built or cached from
  // it.
  for (const auto& entry : *universe)
    if (!entry.is_object()) throw core::ToolError(noAnswer);
  for (const auto& context : reply[1])
    if (!context.is_object()) throw core::ToolError(noAnswer);

  std::vector<ToolMarket> markets;
  // When the lists differ in length, the surplus of the longer one has no partner and is left out.
  const auto count = std::min(universe->size(), reply[1].size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& entry = (*universe)[i];
    const auto& context = reply[1][i];
    const auto name = entry.find("name");
    // Skipped entries still advance `i` for both lists, so later names keep their own numbers.
    if (name == entry.end() || !name->is_string()) continue;
    if (const auto delisted = entry.find("isDelisted"); delisted != entry.end() && *delisted == true)
      continue;
    ToolMarket market{.coin = name->get<std::string>(),
                      .mark = field(context, "markPx"),
                      .prev = field(context, "prevDayPx"),
                      .funding = field(context, "funding"),
                      .volume = field(context, "dayNtlVlm")};
    // Without a whole-number maximum the market keeps the default of 1.
    if (const auto lev = entry.find("maxLeverage"); lev != entry.end() && lev->is_number_integer())
      market.maxLev = lev->get<std::int64_t>();
    markets.push_back(std::move(market));
  }
  std::lock_guard lock(mutex_);
  // The entry's age counts from when the reply was read, not from when it was asked for. Every
  // failure above throws before this point and leaves the previous entry in place.
  cache_[key] = Entry{options_.now(), markets};
  return markets;
}

std::optional<ToolMarket> ToolMarkets::resolve(std::string_view name,
                                               const std::vector<ToolMarket>& markets) {
  // Names are compared in upper case, so "btc-perp" becomes "BTC-PERP" and then "BTC". At most one
  // suffix comes off: the loop stops at the first that fits.
  std::string q = upper(trimmed(name));
  for (const std::string_view suffix : {"-PERP", " PERP", "-USDC", "/USDC", "-USD", "/USD"}) {
    if (q.ends_with(suffix)) {
      q.resize(q.size() - suffix.size());
      break;
    }
  }
  if (q.empty()) return std::nullopt;
  auto first = [&](auto matches) -> std::optional<ToolMarket> {
    const auto it = std::find_if(markets.begin(), markets.end(), matches);
    return it == markets.end() ? std::nullopt : std::optional<ToolMarket>(*it);
  };
  // A name typed with the prefix asks for the builder dex, so it is not tried as a 1,000-unit
  // contract.
  if (isXyz(q)) return first([&](const ToolMarket& m) { return upper(m.coin) == q; });
  // The order decides between similar names: an exact match wins, then the 1,000-unit contract
  // (PEPE finds kPEPE), then the builder dex (TSLA finds xyz:TSLA). The "k" is compared in lower
  // case, as the exchange spells it.
  if (auto found = first([&](const ToolMarket& m) { return upper(m.coin) == q; })) return found;
  if (auto found = first([&](const ToolMarket& m) { return m.coin == "k" + q; })) return found;
  return first([&](const ToolMarket& m) { return upper(m.coin) == "XYZ:" + q; });
}

std::optional<ToolMarket> ToolMarkets::market(std::string_view name, std::chrono::duration<double> maxAge,
                                              std::stop_token stop) {
  // Only the builder dex's failures are swallowed here. The main dex is read outside this lambda,
  // so its errors reach the caller.
  auto builder = [&]() -> std::optional<ToolMarket> {
    try {
      return resolve(name, contexts(std::string(builderDex), maxAge, stop));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  if (isXyz(upper(name))) return builder();
  if (auto found = resolve(name, contexts(std::nullopt, maxAge, stop))) return found;
  return builder();
}

std::optional<std::string> ToolMarkets::thousandOf(std::string_view coin) {
  // The lower-case "k" followed by a capital is the mark of such a contract, so the coin must come
  // in the exchange's spelling: kPEPE qualifies, KAS does not.
  if (coin.size() >= 2 && coin[0] == 'k' && coin[1] >= 'A' && coin[1] <= 'Z')
    return std::string(coin.substr(1));
  return std::nullopt;
}

std::optional<std::pair<double, std::optional<double>>> ToolMarkets::binanceTicker(const std::string& symbol,
                                                                                   std::stop_token stop) {
  // The symbol is put into the URL unescaped, so only 2 to 15 capitals and digits get through;
  // anything else gives no ticker and sends no request.
  if (symbol.size() < 2 || symbol.size() > 15) return std::nullopt;
  for (const char c : symbol)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
  for (const auto& host : {options_.binance, options_.binanceData}) {
    // Checked before each host, so a cancelled reply does not go on to the second one.
    if (stop.stop_requested()) return std::nullopt;
    try {
      platform::HttpRequest request{.url = host + "/api/v3/ticker/24hr?symbol=" + symbol + "USDT"};
      request.timeout = tickerTimeout;
      const auto [status, body] = sendBounded(*options_.session, std::move(request), stop);
      if (status != 200) continue;
      const auto reply = parseBounded(body);
      if (!reply.is_object()) continue;
      const auto last = reply.find("lastPrice");
      if (last == reply.end() || !last->is_string()) continue;
      const auto price = decimal(last->get<std::string>());
      // A price that is missing, zero, negative or not finite counts as no answer, and the next
      // host is tried.
      if (!price || !(*price > 0) || !std::isfinite(*price)) continue;
      // The change is optional: a reply with a good price but no readable percentage is still
      // used.
      std::optional<double> change;
      if (const auto pct = reply.find("priceChangePercent"); pct != reply.end() && pct->is_string())
        change = decimal(pct->get<std::string>());
      return std::pair{*price, change};
    } catch (const std::exception&) {
      continue;
    }
  }
  return std::nullopt;
}

nlohmann::json ToolMarkets::price(std::string_view symbol, std::stop_token stop) {
  const std::string s = upper(trimmed(symbol));
  std::string base;
  for (std::size_t i = 0; i < s.size();) {
    // Drops every "XYZ:" from the upper-case text, so "xyz:TSLA" leaves "TSLA" for Binance and the
    // error text. A bare prefix leaves nothing and is refused before any request.
    if (s.compare(i, 4, "XYZ:") == 0) {
      i += 4;
    } else {
      base += s[i++];
    }
  }
  if (base.empty()) throw core::ToolError("Needs a symbol");
  std::optional<ToolMarket> found;
  try {
    // A failed Hyperliquid read is treated like an unknown name, which lets Binance answer.
    found = market(symbol, std::chrono::seconds(5), stop);
  } catch (const std::exception&) {
    found.reset();
  }
  if (found && found->mark > 0) {
    // Rounds the percentage to two decimals: a mark of 101.234 against 100 is 1.234 %, then 123.4,
    // 123 and 1.23. Without a previous price the change is null, not zero.
    const nlohmann::json change =
        found->prev > 0 ? nlohmann::json(std::round(((found->mark / found->prev) - 1) * 100 * 100) / 100)
                        : nlohmann::json(nullptr);
    if (found->coin.starts_with("xyz:")) {
      return {{"symbol", found->coin.substr(4)},
              {"price", found->mark},
              {"change_24h_pct", change},
              {"source", options_.builderDexName + " perp on Hyperliquid (tracks the stock)"}};
    }
    // The mark is for 1,000 tokens: at 0.012 for kPEPE the answer gives 0.000012 for PEPE and
    // keeps 0.012 as the contract price. The percentage needs no scaling, since the factor cancels
    // out.
    if (const auto token = thousandOf(found->coin)) {
      return {{"symbol", *token},
              {"price", found->mark / 1000},
              {"change_24h_pct", change},
              {"market", found->coin},
              {"contract_price", found->mark},
              {"source", "Hyperliquid mark price of " + found->coin + ", one contract = 1,000 " + *token}};
    }
    return {{"symbol", found->coin},
            {"price", found->mark},
            {"change_24h_pct", change},
            {"source", "Hyperliquid mark price"}};
  }
  const auto ticker = binanceTicker(base, stop);
  if (!ticker)
    throw core::ToolError(
        "No live price for " + base +
        " on Hyperliquid or Binance. Answer from what you know instead, and say there's no live "
        "price here.");
  return {{"symbol", base},
          {"price", ticker->first},
          {"change_24h_pct", ticker->second ? nlohmann::json(std::round(*ticker->second * 100) / 100)
                                            : nlohmann::json(nullptr)},
          {"source", "Binance spot, " + base + "/USDT"}};
}

nlohmann::json ToolMarkets::searchMarkets(std::string_view query, std::stop_token stop) {
  // Words that say nothing about which market is meant. A query made only of them leaves no terms,
  // and then every market is listed by volume.
  static const std::vector<std::string> stopWords = {"PERP", "PERPS", "USD", "USDC", "POOL", "SPOT"};
  std::vector<std::string> terms;
  {
    const std::string q = upper(query);
    std::string word;
    auto finish = [&] {
      // "BTC-PERP" is one word here, as "-" does not split, so its ending is cut before the stop
      // words are checked.
      if (word.ends_with("-PERP")) word.resize(word.size() - 5);
      if (!word.empty() && std::find(stopWords.begin(), stopWords.end(), word) == stopWords.end())
        terms.push_back(word);
      word.clear();
    };
    for (const char c : q) {
      if (c == ' ' || c == '/' || c == ',') {
        finish();
      } else {
        word += c;
      }
    }
    // The last word has no separator after it and needs its own call.
    finish();
  }
  std::vector<ToolMarket> all = contexts(std::nullopt, std::chrono::seconds(5), stop);
  try {
    // The main list above must load, but a builder dex that fails just leaves its markets out.
    auto builder = contexts(std::string(builderDex), std::chrono::seconds(5), stop);
    all.insert(all.end(), builder.begin(), builder.end());
  } catch (const std::exception&) {}

  // These pointers lead into `all`, which must not grow or be reordered from here on.
  std::vector<std::pair<const ToolMarket*, int>> candidates;
  for (const auto& market : all) {
    if (terms.empty()) {
      candidates.emplace_back(&market, 0);
      continue;
    }
    const std::string name = upper(market.coin);
    const std::string base = name.starts_with("XYZ:") ? name.substr(4) : name;
    // Lets "PEPE" match kPEPE exactly instead of only as a part of "KPEPE".
    const std::string alias = thousandOf(market.coin) ? upper(market.coin.substr(1)) : base;
    std::optional<int> rank;
    // One matching term is enough, and the best score counts: 0 for an exact name, 1 for a
    // beginning, 2 for a part inside. Markets that match no term are dropped.
    for (const auto& t : terms) {
      int score = -1;
      if (base == t || alias == t || name == t) {
        score = 0;
      } else if (base.starts_with(t) || alias.starts_with(t)) {
        score = 1;
      } else if (base.find(t) != std::string::npos) {
        score = 2;
      }
      if (score >= 0 && (!rank || score < *rank)) rank = score;
    }
    if (rank) candidates.emplace_back(&market, *rank);
  }
  // Volume decides only within a rank, so an exact match with little trading still comes before a
  // busy partial one. Full ties keep the main dex first.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second < b.second;
    return a.first->volume > b.first->volume;
  });
  nlohmann::json rows = nlohmann::json::array();
  for (std::size_t i = 0; i < candidates.size() && i < maxRows; ++i) {
    const auto& m = *candidates[i].first;
    // resolve() strips this "-PERP" again, so a name from these rows can be passed back as it is.
    // Funding turns from a fraction into a percentage: 0.0000125 becomes 0.00125.
    nlohmann::json row = {{"name", m.coin + "-PERP"},
                          {"type", "perp"},
                          {"price", m.mark},
                          {"funding_hourly_pct", m.funding * 100},
                          {"volume_24h_usd", std::round(m.volume)},
                          {"max_leverage", m.maxLev}};
    if (m.coin.starts_with("xyz:")) row["tracks"] = m.coin.substr(4) + " on " + options_.builderDexName;
    // "price" stays per contract in these rows, unlike in price(), so the unit and the price of
    // one token are added.
    if (const auto token = thousandOf(m.coin)) {
      row["unit"] = "1000 " + *token;
      row["token"] = *token;
      row["price_per_token"] = m.mark / 1000;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace brisel::wallet
