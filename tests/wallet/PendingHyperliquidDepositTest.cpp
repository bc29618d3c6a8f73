// The record of a Hyperliquid deposit stopped after its first leg: when its USDC counts as landed,
// which first-leg errors mean nothing moved, its JSON form, and its one key of the settings file,
// changed entry by entry so a damaged record never costs another wallet its own.

#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/PendingHyperliquidDeposit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brisel::wallet {
namespace {

using nlohmann::json;

PendingHyperliquidDeposit record(std::string baseline, std::string floor, platform::Date created = {}) {
  return {platform::Uuid::random(), "25000000", std::move(baseline), std::move(floor), created};
}

TEST(PendingHyperliquidDeposit, LandsWhenTheBalanceRoseByTheFloor) {
  struct Case {
    const char* baseline;
    const char* floor;
    UInt128 balance;
    std::optional<UInt128> landed;
  };
  const Case cases[] = {
      {"1000000", "24500000", 25'500'000, 24'500'000},    // exactly baseline plus floor
      {"1000000", "24500000", 25'499'999, std::nullopt},  // one unit short
      {"1000000", "24500000", 31'000'000, 30'000'000},    // more arrived
      {"1000000", "0", 1'000'000, std::nullopt},          // the baseline itself is never an arrival
      {"1000000", "0", 1'000'001, 1},
      {"1000000", "5", 400'000, std::nullopt},  // the user spent some USDC meanwhile
      {"x", "5", 400'000, std::nullopt},
      {"1000000", "-5", 9'000'000, std::nullopt},
      {"1000000", "", 9'000'000, std::nullopt},
      {"340282366920938463463374607431768211456", "1", 9, std::nullopt},  // past 128 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record(c.baseline, c.floor).landed(c.balance), c.landed) << c.baseline << " " << c.floor;
  }
}

TEST(PendingHyperliquidDeposit, TellsWhetherNothingMoved) {
  using K = WalletError::Kind;
  const std::pair<WalletError, bool> cases[] = {
      {WalletError::invalidAddress("0x"), true},
      {WalletError::invalidAmount("1"), true},
      {WalletError::nameNotFound("a.eth"), false},
      {WalletError::rpc(-32000, "down"), false},
      {WalletError::badResponse("eth_call"), false},
      {WalletError::simulationFailed("revert"), true},
      {WalletError::blocked("No."), true},
      {WalletError::insufficientFunds("Too little."), true},
      {WalletError::vault("That wallet is gone."), true},
      {WalletError::pending("0xabc", std::nullopt), false},
      {WalletError::invalidMnemonic(), false},
      {WalletError::invalidKey(), true},
      {WalletError::unknownToken(), true},
      {WalletError::cancelled(), true},
      {WalletError::timeout(), false},
  };
  int kinds = 0;
  for (const auto& [error, nothing] : cases) {
    EXPECT_EQ(PendingHyperliquidDeposit::nothingMoved(std::make_exception_ptr(error)), nothing)
        << static_cast<int>(error.kind());
    ++kinds;
  }
  EXPECT_EQ(kinds, static_cast<int>(K::timeout) + 1);
  // A network error that is no wallet error may have sent something: the record stays.
  EXPECT_FALSE(PendingHyperliquidDeposit::nothingMoved(std::make_exception_ptr(std::runtime_error("reset"))));
  EXPECT_FALSE(PendingHyperliquidDeposit::nothingMoved(nullptr));
}

TEST(PendingHyperliquidDeposit, JsonHasItsFiveMembers) {
  PendingHyperliquidDeposit r = record("7", "24500000", platform::Date{788'918'400.5});
  const json j = r;
  EXPECT_EQ(j["walletID"], r.walletID.uuidString());
  EXPECT_EQ(j["amount"], "25000000");
  EXPECT_EQ(j["baseline"], "7");
  EXPECT_EQ(j["floor"], "24500000");
  EXPECT_EQ(j["created"], 788'918'400.5);
  EXPECT_EQ(j.get<PendingHyperliquidDeposit>(), r);
  for (const char* member : {"walletID", "amount", "baseline", "floor", "created"}) {
    json missing = j;
    missing.erase(member);
    EXPECT_THROW(missing.get<PendingHyperliquidDeposit>(), std::exception) << member;
  }
  json amountNumber = j;
  amountNumber["amount"] = 25000000;
  EXPECT_THROW(amountNumber.get<PendingHyperliquidDeposit>(), std::exception);
}

class PendingStore : public ::testing::Test {
 protected:
  std::shared_ptr<platform::UserDefaults> defaults() {
    return std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  }
  brisel::test::TempHome home;
  platform::Date now{800'000'000};
  std::shared_ptr<platform::UserDefaults> settings = defaults();
  PendingHyperliquidDeposits store{settings, [this] { return now; }};
};

TEST_F(PendingStore, LoadsALiveRecordAndDropsOneOfThreeDays) {
  struct Case {
    double age;
    bool live;
  };
  for (const Case c : {Case{259'199, true}, Case{259'200, false}, Case{-3600, true}, Case{0, true}}) {
    const auto r = record("0", "1", now.adding(-c.age));
    ASSERT_TRUE(store.save(r));
    EXPECT_EQ(store.load(r.walletID).has_value(), c.live) << c.age;
    // A dropped record is gone from the file too.
    EXPECT_EQ(store.all().count(r.walletID.uuidString()), c.live ? 1u : 0u) << c.age;
  }
}

TEST_F(PendingStore, KeepsEveryOtherEntryAsItWasStored) {
  const auto first = record("0", "1", now);
  const auto second = record("5", "6", now);
  ASSERT_TRUE(store.save(first));
  // Another wallet's entry that no longer reads as a record, and one whose amounts do not read.
  auto map = *settings->value(PendingHyperliquidDeposits::key);
  map["9F0C6B4E-4C6A-4B8E-9D7E-0A1B2C3D4E5F"] = json{{"walletID", 7}};
  auto odd = record("12.5", "1", now);
  map[odd.walletID.uuidString()] = odd;
  settings->set(PendingHyperliquidDeposits::key, map);

  EXPECT_FALSE(store.load(odd.walletID));  // invisible, but stays stored
  ASSERT_TRUE(store.save(second));
  ASSERT_TRUE(store.remove(first.walletID));
  const auto stored = *defaults()->value(PendingHyperliquidDeposits::key);
  EXPECT_EQ(stored["9F0C6B4E-4C6A-4B8E-9D7E-0A1B2C3D4E5F"], (json{{"walletID", 7}}));
  EXPECT_TRUE(stored.contains(odd.walletID.uuidString()));
  EXPECT_FALSE(stored.contains(first.walletID.uuidString()));
  EXPECT_EQ(store.load(second.walletID), second);
  EXPECT_EQ(store.all().size(), 2u);  // the second and the one whose amounts do not read
}

TEST_F(PendingStore, AValueThatIsNoObjectCountsAsEmptyUntilTheNextWrite) {
  settings->set(PendingHyperliquidDeposits::key, "not a map");
  const auto r = record("0", "1", now);
  EXPECT_TRUE(store.all().empty());
  EXPECT_FALSE(store.load(r.walletID));
  EXPECT_EQ(settings->value(PendingHyperliquidDeposits::key), json("not a map"));
  ASSERT_TRUE(store.save(r));
  EXPECT_EQ(*settings->value(PendingHyperliquidDeposits::key), (json{{r.walletID.uuidString(), r}}));
}

TEST_F(PendingStore, TheKeyIsTheUpperCaseWalletID) {
  const auto r = record("0", "1", now);
  std::string lower = r.walletID.uuidString();
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  settings->set(PendingHyperliquidDeposits::key, json{{lower, r}});
  EXPECT_FALSE(store.load(r.walletID));
  ASSERT_TRUE(store.save(r));
  EXPECT_EQ(store.load(r.walletID), r);
}

TEST_F(PendingStore, AFailedWriteLeavesTheStoredRecords) {
  const auto kept = record("0", "1", now);
  ASSERT_TRUE(store.save(kept));
  // A settings file whose writes fail from now on.
  auto failing =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json",
                                               [](const std::filesystem::path& path, std::string_view) {
                                                 throw platform::FileError("disk full: " + path.string());
                                               });
  PendingHyperliquidDeposits broken{failing, [this] { return now; }};
  EXPECT_FALSE(broken.save(record("0", "1", now)));
  EXPECT_FALSE(broken.remove(kept.walletID));
  EXPECT_EQ(broken.load(kept.walletID), kept);
  EXPECT_EQ(PendingHyperliquidDeposits(defaults(), [this] { return now; }).load(kept.walletID), kept);
}

}  // namespace
}  // namespace brisel::wallet
