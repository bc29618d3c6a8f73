/*
 * Turns Drovo's answer into amounts, dollar figures and deposit details, and measures what the
 * swap loses. The constructor throws when an amount is missing, lets the other members fall back,
 * and last sets signatureValid from the signature and from a comparison of the echoed request with
 * the one sent. A failed check does not throw, so whoever uses the quote has to look at that flag.
 * lossWarning() builds on lossFraction(), which works on the two dollar figures alone.
 */
#include "wallet/intents/IntentsQuote.h"

#include "wallet/evm/EVMAddress.h"
#include "wallet/intents/BaseUnits.h"
#include "wallet/intents/Drovo.h"
#include "wallet/intents/DrovoError.h"
#include "wallet/intents/QuoteSignature.h"

#include <cmath>
#include <charconv>

namespace brisel::wallet {

namespace {

std::optional<std::string> textOf(const JSON& object, const char* key) {
  const JSON* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<UInt128> amountOf(const JSON& object, const char* key) {
  const auto text = textOf(object, key);
  return text ? readBaseUnits(*text) : std::nullopt;
}

std::optional<double> dollarsOf(const JSON& object, const char* key) {
  const auto text = textOf(object, key);
  return text ? readDecimalText(*text) : std::nullopt;
}

// A JSON number without a fraction inside the signed 64-bit range.
std::optional<std::int64_t> wholeOf(const JSON* value) {
  // A text such as "60" stops here and reads as none, without reaching integerOf.
  if (!value || !value->is_number()) return std::nullopt;
  return integerOf(*value);
}

// Whether the request Drovo signed, as its answer echoes it, is the one sent. A request changed on its
// way still gets a genuinely signed quote, whose deposit then pays another recipient or swap.
bool answersRequest(const JSON& answer, const IntentsQuoteRequest& request) {
  const JSON* echo = answer.is_object() ? member(answer, "quoteRequest") : nullptr;
  if (!echo || !echo->is_object()) return false;
  // The comparison uses the same builder as the posted body, so values are compared in the form
  // they were sent, the amount for instance as decimal text.
  const JSON sent = request.body();
  for (const char* key : {"dry", "swapType", "originAsset", "destinationAsset", "amount", "recipient",
                          "recipientType", "refundTo", "refundType"}) {
    const JSON* echoed = member(*echo, key);
    const JSON* asked = member(sent, key);
    // A member absent on either side counts as a mismatch, not as a default.
    if (!echoed || !asked) return false;
    if (*echoed == *asked) continue;
    // An EVM address names the same account in any case of its hex digits.
    const auto a = echoed->is_string() ? EVMAddress::parse(echoed->get<std::string>()) : std::nullopt;
    const auto b = asked->is_string() ? EVMAddress::parse(asked->get<std::string>()) : std::nullopt;
    // Only two texts that both parse as EVM addresses get this second chance. Other values, such
    // as the boolean "dry", must already have been equal above.
    if (!a || !b || *a != *b) return false;
  }
  return true;
}

// Point as separator, no grouping, whatever the locale.
std::string fixed(double value, int digits) {
  // The largest double has 309 digits before the point, so with a sign, the point and the one or
  // two decimals asked for here 400 characters are enough. to_chars writes no terminating zero,
  // hence the string built from its end pointer.
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
  return std::string(text, end.ptr);
}

}  // namespace

IntentsQuote::IntentsQuote(IntentsQuoteRequest request, JSON answer, const std::string& publicKey)
    : request(std::move(request)), raw(std::move(answer)) {
  const JSON* quote = raw.is_object() ? member(raw, "quote") : nullptr;
  const auto in = quote && quote->is_object() ? amountOf(*quote, "amountIn") : std::nullopt;
  const auto out = quote && quote->is_object() ? amountOf(*quote, "amountOut") : std::nullopt;
  if (!in || !out) throw DrovoError(200, "Drovo quote had no amounts");
  // quote cannot be null here, because without a quote object both amounts would be none and the
  // line above would have thrown.
  const JSON& q = *quote;
  amountIn = *in;
  amountOut = *out;
  amountInFormatted = textOf(q, "amountInFormatted").value_or("");
  amountOutFormatted = textOf(q, "amountOutFormatted").value_or("");
  amountInUSD = dollarsOf(q, "amountInUsd");
  amountOutUSD = dollarsOf(q, "amountOutUsd");
  // Without a stated minimum the quoted amount itself becomes the minimum: an amountOut of 950 and
  // no minAmountOut give 950.
  minAmountIn = amountOf(q, "minAmountIn").value_or(amountIn);
  minAmountOut = amountOf(q, "minAmountOut").value_or(amountOut);
  depositAddress = textOf(q, "depositAddress");
  // An empty text counts as a missing one, so a depositAddress that is set has at least one
  // character; the memo below is treated likewise.
  if (depositAddress && depositAddress->empty()) depositAddress.reset();
  depositMemo = textOf(q, "depositMemo");
  if (depositMemo && depositMemo->empty()) depositMemo.reset();
  if (const auto text = textOf(q, "deadline")) deadline = Drovo::date(*text);
  seconds = wholeOf(member(q, "timeEstimate")).value_or(60);
  if (const JSON* echo = member(raw, "quoteRequest"); echo && echo->is_object()) {
    if (const JSON* fees = member(*echo, "appFees"); fees && fees->is_array()) {
      // The fees come from the echoed request and add up: entries of 20 and 5 give 25. An entry
      // without a readable whole "fee" adds nothing.
      for (const auto& fee : *fees) {
        if (!fee.is_object()) continue;
        if (const auto bps = wholeOf(member(fee, "fee"))) appFeeBps += *bps;
      }
    }
  }
  correlationId = textOf(raw, "correlationId");
  timestamp = textOf(raw, "timestamp");
  // this->request is needed because the parameter of the same name was moved from in the
  // initialiser list. Both checks must pass for the flag to be true.
  signatureValid = QuoteSignature::verify(raw, publicKey) && answersRequest(raw, this->request);
}

std::optional<double> IntentsQuote::costUSD() const {
  if (!amountInUSD || !amountOutUSD) return std::nullopt;
  // A swap that gains on paper, say $100 in and $101 out, costs 0 and not -1.
  return std::max(0.0, *amountInUSD - *amountOutUSD);
}

std::optional<double> IntentsQuote::lossFraction() const {
  // Written as !(x > 0) so that zero, negative and NaN inputs all end here, before the division.
  // With $100.00 in and $95.50 out the result is 0.045.
  if (!amountInUSD || !(*amountInUSD > 0) || !amountOutUSD) return std::nullopt;
  return std::max(0.0, *amountInUSD - *amountOutUSD) / *amountInUSD;
}

std::optional<std::string> IntentsQuote::lossWarning() const {
  const auto loss = lossFraction();
  // The limit itself does not warn: $100 in and $97 out is a loss of exactly 0.03 and returns
  // none. A loss that is set also means both dollar figures are, which the text below relies on.
  if (!loss || !(*loss > warnLoss)) return std::nullopt;
  return "You get about $" + fixed(*amountOutUSD, 2) + " for $" + fixed(*amountInUSD, 2) + ", a loss of " +
         fixed(*loss * 100, 1) + "%.";
}

}  // namespace brisel::wallet
