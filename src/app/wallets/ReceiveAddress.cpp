/*
 * Answers the receive sheet's questions from a wallet list and a chain, keeping no state between
 * calls. address() finds the wallet by its id text and picks the record field that fits the
 * chain's kind. missing() builds on address() to explain an empty VESK result, and an unknown
 * wallet gives empty text rather than an error.
 */
#include "app/wallets/ReceiveAddress.h"

#include "app/kit/AddressText.h"
#include "app/wallets/ChainRules.h"

namespace brisel::app {

namespace {

// The result points into `wallets`, so use it only while that list lives unchanged. Ids are
// compared as exact text; null when none matches.
const WalletAccount* find(const std::vector<WalletAccount>& wallets, const std::string& id) {
  for (const auto& w : wallets) {
    if (w.record.id.uuidString() == id) return &w;
  }
  return nullptr;
}

}  // namespace

std::string ReceiveAddress::startingWallet(const std::vector<WalletAccount>& wallets,
                                           const std::string& given) {
  if (find(wallets, given)) return given;
  return wallets.empty() ? std::string() : wallets.front().record.id.uuidString();
}

std::string ReceiveAddress::address(const std::vector<WalletAccount>& wallets, const std::string& walletID,
                                    const wallet::Chain& chain) {
  const auto* w = find(wallets, walletID);
  if (!w) return {};
  switch (chain.kind) {
    case wallet::ChainKind::evm:
      return w->record.evmAddress;
    case wallet::ChainKind::solana:
      return w->record.solanaAddress;
    case wallet::ChainKind::vesk:
      // No account and an empty account text both come out as "", which missing() takes as having
      // none.
      return w->record.veskAccount.value_or("");
  }
  return {};
}

std::string ReceiveAddress::shortForm(const std::string& address) {
  return AddressText::shown(address, false);
}

std::string ReceiveAddress::note(const wallet::Chain& chain) {
  switch (chain.kind) {
    case wallet::ChainKind::evm: {
      std::string names;
      // The separator goes before every name but the first: networks A and B give "A, B".
      for (const auto& c : evmMainnets()) names += (names.empty() ? "" : ", ") + c.name;
      return "Only send assets on " + chain.name +
             " to this address. The same address works on every EVM network: " + names + ".";
    }
    case wallet::ChainKind::solana:
      return "Only send Solana assets (SOL and SPL tokens) to this address.";
    case wallet::ChainKind::vesk:
      return "This is your VESK account ID. Only send VESK assets to it; a new account becomes active "
             "with its first VESK.";
  }
  return {};
}

std::string ReceiveAddress::missing(const std::vector<WalletAccount>& wallets, const std::string& walletID,
                                    const wallet::Chain& chain) {
  // Other kinds of chain get no sentence here, even when address() is empty for them.
  if (chain.kind != wallet::ChainKind::vesk || !find(wallets, walletID)) return {};
  return address(wallets, walletID, chain).empty() ? noVeskAccount : std::string();
}

}  // namespace brisel::app
