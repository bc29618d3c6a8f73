/*
 * Reads loosely shaped arguments into recipient rows, settles a network and lets the desk plan the
 * batch, then turns the plan into a summary. Whitelist refusals and planning failures end it
 * before there is a plan to summarize, whereas a plan with blocks still returns its totals beside
 * the reasons. Only an unblocked plan is kept, and the button then refers to it by id, so keeping
 * has to come before answering. The text entry point reduces its input to a JSON object and takes
 * the same path.
 */
#include "wallet/tools/MultisendTool.h"

#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/tools/ToolNumbers.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

// Strips only spaces and tabs, so a line break around a symbol stays; addresses get the wider trim
// below.
std::string_view trimmedSpaces(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string trimmedAll(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// For refusals that come before a plan exists; a blocked plan adds its reasons to the full summary
// instead.
nlohmann::json blocked(const std::vector<std::string>& reasons) {
  return {{"status", "blocked"},
          {"prepared", false},
          {"reasons", reasons},
          {"note", "Nothing was prepared. Tell the user why."}};
}

}  // namespace

core::ToolOutcome prepareMultisend(const nlohmann::json& arguments, ActionOrigin origin,
                                   const std::optional<std::string>& source, bool fromPicture,
                                   MultisendDesk& desk, std::stop_token stop) {
  // 1-2: the symbol and the recipient pairs.
  const auto symbolIt = arguments.find("symbol");
  // A symbol that isn't text becomes empty and fails the next check. Its letter case is kept as
  // given.
  const std::string symbol = symbolIt != arguments.end() && symbolIt->is_string()
                                 ? std::string(trimmedSpaces(symbolIt->get_ref<const std::string&>()))
                                 : std::string();
  if (symbol.empty()) throw core::ToolError("Needs symbol and recipients");
  std::vector<BatchRecipient> pairs;
  if (const auto list = arguments.find("recipients"); list != arguments.end() && list->is_array()) {
    for (const auto& entry : *list) {
      // Entries that aren't objects are dropped, but an object lacking an address or amount is
      // still added with that field empty, so the plan gets to judge the row instead of it
      // vanishing silently.
      if (!entry.is_object()) continue;
      BatchRecipient pair;
      if (const auto a = entry.find("address"); a != entry.end() && a->is_string())
        pair.address = a->get<std::string>();
      if (const auto m = entry.find("amount"); m != entry.end()) {
        // Text is passed on untouched; only a JSON number has to be turned into text here. Any
        // other type leaves the amount empty.
        if (m->is_string())
          pair.amount = m->get<std::string>();
        else if (m->is_number())
          pair.amount = toolnumbers::amount(m->get<double>());
      }
      pairs.push_back(std::move(pair));
    }
  }
  // Also reached when "recipients" is missing, is not an array, or holds nothing but non-objects.
  if (pairs.empty()) throw core::ToolError("Needs at least one recipient with an address and an amount");

  // 3-5: the wallet (inside chain picking) and the network among the EVM mainnets carrying the token.
  std::vector<Chain> candidates;
  for (const auto& chain : Chain::mainnets()) {
    // Both conditions matter: a non-EVM network is left out even if it carries the token. When
    // none is left, chain picking throws.
    if (chain.kind == ChainKind::evm && hasToken(symbol, chain)) candidates.push_back(chain);
  }
  std::optional<std::string> requested;
  if (const auto c = arguments.find("chain"); c != arguments.end() && c->is_string())
    requested = c->get<std::string>();
  const auto pick = pickChain(requested, symbol, candidates, "batch send", desk.holdings(symbol, stop));
  // An unclear network ends the call here with the question, before any address is checked or
  // planned.
  if (pick.ask) return *pick.ask;
  const Chain& chain = *pick.chain;

  // 6: the first address "Whitelist only" refuses stops everything.
  std::vector<std::string> addresses;
  // These trimmed copies serve the whitelist check only; the plan receives the rows as they were
  // read.
  for (const auto& pair : pairs) addresses.push_back(trimmedAll(pair.address));
  if (const auto block = desk.whitelistBlock(addresses, stop)) return core::toolJson(blocked({*block}));

  // 7: the plan.
  MultisendDesk::Planned planned;
  // A ToolError goes on to the caller, while any other standard exception becomes a blocked answer
  // with its text as the reason. The ToolError handler has to stay first, or the general one could
  // take its place.
  try {
    planned = desk.plan(chain, symbol, pairs, origin, source, fromPicture, stop);
  } catch (const core::ToolError&) {
    throw;
  } catch (const std::exception& error) {
    return core::toolJson(blocked({error.what()}));
  }
  const BatchPlan& plan = planned.plan;

  // 8-9: the summary.
  nlohmann::json answer = {{"kind", "multisend"},
                           {"executed", false},
                           {"network", chain.name},
                           {"recipients", plan.valid().size()},
                           {"total", plan.total + " " + plan.symbol},
                           {"fees_up_to", plan.feeText}};
  // The name is present only when the desk supplies one, so the key is left out instead of being
  // null.
  if (planned.wallet) answer["wallet"] = *planned.wallet;
  const auto invalid = plan.invalid();
  if (!invalid.empty()) {
    nlohmann::json leftOut = nlohmann::json::array();
    // At most six problems are spelled out to keep the answer short, while the count covers them
    // all: nine invalid rows give six lines and a "left_out_count" of 9.
    for (std::size_t i = 0; i < invalid.size() && i < 6; ++i)
      leftOut.push_back("row " + std::to_string(invalid[i].line) + ": " +
                        invalid[i].problem.value_or("invalid"));
    answer["left_out"] = leftOut;
    answer["left_out_count"] = invalid.size();
  }

  // 10-11: kept for review with its button, or blocked.
  if (!plan.blocks.empty()) {
    // Returns before the plan is kept and without a button, so a blocked batch has no review to
    // open.
    answer["status"] = "blocked";
    answer["reasons"] = plan.blocks;
    answer["note"] = "Nothing was prepared. Tell the user why.";
    return core::toolJson(answer);
  }
  // The button's link carries nothing but the plan's id, so the plan must be stored before the
  // answer goes out.
  desk.keep(plan, stop);
  answer["status"] = "review_opened";
  if (!plan.warnings.empty()) answer["warnings"] = plan.warnings;
  answer["note"] =
      "Nothing has moved. The Batch send review lists every recipient; the user approves all of it at once "
      "with " +
      std::string(platform::PlatformWords::approvalWord) + ", or cancels.";
  auto outcome = core::toolJson(answer);
  outcome.action = core::Action("Review batch send", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                true, std::string("list.bullet.rectangle"), "batch:" + plan.id);
  return outcome;
}

core::ToolOutcome prepareMultisendText(const std::string& arguments, ActionOrigin origin,
                                       const std::optional<std::string>& source, bool fromPicture,
                                       MultisendDesk& desk, std::stop_token stop) {
  // A file's list is at most a few hundred rows; anything far larger is not read.
  constexpr std::size_t maxBytes = 4 * 1024 * 1024;
  // Parsing without exceptions yields a discarded value for malformed text, and oversized text
  // yields null; a text of exactly 4194304 bytes is still parsed.
  auto parsed =
      arguments.size() > maxBytes ? nlohmann::json() : nlohmann::json::parse(arguments, nullptr, false);
  // Both cases, and valid JSON such as an array, become an empty object, so the caller gets the
  // "Needs symbol and recipients" error.
  if (parsed.is_discarded() || !parsed.is_object()) parsed = nlohmann::json::object();
  return prepareMultisend(parsed, origin, source, fromPicture, desk, stop);
}

}  // namespace brisel::wallet
