#pragma once

// The sealed form of one wallet's secret, shared by every store that keeps secrets at rest:
// an ephemeral P-256 key agrees a secret with the device key (DeviceKey), HKDF-SHA256 turns it into
// an AES-256-GCM key (salt: both public keys; info: "brisel.wallet.seed.v1:" and the wallet id),
// and the secret is encrypted with the wallet id as associated data. A sealed file is JSON:
//   {"version":1,"enclaveKey":<b64>,"ephemeralPublicKey":<b64>,"box":<b64>}
// "enclaveKey" is the device key's wrapped form, so each sealed secret opens on its own with the
// wallet password.

#include "platform/crypto/Digest.h"
#include "platform/PlatformWords.h"
#include "platform/Uuid.h"
#include "wallet/keys/DeviceKey.h"
#include "wallet/Bytes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brisel::wallet::seed_sealing {

struct Sealed {
  std::int64_t version = 1;
  platform::Bytes enclaveKey;
  platform::Bytes ephemeralPublicKey;  // X9.63, 65 bytes
  platform::Bytes box;                 // nonce || ciphertext || tag
};

// The sentences of opening failures.
inline constexpr std::string_view missingSentence =
    "This wallet's key is missing. Restore it from the recovery phrase.";
inline const std::string unusableSentence = "Couldn't unlock this wallet's key. If this device's " +
                                            std::string(platform::PlatformWords::sealingKey) +
                                            " was reset, restore the wallet from its recovery phrase.";
inline constexpr std::string_view wrongPasswordSentence = "Unlock failed: That wallet password isn't right.";

// Seals `secret` for the wallet `id` to `deviceKey`, as the JSON text of a sealed file.
std::string seal(const DeviceKey& deviceKey, std::span<const std::uint8_t> secret, const platform::Uuid& id);

// Reads the JSON text of a sealed file (the version is not examined); none when it is not one.
std::optional<Sealed> decode(std::string_view text);

// Opens a sealed secret with the wallet password. Throws WalletError::vault with
// wrongPasswordSentence when the password does not unwrap the device key, and with unusableSentence
// when the device key or the box are damaged or belong to another wallet id.
SecretBytes open(const Sealed& sealed, const platform::Uuid& id, std::span<const std::uint8_t> password);

}  // namespace brisel::wallet::seed_sealing
