/*
 * Turns a request to move value between two places into a list of steps the wallet can sign, then
 * polls the service until the move reaches a final status. A quote runs in a fixed order: both
 * places map to the service's network numbers, the request is posted, the answer is parsed into
 * steps, the steps pass check, and then the amounts and fees are read. What will be signed is read
 * strictly, so a bad part throws, while fees, estimates and minimum output fall back to defaults
 * or none. The JSON helpers return pointers into the parsed answer, which must outlive them. The
 * client's methods are const and keep no result, so the request id in the quote is what links it
 * to later status calls.
 */
#include "wallet/defi/Relay.h"

#include "core/json/SafeJSON.h"
#include "wallet/defi/BoundedAnswer.h"
#include "platform/DecimalText.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "wallet/WalletError.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/rpc/JSONRPCClient.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <cmath>
#include <cstdlib>

namespace brisel::wallet::Relay {

namespace {

// A missing member and one of another type both give null, so callers can't tell them apart. Where
// that difference matters, as with calldata, the code looks at the member itself.
const JSON* textMember(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  return value && value->is_string() ? value : nullptr;
}

const JSON* objectMember(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  return value && value->is_object() ? value : nullptr;
}

// The objects of a list member; none when it is missing or not a list of objects only.
std::vector<const JSON*> objects(const JSON& object, std::string_view key) {
  // One entry that is not an object empties the whole result: a list of an object and the number 5
  // gives nothing, not one object. For "steps" this ends in the quote's "nothing to sign" error.
  std::vector<const JSON*> out;
  const JSON* list = member(object, key);
  if (!list || !list->is_array()) return out;
  for (const auto& item : *list) {
    if (!item.is_object()) return {};
    out.push_back(&item);
  }
  return out;
}

// Decimal digits after at most one "+", within 128 bits.
std::optional<UInt128> decimalU128(std::string_view text) {
  // One sign is removed, so "+5" reads as 5, while "+" alone, "++5", "-5", "0x5" and " 5" give
  // none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const UInt128 max = ~UInt128{0};
  UInt128 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const UInt128 digit = static_cast<UInt128>(c - '0');
    // Tests before multiplying, since unsigned 128-bit arithmetic would wrap silently. With a
    // limit of 255, a value of 25 may take the digit 5, as (255 - 5) / 10 is 25, but not the digit
    // 6, as (255 - 6) / 10 is 24.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Takes a null object so that lookups can be chained without a test at each level. The number must
// be JSON text; a bare JSON number gives none.
std::optional<UInt128> decimalMember(const JSON* object, std::string_view key) {
  if (!object) return std::nullopt;
  const JSON* text = textMember(*object, key);
  return text ? decimalU128(text->get<std::string>()) : std::nullopt;
}

// A string whose whole text is a finite floating-point number.
std::optional<double> numberFromText(const JSON* object, std::string_view key) {
  if (!object) return std::nullopt;
  const JSON* text = textMember(*object, key);
  if (!text) return std::nullopt;
  return platform::readDouble(text->get<std::string>());
}

// Hex text with or without "0x"; an odd digit count reads with a "0" in front; other text is empty.
// Hex text with or without "0x", an odd digit count read with a leading zero; none when it isn't hex.
std::optional<platform::Bytes> hexBytes(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::string digits(text);
  // Two digits make a byte, so "0xabc" becomes "0abc" and decodes to the bytes 0a and bc.
  if (digits.size() % 2 == 1) digits.insert(digits.begin(), '0');
  return platform::hexDecode(digits);
}

// Bytes of an optional hex member: empty when it is missing, none when it is there but not hex text.
std::optional<platform::Bytes> hexMember(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (!value || value->is_null()) return platform::Bytes{};
  if (!value->is_string()) return std::nullopt;
  return hexBytes(value->get<std::string>());
}

std::optional<std::uint64_t> integerMember(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (!value) return std::nullopt;
  // Tried first so that values above the signed 64-bit range are kept whole. The signed branch
  // then takes what is not negative; fractions and numeric text give none.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) return value->get<std::int64_t>();
  return std::nullopt;
}

// Finds the least output in order of preference: the service's own minimum, then the amount less a
// stated margin, then the amount less a slippage share. Each amount is in base units and is
// formatted with the output currency's decimals, so without those there is no minimum at all. None
// means unknown, not zero.
std::optional<std::string> minimum(const JSON* details, const JSON* out) {
  if (!out) return std::nullopt;
  const JSON* currency = objectMember(*out, "currency");
  const JSON* decimals = currency ? member(*currency, "decimals") : nullptr;
  if (!decimals || !decimals->is_number_integer()) return std::nullopt;
  const std::int64_t places = decimals->get<std::int64_t>();
  // Anything beyond this is not a token's precision.
  if (places < 0 || places > 77) return std::nullopt;
  const auto format = [&](UInt128 value) { return Units::format(value, static_cast<int>(places)); };
  if (auto least = decimalMember(out, "minimumAmount")) return format(*least);
  const auto amount = decimalMember(out, "amount");
  if (!amount) return std::nullopt;
  const JSON* slippage = details ? objectMember(*details, "slippageTolerance") : nullptr;
  if (!slippage) return std::nullopt;
  // The margin is in the output's base units. The comparison keeps the unsigned subtraction from
  // wrapping; a margin above the amount is passed over and the total slippage is tried instead.
  if (auto margin = decimalMember(objectMember(*slippage, "destination"), "value");
      margin && *margin <= *amount) {
    return format(*amount - *margin);
  }
  // The total may come as a JSON integer or as text. A negative one is still parsed, so "-50"
  // becomes -50, and the range test further down turns it away.
  std::optional<std::int64_t> total;
  if (const JSON* t = member(*slippage, "total")) {
    if (t->is_number_integer()) {
      total = t->is_number_unsigned() && t->get<std::uint64_t>() > INT64_MAX
                  ? std::nullopt
                  : std::optional(t->get<std::int64_t>());
    } else if (t->is_string()) {
      std::string s = t->get<std::string>();
      bool negative = !s.empty() && s.front() == '-';
      if (negative) s.erase(s.begin());
      // The cap keeps both the cast to 64 bits and the negation in range; the real limit of 10,000
      // is applied below.
      if (auto v = decimalU128(s); v && *v <= 1'000'000) {
        total = negative ? -static_cast<std::int64_t>(*v) : static_cast<std::int64_t>(*v);
      }
    }
  }
  // The total counts ten-thousandths, so 50 is half a percent. The last condition keeps the
  // product within 128 bits. The division rounds down: an amount of 999 with a total of 50 gives
  // 999 * 9950 / 10000 = 994.
  if (total && *total >= 0 && *total <= 10'000 && *amount <= ~UInt128{0} / 10'000) {
    return format(*amount * static_cast<UInt128>(10'000 - *total) / 10'000);
  }
  return std::nullopt;
}

// Matching is done on a lower-case copy, and a message that matches nothing is returned in its own
// spelling. The default text has "no route" but not "no routes", so it passes through unchanged.
std::string errorText(const JSON& answer) {
  const JSON* said = textMember(answer, "message");
  const std::string message = said ? said->get<std::string>() : "No route right now.";
  const std::string lower = platform::asciiLowercased(message);
  if (lower.find("amount too low") != std::string::npos || lower.find("too small") != std::string::npos) {
    return "That amount is too small to move. Try a little more.";
  }
  if (lower.find("no routes") != std::string::npos || lower.find("unsupported") != std::string::npos) {
    return "No route for this right now. Try USDC or another network.";
  }
  return message;
}

// A wait that `stop` cuts short simply ends; the polling loop then sees the stop.
void sleepFor(std::chrono::duration<double> seconds, std::stop_token stop) {
  try {
    JSONRPCClient::sleep(seconds.count(), stop);
  } catch (const WalletError&) {}
}

}  // namespace

std::string Place::name() const { return chain_ ? chain_->name : "Hyperliquid"; }

std::string Place::logo() const { return chain_ ? chain_->logo : "hyperliquid"; }

// None here is what makes quote refuse the network before it sends a request. Hyperliquid is
// tested first because it has no chain to look at.
std::optional<std::int64_t> Place::relayID() const {
  if (!chain_) return hyperliquidID;
  if (chain_->kind == ChainKind::solana) {
    if (chain_->isTestnet) return std::nullopt;
    return solanaID;
  }
  // An EVM chain goes by its own chain id. Test networks, chains without an id and the one named
  // here are left out.
  if (!chain_->chainId || chain_->isTestnet || chain_->id == "robinhood") return std::nullopt;
  if (*chain_->chainId > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*chain_->chainId);
}

// A Hyperliquid place answers before the token is looked at, so a token passed with it has no
// effect. For a chain, the token's address wins over the text for the native coin.
std::string Place::currency(const std::optional<Token>& token) const {
  if (!chain_) return "0x00000000000000000000000000000000";
  if (token) return token->address;
  if (chain_->kind == ChainKind::solana) return "11111111111111111111111111111111";
  return "0x0000000000000000000000000000000000000000";
}

// An EVM step with two calls followed by one Solana step counts as 3. A Solana step counts once
// however many instructions it has, since they go into one transaction.
int Quote::transactionCount() const {
  int count = 0;
  for (const auto& step : steps) {
    if (const auto* evm = std::get_if<EvmStep>(&step)) {
      count += static_cast<int>(evm->calls.size());
    } else {
      ++count;
    }
  }
  return count;
}

// Without an input value, an output of 99.20 and fees of 0.80 give 100.00. The setup fee is kept
// apart and is not added here.
std::optional<double> Quote::spendUSD() const {
  if (amountInUSD) return amountInUSD;
  if (amountOutUSD) return *amountOutUSD + feeUSD;
  return std::nullopt;
}

// Settle stops on an exact, case-sensitive match with one of these texts; a status not listed here
// keeps it polling until the time is up.
const std::set<std::string>& finalStatuses() {
  static const std::set<std::string> statuses{"success", "failure", "refund", "refunded"};
  return statuses;
}

// Adding an address here widens what a Solana step may call.
const std::set<std::string>& solanaPrograms() {
  static const std::set<std::string> programs{
      "99vQwtBwYtrqqD9YSXbdum3KBdxPAVxYTaQ3cfnJSrN2", "11111111111111111111111111111111",
      "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA",  "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb",
      "ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL", "ComputeBudget111111111111111111111111111111",
      "MemoSq4gqABAXKb96qnH8TysNcWxMyWCqXgDLGmfcHr",
  };
  return programs;
}

// Built once, on first use. A selector comes from a hash of the exact signature text, so a space,
// a parameter name or a short type such as "uint" would give another selector. The overloads of
// safeTransferFrom are listed separately because each has its own.
const std::vector<platform::Bytes>& tokenSelectors() {
  static const std::vector<platform::Bytes> selectors = [] {
    std::vector<platform::Bytes> out;
    for (const char* signature : {
             "transfer(address,uint256)",
             "approve(address,uint256)",
             "transferFrom(address,address,uint256)",
             "increaseAllowance(address,uint256)",
             "setApprovalForAll(address,bool)",
             "permit(address,address,uint256,uint256,uint8,bytes32,bytes32)",
             "safeTransferFrom(address,address,uint256)",
             "safeTransferFrom(address,address,uint256,bytes)",
             "safeTransferFrom(address,address,uint256,uint256,bytes)",
             "safeBatchTransferFrom(address,address,uint256[],uint256[],bytes)",
         }) {
      out.push_back(ERC20::selector(signature));
    }
    return out;
  }();
  return selectors;
}

std::optional<UInt128> arg(std::span<const std::uint8_t> data, std::size_t index) {
  // Calldata starts with the 4-byte selector, followed by 32-byte words. Argument 1 starts at byte
  // 36 and needs at least 68 bytes of data.
  const std::size_t start = 4 + 32 * index;
  if (data.size() < start + 32) return std::nullopt;
  // A larger number gives none instead of being cut down, so an approval of the full 256-bit
  // maximum can't pass for a smaller amount. An address fills the last 20 bytes of its word and so
  // reaches into this half; this function is not the way to read one.
  for (std::size_t i = 0; i < 16; ++i) {
    if (data[start + i] != 0) return std::nullopt;
  }
  UInt128 value = 0;
  // The word is big-endian: each byte shifts the earlier ones up, so a word ending in 01 02 reads
  // as 258.
  for (std::size_t i = 16; i < 32; ++i) value = value << 8 | data[start + i];
  return value;
}

SolanaInstruction solanaInstruction(const JSON& object) {
  const JSON* programText = textMember(object, "programId");
  const auto program = programText ? SolanaPublicKey::parse(programText->get<std::string>()) : std::nullopt;
  if (!program) throw WalletError::badResponse("Relay Solana program");
  SolanaInstruction instruction{*program, {}, {}};
  // A missing key list, or one that is not a list, gives an instruction without accounts. Within a
  // list, one bad key refuses the whole instruction, since the accounts are positional and leaving
  // one out would shift the rest.
  const JSON* keys = member(object, "keys");
  if (keys && keys->is_array()) {
    for (const auto& entry : *keys) {
      const JSON* keyText = entry.is_object() ? textMember(entry, "pubkey") : nullptr;
      const auto key = keyText ? SolanaPublicKey::parse(keyText->get<std::string>()) : std::nullopt;
      if (!key) throw WalletError::badResponse("Relay Solana account");
      const JSON* signer = member(entry, "isSigner");
      const JSON* writable = member(entry, "isWritable");
      // A flag that is missing or not a JSON boolean counts as false, so the text "true" does not
      // make an account a signer.
      instruction.accounts.emplace_back(*key, signer && signer->is_boolean() && signer->get<bool>(),
                                        writable && writable->is_boolean() && writable->get<bool>());
    }
  }
  // Missing data is an instruction with empty data; data that is there but unreadable is refused.
  auto data = hexMember(object, "data");
  if (!data) throw WalletError::badResponse("Relay Solana instruction");
  instruction.data = std::move(*data);
  return instruction;
}

std::vector<Step> steps(const JSON& answer, const std::optional<Token>& fromToken,
                        std::optional<std::string>* requestID) {
  std::vector<Step> out;
  for (const JSON* step : objects(answer, "steps")) {
    // The first step with a request id sets it and later ones don't replace it. The caller may
    // pass null when it has no use for the id.
    if (requestID && !*requestID) {
      if (const JSON* id = textMember(*step, "requestId")) *requestID = id->get<std::string>();
    }
    const JSON* id = textMember(*step, "id");
    // The label follows the step's id alone, not the calldata. An approve step for USDC reads
    // "Allow Relay to move USDC"; without a token it ends in "it".
    const std::string label =
        id && *id == "approve" ? "Allow Relay to move " + (fromToken ? fromToken->symbol : std::string("it"))
                               : "Move funds with Relay";
    // The quote runs as a whole or not at all: a part that can't be read in full is never left out or
    // guessed at, since that would send other amounts or calldata than Relay meant.
    const JSON* items = member(*step, "items");
    // This has to come before the loop, because objects would turn a malformed list into an empty
    // one and the step would vanish unnoticed. Missing or null items are accepted and add nothing.
    if (items && !items->is_null() &&
        (!items->is_array() ||
         !std::all_of(items->begin(), items->end(), [](const JSON& item) { return item.is_object(); }))) {
      throw WalletError::badResponse("Relay step");
    }
    for (const JSON* item : objects(*step, "items")) {
      const JSON* data = objectMember(*item, "data");
      if (!data) throw WalletError::badResponse("Relay EVM call");
      // A list of instructions makes the item a Solana transaction of its own. An item whose list
      // holds something else goes on to the EVM reading, which demands an address and a chain id.
      if (const JSON* list = member(*data, "instructions");
          list && list->is_array() &&
          std::all_of(list->begin(), list->end(), [](const JSON& e) { return e.is_object(); })) {
        SolanaStep solana;
        for (const auto& entry : *list) solana.instructions.push_back(solanaInstruction(entry));
        out.emplace_back(std::move(solana));
        continue;
      }
      const JSON* toText = textMember(*data, "to");
      const auto to = toText ? EVMAddress::parse(toText->get<std::string>()) : std::nullopt;
      const auto chainID = integerMember(*data, "chainId");
      // No value is a call that moves no coin; a value that can't be read is not one of 0.
      const JSON* valueMember = member(*data, "value");
      // The value must be decimal text: "1000" is read, while "0x3e8" or a bare JSON number makes
      // the whole answer fail.
      const auto value =
          !valueMember || valueMember->is_null() ? std::optional<UInt128>(0) : decimalMember(data, "value");
      auto calldata = hexMember(*data, "data");
      if (!to || !chainID || *chainID > static_cast<std::uint64_t>(INT64_MAX) || !value || !calldata) {
        throw WalletError::badResponse("Relay EVM call");
      }
      ContractCall call;
      call.to = *to;
      call.value = *value;
      call.data = std::move(*calldata);
      call.label = label;
      const auto chain = static_cast<std::int64_t>(*chainID);
      // Calls next to each other on the same network share one step, so an approval and the
      // deposit after it on chain 10 become one step with two calls. Only the last step is looked
      // at, which keeps the order: calls on chains 10, 1 and 10 give three steps.
      if (!out.empty()) {
        if (auto* last = std::get_if<EvmStep>(&out.back()); last && last->chainID == chain) {
          last->calls.push_back(std::move(call));
          continue;
        }
      }
      out.emplace_back(EvmStep{chain, {std::move(call)}});
    }
  }
  return out;
}

// An empty clock or wait is replaced by the steady clock and the sleep that a stop can interrupt,
// so settle can call both without testing them.
Client::Client(std::string api, std::shared_ptr<platform::HttpSession> session, Clock clock, Wait wait)
    : api_(std::move(api)),
      session_(std::move(session)),
      clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)),
      wait_(wait ? std::move(wait) : Wait(&sleepFor)) {}

std::string Client::endpoint(std::string_view path) const {
  std::string out = api_;
  // The base address may be set with or without its last slash; "base/v1" and "base/v1/" both give
  // "base/v1/quote".
  if (out.empty() || out.back() != '/') out += '/';
  return out + std::string(path);
}

// Both quote and status go through here, so the size limit holds for each. An answer beyond it
// throws, which status then turns into none.
platform::HttpResponse Client::send(platform::HttpRequest request, std::string& body,
                                    std::stop_token stop) const {
  return sendBounded(
      *session_, std::move(request), maxAnswerBytes, body,
      [] { throw WalletError::badResponse("Relay answer too large"); }, stop);
}

Quote Client::quote(const Place& from, const std::optional<Token>& fromToken, const Place& to,
                    const std::optional<Token>& toToken, UInt128 amount, const std::string& user,
                    const std::string& recipient, std::stop_token stop) const {
  const auto origin = from.relayID();
  const auto destination = to.relayID();
  if (!origin || !destination) throw WalletError::blocked("Relay doesn't cover this network.");

  JSON request = JSON::object();
  request["user"] = user;
  request["recipient"] = recipient;
  request["originChainId"] = *origin;
  request["destinationChainId"] = *destination;
  request["originCurrency"] = from.currency(fromToken);
  request["destinationCurrency"] = to.currency(toToken);
  request["tradeType"] = "EXACT_INPUT";
  // Sent as text because the amount can exceed what a JSON number holds exactly in many readers.
  request["amount"] = decimalString(amount);
  const std::string data = core::safeData(request);

  platform::HttpRequest post;
  post.method = "POST";
  post.url = endpoint("quote");
  post.headers.push_back({"Content-Type", "application/json"});
  post.body.assign(data.begin(), data.end());
  post.timeout = quoteTimeout;
  std::string body;
  const auto response = send(std::move(post), body, stop);
  // The body is read before the status is tested, since a refusal carries its message there. A
  // body that is not an object becomes an empty one, which leads errorText to its default
  // sentence.
  JSON answer = readJSON(body);
  if (!answer.is_object()) answer = JSON::object();
  if (response.status != 200) throw WalletError::blocked(errorText(answer));

  std::optional<std::string> requestID;
  std::vector<Step> built = steps(answer, fromToken, &requestID);
  if (built.empty()) throw WalletError::badResponse("Relay returned nothing to sign");
  // Check throws on a step it refuses, and it runs before the quote is filled, so the caller gets
  // no quote whose steps did not pass.
  check(built, from, fromToken, amount, user);

  Quote quote;
  quote.steps = std::move(built);
  quote.requestID = std::move(requestID);
  const JSON* details = objectMember(answer, "details");
  const JSON* out = details ? objectMember(*details, "currencyOut") : nullptr;
  const JSON* in = details ? objectMember(*details, "currencyIn") : nullptr;
  if (const JSON* fees = objectMember(answer, "fees")) {
    // The fees are taken together or not at all: if one entry is null or a number, the fee and the
    // setup cost both stay 0.
    const bool allObjects =
        std::all_of(fees->begin(), fees->end(), [](const JSON& e) { return e.is_object(); });
    if (allObjects) {
      for (const char* key : {"gas", "relayer", "app"}) {
        quote.feeUSD += numberFromText(objectMember(*fees, key), "amountUsd").value_or(0);
      }
      // This fee is left out of the sum above. For a Hyperliquid destination, 0.49 leaves the
      // setup cost at 0 and 1.20 sets it to 1.20.
      const double setup = numberFromText(objectMember(*fees, "relayerGas"), "amountUsd").value_or(0);
      if (to.isHyperliquid() && setup >= 0.5) quote.setupUSD = setup;
    }
  }
  if (out) {
    if (const JSON* formatted = textMember(*out, "amountFormatted"))
      quote.amountOut = formatted->get<std::string>();
  }
  quote.amountOutUSD = numberFromText(out, "amountUsd");
  if (details) {
    // An estimate with a fraction, or given as text, leaves the default of 30 seconds.
    if (const JSON* estimate = member(*details, "timeEstimate"); estimate && estimate->is_number_integer()) {
      quote.seconds = estimate->get<std::int64_t>();
    }
  }
  quote.amountInUSD = numberFromText(in, "amountUsd");
  quote.minAmountOut = minimum(details, out);
  return quote;
}

// The HTTP status is not looked at; the answer counts if it has a status text. Failures of the
// address, the transport and the parsing all end as none, which lets settle carry on after a
// passing network error.
std::optional<std::string> Client::status(const std::string& requestID, std::stop_token stop) const {
  try {
    auto address = platform::Url::parse(endpoint("intents/status/v2"));
    address.appendQueryItem("requestId", requestID);
    platform::HttpRequest get;
    get.url = address.string();
    get.timeout = statusTimeout;
    std::string body;
    send(std::move(get), body, stop);
    const JSON answer = readJSON(body);
    if (!answer.is_object()) return std::nullopt;
    if (const JSON* said = textMember(answer, "status")) return said->get<std::string>();
  } catch (...) {}
  return std::nullopt;
}

std::optional<std::string> Client::settle(const std::string& requestID, std::chrono::duration<double> every,
                                          std::chrono::duration<double> timeout, std::stop_token stop) const {
  std::optional<std::string> last;
  if (timeout.count() <= 0) return last;
  const auto deadline = clock_() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
  // The deadline is tested between polls, so a slow request can run past it. With instant answers,
  // a wait of 5 seconds and a timeout of 12, the polls come at 0, 5 and 10, and the loop ends at
  // 15.
  while (clock_() < deadline && !stop.stop_requested()) {
    // A poll that reads nothing keeps the earlier status. The text returned after the time is up
    // may therefore be an unfinished one, and callers must compare it with finalStatuses before
    // treating the move as done.
    if (auto now = status(requestID, stop)) {
      last = std::move(now);
      if (finalStatuses().contains(*last)) return last;
    }
    wait_(every, stop);
  }
  return last;
}

}  // namespace brisel::wallet::Relay
