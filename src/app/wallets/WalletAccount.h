#pragma once

#include "wallet/keys/WalletRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace brisel::app {

// One wallet as the wallet pages show it.
struct WalletAccount {
  // How a wallet to be added is held, chosen when the user adds one; stored as its raw value.
  enum class Custody { local, privy };

  wallet::WalletRecord record;

  // The record's id as its canonical text, upper-case hexadecimal with hyphens: the name by which
  // every list, selection and request of the interface refers to the wallet.
  std::string id() const { return record.id.uuidString(); }
  // The record's EVM address shortened for display (shortAddr).
  std::string shortAddress() const;

  friend bool operator==(const WalletAccount& a, const WalletAccount& b) { return a.record == b.record; }
};

// "local" (keys on this computer) and "privy".
std::string_view rawValue(WalletAccount::Custody custody);
std::optional<WalletAccount::Custody> custodyFromRawValue(std::string_view raw);

}  // namespace brisel::app

template <>
struct std::hash<brisel::app::WalletAccount> {
  std::size_t operator()(const brisel::app::WalletAccount& a) const noexcept {
    return std::hash<brisel::wallet::WalletRecord>{}(a.record);
  }
};
