// The activity ledger: replacing by id, the 300-row cap, the move of older rows out of the user
// defaults, a file holding one row this version cannot read, and the rows that transactions put on
// record from the threads that broadcast them.

#include "ActivityFixtures.h"
#include "app/activity/ActivityLedger.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

class SilentToasts : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind>) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ids(const std::vector<ActivityItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.id);
  return out;
}

class Ledger : public ::testing::Test {
 protected:
  test::TempHome home;
  support::ManualExecutor main;
  SilentToasts toasts;
  fs::path folder = platform::paths::applicationSupport();
  LocalJSON files{folder, toasts, main, [] { return std::int64_t(1'767'225'600); }};
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.root() / "defaults.json");
  fs::path file = folder / "activity.json";

  void writeFile(const core::Json& json) {
    fs::create_directories(folder);
    std::ofstream(file, std::ios::binary) << json.dump();
  }
  core::Json fileJson() const { return core::Json::parse(contents(file)); }
  std::vector<fs::path> asides() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("activity.json.corrupt-", 0) == 0)
        out.push_back(entry.path());
    return out;
  }
};

TEST_F(Ledger, ARecordGoesFirstReplacesItsIdWritesTheFileAndTellsTheFeed) {
  ActivityLedger ledger(files, defaults);
  int merges = 0;
  ledger.setRecorded([&] { ++merges; });
  ledger.record(row("a", Kind::deposit, "arbitrum", 100, "USDC", ten));
  ledger.record(
      row("b", Kind::swap, "solana", -1, "SOL", ten.adding(-86400)));  // an old date still goes first
  ledger.record(row("c", Kind::swap, "solana", -2, "SOL", ten));
  EXPECT_EQ(ids(ledger.items()), (std::vector<std::string>{"c", "b", "a"}));

  auto replaced = row("a", Kind::deposit, "arbitrum", 250, "USDC", ten, "", "Refunded");
  replaced.what = "Added funds";
  ledger.record(replaced);
  EXPECT_EQ(ids(ledger.items()), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(ledger.items()[0].status, "Refunded");
  EXPECT_EQ(ledger.items()[0].what, "Added funds");
  EXPECT_EQ(ledger.items()[0].amount, 250);
  EXPECT_EQ(merges, 4);
  EXPECT_EQ(fileJson(), core::Json(ledger.items()));

  ActivityLedger again(files, defaults);
  EXPECT_EQ(ids(again.items()), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(again.items()[0].what, "Added funds");
}

TEST_F(Ledger, TheThreeHundredAndFirstRowDropsTheOldestRecorded) {
  ActivityLedger ledger(files, defaults);
  for (int i = 0; i < 301; ++i)
    ledger.record(row("r" + std::to_string(i), Kind::deposit, "base", 1, "USDC", ten));
  ASSERT_EQ(ledger.items().size(), 300u);
  EXPECT_EQ(ledger.items().front().id, "r300");
  EXPECT_EQ(ledger.items().back().id, "r1");
  EXPECT_EQ(fileJson().size(), 300u);
}

TEST_F(Ledger, OlderRowsMoveOutOfTheUserDefaultsOnlyWhenThereIsNoFile) {
  const core::Json old = std::vector<ActivityItem>{row("old-1", Kind::deposit, "base", 5, "USDC", ten),
                                                   row("old-2", Kind::swap, "solana", -1, "SOL", ten)};
  struct Case {
    const char* name;
    bool file;          // "activity.json" holds one row
    core::Json stored;  // under the old key; null for none
    std::vector<std::string> rows;
    bool keyStays;
  };
  core::Json unknownKind = old;
  unknownKind[1]["kind"] = "bridge";
  const Case cases[] = {
      {"the file wins", true, old, {"file-1"}, true},
      {"no file: the old rows move", false, old, {"old-1", "old-2"}, false},
      {"an old row of an unknown kind: nothing moves", false, unknownKind, {}, true},
      {"nothing anywhere", false, nullptr, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    defaults->remove(ActivityLedger::oldKey);
    if (c.file) writeFile(std::vector<ActivityItem>{row("file-1", Kind::deposit, "base", 1, "USDC", ten)});
    if (!c.stored.is_null()) defaults->set(ActivityLedger::oldKey, c.stored);
    ActivityLedger ledger(files, defaults);
    EXPECT_EQ(ids(ledger.items()), c.rows);
    EXPECT_EQ(defaults->value(ActivityLedger::oldKey).has_value(), c.keyStays);
    if (!c.file && !c.keyStays && !c.rows.empty()) {
      EXPECT_EQ(fileJson(), old);
      ActivityLedger second(files, defaults);  // the next start reads the file
      EXPECT_EQ(ids(second.items()), c.rows);
    }
  }
}

TEST_F(Ledger, AFailedSaveDuringTheMoveKeepsTheOldRowsWhereTheyAre) {
  defaults->set(ActivityLedger::oldKey,
                core::Json(std::vector<ActivityItem>{row("old-1", Kind::deposit, "base", 5, "USDC", ten)}));
  const LocalJSON nowhere{std::nullopt, toasts, main};  // no data folder: every save fails
  ActivityLedger ledger(nowhere, defaults);
  EXPECT_EQ(ids(ledger.items()), (std::vector<std::string>{"old-1"}));
  EXPECT_TRUE(defaults->value(ActivityLedger::oldKey).has_value());
}

TEST_F(Ledger, ARowThisVersionCannotReadCostsOnlyItselfAndTheFileIsKeptOnceBeforeItIsWritten) {
  core::Json stored = std::vector<ActivityItem>{row("a", Kind::deposit, "base", 1, "USDC", ten),
                                                row("b", Kind::swap, "solana", -1, "SOL", ten),
                                                row("c", Kind::received, "ethereum", 2, "ETH", ten)};
  stored[1]["kind"] = "perp-fill";  // a kind a newer version wrote
  writeFile(stored);
  const auto original = contents(file);
  platform::Log::Capture log;
  ActivityLedger ledger(files, defaults);
  EXPECT_EQ(ids(ledger.items()), (std::vector<std::string>{"a", "c"}));
  bool logged = false;
  for (const auto& line : log.lines())
    logged |= line.category == "activity" && line.message.find("row 1") != std::string::npos;
  EXPECT_TRUE(logged);
  ASSERT_EQ(asides().size(), 1u);
  EXPECT_EQ(contents(asides()[0]), original);
  EXPECT_EQ(contents(file), original);  // untouched until the next record

  ledger.record(row("d", Kind::deposit, "base", 3, "USDC", ten));
  EXPECT_EQ(ids(fileJson().get<std::vector<ActivityItem>>()), (std::vector<std::string>{"d", "a", "c"}));
  ledger.record(row("e", Kind::deposit, "base", 3, "USDC", ten));
  EXPECT_EQ(asides().size(), 1u);
  ActivityLedger next(files, defaults);
  EXPECT_EQ(ids(next.items()), (std::vector<std::string>{"e", "d", "a", "c"}));
  EXPECT_EQ(asides().size(), 1u);
}

TEST_F(Ledger, AFileThatIsNoListIsMovedAsideAndTheOldRowsAreTried) {
  writeFile(core::Json::object({{"rows", 1}}));
  defaults->set(ActivityLedger::oldKey,
                core::Json(std::vector<ActivityItem>{row("old-1", Kind::deposit, "base", 5, "USDC", ten)}));
  ActivityLedger ledger(files, defaults);
  EXPECT_EQ(ids(ledger.items()), (std::vector<std::string>{"old-1"}));
  EXPECT_EQ(asides().size(), 1u);
  EXPECT_FALSE(defaults->value(ActivityLedger::oldKey).has_value());
}

// A transaction's row goes on record from the thread that broadcasts it, in the file before keep()
// returns (the main thread may have stopped by then: the app is quitting); the feed hears of it on
// the main thread. Its outcome settles it; the rows other flows keep their own statuses.
TEST_F(Ledger, AHandleKeepsATransactionsRowFromItsBroadcastThreadUntilItsOutcome) {
  ActivityLedger ledger(files, defaults);
  int merges = 0;
  ledger.setRecorded([&] { ++merges; }, &main);
  ledger.record(row("deposit", Kind::deposit, "base", 5, "USDC", ten, "", "Pending"));
  EXPECT_EQ(merges, 1);  // a change on the main thread is told at once
  const auto handle = ledger.handle();
  std::thread broadcaster([&] {
    for (const char* id : {"landed", "failed", "unsent"})
      EXPECT_TRUE(handle.keep(row(id, Kind::swap, "solana", 1, "SOL", ten, "", "Confirming")));
  });
  broadcaster.join();
  EXPECT_EQ(merges, 1);
  main.drain();
  EXPECT_EQ(merges, 4);
  EXPECT_EQ(ids(ActivityLedger(files, defaults).items()),
            (std::vector<std::string>{"unsent", "failed", "landed", "deposit"}));

  EXPECT_TRUE(handle.takeBack("unsent"));
  EXPECT_TRUE(handle.takeBack("never on record"));
  EXPECT_TRUE(handle.settle("landed", true));
  EXPECT_TRUE(handle.settle("failed", false));
  EXPECT_TRUE(handle.settle("deposit", true));          // not a row put on record ahead: it stays
  EXPECT_TRUE(handle.settle("landed", false));          // settled already: the first outcome stands
  EXPECT_TRUE(handle.settle("a wallet's send", true));  // no row of its own
  const auto statuses = [](const std::vector<ActivityItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.id + " " + item.status);
    return out;
  };
  const std::vector<std::string> settled{"failed Failed", "landed Confirmed", "deposit Pending"};
  EXPECT_EQ(statuses(ledger.items()), settled);
  EXPECT_EQ(statuses(ActivityLedger(files, defaults).items()), settled);
}

// Memory stays as the file is: a change that can't be written answers false and changes nothing,
// so the transaction isn't sent, or its book entry stays for the next look-up. Once the ledger is
// gone (the app's state ended while the wallet's workers finish), every change that was due answers
// false and the listener of the book throws, so the book keeps its entry for the next start.
TEST_F(Ledger, AChangeThatCantBeWrittenOrComesTooLateChangesNothing) {
  writeFile(std::vector<ActivityItem>{row("out", Kind::swap, "solana", 1, "SOL", ten, "", "Confirming")});
  std::optional<ActivityLedger> ledger(std::in_place, files, defaults);
  const auto handle = ledger->handle();
  const auto listener = ledger->settledListener();
  files.hold(ActivityLedger::file);  // no save is let through this run
  EXPECT_FALSE(handle.keep(row("new", Kind::swap, "solana", 1, "SOL", ten, "", "Confirming")));
  EXPECT_FALSE(handle.settle("out", true));
  EXPECT_THROW(listener("out", true), std::runtime_error);
  EXPECT_FALSE(handle.takeBack("out"));
  ASSERT_EQ(ledger->items().size(), 1u);
  EXPECT_EQ(ledger->items()[0].id, "out");
  EXPECT_EQ(ledger->items()[0].status, "Confirming");

  ledger.reset();
  EXPECT_FALSE(handle.keep(row("late", Kind::swap, "solana", 1, "SOL", ten, "", "Confirming")));
  EXPECT_FALSE(handle.settle("out", true));
  EXPECT_FALSE(handle.takeBack("out"));
  EXPECT_THROW(listener("out", true), std::runtime_error);
  EXPECT_NO_THROW(listener("a wallet's send", true));  // nothing of it was due here
  EXPECT_TRUE(handle.takeBack("never on record"));
}

}  // namespace
}  // namespace brisel::app
