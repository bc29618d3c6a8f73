#pragma once

// VESK account ids: readable "named" ids and "implicit" ids, the lower-case hex of an ed25519 key.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brisel::wallet::VeskAccount {

// 2 to 64 characters, no upper case, dot-separated parts of [a-z0-9] runs joined by single "-" or "_".
// Implicit ids pass too. Never throws.
bool isValid(std::string_view id);
// Exactly 64 characters of 0-9 and a-f.
bool isImplicit(std::string_view id);
// The implicit id of an ed25519 public key: its lower-case hex.
std::string implicit(std::span<const std::uint8_t> publicKey);
// The chain's key text: "ed25519:" + Base58 of the key bytes.
std::string publicKeyString(std::span<const std::uint8_t> publicKey);

}  // namespace brisel::wallet::VeskAccount
