/*
 * Builds the program key, account list and data bytes of each instruction the wallet sends. A
 * builder writes its program's tag first, then the integer arguments in little-endian order
 * through one shared helper, and lists accounts by position as the program reads them. The signer
 * and writable flags set here are merged per key later, when SolanaMessage compiles its account
 * list.
 */
#include "wallet/solana/SolanaInstruction.h"

namespace brisel::wallet {

namespace {

// Writes the lowest `width` bytes, least significant first: 258 with width 4 becomes 02 01 00 00.
// Higher bytes are dropped silently, so the width must fit the value.
void appendLE(platform::Bytes& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

SolanaInstruction SolanaInstruction::transfer(const SolanaPublicKey& from, const SolanaPublicKey& to,
                                              std::uint64_t lamports) {
  platform::Bytes data;
  // The System program's tag takes four bytes, unlike the one-byte tags below, so the data is 12
  // bytes long.
  appendLE(data, 2, 4);
  appendLE(data, lamports, 8);
  return {SolanaPublicKey::systemProgram(), {{from, true, true}, {to, false, true}}, std::move(data)};
}

SolanaInstruction SolanaInstruction::transferChecked(const SolanaPublicKey& source,
                                                     const SolanaPublicKey& mint,
                                                     const SolanaPublicKey& destination,
                                                     const SolanaPublicKey& owner, std::uint64_t amount,
                                                     std::uint8_t decimals) {
  platform::Bytes data{0x0c};
  appendLE(data, amount, 8);
  data.push_back(decimals);
  return {SolanaPublicKey::tokenProgram(),
          {{source, false, true}, {mint, false, false}, {destination, false, true}, {owner, true, false}},
          std::move(data)};
}

SolanaInstruction SolanaInstruction::createAssociatedTokenAccountIdempotent(const SolanaPublicKey& payer,
                                                                            const SolanaPublicKey& owner,
                                                                            const SolanaPublicKey& mint) {
  // Derived here rather than passed in, so the account matches the owner and mint listed beside
  // it. The token program used in the derivation must be the one listed last.
  const SolanaPublicKey account =
      SolanaPublicKey::associatedTokenAccount(owner, mint, SolanaPublicKey::tokenProgram());
  return {SolanaPublicKey::associatedTokenProgram(),
          {{payer, true, true},
           {account, false, true},
           {owner, false, false},
           {mint, false, false},
           {SolanaPublicKey::systemProgram(), false, false},
           {SolanaPublicKey::tokenProgram(), false, false}},
          platform::Bytes{0x01}};
}

SolanaInstruction SolanaInstruction::setComputeUnitLimit(std::uint32_t units) {
  platform::Bytes data{0x02};
  appendLE(data, units, 4);
  return {SolanaPublicKey::computeBudgetProgram(), {}, std::move(data)};
}

SolanaInstruction SolanaInstruction::setComputeUnitPrice(std::uint64_t microLamports) {
  platform::Bytes data{0x03};
  appendLE(data, microLamports, 8);
  return {SolanaPublicKey::computeBudgetProgram(), {}, std::move(data)};
}

}  // namespace brisel::wallet
