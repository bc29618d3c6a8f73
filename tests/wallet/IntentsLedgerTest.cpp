// Swap statuses as Drovo answers them, and the ledger of tracked swaps in the settings.

#include "platform/AtomicFile.h"
#include "support/TempHome.h"
#include "wallet/intents/IntentsLedger.h"
#include "wallet/intents/IntentsSwapState.h"

#include <gtest/gtest.h>

namespace brisel::wallet {
namespace {

// Pins down how a swap is read and remembered: the fixed properties of each status, the reading of
// a status answer, and the stored list of swaps. An answer is read field by field, and a field of
// the wrong shape is left empty without spoiling the rest. The ledger is stricter: an entry with a
// missing required key or an unknown status is skipped whole. It reads and writes one value in the
// settings, newest first, and its tests look at both the ledger's view and the raw JSON beneath
// it.
TEST(IntentsStatus, TheSevenStates) {
  struct Row {
    IntentsStatus status;
    const char* raw;
    bool isFinal;
    bool isProblem;
    int step;
    const char* headline;
  };
  const std::vector<Row> rows = {
      {IntentsStatus::pendingDeposit, "PENDING_DEPOSIT", false, false, 0, "Waiting for your deposit"},
      {IntentsStatus::knownDepositTx, "KNOWN_DEPOSIT_TX", false, false, 1,
       "Deposit seen, waiting for confirmations"},
      {IntentsStatus::processing, "PROCESSING", false, false, 2,
       "Solvers are filling the swap on VESK Intents"},
      {IntentsStatus::success, "SUCCESS", true, false, 3, "Delivered"},
      {IntentsStatus::incompleteDeposit, "INCOMPLETE_DEPOSIT", false, true, 0,
       "Deposit was less than the quote"},
      {IntentsStatus::refunded, "REFUNDED", true, true, 2, "Refunded"},
      {IntentsStatus::failed, "FAILED", true, true, 2, "Swap failed"},
  };
  ASSERT_EQ(IntentsStatus::allCases.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(IntentsStatus::allCases[i], r.status);
    EXPECT_EQ(r.status.rawValue(), r.raw);
    EXPECT_EQ(IntentsStatus::fromRawValue(r.raw), r.status);
    EXPECT_EQ(r.status.isFinal(), r.isFinal);
    EXPECT_EQ(r.status.isProblem(), r.isProblem);
    EXPECT_EQ(r.status.step(), r.step);
    EXPECT_EQ(r.status.headline(), r.headline);
  }
  EXPECT_FALSE(IntentsStatus::fromRawValue("success"));
}

// A status that can't be read falls back to pendingDeposit, which is not final, and knownStatus
// turns false so that the fallback can be told from a real PENDING_DEPOSIT. Matching is
// case-sensitive, and a bare "SUCCESS" outside an object doesn't count.
TEST(IntentsStatus, AnswersReadLeniently) {
  struct Case {
    const char* answer;
    IntentsStatus status;
    bool known;
  };
  for (const auto& c : std::vector<Case>{{R"({"status":"SUCCESS"})", IntentsStatus::success, true},
                                         {R"({"status":"success"})", IntentsStatus::pendingDeposit, false},
                                         {R"({"status":"EXPIRED"})", IntentsStatus::pendingDeposit, false},
                                         {R"({"status":7})", IntentsStatus::pendingDeposit, false},
                                         {R"([1])", IntentsStatus::pendingDeposit, false},
                                         {R"("SUCCESS")", IntentsStatus::pendingDeposit, false}}) {
    SCOPED_TRACE(c.answer);
    const IntentsSwapState state(readJSON(c.answer));
    EXPECT_EQ(state.status, c.status);
    EXPECT_EQ(state.knownStatus, c.known);
    EXPECT_FALSE(state.amountOutFormatted);
    EXPECT_TRUE(state.originTxs.empty());
  }

  const IntentsSwapState full(readJSON(R"({
    "status": "REFUNDED", "updatedAt": "2026-01-01T00:00:00.5Z",
    "swapDetails": {"amountInFormatted": "", "amountOutUsd": "0.5", "refundedAmount": "1500000",
      "refundedAmountFormatted": "1.5", "refundReason": "no fill", "depositedAmountFormatted": 3,
      "originChainTxHashes": [{"hash": "h1"}, {"explorerUrl": "x"}, "h2", {"hash": "h3", "explorerUrl": ""}, {"hash": "h5", "explorerUrl": "mailto:a@b.test"
},
                              {"hash": "h4", "explorerUrl": "https://x.test/tx/h4"}],
      "destinationChainTxHashes": "none", "veskTxHashes": ["a", 1, {"hash": "b"}]
}
, "quoteResponse" : {
  "quoteRequest" : { "refundTo" : "0xf" }
}
})"));
  EXPECT_EQ(full.status, IntentsStatus::refunded);
  // Midnight UTC on 1 January 2026 is 1767225600 seconds; the half second from the text is kept.
  EXPECT_EQ(full.updatedAt->unixSeconds(), 1767225600.5);
  // An empty text is kept as empty and not turned into a missing value.
  EXPECT_EQ(full.amountInFormatted, "");
  EXPECT_EQ(full.amountOutUSD, 0.5);
  EXPECT_EQ(full.refundedAmount, 1500000u);
  EXPECT_EQ(full.refundedFormatted, "1.5");
  EXPECT_EQ(full.refundReason, "no fill");
  // The answer holds the number 3 where a text is expected, so the field stays empty.
  EXPECT_FALSE(full.depositedFormatted);
  // An entry needs a hash inside an object: the one with only a link and the bare "h2" are
  // dropped. An empty link or a mailto link is dropped too, but its hash stays, as for h3 and h5.
  EXPECT_EQ(
      full.originTxs,
      (std::vector<IntentsSwapState::Tx>{
          {"h1", std::nullopt}, {"h3", std::nullopt}, {"h5", std::nullopt}, {"h4", "https://x.test/tx/h4"}}));
  EXPECT_TRUE(full.destinationTxs.empty());
  // This list is the other way round from the origin hashes: plain texts count, and the number and
  // the object are skipped.
  EXPECT_EQ(full.veskTxs, std::vector<std::string>{"a"});
  EXPECT_EQ(full.refundTo, "0xf");

  // The amount must be a text of whole digits, such as "1500000" above. An empty text, a decimal
  // and a bare number each give no value.
  for (const char* amount : {R"("")", R"("1.5")", "15"}) {
    EXPECT_FALSE(
        IntentsSwapState(readJSON(std::string(R"({"swapDetails":{"refundedAmount":)") + amount + "}}"))
            .refundedAmount)
        << amount;
  }
  EXPECT_FALSE(IntentsSwapState(readJSON(R"({"swapDetails":{"amountOutUsd":0.5}})")).amountOutUSD);
  EXPECT_FALSE(IntentsSwapState(readJSON(R"({"updatedAt":"2026-01-01"})")).updatedAt);
  // updatedAt is part of equality, so a later answer with the same status still counts as a
  // change.
  EXPECT_NE(IntentsSwapState(readJSON(R"({"status":"SUCCESS","updatedAt":"2026-01-01T00:00:00Z"})")),
            IntentsSwapState(readJSON(R"({"status":"SUCCESS","updatedAt":"2026-01-01T00:00:01Z"})")));
}

// Sets the fields a swap needs and leaves the optional ones empty. The quarter second is exact in
// binary, so the stored date can be compared for equality.
TrackedSwap swap(std::string address) {
  TrackedSwap s;
  s.depositAddress = std::move(address);
  s.from = "1 USDC on Base";
  s.to = "SOL on Solana";
  s.toPlaceName = "Solana";
  s.created = platform::Date{800000000.25};
  return s;
}

class IntentsLedgerTest : public ::testing::Test {
 protected:
  // Comes first because the settings path is built from it, and the ledger in turn is built from
  // defaults.
  brisel::test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  IntentsLedger ledger{defaults};

