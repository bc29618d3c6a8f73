/*
 * Checks the value rules behind the wallet screens: how records get their ids, how holdings add up
 * into token groups and gas tanks, how long a saved address is held, and which typed text counts
 * as an address. Holdings are built by one helper and passed to the grouping and gas tank
 * functions, which return new lists that the tests compare with literal results. Typed text is
 * judged twice, once for the kind it suggests and once for whether a given chain takes it. The
 * tests share no state and use fixed dates, so they can run in any order.
 */
#include "app/wallets/ChainRules.h"
#include "app/wallets/GasTank.h"
#include "app/wallets/Holding.h"
#include "app/wallets/SavedAddress.h"
#include "app/wallets/TokenGroup.h"
#include "app/wallets/WalletAccount.h"

#include "wallet/solana/SolanaPublicKey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

using wallet::Chain;
using wallet::ChainKind;

// The numeric amount is parsed from the exact text, so the two agree in every test. Leaving out
// the price makes a holding of unknown value, which the group and gas tank tests treat
// differently.
Holding holding(const std::string& wallet, const Chain& chain, const std::string& symbol,
                const std::string& exact, std::optional<double> price = std::nullopt) {
  Holding h{wallet, chain,       symbol, symbol + " token", exact, numberFromDecimalText(exact),
            price,  std::nullopt};
  return h;
}

TEST(WalletAccount, IdShortAddressAndCustody) {
  wallet::WalletRecord record;
  platform::Uuid::Bytes bytes{};
  // Sixteen different bytes, A0 to AF, so a swapped or dropped byte shows up in the id, which is
  // expected in upper case with dashes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
  record.id = platform::Uuid(bytes);
  record.evmAddress = "0x9858EfFD232B4033E47d90003D41EC34EcaEda94";
  const WalletAccount account{record};
  EXPECT_EQ(account.id(), "A0A1A2A3-A4A5-A6A7-A8A9-AAABACADAEAF");
  // The first six characters, an ellipsis and the last four, with the letter case of the address
  // kept.
  EXPECT_EQ(account.shortAddress(), "0x9858\u2026da94");
  EXPECT_EQ(rawValue(WalletAccount::Custody::local), "local");
  EXPECT_EQ(rawValue(WalletAccount::Custody::privy), "privy");
  EXPECT_EQ(custodyFromRawValue("privy"), WalletAccount::Custody::privy);
  // Raw values match by exact case, and an unknown one gives no custody instead of a default.
  EXPECT_EQ(custodyFromRawValue("Local"), std::nullopt);
  // Equality takes in the record's name, so a rename alone makes two accounts differ although
  // their id is the same.
  WalletAccount renamed = account;
  renamed.record.name = "Savings";
  EXPECT_NE(renamed, account);
}

// The id joins wallet, chain id and symbol. Changing just the wallet or just the chain must change
// it, or equal balances would collide.
TEST(Holding, IdsAndAmounts) {
  const auto a = holding("W1", Chain::base(), "ETH", "1.5");
  const auto b = holding("W2", Chain::base(), "ETH", "1.5");
  const auto c = holding("W1", Chain::ethereum(), "ETH", "1.5");
  EXPECT_EQ(a.id(), "W1-base-ETH");
  EXPECT_EQ(b.id(), "W2-base-ETH");
  EXPECT_EQ(c.id(), "W1-ethereum-ETH");
  // The raw integer is scaled by its decimals: 1234567 with 6 decimals becomes the text 1.234567.
  const auto made = Holding::of("W1", Chain::base(), "USDC", "USD Coin", 1234567, 6);
  EXPECT_EQ(made.exact, "1.234567");
  EXPECT_DOUBLE_EQ(made.amount, 1.234567);
  EXPECT_EQ(numberFromDecimalText("12.5"), 12.5);
  // Text that isn't a plain unsigned decimal reads as 0. A decimal comma is not cut down to 1, and
  // a minus sign does not give a negative balance.
  EXPECT_EQ(numberFromDecimalText("1,5"), 0);
  EXPECT_EQ(numberFromDecimalText("-1"), 0);
  EXPECT_EQ(numberFromDecimalText(""), 0);
}

