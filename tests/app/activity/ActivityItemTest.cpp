// The activity row: its amount text, equality by id and status, its stored form and its date text.

#include "ActivityFixtures.h"
#include "app/activity/ActivityItem.h"
#include "app/activity/ActivityText.h"
#include "app/workspace/WorkspaceRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <regex>

namespace brisel::app {
namespace {

using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

TEST(ActivityItem, AmountTextCarriesTheSignTheFormattedMagnitudeAndTheSymbol) {
  struct Case {
    std::optional<double> amount;
    std::string symbol;
    std::string text;
  };
  // No amount, either zero and NaN all give empty text, without even the symbol. Minus is U+2212,
  // not a hyphen. A magnitude too small to show keeps its sign before the bound, as in "+<0.000001
  // BTC", and an empty symbol leaves the space after the number.
  const Case cases[] = {
      {std::nullopt, "ETH", ""},
      {0.0, "ETH", ""},
      {-0.0, "ETH", ""},
      {-0.5, "ETH", "\u22120.5 ETH"},
      {-2, "SOL", "\u22122 SOL"},
      {2, "SOL", "+2 SOL"},
      {2500, "USDC", "+2,500 USDC"},
      {1.5, "", "+1.5 "},
      {0.0000001, "BTC", "+<0.000001 BTC"},
      {std::numeric_limits<double>::quiet_NaN(), "ETH", ""},
  };
  for (const auto& c : cases) {
    auto item = row("a", Kind::received, "ethereum", c.amount, c.symbol, ten);
    EXPECT_EQ(item.amountText(), c.text) << (c.amount ? std::to_string(*c.amount) : "none");
  }
}

TEST(ActivityItem, RowsAreEqualByIdAndStatusAndHashByIdAlone) {
  const auto a = row("0xabc", Kind::sent, "base", -1, "ETH", ten);
  // Title, amount and kind all change here while id and status stay, so the two rows must still
  // count as one.
  auto retitled = a;
  retitled.what = "Another title";
  retitled.amount = 7;
  retitled.kind = Kind::swap;
  EXPECT_EQ(a, retitled);
  EXPECT_EQ(std::hash<ActivityItem>{}(a), std::hash<ActivityItem>{}(retitled));
  auto restated = a;
  restated.status = "Failed";
  EXPECT_NE(a, restated);
  // Unequal rows may share a hash, but equal rows must not differ in theirs; hashing the id alone
  // keeps that rule whatever the status is.
  EXPECT_EQ(std::hash<ActivityItem>{}(a), std::hash<ActivityItem>{}(restated));
  auto other = a;
  other.id = "0xdef";
  EXPECT_NE(a, other);
}

TEST(ActivityItem, TheStoredFormWritesOptionalKeysOnlyWhenPresent) {
  auto full = row("buy-1", Kind::swap, "solana", -0.25, "SOL", ten, "11111111-1111-1111-1111-111111111111");
  full.tx = "5sig";
  full.link = "https://explorer.solana.com/tx/5sig";
  const core::Json json = full;
  // The date is stored as a number of seconds from the reference date, not as Unix time or text.
  EXPECT_EQ(json.at("date").get<double>(), ten.secondsSinceReferenceDate);
  EXPECT_EQ(json.at("kind"), "swap");
  EXPECT_EQ(json.at("link"), "https://explorer.solana.com/tx/5sig");
  const auto back = json.get<ActivityItem>();
  EXPECT_EQ(back.what, full.what);
  EXPECT_EQ(back.amount, full.amount);
  EXPECT_EQ(back.tx, full.tx);
  EXPECT_EQ(back.link, full.link);
  EXPECT_EQ(back.date, full.date);
  EXPECT_EQ(back.walletID, full.walletID);

  auto bare = full;
  bare.amount.reset();
  bare.tx.reset();
  bare.link.reset();
  const core::Json plain = bare;
  for (const char* key : {"amount", "tx", "link"}) EXPECT_FALSE(plain.contains(key)) << key;
  // An explicit null must read the same as a missing key, and writing the row again must leave the
  // key out, so the last check gets the plain form back.
  core::Json nulls = plain;
  nulls["amount"] = nullptr;
  nulls["tx"] = nullptr;
  const auto read = nulls.get<ActivityItem>();
  EXPECT_FALSE(read.amount);
  EXPECT_FALSE(read.tx);
  EXPECT_FALSE(read.link);
  EXPECT_EQ(core::Json(read), plain);
}

// JSON has no number for infinity, so the key is left out and the rest of the row is still stored.
TEST(ActivityItem, AnAmountJSONCannotHoldIsStoredAsNone) {
  auto item = row("x", Kind::received, "base", std::numeric_limits<double>::infinity(), "ETH", ten);
  const core::Json json = item;
  EXPECT_FALSE(json.contains("amount"));
}

TEST(ActivityItem, OnlyAnHttpOrHttpsLinkMayBeOpened) {
  struct Case {
    std::optional<std::string> link;
    bool opens;
  };
  const Case cases[] = {
      {"https://basescan.org/tx/0xabc", true}, {"HTTP://example.com/tx", true}, {"http://", false},
      {"file:///etc/passwd", false},           {"javascript:alert(1)", false},  {"basescan.org/tx", false},
      {" https://basescan.org", false},        {std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto item = row("x", Kind::received, "base", 1, "ETH", ten);
    item.link = c.link;
    EXPECT_EQ(ActivityText::openableLink(item).has_value(), c.opens) << c.link.value_or("none");
  }
}

TEST(ActivityItem, ARowWithAnUnknownKindOrAMissingOrMistypedKeyDoesNotDecode) {
  const core::Json good = row("x", Kind::deposit, "arbitrum", 100, "USDC", ten);
  // The undamaged row has to decode first; otherwise the throws below could come from something
  // other than the damage.
  ASSERT_NO_THROW(good.get<ActivityItem>());
  // Each entry breaks one key of a fresh copy. A null symbol is refused, unlike a null amount,
  // because the symbol is not optional, and kind names are matched with their case.
  const std::vector<std::function<void(core::Json&)>> damage = {
      [](core::Json& j) { j["kind"] = "bridge"; }, [](core::Json& j) { j["kind"] = "Received"; },
      [](core::Json& j) { j["kind"] = 1; },        [](core::Json& j) { j.erase("status"); },
      [](core::Json& j) { j.erase("walletID"); },  [](core::Json& j) { j["date"] = "2026-01-01T10:00:00Z"; },
      [](core::Json& j) { j["amount"] = "100"; },  [](core::Json& j) { j["symbol"] = nullptr; },
  };
  for (std::size_t i = 0; i < damage.size(); ++i) {
    auto j = good;
    damage[i](j);
    EXPECT_THROW(j.get<ActivityItem>(), core::DecodingError) << i;
  }
}

TEST(ActivityItem, WhenShowsMonthDayAndTimeInTheLocaleWithoutAYear) {
  // A narrow no-break space may stand before the marker, as newer locale data writes it.
  const auto item = row("x", Kind::received, "base", 1, "ETH",
                        platform::Date::fromUnix(1'704'205'800));  // 2024-01-02 14:30 UTC
  // The two spaces are alternatives in a group, not a bracket set: U+202F takes three bytes in
  // UTF-8, and a set in a char regex would match just one of them.
  const std::regex us("Jan 2, 2:30(\u202F| )PM");
  EXPECT_TRUE(std::regex_match(item.when(UserCalendar("UTC", "en_US")), us))
      << item.when(UserCalendar("UTC", "en_US"));
  // German uses the 24-hour clock, so only the parts that must appear are looked for, not the
  // whole text.
  const auto german = item.when(UserCalendar("UTC", "de_DE"));
  EXPECT_NE(german.find("14:30"), std::string::npos) << german;
  EXPECT_NE(german.find("Jan"), std::string::npos) << german;
  EXPECT_EQ(german.find("2024"), std::string::npos) << german;
  EXPECT_EQ(item.when(UserCalendar("UTC", "en_US")).find("2024"), std::string::npos);
  // The zone decides the wall time.
  EXPECT_TRUE(std::regex_match(item.when(UserCalendar("Asia/Tokyo", "en_US")),
                               std::regex("Jan 2, 11:30(\u202F| )PM")));
}

}  // namespace
}  // namespace brisel::app
