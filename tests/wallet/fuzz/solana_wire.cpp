// Fuzzes the reader of Solana transactions from outside (legacy, v0, v1), lone messages and
// lookup-table accounts. Nothing may crash or read past the input; whatever parses must write back
// to the same bytes, and resolving its lookups against tables it names must stay in range.

#include "wallet/solana/SolanaLookupTable.h"
#include "wallet/solana/SolanaWireError.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

using namespace brisel::wallet;

namespace {

void checkMessage(const SolanaWireMessage& m) {
  (void)m.feePayer();
  (void)m.signers();
  const std::size_t total = m.staticKeys().size() + m.loadedCount();
  if (total > 256) std::abort();
  for (std::size_t i = 0; i <= total; ++i) {
    (void)m.isWritable(i);
    (void)m.isSigner(i);
  }
  // Tables of 8 addresses each: some lookups resolve, the rest are refused, never read past.
  SolanaLookupTable::Tables tables;
  for (const auto& lookup : m.lookups()) tables[lookup.table] = std::vector<SolanaPublicKey>(8, lookup.table);
  try {
    if (SolanaLookupTable::resolve(m, tables).size() != total) std::abort();
  } catch (const SolanaWireError&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const auto tx = SolanaWireTransaction::parse(bytes);
    if (tx.serialized() != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
    (void)tx.id();
    checkMessage(tx.message);
  } catch (const SolanaWireError&) {}
  try {
    const auto m = SolanaWireMessage::parse(bytes);
    if (m.bytes() != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
    checkMessage(m);
  } catch (const SolanaWireError&) {}
  try {
    (void)SolanaLookupTable::addresses(bytes);
  } catch (const SolanaWireError&) {}
  return 0;
}