TEST(TokenGroup, GroupsSortsAndNamesItsNetworks) {
  const std::vector<Holding> holdings{
      holding("W1", Chain::base(), "USDC", "10", 1.0),
      holding("W1", Chain::ethereum(), "USDC", "5", 1.0),
      holding("W1", Chain::sepolia(), "ETH", "3", 3000.0),
      holding("W1", Chain::base(), "ETH", "0.001", 3000.0),
      holding("W1", Chain::base(), "ZRO", "100"),
      holding("W1", Chain::base(), "ABC", "100"),
      holding("W1", Chain::baseSepolia(), "USDC", "7"),
  };
  // The 3 test ETH are priced at 9000 dollars in all, yet they sort below the unpriced ABC and
  // ZRO, because the network type is compared before the value. ABC and ZRO both count as 0
  // dollars, so the symbol decides between them.
  const auto groups = TokenGroup::group(holdings);
  std::vector<std::string> ids;
  for (const auto& g : groups) ids.push_back(g.id());
  // Main networks first, by dollar value, then by symbol; test networks after.
  EXPECT_EQ(ids, (std::vector<std::string>{"USDC", "ETH", "ABC", "ZRO", "ETH-test", "USDC-test"}));
  // 10 on Base plus 5 on Ethereum at 1 dollar each; the ETH group is 0.001 × 3000 = 3.
  EXPECT_DOUBLE_EQ(groups[0].usd(), 15);
  EXPECT_DOUBLE_EQ(groups[1].usd(), 3);
  EXPECT_EQ(groups[2].usd(), 0);  // no prices
  EXPECT_EQ(groups[0].parts.size(), 2u);
  EXPECT_EQ(groups[0].parts[0].chain.id, "base");  // parts keep the holdings' order
  std::vector<std::string> chains;
  for (const auto& c : groups[0].chains()) chains.push_back(c.id);
  EXPECT_EQ(chains, (std::vector<std::string>{"ethereum", "base"}));  // table order
  EXPECT_EQ(TokenGroup{}.usd(), 0);

  // Grouping for a single chain appends that chain's id to the group id, so USDC becomes USDCbase
  // and can't be confused with the group across networks. A test network keeps its own suffix
  // before it.
  const auto limited = TokenGroup::group({holdings[0]}, Chain::base());
  ASSERT_EQ(limited.size(), 1u);
  EXPECT_EQ(limited[0].id(), "USDCbase");
  const auto testLimited = TokenGroup::group({holdings[6]}, Chain::baseSepolia());
  EXPECT_EQ(testLimited[0].id(), "USDC-testbase-sepolia");
}

TEST(GasTank, OnePerNetworkInTableOrder) {
  const std::vector<Holding> holdings{
      holding("W1", Chain::ethereum(), "ETH", "1", 3000.0),
      holding("W2", Chain::ethereum(), "ETH", "2", 3000.0),
      holding("W1", Chain::base(), "ETH", "0.5", 3000.0),
      holding("W2", Chain::base(), "ETH", "0.5"),        // no price
      holding("W1", Chain::base(), "USDC", "100", 1.0),  // not the native coin
  };
  // Every chain in the table gets a tank, in table order, even when no holding belongs to it.
  const auto all = GasTank::tanks(holdings);
  ASSERT_EQ(all.size(), Chain::all().size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].id(), Chain::all()[i].id);
  // Throws on a missing id, so a lost tank fails the test instead of passing as an empty one.
  const auto tank = [](const std::vector<GasTank>& tanks, const std::string& id) {
    for (const auto& t : tanks)
      if (t.id() == id) return t;
    throw std::runtime_error("no tank " + id);
  };
  EXPECT_DOUBLE_EQ(tank(all, "ethereum").amount, 3);
  // Both wallets are summed: 1 × 3000 + 2 × 3000.
  EXPECT_EQ(tank(all, "ethereum").usd, 9000.0);
  EXPECT_DOUBLE_EQ(tank(all, "base").amount, 1);
  EXPECT_EQ(tank(all, "base").usd, std::nullopt);  // one holding lacks a price
  EXPECT_EQ(tank(all, "solana").amount, 0);
  EXPECT_EQ(tank(all, "solana").usd, std::nullopt);  // no holding at all

  // With a wallet given, W2's unpriced ETH no longer counts, so Base has a dollar value again: 0.5
  // × 3000 = 1500. The 100 USDC stay out of it.
  const auto one = GasTank::tanks(holdings, "W1");
  EXPECT_DOUBLE_EQ(tank(one, "ethereum").amount, 1);
  EXPECT_EQ(tank(one, "base").usd, 1500.0);
}

TEST(SavedAddress, HoldOnAnInjectedClock) {
  const platform::Date saved = platform::Date::fromUnix(1'750'000'000);
  SavedAddress address{"Ana", "0x9858EfFD232B4033E47d90003D41EC34EcaEda94", ChainKind::evm, saved, 0};
  // The id is the kind followed by the address, with its letter case unchanged.
  EXPECT_EQ(address.id(), "evm0x9858EfFD232B4033E47d90003D41EC34EcaEda94");
  struct Case {
    std::int64_t payments;
    std::optional<platform::Date> added;
    double secondsLater;
    bool hold;
  };
  // The hold lasts 86400 seconds, one day, and the end is exclusive: 86399.999 seconds is still
  // held, 86400 is not.
  const std::vector<Case> cases{
      {0, saved, 0, true},          {0, saved, 86399, true},  {0, saved, 86399.999, true},
      {0, saved, 86400, false},     {0, saved, 90000, false}, {1, saved, 10, false},  // paid once: never held
      {0, std::nullopt, 10, false},  // no saved date: never held
      {0, saved, -3600, true},       // saved "in the future": the clock was moved back
  };
  // One address is reused for all rows, so both fields are set each time; otherwise a row would
  // inherit the payments or date of the row before.
  for (const auto& c : cases) {
    address.payments = c.payments;
    address.added = c.added;
    EXPECT_EQ(address.hold(saved.adding(c.secondsLater)), c.hold) << c.secondsLater << " s, " << c.payments;
  }
}

TEST(SavedAddress, FromTheBookKeepsLabelledEntriesInOrder) {
  using Entry = wallet::AddressBook::Entry;
  const platform::Date when = platform::Date::fromUnix(1'700'000'000);
  const std::vector<Entry> book{
      {"0xaaaa", ChainKind::evm, "Rent", 3, std::nullopt, when},
      {"0xbbbb", ChainKind::evm, std::nullopt, 1, std::nullopt, std::nullopt},
      {"alice.vesk", ChainKind::vesk, "Alice", 0, std::nullopt, std::nullopt},
  };
  // The entry without a label is dropped, and the remaining two keep the book's order. The label
  // becomes the name, and the payment count and date carry over.
  const auto saved = SavedAddress::fromBook(book);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], (SavedAddress{"Rent", "0xaaaa", ChainKind::evm, when, 3}));
  EXPECT_EQ(saved[1].id(), "veskalice.vesk");
}

