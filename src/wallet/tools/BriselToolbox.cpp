/*
 * Answers the model's tool calls. run() parses the argument text, compares the name with one tool
 * after another and hands the arguments to the matching helper or desk. Failures come back as
 * error JSON that the model can read: the inner handlers word them for their tool, and the outer
 * one takes what they let through. A tool whose desk was not set fails its condition and ends at
 * the same unknown-tool answer as a misspelt name, so desks have to be set before the call that
 * needs them.
 */
#include "wallet/tools/BriselToolbox.h"

#include "core/tools/Calc.h"
#include "core/tools/PositionMath.h"
#include "core/json/JSONValue.h"
#include "core/tools/ToolJson.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

namespace brisel::wallet {

namespace {

// Arguments longer than this are not read: a tool call's arguments are a few short values.
constexpr std::size_t maxArgumentBytes = 64 * 1024;

// Parses without exceptions: broken text gives a discarded value, and that, an array such as [1,2]
// or an oversized text all become an empty object. Tools then see missing arguments and need no
// error path for bad JSON.
nlohmann::json argumentMap(const std::string& text) {
  if (text.size() > maxArgumentBytes) return nlohmann::json::object();
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::json::object();
  // An amount written as a JSON number keeps the digits the model wrote: read as a double, 18 decimals
  // of ETH would come back a wei off.
  if (const auto it = parsed.find("amount"); it != parsed.end() && it->is_number()) {
    // A second parse, made only for a numeric top-level amount, recovers its written digits. The
    // amount then becomes a string, so code that reads it must accept text; if the digits can't be
    // recovered, the number stays.
    if (const auto exact = core::JSONValue::parse(text)) {
      if (const auto member = (*exact)["amount"]; member && member->numberText()) *it = *member->numberText();
    }
  }
  return parsed;
}

// A missing key, a null and a number all give an empty string, so callers can't tell them from an
// empty argument.
std::string stringArgument(const nlohmann::json& arguments, const char* key) {
  const auto it = arguments.find(key);
  return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string lowerNoSpaces(std::string_view text, bool keepSpaces) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && !keepSpaces) continue;
    // Only ASCII letters change, independent of the locale; other bytes, including UTF-8
    // sequences, pass through as they are.
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// The sentence the model receives for a failure.
std::string message(const std::exception& error) {
  // Callers catch plain std::exception, so the type is recovered here. A ToolError speaks through
  // description(), and what() is left for types without a better sentence.
  if (const auto* tool = dynamic_cast<const core::ToolError*>(&error)) return tool->description();
  if (dynamic_cast<const nlohmann::json::exception*>(&error)) return "Hyperliquid didn't answer";
  return error.what();
}

core::ToolOutcome unknown(const std::string& name) { return core::toolErrorJson("Unknown tool " + name); }

}  // namespace

BriselToolbox::BriselToolbox(std::string label, std::shared_ptr<WalletTools> wallet,
                             std::shared_ptr<ToolboxContext> context)
    : label_(std::move(label)), wallet_(std::move(wallet)), context_(std::move(context)) {
  // Guarantees that context_ is never null after construction, so run() and context() dereference
  // it unchecked. wallet_ has no such replacement and is tested before use.
  if (!context_) context_ = std::make_shared<ToolboxContext>();
}

// Names are compared exactly, including case. The stop token is passed on to the calls that may
// wait; the calculator and open_add_funds don't take it.
core::ToolOutcome BriselToolbox::run(const std::string& name, const std::string& argumentText,
                                     std::stop_token stop) {
  try {
    const auto arguments = argumentMap(argumentText);
    if (name == "calculator") {
      try {
        const double value = core::calc::evaluate(stringArgument(arguments, "expression"));
        return core::toolJson(nlohmann::json::object({{"result", core::calc::text(value)}}));
      } catch (const core::calc::Failure& failure) {
        return core::toolErrorJson(failure.description());
      }
    }
    if (name == "position_math") {
      std::optional<double> maxLeverage;
      // A numeric max_leverage from the model wins and saves the market lookup. If it is absent or
      // not a number, such as the string "40", the coin is looked up, and without a coin the
      // maximum stays empty.
      if (const auto it = arguments.find("max_leverage"); it != arguments.end() && it->is_number()) {
        maxLeverage = it->get<double>();
      } else if (const auto coin = stringArgument(arguments, "coin"); !coin.empty()) {
        // A failed lookup leaves the arithmetic without the market's maximum.
        try {
          if (const auto market = context_->markets().market(coin, std::chrono::seconds(5), stop))
            maxLeverage = static_cast<double>(market->maxLev);
        } catch (const std::exception&) {}
      }
      try {
        return core::toolJson(core::positionMath(arguments, maxLeverage));
      } catch (const core::ToolError& error) {
        return core::toolErrorJson(error.description());
      }
    }
    if (name == "get_price") {
      try {
        return core::toolJson(context_->markets().price(stringArgument(arguments, "symbol"), stop));
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "search_markets") {
      try {
        return core::toolJson(nlohmann::json::object(
            {{"markets", context_->markets().searchMarkets(stringArgument(arguments, "query"), stop)}}));
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "hyperliquid_account") {
      try {
        // These throws are caught just below and become the tool's answer. hasWallet is tested
        // before account, so a user without a wallet is told that and not that the read failed.
        if (!accountRead_) throw core::ToolError("Couldn't read the Hyperliquid account");
        const auto view = accountRead_(stop);
        if (!view.hasWallet) throw core::ToolError("No wallet on this computer yet");
        if (!view.account) throw core::ToolError("Couldn't read the Hyperliquid account");
        return core::toolJson(accountAnswer(*view.account));
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "get_balances" || name == "get_quote" || name == "prepare_swap") {
      if (!wallet_) return core::toolErrorJson("The wallet isn't available.");
      // The wallet tools receive the original argument text and not the parsed map, so a change to
      // argumentMap doesn't reach them.
      return core::ToolOutcome(wallet_->call(name, std::string_view(argumentText), stop));
    }
    // Without a desk the condition is false and control runs on through the remaining names to
    // unknown(). The other desk tools below work the same way.
    if (name == "prepare_trade" && tradeDesk_) {
      try {
        return prepareTrade(arguments, askedBy(), context_->markets(), *tradeDesk_,
                            {.builderDexName = context_->markets().builderDexName()}, stop);
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "prepare_send" && sendDesk_) {
      try {
        return prepareSend(arguments, context_->markets(), *sendDesk_, stop);
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "prepare_multisend" && multisendDesk_) {
      try {
        // The picture flag is read from the context at the moment of the call, not when the
        // toolbox is built.
        return prepareMultisend(arguments, ActionOrigin::agent, std::nullopt, context_->pictureInChat(),
                                *multisendDesk_, stop);
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "get_yields" && yieldsDesk_) {
      try {
        return getYields(arguments, *yieldsDesk_, stop);
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "prepare_deposit" && depositDesk_) {
      try {
        return prepareDeposit(arguments, *depositDesk_, stop);
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "prepare_withdraw" && withdrawDesk_) {
      try {
        // As with prepare_trade, askedBy() is evaluated per call, so a later setAutomationRun()
        // changes the wording of the next review.
        return prepareWithdraw(arguments, askedBy(), *withdrawDesk_, stop);
      } catch (const std::exception& error) {
        return core::toolErrorJson(message(error));
      }
    }
    if (name == "open_add_funds") return openAddFunds(arguments);
    return unknown(name);
  } catch (const std::exception& error) {
    // Reached by exceptions outside the inner handlers or of a type they don't catch, such as one
    // from wallet_->call or a position_math failure that is not a ToolError.
    return core::toolErrorJson(error.what());
  }
}

core::ToolOutcome BriselToolbox::openAddFunds(const nlohmann::json& arguments) const {
  const auto it = arguments.find("goal");
  // Only the exact string "hyperliquid" selects that goal; a missing, non-string or different
  // value means the wallet. The model's own text is never copied into the answer, so the JSON
  // below can be joined by hand without escaping.
  const bool hyperliquid =
      it != arguments.end() && it->is_string() && it->get<std::string>() == "hyperliquid";
  const std::string goal = hyperliquid ? "hyperliquid" : "wallet";
  std::string content = "{\"status\":\"button_shown\",\"screen\":\"add_funds\",\"goal\":\"" + goal +
                        "\",\"note\":\"The user taps it to open Add funds.\"}";
  // Nothing opens here: the outcome carries an action for the user to tap. Its title and
  // identifier depend on the same flag as the JSON, which keeps the button and the answer in
  // agreement.
  core::Action action(hyperliquid ? "Add funds to Hyperliquid" : "Add funds", std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, true, std::string("plus.circle"),
                      std::string(hyperliquid ? "fund-hyperliquid" : "fund-wallet"));
  return core::ToolOutcome(std::move(content), std::move(action));
}

nlohmann::json BriselToolbox::accountAnswer(const Hyperliquid::Account& account) {
  nlohmann::json positions = nlohmann::json::array();
  for (const auto& p : account.positions) {
    // The sign of the size holds the direction, so it is split in two: -2.5 becomes side "short"
    // and size 2.5. A position without a liquidation price gets an explicit null, so the key is
    // always present.
    positions.push_back(
        {{"coin", p.coin},
         {"side", p.size > 0 ? "long" : "short"},
         {"size", std::fabs(p.size)},
         {"entry", p.entry},
         {"liquidation", p.liquidation ? nlohmann::json(*p.liquidation) : nlohmann::json(nullptr)},
         {"unrealised_pnl", p.pnl},
         {"leverage", p.leverage}});
  }
  nlohmann::json orders = nlohmann::json::array();
  for (const auto& o : account.orders) {
    // whole_position is also true for size 0, so the model doesn't read such an order as one for
    // nothing.
    orders.push_back({{"coin", o.coin},
                      {"side", o.isBuy ? "buy" : "sell"},
                      {"price", o.price},
                      {"size", o.size},
                      {"order_type", o.orderType},
                      {"is_trigger", o.isTrigger},
                      {"trigger_price", o.triggerPx},
                      {"trigger_condition", o.triggerCondition},
                      {"whole_position", o.isPositionTpsl || o.size == 0}});
  }
  return {{"account_value", account.accountValue},
          {"margin_used", account.marginUsed},
          {"available_usdc", account.withdrawable},
          {"positions", positions},
          {"open_orders", orders},
          {"account_mode", account.mode}};
}

// Reduces the typed name to a key, replaces a known alias, then searches the main networks.
// Returns null when nothing matches; the pointer refers to the network list and is not the
// caller's to free.
const Chain* BriselToolbox::findChain(std::string_view name) {
  std::string key = lowerNoSpaces(name, false);
  static const std::pair<const char*, const char*> aliases[] = {
      {"bsc", "bnb"},      {"bnbchain", "bnb"},  {"eth", "ethereum"}, {"mainnet", "ethereum"},
      {"arb", "arbitrum"}, {"matic", "polygon"}, {"sol", "solana"},
  };
  // "BNB Chain" is already "bnbchain" here and becomes "bnb". At most one alias is applied, so a
  // replacement must be a final key and not another alias.
  for (const auto& [typed, becomes] : aliases) {
    if (key == typed) {
      key = becomes;
      break;
    }
  }
  // Every name starts with the empty string, so without this check a blank request would match the
  // first network.
  if (key.empty()) return nullptr;
  for (const auto& chain : Chain::mainnets()) {
    // The prefix test keeps the spaces of the name while the key has none. For a network called
    // "Foo Bar", "foo" matches by prefix and "foobar" by the whole name, but "foob" doesn't match.
    // If several names share a prefix, the first in the list wins.
    if (chain.id == key || lowerNoSpaces(chain.name, false) == key ||
        lowerNoSpaces(chain.name, true).starts_with(key))
      return &chain;
  }
  return nullptr;
}

}  // namespace brisel::wallet