  std::vector<std::string> addresses() const {
    std::vector<std::string> out;
    for (const auto& s : ledger.all()) out.push_back(s.depositAddress);
    return out;
  }
};

TEST_F(IntentsLedgerTest, SwapsRoundTripWithOnlyTheKeysTheyHave) {
  EXPECT_TRUE(ledger.all().empty());
  EXPECT_FALSE(ledger.swap("a"));
  const TrackedSwap bare = swap("a");
  ledger.upsert(bare);
  EXPECT_EQ(ledger.swap("a"), bare);
  const auto stored = defaults->value(IntentsLedger::key);
  EXPECT_EQ(stored->at(0).size(), 7u);  // only the required keys

  TrackedSwap full = swap("b");
  full.depositMemo = "m";
  full.walletID = platform::Uuid::random();
  full.fromChainID = "base";
  full.deadline = platform::Date{800000600};
  full.txHash = "0xh";
  full.status = IntentsStatus::processing;
  full.delivered = "1.5";
  full.refunded = "0";
  full.external = true;
  ledger.upsert(full);
  EXPECT_EQ(ledger.swap("b"), full);
  // "b" was added last and so stands at index 0.
  const auto json = defaults->value(IntentsLedger::key)->at(0);
  // The seven required keys plus the seven optional ones set above. status and external are among
  // the required keys, so giving them other values adds none.
  EXPECT_EQ(json.size(), 14u);
  EXPECT_EQ(json["walletID"], full.walletID->uuidString());
  EXPECT_EQ(json["status"], "PROCESSING");
  EXPECT_EQ(json["created"], 800000000.25);
}

TEST_F(IntentsLedgerTest, UpsertReplacesInPlaceAndKeepsTheNewest200) {
  for (int i = 0; i < 200; ++i) ledger.upsert(swap(std::to_string(i)));
  EXPECT_EQ(addresses().size(), 200u);
  EXPECT_EQ(addresses().front(), "199");
  TrackedSwap changed = swap("100");
  changed.status = IntentsStatus::success;
  ledger.upsert(changed);
  // With "199" at index 0, "100" stands at 199 - 100 = 99. Replacing it must leave it there and
  // not move it to the front.
  EXPECT_EQ(addresses()[99], "100");
  EXPECT_EQ(ledger.all()[99].status, IntentsStatus::success);
  ledger.upsert(swap("new"));
  EXPECT_EQ(addresses().size(), 200u);
  EXPECT_EQ(addresses().front(), "new");
  EXPECT_EQ(addresses().back(), "1");  // "0" fell away
  ledger.remove("100");
  // Removing an unknown address does nothing, so the count below falls by one and not by two.
  ledger.remove("absent");
  EXPECT_EQ(addresses().size(), 199u);
}

TEST_F(IntentsLedgerTest, OneUnreadableEntryCostsOnlyItself) {
  ledger.upsert(swap("a"));
  ledger.upsert(swap("b"));
  // A copy of the raw value, with "b" at index 0 and "a" at index 1.
  auto stored = *defaults->value(IntentsLedger::key);
  stored[0].erase("external");                // "b": a required key missing
  stored.push_back({{"status", "EXPIRED"}});  // another entry from elsewhere
  // A copy of the readable "a". After its address changes to "c", its unknown status is the only
  // thing wrong with it, and that alone makes the entry unreadable.
  stored.push_back(stored[1]);
  stored.back()["depositAddress"] = "c";
  stored.back()["status"] = "SOMETHING_NEW";
  defaults->set(IntentsLedger::key, stored);
  EXPECT_EQ(addresses(), (std::vector<std::string>{"a"}));

  // A write keeps the readable entries and sets the value as it was aside.
  ledger.upsert(swap("d"));
  EXPECT_EQ(addresses(), (std::vector<std::string>{"d", "a"}));
  bool kept = false;
  // Looks through the settings file itself, since the rest of the key after ".corrupt-" isn't
  // known here. The value set aside must equal the whole list of four entries, the readable "a"
  // included.
  const auto settings = nlohmann::json::parse(*platform::readFile(defaults->file()));
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    if (it.key().starts_with(std::string(IntentsLedger::key) + ".corrupt-")) kept = it.value() == stored;
  }
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace brisel::wallet
