/*
 * Maps a wallet's custody to and from its stored text and shortens its EVM address for display.
 */
#include "app/wallets/WalletAccount.h"

#include "app/kit/AddressText.h"

namespace brisel::app {

std::string WalletAccount::shortAddress() const { return shortAddr(record.evmAddress); }

std::string_view rawValue(WalletAccount::Custody custody) {
  return custody == WalletAccount::Custody::local ? "local" : "privy";
}

// Matching is exact, so "Local" gives none. Both functions must keep the same spellings.
std::optional<WalletAccount::Custody> custodyFromRawValue(std::string_view raw) {
  if (raw == "local") return WalletAccount::Custody::local;
  if (raw == "privy") return WalletAccount::Custody::privy;
  return std::nullopt;
}

}  // namespace brisel::app
