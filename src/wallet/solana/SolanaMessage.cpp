/*
 * Compiles instructions into a sorted account list with header counts, then writes the legacy wire
 * form. The constructor merges the flags of each key over all instructions, and the header counts
 * it derives only make sense with the group order it gives `accountKeys`. `serialized` trusts
 * neither, since the fields are public: it checks sizes and duplicates, then replaces each key by
 * its one-byte position.
 */
#include "wallet/solana/SolanaMessage.h"

#include "wallet/solana/ShortVec.h"
#include "wallet/solana/SolanaWireError.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace brisel::wallet {

namespace {

struct Flags {
  bool signer = false;
  bool writable = false;
};

}  // namespace

SolanaMessage::SolanaMessage(const SolanaPublicKey& payer, std::vector<SolanaInstruction> instructions_,
                             platform::Bytes recentBlockhash_)
    : recentBlockhash(std::move(recentBlockhash_)), instructions(std::move(instructions_)) {
  // Ordered by key bytes, so each group below comes out sorted as the format expects.
  std::map<SolanaPublicKey, Flags> flags;
  for (const auto& ix : instructions) {
    // A program key starts with both flags false, and try_emplace leaves flags alone that an
    // earlier instruction already set for the same key.
    flags.try_emplace(ix.program);
    for (const auto& meta : ix.accounts) {
      Flags& f = flags[meta.key];
      // Flags are only ever raised: a key that is readonly in one instruction and writable in
      // another ends up writable.
      f.signer = f.signer || meta.isSigner;
      f.writable = f.writable || meta.isWritable;
    }
  }
  // The payer is put in front by hand below, so leaving it here would list it twice.
  flags.erase(payer);

  std::vector<SolanaPublicKey> groups[4];
  for (const auto& [key, f] : flags) {
    const int group = f.signer ? (f.writable ? 0 : 1) : (f.writable ? 2 : 3);
    groups[group].push_back(key);
  }
  accountKeys.reserve(1 + flags.size());
  accountKeys.push_back(payer);
  for (const auto& group : groups) accountKeys.insert(accountKeys.end(), group.begin(), group.end());
  // The 1 is the payer. A transfer from the payer to another key gives the keys payer, recipient,
  // System program and the counts 1, 0, 1.
  numSigners = 1 + static_cast<std::int64_t>(groups[0].size() + groups[1].size());
  numReadonlySigned = static_cast<std::int64_t>(groups[1].size());
  numReadonlyUnsigned = static_cast<std::int64_t>(groups[3].size());
}

platform::Bytes SolanaMessage::serialized() const {
  if (accountKeys.size() > 256) throw SolanaWireError::invalid("too many accounts");
  // Checked before the casts below, which would turn 256 into 0.
  for (auto count : {numSigners, numReadonlySigned, numReadonlyUnsigned}) {
    if (count < 0 || count > 255) throw SolanaWireError::invalid("header counts exceed the keys");
  }
  std::unordered_map<SolanaPublicKey, std::uint8_t> index;
  for (std::size_t i = 0; i < accountKeys.size(); ++i) {
    if (!index.emplace(accountKeys[i], static_cast<std::uint8_t>(i)).second) {
      throw SolanaWireError::invalid("duplicate addresses");
    }
  }
  const auto at = [&](const SolanaPublicKey& key) {
    const auto found = index.find(key);
    if (found == index.end()) throw SolanaWireError::invalid("account index out of range");
    return found->second;
  };

  platform::Bytes out;
  out.push_back(static_cast<std::uint8_t>(numSigners));
  out.push_back(static_cast<std::uint8_t>(numReadonlySigned));
  out.push_back(static_cast<std::uint8_t>(numReadonlyUnsigned));
  appendShortvec(out, accountKeys.size());
  for (const auto& key : accountKeys) out.insert(out.end(), key.bytes().begin(), key.bytes().end());
  out.insert(out.end(), recentBlockhash.begin(), recentBlockhash.end());
  appendShortvec(out, instructions.size());
  for (const auto& ix : instructions) {
    out.push_back(at(ix.program));
    appendShortvec(out, ix.accounts.size());
    for (const auto& meta : ix.accounts) out.push_back(at(meta.key));
    appendShortvec(out, ix.data.size());
    out.insert(out.end(), ix.data.begin(), ix.data.end());
  }
  return out;
}

}  // namespace brisel::wallet
