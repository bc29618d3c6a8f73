#pragma once

// Plain copies of secrets, for assertions only: a test compares and prints what the product itself
// never copies out of a secret buffer.

#include "platform/crypto/Digest.h"
#include "platform/crypto/SecretBytes.h"

#include <string>

namespace brisel::support {

inline platform::Bytes bytesOf(const platform::SecretBytes& secret) {
  return platform::Bytes(secret.span().begin(), secret.span().end());
}

inline std::string textOf(const platform::SecretBytes& secret) {
  return std::string(secret.span().begin(), secret.span().end());
}

}  // namespace brisel::support
