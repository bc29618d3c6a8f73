#pragma once

// What Drovo answered to a quote request: the amounts in and out with their dollar values and
// minimums, the time estimate and, for a firm quote, the one-time deposit address (and sometimes a
// memo). Whether the answer's signature checked out against Drovo's key is kept with it.

#include "platform/Date.h"
#include "wallet/JSON.h"
#include "wallet/Units.h"
#include "wallet/intents/IntentsQuoteRequest.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brisel::wallet {

struct IntentsQuote {
  // Above this loss fraction the quote carries a warning.
  static constexpr double warnLoss = 0.03;
  // The largest loss fraction at which a swap the assistant starts may still be prepared.
  static constexpr double agentMaxLoss = 0.10;

  // Reads an answer to `request`; `publicKey` is the key its signature must check against. Throws
  // DrovoError (200, "Drovo quote had no amounts") when "quote", "amountIn" or "amountOut" is missing
  // or unreadable; every other member falls back.
  IntentsQuote(IntentsQuoteRequest request, JSON raw, const std::string& publicKey);

  IntentsQuoteRequest request;
  UInt128 amountIn = 0;
  std::string amountInFormatted;
  std::optional<double> amountInUSD;
  UInt128 minAmountIn = 0;
  UInt128 amountOut = 0;
  std::string amountOutFormatted;
  std::optional<double> amountOutUSD;
  UInt128 minAmountOut = 0;
  std::optional<std::string> depositAddress;
  std::optional<std::string> depositMemo;
  std::optional<platform::Date> deadline;
  std::int64_t seconds = 60;
  std::int64_t appFeeBps = 0;
  bool signatureValid = false;
  std::optional<std::string> correlationId;
  std::optional<std::string> timestamp;
  JSON raw;

  // Dollars lost between input and output (never below 0); none without both figures.
  std::optional<double> costUSD() const;
  // That loss as a fraction of the input's dollars; none without figures or with an input of 0.
  std::optional<double> lossFraction() const;
  // "You get about $95.50 for $100.00, a loss of 4.5%." when the loss is above warnLoss.
  std::optional<std::string> lossWarning() const;
};

}  // namespace brisel::wallet
