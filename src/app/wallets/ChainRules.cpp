/*
 * Sorts typed text into an address family, or tests it against one given network, using the wallet
 * library's parsers. Both questions trim the text first. `kind` must settle on one family, so the
 * order of its tests matters; `accepts` already knows the family and can be laxer. A dotted VESK
 * name typed with capitals therefore has no kind, yet the VESK network accepts it.
 */
#include "app/wallets/ChainRules.h"

#include "platform/Text.h"
#include "platform/Utf8.h"
#include "wallet/evm/ENS.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/vesk/VeskAccount.h"

#include <unicode/uchar.h>

namespace brisel::app {

namespace {

// `text` without Unicode white space (line breaks included) at both ends.
std::string_view trimmed(std::string_view text) {
  // Steps by whole code points, since white space such as U+00A0 takes two bytes in UTF-8. `start`
  // and `end` move only past a character found to be white space; text made of nothing else gives
  // an empty view.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = start;
    if (!u_isUWhiteSpace(static_cast<UChar32>(platform::utf8::next(text, at)))) break;
    start = at;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t at = end;
    if (!u_isUWhiteSpace(static_cast<UChar32>(platform::utf8::previous(text, at)))) break;
    end = at;
  }
  return text.substr(start, end - start);
}

}  // namespace

std::optional<wallet::ChainKind> kind(std::string_view of) {
  const std::string_view t = trimmed(of);
  if (wallet::EVMAddress::parse(t)) return wallet::ChainKind::evm;
  // Ends the search here, or a mistyped address such as "0xab.c" could go on to the dotted name
  // rule.
  if (t.starts_with("0x")) return std::nullopt;
  if (wallet::SolanaPublicKey::parse(t)) return wallet::ChainKind::solana;
  // Lowercased for this test alone; the name test below sees the text as typed.
  if (wallet::VeskAccount::isImplicit(platform::asciiLowercased(t))) return wallet::ChainKind::vesk;
  if (t.find('.') != std::string_view::npos && wallet::VeskAccount::isValid(t))
    return wallet::ENS::looksLikeName(t) ? std::nullopt : std::optional(wallet::ChainKind::vesk);
  return std::nullopt;
}

bool accepts(const wallet::Chain& chain, std::string_view text) {
  const std::string_view t = trimmed(text);
  switch (chain.kind) {
    case wallet::ChainKind::evm:
      return wallet::EVMAddress::parse(t).has_value() || wallet::ENS::looksLikeName(t);
    case wallet::ChainKind::solana:
      return wallet::SolanaPublicKey::parse(t).has_value();
    case wallet::ChainKind::vesk:
      return wallet::VeskAccount::isValid(platform::asciiLowercased(t));
  }
  // Reached only by a kind outside the three cases.
  return false;
}

std::vector<wallet::Chain> evmMainnets() {
  std::vector<wallet::Chain> out;
  for (const auto& chain : wallet::Chain::mainnets())
    if (chain.kind == wallet::ChainKind::evm) out.push_back(chain);
  return out;
}

}  // namespace brisel::app
