// The address book, the daily limit with its ledger, and the send log over a settings file in a
// temporary home: what they keep across a restart, the address rule, the 24- and 48-hour windows, the
// 500-entry cap, and what happens to a stored book that cannot be read.
#include "ServiceHarness.h"

#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "wallet/service/AddressBook.h"
#include "wallet/service/SendLog.h"
#include "wallet/service/SpendLimit.h"
#include "wallet/service/SpendRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace brisel::wallet {
namespace {

using platform::Date;

constexpr Date kNow{800'000'000};

using test::ServiceHarness;

class Books : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return home.configHome() / "Brisel" / "defaults.json"; }
  // A fresh settings object on the same file: what the next launch reads.
  void restart() {
    defaults = std::make_shared<platform::UserDefaults>(file());
    book = std::make_shared<AddressBook>(defaults, [] { return kNow; });
    limit = std::make_shared<SpendLimit>(defaults);
    log = std::make_shared<SendLog>(defaults);
  }
  void SetUp() override { restart(); }
  // Keys of the settings that start with `prefix`.
  std::vector<std::string> keysStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    const auto json = nlohmann::json::parse(platform::readFile(file()).value_or("{}"));
    for (const auto& [k, v] : json.items()) {
      if (k.rfind(prefix, 0) == 0) out.push_back(k);
    }
    return out;
  }

  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SpendLimit> limit;
  std::shared_ptr<SendLog> log;
};

SendLog::Entry sendEntry(std::string hash, platform::Uuid wallet,
                         double date = kNow.secondsSinceReferenceDate) {
  return {std::move(hash), "base", wallet, "1.5", "USDC", "0xabc", std::nullopt, Date{date}};
}

TEST_F(Books, StartEmptyWithTheDefaultLimit) {
  EXPECT_TRUE(book->entries().empty());
  EXPECT_FALSE(book->entry("0xabc", ChainKind::evm));
  EXPECT_TRUE(log->entries().empty());
  EXPECT_EQ(limit->spentLast24h(kNow), Decimal(0));
  EXPECT_EQ(limit->dailyLimitUSD(), Decimal(500));
  EXPECT_EQ(limit->remaining(kNow), Decimal(500));
}

TEST_F(Books, KeepEverythingAcrossARestartInTheStoredForm) {
  const auto wallet = platform::Uuid::random();
  book->setLabel("Mum", "0xAbC", ChainKind::evm);
  book->recordPayment("So1ana", ChainKind::solana, std::nullopt, kNow.adding(-10));
  limit->setDailyLimitUSD(*Decimal::parse("12.5"));
  limit->record(*Decimal::parse("0.1"), kNow.adding(-60));
  limit->record(Decimal(3), kNow.adding(-30));
  log->record(sendEntry("0x01", wallet));

  restart();
  ASSERT_EQ(book->entries().size(), 2u);
  EXPECT_EQ(book->entries()[0], (AddressBook::Entry{"0xAbC", ChainKind::evm, "Mum", 0, std::nullopt, kNow}));
  EXPECT_EQ(book->entries()[1], (AddressBook::Entry{"So1ana", ChainKind::solana, std::nullopt, 1,
                                                    kNow.adding(-10), kNow.adding(-10)}));
  EXPECT_EQ(limit->dailyLimitUSD().text(), "12.5");
  EXPECT_EQ(limit->spentLast24h(kNow)->text(), "3.1");
  EXPECT_EQ(log->entries(), std::vector{sendEntry("0x01", wallet)});

  // The stored forms: plain limit text, field names as keys, optional fields left out, dates as
  // seconds since 2001, the wallet id upper case.
  const auto json = nlohmann::json::parse(*platform::readFile(file()));
  EXPECT_EQ(json[SpendLimit::limitKey], "12.5");
  EXPECT_EQ(json[AddressBook::key][0],
            nlohmann::json::parse(
                R"({"address":"0xAbC","chainKind":"evm","label":"Mum","payments":0,"added":800000000.0})"));
  EXPECT_EQ(json[SpendLimit::ledgerKey][0]["usd"].dump(), "0.1");
  EXPECT_EQ(json[SpendLimit::ledgerKey][1]["usd"].dump(), "3");
  EXPECT_EQ(json[SendLog::key][0]["walletID"], wallet.uuidString());
  EXPECT_FALSE(json[SendLog::key][0].contains("label"));
}

