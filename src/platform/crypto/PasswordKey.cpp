/*
 * Derives a 32-byte key from a password with Argon2id and decides which costs may be used. An
 * override from the environment and a cost handed to passwordKey must both pass plausible() before
 * Argon2 runs with them.
 */
#include "platform/crypto/PasswordKey.h"

#include <argon2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brisel::platform {

PasswordKeyCost PasswordKeyCost::current() {
  PasswordKeyCost cost;
  if (const char* env = std::getenv("BRISEL_PASSWORD_COST"); env && *env) {
    unsigned m = 0, t = 0, p = 0;
    // Takes effect only when three numbers parse and are plausible: "1024,1,1" is used, while
    // "1024,1" or "4,1,1" (below 8 KiB per lane) leaves the defaults.
    if (std::sscanf(env, "%u,%u,%u", &m, &t, &p) == 3) {
      PasswordKeyCost wanted{m, t, p};
      if (wanted.plausible()) cost = wanted;
    }
  }
  return cost;
}

bool PasswordKeyCost::plausible() const {
  // For huge lane counts 8 * lanes wraps, but the bound of 64 lanes still refuses them.
  return memoryKiB >= 8 * lanes && memoryKiB <= 4u * 1024 * 1024 && passes >= 1 && passes <= 64 &&
         lanes >= 1 && lanes <= 64;
}

SecretBytes passwordKey(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                        const PasswordKeyCost& cost) {
  if (salt.size() < 16) throw std::invalid_argument("password salt too short");
  if (!cost.plausible()) throw std::invalid_argument("password cost out of range");
  SecretBytes key(32);
  static const std::uint8_t empty = 0;
  const int rc =
      argon2id_hash_raw(cost.passes, cost.memoryKiB, cost.lanes, password.empty() ? &empty : password.data(),
                        password.size(), salt.data(), salt.size(), key.data(), key.size());
  if (rc != ARGON2_OK)
    throw std::runtime_error(std::string("password stretching failed: ") + argon2_error_message(rc));
  return key;
}

}  // namespace brisel::platform
