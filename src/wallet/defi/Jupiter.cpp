/*
 * Fetches tokens, quotes and swap transactions from Jupiter over HTTP and turns the JSON answers
 * into typed values. The three requests share send, which limits the size of an answer, waits and
 * retries after a 429 and throws for any other status outside 2xx. A quote keeps the answer's text
 * beside the fields read from it, and transaction posts that text back, so quote has to come
 * first. Failures of the protocol surface as Error, while a symbol without a suitable token is an
 * empty result.
 */
#include "wallet/defi/Jupiter.h"

#include "core/json/SafeJSON.h"
#include "wallet/defi/BoundedAnswer.h"
#include "platform/Base64.h"
#include "platform/DecimalText.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"
#include "wallet/rpc/JSONRPCClient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brisel::wallet::Jupiter {

namespace {

std::string describe(Error::Kind kind, const std::string& payload) {
  switch (kind) {
    case Error::Kind::notVerified:
      return "There's no verified " + payload + " token on Solana, so Brisel won't buy one.";
    case Error::Kind::ambiguous:
      return "More than one verified " + payload +
             " token is on Solana. Pick it on Spot or Memes, or paste its mint.";
    case Error::Kind::bad:
      return "Jupiter didn't answer properly (" + payload + ").";
    case Error::Kind::rateLimited:
      return "Jupiter is busy right now. Try again in a few seconds.";
  }
  // Reached only for a value outside the enumerators, as each case returns.
  return {};
}

const JSON* textMember(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  return value && value->is_string() ? value : nullptr;
}

// Decimal digits after at most one "+", within 64 bits.
std::optional<std::uint64_t> decimalU64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With value = 1844674407370955161 a next digit of 5
    // gives exactly UINT64_MAX and passes, while 6 lowers the bound to 1844674407370955160 and is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A missing or non-numeric member counts as 0, so an entry without a liquidity falls below
// minLiquidity and one without a score is ranked as 0.
double number(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  return value && value->is_number() ? value->get<double>() : 0;
}

// Either sign is enough: a true flag, or "verified" among the tags when the flag is false or
// missing. One tag that isn't a string makes the whole list count for nothing.
bool isVerified(const JSON& entry) {
  const JSON* flag = member(entry, "isVerified");
  if (flag && flag->is_boolean() && flag->get<bool>()) return true;
  const JSON* tags = member(entry, "tags");
  if (!tags || !tags->is_array()) return false;
  for (const auto& tag : *tags) {
    if (!tag.is_string()) return false;
  }
  return std::any_of(tags->begin(), tags->end(), [](const JSON& tag) { return tag == "verified"; });
}

JSON parse(const std::string& body) { return readJSON(body); }

}  // namespace

Error::Error(Kind kind, std::string payload)
    : kind_(kind), payload_(std::move(payload)), description_(describe(kind_, payload_)) {}

// Built on first use, which C++ makes thread-safe for a local static, and the reference stays
// valid afterwards. With 6 decimals, 1 USDC is 1,000,000 base units.
const Token& usdc() {
  static const Token token{std::string(usdcMint), "USDC", "USD Coin", 6, true};
  return token;
}

const Token& sol() {
  static const Token token{std::string(solMint), "SOL", "Solana", 9, true};
  return token;
}

Client::Client(std::string api, std::shared_ptr<platform::HttpSession> session, Wait wait)
    : api_(std::move(api)),
      session_(std::move(session)),
      wait_(wait ? std::move(wait) : Wait(&Client::sleep)) {}

// JSONRPCClient::sleep reports an interruption by throwing. It is swallowed here, so send moves on
// to its next attempt, which receives the same stop token.
void Client::sleep(std::chrono::duration<double> seconds, std::stop_token stop) {
  try {
    JSONRPCClient::sleep(seconds.count(), stop);
  } catch (const WalletError&) {
    // Interrupted: the wait is over all the same.
  }
}

std::string Client::url(std::string_view path) const {
  std::string out = api_;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out + std::string(path);
}

