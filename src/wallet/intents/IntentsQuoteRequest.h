#pragma once

// What the wallet asks VESK Intents for: what it sends (an asset id and an amount in base units),
// what must arrive where, where a refund goes and until when the deposit may arrive.

#include "platform/Date.h"
#include "wallet/JSON.h"
#include "wallet/Units.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

struct IntentsQuoteRequest {
  enum class SwapType { exactInput, exactOutput, flexInput };
  enum class Confidentiality { publicSwap, basic, advanced };

  static std::string_view rawValue(SwapType type);
  static std::string_view rawValue(Confidentiality confidentiality);
  // Exact text only ("EXACT_INPUT", "public", ...); none for anything else.
  static std::optional<SwapType> swapTypeFromRawValue(std::string_view raw);
  static std::optional<Confidentiality> confidentialityFromRawValue(std::string_view raw);

  bool dry = true;  // a preview only; false asks for a firm quote with a deposit address
  SwapType swapType = SwapType::exactInput;
  std::int64_t slippageBps = 100;
  std::string originAsset;
  std::string destinationAsset;
  UInt128 amount = 0;  // base units of the origin asset
  std::string recipient;
  std::string refundTo;
  std::string refundType = "ORIGIN_CHAIN";
  platform::Date deadline;
  Confidentiality confidentiality = Confidentiality::publicSwap;

  // The body posted to "v0/quote": twelve members, and "confidentiality" only when it is not public.
  // The amount goes as decimal text and the deadline as UTC text with milliseconds.
  JSON body() const;

  friend bool operator==(const IntentsQuoteRequest&, const IntentsQuoteRequest&) = default;
};

}  // namespace brisel::wallet
