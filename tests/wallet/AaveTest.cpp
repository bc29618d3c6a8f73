// Aave V3 without sending: the pools and tokens, the reserve answer read as ethers' ABI coder lays it
// out, the yield of a rate, the calls of a deposit and a withdrawal, and every wallet's positions read
// through the wallet service from local nodes, one chain healthy, one failing part-way, one whose
// reserve read fails.

#include "RpcTestSupport.h"

#include "platform/Hex.h"
#include "support/ManualExecutor.h"
#include "support/NodePeer.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/defi/WalletCalls.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/ERC20.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Returns the text of a thrown std::exception, or "(no error)" when f returns normally, so a check
// against an expected message also fails visibly when nothing was thrown.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Keeps the order of the tokens, so comparing the result checks their order as well as which ones
// are listed.
std::vector<std::string> symbols(const std::vector<Token>& tokens) {
  std::vector<std::string> out;
  for (const auto& t : tokens) out.push_back(t.symbol);
  return out;
}

// Joins the parts in argument order with nothing between them, as calldata is built: a 4-byte
// selector, then 32-byte words.
platform::Bytes concat(std::initializer_list<platform::Bytes> parts) {
  platform::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(AaveMarkets, PoolsAndTokensPerChain) {
  // A chain without a pool has nullopt here and must list no tokens either.
  struct Case {
    const Chain* chain;
    std::optional<std::string> pool;
    std::vector<std::string> tokens;
  };
  const std::vector<Case> cases{
      {&Chain::ethereum(), "0x87870Bca3F3fD6335C3F4ce8392D69350B4fA4E2", {"USDC", "USDT"}},
      {&Chain::base(), "0xA238Dd80C259a72e81d7e4664a9801593F98d1c5", {"USDC"}},
      {&Chain::arbitrum(), "0x794a61358D6845594F94dc1DB02A252b5b4814aD", {"USDC", "USDT0"}},
      {&Chain::polygon(), std::nullopt, {}},
      {&Chain::bnb(), std::nullopt, {}},
      {&Chain::sepolia(), std::nullopt, {}},
      {&Chain::baseSepolia(), std::nullopt, {}},
      {&Chain::arbitrumSepolia(), std::nullopt, {}},
      {&Chain::solana(), std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const auto pool = AaveV3::pool(*c.chain);
    // Compared as checksummed text rather than as addresses, so the letter case is checked too and
    // a mismatch prints readably.
    EXPECT_EQ(pool ? std::optional(pool->checksummed()) : std::nullopt, c.pool) << c.chain->id;
    EXPECT_EQ(symbols(AaveV3::tokens(*c.chain)), c.tokens) << c.chain->id;
  }
}

TEST(AaveMarkets, ReserveAnswerReadAsEthersLaysItOut) {
  const std::string aToken = "0x4e65fE4DbA92790696d040ac24Aa414708F5c0AB";
  const std::string max128 = "340282366920938463463374607431768211455";
  // Rates are fractions scaled by 10^27: 5 x 10^16 times 10^9 is 5 x 10^25, which is 0.05 or 5 %.
  // The factors are multiplied as UInt128 because the product doesn't fit in 64 bits. Zero and the
  // largest 128-bit value are the two ends of the range.
  const std::vector<UInt128> rates{0, UInt128(50'000'000'000'000'000) * 1'000'000'000,
                                   UInt128(31'234'567'890'123'456) * 1'000'000'000, ~UInt128(0)};
  json input = json::array();
  for (const UInt128 rate : rates) {
    // Every other field at its largest, so that a word read one off shows.
    input.push_back({"115792089237316195423570985008687907853269984665640564039457584007913129639935", max128,
                     decimalString(rate), max128, max128, max128, "1099511627775", "65535", aToken,
                     "0xFFfFfFffFFfffFFfFFfFFFFFffFFFffffFfFFFfF",
                     "0xFFfFfFffFFfffFFfFFfFFFFFffFFFffffFfFFFfF",
                     "0xFFfFfFffFFfffFFfFFfFFFFFffFFFffffFfFFFfF", max128, max128, max128});
  }
  // The script gets one row of fields per rate and answers one object per row, in the same order,
  // with the encoded bytes as "hex" and the "aToken" and "rate" to compare with. The numbers
  // travel as decimal strings, since they are too large for a JSON number to hold exactly.
  const json peer = brisel::test::runNodePeer("aave-crosscheck.mjs", input);
  ASSERT_EQ(peer.size(), rates.size());
  for (std::size_t i = 0; i < rates.size(); ++i) {
    const auto bytes = *platform::hexDecode(peer[i]["hex"].get<std::string>(), platform::HexPrefix::optional);
    // All fifteen fields are of fixed size, so each takes one 32-byte word and the answer is 480
    // bytes with no offsets in it.
    ASSERT_EQ(bytes.size(), 15u * 32);
    const auto reserve = AaveV3::decodeReserve(bytes);
    ASSERT_TRUE(reserve) << decimalString(rates[i]);
    EXPECT_EQ(reserve->aToken.checksummed(), peer[i]["aToken"]);
    EXPECT_EQ(peer[i]["rate"], decimalString(rates[i]));
    // Exact equality of doubles is fine here: both sides come from the same apy function, so the
    // check is only whether decodeReserve took the rate from the right word.
    EXPECT_EQ(reserve->supplyAPY, AaveV3::apy(rates[i])) << decimalString(rates[i]);
  }
}

TEST(AaveMarkets, ReserveLengthsAndWords) {
  const EVMAddress aToken = *EVMAddress::parse("0x4e65fE4DbA92790696d040ac24Aa414708F5c0AB");
  platform::Bytes rate(32, 0xAB);  // the upper half of the word is ignored
  const UInt128 low = uint128FromBigEndianWord(rate);
  // Only the words that decodeReserve needs have meaningful content: two filler words (bytes
  // 0-63), the rate (64-95), five filler words (96-255) and the aToken (256-287). That makes nine
  // words, 288 bytes, the shortest answer accepted.
  const platform::Bytes nine =
      concat({platform::Bytes(64, 0x11), rate, platform::Bytes(5 * 32, 0x22), addressWord(aToken)});
  ASSERT_EQ(nine.size(), 288u);
  EXPECT_EQ(AaveV3::decodeReserve(nine), (AaveV3::Reserve{aToken, AaveV3::apy(low)}));
  // One byte short of the ninth word, the aToken would be cut off, so the whole answer is refused
  // rather than read in part.
  EXPECT_EQ(AaveV3::decodeReserve(std::span(nine).first(287)), std::nullopt);
  EXPECT_EQ(AaveV3::decodeReserve(platform::Bytes{}), std::nullopt);
  platform::Bytes noReserve = nine;
  // Bytes 256 to 287 are the aToken's word. A zero aToken means that the pool has no such reserve,
  // even though the length is right and the rate is not zero.
  std::fill(noReserve.begin() + 256, noReserve.end(), 0);
  EXPECT_EQ(AaveV3::decodeReserve(noReserve), std::nullopt);

  EXPECT_EQ(AaveV3::apy(0), 0.0);
  // Compounding lifts a 5 % yearly rate slightly: e^0.05 - 1 is about 0.05127.
  EXPECT_NEAR(AaveV3::apy(UInt128(50'000'000'000'000'000) * 1'000'000'000), 0.05127, 0.00001);

  struct Word {
    platform::Bytes bytes;
    UInt128 value;
  };
  const UInt128 max = ~UInt128(0);
  // The number is taken from the last 16 bytes, whatever the length: 32 bytes of 0xFF give the
  // 128-bit maximum, no bytes give 0, the two bytes 01 00 give 256, and in the 48-byte input the
  // leading 0x7F bytes are dropped, which leaves 5.
  for (const Word& w : std::vector<Word>{{platform::Bytes(32, 0xFF), max},
                                         {platform::Bytes{}, 0},
                                         {platform::Bytes{0x01, 0x00}, 256},
                                         {concat({platform::Bytes(16, 0x7F), word256(5)}), 5}}) {
    EXPECT_EQ(uint128FromBigEndianWord(w.bytes), w.value);
  }
}

TEST(AaveCalls, DepositAndWithdrawCalldata) {
  const Token usdc = *Chain::base().token("USDC");
  const EVMAddress token = *EVMAddress::parse(usdc.address);
  const EVMAddress owner = *EVMAddress::parse("0x9858EfFD232B4033E47d90003D41EC34EcaEda94");
  const EVMAddress pool = *AaveV3::pool(Chain::base());
  // USDC has six decimals, so this is the 1.5 USDC named in the call texts below.
  const UInt128 amount = 1'500'000;
  // The approval is sent to the token contract but names the pool as spender, because the pool is
  // what pulls the tokens during the deposit.
  const platform::Bytes approve =
      concat({ERC20::selector("approve(address,uint256)"), addressWord(pool), word256(amount)});
  // Four words follow the selector: token, amount, the account credited with the deposit, and a
  // zero referral code. The uint16 code still fills a whole word.
  const platform::Bytes supply =
      concat({ERC20::selector("supply(address,uint256,address,uint16)"), addressWord(token), word256(amount),
              addressWord(owner), platform::Bytes(32, 0)});
  const ContractCall approveCall{token, approve, 0, "Allow Aave to use 1.5 USDC"};
  const ContractCall supplyCall{pool, supply, 0, "Deposit 1.5 USDC into Aave"};

  struct Case {
    UInt128 allowance;
    std::vector<ContractCall> calls;
  };
  // The allowance decides whether an approval is needed. With 1,499,999 allowed, one unit too few,
  // the approval comes first and is for the full amount, not for the missing unit; with exactly
  // 1,500,000 the deposit goes alone. The order matters, since the deposit can't pull tokens
  // before they are approved.
  for (const Case& c : std::vector<Case>{{0, {approveCall, supplyCall}},
                                         {amount - 1, {approveCall, supplyCall}},
                                         {amount, {supplyCall}},
                                         {~UInt128(0), {supplyCall}}}) {
    EXPECT_EQ(AaveV3::supplyCalls(usdc, amount, owner, pool, c.allowance), c.calls)
        << decimalString(c.allowance);
  }

  const platform::Bytes withdrawHead =
      concat({ERC20::selector("withdraw(address,uint256,address)"), addressWord(token)});
  // No amount means everything: the amount word is the largest uint256, which Aave takes as the
  // whole balance, so interest that accrues before the transaction lands is withdrawn too.
  EXPECT_EQ(AaveV3::withdrawCall(usdc, std::nullopt, owner, pool),
            (ContractCall{pool, concat({withdrawHead, platform::Bytes(32, 0xFF), addressWord(owner)}), 0,
                          "Withdraw all USDC from Aave"}));
  EXPECT_EQ(AaveV3::withdrawCall(usdc, amount, owner, pool),
            (ContractCall{pool, concat({withdrawHead, word256(amount), addressWord(owner)}), 0,
                          "Withdraw 1.5 USDC from Aave"}));
}

// A chain's node for the positions read: getReserveData of the pool answers a reserve whose aToken
// is `aToken(token)`; balanceOf of an aToken answers `balance(aToken, owner)`; either may fail.
class AaveNode {
 public:
  // An empty optional from either function is answered as a reverted call. Both functions must be
  // set, since calling an empty std::function throws. The tests fill this struct by position, so
  // the order of the fields matters.
  struct Rules {
    std::function<std::optional<test::ScriptedAnswer>(const EVMAddress& token)> reserve;
    std::function<std::optional<test::ScriptedAnswer>(const EVMAddress& aToken, const EVMAddress& owner)>
        balance;
    std::uint64_t chainId = 1;
    // When false, eth_chainId gets HTTP 503 while eth_call still answers by the rules, which sets
    // a dead node apart from one that merely has no reserve.
    bool chainIdAnswers = true;
  };
  explicit AaveNode(Rules rules) : rules_(std::move(rules)) {
    // The handler captures this, so an AaveNode has to stay where it was built; the tests keep
    // each one as a local variable and pass it by reference.
    node_.respondWith([this](const JSON& request) -> test::ScriptedAnswer {
      const std::string method = request["method"];
      if (method == "eth_chainId") {
        if (!rules_.chainIdAnswers) return {503, "down", {}};
        return test::FakeNode::result(quantityText(rules_.chainId));
      }
      if (method != "eth_call") return test::FakeNode::error(-32601, "no such method");
      const auto data = *platform::hexDecode(request["params"][0]["data"].get<std::string>(),
                                             platform::HexPrefix::optional);
      // Reads an address argument from the calldata: skip the 4-byte selector and the earlier
      // words, then the 12 padding bytes. For word 0 that is bytes 16 to 35.
      const auto wordAddress = [&](std::size_t word) {
        return EVMAddress(std::span(data).subspan(4 + 32 * word + 12, 20));
      };
      const platform::Bytes selector(data.begin(), data.begin() + 4);
      std::optional<test::ScriptedAnswer> answer;
      if (selector == ERC20::selector("getReserveData(address)")) answer = rules_.reserve(wordAddress(0));
      if (selector == ERC20::selector("balanceOf(address)")) {
        // For balanceOf the contract being called is itself the aToken, so it comes from "to",
        // while the owner is the call's only argument.
        answer =
            rules_.balance(*EVMAddress::parse(request["params"][0]["to"].get<std::string>()), wordAddress(0));
      }
      // A selector that matches neither function also ends here, so an unexpected contract call
      // shows up as a revert instead of a made-up value.
      return answer ? *answer : test::FakeNode::error(3, "execution reverted");
    });
  }
  std::string url() const { return node_.url(); }
  std::size_t requests() const { return node_.requests().size(); }

  // A reserve answer with `aToken` and a 5 % rate.
  static test::ScriptedAnswer reserveOf(const EVMAddress& aToken) {
    // Fifteen zero words, of which two are then filled in: the rate at byte 64 (word 2) and the
    // aToken at byte 256 (word 8), the same places as in ReserveLengthsAndWords.
    platform::Bytes words(15 * 32, 0);
    const auto rate = word256(UInt128(50'000'000'000'000'000) * 1'000'000'000);
    std::copy(rate.begin(), rate.end(), words.begin() + 64);
    const auto a = addressWord(aToken);
    std::copy(a.begin(), a.end(), words.begin() + 256);
    return test::FakeNode::result(platform::hexEncode0x(words));
  }
  static test::ScriptedAnswer amount(UInt128 value) {
    return test::FakeNode::result(platform::hexEncode0x(word256(value)));
  }

 private:
  // Declared before node_, so it exists before the node's handler can use it and is destroyed
  // after the node.
  Rules rules_;
  test::FakeNode node_;
};

// Sets the first three bytes and leaves the rest zero, which gives short, distinct addresses that
// are easy to tell apart in a failure message.
EVMAddress addressOf(std::uint8_t byte) { return EVMAddress(EVMAddress::Bytes20{byte, byte, byte}); }

class AavePositionsRead : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults_ = std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
    vault_ = std::make_shared<KeyVault>(std::make_shared<support::MemoryStore>());
    service_ = std::make_unique<WalletService>(
        executor_, vault_, std::make_shared<AddressBook>(defaults_), std::make_shared<SpendLimit>(defaults_),
        std::make_shared<SendLog>(defaults_), defaults_, test::testTransport());
    calls_ = std::make_unique<WalletCalls>(*service_, executor_);
    // These records are made by hand and never put in the vault: the positions are read for the
    // list passed in, and only the addresses matter.
    for (int i = 0; i < 3; ++i) {
      WalletRecord record;
      record.id = platform::Uuid::random();
      record.name = "W" + std::to_string(i);
      record.evmAddress = addressOf(static_cast<std::uint8_t>(0xA0 + i)).checksummed();
      wallets_.push_back(record);
    }
    wallets_[2].evmAddress = "";  // no address: contributes nothing and stops nothing
  }
  void TearDown() override {
    // The calls object was built on a reference to the service, so it goes first.
    calls_.reset();
    service_.reset();
  }

  // Turns the callback interface into a plain call. The jobs run when this thread drains the
  // executor, so the loop alternates between waiting for a job and draining until the callback has
  // set finished. The locals captured by reference stay alive because the function doesn't return
  // before that.
  AavePositions read(const std::vector<Chain>& chains) {
    bool finished = false;
    AavePositions out;
    calls_->aavePositions(
        wallets_,
        [&](WalletService::Outcome<AavePositions>& outcome) {
          out = outcome.get();
          finished = true;
        },
        chains);
    while (!finished) {
      EXPECT_TRUE(executor_.waitForJob(std::chrono::seconds(60)));
      executor_.drain();
    }
    return out;
  }
  // Redirects a copy of the chain to the local node. Everything but the rpc address is kept, so
  // the pool and tokens are still those of the real chain.
  static Chain at(const Chain& chain, const AaveNode& node) {
    Chain copy = chain;
    copy.rpc = node.url();
    return copy;
  }

  brisel::test::TempHome home_;
  support::ManualExecutor executor_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<KeyVault> vault_;
  std::unique_ptr<WalletService> service_;
  std::unique_ptr<WalletCalls> calls_;
  std::vector<WalletRecord> wallets_;
};

TEST_F(AavePositionsRead, AcrossWalletsWithFailingChainsFlagged) {
  const Token baseUSDC = *Chain::base().token("USDC");
  const Token ethUSDC = *Chain::ethereum().token("USDC");
  const Token ethUSDT = *Chain::ethereum().token("USDT");
  // The aToken of each reserve is named after its token's first address byte.
  const auto aTokenOf = [](const EVMAddress& token) { return addressOf(token.bytes()[0]); };
  const auto w = [&](int i) { return *EVMAddress::parse(wallets_[static_cast<std::size_t>(i)].evmAddress); };

  // Base: the first wallet holds 1.5 USDC, the second nothing.
  AaveNode base({[&](const EVMAddress& t) { return AaveNode::reserveOf(aTokenOf(t)); },
                 [&](const EVMAddress&, const EVMAddress& owner) {
                   // A zero balance is a successful read that yields no position, so the second
                   // wallet is absent from the Base results and Base isn't flagged.
                   return AaveNode::amount(owner == w(0) ? 1'500'000 : 0);
                 }});
  // Ethereum: USDC's balance read fails for the second wallet, which drops that job's positions for
  // every wallet; USDT's job stands.
  const EVMAddress ethUSDCaToken = aTokenOf(*EVMAddress::parse(ethUSDC.address));
  AaveNode ethereum(
      {[&](const EVMAddress& t) { return AaveNode::reserveOf(aTokenOf(t)); },
       [&](const EVMAddress& aToken, const EVMAddress& owner) -> std::optional<test::ScriptedAnswer> {
         if (aToken == ethUSDCaToken) {
           if (owner == w(1)) return test::ScriptedAnswer{500, "busy", {}};
           // The first wallet's 9 USDC is read successfully but must not appear in the expected
           // positions, because the job it belongs to failed for the second wallet.
           return AaveNode::amount(9'000'000);
         }
         return AaveNode::amount(owner == w(0) ? 2'000'000 : 3'000'000);
       }});
  // Arbitrum: the reserve read itself fails while the node answers "eth_chainId". Nothing can be said
  // about the deposits there, so the chain is failed rather than counted as holding none.
  AaveNode arbitrum({[](const EVMAddress&) { return test::FakeNode::error(-32000, "header not found"); },
                     [](const EVMAddress&, const EVMAddress&) { return AaveNode::amount(1); }});

  // BNB and Polygon have no pool, so they are left as they are; they must show up neither among
  // the positions nor among the failed chains.
  const std::vector<Chain> chains{at(Chain::ethereum(), ethereum), at(Chain::base(), base), Chain::bnb(),
                                  at(Chain::arbitrum(), arbitrum), Chain::polygon()};
  const AavePositions result = read(chains);

  const double apy = AaveV3::apy(UInt128(50'000'000'000'000'000) * 1'000'000'000);
  // The order is part of the check: positions are grouped by wallet, and the first wallet's Base
  // position precedes its Ethereum one although Ethereum was passed first.
  const std::vector<AavePosition> expected{
      {wallets_[0].id, Chain::base(), baseUSDC, 1'500'000, apy},
      {wallets_[0].id, Chain::ethereum(), ethUSDT, 2'000'000, apy},
      {wallets_[1].id, Chain::ethereum(), ethUSDT, 3'000'000, apy},
  };
  EXPECT_EQ(result.positions, expected);
  std::vector<std::string> failed;
  for (const auto& c : result.failed) failed.push_back(c.id);
  // Ethereum is listed here and also has positions above: a chain can be flagged as incomplete and
  // still contribute the jobs that succeeded.
  EXPECT_EQ(failed, (std::vector<std::string>{"ethereum", "arbitrum"}));
  EXPECT_EQ(result.positions[0].id(), wallets_[0].id.uuidString() + ":base:USDC");
  EXPECT_EQ(result.positions[0].text(), "1.5");
}

TEST_F(AavePositionsRead, AMissingReserveIsNothingOnAHealthyNodeAndFailedOnADeadOne) {
  struct Case {
    std::string name;
    bool chainIdAnswers;
    std::vector<std::string> failed;
  };
  for (const Case& c : std::vector<Case>{{"healthy node", true, {}}, {"dead node", false, {"base"}}}) {
    // "0x" is an empty answer, which decodes to no reserve. Both cases get it, so eth_chainId
    // alone decides between a chain with nothing deposited and a failed one. 8453 is Base's chain
    // id.
    AaveNode node({[](const EVMAddress&) { return test::FakeNode::result("0x"); },
                   [](const EVMAddress&, const EVMAddress&) { return AaveNode::amount(1); }, 8453,
                   c.chainIdAnswers});
    const AavePositions result = read({at(Chain::base(), node)});
    EXPECT_TRUE(result.positions.empty()) << c.name;
    std::vector<std::string> failed;
    for (const auto& chain : result.failed) failed.push_back(chain.id);
    EXPECT_EQ(failed, c.failed) << c.name;
  }

  // No wallet with an address: nothing is asked.
  AaveNode untouched({[](const EVMAddress&) { return test::FakeNode::result("0x"); },
                      [](const EVMAddress&, const EVMAddress&) { return AaveNode::amount(1); }});
  // Leaves only the wallet whose address is empty.
  wallets_ = {wallets_[2]};
  const AavePositions none = read({at(Chain::base(), untouched)});
  EXPECT_TRUE(none.positions.empty());
  EXPECT_TRUE(none.failed.empty());
  // Not even eth_chainId is asked, so the chain can't end up flagged as failed for wallets that
  // have nothing to read.
  EXPECT_EQ(untouched.requests(), 0u);
}

TEST_F(AavePositionsRead, WithdrawCallForAWallet) {
  auto record = vault_->create("Saver", 12);
  // The wallet was created directly in the vault, so the service reloads before the call looks it
  // up by id.
  service_->reload();
  const Token usdc = *Chain::base().token("USDC");
  const ContractCall call = calls_->aaveWithdrawCall(record.id, Chain::base(), usdc, std::nullopt);
  EXPECT_EQ(call, AaveV3::withdrawCall(usdc, std::nullopt, *EVMAddress::parse(record.evmAddress),
                                       *AaveV3::pool(Chain::base())));
  // Both refusals are exceptions whose text is checked word for word: first an id that no wallet
  // has, then a known wallet on a chain without a pool.
  EXPECT_EQ(failure([&] { calls_->aaveWithdrawCall(platform::Uuid::random(), Chain::base(), usdc, 1); }),
            "That wallet is gone.");
  EXPECT_EQ(failure([&] { calls_->aaveWithdrawCall(record.id, Chain::polygon(), usdc, 1); }),
            "Brisel doesn't use Aave on Polygon.");
}

}  // namespace
}  // namespace brisel::wallet
