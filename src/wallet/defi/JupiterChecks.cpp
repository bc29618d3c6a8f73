/*
 * Compares a swap transaction from Jupiter with the quote it was built for, before it is signed.
 * checkTransaction works on the message alone: who pays and signs, which programs are called, how
 * much SOL leaves through System instructions and what the priority fee comes to. checkSimulation
 * then holds the balance changes of a test run against the quoted amounts, which the first check
 * leaves open. Both refuse by throwing WalletError::blocked with a sentence for the user. A false
 * from checkSimulation means that the run's balances couldn't be read, not that they disagreed.
 */
#include "wallet/defi/JupiterChecks.h"

#include "wallet/Chain.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <map>

namespace brisel::wallet::Jupiter {

namespace {

constexpr std::string_view computeBudget = "ComputeBudget111111111111111111111111111111";
constexpr std::string_view systemProgram = "11111111111111111111111111111111";
constexpr std::string_view tokenProgram = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
constexpr std::string_view token2022Program = "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb";
constexpr std::string_view associatedTokenProgram = "ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL";

// Never returns, and the callers rely on it: code after a failed check dereferences values that
// the check has just required.
[[noreturn]] void refuse(const std::string& reason) {
  throw WalletError::blocked("Jupiter's transaction doesn't match this swap: " + reason +
                             ". Nothing was signed.");
}

[[noreturn]] void mismatch(const std::string& reason) {
  throw WalletError::blocked("A test run of Jupiter's transaction doesn't match the quote: " + reason +
                             ". Nothing was signed.");
}

}  // namespace

const std::set<std::string>& allowedPrograms() {
  static const std::set<std::string> programs{
      std::string(aggregatorProgram), std::string(computeBudget),    std::string(systemProgram),
      std::string(tokenProgram),      std::string(token2022Program), std::string(associatedTokenProgram),
  };
  return programs;
}

// Up to 12 characters stay whole; a longer text keeps four at each end, so the compute budget
// program shows as "Comp…1111".
std::string shortForm(std::string_view text) {
  if (text.size() <= 12) return std::string(text);
  return std::string(text.substr(0, 4)) + "\u2026" + std::string(text.substr(text.size() - 4));
}

void checkTransaction(const SolanaWireMessage& message, const SolanaPublicKey& wallet, const Quote& quote) {
  if (message.staticKeys().empty() || message.feePayer() != wallet) refuse("another account pays its fee");
  // A Solana fee payer always signs, so a count of exactly one leaves the wallet as the only
  // signer.
  if (message.numRequiredSignatures() != 1) refuse("it needs another signer");

  const auto& keys = message.staticKeys();
  // 128 bits wide, so that adding up 64-bit amounts can't wrap round to a small total.
  UInt128 solOut = 0;
  std::optional<std::uint32_t> unitLimit;
  std::optional<std::uint64_t> unitPrice;
  std::uint64_t otherInstructions = 0;
  for (const auto& instruction : message.instructions()) {
    const std::string program = keys.at(static_cast<std::size_t>(instruction.programIndex)).description();
    const auto& data = instruction.data;
    // Checked before the data is looked at, so the branches below only tell the allowed programs
    // apart. The aggregator has no branch because its own instruction isn't decoded here.
    if (!allowedPrograms().contains(program)) {
      refuse("it calls a program a swap doesn't use (" + shortForm(program) + ")");
    }
    // Counted for the default unit limit below, which leaves out the compute budget's own
    // instructions.
    if (program != computeBudget) ++otherInstructions;
    if (program == computeBudget) {
      // A later setting of the same kind replaces an earlier one; the runtime refuses the pair anyway.
      if (!data.empty() && data[0] == 2) {
        if (auto units = SolanaDecoder::u32(data, 1)) unitLimit = units;
      } else if (!data.empty() && data[0] == 3) {
        if (auto price = SolanaDecoder::u64(data, 1)) unitPrice = price;
      }
    } else if (program == systemProgram) {
      // The data starts with a four-byte index, and both accepted instructions hold their amount
      // in the eight bytes after it. Data too short for either is refused, with "?" shown when
      // even the index is missing.
      const auto index = SolanaDecoder::u32(data, 0);
      const auto amount = SolanaDecoder::u64(data, 4);
      if (!index || (*index != 0 && *index != 2) || !amount) {
        refuse("it does more than a swap (System instruction " + (index ? std::to_string(*index) : "?") +
               ")");
      }
      // Whoever the source and destination are, the amount counts against the allowance.
      solOut += *amount;
    } else if (program == tokenProgram || program == token2022Program) {
      if (data.empty()) refuse("it does more than a swap (SPL Token instruction ?)");
      if (data[0] == 17) continue;
      if (data[0] == 9) {
        // The rent of a closed account goes to account 0, the fee payer, which is the wallet.
        if (instruction.accounts.size() < 2 || instruction.accounts[1] != 0) {
          refuse("it closes a token account into another wallet");
        }
        continue;
      }
      refuse("it does more than a swap (SPL Token instruction " + std::to_string(data[0]) + ")");
    } else if (program == associatedTokenProgram) {
      // Empty data or a single byte of 0 or 1 passes; a byte of 2, or two bytes, is refused.
      if (!(data.empty() || (data.size() == 1 && (data[0] == 0 || data[0] == 1)))) {
        refuse("it does more than a swap (token account instruction)");
      }
    }
  }

  UInt128 allowance = solOutflowAllowance;
  // Selling SOL has to move the sold amount too: for 1 SOL the allowance grows by 1,000,000,000
  // lamports. For any other input the fixed allowance stands alone.
  if (quote.input.mint == solMint) allowance += quote.inAmount;
  if (solOut > allowance) refuse("it sends more SOL than the swap needs");

  UInt128 fee = 0;
  // A v1 message states its priority fee in lamports in its config, where a missing value counts
  // as 0. Other versions need it worked out from the unit limit and the unit price.
  if (message.version() == SolanaWireMessage::Version::v1) {
    if (message.config()) fee = message.config()->priorityFeeLamports.value_or(0);
  } else {
    // Without an explicit limit the estimate is the default for each counted instruction, for at
    // least one, up to the ceiling.
    const UInt128 limit =
        unitLimit
            ? UInt128{*unitLimit}
            : std::min<UInt128>(defaultUnitsPerInstruction * std::max<std::uint64_t>(otherInstructions, 1),
                                unitCeiling);
    // The price is in millionths of a lamport per unit: 200,000 units at 5,000 make 1,000,000,000,
    // which is 1,000 lamports. The division rounds up, so even 1 millionth counts as a whole
    // lamport.
    const UInt128 micro = limit * UInt128{unitPrice.value_or(0)};
    fee = (micro + 999'999) / 1'000'000;
  }
  if (fee > priorityFeeCap) refuse("its priority fee is over 0.01 SOL");
}

bool checkSimulation(const SolanaSimResult& simulation, const std::vector<SolanaPublicKey>& keys,
                     const SolanaPublicKey& wallet, const Quote& quote) {
  if (simulation.error) {
    throw WalletError::blocked("The swap would fail on Solana: " + plainChainError(*simulation.error) +
                               ". Nothing was signed.");
  }
  if (simulation.preBalances.empty() || simulation.preBalances.size() != simulation.postBalances.size() ||
      simulation.tokenListsUnreadable) {
    return false;
  }
  Int128 solDelta = 0;
  std::map<std::string, Int128> tokenDelta;
  for (const auto& change : SolanaDecoder::changes(simulation, keys, wallet, Chain::solana())) {
    // Native and wrapped SOL are added together, because wrapping only moves an amount from one to
    // the other and would otherwise look like a loss.
    if (!change.mint || *change.mint == solMint) {
      solDelta += change.delta;
    } else {
      tokenDelta[*change.mint] += change.delta;
    }
  }
  // Slippage outside 0 to 10,000 is clamped to keep the factor in range. At 50 basis points it is
  // 9,950, so a quoted 1,000,000 gives a minimum of 995,000.
  const Int128 f = quote.slippageBps < 0        ? 10'000
                   : quote.slippageBps > 10'000 ? 0
                                                : 10'000 - quote.slippageBps;
  const Int128 minOut = static_cast<Int128>(quote.outAmount) * f / 10'000;

  const bool outIsSol = quote.output.mint == solMint;
  const bool inIsSol = quote.input.mint == solMint;
  // Selling 1 SOL expects -1,000,000,000, buying SOL expects the minimum output, and a swap
  // without SOL expects 0. The tolerance below leaves room for costs paid in SOL besides the swap.
  const Int128 expected = (outIsSol ? minOut : 0) - (inIsSol ? static_cast<Int128>(quote.inAmount) : 0);
  if (solDelta < expected - static_cast<Int128>(simulationSolTolerance)) {
    mismatch(outIsSol ? "you'd get less SOL than quoted" : "it takes more SOL than quoted");
  }
  if (!outIsSol) {
    const auto found = tokenDelta.find(quote.output.mint);
    // An output token with no recorded change counts as a gain of 0, which fails unless the
    // minimum is 0 too.
    const Int128 gained = found == tokenDelta.end() ? 0 : found->second;
    if (gained < minOut) mismatch("you'd get less " + quote.output.symbol + " than quoted");
  }
  for (const auto& [mint, delta] : tokenDelta) {
    // The output was judged above. The input may fall by no more than the quoted amount, and other
    // tokens may rise but not fall.
    if (mint == quote.output.mint) continue;
    if (mint == quote.input.mint) {
      if (delta < -static_cast<Int128>(quote.inAmount))
        mismatch("it takes more " + quote.input.symbol + " than quoted");
    } else if (delta < 0) {
      mismatch("another token would leave your wallet");
    }
  }
  return true;
}

std::string reason(const Quote& quote) {
  // USDC and SOL count as the money side. ABC to USDC reads "Sell ABC"; USDC to ABC reads "Buy
  // ABC", and SOL to USDC reads "Buy USDC".
  const auto inSet = [](const std::string& mint) { return mint == usdcMint || mint == solMint; };
  if (inSet(quote.output.mint) && !inSet(quote.input.mint))
    return "Sell " + quote.input.symbol + " on Solana";
  return "Buy " + quote.output.symbol + " on Solana";
}

std::string plainChainError(const std::string& text) {
  // Both spellings mean the same program error, as 0x1771 is 6001 in hexadecimal. Any other text
  // is returned unchanged.
  if ((text.find("Custom") != std::string::npos && text.find("6001") != std::string::npos) ||
      text.find("0x1771") != std::string::npos) {
    return "the price moved past the slippage limit, try again";
  }
  return text;
}

}  // namespace brisel::wallet::Jupiter
