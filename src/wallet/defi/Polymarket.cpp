/*
 * Reads Polymarket's public web answers into markets, positions, best prices, fee rates and a
 * region check. Each Client method builds a URL from one of the endpoints and sends it through
 * fetch(), which most reach by way of get() so that an error status or an unreadable body throws.
 * The small readers at the top treat a missing field and one of the wrong type alike, as no value,
 * and leave the caller to choose between a default, skipping the item and an error. The read
 * functions use no network and don't throw for fields that are merely absent.
 */
#include "wallet/defi/Polymarket.h"

#include "platform/DecimalText.h"
#include "platform/Url.h"
#include "wallet/defi/BoundedAnswer.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EVMAddress.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

namespace brisel::wallet::Polymarket {

namespace {

std::optional<std::string> text(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

std::optional<double> number(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_number()) return value->get<double>();
  return std::nullopt;
}

// Has three outcomes, so callers must tell false from unknown. Besides booleans it takes the
// integers 0 and 1; a 2 or the text "true" gives none.
std::optional<bool> flag(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (const auto n = integerOf(*value); n && (*n == 0 || *n == 1)) return *n == 1;
  return std::nullopt;
}

// A floating-point literal that fills the whole text (C locale): no white space, nothing after it.
std::optional<double> parsedNumber(const std::string& text) { return platform::readDouble(text); }

// The API sends some lists as text holding a JSON list; each element becomes its plain text.
std::vector<std::string> embeddedList(const JSON& object, std::string_view key) {
  const auto inner = text(object, key);
  if (!inner) return {};
  JSON list;
  try {
    list = readJSON(*inner);
  } catch (const std::exception&) {
    return {};
  }
  if (!list.is_array()) return {};
  std::vector<std::string> out;
  // Text is taken without its quotes and anything else as its JSON form, so ["0.4", 0.6] gives 0.4
  // and 0.6, both as text.
  for (const JSON& item : list) out.push_back(item.is_string() ? item.get<std::string>() : item.dump());
  return out;
}

// One element that isn't an object disqualifies the whole list, which lets callers look up members
// without testing each item. An empty list passes.
bool isListOfObjects(const JSON& value) {
  if (!value.is_array()) return false;
  for (const JSON& item : value) {
    if (!item.is_object()) return false;
  }
  return true;
}

platform::Url endpoint(const std::string& base, std::string_view path) {
  platform::Url url = platform::Url::parse(base);
  url.appendPathSegment(path);
  return url;
}

// Gives -1 when a character isn't a digit or the text ends early, so callers must test for a
// negative result. The highest count used here is 4, far from overflowing an int.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<platform::Date> readDate(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS followed by Z or ±HH:MM.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  long offset = 0;
  // The first 19 characters are the date and time, so the rest must be the zone alone. Fractional
  // seconds would land here and give none.
  const std::string_view zone = text.substr(19);
  if (zone != "Z") {
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
    const int h = digits(zone, 1, 2), m = digits(zone, 4, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    // Zones east of UTC count as positive and are subtracted at the end: 12:00:00+02:00 has an
    // offset of 7200 and becomes 10:00:00 UTC.
    offset = (zone[0] == '+' ? 1 : -1) * (h * 3600L + m * 60L);
  }
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  const std::time_t utc = timegm(&parts);
  // timegm normalises impossible days (February 30th) instead of refusing them.
  std::tm back{};
  gmtime_r(&utc, &back);
  // 2025-02-30 comes back as March 2nd and is refused. The comparison uses the time before the
  // zone offset is taken off, because the offset may rightly move a valid time to another day.
  if (back.tm_mday != day || back.tm_mon != month - 1) return std::nullopt;
  return platform::Date::fromUnix(static_cast<double>(utc - offset));
}

// Keeps only two-outcome markets that have a condition id and a question. An unfit item is skipped
// without spoiling the rest, but a listing that isn't a list of objects gives no markets at all.
std::vector<Market> readMarkets(const JSON& listing) {
  if (!isListOfObjects(listing)) return {};
  std::vector<Market> out;
  for (const JSON& item : listing) {
    Market market;
    market.tokenIDs = embeddedList(item, "clobTokenIds");
    market.outcomes = embeddedList(item, "outcomes");
    for (const std::string& price : embeddedList(item, "outcomePrices")) {
      if (const auto value = parsedNumber(price)) market.prices.push_back(*value);
    }
    const auto condition = text(item, "conditionId");
    const auto question = text(item, "question");
    if (!condition || !question) continue;
    if (market.tokenIDs.size() != 2 || market.outcomes.size() != 2) continue;
    // Only an explicit false drops the market. A missing flag is an empty optional, which doesn't
    // equal false, so testing with `!` instead would change the result.
    if (flag(item, "enableOrderBook") == false) continue;
    market.conditionID = *condition;
    market.question = *question;
    // Prices that don't parse were left out above, so a list such as "0.6", "x" has one entry and
    // falls back to even odds here, rather than pairing a price with the wrong outcome.
    if (market.prices.size() != 2) market.prices = {0.5, 0.5};
    market.volume24h = number(item, "volume24hr").value_or(0);
    if (const auto end = text(item, "endDate")) market.ends = readDate(*end);
    market.negRisk = flag(item, "negRisk").value_or(false);
    if (const auto icon = text(item, "icon"); icon && platform::Url::tryParse(*icon)) market.image = *icon;
    if (flag(item, "feesEnabled") == true) {
      const JSON* fee = member(item, "takerBaseFee");
      const auto bps = fee ? integerOf(*fee) : std::nullopt;
      // The range is tested before the cast to int. A missing or out-of-range fee leaves the
      // market's initial rate in place.
      if (bps && *bps >= INT32_MIN && *bps <= INT32_MAX) market.feeRateBps = static_cast<int>(*bps);
    }
    out.push_back(std::move(market));
  }
  return out;
}

std::vector<Position> readPositions(const JSON& answer) {
  if (!isListOfObjects(answer)) return {};
  std::vector<Position> out;
  for (const JSON& item : answer) {
    const auto asset = text(item, "asset");
    if (!asset) continue;
    // The values are matched to Position by place, not by name, so their order must follow its
    // declaration. Only the asset is required; other missing fields become empty text or 0.
    out.push_back(Position{*asset, text(item, "title").value_or(""), text(item, "outcome").value_or(""),
                           number(item, "size").value_or(0), number(item, "avgPrice").value_or(0),
                           number(item, "currentValue").value_or(0), number(item, "cashPnl").value_or(0)});
  }
  return out;
}

Client::Client(Endpoints endpoints, std::shared_ptr<platform::HttpSession> session)
    : endpoints_(std::move(endpoints)), session_(std::move(session)) {}

// Returns the status with whatever body could be read and doesn't judge either. A body that isn't
// JSON leaves `body` empty instead of throwing, so the caller still sees the status.
Client::Fetched Client::fetch(const std::string& url, std::string_view what, std::stop_token stop) const {
  const std::string label = "Polymarket " + std::string(what);
  platform::HttpRequest request;
  request.url = url;
  request.timeout = timeout;
  request.connectTimeout = timeout;
  std::string answer;
  const platform::HttpResponse response = sendBounded(
      *session_, std::move(request), maxAnswerBytes, answer, [&] { throw WalletError::badResponse(label); },
      stop);
  Fetched out{response.status, std::nullopt};
  try {
    out.body = readJSON(answer);
  } catch (const nlohmann::json::exception&) {
  } catch (const WalletError&) {}
  return out;
}

JSON Client::get(const std::string& url, std::string_view what, std::stop_token stop) const {
  Fetched fetched = fetch(url, what, stop);
  // An error page is no answer: reading it as one would show an empty list as if there were nothing.
  if (fetched.status < 200 || fetched.status > 299 || !fetched.body) {
    throw WalletError::badResponse("Polymarket " + std::string(what));
  }
  // An empty body was refused above, so the optional can be dereferenced here.
  return std::move(*fetched.body);
}

// Asks for open markets with the highest 24-hour volume first. The filters of readMarkets() run
// after the limit was applied, so fewer than `limit` may come back.
std::vector<Market> Client::markets(int limit, std::stop_token stop) const {
  platform::Url url = endpoint(endpoints_.markets, "markets");
  url.appendQueryItem("active", "true")
      .appendQueryItem("closed", "false")
      .appendQueryItem("order", "volume24hr")
      .appendQueryItem("ascending", "false")
      .appendQueryItem("limit", std::to_string(limit));
  return readMarkets(get(url.string(), "markets", stop));
}

std::vector<Position> Client::positions(std::string_view user, std::stop_token stop) const {
  // Only a parsed address reaches the URL, and only as an encoded query item.
  const auto address = EVMAddress::parse(user);
  if (!address) throw WalletError::invalidAddress(std::string(user));
  platform::Url url = endpoint(endpoints_.data, "positions");
  url.appendQueryItem("user", address->checksummed()).appendQueryItem("sizeThreshold", "0.01");
  return readPositions(get(url.string(), "positions", stop));
}

RegionCheck Client::blocked(std::stop_token stop) const {
  // A refusal may come with an error status; its body still says whether the region is blocked.
  std::optional<JSON> answer;
  try {
    platform::Url url = endpoint(endpoints_.site, "api");
    url.appendPathSegment("geoblock");
    answer = fetch(url.string(), "region check", stop).body;
  } catch (const std::exception&) {
    // Without this test the catch would turn a stop into an ordinary answer, and the caller would
    // carry on.
    if (stop.stop_requested()) throw WalletError::cancelled();
    return {};
  }
  if (!answer || !answer->is_object()) return {};
  return {flag(*answer, "blocked").value_or(false), text(*answer, "country")};
}

BestAsk Client::bestAsk(const std::string& tokenID, std::stop_token stop) const {
  platform::Url url = endpoint(endpoints_.clob, "book");
  url.appendQueryItem("token_id", tokenID);
  JSON book = get(url.string(), "order book", stop);
  // An answer of another shape is treated as an empty book, so it ends in the same refusal as a
  // book without sellers.
  if (!book.is_object()) book = JSON::object();
  std::optional<double> best;
  if (const JSON* asks = member(book, "asks"); asks && isListOfObjects(*asks)) {
    for (const JSON& ask : *asks) {
      const auto price = text(ask, "price");
      const auto value = price ? parsedNumber(*price) : std::nullopt;
      // Scans every ask and relies on no order in the book: 0.55, 0.52, 0.57 gives 0.52. An ask
      // whose price is missing or doesn't parse is passed over.
      if (value && (!best || *value < *best)) best = value;
    }
  }
  if (!best) throw WalletError::blocked(nobodySellingText);
  const auto tick = text(book, "tick_size");
  // A missing or unreadable tick size becomes 0.01; the price has no such fallback.
  return {*best, (tick ? parsedNumber(*tick) : std::nullopt).value_or(0.01)};
}

// Has no default, unlike the fee read in readMarkets(): an answer without a whole-number
// `base_fee` that fits an int throws, so a caller never takes an unknown fee for a real one.
int Client::feeRate(const std::string& tokenID, std::stop_token stop) const {
  platform::Url url = endpoint(endpoints_.clob, "fee-rate");
  url.appendQueryItem("token_id", tokenID);
  const JSON answer = get(url.string(), "fee rate", stop);
  const JSON* fee = answer.is_object() ? member(answer, "base_fee") : nullptr;
  const auto bps = fee && fee->is_number() ? integerOf(*fee) : std::nullopt;
  if (!bps || *bps < INT32_MIN || *bps > INT32_MAX) throw WalletError::badResponse("Polymarket fee rate");
  return static_cast<int>(*bps);
}

}  // namespace brisel::wallet::Polymarket
