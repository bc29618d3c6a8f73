// The step check of Relay quotes: what the service asks the wallet to sign is read byte by byte
// before any quote is shown, and refused unless it runs on the network the user pays from, moves no
// more than the user asked, hands token rights only to a contract the same quote then calls, and
// touches only programs and instructions a swap needs. Recipients of plain transfers are not
// examined; the totals bound what they can receive.

#include "wallet/defi/Relay.h"

#include "wallet/WalletError.h"
#include "wallet/defi/JupiterChecks.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <algorithm>

namespace brisel::wallet::Relay {

namespace {

// The reason is set into the middle of a sentence, so it is a clause without a full stop. The
// noreturn mark matters to check: it dereferences optionals such as sent right after testing them,
// and the default case of its switch ends here.
[[noreturn]] void refuse(const std::string& reason) {
  throw WalletError::blocked("Relay returned a transaction that doesn't match this swap: " + reason +
                             ". Nothing was signed.");
}

// Tests for room before adding, since an unsigned sum would wrap to a small number and slip under
// the allowance. With total at the maximum and add 1, total is greater than maximum - 1, so it
// answers true and leaves total as it was.
bool addOverflows(UInt128& total, UInt128 add) {
  if (total > ~UInt128{0} - add) return true;
  total += add;
  return false;
}

}  // namespace

// Runs in two passes. The first gathers the EVM calls of every step into one list and judges them
// with totals that span the steps; the second does the same for Solana instructions, only when
// there are some. Returning normally is the approval; each refusal throws through refuse.
void check(const std::vector<Step>& steps, const Place& from, const std::optional<Token>& fromToken,
           UInt128 amount, const std::string& user) {
  // Paying with a token leaves no allowance for the native coin, so a single wei or lamport moved
  // beside the token is refused.
  const UInt128 nativeAllowance = fromToken ? 0 : amount;
  const UInt128 tokenAllowance = amount;
  const std::string word = fromToken ? fromToken->symbol : "funds";
  const auto userEVM = EVMAddress::parse(user);
  // Stays empty for a native payment or an address that doesn't parse. No call then counts as the
  // user's token, and any that carries one of the tokenSelectors is refused further down.
  const auto tokenContract = fromToken ? EVMAddress::parse(fromToken->address) : std::nullopt;
  const auto& approve = tokenSelectors()[1];
  const auto& transfer = tokenSelectors()[0];

  // Pointers into steps, kept in step order. The spender search below needs that order, and it may
  // find the spender in a later step than the approve.
  std::vector<const ContractCall*> calls;
  bool hasSolana = false;
  // Without a Relay id for the place the user pays from, no EVM step can match and the first one
  // is refused.
  const auto origin = from.relayID();
  for (const auto& step : steps) {
    if (const auto* evm = std::get_if<EvmStep>(&step)) {
      if (!origin || evm->chainID != *origin) refuse("it runs on another network");
      for (const auto& call : evm->calls) calls.push_back(&call);
    } else {
      hasSolana = true;
    }
  }

  UInt128 value = 0;
  // Every approve and transfer of the token counts: each within the amount alone, two of them could
  // still hand out twice what the user asked.
  UInt128 tokenRights = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const ContractCall& call = *calls[i];
    if (userEVM && *userEVM == call.to) refuse("it sends to your own address");
    if (addOverflows(value, call.value) || value > nativeAllowance) refuse("it sends more than you asked");
    const std::span<const std::uint8_t> data = call.data;
    const auto selector = data.size() >= 4 ? data.first(4) : std::span<const std::uint8_t>();
    const auto is = [&](const platform::Bytes& wanted) {
      return selector.size() == 4 && std::equal(selector.begin(), selector.end(), wanted.begin());
    };
    // Call data for the token must be exactly 68 bytes: 4 of selector, a 32-byte address word and
    // a 32-byte amount word. The address fills bytes 16 to 35, so bytes 4 to 15 must be zero. The
    // size is tested before those bytes are read.
    if (tokenContract && *tokenContract == call.to) {
      const auto amountArg = arg(data, 1);
      const bool plain =
          call.value == 0 && (is(approve) || is(transfer)) && data.size() == 68 && amountArg &&
          *amountArg <= tokenAllowance &&
          std::all_of(data.begin() + 4, data.begin() + 16, [](std::uint8_t b) { return b == 0; });
      if (!plain) refuse("it uses your " + word + " in a way a swap doesn't");
      // For an amount of 100, an approve of 60 and a transfer of 50 each pass alone, but the
      // second brings tokenRights to 110 and is refused.
      if (addOverflows(tokenRights, *amountArg) || tokenRights > tokenAllowance) {
        refuse("it sends more " + word + " than you asked");
      }
      if (is(approve)) {
        const EVMAddress spender(data.subspan(16, 20));
        // The search starts after the approve itself, so a spender that was only called earlier
        // doesn't count.
        const bool called = std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(i) + 1, calls.end(),
                                        [&](const ContractCall* later) { return later->to == spender; });
        if (!called) refuse("it lets an unknown address spend your " + word);
      }
    } else if (!selector.empty() && std::any_of(tokenSelectors().begin(), tokenSelectors().end(), is)) {
      refuse("it moves or unlocks tokens it shouldn't");
    }
  }

  if (!hasSolana) return;
  const auto& chain = from.chainValue();
  if (!chain || chain->kind != ChainKind::solana) refuse("it runs on another network");
  const auto userKey = SolanaPublicKey::parse(user);
  if (!userKey) refuse("it isn't for your Solana wallet");

  UInt128 lamports = 0;
  UInt128 tokens = 0;
  for (const auto& step : steps) {
    const auto* solana = std::get_if<SolanaStep>(&step);
    if (!solana) continue;
    for (const auto& instruction : solana->instructions) {
      const std::string program = instruction.program.description();
      const auto& data = instruction.data;
      if (!solanaPrograms().contains(program)) {
        refuse("it calls a program a swap doesn't use (" + Jupiter::shortForm(program) + ")");
      }
      if (program == "11111111111111111111111111111111") {
        // The data is a 4-byte little-endian index followed by the 8-byte lamport count. Data too
        // short for either is refused like a wrong index.
        const auto index = SolanaDecoder::u32(data, 0);
        const auto sent = SolanaDecoder::u64(data, 4);
        if (!index || *index != 2 || !sent) refuse("it does more than a transfer with your SOL");
        if (addOverflows(lamports, *sent)) refuse("it sends more SOL than you asked");
      } else if (program == "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA" ||
                 program == "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb") {
        if (data.empty()) refuse("it changes a token account in a way a swap doesn't");
        switch (data[0]) {
          case 3:
          case 12: {
            // Both kinds of transfer hold their amount right after the first byte. The sum runs
            // over all mints together, so transfers of different tokens share one allowance.
            const auto sent = SolanaDecoder::u64(data, 1);
            if (!sent) refuse("it has a token transfer Brisel can't read");
            if (addOverflows(tokens, *sent)) refuse("it sends more " + word + " than you asked");
            break;
          }
          case 9:
            // Closing pays the account's remaining lamports to the second account listed, which
            // therefore has to be the user's own key.
            if (instruction.accounts.size() < 2 || instruction.accounts[1].key != *userKey) {
              refuse("it closes a token account into another wallet");
            }
            break;
          case 17:
            break;
          default:
            refuse("it changes a token account in a way a swap doesn't");
        }
      } else if (program == "ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL") {
        if (!(data.empty() || (data.size() == 1 && (data[0] == 0 || data[0] == 1)))) {
          refuse("it changes a token account in a way a swap doesn't");
        }
      }
    }
  }
  // Compared once all steps are summed, so splitting a payment over several instructions or steps
  // doesn't raise the limit. With a native payment the token limit is 0.
  if (lamports > nativeAllowance) refuse("it sends more SOL than you asked");
  if (tokens > (fromToken ? tokenAllowance : 0)) refuse("it sends more " + word + " than you asked");
}

}  // namespace brisel::wallet::Relay
