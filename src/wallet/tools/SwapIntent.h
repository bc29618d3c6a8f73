#pragma once

// A swap or bridge the assistant asked for, judged by the spending policy and handed to the Swap
// review, where the user approves it or not. It carries no quote of its own: the review quotes again.

#include "platform/Uuid.h"
#include "wallet/Chain.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/service/PolicyVerdict.h"

#include <string>
#include <utility>

namespace brisel::wallet {

struct SwapIntent {
  SwapIntent(Chain from, std::string fromSymbol, IntentsPlace to, std::string toSymbol, std::string amount,
             ActionOrigin origin, PolicyVerdict verdict)
      : from(std::move(from)),
        fromSymbol(std::move(fromSymbol)),
        to(std::move(to)),
        toSymbol(std::move(toSymbol)),
        amount(std::move(amount)),
        origin(origin),
        verdict(std::move(verdict)) {}

  platform::Uuid id = platform::Uuid::random();
  Chain from;
  std::string fromSymbol;  // the source asset's own symbol
  IntentsPlace to;
  std::string toSymbol;  // as the assistant gave it
  std::string amount;    // whole units, full precision
  ActionOrigin origin;
  PolicyVerdict verdict;
};

}  // namespace brisel::wallet
