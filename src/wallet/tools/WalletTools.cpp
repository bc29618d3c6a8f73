/*
 * Turns the assistant's tool calls into wallet reads, live quotes and swap reviews, and answers
 * each with JSON text. A call's text is parsed under bounds, dispatched by name, and its
 * exceptions are folded into an "error" answer, so the steps below can simply throw. The work runs
 * on the caller's worker thread, while wallet state is reached through jobs posted to the main
 * executor. Quoting and preparing share one path: both resolve places, tokens, amount and
 * addresses, then ask for the same dry quote, and preparing goes on to the loss limit, the
 * spending policy and the review.
 */
#include "wallet/tools/WalletTools.h"

#include "core/json/JSONValue.h"
#include "core/json/JsonCoding.h"
#include "core/json/SafeJSON.h"
#include "platform/DecimalText.h"
#include "platform/PlatformWords.h"
#include "platform/Text.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "wallet/intents/DrovoError.h"
#include "wallet/intents/IntentsAssets.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/tools/ToolNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

namespace brisel::wallet {

namespace {

using Answer = nlohmann::json;  // sorted keys

// One sentence covers every unusable argument of a quote: a missing field, an unknown place, an
// amount decimalText refuses, one Units::parse throws on, and one that comes to zero base units.
constexpr const char* kArgumentsError =
    "Need from_symbol, from_chain, to_symbol, to_chain and a positive amount.";
// Tool arguments come from the model: a bounded text and depth.
constexpr std::size_t kMaxArguments = 64 * 1024;

// A failure inside a step that becomes the whole answer.
struct Refusal {
  Answer answer;
};

// Gives the one-key shape in which refusals and caught exceptions reach the assistant.
Answer error(const std::string& text) { return Answer{{"error", text}}; }

// A number read whole from text ("0.5"), finite, whatever the process locale.
std::optional<double> wholeNumber(const std::string& text) { return platform::readDouble(text); }

// An amount argument as plain decimal text ("25", "0.5"): a JSON number, or text of digits with at
// most one point. Hexadecimal, exponent, signed, grouped or padded forms give none, as does a number
// whose shortest form needs an exponent.
std::optional<std::string> decimalText(const JSON& value) {
  std::string text;
  if (value.is_number_unsigned()) {
    text = std::to_string(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    // A negative integer becomes text with a minus sign here, and the digit check below then
    // refuses it.
    text = std::to_string(value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    // Only a float whose shortest text is surely the one written; a longer one is no exact amount.
    const auto exact = toolnumbers::exactAmount(value);
    if (!exact) return std::nullopt;
    text = *exact;
  } else if (value.is_string()) {
    text = value.get<std::string>();
  } else {
    return std::nullopt;
  }
  // Both sides of the point must hold at least one digit, so ".5" and "5." give none. Only the
  // first point is split on: "1.2.3" leaves "2.3" as the second part, whose point is no digit, and
  // is refused too.
  const auto point = text.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(std::string_view(text).substr(0, point))) return std::nullopt;
  if (point != std::string::npos && !digits(std::string_view(text).substr(point + 1))) return std::nullopt;
  return text;
}

// A member of the wrong type counts as absent, so a numeric "chain" means no filter and a numeric
// "from_symbol" leads to the arguments error.
std::optional<std::string> stringMember(const JSON& object, const char* key) {
  const JSON* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Dollars rounded to cents, halves away from zero. A whole figure is written as an integer ("3000",
// not "3000.0"), as the answers have always read.
Answer cents(double value) {
  // For example 2999.996 becomes 299999.6, rounds to 300000 and comes back as the integer 3000,
  // while 12.5 stays 12.5.
  const double rounded = std::round(value * 100) / 100;
  // The 1e15 bound keeps the cast inside the range of a 64-bit integer, where a larger double
  // could make it undefined. NaN and infinity fail the comparison and are returned as doubles.
  if (std::fabs(rounded) < 1e15 && rounded == std::floor(rounded)) return static_cast<std::int64_t>(rounded);
  return rounded;
}

// Builds the JSON array of function definitions given to the model. The names must match the
// branches in call(), and the property names must match the members that balances() and quote()
// read.
std::string schemas() {
  // Ends in a comma and a space because each use is followed directly by an "amount" property;
  // without them the joined text is no longer valid JSON.
  const std::string quoteProperties =
      R"("from_symbol": {"type": "string"}, "from_chain": {"type": "string"}, "to_symbol": {"type": "string"}, )"
      R"("to_chain": {"type": "string"}, )";
  const std::string required =
      R"("required": ["from_symbol", "from_chain", "to_symbol", "to_chain", "amount"])";
  return "[\n"
         R"(  {"type": "function", "function": {"name": "get_balances", "description": "Get the user's wallet )"
         R"(holdings: a list of {symbol, chain, amount, usd}, VESK included. Optionally filter to one chain.", )"
         R"("parameters": {"type": "object", "properties": {"chain": {"type": "string", "description": )"
         R"("Optional chain filter, e.g. 'ethereum', 'base', 'arbitrum', 'bsc', 'solana', 'vesk'."}}, )"
         R"("required": []}}},)"
         "\n"
         R"(  {"type": "function", "function": {"name": "get_quote", "description": "Get a live VESK Intents )"
         R"((Drovo) quote for a swap or bridge without preparing anything: amount out, dollar values, fee and )"
         R"(time. Chains: ethereum, base, arbitrum, bsc, polygon, monad, solana, vesk, bitcoin (destination )"
         R"(only), hyperliquid (USDC destination only).", "parameters": {"type": "object", "properties": {)" +
         quoteProperties + R"("amount": {"type": "number", "description": "Amount of from_symbol."}}, )" +
         required +
         "}}},\n"
         R"(  {"type": "function", "function": {"name": "prepare_swap", "description": "Prepare a swap or )"
         R"(bridge (best of VESK Intents and Relay) and open the Swap/Bridge review screen for the user to )"
         R"(approve. Nothing is executed by this call. Output always goes to the user's own address.", )"
         R"("parameters": {"type": "object", "properties": {)" +
         quoteProperties +
         R"("amount": {"type": "number", "description": "Amount of from_symbol to swap."}}, )" + required +
         "}}}\n]";
}

}  // namespace

// A tool added here also needs its branch in call() and its entry in schemas(), as the three lists
// are kept by hand.
const std::set<std::string>& WalletTools::names() {
  static const std::set<std::string> all{"get_balances", "get_quote", "prepare_swap"};
  return all;
}

// The text is built on the first call and kept for the life of the process, so the returned
// reference stays valid.
const std::string& WalletTools::definitionsJSON() {
  static const std::string text = schemas();
  return text;
}

WalletTools::WalletTools(WalletService& service, platform::MainExecutor& main, Drovo drovo)
    : service_(service), main_(main), drovo_(std::move(drovo)) {}

// Runs `work` on the main thread and blocks the calling worker until its result or exception is
// back. It must not be called from the main thread, which would then wait for a job it has to run
// itself. Because of the wait, `work` may capture the caller's locals by reference.
template <class F>
auto WalletTools::onMain(F work) -> decltype(work()) {
  using T = decltype(work());
  auto promise = std::make_shared<std::promise<T>>();
  // The future has to be taken before the pointer moves into the job, since `promise` is null
  // afterwards.
  auto result = promise->get_future();
  // Only the job holds the promise: when the main thread has stopped and drops the job, the promise
  // breaks and the wait below ends (with an error) instead of blocking the app's exit.
  main_.post([promise = std::move(promise), work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    } catch (...) {
      // Carries a failure across to the worker, where get() throws it again and call() turns it
      // into the answer's error.
      promise->set_exception(std::current_exception());
    }
  });
  return result.get();
}

