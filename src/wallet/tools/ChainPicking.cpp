/*
 * Settles which network a tool call means, or builds the question to put to the user. sendChains()
 * and aaveChains() list the networks that could serve a token, and pickChain() weighs such a list
 * against the requested name and what the user holds. Its result carries either a chain or a
 * finished needs_chain answer, never both, and cases that a question can't solve are thrown as
 * ToolError. Symbols are compared in lower case and shown in upper case.
 */
#include "wallet/tools/ChainPicking.h"

#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/Units.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/tools/BriselToolbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace brisel::wallet {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

bool isWhiteSpaceOrBreak(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, so it must not outlive it. With breaksToo false,
// line breaks count as content.
std::string_view trimmed(std::string_view text, bool breaksToo) {
  const auto space = [&](char c) { return breaksToo ? isWhiteSpaceOrBreak(c) : (c == ' ' || c == '\t'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Upper-case digits are refused on purpose of the ranges below, so callers must pass the text
// before any lowering for the case to matter.
bool lowerHex64(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool contains(const std::vector<Chain>& chains, const Chain& chain) {
  // Compared by id, because the lists hold copies and the addresses of equal chains differ.
  return std::any_of(chains.begin(), chains.end(), [&](const Chain& c) { return c.id == chain.id; });
}

core::ToolOutcome question(const std::string& text, const std::vector<const Chain*>& options,
                           const std::string& note) {
  nlohmann::json ids = nlohmann::json::array();
  // Options keep the caller's order, and they are ids, while the question text uses display names.
  for (const auto* chain : options) ids.push_back(chain->id);
  return core::toolJson(
      {{"status", "needs_chain"}, {"prepared", false}, {"question", text}, {"options", ids}, {"note", note}});
}

}  // namespace

bool hasToken(std::string_view symbol, const Chain& chain) {
  // The native coin is tested apart from the token lookup, so a symbol passes if either of them
  // knows it.
  return lower(symbol) == lower(chain.nativeSymbol) || chain.token(symbol).has_value();
}

std::vector<Chain> sendChains(std::string_view symbol, std::string_view to) {
  const std::string_view address = trimmed(to, true);
  const std::string lowered = lower(address);
  std::optional<ChainKind> family;
  // The shape of the recipient decides the family, and the first match wins. Name endings are
  // tested on the lowered copy, so "Name.ETH" counts as EVM, while the hex and Solana tests need
  // the original case.
  if (address.starts_with("0x") || address.starts_with("0X") || lowered.ends_with(".eth")) {
    family = ChainKind::evm;
  } else if (lowered.ends_with(".vesk") || lowerHex64(address)) {
    family = ChainKind::vesk;
  } else if (SolanaPublicKey::parse(address)) {
    family = ChainKind::solana;
  }
  std::vector<Chain> out;
  for (const auto& chain : Chain::mainnets()) {
    // A recipient of no known shape leaves the family empty, and then only the token narrows the
    // list.
    if (family && chain.kind != *family) continue;
    if (hasToken(symbol, chain)) out.push_back(chain);
  }
  return out;
}

std::vector<Chain> aaveChains(std::string_view symbol) {
  const std::string wanted = lower(symbol);
  std::vector<Chain> out;
  for (const auto& chain : Chain::mainnets()) {
    const auto tokens = AaveV3::tokens(chain);
    // A network with an empty token list, or one without the symbol, drops out here.
    if (std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return lower(t.symbol) == wanted; }))
      out.push_back(chain);
  }
  return out;
}

std::string chainNames(const std::vector<Chain>& chains) {
  if (chains.empty()) return "";
  std::string out = chains.front().name;
  // The last name is joined with "or": three chains read "A, B or C", two read "A or B".
  for (std::size_t i = 1; i < chains.size(); ++i)
    out += (i + 1 == chains.size() ? " or " : ", ") + chains[i].name;
  return out;
}

// A named network is kept unless the user holds the token on exactly one other candidate. With no
// name, a sole candidate or a sole holding decides, and anything else becomes a question.
ChainPick pickChain(const std::optional<std::string>& requested, std::string_view symbol,
                    const std::vector<Chain>& candidates, std::string_view doing,
                    const ChainHoldings& holdings) {
  if (!holdings.hasWallet)
    throw core::ToolError("No wallet on " + std::string(platform::PlatformWords::thisDevice) + " yet");
  const std::string sym = upper(symbol);
  // The result is the held amount as text, or empty when there is none. Without a callback nothing
  // counts as held.
  const auto held = [&](const Chain& chain) { return holdings.held ? holdings.held(chain) : std::nullopt; };
  const std::string_view asked = requested ? trimmed(*requested, false) : std::string_view();

  if (!asked.empty()) {
    const Chain* found = BriselToolbox::findChain(asked);
    if (!found) throw core::ToolError("Unknown chain " + std::string(asked));
    const Chain& chain = *found;
    // Taken as asked in three cases: the token is held there, the chain isn't a candidate, so
    // holdings elsewhere don't matter, or it couldn't be reached, so a missing balance proves
    // nothing.
    if (held(chain) || !contains(candidates, chain) || contains(holdings.unreachable, chain))
      return {chain, {}};
    std::vector<const Chain*> others;
    for (const auto& c : candidates) {
      if (c.id != chain.id && held(c)) others.push_back(&c);
    }
    // With no other holding there is nothing better to offer, and with several there is no single
    // one to suggest, so the user's choice stands.
    if (others.size() != 1) return {chain, {}};
    const Chain& other = *others.front();
    // If the user asked for A and holds the token only on B, the options are B and then A.
    return {std::nullopt,
            question(
                "You hold " + sym + " on " + other.name + ", not " + chain.name + ". Use " + other.name + "?",
                {&other, &chain},
                "Nothing was prepared. Ask the user, in one short question. They hold no " + sym + " on " +
                    chain.name + ", so a " + std::string(doing) + " there would fail.")};
  }

  if (candidates.empty())
    throw core::ToolError(sym + " can't be used for that on any network Brisel supports");
  // Chosen even when nothing is held there, since a question would have a single option.
  if (candidates.size() == 1) return {candidates.front(), {}};
  // heldOn and amounts grow together, so the same index means the same chain. The pointers refer
  // to candidates, which stays unchanged throughout.
  std::vector<const Chain*> heldOn;
  std::vector<std::string> amounts;
  for (const auto& c : candidates) {
    if (auto exact = held(c)) {
      heldOn.push_back(&c);
      amounts.push_back(std::move(*exact));
    }
  }
  if (heldOn.size() == 1) return {*heldOn.front(), {}};
  const std::string note = "Nothing was prepared. Ask the user which network, in one short question.";
  // Holding nothing doesn't end the call: the question says so and offers every candidate.
  if (heldOn.empty()) {
    std::vector<const Chain*> all;
    for (const auto& c : candidates) all.push_back(&c);
    return {std::nullopt, question("You don't hold " + sym + " on " + chainNames(candidates) +
                                       " yet. Which network should the " + std::string(doing) + " use?",
                                   all, note)};
  }
  // chainNames() takes chains by value in a vector, so the pointers are copied out here.
  std::vector<Chain> heldChains;
  std::string items;
  for (std::size_t i = 0; i < heldOn.size(); ++i) {
    heldChains.push_back(*heldOn[i]);
    items += (i ? ", " : "") + heldOn[i]->name + ": " + Units::approx(std::string_view(amounts[i]));
  }
  return {std::nullopt, question("Which network should the " + std::string(doing) + " use? You hold " + sym +
                                     " on " + chainNames(heldChains) + " (" + items + ").",
                                 heldOn, note)};
}

}  // namespace brisel::wallet
