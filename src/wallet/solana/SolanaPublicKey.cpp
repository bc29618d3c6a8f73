/*
 * Parses, prints and derives 32-byte account keys. Text goes through Base58 both ways, and derived
 * addresses come from hashing seeds with a program key until the result is not a curve point.
 * `associatedTokenAccount` is that derivation with three fixed seeds. The well-known program keys
 * are parsed once, on first use, and handed out by reference.
 */
#include "wallet/solana/SolanaPublicKey.h"

#include "wallet/solana/Base58.h"
#include "wallet/solana/Ed25519Curve.h"
#include "wallet/Hash.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdlib>

namespace brisel::wallet {

namespace {

// For literals in this source only: one that does not parse stops the process, while `parse`
// returns nothing for bad input.
SolanaPublicKey constant(std::string_view base58) {
  auto key = SolanaPublicKey::parse(base58);
  if (!key) std::abort();
  return *key;
}

}  // namespace

SolanaPublicKey::SolanaPublicKey(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 32) std::abort();
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

std::optional<SolanaPublicKey> SolanaPublicKey::parse(std::string_view text) {
  auto bytes = Base58::decode(platform::trimmingHorizontalWhiteSpace(text));
  // The length test is on the decoded bytes, because the Base58 text of a 32-byte key varies in
  // length.
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return SolanaPublicKey(*bytes);
}

const SolanaPublicKey& SolanaPublicKey::systemProgram() {
  static const SolanaPublicKey k = constant("11111111111111111111111111111111");
  return k;
}
const SolanaPublicKey& SolanaPublicKey::tokenProgram() {
  static const SolanaPublicKey k = constant("TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA");
  return k;
}
const SolanaPublicKey& SolanaPublicKey::associatedTokenProgram() {
  static const SolanaPublicKey k = constant("ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL");
  return k;
}
const SolanaPublicKey& SolanaPublicKey::computeBudgetProgram() {
  static const SolanaPublicKey k = constant("ComputeBudget111111111111111111111111111111");
  return k;
}

std::string SolanaPublicKey::description() const { return Base58::encode(bytes_); }

bool SolanaPublicKey::isOnCurve() const { return Ed25519Curve::isOnCurve(bytes_); }

std::optional<std::pair<SolanaPublicKey, std::uint8_t>> SolanaPublicKey::findProgramAddress(
    const std::vector<platform::Bytes>& seeds, const SolanaPublicKey& program) {
  static constexpr std::string_view kMarker = "ProgramDerivedAddress";
  platform::Bytes buffer;
  for (const auto& seed : seeds) buffer.insert(buffer.end(), seed.begin(), seed.end());
  // Only the bump byte changes between attempts, so its place is remembered and the buffer is
  // built once. With three 32-byte seeds it sits at offset 96 of 150 bytes.
  const std::size_t bumpAt = buffer.size();
  buffer.push_back(0);
  buffer.insert(buffer.end(), program.bytes().begin(), program.bytes().end());
  buffer.insert(buffer.end(), kMarker.begin(), kMarker.end());
  // The counter is an int because an unsigned byte would never fall below 0 and the loop would not
  // end.
  for (int bump = 255; bump >= 0; --bump) {
    buffer[bumpAt] = static_cast<std::uint8_t>(bump);
    const platform::Bytes candidate = Hash::sha256(buffer);
    // An address off the curve has no ed25519 private key, so no one can sign for it with a seed.
    if (!Ed25519Curve::isOnCurve(candidate)) {
      return std::make_pair(SolanaPublicKey(candidate), static_cast<std::uint8_t>(bump));
    }
  }
  return std::nullopt;
}

SolanaPublicKey SolanaPublicKey::associatedTokenAccount(const SolanaPublicKey& owner,
                                                        const SolanaPublicKey& mint,
                                                        const SolanaPublicKey& tokenProgram) {
  // The order owner, token program, mint is part of the derivation; swapping two seeds gives a
  // different address.
  const std::vector<platform::Bytes> seeds = {
      platform::Bytes(owner.bytes().begin(), owner.bytes().end()),
      platform::Bytes(tokenProgram.bytes().begin(), tokenProgram.bytes().end()),
      platform::Bytes(mint.bytes().begin(), mint.bytes().end()),
  };
  auto found = findProgramAddress(seeds, associatedTokenProgram());
  if (!found) std::abort();
  return found->first;
}

}  // namespace brisel::wallet
