/*
 * Talks to the exchange's REST API: calls that need the account go through signedCall(), which
 * stamps, signs and sends one request and turns a refusal into a BinanceError, while prices()
 * sends an unsigned one. Both use the bounded send(), and the public methods then pick typed
 * fields out of the JSON. Odd entries are mostly skipped or read as zero instead of failing the
 * whole call. After construction the key pair and options are only read. When an order call
 * throws, notPlaced() judges from the exception's type, status and code whether the order can be
 * ruled out.
 */
#include "core/exchange/Binance.h"

#include "platform/EndpointSetting.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/crypto/Digest.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace brisel::core {

namespace {

using nlohmann::json;

// A decimal the exchange writes as a JSON string; anything else is 0.
double decimal(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return 0;
  const auto& text = found->get_ref<const std::string&>();
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars ignores the process's locale and stops at the first character it can't use, so the
  // check below also demands that the whole text was read: "1.5" gives 1.5, but "1.5x" gives 0.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return 0;
  return value;
}

// Reads like decimal() but keeps "unreadable" apart from a real zero, so that prices() can leave a
// pair out instead of listing it at 0.
std::optional<double> decimalText(const json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// A missing field and one of another JSON type both read as empty text.
std::string text(const json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Takes JSON integers only: 42 is read, while "42" and 42.0 give nothing.
std::optional<std::int64_t> integer(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

// The answer's body, refused past the bound before more is kept.
struct Bounded {
  platform::HttpResponse response;
  std::string body;
};

Bounded send(platform::HttpSession& session, platform::HttpRequest request, std::stop_token stop) {
  Bounded out;
  bool tooLarge = false;
  request.onBody = [&](std::span<const std::uint8_t> bytes) {
    // Checked before appending, so the kept body never passes the bound: exactly 8388608 bytes are
    // accepted, and the chunk that would add one more is refused.
    if (out.body.size() + bytes.size() > Binance::maxAnswerBytes) {
      tooLarge = true;
      return false;
    }
    out.body.append(bytes.begin(), bytes.end());
    return true;
  };
  try {
    out.response = session.send(request, stop);
  } catch (const platform::HttpError&) {
    // The flag tells a transfer stopped by the callback from a real network failure. The error
    // made here has status 0, which notPlaced() doesn't take as proof. Other HttpErrors pass on
    // unchanged because notPlaced() asks them whether the request was sent.
    if (tooLarge) throw BinanceError::api("Binance's answer was too large.");
    throw;
  }
  return out;
}

}  // namespace

Binance::Binance(platform::SecretBytes key, platform::SecretBytes secret, Options options)
    : keys_(std::make_shared<const Keys>(Keys{std::move(key), std::move(secret)})),
      options_(std::move(options)) {
  // A refused setting's address is taken: every call then fails at once with that setting's sentence.
  const std::string_view host = options_.host;
  if (!platform::isEndpointAddress(host, platform::EndpointForm::httpsOrigin) && !platform::refusedSettingOf(host))
    throw std::invalid_argument("The exchange's address must be an https origin.");
  // signedCall() uses the session and the clock without checking them, so both must be set from
  // here on. Copies of this client share the session too.
  if (!options_.session) options_.session = std::make_shared<platform::HttpSession>();
  if (!options_.clock) options_.clock = std::chrono::system_clock::now;
}

std::string Binance::encode(std::string_view value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    // The byte must be unsigned before it is shifted: where char is signed, 0xE9 would be -23 and
    // give a negative index into the digits. As a byte it becomes "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

// Only values are encoded; names go in as they are, so they must need no escaping. For example,
// symbol BTCUSDT and side BUY give "side=BUY&symbol=BTCUSDT".
std::string Binance::canonicalQuery(const std::map<std::string, std::string>& parameters) {
  std::string out;
  for (const auto& [name, value] : parameters) {  // a std::map orders names by character code
    if (!out.empty()) out += '&';
    out += name + "=" + encode(value);
  }
  return out;
}

std::string Binance::signature(std::string_view query, const platform::SecretBytes& secret) {
  const auto digest = platform::hmacSha256(
      secret.span(), std::span(reinterpret_cast<const std::uint8_t*>(query.data()), query.size()));
  return platform::hexEncode(digest);
}

std::string Binance::plain(std::string_view message) {
  const std::string lower = platform::asciiLowercased(message);
  const auto has = [&](std::string_view part) { return lower.find(part) != std::string::npos; };
  // The first match wins, so the order of these tests matters: a message that mentions both the
  // API-key and permissions gets this sentence, not the one about trading.
  if (has("api-key") || has("signature"))
    return "Binance didn't accept this API key. Check the key and secret.";
  if (has("permissions")) {
    return "This API key can't trade. Turn on Spot trading for it on Binance, or keep it read-only.";
  }
  if (has("insufficient balance")) return "Not enough balance on Binance for this order.";
  if (has("notional")) return "Order is below Binance's minimum for this pair (usually $5).";
  // Unmatched messages keep their original letter case; the lowercased copy serves only for
  // matching.
  return std::string(message);
}

std::string Binance::num(double value) {
  // The C locale's "%.8f" whatever the process's locale: std::to_chars writes no locale's marks.
  char buffer[512];
  // The buffer fits any finite double: at most 309 digits before the point, a sign, the point and
  // eight decimals.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
  std::string out(buffer, error == std::errc() ? end : buffer);
  // Zeros may be dropped only after a point, or 100 could shrink to 1. So "12.50000000" becomes
  // "12.5", and "100.00000000" becomes "100." and then "100".
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  // A tiny negative value such as -0.000000001 rounds to "-0.00000000", which the trimming leaves
  // as "-0".
  if (out == "-0") out = "0";
  return out;
}

json Binance::signedCall(const std::string& method, const std::string& path,
                         std::map<std::string, std::string> parameters, std::stop_token stop) const {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(options_.clock().time_since_epoch());
  // These two are set before the query is built, so the signature covers them; they replace
  // entries of the same name from the caller.
  parameters["timestamp"] = std::to_string(now.count());
  parameters["recvWindow"] = "10000";
  const std::string query = canonicalQuery(parameters);

  platform::HttpRequest request;
  request.method = method;
  // The same query string is signed and sent. Building it a second time or adding a parameter
  // after signing would break the match, and the signature itself comes last, outside the signed
  // text.
  request.url = options_.host + path + "?" + query + "&signature=" + signature(query, keys_->secret);
  request.timeout = timeout;
  // The HTTP layer takes header values as text; the key is copied only into this request.
  const auto key = keys_->key.span();
  request.headers.push_back({"X-MBX-APIKEY", std::string(key.begin(), key.end())});
  const Bounded answer = send(*options_.session, std::move(request), stop);

  const long status = answer.response.status;
  // Parsing without exceptions lets an error page that isn't JSON still reach the status checks
  // below; it then counts as null.
  json body = json::parse(answer.body, nullptr, false);
  if (body.is_discarded()) body = json();
  if (status >= 200 && status <= 299) return body.is_null() ? json::object() : body;
  // Decided on the status alone, before the body's message or code is looked at, so this error has
  // code 0.
  if (status == 451 || status == 403) throw BinanceError::region(status);
  std::string message = "HTTP " + std::to_string(status);
  long long code = 0;
  if (body.is_object()) {
    if (body.contains("msg") && body["msg"].is_string()) message = body["msg"].get<std::string>();
    if (body.contains("code") && body["code"].is_number_integer()) code = body["code"].get<long long>();
  }
  // Status and code travel with the sentence because notPlaced() needs them; the rewritten text
  // alone would lose them.
  throw BinanceError::api(plain(message), status, code);
}

bool Binance::notPlaced(const std::exception& error) {
  if (const auto* refusal = dynamic_cast<const BinanceError*>(&error)) {
    // For example, status 400 with code -2010 proves that nothing was placed, while 400 with -1007
    // or an error with status 0 does not.
    const bool turnedAway = refusal->status() >= 400 && refusal->status() <= 499;
    return turnedAway && refusal->code() != -1006 && refusal->code() != -1007;
  }
  if (const auto* http = dynamic_cast<const platform::HttpError*>(&error)) return !http->requestSent();
  // An exception of any other type proves nothing about the order.
  return false;
}

Binance::Account Binance::account(std::stop_token stop) const {
  const json reply = signedCall("GET", "/api/v3/account", {{"omitZeroBalances", "true"}}, stop);
  if (!reply.is_object()) throw BinanceError::api(unexpectedReply);
  Account out;
  const auto balances = reply.find("balances");
  // A single element that isn't an object drops the whole list, though canTrade is still read.
  if (balances != reply.end() && balances->is_array() &&
      std::all_of(balances->begin(), balances->end(), [](const json& e) { return e.is_object(); })) {
    for (const auto& entry : *balances) {
      const auto asset = entry.find("asset");
      if (asset == entry.end() || !asset->is_string()) continue;
      Balance balance{asset->get<std::string>(), decimal(entry, "free"), decimal(entry, "locked")};
      // Unreadable amounts count as 0, so an asset with neither amount readable is left out as
      // well.
      if (balance.free + balance.locked > 0) out.balances.push_back(std::move(balance));
    }
  }
  const auto canTrade = reply.find("canTrade");
  out.canTrade = canTrade != reply.end() && canTrade->is_boolean() && canTrade->get<bool>();
  return out;
}

std::vector<Binance::Order> Binance::openOrders(std::stop_token stop) const {
  const json reply = signedCall("GET", "/api/v3/openOrders", {}, stop);
  std::vector<Order> out;
  if (!reply.is_array() ||
      !std::all_of(reply.begin(), reply.end(), [](const json& e) { return e.is_object(); })) {
    return out;
  }
  for (const auto& entry : reply) {
    const auto symbol = entry.find("symbol");
    const auto id = integer(entry, "orderId");
    // cancel() needs both the symbol and the id, so an order lacking either is skipped; its other
    // fields may be empty or 0.
    if (symbol == entry.end() || !symbol->is_string() || !id) continue;
    out.push_back({symbol->get<std::string>(), *id, text(entry, "side"), text(entry, "type"),
                   decimal(entry, "price"), decimal(entry, "origQty"), decimal(entry, "executedQty")});
  }
  return out;
}

std::map<std::string, double> Binance::prices(const Options& options, std::stop_token stop) {
  platform::HttpRequest request;
  request.url = options.host + "/api/v3/ticker/price";
  // Without a session in the options, one is made for this call alone.
  auto session = options.session ? options.session : std::make_shared<platform::HttpSession>();
  const Bounded answer = send(*session, std::move(request), stop);
  const json reply = json::parse(answer.body);  // a body that is not JSON throws the parser's error
  std::map<std::string, double> out;
  if (!reply.is_array() ||
      !std::all_of(reply.begin(), reply.end(), [](const json& e) { return e.is_object(); })) {
    return out;
  }
  for (const auto& entry : reply) {
    const auto symbol = entry.find("symbol");
    const auto price = entry.find("price");
    if (symbol == entry.end() || !symbol->is_string() || price == entry.end()) continue;
    if (const auto value = decimalText(*price)) out[symbol->get<std::string>()] = *value;
  }
  return out;
}

Binance::Fill Binance::fill(const json& reply) {
  if (!reply.is_object()) throw BinanceError::api(unexpectedReply);
  // "cummulativeQuoteQty" with its double m is the exchange's own spelling of the field; with the
  // usual spelling quoteSpent would read 0.
  return {integer(reply, "orderId").value_or(0), text(reply, "status"), decimal(reply, "executedQty"),
          decimal(reply, "cummulativeQuoteQty")};
}

Binance::Fill Binance::market(const std::string& symbol, bool buy, std::optional<double> quote,
                              std::optional<double> qty, std::stop_token stop) const {
  // The RESULT response type asks for the status and executed amounts that fill() reads from the
  // reply.
  std::map<std::string, std::string> parameters{
      {"symbol", symbol}, {"side", buy ? "BUY" : "SELL"}, {"type", "MARKET"}, {"newOrderRespType", "RESULT"}};
  if (quote) {
    parameters["quoteOrderQty"] = num(*quote);
  } else if (qty) {
    parameters["quantity"] = num(*qty);
  }
  return fill(signedCall("POST", "/api/v3/order", std::move(parameters), stop));
}

Binance::Fill Binance::limit(const std::string& symbol, bool buy, double qty, double price,
                             std::stop_token stop) const {
  // GTC keeps the order open until it is filled or cancelled, so the returned Fill may show a
  // filled quantity of zero or only part of qty.
  return fill(signedCall("POST", "/api/v3/order",
                         {{"symbol", symbol},
                          {"side", buy ? "BUY" : "SELL"},
                          {"type", "LIMIT"},
                          {"timeInForce", "GTC"},
                          {"quantity", num(qty)},
                          {"price", num(price)},
                          {"newOrderRespType", "RESULT"}},
                         stop));
}

void Binance::cancel(const std::string& symbol, std::int64_t orderId, std::stop_token stop) const {
  // The reply is not used: returning without an exception means the exchange answered with a 2xx
  // status.
  signedCall("DELETE", "/api/v3/order", {{"symbol", symbol}, {"orderId", std::to_string(orderId)}}, stop);
}

}  // namespace brisel::core