TEST_F(Books, MatchEvmAndVeskAddressesWithoutCaseAndSolanaExactly) {
  book->setLabel("Shop", "0xAbCdEf", ChainKind::evm);
  EXPECT_TRUE(book->entry("0xabcdef", ChainKind::evm));
  EXPECT_TRUE(book->entry("0XABCDEF", ChainKind::evm));
  EXPECT_FALSE(book->entry("0xabcdef", ChainKind::vesk));  // another family is another entry

  book->recordPayment("0XABCDEF", ChainKind::evm, std::nullopt, kNow);
  ASSERT_EQ(book->entries().size(), 1u);
  EXPECT_EQ(book->entries()[0].address, "0xAbCdEf");  // the first case stays
  EXPECT_EQ(book->entries()[0].payments, 1);
  EXPECT_EQ(book->entries()[0].label, "Shop");  // a payment without a label keeps it

  book->setLabel(std::nullopt, "alice.vesk", ChainKind::vesk);
  EXPECT_TRUE(book->entry("ALICE.VESK", ChainKind::vesk));

  book->recordPayment("AbC", ChainKind::solana, "One", kNow);
  book->recordPayment("abc", ChainKind::solana, "Two", kNow);
  EXPECT_EQ(book->entry("AbC", ChainKind::solana)->label, "One");
  EXPECT_EQ(book->entry("abc", ChainKind::solana)->label, "Two");
  EXPECT_FALSE(book->entry("ABC", ChainKind::solana));
}

TEST_F(Books, LabelsPaymentsAndRemoval) {
  // A label-less save of a new address: unpaid, added now.
  book->setLabel(std::nullopt, "0x1", ChainKind::evm);
  EXPECT_EQ(*book->entry("0x1", ChainKind::evm),
            (AddressBook::Entry{"0x1", ChainKind::evm, std::nullopt, 0, std::nullopt, kNow}));
  book->setLabel("Rent", "0x1", ChainKind::evm);
  book->recordPayment("0x1", ChainKind::evm, "Landlord", kNow.adding(5));
  EXPECT_EQ(book->entry("0x1", ChainKind::evm)->label, "Landlord");  // a payment with a label replaces it
  EXPECT_EQ(book->entry("0x1", ChainKind::evm)->added, kNow);        // and `added` stays
  book->setLabel(std::nullopt, "0x1", ChainKind::evm);               // clears the label, keeps the rest
  EXPECT_EQ(*book->entry("0x1", ChainKind::evm),
            (AddressBook::Entry{"0x1", ChainKind::evm, std::nullopt, 1, kNow.adding(5), kNow}));

  book->setLabel("Two", "0x2", ChainKind::evm);
  book->setLabel("Three", "0x3", ChainKind::evm);
  book->remove("0X2", ChainKind::evm);
  ASSERT_EQ(book->entries().size(), 2u);
  EXPECT_EQ(book->entries()[1].address, "0x3");
  book->remove("0x9", ChainKind::evm);  // nothing matches: the book is written back unchanged
  EXPECT_EQ(book->entries().size(), 2u);
}

TEST_F(Books, CountSpendsOfTheLast24HoursAndPruneAfter48) {
  const struct {
    double age;
    bool counts;
  } spends[] = {{86400, false}, {86399.9, true}, {0, true}, {-30, true}};  // a later spend counts too
  Decimal expected;
  for (const auto& s : spends) {
    limit->record(Decimal(1), kNow.adding(-s.age));
    if (s.counts) expected += Decimal(1);
  }
  EXPECT_EQ(*limit->spentLast24h(kNow), expected);

  SpendLimit fresh(std::make_shared<platform::UserDefaults>(home.root() / "other.json"));
  fresh.record(Decimal(1), kNow.adding(-172800));
  fresh.record(Decimal(2), kNow.adding(-172799));
  fresh.record(Decimal(4), kNow);  // prunes the spend 48 hours older, keeps the one a second younger
  ASSERT_EQ(fresh.spends().size(), 2u);
  EXPECT_EQ(fresh.spends()[0].usd, Decimal(2));
}

