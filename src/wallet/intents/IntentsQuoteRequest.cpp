/*
 * Writes a quote request as the JSON that Drovo is sent, and maps the two enums to and from their
 * wire texts. The reverse lookups run through rawValue(), so each spelling exists once.
 * IntentsQuote compares Drovo's echo with body() too, so changing a text here also changes which
 * answers count as matching.
 */
#include "wallet/intents/IntentsQuoteRequest.h"

#include "wallet/intents/Drovo.h"

namespace brisel::wallet {

std::string_view IntentsQuoteRequest::rawValue(SwapType type) {
  switch (type) {
    case SwapType::exactInput:
      return "EXACT_INPUT";
    case SwapType::exactOutput:
      return "EXACT_OUTPUT";
    case SwapType::flexInput:
      return "FLEX_INPUT";
  }
  return {};
}

std::string_view IntentsQuoteRequest::rawValue(Confidentiality confidentiality) {
  switch (confidentiality) {
    case Confidentiality::publicSwap:
      return "public";
    case Confidentiality::basic:
      return "basic";
    case Confidentiality::advanced:
      return "advanced";
  }
  return {};
}

std::optional<IntentsQuoteRequest::SwapType> IntentsQuoteRequest::swapTypeFromRawValue(std::string_view raw) {
  // A new swap type must be added to this list as well as to rawValue(), or its text reads as
  // none.
  for (const auto type : {SwapType::exactInput, SwapType::exactOutput, SwapType::flexInput}) {
    if (rawValue(type) == raw) return type;
  }
  return std::nullopt;
}

std::optional<IntentsQuoteRequest::Confidentiality> IntentsQuoteRequest::confidentialityFromRawValue(
    std::string_view raw) {
  for (const auto level : {Confidentiality::publicSwap, Confidentiality::basic, Confidentiality::advanced}) {
    if (rawValue(level) == raw) return level;
  }
  return std::nullopt;
}

JSON IntentsQuoteRequest::body() const {
  JSON out = JSON::object();
  out["dry"] = dry;
  out["swapType"] = rawValue(swapType);
  out["slippageTolerance"] = slippageBps;
  out["originAsset"] = originAsset;
  out["depositType"] = "ORIGIN_CHAIN";
  out["destinationAsset"] = destinationAsset;
  // Sent as text because many JSON readers hold numbers as doubles, exact only up to
  // 9007199254740992; 1.5 units of an 18-decimal asset is already 1500000000000000000.
  out["amount"] = decimalString(amount);
  out["recipient"] = recipient;
  out["recipientType"] = "DESTINATION_CHAIN";
  out["refundTo"] = refundTo;
  out["refundType"] = refundType;
  out["deadline"] = Drovo::dateText(deadline);
  // A public swap is expressed by leaving the member out, so "public" is never sent.
  if (confidentiality != Confidentiality::publicSwap) out["confidentiality"] = rawValue(confidentiality);
  return out;
}

}  // namespace brisel::wallet
