#pragma once

// Address lookup tables of v0 messages: the decoding of a table account's data and the expansion of
// a message's account list with the addresses its lookups name.

#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaWireMessage.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace brisel::wallet::SolanaLookupTable {

using Tables = std::map<SolanaPublicKey, std::vector<SolanaPublicKey>>;

// The address-lookup-table program that owns every table account.
const SolanaPublicKey& programId();

// The addresses held by a lookup-table account's raw data (a 56-byte header, then 32-byte keys).
// Throws SolanaWireError::invalid("not an address lookup table") for anything else.
std::vector<SolanaPublicKey> addresses(std::span<const std::uint8_t> data);

// The full account list of `message`: its static keys, then every writable looked-up address (lookup
// order, index order), then every readonly one. Throws SolanaWireError::invalid when a table is
// missing from `tables` or an index is past a table's end.
std::vector<SolanaPublicKey> resolve(const SolanaWireMessage& message, const Tables& tables);

}  // namespace brisel::wallet::SolanaLookupTable