TEST_F(Books, ReadTheLimitAsStoredAndNeverLeaveLessThanNothing) {
  const struct {
    nlohmann::json stored;
    std::string limit;
    std::string remaining;
  } cases[] = {
      {"abc", "500", "495"},   {"0", "0", "0"},    {"-20", "-20", "0"},
      {"1,000", "500", "495"},
      // Past the bound (a hand-edited file): the bound, whatever the size of the number.
      {"1000000000", "1000000000", "999999995"},
      {"1000000000.01", "1000000000", "999999995"},
      {"99999999999999999999", "1000000000", "999999995"},
      {std::string(60, '9'), "1000000000", "999999995"},
      {std::string(60, '9') + "x", "500", "495"},
      {42, "500", "495"},
  };
  limit->record(Decimal(5), kNow);
  for (const auto& c : cases) {
    defaults->set(SpendLimit::limitKey, c.stored);
    EXPECT_EQ(limit->dailyLimitUSD().text(), c.limit) << c.stored;
    EXPECT_EQ(limit->remaining(kNow).text(), c.remaining) << c.stored;
    const bool above = c.limit == "1000000000" && c.stored != "1000000000";
    EXPECT_EQ(limit->storedAboveMax(), above) << c.stored;
  }
  EXPECT_EQ(defaults->value(SpendLimit::limitKey), nlohmann::json(42));  // nothing written back
}

TEST_F(Books, KeepTheNewestFiveHundredSendsOncePerHash) {
  const auto a = platform::Uuid::random();
  const auto b = platform::Uuid::random();
  for (int i = 0; i < 501; ++i) log->record(sendEntry("0x" + std::to_string(i), i % 2 ? a : b));
  auto entries = log->entries();
  ASSERT_EQ(entries.size(), 500u);
  EXPECT_EQ(entries.front().hash, "0x500");
  EXPECT_EQ(entries.back().hash, "0x1");  // 0x0 fell off

  auto again = sendEntry("0x250", a);
  again.amount = "9";
  log->record(again);
  entries = log->entries();
  EXPECT_EQ(entries.size(), 500u);
  EXPECT_EQ(entries.front(), again);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.hash == "0x250"; }),
            1);

  log->remove(a);
  entries = log->entries();
  EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [&](const auto& e) { return e.walletID == b; }));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
    return std::stoi(x.hash.substr(2)) > std::stoi(y.hash.substr(2));
  }));
  const auto before = log->entries();
  log->remove(platform::Uuid::random());
  EXPECT_EQ(log->entries(), before);
}

TEST_F(Books, KeepABookThatCannotBeReadAsideAndSalvageItsGoodRecords) {
  // One entry lacks "payments", one has a family the wallet does not know.
  const auto stored = nlohmann::json::parse(R"([
    {"address":"0x1","chainKind":"evm","label":"Good","payments":2},
    {"address":"0x2","chainKind":"evm"},
    {"address":"0x3","chainKind":"bitcoin","payments":1}])");
  defaults->set(AddressBook::key, stored);
  ASSERT_EQ(book->entries().size(), 1u);  // reading shows what it can and changes nothing
  EXPECT_TRUE(keysStartingWith(std::string(AddressBook::key) + ".corrupt-").empty());

  book->setLabel("New", "0x4", ChainKind::evm);
  restart();
  ASSERT_EQ(book->entries().size(), 2u);
  EXPECT_EQ(book->entries()[0].label, "Good");
  EXPECT_EQ(book->entries()[1].label, "New");
  const auto aside = keysStartingWith(std::string(AddressBook::key) + ".corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(defaults->value(aside[0]), stored);

  // A second damage within the same second goes to a name of its own, the first stays.
  defaults->set(AddressBook::key, "not a list");
  book->setLabel("Other", "0x5", ChainKind::evm);
  const auto asides = keysStartingWith(std::string(AddressBook::key) + ".corrupt-");
  ASSERT_GE(asides.size(), 2u);
  EXPECT_EQ(defaults->value(aside[0]), stored);
  EXPECT_EQ(book->entries().size(), 1u);

  defaults->set(SendLog::key,
                nlohmann::json::array({42, nlohmann::json(sendEntry("0x1", platform::Uuid()))}));
  log->record(sendEntry("0x2", platform::Uuid()));
  EXPECT_EQ(log->entries().size(), 2u);
  EXPECT_EQ(keysStartingWith(std::string(SendLog::key) + ".corrupt-").size(), 1u);
}