// Maps the model's wording of a place to a known one, ignoring case and outer spaces and tabs: "
// Arbitrum One " gives Arbitrum. Common aliases are tried first, then the id or name of each
// mainnet. The match is on the whole text, so a phrase such as "on base" isn't searched for a
// chain name.
std::optional<IntentsPlace> WalletTools::place(std::string_view text) {
  const std::string t = platform::asciiLowercased(platform::trimmingSpacesAndTabs(text));
  const auto is = [&](std::initializer_list<std::string_view> words) {
    for (const auto word : words) {
      if (t == word) return true;
    }
    return false;
  };
  if (is({"bitcoin", "btc"})) return IntentsPlace::bitcoin();
  if (is({"hyperliquid", "hl", "hypercore"})) return IntentsPlace::hyperliquid();
  if (is({"bsc", "bnb", "bnb chain", "binance smart chain"})) return IntentsPlace::chain(Chain::bnb());
  if (is({"eth", "ethereum", "mainnet"})) return IntentsPlace::chain(Chain::ethereum());
  if (is({"arb", "arbitrum", "arbitrum one"})) return IntentsPlace::chain(Chain::arbitrum());
  if (is({"pol", "polygon", "matic"})) return IntentsPlace::chain(Chain::polygon());
  if (is({"sol", "solana"})) return IntentsPlace::chain(Chain::solana());
  if (is({"vesk", "vesk protocol"})) return IntentsPlace::chain(Chain::vesk());
  for (const auto& chain : Chain::mainnets()) {
    if (chain.id == t || platform::asciiLowercased(chain.name) == t) return IntentsPlace::chain(chain);
  }
  return std::nullopt;
}