std::string Client::send(const platform::HttpRequest& prototype, std::stop_token stop) const {
  // Only a 429 is tried again, after 0.8 s the first time, 1.6 s the second and 2.4 s the third.
  // Any other status ends the loop at once, with the body or with an error.
  for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
    // Declared inside the loop so that each attempt starts with an empty body and the text of a
    // 429 can't mix with a later answer.
    std::string body;
    const platform::HttpResponse response = sendBounded(
        *session_, prototype, maxAnswerBytes, body, [] { throw Error::bad("answer too large"); }, stop);
    if (response.status == 429) {
      wait_(std::chrono::duration<double>(backoffSeconds * attempt), stop);
      continue;
    }
    if (response.status >= 200 && response.status <= 299) return body;
    throw Error::bad("HTTP " + std::to_string(response.status));
  }
  throw Error::rateLimited();
}

std::string Client::get(const std::string& address, std::stop_token stop) const {
  platform::HttpRequest request;
  request.url = address;
  request.headers.push_back({"Accept", "application/json"});
  request.timeout = readTimeout;
  return send(request, stop);
}

std::optional<Token> Client::verifiedToken(const std::string& symbol, std::stop_token stop) const {
  auto address = platform::Url::parse(url("/tokens/v2/search"));
  address.appendQueryItem("query", symbol);
  const JSON answer = parse(get(address.string(), stop));

  // Checking every element here lets the loop below treat each one as an object. An empty list
  // passes and ends as "no such token", not as an error.
  const bool listOfObjects = answer.is_array() && std::all_of(answer.begin(), answer.end(),
                                                              [](const JSON& e) { return e.is_object(); });
  if (!listOfObjects) {
    if (answer.is_object()) {
      const JSON* said = textMember(answer, "error");
      if (!said) said = textMember(answer, "message");
      // A rate limit can also arrive as text in a 2xx answer, for example "Rate limit exceeded",
      // and should read to the user like a 429.
      if (said && platform::asciiLowercased(said->get<std::string>()).find("rate") != std::string::npos) {
        throw Error::rateLimited();
      }
      throw Error::bad(said ? said->get<std::string>() : "token search");
    }
    throw Error::bad("token search");
  }

  // `entry` points into `answer`, which must stay alive and unchanged while candidates are in use.
  struct Candidate {
    const JSON* entry;
    double score;
    double liquidity;
  };
  const std::string wanted = platform::asciiLowercased(symbol);
  std::vector<Candidate> candidates;
  for (const auto& entry : answer) {
    const JSON* named = textMember(entry, "symbol");
    // The search may return near matches, so the symbol must be equal apart from case: "jup"
    // accepts "JUP" but not "JUPX".
    if (!named || platform::asciiLowercased(named->get<std::string>()) != wanted) continue;
    if (!isVerified(entry)) continue;
    const double liquidity = number(entry, "liquidity");
    if (!(liquidity >= minLiquidity)) continue;
    candidates.push_back({&entry, number(entry, "organicScore"), liquidity});
  }
  // Highest score first, then highest liquidity; candidates equal in both keep the order of
  // Jupiter's list.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.liquidity > b.liquidity;
  });
  if (candidates.empty()) return std::nullopt;
  // Liquidity decides whether the runner-up is a real rival, even though the score ranks them.
  if (candidates.size() >= 2 && candidates[0].liquidity * 0.5 <= candidates[1].liquidity) {
    // With 200,000 for the best, a runner-up at 100,000 is ambiguous and one at 99,999 is not. A
    // runner-up with more liquidity than the best is ambiguous as well.
    throw Error::ambiguous(symbol);
  }
  const JSON& best = *candidates[0].entry;
  const JSON* id = textMember(best, "id");
  const JSON* decimals = member(best, "decimals");
  if (!id || !decimals || !decimals->is_number_integer()) return std::nullopt;
  const std::int64_t places = decimals->get<std::int64_t>();
  if (places < 0 || places > 255) return std::nullopt;
  const JSON* name = textMember(best, "name");
  // The symbol can be dereferenced because entries without one never became candidates. It is
  // returned in Jupiter's spelling, not the caller's.
  return Token{id->get<std::string>(), textMember(best, "symbol")->get<std::string>(),
               name ? name->get<std::string>() : symbol, static_cast<int>(places), true};
}

