#pragma once

// One wallet as the index describes it: identity, name, how its seed is protected and its receiving
// addresses. A record holds no secret; the seed lives in a sealed store under the record's id.

#include "core/json/JsonCoding.h"
#include "platform/Date.h"
#include "platform/Uuid.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brisel::wallet {

struct Chain;

// How the store that sealed a wallet's seed protects it (stored as the raw value).
enum class Protection { secureEnclave, keychain, memoryOnly };

std::string_view rawValue(Protection protection);
std::optional<Protection> protectionFromRawValue(std::string_view raw);
// The label shown to the user.
std::string_view label(Protection protection);

struct WalletRecord {
  platform::Uuid id;
  std::string name;  // as the user typed it, untrimmed
  platform::Date created;
  Protection protection = Protection::secureEnclave;
  int wordCount = 12;
  std::string evmAddress;     // m/44'/60'/0'/0/0, EIP-55 checksummed
  std::string solanaAddress;  // m/44'/501'/0'/0', Base58
  bool backedUp = false;
  std::optional<std::string> veskAccount;  // m/44'/397'/0', 64 lower-case hex digits

  // The wallet's own receiving address on `chain`'s family; empty for VESK when there is no account.
  std::string address(const Chain& chain) const;

  auto tie() const {
    return std::tie(id, name, created, protection, wordCount, evmAddress, solanaAddress, backedUp,
                    veskAccount);
  }
  bool operator==(const WalletRecord& o) const;
};

void to_json(core::Json& j, const WalletRecord& record);
void from_json(const core::Json& j, WalletRecord& record);

}  // namespace brisel::wallet

// Consistent with ==: the name is hashed in its composed (NFC) form, so canonically equivalent
// names hash alike.
template <>
struct std::hash<brisel::wallet::WalletRecord> {
  std::size_t operator()(const brisel::wallet::WalletRecord& r) const noexcept;
};

template <>
struct brisel::core::EnumNames<brisel::wallet::Protection> {
  static constexpr std::string_view typeName = "Protection";
  static constexpr std::array<std::pair<brisel::wallet::Protection, std::string_view>, 3> names{{
      {brisel::wallet::Protection::secureEnclave, "secureEnclave"},
      {brisel::wallet::Protection::keychain, "keychain"},
      {brisel::wallet::Protection::memoryOnly, "memoryOnly"},
  }};
};
