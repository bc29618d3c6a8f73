/*
 * Builds the explorer block in one pass: picks an account, words the note, then turns each
 * network's address into a chip. Without an account the default value goes back, not shown and
 * with no note. A network that yields no usable link is skipped, so the block can be shown with a
 * note and no chips.
 */
#include "app/wallets/ExplorerLinks.h"
#include "core/text/Names.h"

namespace brisel::app {

namespace {

bool webLink(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

}  // namespace

ExplorerLinks ExplorerLinks::make(const std::vector<WalletAccount>& wallets,
                                  const std::optional<std::string>& walletID,
                                  const std::optional<wallet::Chain>& chain) {
  const WalletAccount* account = nullptr;
  if (walletID) {
    for (const auto& w : wallets)
      if (w.id() == *walletID) {
        account = &w;
        break;
      }
  }
  // Covers both no id and an id that matches no wallet.
  if (!account && !wallets.empty()) account = &wallets.front();
  ExplorerLinks out;
  if (!account) return out;
  out.shown = true;
  out.note = "Received transfers and older history are on the explorer";
  // The name goes in brackets before the colon, as in "... on the explorer (name):".
  if (!walletID && wallets.size() > 1) out.note += " (" + core::names::inSentence(account->record.name) + ")";
  out.note += ":";
  const std::vector<wallet::Chain> chains =
      chain ? std::vector<wallet::Chain>{*chain}
            : std::vector<wallet::Chain>{wallet::Chain::ethereum(), wallet::Chain::base(),
                                         wallet::Chain::solana(), wallet::Chain::vesk()};
  const auto& record = account->record;
  for (const auto& c : chains) {
    std::string address;
    switch (c.kind) {
      case wallet::ChainKind::evm:
        address = record.evmAddress;
        break;
      case wallet::ChainKind::solana:
        address = record.solanaAddress;
        break;
      case wallet::ChainKind::vesk:
        // `continue` leaves the switch and moves the loop to the next network, so no link is asked
        // for without an account.
        if (!record.veskAccount || record.veskAccount->empty()) continue;
        address = *record.veskAccount;
        break;
    }
    const auto url = c.explorerAddressURL(address);
    if (!url || !webLink(*url)) continue;
    out.chips.push_back({c.id, c.name, c.logo, *url});
  }
  return out;
}

}  // namespace brisel::app
