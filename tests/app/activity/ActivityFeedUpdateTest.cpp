// The feed's merge as it is kept between calls: over random sources it gives exactly what a plain
// merge of every row gives, and the feed's list (and its list model) stays equal to that plain merge
// through records, loads, loads that change one wallet's rows, and rows and wallets that go.

#include "ActivityFixtures.h"
#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityMerge.h"
#include "app/activity/ActivityRows.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/LocalJSON.h"
#include "support/ManualExecutor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace brisel::app {
namespace {

using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

// The merge written plainly: every row copied into one table, then one stable sort.
std::vector<ActivityItem> plainMerge(const ActivityFeed::MergeInput& input) {
  std::unordered_set<std::string> walletIDs;
  for (const auto& record : input.wallets) walletIDs.insert(record.id.uuidString());
  std::vector<ActivityItem> rows;
  std::unordered_map<std::string, std::size_t> at;
  std::vector<bool> gone;
  const auto put = [&](ActivityItem r) {
    const auto found = at.find(r.id);
    if (found != at.end()) {
      rows[found->second] = std::move(r);
      gone[found->second] = false;
      return;
    }
    at.emplace(r.id, rows.size());
    rows.push_back(std::move(r));
    gone.push_back(false);
  };
  const auto drop = [&](const std::string& id) {
    const auto found = at.find(id);
    if (found == at.end()) return;
    gone[found->second] = true;
    at.erase(found);
  };
  for (const auto& r : input.chainItems) put(r);
  for (const auto& r : ActivityFeed::ownRows(input.sends, input.swaps, input.liveStatus)) put(r);
  std::unordered_set<std::string> chainIDs;
  for (const auto& r : input.chainItems) chainIDs.insert(r.id);
  for (const auto& ledger : input.ledger) {
    if (chainIDs.count(ledger.id)) continue;
    std::vector<const ActivityItem*> matches;
    for (const auto& chain : input.chainItems)
      if (std::isfinite(chain.date.secondsSinceReferenceDate) && chain.chainID == ledger.chainID &&
          chain.symbol == ledger.symbol &&
          std::fabs(std::fabs(chain.amount.value_or(0)) - std::fabs(ledger.amount.value_or(0))) < 1e-6 &&
          std::fabs(chain.date.secondsSince(ledger.date)) < 900)
        matches.push_back(&chain);
    if (matches.empty()) {
      put(ledger);
      continue;
    }
    if (ledger.kind == Kind::swap || ledger.kind == Kind::deposit) {
      for (const auto* match : matches) drop(match->id);
      put(ledger);
    }
  }
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!gone[i] && (rows[i].walletID.empty() || walletIDs.count(rows[i].walletID))) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].date > rows[b].date; });
  std::vector<ActivityItem> out;
  for (const std::size_t i : order) out.push_back(rows[i]);
  return out;
}

// Every field, a date that is no number equal to another such.
void expectSame(const std::vector<ActivityItem>& got, const std::vector<ActivityItem>& want,
                const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& a = got[i];
    const auto& b = want[i];
    const bool dates = a.date == b.date || (std::isnan(a.date.secondsSinceReferenceDate) &&
                                            std::isnan(b.date.secondsSinceReferenceDate));
    EXPECT_TRUE(a.id == b.id && a.kind == b.kind && a.chainID == b.chainID && a.walletID == b.walletID &&
                a.what == b.what && a.detail == b.detail && a.amount == b.amount && a.symbol == b.symbol &&
                dates && a.tx == b.tx && a.status == b.status && a.link == b.link)
        << what << ": row " << i << " is " << a.id << ", wanted " << b.id;
  }
}

const auto main1 = testing::wallet("Main", 1);
const auto savings = testing::wallet("Savings", 2);
const auto gone = testing::wallet("Gone", 3);