// Reads the arguments and hands them to the other overload. Text that is too long, unreadable or
// no object leaves an empty object: a quote then gets the arguments error, and a balance call runs
// without a filter.
std::string WalletTools::call(const std::string& name, std::string_view argumentsJSON, std::stop_token stop) {
  JSON arguments = JSON::object();
  if (argumentsJSON.size() <= kMaxArguments) {
    try {
      JSON read = readJSON(argumentsJSON, JSONReadOptions{.maxDepth = 16});
      if (read.is_object()) arguments = std::move(read);
      // An amount written as a number keeps its written digits rather than a double's.
      if (const auto it = arguments.find("amount"); it != arguments.end() && it->is_number()) {
        // The text is parsed a second time because the first reading has already turned a
        // fractional amount into a double. The written digits replace it as a string, which
        // decimalText then checks like any other text.
        if (const auto exact = core::JSONValue::parse(argumentsJSON)) {
          if (const auto member = (*exact)["amount"]; member && member->numberText())
            *it = *member->numberText();
        }
      }
    } catch (const std::exception&) {}
  }
  return call(name, arguments, stop);
}

// Dispatches by name and catches standard exceptions, so a refusal thrown deep in a quote reaches
// the assistant as a sentence it can pass on.
std::string WalletTools::call(const std::string& name, const JSON& arguments, std::stop_token stop) {
  const JSON args = arguments.is_object() ? arguments : JSON::object();
  Answer answer;
  try {
    if (name == "get_balances") {
      answer = balances(stringMember(args, "chain"), stop);
    } else if (name == "get_quote") {
      answer = quote(args, false, stop);
    } else if (name == "prepare_swap") {
      answer = quote(args, true, stop);
    } else {
      answer = error("unknown tool " + name);
    }
  } catch (const Refusal& refusal) {
    answer = refusal.answer;
  } catch (const std::exception& e) {
    answer = error(e.what());
  }
  try {
    return core::safeData(answer, core::JSONWritingOptions{.prettyPrinted = false, .sortedKeys = true});
  } catch (const std::exception&) {
    // An answer that can't be written as JSON still gives the caller an object to parse.
    return "{}";
  }
}

