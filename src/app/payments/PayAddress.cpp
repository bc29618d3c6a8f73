/*
 * Sorts a typed recipient into a kind, maps that kind to a chain family, and lists the networks of
 * that family that carry a token. Everything is worked out anew from the text at each call, and an
 * unusable recipient simply yields no networks.
 */
#include "app/payments/PayAddress.h"

#include "app/wallets/ChainRules.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "platform/Text.h"
#include "platform/Utf8.h"
#include "wallet/evm/ENS.h"

namespace brisel::app {

namespace {

// Decodes whole UTF-8 characters, with next() moving `at` on, so white space outside ASCII is
// found too.
bool holdsWhiteSpace(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (platform::isWhiteSpace(platform::utf8::next(text, at))) return true;
  return false;
}

std::optional<wallet::ChainKind> familyOf(PayAddress::Kind kind) {
  using Kind = PayAddress::Kind;
  switch (kind) {
    case Kind::evm:
    // An ENS name stands for an EVM account, so it goes out over the same networks as a plain
    // address.
    case Kind::ens:
      return wallet::ChainKind::evm;
    case Kind::solana:
      return wallet::ChainKind::solana;
    case Kind::vesk:
      return wallet::ChainKind::vesk;
    case Kind::empty:
    case Kind::unrecognised:
      break;
  }
  return std::nullopt;
}

bool carries(const wallet::Chain& chain, std::string_view token) {
  if (chain.nativeSymbol == token) return true;
  for (const auto& t : chain.tokens())
    if (t.symbol == token) return true;
  return false;
}

}  // namespace

namespace PayAddress {

Kind kind(std::string_view text) {
  const std::string_view t = platform::trimmingWhiteSpace(text);
  if (t.empty()) return Kind::empty;
  // A name ending ".eth" is an ENS name or nothing: it must never pass as a VESK account.
  if (wallet::ENS::looksLikeName(t))
    return core::graphemeCount(t) >= 5 && !holdsWhiteSpace(t) ? Kind::ens : Kind::unrecognised;
  // The text is tried as typed first, since capitals matter in Solana addresses and EVM checksums.
  // The app:: is needed because a bare kind() would find this function.
  if (const auto family = app::kind(t)) {
    switch (*family) {
      case wallet::ChainKind::evm:
        return Kind::evm;
      case wallet::ChainKind::solana:
        return Kind::solana;
      case wallet::ChainKind::vesk:
        return Kind::vesk;
    }
  }
  // VESK accounts are lower case on the chain; one typed with capitals is still that account.
  if (app::kind(core::text::lowercased(t)) == wallet::ChainKind::vesk) return Kind::vesk;
  // A lower-cased text that fits another family ends here as well, so dropping the capitals can't
  // rescue a failed checksum.
  return Kind::unrecognised;
}

}  // namespace PayAddress

std::vector<wallet::Chain> payChains(std::string_view address, std::string_view token) {
  std::vector<wallet::Chain> out;
  const auto family = familyOf(PayAddress::kind(address));
  if (!family) return out;
  // Goes in ahead of the table order; the loop below skips it so that it isn't listed twice.
  if (const auto& first = wallet::Chain::defaultSend(); first.kind == *family && carries(first, token))
    out.push_back(first);
  for (const auto& chain : wallet::Chain::mainnets())
    if (chain.kind == *family && carries(chain, token) && chain != wallet::Chain::defaultSend()) out.push_back(chain);
  return out;
}

std::optional<wallet::Chain> payChain(std::string_view address, std::string_view token) {
  auto chains = payChains(address, token);
  if (chains.empty()) return std::nullopt;
  return chains.front();
}

}  // namespace brisel::app
