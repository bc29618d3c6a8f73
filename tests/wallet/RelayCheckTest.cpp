// The Relay step check on hand-built steps, one fault each: EVM calls against the origin network,
// the asked amount and token rights; Solana instructions against the programs and totals a swap
// needs. Transfer recipients are not examined, so the totals are tested at their edges.

#include "platform/crypto/Digest.h"
#include "wallet/WalletError.h"
#include "wallet/defi/Relay.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/solana/SolanaInstruction.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

using platform::Bytes;
using Relay::EvmStep;
using Relay::Place;
using Relay::SolanaStep;
using Relay::Step;

// Twenty copies of one byte make an address that is easy to recognise in a failure message, and
// two different fills can't give the same address.
EVMAddress address(std::uint8_t fill) {
  EVMAddress::Bytes20 b{};
  b.fill(fill);
  return EVMAddress(b);
}
SolanaPublicKey key(std::uint8_t fill) {
  SolanaPublicKey::Bytes32 b{};
  b.fill(fill);
  return SolanaPublicKey(b);
}

// Three parties the cases tell apart by address alone: the user who signs, the router that takes
// approvals and deposits, and a stranger who is named as spender or recipient but is never the
// target of a call.
const EVMAddress user = address(0xAA);
const EVMAddress router = address(0xBB);
const EVMAddress stranger = address(0xCC);
// Dereferenced without a test, so Base's token list must hold USDC. The order of these constants
// matters too: usdcContract is parsed from usdc.address and has to be initialised after it.
const Token usdc = *Chain::base().token("USDC");
const EVMAddress usdcContract = *EVMAddress::parse(usdc.address);
// Counted in the token's smallest unit: 25 USDC at six decimals. The edge cases sit one unit above
// it, at 25,000,001.
constexpr UInt128 amount = 25'000'000;
constexpr UInt128 ether = 1'000'000'000'000'000'000ULL;