// Lists the selected wallet's non-zero holdings on all mainnets, or on the one named by `filter`.
// Balances and token prices are fetched side by side, then joined row by row.
JSON WalletTools::balances(const std::optional<std::string>& filter, std::stop_token stop) {
  struct Seen {
    std::optional<WalletRecord> record;
    std::size_t wallets = 0;
  };
  // The selected wallet and the wallet count are read in one job, so that both describe the same
  // moment.
  const Seen seen = onMain([this] { return Seen{service_.selected(), service_.wallets().get().size()}; });
  if (!seen.record) return Answer{{"holdings", Answer::array()}, {"note", "No wallet on this device yet."}};
  const WalletRecord& record = *seen.record;

  std::vector<Chain> chains = Chain::mainnets();
  if (filter && !filter->empty()) {
    const auto p = place(*filter);
    // Bitcoin and Hyperliquid are known places but not chains whose balances are read here, so a
    // filter such as "btc" is refused like an unknown word.
    if (!p || p->kind() != IntentsPlace::Kind::chain) return error("Unknown chain " + *filter + ".");
    chains = {*p->chain()};
  }

  // The balances are read by the service's workers while this thread fetches the token list.
  auto fetched = std::make_shared<std::promise<WalletService::FetchedBalances>>();
  auto balancesRead = fetched->get_future();
  main_.post([this, record, chains, fetched] {
    service_.fetchBalances(record, chains,
                           [fetched](WalletService::Outcome<WalletService::FetchedBalances>& outcome) {
                             // A failed read as a whole is thrown again by get() below and becomes
                             // the answer's error. Chains that failed individually arrive in the
                             // result's `failed` list and are reported next to the others.
                             if (outcome.error) {
                               fetched->set_exception(outcome.error);
                             } else {
                               fetched->set_value(std::move(*outcome.value));
                             }
                           });
  });
  std::vector<IntentsToken> list;
  // The list only serves the dollar values, so failing to load it doesn't fail the answer: amounts
  // are still listed.
  try {
    list = drovo_.tokens(false, stop);
  } catch (const std::exception&) {}
  const WalletService::FetchedBalances read = balancesRead.get();

  Answer holdings = Answer::array();
  for (const auto& chain : chains) {
    const auto it = read.balances.find(chain.id);
    if (it == read.balances.end()) continue;
    for (const auto& balance : it->second) {
      if (balance.amount == 0) continue;
      const std::string amount = Units::format(balance.amount, balance.decimals());
      Answer row{{"symbol", balance.symbol()}, {"chain", chain.id}, {"amount", amount}};
      // A balance without a token is the chain's native coin, which the asset lookup expects as an
      // absent symbol.
      const auto symbol = balance.token ? std::optional(balance.token->symbol) : std::nullopt;
      const auto asset = IntentsAssets::token(symbol, IntentsPlace::chain(chain), list, balance.token);
      const auto number = wholeNumber(amount);
      // "usd" is left out when the asset or its price is unknown, so that a missing price isn't
      // read as a value of zero.
      if (asset && asset->price && number) row["usd"] = cents(*asset->price * *number);
      holdings.push_back(std::move(row));
    }
  }
  Answer answer{{"holdings", std::move(holdings)}, {"wallet", record.name}};
  // Keeps the assistant from presenting one wallet's holdings as the user's total when there are
  // several.
  if (seen.wallets >= 2) {
    answer["note"] = "These are the holdings of the selected wallet, " + record.name +
                     ", only. The user has " + std::to_string(seen.wallets) +
                     " wallets, and the Wallets page total covers all of them.";
  }
  if (record.veskAccount && !record.veskAccount->empty()) {
    answer["vesk_account"] = *record.veskAccount;
  } else {
    answer["vesk"] = "No VESK account on this wallet yet; the user can add one in Wallets.";
  }
  // Names the chains that couldn't be read; otherwise their missing rows would look like empty
  // balances.
  if (!read.failed.empty()) {
    Answer ids = Answer::array();
    for (const auto& chain : read.failed) ids.push_back(chain.id);
    answer["unreachable"] = std::move(ids);
  }
  return answer;
}

