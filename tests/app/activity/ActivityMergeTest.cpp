// The feed's merge: history rows, the send log, the tracked swaps and the ledger into one list, one
// row per id, the app's own wording winning, rows of deleted wallets left out, newest first.

#include "ActivityFixtures.h"
#include "app/activity/ActivityFeed.h"

#include <gtest/gtest.h>

namespace brisel::app {
namespace {

using testing::row;
using testing::ten;
using Kind = ActivityItem::Kind;

// In merged() the feed is given Main and Savings alone, so a row that carries the id of Gone
// belongs to no wallet the feed knows.
const auto main1 = testing::wallet("Main", 1);
const auto savings = testing::wallet("Savings", 2);
const auto gone = testing::wallet("Gone", 3);  // a wallet that was deleted
// Globals of one file are built from top to bottom, and these two ids read the wallets, so the
// wallets have to stay above them.
const std::string mainID = main1.id.uuidString();
const std::string goneID = gone.id.uuidString();

// One send-log entry. The sender falls back to Main, so a case names a wallet only when the sender
// matters, as the one sent from Gone does.
wallet::SendLog::Entry send(std::string hash, std::string chain, std::string amount, std::string recipient,
                            std::optional<std::string> label, platform::Date date,
                            const wallet::WalletRecord& from = main1) {
  // The fields are filled by position and several neighbours are strings, so a swapped pair would
  // still compile. The symbol is fixed at USDC, and each text the cases expect relies on that.
  return {std::move(hash), std::move(chain),     from.id,          std::move(amount),
          "USDC",          std::move(recipient), std::move(label), date};
}

// A tracked swap made inside the app from Main. The address matters twice: the row's id is
// "intents-" plus the address, and the live status is looked up by the bare address.
wallet::TrackedSwap swap(std::string address, wallet::IntentsStatus status, platform::Date date) {
  wallet::TrackedSwap s;
  s.depositAddress = std::move(address);
  s.walletID = main1.id;
  s.from = "0.5 ETH";
  // The target is free text with a leading word and a grouped number. The row's symbol is read out
  // of it, so "about 1,500.25 USDC" has to give USDC.
  s.to = "about 1,500.25 USDC";
  s.fromChainID = "base";
  s.toPlaceName = "Solana";
  s.created = date;
  s.status = status;
  return s;
}

// What one merge reads, filled by position in the cases below: history rows, send log, tracked
// swaps, ledger.
struct Sources {
  std::vector<ActivityItem> chain;
  std::vector<wallet::SendLog::Entry> sends;
  std::vector<wallet::TrackedSwap> swaps;
  std::vector<ActivityItem> ledger;
  // Live statuses by deposit address. The default lets a case stop after the four lists.
  std::map<std::string, wallet::IntentsStatus> live = {};
};

// Runs the real merge over one set of sources, always with the same two wallets. The status lookup
// holds a reference to the sources, so it may be used only while they live, here until the merge
// returns.
std::vector<ActivityItem> merged(const Sources& s) {
  const std::vector<wallet::WalletRecord> wallets{main1, savings};
  const ActivityFeed::LiveStatus live =
      [&](const std::string& address) -> std::optional<wallet::IntentsStatus> {
    const auto found = s.live.find(address);
    // No entry means nothing live is known, and the swap's stored status is then what the row
    // shows.
    if (found == s.live.end()) return std::nullopt;
    return found->second;
  };
  return ActivityFeed::merge({s.chain, s.sends, s.swaps, s.ledger, wallets, live});
}

// Keeps the order of the rows, so comparing the ids checks the sorting as well as which rows are
// left.
std::vector<std::string> ids(const std::vector<ActivityItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.id);
  return out;
}

TEST(ActivityMerge, OneTableOfWhichRowStandsForAnEvent) {
  // The fixture: a deposit the app recorded for 100 USDC on Arbitrum at 10:00:00.
  const auto deposit = row("deposit-1", Kind::deposit, "arbitrum", 100, "USDC", ten, mainID);
  // A history row placed some seconds from the deposit, negative for earlier. The default amount
  // is off by 0.0000004, inside the tolerance of 1e-6, so a case that leaves it alone also shows
  // that amounts needn't be equal to the last digit.
  const auto seen = [&](std::string id, double seconds, std::optional<double> amount = 100.0000004,
                        std::string symbol = "USDC", std::string chain = "arbitrum") {
    return row(std::move(id), Kind::received, std::move(chain), amount, std::move(symbol),
               ten.adding(seconds), mainID);
  };
  // Works on a copy, so the shared deposit stays as it was. An absent amount here means "leave the
  // amount", which is why this helper can't clear one.
  const auto as = [](ActivityItem item, Kind kind, std::optional<double> amount = std::nullopt) {
    item.kind = kind;
    if (amount) item.amount = amount;
    return item;
  };
  struct Case {
    const char* name;
    Sources sources;
    std::vector<std::string> shown;  // newest first
  };
  // A history row gives way to a ledger row when network and symbol are equal, the times are less
  // than 900 s apart either way, the sizes differ by no more than 1e-6 with the sign ignored, and
  // the ledger kind is deposit or swap. A ledger row of kind sent or contract yields to the
  // history row instead. In the long case 0xc, 0xd and 0xe at −899.5, 0 and 899.5 s go, while 0xb
  // and 0xf at exactly 900 s stay, as do the other asset and the other network.
  const Case cases[] = {
      {"899 s apart: the deposit stands for the transfer",
       {{seen("0xt", 899)}, {}, {}, {deposit}},
       {"deposit-1"}},
      {"899 s before", {{seen("0xt", -899)}, {}, {}, {deposit}}, {"deposit-1"}},
      {"900 s apart: both show", {{seen("0xt", 900)}, {}, {}, {deposit}}, {"0xt", "deposit-1"}},
      {"amounts more than 1e-6 apart: both show",
       {{seen("0xt", 10, 100.0000011)}, {}, {}, {deposit}},
       {"0xt", "deposit-1"}},
      {"symbols differ in case", {{seen("0xt", 10, 100, "usdc")}, {}, {}, {deposit}}, {"0xt", "deposit-1"}},
      {"another network", {{seen("0xt", 10, 100, "USDC", "base")}, {}, {}, {deposit}}, {"0xt", "deposit-1"}},
      {"a swap stands for the transfer too",
       {{seen("0xt", 10)}, {}, {}, {as(deposit, Kind::swap)}},
       {"deposit-1"}},
      {"a recorded send leaves the history row",
       {{seen("0xt", 10)}, {}, {}, {as(deposit, Kind::sent)}},
       {"0xt"}},
      {"a recorded contract call leaves it too",
       {{seen("0xt", 10)}, {}, {}, {as(deposit, Kind::contract)}},
       {"0xt"}},
      {"−5 matches +5", {{seen("0xt", 10, 5)}, {}, {}, {as(deposit, Kind::deposit, -5)}}, {"deposit-1"}},
      {"absent amounts match, and zero matches absent",
       {{seen("0xa", 10, std::nullopt), seen("0xz", 20, 0.0)}, {}, {}, {[&] {
          // The amount is cleared by hand because the helper above reads an absent amount as "no
          // change". The deposit then counts as zero, so it matches both the row without an amount
          // and the row of 0.0.
          auto d = deposit;
          d.amount.reset();
          return d;
        }()}},
       {"deposit-1"}},
      {"among many rows, only those of the asset within the quarter hour go",
       {{seen("0xa", -1000), seen("0xb", -900), seen("0xc", -899.5), seen("0xd", 0), seen("0xe", 899.5),
         seen("0xf", 900), seen("0xg", 1000), seen("0xh", 0, 100, "ETH"), seen("0xi", 0, 100, "USDC", "base")},
        {},
        {},
        {deposit}},
       {"0xg", "0xf", "0xh", "0xi", "deposit-1", "0xb", "0xa"}},
      {"two ledger rows of one transfer both stand",
       {{seen("0xt", 10)}, {}, {}, {deposit, as(row("deposit-2", Kind::deposit, "arbitrum", 100, "USDC", ten.adding(20), mainID), Kind::swap)}},
       {"deposit-2", "deposit-1"}},
      {"every matching transfer goes",
       {{seen("0xa", 10), seen("0xb", -10), seen("0xc", 5000)}, {}, {}, {deposit}},
       {"0xc", "deposit-1"}},
      {"the same id: the history row stays, whatever the kinds",
       {{seen("deposit-1", 30, 7, "ETH")}, {}, {}, {deposit}},
       {"deposit-1"}},
      {"a history row twice: the later one stays",
       {{seen("0xt", 10, 1), seen("0xt", 20, 2)}, {}, {}, {}},
       {"0xt"}},
      {"the send log's row replaces the history row of its hash",
       {{seen("0xs", 10, -25, "USDC", "base")},
        {send("0xs", "base", "25", "0xabc", "Alice", ten.adding(10))},
        {},
        {}},
       {"0xs"}},
      {"a deposit that explains a transfer also drops the send-log row under its hash",
       {{seen("0xs", 10)},
        {send("0xs", "arbitrum", "100", "0xabc", std::nullopt, ten.adding(10))},
        {},
        {deposit}},
       {"deposit-1"}},
      {"an unknown chain in the send log gives no row",
       {{}, {send("0xu", "dogecoin", "1", "0xabc", std::nullopt, ten)}, {}, {}},
       {}},
      {"a ledger row replaces the swap row of its id",
       {{},
        {},
        {swap("dep1", wallet::IntentsStatus::processing, ten)},
        {row("intents-dep1", Kind::swap, "base", std::nullopt, "SOL", ten.adding(5), mainID)}},
       {"intents-dep1"}},
      {"rows of a deleted wallet go; rows of no wallet stay",
       {{row("h-gone", Kind::received, "base", 1, "ETH", ten, goneID),
         row("h-none", Kind::received, "base", 1, "ETH", ten.adding(-5))},
        {send("0xg", "base", "1", "0xabc", std::nullopt, ten.adding(-10), gone)},
        {},
        {row("l-gone", Kind::deposit, "solana", 3, "SOL", ten.adding(-20), goneID),
         row("l-main", Kind::deposit, "solana", 3, "SOL", ten.adding(-30), mainID)}},
       {"h-none", "l-main"}},
  };
  // The whole list is compared, order included, and a failure prints the name of its case.
  for (const auto& c : cases) EXPECT_EQ(ids(merged(c.sources)), c.shown) << c.name;

  // The same id: the history row's own content stays.
  const auto same = merged({{seen("deposit-1", 30, 7, "ETH")}, {}, {}, {deposit}});
  // Stops the test here if the size is wrong, since the next lines index the first row.
  ASSERT_EQ(same.size(), 1u);
  // 7 ETH against 100 USDC can't match as a transfer, so the shared id alone joins the two rows.
  // On a shared id the history row beats the ledger row, whereas a tracked swap's row loses to the
  // ledger's.
  EXPECT_EQ(same[0].kind, Kind::received);
  EXPECT_EQ(same[0].symbol, "ETH");
  // The send log's wording wins over the explorer's.
  const auto worded = merged({{seen("0xs", 10, -25, "USDC", "base")},
                              {send("0xs", "base", "25", "0xabc", "Alice", ten.adding(10))},
                              {},
                              {}});
  // The name comes from the label in the send log; the history row has no knowledge of Alice.
  EXPECT_EQ(worded[0].what, "Sent 25 USDC to Alice");
}

// The sentence quotes the logged amount as it was written, while the amount column needs it read
// as a number. Text that isn't read as a finite number leaves the column empty and still shows in
// the sentence.
TEST(ActivityMerge, SendLogRowsNameThePayeeAndReadTheAmountStrictly) {
  struct Case {
    std::string amount;
    std::string recipient;
    std::optional<std::string> label;
    std::string what;
    std::string amountText;
  };
  // A label that is present wins even when empty, which leaves the sentence ending in a blank.
  // Without one the recipient is shown: 14 characters stay whole, and from 15 on the first six and
  // the last four are kept around an ellipsis. "2e3" is a number, so the column reads 2,000 though
  // the sentence says 2e3.
  const Case cases[] = {
      {"25", "0x8ba1f109551bD432803012645Ac136ddd64DBA72", "Alice", "Sent 25 USDC to Alice", "\u221225 USDC"},
      {"25", "0x8ba1f109551bD432803012645Ac136ddd64DBA72", "", "Sent 25 USDC to ", "\u221225 USDC"},
      {"1.5", "0x8ba1f109DBA7", std::nullopt, "Sent 1.5 USDC to 0x8ba1f109DBA7", "\u22121.5 USDC"},     // 14
      {"1.5", "0x8ba1f1095DBA7", std::nullopt, "Sent 1.5 USDC to 0x8ba1\u2026DBA7", "\u22121.5 USDC"},  // 15
      {"1,5", "x", std::nullopt, "Sent 1,5 USDC to x", ""},    // a comma reads as no number
      {" 2", "x", std::nullopt, "Sent  2 USDC to x", ""},      // nor a leading blank
      {"0x10", "x", std::nullopt, "Sent 0x10 USDC to x", ""},  // nor hex
      {"inf", "x", std::nullopt, "Sent inf USDC to x", ""},
      {"2e3", "x", std::nullopt, "Sent 2e3 USDC to x", "\u22122,000 USDC"},
  };
  for (const auto& c : cases) {
    const auto entry = send("0xhash", "base", c.amount, c.recipient, c.label, ten);
    // Called directly, without the merge, so the wording is checked apart from the joining and
    // sorting.
    const auto r = ActivityFeed::sendRow(entry, wallet::Chain::base(), false);
    EXPECT_EQ(r.what, c.what);
    EXPECT_EQ(r.amountText(), c.amountText) << c.amount;
    // The transaction hash doubles as the row's id, which is how the merge finds the history row
    // of the same send.
    EXPECT_EQ(r.id, "0xhash");
    EXPECT_EQ(r.kind, Kind::sent);
    EXPECT_EQ(r.detail, "From Brisel");
    EXPECT_EQ(r.status, "Confirmed");
    EXPECT_EQ(r.tx, "0xhash");
    EXPECT_EQ(r.walletID, mainID);
    EXPECT_EQ(r.link, wallet::Chain::base().explorerTxURL("0xhash"));
  }
}

// A live status replaces the stored one in both directions, even when the stored one looks final:
// stored refunded with live processing reads as still being filled.
TEST(ActivityMerge, SwapRowsTakeTheLiveStatusOverTheStoredOne) {
  struct Case {
    wallet::IntentsStatus stored;
    std::optional<wallet::IntentsStatus> live;
    std::string status;
  };
  using S = wallet::IntentsStatus;
  const Case cases[] = {
      {S::refunded, std::nullopt, "Refunded"},
      {S::refunded, S::processing, "Solvers are filling the swap on VESK Intents"},
      {S::pendingDeposit, std::nullopt, "Waiting for your deposit"},
      {S::knownDepositTx, std::nullopt, "Deposit seen, waiting for confirmations"},
      {S::processing, S::success, "Confirmed"},
      {S::incompleteDeposit, std::nullopt, "Deposit was less than the quote"},
      {S::failed, std::nullopt, "Swap failed"},
  };
  for (const auto& c : cases) {
    Sources s{{}, {}, {swap("dep1", c.stored, ten)}, {}, {}};
    // The key has to equal the address given to swap() one line up, or the stored status would
    // show.
    if (c.live) s.live["dep1"] = *c.live;
    const auto rows = merged(s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, c.status);
  }
  // A swap paid from outside the app: it has no wallet and no source network. The row then carries
  // an empty wallet id, which the merge keeps, and takes "vesk" as its network.
  auto external = swap("dep2", S::success, ten);
  external.external = true;
  external.fromChainID.reset();
  external.walletID.reset();
  external.to = "12 SOL";
  external.txHash = "0xdeposit";
  const auto r = ActivityFeed::swapRow(external, std::nullopt);
  EXPECT_EQ(r.id, "intents-dep2");
  EXPECT_EQ(r.kind, Kind::swap);
  EXPECT_EQ(r.chainID, "vesk");
  EXPECT_EQ(r.walletID, "");
  // The external flag changes the opening words; the swap made inside the app, further down,
  // begins with "Swap".
  EXPECT_EQ(r.what, "Add funds: 0.5 ETH to 12 SOL");
  EXPECT_EQ(r.detail, "VESK Intents, to Solana");
  // The row has a symbol but no amount, so its size is told by the sentence alone.
  EXPECT_FALSE(r.amount);
  EXPECT_EQ(r.symbol, "SOL");
  EXPECT_EQ(r.tx, "0xdeposit");
  EXPECT_EQ(r.link, external.explorer());
  const auto inside = ActivityFeed::swapRow(swap("dep3", S::success, ten), std::nullopt);
  EXPECT_EQ(inside.what, "Swap 0.5 ETH to about 1,500.25 USDC");
  EXPECT_EQ(inside.chainID, "base");
  EXPECT_EQ(inside.symbol, "USDC");
  // The symbol is taken only when a number stands before it. "12 SOL" and "about 1,500.25 USDC"
  // pass, so the grouping comma is accepted here, unlike in the send log's amounts.
  auto wordy = swap("dep4", S::success, ten);
  wordy.to = "USDC";  // one word: no symbol
  EXPECT_EQ(ActivityFeed::swapRow(wordy, std::nullopt).symbol, "");
  wordy.to = "some USDC";  // the first word is no amount
  EXPECT_EQ(ActivityFeed::swapRow(wordy, std::nullopt).symbol, "");
}

}  // namespace
}  // namespace brisel::app
