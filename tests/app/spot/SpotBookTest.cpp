// The spot book: its file of trades (every key, seconds since 2001, moved aside when damaged), one
// booking per transaction and mint, the 2000 newest records, and the average-cost basis by date.

#include "app/spot/SpotBook.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;

class Recorded : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind>) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

constexpr const char* kWallet = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

SpotTrade trade(std::string tokens, double usd, bool sell, double date, std::string tx = "",
                std::string wallet = kWallet, std::string mint = "MintA") {
  return {wallet,
          mint,
          "AAA",
          std::move(tokens),
          6,
          usd,
          sell,
          platform::Date{date},
          tx.empty() ? "tx" + std::to_string(date) : tx};
}

class Book : public ::testing::Test {
 protected:
  test::TempHome home;
  support::ManualExecutor main;
  Recorded toasts;
  fs::path folder = home.dataHome() / "Brisel";
  LocalJSON files{folder, toasts, main};
  fs::path file() const { return folder / "spot-book.json"; }
  nlohmann::json written() const {
    std::ifstream in(file());
    return nlohmann::json::parse(in);
  }
};

TEST_F(Book, WorkedExampleInDateOrderWhateverTheBookingOrder) {
  SpotBook book(files);
  EXPECT_EQ(book.basis("MintA", kWallet), std::nullopt);
  // Booked out of date order: the basis walks them by date.
  book.record(trade("2000000", 8, false, 500));
  book.record(trade("1000000", 10, false, 100));
  book.record(trade("5000000", 0, true, 400));
  book.record(trade("3000000", 20, false, 200));
  book.record(trade("1000000", 0, true, 300));
  const auto basis = book.basis("MintA", kWallet);
  ASSERT_TRUE(basis);
  EXPECT_DOUBLE_EQ(basis->tokens, 2);
  EXPECT_DOUBLE_EQ(basis->usd, 8);

  SpotBook reread(files);  // the file read back gives the same book
  EXPECT_EQ(reread.trades(), book.trades());
  // Without the last buy nothing is held.
  for (const auto& t : book.trades()) {
    if (t.date.secondsSinceReferenceDate != 500) {
      auto other = t;
      other.mint = "MintC";
      book.record(other);
    }
  }
  EXPECT_EQ(book.basis("MintC", kWallet), std::nullopt);
  // A wallet id in another case, another wallet, another mint: nothing.
  std::string lower = kWallet;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(book.basis("MintA", lower), std::nullopt);
  EXPECT_EQ(book.basis("MintB", kWallet), std::nullopt);
}

TEST_F(Book, SellsBeyondWhatIsHeldAndAmountsThatDoNotRead) {
  SpotBook book(files);
  book.record(trade("4000000", 0, true, 1));  // a sell with nothing held is ignored
  book.record(trade("2000000", 10, false, 2));
  book.record(trade("", 99, false, 3));
  book.record(trade("1.5", 99, false, 4));
  book.record(trade("-1", 99, false, 5));
  book.record(trade("+2000000", 0, false, 6));  // at no cost: the average falls
  auto basis = book.basis("MintA", kWallet);
  ASSERT_TRUE(basis);
  EXPECT_DOUBLE_EQ(basis->tokens, 4);
  EXPECT_DOUBLE_EQ(basis->usd, 10);
  book.record(trade("9000000", 0, true, 7));
  EXPECT_EQ(book.basis("MintA", kWallet), std::nullopt);
  book.record(trade("340282366920938463463374607431768211456", 5, false, 8));  // past 128 bits
  EXPECT_EQ(book.basis("MintA", kWallet), std::nullopt);
  EXPECT_DOUBLE_EQ(SpotBook::wholeTokens("12", 0), 12);
  EXPECT_DOUBLE_EQ(SpotBook::wholeTokens("12", -3), 12);
  // A negative total cost is given as 0.
  SpotBook negative(files);
  negative.record(trade("1000000", -5, false, 9, "neg", kWallet, "MintN"));
  EXPECT_EQ(negative.basis("MintN", kWallet), (SpotBook::Basis{1, 0}));
}

TEST_F(Book, OneBookingPerTransactionAndMintAndTheFileKeepsTheNewest2000) {
  SpotBook book(files);
  book.record(trade("1", 1, false, 1, "sig"));
  fs::remove(file());
  book.record(trade("999", 5, true, 2, "sig"));  // same tx and mint: nothing, not even a write
  EXPECT_FALSE(fs::exists(file()));
  book.record(trade("1", 1, false, 1, "sig", kWallet, "MintB"));  // another mint of the same tx
  EXPECT_EQ(book.trades().size(), 2u);

  for (int i = 0; i < 1999; ++i) book.record(trade("1", 1, false, 10 + i, "t" + std::to_string(i)));
  EXPECT_EQ(book.trades().size(), 2000u);
  EXPECT_EQ(book.trades().front().tx, "sig");
  EXPECT_EQ(book.trades().front().mint, "MintB");
  const auto json = written();
  ASSERT_EQ(json.size(), 2000u);
  EXPECT_EQ(json.front()["tx"], "sig");
  EXPECT_EQ(json.back()["tx"], "t1998");
  // Every key, the date in seconds since 2001, the amount as text.
  const auto& first = json.front();
  for (const char* key : {"walletID", "mint", "symbol", "tokens", "decimals", "usd", "sell", "date", "tx"})
    EXPECT_TRUE(first.contains(key)) << key;
  EXPECT_TRUE(first["tokens"].is_string());
  EXPECT_EQ(first["date"], 1.0);
}

