/*
 * Turns a Solana program id, in its Base58 text, into the display name a review shows. The lookup
 * has two tiers: six ids held as constants are compared first, then a table is searched. The table
 * is read-only state shared by reference, so callers need no lock and get no copy. An id found in
 * neither tier gives no name, and the Solana review then reports that program as unknown.
 */
#include "wallet/dapps/SolanaPrograms.h"

namespace brisel::wallet::SolanaPrograms {

const std::map<std::string, std::string, std::less<>>& known() {
  // Built once, on first use; a function-local static is initialised thread-safely.
  static const std::map<std::string, std::string, std::less<>> table{
      {"JUP6LkbZbjS1jKKwapdHNy74zcZ3tLUZoi5QNyVTaV4", "Jupiter"},
      {"PERPHjGBqRHArX4DySjwM6UJHiR3sWAatqfdBS2qQJu", "Jupiter Perps"},
      {"675kPX9MHTjS2zt1qfr1NYHuzeLXfQM9H24wFSUt1Mp8", "Raydium AMM"},
      {"CAMMCzo5YL8w4VFF8KVHrK22GGUsp5VTaW7grrKgrWqK", "Raydium CLMM"},
      {"CPMMoo8L3F4NbTegBCKVNunggL7H1ZpdTHKxQB5qKP1C", "Raydium CPMM"},
      {"LanMV9sAd7wArD4vJFi2qDdfnVhFxYSUg6eADduJ3uj", "Raydium LaunchLab"},
      {"whirLbMiicVdio4qvUfM5KAg6Ct8VwpYzGff3uctyCc", "Orca Whirlpools"},
      {"LBUZKhRxPF3XUpBCjp4YzTKgLccjZhTSDM9YuVaPwxo", "Meteora DLMM"},
      {"cpamdpZCGKUy5JxQXB4dcpGPiikHawvSWAd6mEn1sGG", "Meteora DAMM v2"},
      {"Eo7WjKq67rjJQSZxS6z3YkapzY3eMj6Xy8X5EQVn5UaB", "Meteora DAMM"},
      {"6EF8rrecthR5Dkzon8Nwu78hRvfCKubJ14M5uBEwF6P", "Pump.fun"},
      {"pAMMBay6oceH9fJKBRHGP5D4bD4sWpmSwMn52FMfXEA", "PumpSwap"},
      {"KLend2g3cP87fffoy8q1mQqGKjrxjC8boSyAYavgmjD", "Kamino Lend"},
      {"6LtLpnUFNByNXLyCoK9wA2MykKAmQNZKBdY8s47dehDc", "Kamino Liquidity"},
      {"dRiftyHA39MWEi3m9aunc5MzRF1JYuBsbn6VPcn33UH", "Drift"},
      {"PhoeNiXZ8ByJGLkxNfZRnkUfjvmuYqLR89jjFHGqdXY", "Phoenix"},
      {"L2TExMFKdjpN9kozasaurPirfHy9P8sbXoAN1qA3S95", "Lighthouse (transaction guard)"},
      {"metaqbxxUerdq28cj1RbAWkYQm3ybzjb6a8bt518x1s", "Metaplex Token Metadata"},
      {"MarBmsSgKXdrN1egZf5sqe1TMai9K1rChYNDJgjq7aD", "Marinade"},
      {"SPoo1Ku8WFXoNDMHPsrGSTSG1Y47rzgn41SLUNakuHy", "SPL Stake Pool"},
      {"Stake11111111111111111111111111111111111111", "Stake"},
      {"AddressLookupTab1e1111111111111111111111111", "Address Lookup Table"},
  };
  return table;
}

// Ids match byte for byte, letter case included. Stake isn't among the six compared here; its name
// comes from the table, so dropping that row would leave it nameless.
std::optional<std::string> name(std::string_view program) {
  if (program == system) return "System";
  if (program == token) return "SPL Token";
  if (program == token2022) return "Token-2022";
  if (program == computeBudget) return "Compute Budget";
  if (program == ata) return "Associated Token Account";
  if (program == memo) return "Memo";
  const auto& table = known();
  // std::less<> lets the map compare a string_view with its string keys, so no temporary string is
  // built.
  if (const auto found = table.find(program); found != table.end()) return found->second;
  return std::nullopt;
}

}  // namespace brisel::wallet::SolanaPrograms
