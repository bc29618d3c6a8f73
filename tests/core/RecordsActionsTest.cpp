/*
 * Holds approvals, and the buttons that carry them, to their rules for equality, storage and
 * copying. An approval's content survives a trip through JSON but its operation does not, so one
 * that was read back equals the original and yet cannot be performed. Buttons build on that: they
 * nest an approval, compare it by content and take their primary flag from its presence when
 * built.
 */
#include "RecordsFixtures.h"

#include "core/records/Action.h"
#include "core/records/Approval.h"
#include "core/records/Card.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace brisel::core {
namespace {

using testing::sampleApproval;

TEST(RecordsApprovals, ReadBackIsEqualButRestoredAndCannotBePerformed) {
  const Approval written = sampleApproval();
  ASSERT_NE(written.perform, nullptr);
  EXPECT_FALSE(written.restored);

  const Json j = encode(written);
  for (const char* never : {"uid", "perform", "warnings", "restored"})
    EXPECT_FALSE(j.contains(never)) << never;

  // The copy gets a uid of its own and a null perform, so a caller has to check perform before
  // calling it.
  const Approval back = decodeText<Approval>(j.dump());
  EXPECT_TRUE(back == written);
  EXPECT_NE(back.uid, written.uid);
  EXPECT_EQ(back.perform, nullptr);
  EXPECT_TRUE(back.warnings.empty());
  EXPECT_TRUE(back.restored);
  ASSERT_TRUE(back.receipt);
  EXPECT_TRUE(*back.receipt == *written.receipt);
  ASSERT_TRUE(back.live);
  EXPECT_EQ(back.live->liq, 2650.25);
}

// The text contradicts what reading must give: it says restored is false and names a uid. Reading
// sets both itself, so stored text cannot decide them.
TEST(RecordsApprovals, StoredWarningsAndNullsAreIgnoredOnReading) {
  const auto back = decodeText<Approval>(
      R"({"kind":"Send","title":"t","lines":[],"checks":[],"success":"ok","receipt":null,"live":null,
          "warnings":["stored anyway"],"restored":false,"uid":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
  EXPECT_TRUE(back.warnings.empty());
  EXPECT_FALSE(back.receipt);
  EXPECT_FALSE(back.live);
  EXPECT_TRUE(back.restored);
  EXPECT_NE(back.uid.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(RecordsApprovals, EqualityIsByContent) {
  const Approval base = sampleApproval();
  Approval otherWarnings = sampleApproval();
  otherWarnings.warnings = {"different"};
  otherWarnings.perform = nullptr;
  otherWarnings.restored = true;
  EXPECT_TRUE(base == otherWarnings);
  EXPECT_NE(base.uid, otherWarnings.uid);
  // id() does not follow uid: these two have different uids and one id.
  EXPECT_EQ(base.id(), otherWarnings.id());

  Approval otherLine = sampleApproval();
  otherLine.lines[1][1] = "Arbitrum";
  EXPECT_FALSE(base == otherLine);
  Approval noReceipt = sampleApproval();
  noReceipt.receipt.reset();
  EXPECT_FALSE(base == noReceipt);
  Approval otherLive = sampleApproval();
  // Equality reaches into nested optionals, so one emptied field of live is enough to make the
  // approvals differ.
  otherLive.live->tp = std::nullopt;
  EXPECT_FALSE(base == otherLive);
}

TEST(RecordsApprovals, CopiesShareOneOperationCallableFromAnyThread) {
  // The operation holds this shared pointer by value, which keeps the counter alive as long as the
  // operation is.
  auto calls = std::make_shared<std::atomic<int>>(0);
  const Approval a("Send", "t", {}, {}, "ok", std::nullopt, std::nullopt, {},
                   [calls] { return "0x" + std::to_string(++*calls); });
  const Approval copy = a;  // NOLINT(performance-unnecessary-copy-initialization)
  // This compares pointers: both approvals refer to one operation, so the count goes from 0x1
  // through the copy to 0x2 through the original.
  EXPECT_EQ(copy.perform, a.perform);
  std::string fromThread;
  // Joining before fromThread is read avoids a race on the string and fixes which call comes
  // first.
  std::thread([&] { fromThread = (*copy.perform)(); }).join();
  EXPECT_EQ(fromThread, "0x1");
  EXPECT_EQ((*a.perform)(), "0x2");

  const Approval none("Send", "t", {}, {}, "ok");
  EXPECT_EQ(none.perform, nullptr) << "no operation given means none, not an empty one";
}

// Either the flag or an approval is enough: the first action has only the approval, the third only
// the flag.
TEST(RecordsActions, AnActionWithAnApprovalIsAlwaysPrimaryWhenBuilt) {
  EXPECT_TRUE(Action("Review", sampleApproval()).primary);
  EXPECT_FALSE(Action("Review").primary);
  EXPECT_TRUE(Action("Go", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true).primary);

  // Reading takes the flag as stored; retitling goes through the constructor again.
  Action stored("Review", sampleApproval());
  Json j = encode(stored);
  // The constructor cannot give an approval with primary false, so the JSON is edited to get one.
  j["primary"] = false;
  const Action read = decode<Action>(j);
  EXPECT_FALSE(read.primary);
  EXPECT_TRUE(read.approval->restored);
  const Action retitled = read.titled("Review (2)");
  EXPECT_TRUE(retitled.primary);
  EXPECT_EQ(retitled.title, "Review (2)");
}

// With no approval here, the rebuilt action keeps primary false; with one, the constructor would
// turn it true.
TEST(RecordsActions, TitledKeepsEveryOtherField) {
  const Action a("Old", std::nullopt, "reply", "ask", "toast", false, "arrow.up", "page:wallets");
  const Action b = a.titled("New");
  EXPECT_EQ(b.title, "New");
  EXPECT_EQ(b.reply, a.reply);
  EXPECT_EQ(b.ask, a.ask);
  EXPECT_EQ(b.toast, a.toast);
  EXPECT_EQ(b.symbol, a.symbol);
  EXPECT_EQ(b.open, a.open);
  EXPECT_FALSE(b.primary);
}

// isSame passes over toast, symbol and primary but not open or approval, so two buttons can be the
// same and still unequal.
TEST(RecordsActions, SameButtonAgainstEqualButton) {
  struct Case {
    const char* what;
    Action a, b;
    bool same, equal;
  };
  // primary is passed as false, but the approval makes it true; that is why clearing it below is a
  // real difference.
  const Action base("Send", sampleApproval(), std::nullopt, std::nullopt, "toast", false, "paperplane",
                    "send");
  Action otherToast = base;
  otherToast.toast = "other";
  Action otherSymbolAndPrimary = base;
  otherSymbolAndPrimary.symbol.reset();
  otherSymbolAndPrimary.primary = false;
  Action noOpen = base;
  noOpen.open.reset();
  Action otherApproval = base;
  otherApproval.approval = sampleApproval("Send 30 USDC on Base");
  Action noApproval = base;
  noApproval.approval.reset();
  // The restored copy has lost its operation and stays equal. The last row writes the accented
  // letter as one code point and as a letter plus combining accent, which compare as equal though
  // their bytes differ.
  const Case cases[] = {
      {"identical", base, base, true, true},
      {"toast differs", base, otherToast, true, false},
      {"symbol and primary differ", base, otherSymbolAndPrimary, true, false},
      {"open missing on one", base, noOpen, false, false},
      {"other approval", base, otherApproval, false, false},
      {"approval missing on one", base, noApproval, false, false},
      {"restored copy of the approval", base, decode<Action>(encode(base)), true, true},
      {"canonically equal titles", Action("Caf\u00e9"), Action("Cafe\u0301"), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.isSame(c.b), c.same) << c.what;
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
  }
}

// primary is written even when false, unlike the optional fields. On reading, null counts as
// absent and the unknown member is ignored.
TEST(RecordsActions, JsonLeavesOutAbsentFields) {
  EXPECT_EQ(encode(Action("Open wallet", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                          std::nullopt, "wallets")),
            Json::parse(R"({"title":"Open wallet","primary":false,"open":"wallets"})"));
  const auto read = decodeText<Action>(R"({"title":"t","primary":true,"reply":null,"ask":"a","other":1})");
  EXPECT_EQ(read.reply, std::nullopt);
  EXPECT_EQ(read.ask, "a");
  EXPECT_TRUE(read.primary);
}

}  // namespace
}  // namespace brisel::core
