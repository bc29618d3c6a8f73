#pragma once

// The wallet's side of three assistant tools: "get_balances" (what the selected wallet holds),
// "get_quote" (a live VESK Intents quote) and "prepare_swap" (the same quote, judged by the spending
// policy and handed to the Swap review through presentSwap). Nothing here signs or sends; quotes are
// dry, so no deposit address is reserved. Every answer is compact JSON with sorted keys, and every
// failure is an answer with an "error" member.
//
// call() blocks: it runs on the assistant's worker thread, reads the wallet service on the main
// executor and waits there for nothing else. It must not be called on the main executor.

#include "platform/MainExecutor.h"
#include "wallet/JSON.h"
#include "wallet/intents/Drovo.h"
#include "wallet/intents/IntentsPlace.h"
#include "wallet/service/WalletService.h"
#include "wallet/tools/SwapIntent.h"

#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class WalletTools {
 public:
  static const std::set<std::string>& names();
  static constexpr const char* intentsRoute = "VESK Intents";
  // The three tools' schemas as one JSON text, exact to the character.
  static const std::string& definitionsJSON();

  WalletTools(WalletService& service, platform::MainExecutor& main, Drovo drovo);

  // Replaceable while no call runs.
  void setDrovo(Drovo drovo) { drovo_ = std::move(drovo); }
  // Opens the Swap review; run on the main executor. None: "prepare_swap" still answers.
  void setPresentSwap(std::function<void(const SwapIntent&)> present) { presentSwap_ = std::move(present); }

  // The answer to the tool `name` with `arguments` (an object; anything else counts as no arguments).
  std::string call(const std::string& name, const JSON& arguments, std::stop_token stop = {});
  // The same with the arguments as JSON text; text that does not read as an object gives no arguments.
  std::string call(const std::string& name, std::string_view argumentsJSON, std::stop_token stop = {});

  // A place named the way the assistant names networks ("eth", "bsc", "hl", "bitcoin", a main
  // network's id or name); test networks are never named.
  static std::optional<IntentsPlace> place(std::string_view text);

 private:
  JSON balances(const std::optional<std::string>& chain, std::stop_token stop);
  JSON quote(const JSON& arguments, bool prepare, std::stop_token stop);
  // Runs `work` on the main executor and waits for its result.
  template <class F>
  auto onMain(F work) -> decltype(work());

  WalletService& service_;
  platform::MainExecutor& main_;
  Drovo drovo_;
  std::function<void(const SwapIntent&)> presentSwap_;
};

}  // namespace brisel::wallet