TEST_F(Books, FailClosedOnALedgerThatCannotBeRead) {
  limit->record(Decimal(7), kNow.adding(-100));
  auto ledger = *defaults->value(SpendLimit::ledgerKey);
  ledger.push_back({{"date", "yesterday"}, {"usd", 50}});
  defaults->set(SpendLimit::ledgerKey, ledger);

  // Nobody can say what went out today: nothing counts as spent-so-far, the limit counts as reached.
  EXPECT_FALSE(limit->spentLast24h(kNow));
  EXPECT_EQ(limit->remaining(kNow), Decimal(0));
  EXPECT_EQ(keysStartingWith(std::string(SpendLimit::ledgerKey) + ".corrupt-").size(), 1u);
  // Still closed after a restart and after a new spend, for 24 hours from when the damage was found.
  restart();
  limit->record(Decimal(1), kNow.adding(10));
  EXPECT_FALSE(limit->spentLast24h(kNow.adding(86399)));
  // Then the readable spends are the whole truth again.
  EXPECT_EQ(*limit->spentLast24h(kNow.adding(86400)), Decimal(1));
  EXPECT_EQ(limit->spends().size(), 2u);
}

TEST_F(Books, ConcurrentChangesLoseNoUpdate) {
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        book->recordPayment("0xshared", ChainKind::evm, std::nullopt, kNow);
        limit->record(Decimal(1), kNow);
        log->record(sendEntry("0x" + std::to_string(t) + "-" + std::to_string(i), platform::Uuid()));
      }
    });
  }
  threads.clear();
  EXPECT_EQ(book->entry("0xshared", ChainKind::evm)->payments, 100);
  EXPECT_EQ(*limit->spentLast24h(kNow), Decimal(100));
  EXPECT_EQ(log->entries().size(), 100u);
}

// The last price seen for each asset is kept beside the ledger, across a restart; settings from
// before it was kept read as no price seen, and so does a kept value that doesn't read. A price the
// same as the one kept is written again only once it is a minute old.
TEST_F(Books, KeepTheLastPriceSeenForEachAsset) {
  EXPECT_FALSE(limit->lastPrice("ETH"));
  limit->notePrices({{"ETH", 2000.5}, {"SOL", 150}, {"BAD", 0}, {"NAN", std::nan("")}}, kNow);
  restart();
  EXPECT_EQ(limit->lastPrice("ETH"), (SpendLimit::SeenPrice{2000.5, kNow}));
  EXPECT_EQ(limit->lastPrice("SOL"), (SpendLimit::SeenPrice{150, kNow}));
  EXPECT_FALSE(limit->lastPrice("BAD"));
  EXPECT_FALSE(limit->lastPrice("NAN"));
  EXPECT_FALSE(limit->lastPrice("eth")) << "symbols are matched exactly";

  limit->notePrices({{"ETH", 2000.5}}, kNow.adding(30));
  EXPECT_EQ(limit->lastPrice("ETH")->seen, kNow) << "the same price half a minute later is no news";
  limit->notePrices({{"ETH", 2000.5}}, kNow.adding(90));
  EXPECT_EQ(limit->lastPrice("ETH")->seen, kNow.adding(90));
  limit->notePrices({{"ETH", 1999}}, kNow.adding(100));
  EXPECT_EQ(limit->lastPrice("ETH"), (SpendLimit::SeenPrice{1999, kNow.adding(100)}));
  EXPECT_EQ(limit->lastPrice("SOL"), (SpendLimit::SeenPrice{150, kNow})) << "the others stay";

  // At most so many assets: the one seen longest ago goes first.
  std::map<std::string, double> many;
  for (std::size_t i = 0; i < SpendLimit::maxPrices; ++i) many["T" + std::to_string(i)] = 1;
  limit->notePrices(many, kNow.adding(200));
  EXPECT_FALSE(limit->lastPrice("SOL"));
  EXPECT_TRUE(limit->lastPrice("ETH") || limit->lastPrice("T0"));

  // A kept value that doesn't read as prices is none, entry by entry.
  defaults->set(SpendLimit::pricesKey, nlohmann::json::array({1, 2}));
  EXPECT_FALSE(limit->lastPrice("ETH"));
  defaults->set(SpendLimit::pricesKey, nlohmann::json{{"ETH", {{"usd", "2000"}, {"date", 1}}},
                                                      {"SOL", {{"usd", 150.0}, {"date", 2.0}}}});
  EXPECT_FALSE(limit->lastPrice("ETH"));
  EXPECT_EQ(limit->lastPrice("SOL"), (SpendLimit::SeenPrice{150, Date{2}}));
}