// Small pools, so that ids, assets, amounts and dates meet often.
struct Random {
  std::mt19937 gen;
  explicit Random(unsigned seed) : gen(seed) {}
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); }
  template <class T, std::size_t N>
  const T& pick(const T (&from)[N]) {
    return from[below(static_cast<int>(N))];
  }
  platform::Date date(bool odd) {
    if (odd && below(30) == 0) return platform::Date{std::numeric_limits<double>::quiet_NaN()};
    if (odd && below(30) == 0) return platform::Date{std::numeric_limits<double>::infinity()};
    return ten.adding(300.0 * (below(11) - 5) + (below(4) == 0 ? 1 : 0));
  }
  ActivityItem item(const char* prefix, bool odd) {
    static const char* chains[] = {"base", "arbitrum", "solana"};
    static const char* symbols[] = {"USDC", "ETH"};
    static const Kind kinds[] = {Kind::received, Kind::sent, Kind::swap, Kind::deposit, Kind::contract};
    static const char* statuses[] = {"Confirmed", "Pending", "Failed"};
    const std::string wallets[] = {"", main1.id.uuidString(), savings.id.uuidString(), gone.id.uuidString()};
    const std::optional<double> amounts[] = {1.0, 2.0, -1.0, std::nullopt, 1.0000005, 0.0};
    auto out = row(std::string(below(3) ? prefix : "x") + std::to_string(below(12)), pick(kinds), pick(chains),
                   pick(amounts), pick(symbols), date(odd), wallets[below(4)], pick(statuses));
    out.what = "Row " + std::to_string(below(1000));
    return out;
  }
  wallet::SendLog::Entry send() {
    static const char* chains[] = {"base", "arbitrum", "dogecoin"};
    const auto& from = below(2) ? main1 : gone;
    return {"x" + std::to_string(below(12)), pick(chains), from.id, "1", "USDC", "0xabc", std::nullopt, date(false)};
  }
  wallet::TrackedSwap swap() {
    wallet::TrackedSwap s;
    s.depositAddress = "d" + std::to_string(below(4));
    s.walletID = main1.id;
    s.from = "0.5 ETH";
    s.to = "about 1,500 USDC";
    s.fromChainID = "base";
    s.toPlaceName = "Solana";
    s.created = date(false);
    s.status = below(2) ? wallet::IntentsStatus::processing : wallet::IntentsStatus::success;
    return s;
  }
  std::vector<ActivityItem> items(const char* prefix, int most, bool odd) {
    std::vector<ActivityItem> out(static_cast<std::size_t>(below(most + 1)));
    for (auto& r : out) r = item(prefix, odd);
    return out;
  }
};

