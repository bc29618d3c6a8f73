#pragma once

// The wallet index: every WalletRecord in the order the wallets were added, as one JSON array.
// Where the bytes live is the sealed store's business; this file fixes their form and the rules
// for reading them.

#include "platform/crypto/Digest.h"
#include "wallet/keys/WalletRecord.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brisel::wallet::wallet_index {

// Compact JSON array of the records, in list order; "veskAccount" is left out when there is none.
platform::Bytes encode(const std::vector<WalletRecord>& records);

// The records of an index. Throws core::DecodingError (also for text that is not JSON) when any
// record fails: a missing key, a wrong type, a bad UUID or an unknown protection.
std::vector<WalletRecord> decode(std::span<const std::uint8_t> bytes);

struct Loaded {
  std::vector<WalletRecord> records;
  // Set when stored bytes could not be read: the sentence for the user about what became of them.
  std::optional<std::string> notice;
};

// Reads the stored index. No bytes is a first run: no wallets, no notice. Bytes that do not decode
// are never taken for an empty list that the next save would overwrite: `setAsideUnreadable` keeps
// them somewhere safe and returns the sentence the user is shown; the list then starts empty.
Loaded load(const std::optional<platform::Bytes>& stored,
            const std::function<std::string()>& setAsideUnreadable);

}  // namespace brisel::wallet::wallet_index