// The daily limit's rule: a move is checked against what is left less what is held for others under
// way, and booked; once per review; its spend goes back only when none of its transactions may be
// out (one that went out and landed failed keeps it).
TEST_F(Books, TheSpendRuleChecksBooksAndTakesBackOnlyWhatCertainlyStayedUnsent) {
  limit->setDailyLimitUSD(Decimal(100));
  const auto pending = std::make_shared<PendingSends>(defaults);
  const auto rule = std::make_shared<SpendRule>(limit, pending, [] { return kNow; });
  const auto spent = [&] { return *limit->spentLast24h(kNow); };

  const platform::Uuid first = platform::Uuid::random();
  rule->book({first, Decimal(30)});
  EXPECT_EQ(spent(), Decimal(30));
  EXPECT_EQ(ServiceHarness::failure([&] { rule->book({first, Decimal(1)}); }), SpendRule::reviewUsedText);
  // A review of no dollars books nothing and passes, and so does one of none.
  EXPECT_FALSE(rule->book({platform::Uuid::random(), Decimal(0)}).booked());
  EXPECT_FALSE(rule->book({platform::Uuid::random()}).booked());

  // A batch holds its total; what it holds counts for every other check until it is booked or let go.
  const SpendHold held = rule->hold(Decimal(50));
  EXPECT_EQ(ServiceHarness::failure([&] {
              rule->book({platform::Uuid::random(), Decimal(21)});
            }),
            "Only $20 of your $100 daily limit is left.");
  held.book({platform::Uuid::random(), Decimal(10)});
  EXPECT_EQ(spent(), Decimal(40));
  EXPECT_EQ(ServiceHarness::failure([&] { rule->hold(Decimal(21)); }),
            "Only $20 of your $100 daily limit is left.");
  held.release();
  EXPECT_EQ(ServiceHarness::failure([&] {
              rule->book({platform::Uuid::random(), Decimal(61)});
            }),
            "Only $60 of your $100 daily limit is left.");

  struct Case {
    const char* name;
    std::function<void(const BookedSpend&)> sender;
    bool kept;
  };
  const Case cases[] = {
      {"nothing handed to a broadcast", [](const BookedSpend&) {}, false},
      {"handed over, then refused",
       [](const BookedSpend& b) {
         b.sending();
         b.unsent();
       },
       false},
      {"handed over, outcome unknown", [](const BookedSpend& b) { b.sending(); }, true},
      {"one refused, the next one out",
       [](const BookedSpend& b) {
         b.sending();
         b.unsent();
         b.sending();
       },
       true},
      {"one out, the next refused",
       [](const BookedSpend& b) {
         b.sending();
         b.sending();
         b.unsent();
       },
       true},
      {"a refusal heard twice",
       [](const BookedSpend& b) {
         b.sending();
         b.unsent();
         b.unsent();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decimal before = spent();
    const platform::Uuid review = platform::Uuid::random();
    const BookedSpend booked = rule->book({review, Decimal(5)});
    c.sender(booked);
    booked.ended();
    booked.ended();  // only the first counts
    EXPECT_EQ(spent(), before + Decimal(c.kept ? 5 : 0));
    EXPECT_EQ(limit->contains(review), c.kept);
  }
  // A review on the pending book went out (or may have), also without a spend.
  const platform::Uuid out = platform::Uuid::random();
  pending->add(PendingSends::Entry{"0xab", "base", platform::Uuid::random(), "", std::nullopt, kNow,
                                   std::nullopt, std::nullopt, std::nullopt, out});
  EXPECT_EQ(ServiceHarness::failure([&] { rule->book({out}); }), SpendRule::reviewUsedText);
}

}  // namespace
}  // namespace brisel::wallet

