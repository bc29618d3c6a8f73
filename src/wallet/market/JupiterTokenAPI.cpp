/*
 * Turns answers about tokens into rows and picks which rows a list shows. verified() and search()
 * both fetch, decode and insist on an array of objects, then read it token by token;
 * JupiterTokenRow::read() decides whether a token makes a row, with a liquidity floor that each
 * caller sets. list() works only on rows already read and makes no request.
 */
#include "wallet/market/JupiterTokenAPI.h"

#include "core/text/TextPattern.h"
#include "platform/Url.h"
#include "wallet/market/MarketError.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

// The pointer reaches into `object`, so it is good only while that JSON lives; callers copy the
// string into their rows.
const std::string* text(const JSON& object, std::string_view key) {
  const auto* value = member(object, key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}
// A number sent as text, such as "1.5", counts as none, just like a null pointer.
std::optional<double> number(const JSON* value) {
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// Checks the whole array before a token is read, so [{...}, 3] fails as a whole. Returns its own
// argument, which must outlive the loop over it; both callers keep the answer in a local for that.
const JSON& objects(const JSON& answer) {
  if (!answer.is_array() ||
      !std::all_of(answer.begin(), answer.end(), [](const JSON& e) { return e.is_object(); }))
    throw MarketError::shape();
  return answer;
}

// Spaces and tabs off both ends; line breaks stay.
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string bareSymbol(std::string_view symbol) {
  if (symbol.starts_with('$')) symbol.remove_prefix(1);
  return core::text::lowercased(symbol);
}

bool hasTag(const JupiterTokenRow& row, std::string_view tag) {
  return std::find(row.tags.begin(), row.tags.end(), tag) != row.tags.end();
}

}  // namespace

const std::vector<std::string_view>& JupiterTokenAPI::notSpot() {
  static const std::vector<std::string_view> tags{"stocks",    "xstocks", "rwa",      "ondo",
                                                  "prestocks", "pre-ipo", "lst",      "jup-lend-earn",
                                                  "stable",    "yb",      "internal", "duplicate"};
  return tags;
}

bool JupiterTokenRow::isWrapper() const {
  const auto& wrappers = JupiterTokenAPI::notSpot();
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
    return std::find(wrappers.begin(), wrappers.end(), tag) != wrappers.end();
  });
}

std::optional<std::string> JupiterTokenRow::remoteIcon() const {
  if (!icon) return std::nullopt;
  const auto url = platform::Url::tryParse(*icon);
  if (!url || url->scheme() != "https" || url->host().empty()) return std::nullopt;
  return icon;
}

std::optional<JupiterTokenRow> JupiterTokenRow::read(const JSON& token, double minLiquidity) {
  JupiterTokenRow row;
  const auto* id = text(token, "id");
  const auto* symbol = text(token, "symbol");
  const auto* decimals = member(token, "decimals");
  const auto integer = decimals ? integerOf(*decimals) : std::nullopt;
  if (!id || !symbol || !integer) return std::nullopt;
  const auto price = number(member(token, "usdPrice"));
  // Written as a negation so that NaN is refused along with 0 and negative prices.
  if (!price || !(*price > 0)) return std::nullopt;
  // Missing liquidity counts as 0: it passes the floor of 0 that search() uses and fails the 50000
  // of verified().
  row.liquidity = number(member(token, "liquidity")).value_or(0);
  if (row.liquidity < minLiquidity) return std::nullopt;
  row.id = *id;
  row.symbol = *symbol;
  row.decimals = *integer;
  row.price = *price;
  const auto* name = text(token, "name");
  row.name = name ? *name : *symbol;
  if (const auto* icon = text(token, "icon")) row.icon = *icon;
  // Without stats the change and volume stay 0. A side that is missing adds 0, so a buyVolume of
  // 300 alone gives 300.
  if (const auto* stats = member(token, "stats24h"); stats && stats->is_object()) {
    row.change24h = number(member(*stats, "priceChange")).value_or(0);
    row.volume24h =
        number(member(*stats, "buyVolume")).value_or(0) + number(member(*stats, "sellVolume")).value_or(0);
  }
  if (const auto* tags = member(token, "tags"); tags && tags->is_array()) {
    for (const auto& tag : *tags) {
      if (tag.is_string()) row.tags.push_back(tag.get<std::string>());
    }
  }
  return row;
}

void to_json(nlohmann::json& j, const JupiterTokenRow& r) {
  j = nlohmann::json{{"id", r.id}, {"symbol", r.symbol}, {"name", r.name}, {"decimals", r.decimals}};
  if (r.icon) j["icon"] = *r.icon;
  j["price"] = r.price;
  j["change24h"] = r.change24h;
  j["liquidity"] = r.liquidity;
  j["volume24h"] = r.volume24h;
  j["tags"] = r.tags;
  if (r.check) j["check"] = *r.check;
}