TEST(ChainRules, KindOfTypedText) {
  // The high first byte makes the base58 text 44 characters long, which the assertion below
  // confirms before the key is used as a case.
  const std::string solanaKey =
      wallet::SolanaPublicKey(wallet::SolanaPublicKey::Bytes32{0xC0, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                               11,   12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                               22,   23, 24, 25, 26, 27, 28, 29, 30, 31})
          .description();
  ASSERT_EQ(solanaKey.size(), 44u);
  const std::string hex64 = "9858effd232b4033e47d90003d41ec34ecaeda949858effd232b4033e47d9000";
  std::string upper64 = hex64;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (auto& ch : upper64) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    std::string text;
    std::optional<ChainKind> kind;
  };
  // An all-lowercase EVM address carries no checksum and passes, while a mixed-case one must match
  // it. Surrounding whitespace is ignored, including the no-break space and the Unicode line
  // separator.
  const std::vector<Case> cases{
      {"0x9858EfFD232B4033E47d90003D41EC34EcaEda94", ChainKind::evm},
      {"0x9858effd232b4033e47d90003d41ec34ecaeda94", ChainKind::evm},
      {"0x9858EfFD232B4033E47d90003D41EC34EcaEda95", std::nullopt},  // a bad checksum
      {"0x1234", std::nullopt},
      {"0x" + hex64, std::nullopt},  // not tried as anything else
      {solanaKey, ChainKind::solana},
      {hex64, ChainKind::vesk},
      {upper64, ChainKind::vesk},
      {"alice.vesk", ChainKind::vesk},
      {"Alice.vesk", std::nullopt},
      {"alice.eth", std::nullopt},
      {"alice", std::nullopt},
      {" \t0x9858EfFD232B4033E47d90003D41EC34EcaEda94\r\n", ChainKind::evm},
      {"\u00A0alice.vesk\u2028", ChainKind::vesk},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kind(c.text), c.kind) << c.text;
}

TEST(ChainRules, AcceptsAndEvmMainnets) {
  const std::string solanaKey = wallet::SolanaPublicKey(wallet::SolanaPublicKey::Bytes32{7}).description();
  struct Case {
    const Chain& chain;
    std::string text;
    bool accepted;
  };
  // A chain can take text that gives no kind by itself: Alice.vesk has no kind above but is
  // accepted here for Vesk, and alice.eth is accepted for Base.
  const std::vector<Case> cases{
      {Chain::vesk(), "Alice.vesk", true},
      {Chain::vesk(), "alice.vesk", true},
      {Chain::vesk(), "alice vesk", false},
      {Chain::base(), "alice.eth", true},
      {Chain::base(), "alice.xyz", false},
      {Chain::base(), "0x9858EfFD232B4033E47d90003D41EC34EcaEda94", true},
      {Chain::base(), solanaKey, false},
      {Chain::solana(), solanaKey, true},
      {Chain::solana(), "0x9858EfFD232B4033E47d90003D41EC34EcaEda94", false},
      {Chain::solanaDevnet(), "0x1234", false},
      {Chain::ethereum(), "  0x9858EfFD232B4033E47d90003D41EC34EcaEda94\n", true},
      {Chain::solana(), "\n" + solanaKey + "  ", true},
      {Chain::vesk(), " alice.vesk\r\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(accepts(c.chain, c.text), c.accepted) << c.chain.id << ' ' << c.text;

  std::vector<std::string> ids;
  for (const auto& c : evmMainnets()) ids.push_back(c.id);
  // The expected list is filtered from the chain table, so adding a network needs no edit here.
  // The two literal checks after it catch a wrong flag in the table, which would alter both lists
  // alike.
  std::vector<std::string> expected;
  for (const auto& c : Chain::all())
    if (!c.isTestnet && c.kind == ChainKind::evm) expected.push_back(c.id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.front(), "ethereum");
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "sepolia"), ids.end());
}

}  // namespace
}  // namespace brisel::app