namespace brisel::wallet {
namespace {

// The settings file behind a writer that refuses chosen writes, as a full disk would.
class FailingBooks : public Books {
 protected:
  void restartFailing(std::function<bool(std::string_view)> refuse) {
    defaults = std::make_shared<platform::UserDefaults>(
        file(), [refuse = std::move(refuse)](const std::filesystem::path& path, std::string_view bytes) {
          if (refuse(bytes)) throw platform::FileError("Couldn't write: No space left on device");
          platform::writeFileAtomically(path, bytes, 0600);
        });
    limit = std::make_shared<SpendLimit>(defaults);
  }
};

TEST_F(FailingBooks, TheDamageMarkIsNeverTheOneWriteThatFails) {
  limit->record(Decimal(7), kNow.adding(-100));
  auto ledger = *defaults->value(SpendLimit::ledgerKey);
  ledger.push_back({{"date", "yesterday"}, {"usd", 50}});
  defaults->set(SpendLimit::ledgerKey, ledger);

  // Every write that would carry the mark fails: the readable spends never replace the damaged value
  // without it.
  restartFailing(
      [](std::string_view bytes) { return bytes.find(SpendLimit::damagedKey) != std::string_view::npos; });
  EXPECT_FALSE(limit->spentLast24h(kNow));
  EXPECT_THROW(limit->record(Decimal(1), kNow), platform::FileError);
  restart();
  EXPECT_FALSE(limit->spentLast24h(kNow));
  EXPECT_EQ(keysStartingWith(std::string(SpendLimit::ledgerKey) + ".corrupt-").size(), 1u);
}

TEST_F(FailingBooks, ASpendThatCannotBeWrittenIsRefusedAndAWrittenOneTakenBackOnlyByItsReview) {
  const auto review = platform::Uuid::random();
  restartFailing([](std::string_view) { return true; });
  EXPECT_THROW(limit->record(Decimal(5), kNow, review), platform::FileError);
  restart();
  EXPECT_EQ(*limit->spentLast24h(kNow), Decimal(0));
  limit->record(Decimal(5), kNow, review);
  limit->record(Decimal(2), kNow);
  EXPECT_TRUE(limit->contains(review));
  restart();
  EXPECT_TRUE(limit->contains(review));  // the review is kept with its spend across a restart
  limit->cancel(platform::Uuid::random());
  EXPECT_EQ(*limit->spentLast24h(kNow), Decimal(7));
  limit->cancel(review);
  EXPECT_EQ(*limit->spentLast24h(kNow), Decimal(2));
  EXPECT_FALSE(limit->contains(review));
}

TEST_F(Books, ALedgerLostWithTheSettingsFileHoldsTheLimitForADay) {
  const Date now = Date::now();
  limit->record(Decimal(7), now.adding(-100));
  defaults->set("brisel.userName", "Ada");
  // The settings file is cut off inside the ledger (keys are written in order).
  const std::string text = *platform::readFile(file());
  platform::writeFileAtomically(file(), text.substr(0, text.find(SpendLimit::ledgerKey) + 40));
  restart();
  ASSERT_TRUE(defaults->damagedAtStart());
  const Date found = defaults->damage()->date;
  EXPECT_FALSE(limit->spentLast24h(found));
  // A spend written since keeps the hold (and the ledger it writes is known from then on).
  limit->record(Decimal(1), found.adding(10));
  restart();
  EXPECT_FALSE(limit->spentLast24h(found.adding(86399)));
  EXPECT_EQ(*limit->spentLast24h(found.adding(86400)), Decimal(1));
}

TEST_F(Books, ALedgerThatReadWholeFromADamagedFileCounts) {
  const Date now = Date::now();
  limit->record(Decimal(7), now.adding(-100));
  defaults->set("brisel.wallet.zzz", "last");  // sorts after the ledger
  const std::string text = *platform::readFile(file());
  platform::writeFileAtomically(file(), text.substr(0, text.find("brisel.wallet.zzz") + 5));
  restart();
  ASSERT_TRUE(defaults->damagedAtStart());
  EXPECT_EQ(*limit->spentLast24h(now), Decimal(7));
}

}  // namespace
}  // namespace brisel::wallet