// at() throws when a required key is missing, so a key renamed in one of these two functions must
// be renamed in the other. The two optional fields are reset when absent, so nothing of a reused
// `r` remains.
void from_json(const nlohmann::json& j, JupiterTokenRow& r) {
  r.id = j.at("id").get<std::string>();
  r.symbol = j.at("symbol").get<std::string>();
  r.name = j.at("name").get<std::string>();
  r.decimals = j.at("decimals").get<std::int64_t>();
  r.icon = j.contains("icon") ? std::optional<std::string>(j.at("icon").get<std::string>()) : std::nullopt;
  r.price = j.at("price").get<double>();
  r.change24h = j.at("change24h").get<double>();
  r.liquidity = j.at("liquidity").get<double>();
  r.volume24h = j.at("volume24h").get<double>();
  r.tags = j.at("tags").get<std::vector<std::string>>();
  r.check = j.contains("check") ? std::optional<TokenCheck>(j.at("check").get<TokenCheck>()) : std::nullopt;
}

JupiterTokenAPI::JupiterTokenAPI(std::shared_ptr<const MarketHTTP> http, std::string base)
    : http_(std::move(http)), base_(std::move(base)) {}

std::vector<JupiterTokenRow> JupiterTokenAPI::verified(std::stop_token stop) const {
  auto url = platform::Url::parse(base_ + "/tokens/v2/tag");
  url.appendQueryItem("query", "verified");
  const JSON answer = http_->decode(http_->data(url.string(), std::nullopt, false, stop));
  std::vector<JupiterTokenRow> rows;
  for (const auto& token : objects(answer)) {
    if (auto row = JupiterTokenRow::read(token, verifiedLiquidity)) rows.push_back(std::move(*row));
  }
  return rows;
}

std::vector<JupiterTokenFound> JupiterTokenAPI::search(std::string_view query, std::stop_token stop) const {
  const auto parsed = platform::Url::tryParse(base_ + "/tokens/v2/search");
  if (!parsed) throw MarketError::shape();
  auto url = *parsed;
  url.appendQueryItem("query", query);
  const JSON answer = http_->decode(http_->data(url.string(), std::nullopt, true, stop));
  std::vector<JupiterTokenFound> found;
  for (const auto& token : objects(answer)) {
    const auto* id = text(token, "id");
    const auto* symbol = text(token, "symbol");
    const auto* decimals = member(token, "decimals");
    const auto integer = decimals ? integerOf(*decimals) : std::nullopt;
    if (!id || !symbol || !integer) continue;
    const double liquidity = number(member(token, "liquidity")).value_or(0);
    const TokenCheck check = TokenCheck::read(token, liquidity);
    // The symbol stands in as the name until one is found below. With a floor of 0 a token with
    // little liquidity keeps its row, and a token without a usable price is still a hit, only with
    // no row.
    JupiterTokenFound hit{
        *id, *symbol, *symbol, *integer, std::nullopt, check.verified, JupiterTokenRow::read(token, 0)};
    if (hit.row) hit.row->check = check;
    if (const auto* name = text(token, "name")) hit.name = *name;
    if (const auto* icon = text(token, "icon")) hit.icon = *icon;
    found.push_back(std::move(hit));
  }
  return found;
}

std::vector<JupiterTokenRow> JupiterTokenAPI::list(const std::vector<JupiterTokenRow>& rows, bool memes,
                                                   std::string_view search) {
  // `exact` keeps case and '$' for comparing with ids, while symbols and names are searched with
  // `ql`: " $WIF " gives "$WIF" and "wif".
  const std::string_view exact = trimmed(search);
  std::string_view q = exact;
  if (q.starts_with('$')) q.remove_prefix(1);
  const std::string ql = core::text::lowercased(q);
  std::vector<JupiterTokenRow> out;
  // A lone "$" also ends here, as no search.
  if (ql.empty()) {
    for (const auto& row : rows) {
      // A token tagged both "meme" and "stable" is listed under memes only.
      if (memes ? hasTag(row, "meme") : !hasTag(row, "meme") && !row.isWrapper()) out.push_back(row);
    }
    // Sorting comes before the cut, or the cap would keep the first rows instead of the busiest.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.volume24h > b.volume24h; });
    if (out.size() > modeCap) out.resize(modeCap);
    return out;
  }
  // Points into `rows`, which stays unchanged during the call, so only the rows returned are
  // copied. `memes` plays no part in a search: rows of both modes can match.
  std::vector<std::pair<bool, const JupiterTokenRow*>> hits;
  for (const auto& row : rows) {
    const std::string symbol = bareSymbol(row.symbol);
    if (row.id == exact || symbol.find(ql) != std::string::npos ||
        core::text::lowercased(row.name).find(ql) != std::string::npos) {
      hits.emplace_back(symbol.starts_with(ql), &row);
    }
  }
  // For "wif", a symbol WIF with volume 10 comes before DOGWIF with volume 900; among equals the
  // order of `rows` stays.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first;
    return a.second->volume24h > b.second->volume24h;
  });
  for (std::size_t i = 0; i < hits.size() && i < searchCap; ++i) out.push_back(*hits[i].second);
  return out;
}

}  // namespace brisel::wallet