Quote Client::quote(const Token& from, const Token& to, std::uint64_t amount, int slippageBps,
                    std::stop_token stop) const {
  auto address = platform::Url::parse(url("/swap/v1/quote"));
  address.appendQueryItem("inputMint", from.mint);
  address.appendQueryItem("outputMint", to.mint);
  address.appendQueryItem("amount", std::to_string(amount));
  address.appendQueryItem("slippageBps", std::to_string(slippageBps));
  std::string body = get(address.string(), stop);
  const JSON answer = parse(body);

  std::optional<std::uint64_t> inAmount, outAmount;
  if (answer.is_object()) {
    if (const JSON* text = textMember(answer, "inAmount")) inAmount = decimalU64(text->get<std::string>());
    if (const JSON* text = textMember(answer, "outAmount")) outAmount = decimalU64(text->get<std::string>());
  }
  // Both amounts must be decimal strings; a JSON number counts as missing. If Jupiter explained
  // itself in "error", that text becomes the detail.
  if (!inAmount || !outAmount) {
    const JSON* said = answer.is_object() ? textMember(answer, "error") : nullptr;
    throw Error::bad(said ? said->get<std::string>() : "quote");
  }
  const JSON* inputMint = textMember(answer, "inputMint");
  const JSON* outputMint = textMember(answer, "outputMint");
  // The fields must repeat the request, since this answer is what Jupiter later builds the
  // transaction from.
  if (!inputMint || *inputMint != from.mint || !outputMint || *outputMint != to.mint || *inAmount != amount) {
    throw Error::bad("a quote for a different swap");
  }
  // A missing mode is accepted, but a stated one must be "ExactIn", because the quote promises a
  // fixed input amount.
  if (const JSON* mode = textMember(answer, "swapMode"); mode && *mode != "ExactIn") {
    throw Error::bad("a quote for a different swap");
  }

  Quote quote;
  quote.input = from;
  quote.output = to;
  quote.inAmount = amount;
  quote.outAmount = *outAmount;
  if (const JSON* plan = member(answer, "routePlan"); plan && plan->is_array()) {
    for (const auto& leg : *plan) {
      const JSON* info = member(leg, "swapInfo");
      // Legs without readable swap info or a label are skipped, so route can be shorter than the
      // plan.
      if (!info || !info->is_object()) continue;
      if (const JSON* label = textMember(*info, "label")) quote.route.push_back(label->get<std::string>());
    }
  }
  if (const JSON* impact = textMember(answer, "priceImpactPct")) {
    // An impact that can't be read leaves the default of 0 and doesn't fail the quote.
    if (const auto value = platform::readDouble(impact->get<std::string>())) quote.priceImpactPct = *value;
  }
  quote.slippageBps = slippageBps;
  if (const JSON* bps = member(answer, "slippageBps"); bps && bps->is_number_integer()) {
    const std::int64_t value = bps->get<std::int64_t>();
    if (value >= INT32_MIN && value <= INT32_MAX) quote.slippageBps = static_cast<int>(value);
  }
  // The text keeps the members that Quote has no field for, which the swap request has to return.
  quote.raw = std::move(body);
  return quote;
}

std::vector<std::uint8_t> Client::transaction(const Quote& quote, const std::string& user,
                                              std::stop_token stop) const {
  const JSON stored = parse(quote.raw);
  // A Quote whose raw text isn't a JSON object stops here, before a request is made.
  if (!stored.is_object()) throw Error::bad("quote object");
  JSON body = JSON::object();
  body["quoteResponse"] = stored;
  body["userPublicKey"] = user;
  // Jupiter then adds the steps that wrap and unwrap native SOL, which is why checkTransaction has
  // to allow System transfers and closed token accounts.
  body["wrapAndUnwrapSol"] = true;
  body["dynamicComputeUnitLimit"] = true;
  // Jupiter picks the priority fee itself; checkTransaction holds it under a cap.
  body["prioritizationFeeLamports"] = "auto";
  const std::string data = core::safeData(body);

  platform::HttpRequest request;
  request.method = "POST";
  request.url = url("/swap/v1/swap");
  request.headers.push_back({"Content-Type", "application/json"});
  request.body.assign(data.begin(), data.end());
  request.timeout = swapTimeout;
  const JSON answer = parse(send(request, stop));
  const JSON* encoded = answer.is_object() ? textMember(answer, "swapTransaction") : nullptr;
  if (!encoded) throw Error::bad("swap transaction");
  // The bytes are only decoded here; comparing them with the quote is left to the checks made
  // before signing.
  auto bytes = platform::base64Decode(encoded->get<std::string>());
  if (!bytes) throw Error::bad("swap transaction");
  return std::move(*bytes);
}

}  // namespace brisel::wallet::Jupiter