TEST_F(Book, DamagedFileIsMovedAsideAndTheBookStartsEmpty) {
  fs::create_directories(folder);
  const auto lacking = nlohmann::json::array({{{"walletID", kWallet},
                                               {"mint", "M"},
                                               {"symbol", "S"},
                                               {"tokens", "1"},
                                               {"decimals", 6},
                                               {"usd", 1},
                                               {"sell", false},
                                               {"date", 1}}});
  std::ofstream(file()) << lacking.dump();  // no "tx"
  SpotBook book(files);
  EXPECT_TRUE(book.trades().empty());
  bool movedAside = false;
  for (const auto& entry : fs::directory_iterator(folder))
    movedAside = movedAside || entry.path().filename().string().starts_with("spot-book.json.");
  EXPECT_TRUE(movedAside);
  book.record(trade("1", 1, false, 1));
  EXPECT_EQ(written().size(), 1u);
}

// A trade waits in its own file from before its swap leaves, written from the broadcasting thread,
// and leaves it only once it is booked: a process that ends at any moment between leaves it in one
// file or both, and booking it again changes nothing. What arrived replaces the waiting amount.
TEST_F(Book, AWaitingTradeLeavesItsFileOnlyOnceItIsBooked) {
  SpotBook book(files);
  const SpotBook::Handle waiting = book.handle();
  bool kept = false;
  std::thread([&] { kept = waiting.wait(trade("500", 10, false, 1, "quoted")); }).join();
  EXPECT_TRUE(kept);
  ASSERT_EQ(SpotBook(files).waiting().size(), 1u) << "on file from the broadcasting thread";
  EXPECT_TRUE(waiting.wait(trade("500", 10, false, 1, "quoted"))) << "waiting once";
  EXPECT_EQ(book.waiting().size(), 1u);

  // Found landed by a look-up: booked at the waiting amount, then no longer waiting.
  book.landed("quoted");
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_EQ(book.trades()[0].tokens, "500");
  EXPECT_TRUE(SpotBook(files).waiting().empty());
  // What arrived, told after the look-up booked it: in place of that booking, never beside it.
  book.landed(trade("480", 10, false, 1, "quoted"));
  ASSERT_EQ(book.trades().size(), 1u);
  EXPECT_EQ(book.trades()[0].tokens, "480");
  EXPECT_EQ(SpotBook(files).trades(), book.trades());
  // A swap told landed while its trade still waits: booked as it arrived, and no longer waiting.
  ASSERT_TRUE(waiting.wait(trade("700", 12, false, 2, "arrived")));
  book.landed(trade("690", 12, false, 2, "arrived"));
  EXPECT_EQ(book.trades().back().tokens, "690");
  EXPECT_TRUE(book.waiting().empty());

  // The swap stayed unsent: its waiting trade goes; one not waiting is gone already.
  ASSERT_TRUE(waiting.wait(trade("1", 1, false, 3, "refused")));
  EXPECT_TRUE(waiting.drop("refused"));
  EXPECT_TRUE(waiting.drop("never waited"));
  EXPECT_TRUE(SpotBook(files).waiting().empty());
}

// A waiting trade that can't be written answers so and changes nothing, so that its swap is not sent;
// one whose booking can't be written keeps waiting for the next look-up; a handle that outlives its
// book changes nothing.
TEST_F(Book, WritesThatFailKeepEveryTradeOnRecord) {
  {
    LocalJSON unwritable{folder, toasts, main};
    unwritable.hold(SpotBook::waitingFile);  // as after a read error: no save this run
    SpotBook book(unwritable);
    EXPECT_FALSE(book.handle().wait(trade("1", 1, false, 1, "unsaved")));
    EXPECT_TRUE(book.waiting().empty());
  }
  {
    SpotBook book(files);
    ASSERT_TRUE(book.handle().wait(trade("1", 1, false, 1, "landed")));
  }
  {
    LocalJSON unwritable{folder, toasts, main};
    unwritable.hold(SpotBook::file);
    SpotBook book(unwritable);
    book.landed("landed");
    EXPECT_EQ(book.waiting().size(), 1u) << "kept waiting: its booking isn't on file";
    EXPECT_EQ(SpotBook(files).waiting().size(), 1u);
  }
  SpotBook book(files);
  book.landed("landed");
  EXPECT_EQ(SpotBook(files).trades().size(), 1u);
  EXPECT_TRUE(SpotBook(files).waiting().empty());

  std::optional<SpotBook::Handle> outliving;
  {
    SpotBook gone(files);
    outliving = gone.handle();
  }
  EXPECT_FALSE(outliving->wait(trade("1", 1, false, 4, "late")));
  EXPECT_TRUE(SpotBook(files).waiting().empty());
}

}  // namespace
}  // namespace brisel::app
