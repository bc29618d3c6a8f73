#include "wallet/vesk/VeskAccount.h"

#include "platform/Hex.h"
#include "wallet/Bytes.h"
#include "wallet/solana/Base58.h"

namespace brisel::wallet::VeskAccount {

namespace {

bool isRunCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool isValid(std::string_view id) {
  if (id.size() < 2 || id.size() > 64) return false;
  // A linear walk that accepts exactly the dotted-parts pattern: every separator ("-", "_" or ".")
  // sits between two runs of [a-z0-9], so none leads, trails or follows another.
  bool afterRun = false;
  for (char c : id) {
    if (isRunCharacter(c)) {
      afterRun = true;
    } else if (c == '-' || c == '_' || c == '.') {
      if (!afterRun) return false;
      afterRun = false;
    } else {
      return false;  // upper case, white space or any other character
    }
  }
  return afterRun;
}

bool isImplicit(std::string_view id) {
  if (id.size() != 64) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string implicit(std::span<const std::uint8_t> publicKey) { return platform::hexEncode(publicKey); }

std::string publicKeyString(std::span<const std::uint8_t> publicKey) {
  return "ed25519:" + Base58::encode(publicKey);
}

}  // namespace brisel::wallet::VeskAccount
