#pragma once

// The Solana branch of send preparation: the instruction list of a SOL or SPL token transfer (the
// recipient's token account created when missing), simulated against the cluster, with a compute
// limit sized from the simulation, the priority fee and the network fee. The common preparation
// turns a plan into the review record with its hazard checks and dollar estimate.

#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaInstruction.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

struct SolanaSendPlan {
  SolanaPublicKey recipient;
  // SetComputeUnitLimit, SetComputeUnitPrice, then the body.
  std::vector<SolanaInstruction> instructions;
  std::uint32_t computeLimit = 0;
  std::uint64_t priorityFee = 0;  // micro-lamports per compute unit
  std::uint64_t networkFee = 0;   // lamports: one signature, the priority fee of the whole limit, any rent
  // The simulation verdict and its sentence.
  bool simulationOK = false;
  std::string simulationDetail;

  static constexpr std::uint32_t kTrialLimit = 200'000;
  static constexpr std::uint32_t kMaxLimit = 1'400'000;
  static constexpr std::uint64_t kSignatureFee = 5000;
  static constexpr std::uint64_t kTokenAccountBytes = 165;
  static constexpr const char* matchesText = "Transfer simulated and matches the summary.";
  static constexpr const char* mismatchText = "Simulated result doesn't match the summary.";

  // Builds and simulates a send of `value` base units (SOL when `token` is none) from the wallet's
  // Solana address to `to`. Throws WalletError::invalidAddress(to) for a recipient that is not a
  // Base58 key, WalletError::invalidAmount for 2^64 base units or more (before any read), and the
  // error of any read before the simulation; a failed simulation is a failing verdict instead.
  static SolanaSendPlan make(const SolanaClient& client, const SolanaPublicKey& sender, std::string_view to,
                             UInt128 value, const std::optional<Token>& token, std::stop_token stop = {});

  // What the simulation used plus a fifth and 1000, at most kMaxLimit.
  static std::uint32_t limitFor(std::uint64_t used);
  // kSignatureFee + ceil(limit x price / 10^6) + rent. A node whose figures would overflow 64 bits
  // is refused with WalletError::badResponse("fee") rather than quoting a wrapped fee.
  static std::uint64_t feeFor(std::uint32_t limit, std::uint64_t price, std::uint64_t rent);
  // One sentence for a failed simulation.
  static std::string solanaError(std::string_view error, const std::vector<std::string>& logs);
};

}  // namespace brisel::wallet
