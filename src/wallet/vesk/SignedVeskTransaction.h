#pragma once

// A VESK transaction with its ed25519 signature over the transaction's hash.

#include "wallet/vesk/VeskTransaction.h"

#include <array>
#include <string>

namespace brisel::wallet {

struct SignedVeskTransaction {
  VeskTransaction transaction;
  std::array<std::uint8_t, 64> signature{};

  // The transaction's wire form, 0 (ed25519), then the 64 signature bytes.
  platform::Bytes serialized() const;
  // Standard Base64 with padding of `serialized`.
  std::string base64() const;
  // Whether the signature is valid for the transaction's hash under its public key; never throws.
  bool verify() const;

  bool operator==(const SignedVeskTransaction&) const = default;
};

}  // namespace brisel::wallet
