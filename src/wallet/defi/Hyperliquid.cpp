/*
 * Reads markets and account state from Hyperliquid's HTTP API and turns the JSON into the wallet's
 * types. Requests go through post, which bounds the answer, checks the status and parses it.
 * assets and account start several posts at once through Children and sort them into required
 * reads, whose failure fails the whole call, and optional ones, whose failure only leaves data
 * out. mergeAccount then combines the answers without any network access. The small readers at the
 * top treat a missing field and one of the wrong type alike, so each caller chooses its own
 * default.
 */
#include "wallet/defi/Hyperliquid.h"

#include "core/json/SafeJSON.h"
#include "platform/DecimalText.h"
#include "wallet/defi/BoundedAnswer.h"
#include "wallet/WalletError.h"

#include <cstdlib>
#include <future>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brisel::wallet::Hyperliquid {

namespace {

std::optional<std::string> text(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

// Accepts whole JSON numbers only: the text "5" and the number 5.0 both give nothing.
std::optional<std::int64_t> integer(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (!value) return std::nullopt;
  // Unsigned values are tested first because the JSON library counts them as integers too; read
  // directly as int64, a value above INT64_MAX would turn negative.
  if (value->is_number_unsigned()) {
    const auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

std::optional<bool> flag(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_boolean()) return value->get<bool>();
  return std::nullopt;
}

// Decimal text read in full, or nothing.
std::optional<double> decimal(const std::string& text) { return platform::readDouble(text); }

// An empty array passes, so "no entries" stays distinct from a missing or malformed list.
bool isListOfObjects(const JSON* value) {
  if (!value || !value->is_array()) return false;
  for (const auto& item : *value) {
    if (!item.is_object()) return false;
  }
  return true;
}

// The first 200 characters of a UTF-8 text, or nothing when it is not UTF-8.
std::optional<std::string> utf8Prefix(std::string_view body, std::size_t characters) {
  std::string out;
  std::size_t i = 0, count = 0;
  while (i < body.size()) {
    const auto lead = static_cast<std::uint8_t>(body[i]);
    // The lead byte's high bits give the length: 0xE2 shifted right by 4 is 0xE, so three bytes. A
    // continuation byte in lead position gives 0 and is refused below.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A sequence cut off by the end of the body counts as invalid, which also keeps the loop below
    // from reading past it.
    if (length == 0 || i + length > body.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<std::uint8_t>(body[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    // The scan goes on after the prefix is full, so a bad byte anywhere in the body still gives
    // nothing. Copying whole sequences means a character is never split.
    if (count < characters) out.append(body.substr(i, length));
    ++count;
    i += length;
  }
  return out;
}

}  // namespace

// Takes numbers sent either as decimal text or as JSON numbers. Absent, null and unreadable values
// become 0, so a caller that must tell "none" from zero has to test the field itself, as
// mergeAccount does for the liquidation price.
double num(const JSON* value) {
  if (!value) return 0;
  if (value->is_string()) return decimal(value->get<std::string>()).value_or(0);
  if (value->is_number_float()) return value->get<double>();
  if (value->is_number_unsigned()) return static_cast<double>(value->get<std::uint64_t>());
  if (value->is_number_integer()) return static_cast<double>(value->get<std::int64_t>());
  return 0;
}

double num(const JSON& object, std::string_view key) { return num(member(object, key)); }

Client::Client(std::string api, std::shared_ptr<platform::HttpSession> session)
    : api_(std::move(api)), session_(std::move(session)) {}

// The request and the answer live in locals, since assets and account run several posts at once
// over the one shared session.
JSON Client::post(std::string_view path, const JSON& body, std::stop_token stop) const {
  const std::string data = core::safeData(body);
  platform::HttpRequest request;
  request.method = "POST";
  std::string url = api_;
  if (url.empty() || url.back() != '/') url += '/';
  url += path;
  request.url = std::move(url);
  request.headers.push_back({"Content-Type", "application/json"});
  request.body.assign(data.begin(), data.end());
  request.timeout = timeout;
  request.connectTimeout = timeout;
  // A signed action is for this exchange's address only: a redirect would carry it elsewhere.
  request.followRedirects = false;
  std::string answer;
  const platform::HttpResponse response = sendBounded(
      *session_, std::move(request), maxAnswerBytes, answer,
      [&] { throw WalletError::badResponse("Hyperliquid " + std::string(path)); }, stop);
  if (response.status != 200) {
    // The service's own error text makes the message when it is valid UTF-8; otherwise the path
    // names the request.
    const auto prefix = utf8Prefix(answer, 200);
    throw WalletError::badResponse(prefix ? *prefix : "Hyperliquid " + std::string(path));
  }
  // Nesting is capped before the parser goes deeper.
  return readJSON(answer);
}

std::map<std::string, Asset> Client::universe(const std::optional<std::string>& dex, std::int64_t dexIndex,
                                              std::stop_token stop) const {
  JSON body{{"type", "meta"}};
  if (dex) body["dex"] = *dex;
  const JSON answer = post("info", body, stop);
  const JSON* list = member(answer, "universe");
  if (!isListOfObjects(list)) throw WalletError::badResponse("Hyperliquid meta");
  std::map<std::string, Asset> out;
  std::int64_t k = 0;
  for (const auto& entry : *list) {
    // Counted before any entry is skipped, because the asset id is the place in the full list. If
    // the second of three markets is delisted, the third still gets position 2; counting only the
    // kept ones would send orders to the wrong market.
    const std::int64_t position = k++;
    const auto name = text(entry, "name");
    if (!name) continue;
    if (flag(entry, "isDelisted") == std::optional<bool>(true)) continue;
    Asset asset;
    asset.coin = *name;
    // Position 5 on the dex with index 1 gives 100000 + 10000 + 5 = 110005, while position 5 of
    // the main list is simply 5.
    asset.id = dex ? 100000 + dexIndex * 10000 + position : position;
    asset.szDecimals = static_cast<int>(integer(entry, "szDecimals").value_or(0));
    asset.maxLeverage = static_cast<int>(integer(entry, "maxLeverage").value_or(1));
    asset.onlyIsolated = flag(entry, "onlyIsolated").value_or(false);
    // If a name occurs twice, the later entry wins.
    out.insert_or_assign(*name, std::move(asset));
  }
  return out;
}

namespace {

// Child reads that run at once, each on a thread of its own; a required one that fails stops the
// others, and every child has finished before the call returns (the threads are joined here).
class Children {
 public:
  // If the outer token has already been stopped, the callback runs inside this constructor.
  // source_ is declared before link_ so that it exists by then.
  explicit Children(std::stop_token outer) : link_(outer, [this] { source_.request_stop(); }) {}
  ~Children() {
    // Stopping before joining keeps the destructor from waiting for reads whose results are no
    // longer wanted, for instance when an exception unwinds the caller.
    source_.request_stop();
    for (auto& thread : threads_) thread.join();
  }
  template <class F>
  auto start(F body) {
    using T = decltype(body(std::stop_token()));
    // Held by a shared pointer so that the thread can fulfil it after start has returned.
    auto promise = std::make_shared<std::promise<T>>();
    auto result = promise->get_future();
    threads_.emplace_back([promise, body = std::move(body), token = source_.get_token()] {
      try {
        promise->set_value(body(token));
      } catch (...) {
        // An exception leaving a thread's function would end the program; stored here, it is
        // rethrown by get() on the caller's thread.
        promise->set_exception(std::current_exception());
      }
    });
    return result;
  }
  void stopAll() { source_.request_stop(); }

 private:
  std::stop_source source_;
  std::stop_callback<std::function<void()>> link_;
  std::vector<std::jthread> threads_;
};

// Stops the sibling reads before passing the failure on, as their results would be thrown away.
template <class T>
T required(std::future<T>& future, Children& children) {
  try {
    return future.get();
  } catch (...) {
    children.stopAll();
    throw;
  }
}

// Swallows every exception, a cancellation included, so a caller that must notice a stop has to
// check its token afterwards.
template <class T>
std::optional<T> optional(std::future<T>& future) {
  try {
    return future.get();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::map<std::string, Asset> Client::assets(std::stop_token stop) const {
  Children children(stop);
  auto main = children.start([this](std::stop_token token) { return universe(std::nullopt, 0, token); });
  auto dexes = children.start([this](std::stop_token token) {
    return post("info", JSON{{"type", "perpDexs"}}, token);
  });
  // Futures are destroyed (and joined) before `children`, which was made first.
  std::map<std::string, Asset> table = required(main, children);
  // Without a usable list of dexes the main markets are returned alone.
  const auto list = optional(dexes);
  if (!list || !list->is_array()) return table;
  // The index has to be the place in the full answer, since universe builds asset ids from it.
  // Entries that are not objects are passed over but still counted: in a list of null and then the
  // builder dex, i is 1.
  for (std::size_t i = 0; i < list->size(); ++i) {
    const JSON& entry = (*list)[i];
    if (!entry.is_object()) continue;
    if (text(entry, "name") != std::optional<std::string>(std::string(builderDex))) continue;
    try {
      for (auto& [coin, asset] : universe(std::string(builderDex), static_cast<std::int64_t>(i), stop)) {
        // try_emplace keeps the existing entry, so a builder market cannot replace a main market
        // of the same name.
        table.try_emplace(coin, std::move(asset));
      }
    } catch (const platform::HttpError& error) {
      // Only a cancellation gets out; other transport errors are dropped like the failures caught
      // below.
      if (error.kind() == platform::HttpError::Kind::cancelled) throw;
    } catch (const std::exception&) {
      // The builder dex is extra: without it the main markets still trade.
    }
    break;
  }
  return table;
}

Account Client::account(const std::string& user, std::stop_token stop) const {
  Children children(stop);
  // Each body is moved into its own closure, so the thread does not depend on a temporary of this
  // call.
  const auto read = [&](JSON body) {
    return children.start(
        [this, body = std::move(body)](std::stop_token token) { return post("info", body, token); });
  };
  const std::string dex(builderDex);
  auto mainState = read({{"type", "clearinghouseState"}, {"user", user}});
  auto dexState = read({{"type", "clearinghouseState"}, {"user", user}, {"dex", dex}});
  auto mainOrders = read({{"type", "frontendOpenOrders"}, {"user", user}});
  auto dexOrders = read({{"type", "frontendOpenOrders"}, {"user", user}, {"dex", dex}});
  auto spotState = read({{"type", "spotClearinghouseState"}, {"user", user}});
  auto modeAnswer = read({{"type", "userAbstraction"}, {"user", user}});

  // The two required answers must have an account's shape: the main state an object with its margin
  // summary, the main orders a list of orders. Anything else (an error object, a proxy's JSON, a
  // list in place of the state) is no account: read as a failure, never as an empty account of $0.
  std::vector<JSON> states;
  const JSON main = required(mainState, children);
  const JSON* summary = member(main, "marginSummary");
  if (!main.is_object() || !summary || !summary->is_object())
    throw WalletError::badResponse("Hyperliquid's answer isn't an account.");
  const auto builder = optional(dexState);
  states.push_back(main);
  // When the builder dex could not be read, the totals and positions cover the main dex alone.
  if (builder && builder->is_object()) states.push_back(*builder);

  std::vector<JSON> orderLists;
  const JSON mainList = required(mainOrders, children);
  if (!isListOfObjects(&mainList)) throw WalletError::badResponse("Hyperliquid's answer isn't a list of orders.");
  const auto builderList = optional(dexOrders);
  orderLists.push_back(mainList);
  if (builderList && isListOfObjects(&*builderList)) orderLists.push_back(*builderList);

  std::optional<JSON> spot = optional(spotState);
  if (spot && !spot->is_object()) spot.reset();
  std::optional<std::string> mode;
  if (const auto answer = optional(modeAnswer); answer && answer->is_string())
    mode = answer->get<std::string>();
  // The optional reads turn a cancellation into missing data. Without this check, a stop after the
  // required reads could return a partial account as if it were complete.
  if (stop.stop_requested()) throw platform::HttpError(platform::HttpError::Kind::cancelled, "cancelled");
  return mergeAccount(states, orderLists, spot, mode);
}

// Sums the money figures over the states and appends positions and orders in the order given.
// Fields that are missing fall back to defaults, and entries without an identity are skipped, so a
// malformed entry does not cost the rest.
Account mergeAccount(const std::vector<JSON>& states, const std::vector<JSON>& orders,
                     const std::optional<JSON>& spot, const std::optional<std::string>& mode) {
  Account account;
  double valueSum = 0, marginSum = 0, withdrawableSum = 0;
  for (const JSON& state : states) {
    if (const JSON* summary = member(state, "marginSummary"); summary && summary->is_object()) {
      valueSum += num(*summary, "accountValue");
      marginSum += num(*summary, "totalMarginUsed");
    }
    withdrawableSum += num(state, "withdrawable");
  }
  for (const JSON& state : states) {
    const JSON* list = member(state, "assetPositions");
    if (!isListOfObjects(list)) continue;
    for (const JSON& element : *list) {
      const JSON* position = member(element, "position");
      if (!position || !position->is_object()) continue;
      const auto coin = text(*position, "coin");
      if (!coin) continue;
      const JSON* leverage = member(*position, "leverage");
      Position p;
      p.coin = *coin;
      p.size = num(*position, "szi");
      p.entry = num(*position, "entryPx");
      p.value = num(*position, "positionValue");
      p.pnl = num(*position, "unrealizedPnl");
      p.roe = num(*position, "returnOnEquity");
      p.margin = num(*position, "marginUsed");
      p.leverage = leverage ? integer(*leverage, "value").value_or(1) : 1;
      // Stays unset when the field is not text or does not parse; through num it would become a
      // liquidation price of 0.
      if (const auto liquidation = text(*position, "liquidationPx")) p.liquidation = decimal(*liquidation);
      // A position counts as cross unless the answer says "isolated", so missing leverage data
      // reads as cross with a leverage of 1.
      p.cross = !(leverage && text(*leverage, "type") == std::optional<std::string>("isolated"));
      account.positions.push_back(std::move(p));
    }
  }
  for (const JSON& list : orders) {
    if (!list.is_array()) continue;
    for (const JSON& order : list) {
      const auto coin = text(order, "coin");
      const auto oid = integer(order, "oid");
      // Without a coin and an order id the entry cannot be identified, so it is left out.
      if (!coin || !oid) continue;
      OpenOrder o;
      o.coin = *coin;
      o.oid = *oid;
      o.isBuy = text(order, "side") == std::optional<std::string>("B");
      o.price = num(order, "limitPx");
      o.size = num(order, "sz");
      o.reduceOnly = flag(order, "reduceOnly").value_or(false);
      // The timestamp is in milliseconds and fromUnix is given seconds: 1500 becomes 1.5.
      o.time = platform::Date::fromUnix(num(order, "timestamp") / 1000.0);
      o.orderType = text(order, "orderType").value_or("Limit");
      o.isTrigger = flag(order, "isTrigger").value_or(false);
      o.triggerPx = num(order, "triggerPx");
      o.triggerCondition = text(order, "triggerCondition").value_or("");
      o.isPositionTpsl = flag(order, "isPositionTpsl").value_or(false);
      account.orders.push_back(std::move(o));
    }
  }
  double total = 0, hold = 0;
  if (spot) {
    if (const JSON* balances = member(*spot, "balances"); isListOfObjects(balances)) {
      for (const JSON& balance : *balances) {
        if (text(balance, "coin") == std::optional<std::string>("USDC")) {
          total = num(balance, "total");
          hold = num(balance, "hold");
          break;
        }
      }
    }
  }
  account.mode = mode.value_or("default");
  account.marginUsed = marginSum;
  // In this mode the spot USDC balance backs the positions, so the summed account values are set
  // aside. The sums are used in the other branch.
  if (account.isUnified()) {
    double pnl = 0;
    for (const auto& p : account.positions) pnl += p.pnl;
    // A balance of 1000 with positions at -50 and +20 gives 970.
    account.accountValue = total + pnl;
    std::optional<double> available;
    if (const JSON* pairs = spot ? member(*spot, "tokenToAvailableAfterMaintenance") : nullptr;
        pairs && pairs->is_array()) {
      for (const JSON& pair : *pairs) {
        if (!pair.is_array() || pair.size() < 2) continue;
        const JSON& token = pair[0];
        // Looks for the pair whose first element is the integer 0; a 0.0 or the text "0" does not
        // match.
        if (token.is_number_integer() && !token.is_number_float() && token.get<std::int64_t>() == 0) {
          available = num(&pair[1]);
          break;
        }
      }
    }
    // The service's own figure is preferred, even when it is 0. Otherwise a total of 100 with 30
    // on hold leaves 70, and a hold above the total gives 0 rather than a negative sum.
    account.withdrawable = available ? *available : std::max(total - hold, 0.0);
  } else {
    account.accountValue = valueSum;
    account.withdrawable = withdrawableSum;
  }
  // Set in both modes; 0 when the spot read failed or listed no USDC.
  account.spotUSDC = total;
  return account;
}

}  // namespace brisel::wallet::Hyperliquid