// Lays a number out as one 32-byte big-endian ABI word. A UInt128 reaches just bytes 16 to 31, so
// the upper half stays zero; 77 becomes 0x4d in byte 31 with zeros before it.
Bytes word(UInt128 value) {
  Bytes w(32, 0);
  // Goes from the last byte towards the front because the lowest eight bits are taken first and
  // then shifted out. Sixteen rounds use up the 128 bits, which is why it can stop at byte 16.
  for (int i = 31; i >= 16; --i) {
    w[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
  return w;
}
// Builds calldata of 68 bytes: the selector in bytes 0 to 3, the address word in 4 to 35 and the
// number in 36 to 67. The tests patch single bytes by these offsets, so the layout must stay as it
// is. The signature decides the selector alone; two words follow even when it names three
// parameters, as transferFrom does.
Bytes call(std::string_view signature, const EVMAddress& first, UInt128 second) {
  Bytes data = ERC20::selector(signature);
  // An address is 20 bytes in a 32-byte word, so twelve zero bytes go first to push it to the
  // right end.
  data.insert(data.end(), 12, 0);
  data.insert(data.end(), first.bytes().begin(), first.bytes().end());
  const Bytes w = word(second);
  data.insert(data.end(), w.begin(), w.end());
  return data;
}
ContractCall to(const EVMAddress& target, Bytes data, UInt128 value = 0) {
  return ContractCall{target, std::move(data), value, "Move funds with Relay"};
}
// Goes to the token contract, while the spender is an argument inside the calldata. That is why a
// case needs a separate call to the router before the spender counts as one the swap uses.
ContractCall approve(UInt128 allowed, const EVMAddress& spender = router) {
  return to(usdcContract, call("approve(address,uint256)", spender, allowed));
}
// A call to the router whose five bytes of calldata are arbitrary. What the cases use is its
// target, which makes the router a called address, and its native value.
ContractCall deposit(UInt128 value = 0) { return to(router, {0x12, 0x34, 0x56, 0x78, 1}, value); }
// Wraps calls in one step on 8453, the id Relay uses for Base, unless a case names another chain
// to test the network rule.
Step evm(std::vector<ContractCall> calls, std::int64_t chain = 8453) {
  return EvmStep{chain, std::move(calls)};
}

// Runs the check and boils the outcome down to one string: empty when the steps pass, otherwise
// the reason between the fixed opening and closing sentences. A case can then hold acceptance and
// refusal in the same field. An exception of another type isn't caught here and fails the test by
// itself.
std::string refusal(const std::vector<Step>& steps, const Place& from, const std::optional<Token>& token,
                    UInt128 asked, const std::string& who) {
  try {
    Relay::check(steps, from, token, asked, who);
  } catch (const WalletError& e) {
    // Non-fatal expectations are needed here, since GoogleTest's ASSERT macros return without a
    // value and can't be used in a function that returns a string.
    EXPECT_EQ(e.kind(), WalletError::Kind::blocked);
    const std::string prefix = "Relay returned a transaction that doesn't match this swap: ";
    const std::string suffix = ". Nothing was signed.";
    const std::string& text = e.description();
    EXPECT_TRUE(text.starts_with(prefix) && text.ends_with(suffix)) << text;
    return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  }
  return "";
}

// The cases come in pairs around a limit. Approvals and transfers draw on one total: 25 USDC
// approved plus 25 transferred is 50 and is refused, while two transfers of 12.5 pass. A spender
// has to be called after its approval, in the same step or a later one. Native value is summed
// over the calls as well, so 0.6 ETH twice is 1.2 against 1 asked.
TEST(RelayCheck, EvmCallsRunOnTheOriginAndMoveNoMoreThanAsked) {
  const Place base = Place::chain(Chain::base());
  const std::string me = user.checksummed();
  // Byte 4 is the first of the twelve padding bytes before the spender. With a 1 there the last 20
  // bytes still name the router, so a reader that looked at those alone would accept a malformed
  // word.
  Bytes paddedApprove = approve(amount).data;
  paddedApprove[4] = 1;
  // The lower sixteen bytes of the amount still read 25,000,000, but byte 36 is the top byte of
  // the word and adds 2^248. Cutting the word down to 128 bits would hide that.
  Bytes hugeApprove = approve(amount).data;
  hugeApprove[36] = 1;  // the amount's upper half
  const struct Case {
    const char* name;
    std::vector<Step> steps;
    Place from;
    // Empty means the origin's native coin is being sold; `asked` is then in wei and not in token
    // units.
    std::optional<Token> token;
    UInt128 asked;
    // Empty when the steps must pass. Otherwise it is the exact text, so a case refused for a
    // different fault than the one it was built with fails too.
    std::string reason;
  } cases[] = {
      {"approve the amount, then call the spender",
       {evm({approve(amount), deposit()})},
       base,
       usdc,
       amount,
       ""},
      {"approve one unit more",
       {evm({approve(amount + 1), deposit()})},
       base,
       usdc,
       amount,
       "it uses your USDC in a way a swap doesn't"},
      {"approve with a dirty address word",
       {evm({to(usdcContract, paddedApprove), deposit()})},
       base,
       usdc,
       amount,
       "it uses your USDC in a way a swap doesn't"},
      {"approve an amount beyond 128 bits",
       {evm({to(usdcContract, hugeApprove), deposit()})},
       base,
       usdc,
       amount,
       "it uses your USDC in a way a swap doesn't"},
      {"approve with trailing bytes",
       {evm({to(usdcContract,
                [] {
                  // Both argument words are intact and just the length is off, 69 bytes where an
                  // approve has 68. The lambda needs no capture because `amount` and `approve`
                  // live at namespace scope.
                  Bytes d = approve(amount).data;
                  d.push_back(0);
                  return d;
                }()),
             deposit()})},
       base,
       usdc,
       amount,
       "it uses your USDC in a way a swap doesn't"},
      {"the token's transferFrom",
       {evm({to(usdcContract, call("transferFrom(address,address,uint256)", user, 1))})},
       base,
       usdc,
       amount,
       "it uses your USDC in a way a swap doesn't"},
      {"a spender nobody calls",
       {evm({approve(amount, stranger), deposit()})},
       base,
       usdc,
       amount,
       "it lets an unknown address spend your USDC"},
      {"a spender called only before",
       {evm({deposit(), approve(amount)})},
       base,
       usdc,
       amount,
       "it lets an unknown address spend your USDC"},
      {"a spender called in a later step",
       {evm({approve(amount)}), evm({deposit()})},
       base,
       usdc,
       amount,
       ""},
      {"an approve carrying 1 wei",
       {evm({to(usdcContract, approve(amount).data, 1), deposit()})},
       base,
       usdc,
       amount,
       "it sends more than you asked"},
      {"a transfer of the amount to anyone",
       {evm({to(usdcContract, call("transfer(address,uint256)", stranger, amount))})},
       base,
       usdc,
       amount,
       ""},
      {"a transfer of one unit more",
       {evm({to(usdcContract, call("transfer(address,uint256)", stranger, amount + 1))})},
       base,
       usdc,
       amount,
       "it uses your USDC in a way a swap doesn't"},
      {"the amount transferred twice",
       {evm({to(usdcContract, call("transfer(address,uint256)", stranger, amount)),
             to(usdcContract, call("transfer(address,uint256)", stranger, amount))})},
       base,
       usdc,
       amount,
       "it sends more USDC than you asked"},
      {"the amount approved and transferred as well",
       {evm({approve(amount), deposit(),
             to(usdcContract, call("transfer(address,uint256)", stranger, amount))})},
       base,
       usdc,
       amount,
       "it sends more USDC than you asked"},
      {"the amount transferred in two halves",
       {evm({to(usdcContract, call("transfer(address,uint256)", stranger, amount / 2)),
             to(usdcContract, call("transfer(address,uint256)", stranger, amount - amount / 2))})},
       base,
       usdc,
       amount,
       ""},
      {"an approval reset to zero, then the amount",
       {evm({approve(0), approve(amount), deposit()})},
       base,
       usdc,
       amount,
       ""},
      {"transferFrom at another contract",
       {evm({to(router, call("transferFrom(address,address,uint256)", user, 1))})},
       base,
       usdc,
       amount,
       "it moves or unlocks tokens it shouldn't"},
      {"setApprovalForAll at another contract",
       {evm({to(router, call("setApprovalForAll(address,bool)", stranger, 1))})},
       base,
       std::nullopt,
       ether,
       "it moves or unlocks tokens it shouldn't"},
      {"three bytes of calldata", {evm({to(router, {0x23, 0xb8, 0x72})})}, base, usdc, amount, ""},
      {"a call to the user's own address",
       {evm({to(user, {}, 1)})},
       base,
       std::nullopt,
       ether,
       "it sends to your own address"},
      {"1 ETH in one call", {evm({deposit(ether)})}, base, std::nullopt, ether, ""},
      {"0.6 ETH twice",
       {evm({deposit(ether * 6 / 10), deposit(ether * 6 / 10)})},
       base,
       std::nullopt,
       ether,
       "it sends more than you asked"},
      {"value that wraps 128 bits",
       {evm({deposit(~UInt128{0}), deposit(2)})},
       base,
       std::nullopt,
       ether,
       "it sends more than you asked"},
      {"native value on a token origin",
       {evm({deposit(1)})},
       base,
       usdc,
       amount,
       "it sends more than you asked"},
      {"a step on Arbitrum from Base",
       {evm({deposit()}, 42161)},
       base,
       usdc,
       amount,
       "it runs on another network"},
      {"any step from a testnet",
       {evm({deposit()}, 84532)},
       Place::chain(Chain::baseSepolia()),
       std::nullopt,
       ether,
       "it runs on another network"},
      {"Hyperliquid as origin", {evm({deposit()}, 1337)}, Place::hyperliquid(), std::nullopt, ether, ""},
  };
  // The summing cases include one where the value wraps: 2^128 - 1 plus 2 comes to 1 in 128 bits,
  // far below 1 ETH, so a plain sum compared with the limit would let it through.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.steps, c.from, c.token, c.asked, me), c.reason);
  }
}

// Here `wallet` is the one who signs and pays, and `vault` is a foreign account: transfers may go
// to it, but a token account may not be closed into it.
const SolanaPublicKey wallet = key(0x11);
const SolanaPublicKey vault = key(0x22);
const SolanaPublicKey tokenAccount = key(0x33);
const SolanaPublicKey mint = key(0x44);

// Builds an instruction from literal bytes, for shapes the typed factories don't produce, such as
// cut-off data. The program id is dereferenced unchecked and so must be valid base58 for a 32-byte
// key.
SolanaInstruction raw(std::string_view program, Bytes data, std::vector<SolanaAccountMeta> accounts = {}) {
  return {*SolanaPublicKey::parse(program), std::move(accounts), std::move(data)};
}
constexpr std::string_view tokenProgram = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
// Accounts follow the token program's order for closing: the account to close, the wallet that
// receives its lamports, then the owner who signs. The second place is what the check has to
// compare with the user's wallet.
SolanaInstruction closeInto(const SolanaPublicKey& to) {
  return raw(tokenProgram, {9}, {{tokenAccount, false, true}, {to, false, true}, {wallet, true, false}});
}
Step solana(std::vector<SolanaInstruction> instructions) { return SolanaStep{std::move(instructions)}; }

// Lamports and token units have separate totals, each summed over the steps: 600,000,000 and
// 400,000,000 lamports in two steps make exactly 1 SOL and pass, one lamport more is refused. A
// coin that wasn't asked for has a limit of zero, so even one unit of it fails.
TEST(RelayCheck, SolanaInstructionsTouchOnlyWhatASwapNeeds) {
  const Place sol = Place::chain(Chain::solana());
  // A different token from `usdc` above, since each network has its own USDC entry with its own
  // address.
  const Token solUSDC = *Chain::solana().token("USDC");
  const UInt128 oneSOL = 1'000'000'000;
  const auto transfer = [](std::uint64_t lamports) {
    return SolanaInstruction::transfer(wallet, vault, lamports);
  };
  const auto tokenTransfer = [&](std::uint64_t units) {
    return SolanaInstruction::transferChecked(tokenAccount, mint, vault, wallet, units, 6);
  };
  // Kept as text because the expected reason is computed from it: the first four characters, an
  // ellipsis and the last four.
  const std::string unknown = key(0x99).description();
  // Goes beside a transfer in the first case, which must pass: a memo adds nothing to the totals
  // and doesn't make the step a foreign one.
  const auto memo = raw("MemoSq4gqABAXKb96qnH8TysNcWxMyWCqXgDLGmfcHr", {'r', 'e', 'q'});
  // Instruction data is written out by hand in some cases, with little-endian amounts. {3, 2, 0,
  // …} moves 2 units against 1 asked, and the bytes after 12 are seven where an amount takes
  // eight, so that transfer can't be read and is refused instead of being counted as 1.
  const struct Case {
    const char* name;
    std::vector<Step> steps;
    Place from;
    std::optional<Token> token;
    UInt128 asked;
    // Varies per case, unlike in the EVM test, because the last one passes an EVM address to show
    // that a Solana step needs a Solana wallet to belong to.
    std::string user;
    std::string reason;
  } cases[] = {
      {"1 SOL in two transfers",
       {solana({transfer(600'000'000), memo}), solana({transfer(400'000'000)})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       ""},
      {"one lamport more",
       {solana({transfer(600'000'000), transfer(400'000'001)})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       "it sends more SOL than you asked"},
      {"any token out of a SOL quote",
       {solana({transfer(1), tokenTransfer(1)})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       "it sends more funds than you asked"},
      {"a lamport out of a USDC quote",
       {solana({tokenTransfer(25'000'000), transfer(1)})},
       sol,
       solUSDC,
       25'000'000,
       wallet.description(),
       "it sends more SOL than you asked"},
      {"USDC to the amount",
       {solana({tokenTransfer(25'000'000), closeInto(wallet)})},
       sol,
       solUSDC,
       25'000'000,
       wallet.description(),
       ""},
      {"USDC one unit over",
       {solana({tokenTransfer(25'000'001)})},
       sol,
       solUSDC,
       25'000'000,
       wallet.description(),
       "it sends more USDC than you asked"},
      {"a plain token transfer counts too",
       {solana({raw(tokenProgram, {3, 2, 0, 0, 0, 0, 0, 0, 0})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it sends more USDC than you asked"},
      {"an unreadable transfer",
       {solana({raw(tokenProgram, {12, 1, 0, 0, 0, 0, 0, 0})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it has a token transfer Brisel can't read"},
      {"closing into another wallet",
       {solana({closeInto(vault)})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it closes a token account into another wallet"},
      {"closing with one account",
       {solana({raw(tokenProgram, {9}, {{tokenAccount, false, true}})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it closes a token account into another wallet"},
      {"a token approval",
       {solana({raw(tokenProgram, {4, 1, 0, 0, 0, 0, 0, 0, 0})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it changes a token account in a way a swap doesn't"},
      {"token data missing",
       {solana({raw(tokenProgram, {})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it changes a token account in a way a swap doesn't"},
      {"sync native",
       {solana({raw("TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb", {17})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       ""},
      {"token account recovery",
       {solana({raw("ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL", {2})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       "it changes a token account in a way a swap doesn't"},
      {"token account created",
       {solana({raw("ATokenGPvbdGVxr1b2hvZbsiqW5xWH25efTNsLJA8knL", {1})})},
       sol,
       solUSDC,
       1,
       wallet.description(),
       ""},
      {"System assign",
       {solana({raw("11111111111111111111111111111111", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       "it does more than a transfer with your SOL"},
      {"a transfer without its amount",
       {solana({raw("11111111111111111111111111111111", {2, 0, 0, 0, 1})})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       "it does more than a transfer with your SOL"},
      {"an unknown program",
       {solana({raw(unknown, {1})})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       "it calls a program a swap doesn't use (" + unknown.substr(0, 4) + "\u2026" +
           unknown.substr(unknown.size() - 4) + ")"},
      {"their own compute budget",
       {solana({SolanaInstruction::setComputeUnitPrice(1'000'000'000), transfer(1)})},
       sol,
       std::nullopt,
       oneSOL,
       wallet.description(),
       ""},
      {"a Solana step from Base",
       {solana({transfer(1)})},
       Place::chain(Chain::base()),
       std::nullopt,
       oneSOL,
       wallet.description(),
       "it runs on another network"},
      {"a Solana step for an EVM user",
       {solana({transfer(1)})},
       sol,
       std::nullopt,
       oneSOL,
       user.checksummed(),
       "it isn't for your Solana wallet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.steps, c.from, c.token, c.asked, c.user), c.reason);
  }
}

// `arg` counts words after the selector, so index 1 is bytes 36 to 67. It gives a number when the
// whole word is there and its upper sixteen bytes are zero, and nothing otherwise.
TEST(RelayCheck, ArgumentWordsMustFitIn128Bits) {
  const Bytes data = call("approve(address,uint256)", router, 77);
  EXPECT_EQ(Relay::arg(data, 1), UInt128{77});
  // One byte is cut from the end, leaving 67. A word that is partly there must give nothing, not a
  // number padded with zeros.
  EXPECT_EQ(Relay::arg(Bytes(data.begin(), data.end() - 1), 1), std::nullopt);
  // Two words end at byte 68, which is exactly where index 2 would begin.
  EXPECT_FALSE(Relay::arg(data, 2));
  Bytes high = data;
  high[36] = 1;
  EXPECT_FALSE(Relay::arg(high, 1));
  // An address word has address bytes in its upper half.
  EXPECT_FALSE(Relay::arg(data, 0));
}

}  // namespace
}  // namespace brisel::wallet
