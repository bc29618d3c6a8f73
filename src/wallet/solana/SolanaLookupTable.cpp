/*
 * Decodes lookup-table accounts into key lists and uses those lists to expand a v0 message's
 * accounts. `addresses` handles the data of one table, and `resolve` expects such lists in
 * `tables` under each table's key. The order it returns has to agree with
 * SolanaWireMessage::isWritable, which judges an account by its position alone.
 */
#include "wallet/solana/SolanaLookupTable.h"

#include "wallet/solana/SolanaWireError.h"

#include <cstdlib>

namespace brisel::wallet::SolanaLookupTable {

namespace {
constexpr std::size_t kHeaderSize = 56;
}  // namespace

const SolanaPublicKey& programId() {
  static const SolanaPublicKey key = [] {
    auto parsed = SolanaPublicKey::parse("AddressLookupTab1e1111111111111111111111111");
    if (!parsed) std::abort();
    return *parsed;
  }();
  return key;
}

// Data of 56 bytes gives an empty list and 120 bytes gives two keys, while 100 bytes throws
// because 44 is not a multiple of 32.
std::vector<SolanaPublicKey> addresses(std::span<const std::uint8_t> data) {
  // The state tag is a little-endian 32-bit 1 (an uninitialised table has 0).
  if (data.size() < kHeaderSize || (data.size() - kHeaderSize) % 32 != 0 || data[0] != 1 || data[1] != 0 ||
      data[2] != 0 || data[3] != 0) {
    throw SolanaWireError::invalid("not an address lookup table");
  }
  std::vector<SolanaPublicKey> out;
  out.reserve((data.size() - kHeaderSize) / 32);
  for (std::size_t at = kHeaderSize; at < data.size(); at += 32) out.emplace_back(data.subspan(at, 32));
  return out;
}

std::vector<SolanaPublicKey> resolve(const SolanaWireMessage& message, const Tables& tables) {
  // Two lists are needed because writable addresses of all lookups precede any readonly one. If
  // table A gives writable a2 and readonly a0, and table B gives writable b1, the loaded part is
  // a2, b1, a0.
  std::vector<SolanaPublicKey> writable;
  std::vector<SolanaPublicKey> readonly;
  for (const auto& lookup : message.lookups()) {
    const auto found = tables.find(lookup.table);
    if (found == tables.end())
      throw SolanaWireError::invalid("lookup table " + lookup.table.description() + " not found");
    const auto& list = found->second;
    for (std::uint8_t index : lookup.writable) {
      if (index >= list.size()) throw SolanaWireError::invalid("lookup index out of range");
      writable.push_back(list[index]);
    }
    for (std::uint8_t index : lookup.readonly) {
      if (index >= list.size()) throw SolanaWireError::invalid("lookup index out of range");
      readonly.push_back(list[index]);
    }
  }
  std::vector<SolanaPublicKey> out = message.staticKeys();
  out.insert(out.end(), writable.begin(), writable.end());
  out.insert(out.end(), readonly.begin(), readonly.end());
  return out;
}

}  // namespace brisel::wallet::SolanaLookupTable
