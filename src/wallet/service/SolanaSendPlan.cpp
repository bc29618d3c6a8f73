/*
 * Builds the transfer, tries it on the node and prices it. The plan passes only if the receiving
 * account's simulated balance equals the balance read beforehand plus the amount. The trial and
 * the final list share one body and differ only in the compute limit, which the simulation decides
 * when it succeeds. Bad input and failed reads throw before a plan exists; after that, only a
 * cancellation or a fee too large for 64 bits does.
 */
#include "wallet/service/SolanaSendPlan.h"

#include "wallet/WalletError.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaTransaction.h"

#include <algorithm>
#include <limits>

namespace brisel::wallet {

std::uint32_t SolanaSendPlan::limitFor(std::uint64_t used) {
  // Returning early also keeps the sum below from overflowing. 150000 used gives 150000 + 30000 +
  // 1000 = 181000; 1170000 would give 1405000 and is capped.
  if (used >= kMaxLimit) return kMaxLimit;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(used + used / 5 + 1000, kMaxLimit));
}

std::uint64_t SolanaSendPlan::feeFor(std::uint32_t limit, std::uint64_t price, std::uint64_t rent) {
  // Multiplied in 128 bits, as a 32-bit limit times a 64-bit price can pass 64. Limit 181000 at
  // price 10 is 1810000 micro-lamports, rounded up to 2 lamports: 5002 with the signature, before
  // rent.
  const auto micro = static_cast<UInt128>(limit) * price;
  const UInt128 total = kSignatureFee + (micro + 999'999) / 1'000'000 + rent;
  if (total > std::numeric_limits<std::uint64_t>::max()) throw WalletError::badResponse("fee");
  return static_cast<std::uint64_t>(total);
}

std::string SolanaSendPlan::solanaError(std::string_view error, const std::vector<std::string>& logs) {
  if (error.find("AccountNotFound") != std::string_view::npos)
    return "This wallet has no SOL on this network yet.";
  if (error.find("InsufficientFunds") != std::string_view::npos)
    return "Not enough balance for the amount and fee.";
  // The error may not name the cause while a program's log line does. The match is case-sensitive.
  for (const auto& line : logs) {
    if (line.find("insufficient") != std::string::npos) return "Not enough balance for the amount and fee.";
  }
  return "The network rejected it: " + std::string(error);
}

SolanaSendPlan SolanaSendPlan::make(const SolanaClient& client, const SolanaPublicKey& sender,
                                    std::string_view to, UInt128 value, const std::optional<Token>& token,
                                    std::stop_token stop) {
  const auto recipient = SolanaPublicKey::parse(to);
  if (!recipient) throw WalletError::invalidAddress(std::string(to));
  if (value > std::numeric_limits<std::uint64_t>::max())
    throw WalletError::invalidAmount(decimalString(value));
  const auto amount = static_cast<std::uint64_t>(value);

  std::vector<SolanaInstruction> body;
  // The account whose balance proves the transfer: the recipient itself for SOL, its token account
  // for a token.
  SolanaPublicKey watched = *recipient;
  UInt128 start = 0;
  std::uint64_t rent = 0;
  if (!token) {
    body.push_back(SolanaInstruction::transfer(sender, *recipient, amount));
    start = client.balance(*recipient, stop);
  } else {
    const auto mint = SolanaPublicKey::parse(token->address);
    if (!mint) throw WalletError::unknownToken();
    const auto source = SolanaPublicKey::associatedTokenAccount(sender, *mint);
    watched = SolanaPublicKey::associatedTokenAccount(*recipient, *mint);
    body.push_back(SolanaInstruction::transferChecked(source, *mint, watched, sender, amount,
                                                      static_cast<std::uint8_t>(token->decimals)));
    if (client.accountExists(watched, stop)) {
      start = client.tokenAccountAmount(watched, stop).value_or(0);
    } else {
      // Goes before the transfer, which needs the account to exist. Being idempotent, it still
      // succeeds if someone creates the account in the meantime. The starting balance stays 0 and
      // the rent joins the fee.
      body.insert(body.begin(),
                  SolanaInstruction::createAssociatedTokenAccountIdempotent(sender, *recipient, *mint));
      rent = client.rentExemptMinimum(kTokenAccountBytes, stop);
    }
  }

  const std::uint64_t price = client.priorityFee({sender, watched}, stop);
  const auto blockhash = client.latestBlockhash(stop);

  auto withBudget = [&](std::uint32_t limit) {
    std::vector<SolanaInstruction> all = {SolanaInstruction::setComputeUnitLimit(limit),
                                          SolanaInstruction::setComputeUnitPrice(price)};
    all.insert(all.end(), body.begin(), body.end());
    return all;
  };
  // Placeholder signatures: the node simulates without checking them.
  const SolanaTransaction trial(SolanaMessage(sender, withBudget(kTrialLimit), blockhash.hash));

  // Starts as a failing verdict with the trial limit, so a simulation that fails still leaves a
  // complete plan, priced for 200000 units.
  SolanaSendPlan plan{*recipient, {}, kTrialLimit, price, 0, false, {}};
  try {
    const auto simulation = client.simulate(trial, {watched}, stop);
    if (simulation.error) {
      plan.simulationDetail = solanaError(*simulation.error, simulation.logs);
    } else {
      plan.computeLimit = limitFor(simulation.unitsConsumed);
      UInt128 after = 0;
      if (!simulation.accounts.empty() && simulation.accounts.front()) {
        const auto& account = *simulation.accounts.front();
        after = token ? account.tokenAmount.value_or(0) : UInt128{account.lamports};
      }
      // From 3 units, sending 2 must end at exactly 5. A send to oneself is exempt, since its
      // balance doesn't rise by the amount. The sum is 128-bit and can't wrap.
      plan.simulationOK = *recipient == sender || after == start + value;
      plan.simulationDetail = plan.simulationOK ? matchesText : mismatchText;
    }
  } catch (const WalletError& error) {
    // A stop by the caller must end the preparation, not read as a failed simulation.
    if (error.kind() == WalletError::Kind::cancelled) throw;
    plan.simulationDetail = error.description();
  } catch (const std::exception& error) {
    plan.simulationDetail = error.what();
  }
  // Instructions and fee must use the same limit, or the quoted fee wouldn't be that of the
  // transaction signed.
  plan.instructions = withBudget(plan.computeLimit);
  plan.networkFee = feeFor(plan.computeLimit, price, rent);
  return plan;
}

}  // namespace brisel::wallet
