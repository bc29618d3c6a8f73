#pragma once

// What the wallet requires of a swap transaction Jupiter built before it signs one: a reading of
// every instruction (nothing but a swap's programs and instructions, SOL outflow and priority fee
// within bounds) and a test run whose balance changes must match the quote. The checks are pure
// functions of their arguments; a refusal is WalletError::blocked with the sentence the user sees.

#include "wallet/defi/Jupiter.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/solana/SolanaWireMessage.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Jupiter {

inline constexpr std::string_view aggregatorProgram = "JUP6LkbZbjS1jKKwapdHNy74zcZ3tLUZoi5QNyVTaV4";

// The programs a swap transaction may call.
const std::set<std::string>& allowedPrograms();

// Extra SOL that System instructions may move beyond a SOL input.
inline constexpr std::uint64_t solOutflowAllowance = 10'000'000;
inline constexpr std::uint64_t priorityFeeCap = 10'000'000;
inline constexpr std::uint64_t defaultUnitsPerInstruction = 200'000;
inline constexpr std::uint64_t unitCeiling = 1'400'000;
// Fees and rent by which the simulated SOL change may differ from the quote.
inline constexpr std::uint64_t simulationSolTolerance = 15'000'000;

// Ids and signatures in texts: more than 12 characters become the first 4, "…" and the last 4.
std::string shortForm(std::string_view text);

// Throws the first refusal: "Jupiter's transaction doesn't match this swap: <reason>. Nothing was signed."
void checkTransaction(const SolanaWireMessage& message, const SolanaPublicKey& wallet, const Quote& quote);

// Throws "The swap would fail on Solana: …" for a failing simulation and "A test run of Jupiter's
// transaction doesn't match the quote: <reason>. Nothing was signed." for changes that disagree with
// the quote. Returns false when the simulation carries no balances to compare or a token list it
// could not read, true when every comparison was made and passed.
bool checkSimulation(const SolanaSimResult& simulation, const std::vector<SolanaPublicKey>& keys,
                     const SolanaPublicKey& wallet, const Quote& quote);

// The reason shown when the key is unlocked: "Sell X on Solana" or "Buy Y on Solana".
std::string reason(const Quote& quote);
// Jupiter's slippage error in plain words; any other chain error unchanged.
std::string plainChainError(const std::string& text);

}  // namespace brisel::wallet::Jupiter
