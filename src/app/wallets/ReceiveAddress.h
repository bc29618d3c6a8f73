#pragma once

// What the receive sheet shows: the wallet it starts on, the address of the chosen wallet on the
// chosen network (one EVM address for every EVM network), its short form, and the note saying what
// may be sent to it. A wallet without a VESK account has no address on the VESK network: the sheet
// then says so in place of the code and the copy field.

#include "app/wallets/WalletAccount.h"
#include "wallet/Chain.h"

#include <string>
#include <vector>

namespace brisel::app {

struct ReceiveAddress {
  static constexpr const char* noVeskAccount =
      "This wallet has no VESK account yet. Add it in Wallets (one approval with your wallet password).";

  // `given` when a wallet has that id, else the first wallet's id, else "".
  static std::string startingWallet(const std::vector<WalletAccount>& wallets, const std::string& given);
  // The chosen wallet's address on `chain`; "" when no wallet has `walletID` or it has none there.
  static std::string address(const std::vector<WalletAccount>& wallets, const std::string& walletID,
                             const wallet::Chain& chain);
  // The whole address below 23 characters, else its first 10, "…" and its last 8.
  static std::string shortForm(const std::string& address);
  // What may be sent to the address on `chain`.
  static std::string note(const wallet::Chain& chain);
  // Why there is no address: the VESK sentence, or "" (no wallet, or an address).
  static std::string missing(const std::vector<WalletAccount>& wallets, const std::string& walletID,
                             const wallet::Chain& chain);
};

}  // namespace brisel::app