TEST(ActivityMergeKept, GivesWhatAPlainMergeGivesOverRandomSources) {
  const std::vector<wallet::WalletRecord> wallets{main1, savings};
  const ActivityFeed::LiveStatus live = [](const std::string& address) -> std::optional<wallet::IntentsStatus> {
    if (address == "d1") return wallet::IntentsStatus::failed;
    return std::nullopt;
  };
  for (unsigned seed = 0; seed < 400; ++seed) {
    Random random(seed);
    const bool odd = seed % 4 == 3;  // dates that are no number or infinite
    ActivityMerge kept;
    kept.setHistory(random.items("h", 30, odd));
    // One history, several rounds of local rows over it, as records and fresh refreshes bring them.
    for (int round = 0; round < 4; ++round) {
      std::vector<wallet::SendLog::Entry> sends(static_cast<std::size_t>(random.below(4)));
      for (auto& s : sends) s = random.send();
      std::vector<wallet::TrackedSwap> swaps(static_cast<std::size_t>(random.below(3)));
      for (auto& s : swaps) s = random.swap();
      const auto ledger = random.items("l", 12, odd);
      const ActivityFeed::MergeInput input{kept.history(), sends, swaps, ledger, wallets, live};
      const auto want = plainMerge(input);
      const auto own = ActivityFeed::ownRows(sends, swaps, live);
      std::vector<ActivityItem> got;
      for (const auto* r : kept.merge(own, ledger, wallets)) got.push_back(*r);
      const auto name = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
      expectSame(got, want, name);
      expectSame(ActivityFeed::merge(input), want, name + ", at once");
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// History by wallet: what each wallet's Hyperliquid job answers, optionally held until released.
class WalletHistory final : public HistorySource {
 public:
  void set(const wallet::WalletRecord& wallet, std::vector<ActivityItem> rows) {
    std::lock_guard guard(lock_);
    for (auto& r : rows) r.walletID = wallet.id.uuidString();
    rows_[wallet.id.uuidString()] = std::move(rows);
  }
  void hold(bool on) {
    std::lock_guard guard(lock_);
    held_ = on;
    wake_.notify_all();
  }
  std::vector<ActivityItem> fetch(const HistoryJob& job, std::stop_token stop) override {
    std::unique_lock guard(lock_);
    if (job.label != "Hyperliquid") return {};
    if (!wake_.wait(guard, stop, [&] { return !held_; })) throw std::runtime_error("stopped");
    return rows_[job.walletID];
  }

 private:
  std::mutex lock_;
  std::condition_variable_any wake_;
  std::map<std::string, std::vector<ActivityItem>> rows_;
  bool held_ = false;
};

class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

class FeedKept : public ::testing::Test {
 protected:
  support::ManualExecutor main;
  NoToasts toasts;
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  std::shared_ptr<WalletHistory> history = std::make_shared<WalletHistory>();
  std::vector<wallet::WalletRecord> wallets{main1, savings};
  std::vector<wallet::SendLog::Entry> sends;
  std::vector<std::string> pending;  // the hashes on the pending book
  std::vector<wallet::TrackedSwap> swaps;
  ActivityFeed feed{{.main = main,
                     .ledger = ledger,
                     .wallets = [this] { return wallets; },
                     .sendLog = [this] { return sends; },
                     .pendingHashes = [this] { return pending; },
                     .swaps = [this] { return swaps; },
                     .history = history}};
  const std::string mainID = main1.id.uuidString();
  const std::string savingsID = savings.id.uuidString();

  void SetUp() override { ledger.setRecorded([this] { feed.rebuild(); }); }
  void load() {
    bool done = false;
    feed.refresh(true, [&] { done = true; });
    testing::pump(main, [&] { return done; });
  }
  // The feed's rows are those of a plain merge of its sources, and its list model shows them.
  void expectPlain(const std::string& what) {
    const ActivityFeed::LiveStatus none;
    expectSame(feed.items(), plainMerge({feed.chainItems(), sends, swaps, ledger.items(), wallets, none}), what);
    const auto& model = *static_cast<RecordListModel*>(feed.itemList());
    RecordListModel fresh(activityRoles());
    setActivityRows(fresh, feed.items(), {});
    ASSERT_EQ(model.count(), fresh.count()) << what;
    for (int i = 0; i < model.count(); ++i) {
      EXPECT_EQ(model.rows()[static_cast<std::size_t>(i)].key, fresh.rows()[static_cast<std::size_t>(i)].key)
          << what << ": row " << i;
      EXPECT_EQ(model.get(i).value("status").toString(), fresh.get(i).value("status").toString())
          << what << ": row " << i;
    }
  }
  std::vector<ActivityItem> transfers(const std::string& prefix, int count, double step) {
    std::vector<ActivityItem> out;
    for (int i = 0; i < count; ++i)
      out.push_back(row(prefix + std::to_string(i), Kind::received, i % 2 ? "base" : "arbitrum", 10 + i % 3,
                        "USDC", ten.adding(-step * i)));
    return out;
  }
};

TEST_F(FeedKept, RecordsLoadsAndRemovalsKeepThePlainMerge) {
  history->set(main1, transfers("m", 40, 120));
  history->set(savings, transfers("s", 30, 170));
  sends = {{"m3", "arbitrum", main1.id, "11", "USDC", "0xabc", "Alice", ten.adding(-360)}};
  load();
  expectPlain("the first load");
  QSignalSpy changed(&feed, &ActivityFeed::itemsChanged);

  // A deposit that explains a transfer stands for it.
  ledger.record(row("dep-1", Kind::deposit, "base", 11, "USDC", ten.adding(-100), mainID));
  expectPlain("a deposit");
  EXPECT_EQ(changed.count(), 1);
  // Two records back to back: a new row, then its status.
  ledger.record(row("buy-1", Kind::swap, "solana", 3, "SOL", ten.adding(5), savingsID, "Pending"));
  ledger.record(row("buy-1", Kind::swap, "solana", 3, "SOL", ten.adding(5), savingsID, "Confirmed"));
  expectPlain("back to back");
  EXPECT_EQ(changed.count(), 3);
  // A record that moves its row to another date.
  ledger.record(row("dep-1", Kind::deposit, "base", 11, "USDC", ten.adding(-2000), mainID));
  expectPlain("a row that moved");

  // A record arriving while a load runs is shown at once, and again once the load ends.
  history->hold(true);
  feed.refresh(true);
  ledger.record(row("mid", Kind::deposit, "arbitrum", 99, "USDC", ten.adding(-50), mainID));
  expectPlain("a record during a load");
  history->hold(false);
  testing::pump(main, [&] { return !feed.loading(); });
  expectPlain("the load after it");

  // A load in which only one wallet's rows changed: some new, some gone, one with a new status.
  auto fresh = transfers("s", 25, 170);
  fresh[4].status = "Failed";
  fresh.push_back(row("s-new", Kind::received, "base", 1, "ETH", ten.adding(30)));
  history->set(savings, fresh);
  load();
  expectPlain("one wallet's rows changed");

  // A deleted wallet's rows go at the next merge; its ledger rows too.
  wallets = {main1};
  feed.refresh(false);
  expectPlain("a wallet deleted");
  // The ledger keeps its newest 300: the oldest rows go as new ones come.
  for (int i = 0; i < 305; ++i)
    ledger.record(row("l" + std::to_string(i), Kind::contract, "base", 1, "ETH", ten.adding(-7.0 * i), mainID));
  expectPlain("the ledger full");
  // A load without rows leaves only the local rows.
  history->set(main1, {});
  load();
  expectPlain("an empty load");
  wallets.clear();
  load();
  expectPlain("no wallets");
}

TEST_F(FeedKept, AFreshRefreshThatChangesNothingTellsNobody) {
  history->set(main1, transfers("m", 10, 60));
  load();
  QSignalSpy changed(&feed, &ActivityFeed::itemsChanged);
  feed.refresh(false);
  feed.rebuild();
  EXPECT_EQ(changed.count(), 0);
  // A send's new wording reaches the row without a signal; its status would send one.
  sends = {{"m2", "base", main1.id, "12", "USDC", "0xabc", "Bob", ten.adding(-120)}};
  feed.rebuild();
  expectPlain("a send over a history row");
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(feed.items()[2].what, "Sent 12 USDC to Bob");
  sends.clear();
  feed.rebuild();
  expectPlain("the send gone");
}

// Every send is in the log before it leaves: one still on the pending book has no receipt yet and
// reads "Confirming", in the feed and as its list's status line; once its receipt takes it off the
// book (the look-up's rebuild), the same row reads "Confirmed", which shows no status line.
TEST_F(FeedKept, ASendReadsConfirmingUntilItsReceiptTakesItOffThePendingBook) {
  sends = {{"0xwaiting", "base", main1.id, "12", "USDC", "0xabc", "Bob", ten.adding(-60)},
           {"0xlanded", "base", main1.id, "5", "USDC", "0xdef", "Ann", ten.adding(-120)}};
  pending = {"0xwaiting", "0xelse"};
  load();
  const auto statusOf = [&](const std::string& id) -> std::pair<std::string, QString> {
    const auto& items = feed.items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
    if (found == items.end()) return {"(no row)", {}};
    const auto& model = *static_cast<RecordListModel*>(feed.itemList());
    const int at = static_cast<int>(found - items.begin());
    return {found->status, model.get(at).value("status").toString()};
  };
  EXPECT_EQ(statusOf("0xwaiting"), std::pair(std::string("Confirming"), QString("Confirming")));
  EXPECT_EQ(statusOf("0xlanded"), std::pair(std::string("Confirmed"), QString()));

  QSignalSpy changed(&feed, &ActivityFeed::itemsChanged);
  pending = {"0xelse"};
  feed.rebuild();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(statusOf("0xwaiting"), std::pair(std::string("Confirmed"), QString()));
  EXPECT_EQ(statusOf("0xlanded"), std::pair(std::string("Confirmed"), QString()));
}

// A page's transaction or a swap is on the activity list from before its broadcast, put there from
// the thread that broadcasts it: the feed shows it "Confirming" (on the main thread, once told), and
// "Confirmed", with no status line, once the pending book tells its outcome.
TEST_F(FeedKept, ATransactionsRowReadsConfirmingUntilThePendingBookTellsItsOutcome) {
  ledger.setRecorded([this] { feed.rebuild(); }, &main);
  load();
  const auto statusOf = [&](const std::string& id) -> std::pair<std::string, QString> {
    const auto& items = feed.items();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
    if (found == items.end()) return {"(no row)", {}};
    const auto& model = *static_cast<RecordListModel*>(feed.itemList());
    const int at = static_cast<int>(found - items.begin());
    return {found->status, model.get(at).value("status").toString()};
  };
  std::thread([&] {
    ASSERT_TRUE(ledger.handle().keep(testing::row("0xpage", ActivityItem::Kind::contract, "base",
                                                  std::nullopt, "", ten, mainID, "Confirming")));
  }).join();
  EXPECT_EQ(statusOf("0xpage").first, "(no row)");  // told on the main thread
  testing::pump(main, [&] { return statusOf("0xpage").first != "(no row)"; });
  EXPECT_EQ(statusOf("0xpage"), std::pair(std::string("Confirming"), QString("Confirming")));

  std::thread([listener = ledger.settledListener()] { listener("0xpage", true); }).join();
  testing::pump(main, [&] { return statusOf("0xpage").first != "Confirming"; });
  EXPECT_EQ(statusOf("0xpage"), std::pair(std::string("Confirmed"), QString()));
}

TEST(ActivityRowsKept, ARowIsMadeAgainOnlyWhenItsStatusOrWalletNameChanges) {
  std::map<std::string, std::string> names{{"w1", "Main"}, {"w2", "Savings"}};
  const auto wallet = [&](const ActivityItem& item) -> std::optional<std::string> {
    const auto found = names.find(item.walletID);
    if (found == names.end()) return std::nullopt;
    return found->second;
  };
  const auto at = [](const std::string& id, const char* wallet, const char* status = "Confirmed") {
    return row(id, Kind::received, "base", 1, "ETH", ten, wallet, status);
  };
  RecordListModel model(activityRoles());
  std::vector<ActivityItem> items{at("a", "w1"), at("b", "w1"), at("c", "w2"), at("d", "w2"), at("e", "")};
  setActivityRows(model, items, wallet);
  const auto expectShown = [&](const std::string& what) {
    RecordListModel fresh(activityRoles());
    setActivityRows(fresh, items, wallet);
    ASSERT_EQ(model.count(), fresh.count()) << what;
    for (int i = 0; i < model.count(); ++i)
      for (const char* role : {"itemID", "status", "wallet"})
        EXPECT_EQ(model.get(i).value(role).toString(), fresh.get(i).value(role).toString())
            << what << ": row " << i << ", " << role;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a new row first", [&] { items.insert(items.begin(), at("n", "w2", "Pending")); }},
      {"a status", [&] { items[3].status = "Failed"; }},
      {"a wallet renamed", [&] { names["w2"] = "Spare"; }},
      {"a row gone and one moved first",
       [&] {
         items.erase(items.begin() + 1);
         std::rotate(items.begin(), items.begin() + 3, items.begin() + 4);
       }},
      {"the order turned round", [&] { std::reverse(items.begin(), items.end()); }},
      {"all new", [&] { items = {at("x", "w1"), at("y", "")}; }},
      {"none", [&] { items.clear(); }},
  };
  for (const auto& step : steps) {
    step.change();
    setActivityRows(model, items, wallet);
    expectShown(step.what);
  }

  // A row whose status and wallet name stay keeps its values, even where its other fields changed.
  items = {at("a", "w1"), at("b", "w1")};
  setActivityRows(model, items, wallet);
  items.insert(items.begin(), at("z", "w1"));
  items[2].what = "Retitled";
  setActivityRows(model, items, wallet);
  EXPECT_EQ(model.get(2).value("what").toString(), "Row b");
  items[2].status = "Pending";
  setActivityRows(model, items, wallet);
  EXPECT_EQ(model.get(2).value("what").toString(), "Retitled");
}

}  // namespace
}  // namespace brisel::app