// Validates, quotes and, when `prepare` is set, continues to the review. Argument problems return
// an error answer, while refusals about tokens, listings or addresses are thrown for call() to
// word. The order matters: no quote is requested until the amount, both assets and both addresses
// are settled.
JSON WalletTools::quote(const JSON& args, bool prepare, std::stop_token stop) {
  const auto fromSymbol = stringMember(args, "from_symbol");
  const auto fromChain = stringMember(args, "from_chain");
  const auto toSymbol = stringMember(args, "to_symbol");
  const auto toChain = stringMember(args, "to_chain");
  std::optional<std::string> amount;
  if (const JSON* value = member(args, "amount")) amount = decimalText(*value);
  const auto fromPlace = fromChain ? place(*fromChain) : std::nullopt;
  const auto toPlace = toChain ? place(*toChain) : std::nullopt;
  if (!fromSymbol || !toSymbol || !fromPlace || !toPlace || !amount) return error(kArgumentsError);
  if (fromPlace->kind() != IntentsPlace::Kind::chain) {
    return error("Brisel can't send from " + fromPlace->name() + "; it can only receive there.");
  }
  const Chain source = *fromPlace->chain();

  // Here a failed load ends the call, unlike in balances(), because both assets must be found in
  // this list.
  const std::vector<IntentsToken> list = drovo_.tokens(false, stop);

  std::optional<Token> token;
  int decimals = source.nativeDecimals;
  // The native coin keeps `token` empty and uses the chain's own decimals; any other symbol must
  // be a token the source chain knows.
  if (!platform::equalsIgnoringAsciiCase(*fromSymbol, source.nativeSymbol)) {
    token = source.token(*fromSymbol);
    if (!token) throw WalletError::unknownToken();
    decimals = token->decimals;
  }
  const std::string sourceSymbol = token ? token->symbol : source.nativeSymbol;

  // The amount is taken as written, to the token's own precision: more decimals than the token has,
  // or an amount of zero base units, is refused rather than rounded into another amount.
  if (const auto point = amount->find('.');
      point != std::string::npos &&
      amount->size() - point - 1 > static_cast<std::size_t>(std::max(decimals, 0))) {
    // With a token of 6 decimals, "0.1234567" has 7 digits after the point and stops here, while
    // "0.123456" passes.
    return error(sourceSymbol + " takes at most " + std::to_string(decimals) +
                 " decimals. Nothing was quoted.");
  }
  UInt128 base = 0;
  try {
    base = Units::parse(*amount, decimals);
  } catch (const std::exception&) {
    return error(kArgumentsError);
  }
  if (base == 0) return error(kArgumentsError);

  const std::string destination = toPlace->name();
  struct Own {
    std::optional<std::string> to;
    std::optional<std::string> refund;
  };
  // Both addresses are the user's own: one receives at the destination, the other takes a refund
  // on the source chain. A missing one is only refused further down, after the listing checks.
  const Own own = onMain([this, &toPlace, &source] {
    return Own{service_.ownAddress(*toPlace, std::nullopt),
               service_.ownAddress(IntentsPlace::chain(source), std::nullopt)};
  });
  std::optional<std::string> recipient = own.to;
  // Without an own Bitcoin address a fixed recipient lets the quote be priced anyway. It goes into
  // the quote request and the policy check but isn't passed to the SwapIntent.
  if (!recipient && toPlace->kind() == IntentsPlace::Kind::bitcoin) {
    recipient = std::string(IntentsAssets::dryQuoteBitcoinRecipient);
  }

  const auto originAsset = IntentsAssets::token(token ? std::optional(token->symbol) : std::nullopt,
                                                IntentsPlace::chain(source), list, token);
  if (!originAsset)
    throw WalletError::blocked("VESK Intents doesn't list " + sourceSymbol + " on " + source.name + ".");
  std::optional<Token> destinationToken;
  // Passes the chain's own token record along with the symbol when it has one. Bitcoin and
  // Hyperliquid have no chain here, so they are looked up by symbol alone.
  if (toPlace->kind() == IntentsPlace::Kind::chain) destinationToken = toPlace->chain()->token(*toSymbol);
  const auto destinationAsset = IntentsAssets::token(*toSymbol, *toPlace, list, destinationToken);
  if (!destinationAsset) {
    throw WalletError::blocked("Brisel can't swap to " + *toSymbol + " on " + destination +
                               ". VESK Intents doesn't list it, or it has no reliable price.");
  }
  if (!own.refund) {
    throw WalletError::blocked(source.kind == ChainKind::vesk ? "Add a VESK account to this wallet first."
                                                              : WalletService::noWalletText);
  }
  if (!recipient) throw WalletError::blocked("Enter the " + destination + " address to receive at.");

  IntentsQuoteRequest request;
  request.dry = true;
  request.swapType = IntentsQuoteRequest::SwapType::exactInput;
  // 100 basis points, that is 1%.
  request.slippageBps = 100;
  request.originAsset = originAsset->assetId;
  request.destinationAsset = destinationAsset->assetId;
  request.amount = base;
  request.recipient = *recipient;
  request.refundTo = *own.refund;
  request.refundType = "ORIGIN_CHAIN";
  request.deadline = platform::Date::now().adding(600);
  request.confidentiality = IntentsQuoteRequest::Confidentiality::publicSwap;

  // An optional lets the quote be built inside the try block and still be used after it.
  std::optional<IntentsQuote> quoted;
  try {
    quoted.emplace(drovo_.quote(request, stop));
  } catch (const DrovoError& e) {
    // An amount below the service's minimum is answered with that minimum, worded in the source
    // token's units. Other service errors go on to call().
    if (const auto minimum = e.minimumText(decimals, sourceSymbol)) return error(*minimum);
    throw;
  }
  const IntentsQuote& quote = *quoted;

  std::string out = quote.amountOutFormatted;
  // Grouping commas would stop the text from reading as a whole number: "1,234.5" has to become
  // "1234.5" first. If it still can't be read, the service's own text is shown.
  std::erase(out, ',');
  if (const auto number = wholeNumber(out)) {
    out = Units::approx(*number);
  } else {
    out = quote.amountOutFormatted;
  }
  Answer answer{
      {"route", intentsRoute},
      {"from", quote.amountInFormatted + " " + platform::asciiUppercased(*fromSymbol) + " on " + source.name},
      {"to", "about " + out + " " + platform::asciiUppercased(*toSymbol) + " on " + destination},
      {"amount_out", out},
      {"seconds", quote.seconds},
      {"fee_bps", quote.appFeeBps},
      {"signature_verified", quote.signatureValid}};
  const auto in = quote.amountInUSD, outUSD = quote.amountOutUSD;
  if (in) answer["amount_in_usd"] = cents(*in);
  if (outUSD) answer["amount_out_usd"] = cents(*outUSD);
  // The cost is the larger of the dollar loss and the app fee, so a favourable price never hides
  // the fee. With 100 in, 99.9 out and 25 basis points, the loss is 0.10 and the fee 0.25, so 0.25
  // is reported; with 98 out it is 2.
  if (in && outUSD) {
    answer["total_cost_usd"] =
        cents(std::max(*in - *outUSD, static_cast<double>(quote.appFeeBps) * *in / 10000));
  }
  std::vector<std::string> warnings;
  if (const auto loss = quote.lossWarning()) warnings.push_back(*loss);
  if (!warnings.empty()) answer["warnings"] = warnings;
  if (!prepare) return answer;

  // Stops a prepared swap that loses more than 10% of its value: 100 to 89 is blocked, 100 to
  // exactly 90 goes on. The check needs both dollar figures and an input above zero, which it
  // divides by. It comes before the policy, so this answer has no "policy" member.
  if (in && *in > 0 && outUSD && std::max(0.0, *in - *outUSD) / *in > 0.1) {
    answer["status"] = "blocked";
    answer["reasons"] = warnings;
    answer["note"] =
        "Nothing was prepared. Tell the user why. They can still swap it themselves from the Swap screen.";
    return answer;
  }

  // The policy is told of a payee only when the recipient isn't the user's own address; past the
  // checks above, that is the Bitcoin case.
  const std::optional<SpendPolicy::Payee> payee =
      own.to ? std::nullopt : std::optional(SpendPolicy::Payee{request.recipient, ChainKind::evm});
  // Judged with the agent as origin and the quote's dollar value, which is passed on as absent
  // when the service gave none.
  const PolicyVerdict verdict = onMain([this, in, payee] {
    return service_.policy().evaluate(in, payee, ActionOrigin::agent, platform::Date::now());
  });
  answer["policy"] = std::string(core::enumName(verdict.decision));
  if (verdict.decision == PolicyVerdict::Decision::block) {
    answer["status"] = "blocked";
    answer["reasons"] = verdict.blocks;
    answer["note"] = "Nothing was prepared. Tell the user why.";
    return answer;
  }
  // The amount is written back from the base units that were quoted, so the review starts from the
  // same figure. The verdict travels with it.
  SwapIntent intent(source, sourceSymbol, *toPlace, *toSymbol, Units::format(base, decimals),
                    ActionOrigin::agent, verdict);
  if (presentSwap_) {
    // The worker waits for the presenter, so an exception from it becomes the tool's error instead
    // of a "prepared" status.
    onMain([present = presentSwap_, intent] { present(intent); });
  }
  answer["status"] = "prepared_for_review";
  // Replaces the quote-only warnings set earlier with the policy's warnings followed by the
  // quote's.
  std::vector<std::string> all = verdict.warnings;
  all.insert(all.end(), warnings.begin(), warnings.end());
  if (!all.empty()) answer["warnings"] = all;
  answer["note"] = std::string("Nothing has moved. The Swap review is open with this ") + intentsRoute +
                   " quote; the user approves it with " + std::string(platform::PlatformWords::approvalWord) +
                   " or cancels.";
  return answer;
}

}  // namespace brisel::wallet
