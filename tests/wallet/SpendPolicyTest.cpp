// Every outflow's verdict, in one table of moves: who asks (user, assistant swap, assistant send,
// assistant trade), to whom (own address, a new payee, one paid before, one saved but never paid), and
// the edges of the daily limit and the assistant's cap.
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "wallet/service/SpendPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::wallet {
namespace {

using platform::Date;
using Decision = PolicyVerdict::Decision;

// A fixed present, handed to every call that needs the time, so the 24-hour window doesn't depend
// on the machine's clock.
constexpr Date kNow{800'000'000};
const std::string kLong = "0x52908400098527886E0F7030069857D2E4169EE7";  // 42 characters
const std::string kPaid3 = "0x00000000000000000000000000000000000000A3";
const std::string kPaid1 = "0x00000000000000000000000000000000000000A1";
const std::string kSaved = "0x00000000000000000000000000000000000000B0";
const std::string kShort = "short-payee.ve";  // 14 characters

// Picks the call under test: user and agentSwap both go through evaluate() with a different
// origin, while agentSend and agentTrade have methods of their own.
enum class Entry { user, agentSwap, agentSend, agentTrade };
// The kinds of payee, turned into addresses by Policy::payee. own becomes no payee at all, which
// is how the policy is told that the money stays with the user.
enum class To { own, fresh, paid3, paid1, savedUnpaid, shortFresh, midFresh };

struct Case {
  std::string name;
  Entry entry;
  // No value means that the token has no price. Trade rows must have a value, because the test
  // dereferences it for them.
  std::optional<double> usd;  // the margin for trades
  To to;
  std::optional<std::string> cap;  // stored cap text; none: nothing stored
  std::string limit;               // stored daily limit
  std::string spent;               // spent in the last 24 hours
  Decision decision;
  // The three lists are compared whole and in order, so a row has to give every sentence the
  // policy produces, including checks that passed on a blocked move. In this table any block makes
  // the decision block, otherwise any warning makes it warn, and only a move with neither is
  // allowed.
  std::vector<std::string> passed;
  std::vector<std::string> warnings;
  std::vector<std::string> blocks;
};

const std::string kFirstLong = "First payment to 0x5290\u20269EE7. Check it character by character.";
const std::string kOwn = "Pays out to your own address";

const std::vector<Case>& cases() {
  // The passed text tells what is left after the move, the block text what was left before it:
  // with 400 of 500 spent, a move of 100 passes with $0 left, and 100.01 is blocked with "$100 of
  // $500 left". Spending above a lowered limit shows as $0, not as a negative amount. Cents appear
  // only when there are some, as in $1,237.50. A name of 14 characters is shown whole and one of
  // 22 is shortened. Without a price the user is warned, but the assistant is blocked.
  static const std::vector<Case> table = {
      // The user, within and at the edge of the limit.
      {"user own address",
       Entry::user,
       20,
       To::own,
       {},
       "500",
       "0",
       Decision::allow,
       {"Within daily limit ($480 left today)", kOwn},
       {},
       {}},
      {"user exactly what is left",
       Entry::user,
       100,
       To::paid3,
       {},
       "500",
       "400",
       Decision::allow,
       {"Within daily limit ($0 left today)", "Paid this address 3 times before"},
       {},
       {}},
      {"user one cent over",
       Entry::user,
       100.01,
       To::paid1,
       {},
       "500",
       "400",
       Decision::block,
       {"Paid this address 1 time before"},
       {},
       {"Over your daily limit: $100 of $500 left today."}},
      {"user after the limit was lowered below what was spent",
       Entry::user,
       0.5,
       To::own,
       {},
       "500",
       "700",
       Decision::block,
       {kOwn},
       {},
       {"Over your daily limit: $0 of $500 left today."}},
      {"user to a new payee",
       Entry::user,
       12.5,
       To::fresh,
       {},
       "1250",
       "0",
       Decision::warn,
       {"Within daily limit ($1,237.50 left today)"},
       {kFirstLong},
       {}},
      {"user to a saved but never paid payee",
       Entry::user,
       1,
       To::savedUnpaid,
       {},
       "500",
       "0",
       Decision::warn,
       {"Within daily limit ($499 left today)"},
       {"First payment to 0x0000\u202600B0. Check it character by character."},
       {}},
      {"user to a 14-character payee",
       Entry::user,
       1,
       To::shortFresh,
       {},
       "500",
       "0",
       Decision::warn,
       {"Within daily limit ($499 left today)"},
       {"First payment to short-payee.ve. Check it character by character."},
       {}},
      {"user to a 22-character payee",
       Entry::user,
       1,
       To::midFresh,
       {},
       "500",
       "0",
       Decision::warn,
       {"Within daily limit ($499 left today)"},
       {"First payment to alice.\u2026vesk. Check it character by character."},
       {}},
      {"user without a price",
       Entry::user,
       std::nullopt,
       To::own,
       {},
       "500",
       "0",
       Decision::warn,
       {kOwn},
       {"No price for this token, so it isn't counted toward your $500 daily limit."},
       {}},
      {"user on a zero limit",
       Entry::user,
       0.01,
       To::own,
       {},
       "0",
       "0",
       Decision::block,
       {kOwn},
       {},
       {"Over your daily limit: $0 of $0 left today."}},

      // The assistant's swaps: the cap, the own-address rule and the price rule.
      {"agent swap exactly the default cap",
       Entry::agentSwap,
       100,
       To::own,
       {},
       "500",
       "0",
       Decision::allow,
       {"Within daily limit ($400 left today)", "Under the assistant's $100 per-move cap", kOwn},
       {},
       {}},
      {"agent swap one cent over the cap",
       Entry::agentSwap,
       100.01,
       To::own,
       {},
       "500",
       "0",
       Decision::block,
       {"Within daily limit ($399.99 left today)", kOwn},
       {},
       {"The assistant can prepare up to $100 per move. Open Swap yourself for more."}},
      {"agent swap to an outside payee",
       Entry::agentSwap,
       10,
       To::paid3,
       {},
       "500",
       "0",
       Decision::block,
       {"Within daily limit ($490 left today)", "Under the assistant's $100 per-move cap",
        "Paid this address 3 times before"},
       {},
       {"The assistant can only send swap output to your own addresses."}},
      {"agent swap to a new outside payee",
       Entry::agentSwap,
       10,
       To::fresh,
       {},
       "500",
       "0",
       Decision::block,
       {"Within daily limit ($490 left today)", "Under the assistant's $100 per-move cap"},
       {kFirstLong},
       {"The assistant can only send swap output to your own addresses."}},
      {"agent swap without a price",
       Entry::agentSwap,
       std::nullopt,
       To::own,
       {},
       "500",
       "0",
       Decision::block,
       {kOwn},
       {"No price for this token, so it isn't counted toward your $500 daily limit."},
       {"The assistant can't move tokens without a price. Open Swap yourself."}},
      {"agent swap over both",
       Entry::agentSwap,
       600,
       To::own,
       {"250"},
       "500",
       "0",
       Decision::block,
       {kOwn},
       {},
       {"Over your daily limit: $500 of $500 left today.",
        "The assistant can prepare up to $250 per move. Open Swap yourself for more."}},
      {"agent swap with unreadable cap text",
       Entry::agentSwap,
       100,
       To::own,
       {"abc"},
       "500",
       "0",
       Decision::allow,
       {"Within daily limit ($400 left today)", "Under the assistant's $100 per-move cap", kOwn},
       {},
       {}},
      {"agent swap under a fractional cap",
       Entry::agentSwap,
       12,
       To::own,
       {"12.5"},
       "500",
       "0",
       Decision::allow,
       {"Within daily limit ($488 left today)", "Under the assistant's $12.50 per-move cap", kOwn},
       {},
       {}},

      // The assistant's sends: judged as the user's, then the cap and the price rule.
      {"agent send under the cap",
       Entry::agentSend,
       25,
       To::paid1,
       {},
       "500",
       "0",
       Decision::allow,
       {"Within daily limit ($475 left today)", "Paid this address 1 time before",
        "Under the assistant's $100 per-move cap"},
       {},
       {}},
      {"agent send to a new payee",
       Entry::agentSend,
       25,
       To::fresh,
       {},
       "500",
       "0",
       Decision::warn,
       {"Within daily limit ($475 left today)", "Under the assistant's $100 per-move cap"},
       {kFirstLong},
       {}},
      {"agent send over the cap",
       Entry::agentSend,
       150,
       To::paid1,
       {},
       "500",
       "0",
       Decision::block,
       {"Within daily limit ($350 left today)", "Paid this address 1 time before"},
       {},
       {"The assistant can prepare up to $100 per move. Open Send yourself for more."}},
      {"agent send without a price",
       Entry::agentSend,
       std::nullopt,
       To::fresh,
       {},
       "500",
       "0",
       Decision::block,
       {},
       {"No price for this token, so it isn't counted toward your $500 daily limit.", kFirstLong},
       {"The assistant can't send tokens without a price. Open Send yourself."}},
      {"agent send over the limit",
       Entry::agentSend,
       50,
       To::paid3,
       {},
       "500",
       "480",
       Decision::block,
       {"Paid this address 3 times before", "Under the assistant's $100 per-move cap"},
       {},
       {"Over your daily limit: $20 of $500 left today."}},

      // The assistant's trades, judged by their margin.
      {"trade margin 80 of a 100 cap",
       Entry::agentTrade,
       80,
       To::own,
       {},
       "500",
       "0",
       Decision::allow,
       {"Within daily limit ($420 left today)", "Under the assistant's $100 per-move cap"},
       {},
       {}},
      {"trade margin 81 of a 100 cap",
       Entry::agentTrade,
       81,
       To::own,
       {},
       "500",
       "0",
       Decision::warn,
       {"Within daily limit ($419 left today)", "Under the assistant's $100 per-move cap"},
       {"This trade uses $81 of margin, close to your limits ($100 per move, $500 left today)."},
       {}},
      {"trade margin 80 of 100 left",
       Entry::agentTrade,
       80,
       To::own,
       {"1000"},
       "500",
       "400",
       Decision::allow,
       {"Within daily limit ($20 left today)", "Under the assistant's $1,000 per-move cap"},
       {},
       {}},
      {"trade margin over what is left keeps its warning",
       Entry::agentTrade,
       90,
       To::own,
       {},
       "500",
       "450",
       Decision::block,
       {"Under the assistant's $100 per-move cap"},
       {"This trade uses $90 of margin, close to your limits ($100 per move, $50 left today)."},
       {"Over your daily limit: $50 of $500 left today."}},
      {"trade margin over the cap",
       Entry::agentTrade,
       150,
       To::own,
       {},
       "500",
       "0",
       Decision::block,
       {"Within daily limit ($350 left today)"},
       {},
       {"The assistant can prepare up to $100 of margin per trade. Open Trade yourself for more."}},
      {"trade without margin",
       Entry::agentTrade,
       0,
       To::own,
       {},
       "500",
       "0",
       Decision::block,
       {},
       {},
       {"The trade has no margin to check."}},
      // A stored cap below 0 is no cap of the user's: it reads as $100.
      {"trade with a negative margin under a negative stored cap",
       Entry::agentTrade,
       -5,
       To::own,
       {"-10"},
       "500",
       "0",
       Decision::block,
       {},
       {},
       {"The trade has no margin to check."}},
      {"trade with an undefined margin",
       Entry::agentTrade,
       std::numeric_limits<double>::quiet_NaN(),
       To::own,
       {},
       "500",
       "0",
       Decision::block,
       {},
       {},
       {"The trade has no margin to check."}},
      {"trade with an infinite margin",
       Entry::agentTrade,
       std::numeric_limits<double>::infinity(),
       To::own,
       {},
       "500",
       "0",
       Decision::block,
       {},
       {},
       {"The trade has no margin to check."}},
  };
  return table;
}

// Serves both the table, through TEST_P, and the TEST_F tests below. The latter have no parameter
// and must not call GetParam(). Both kinds get a fresh set of stores from SetUp.
class Policy : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // One store, kept under the temporary home, is shared by the address book, the limit and the
    // policy. A test can therefore set up state by writing a key here, even after those objects
    // were made.
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "defaults.json");
    book = std::make_shared<AddressBook>(defaults, [] { return kNow; });
    limit = std::make_shared<SpendLimit>(defaults);
    // Three payments and one payment are what the "3 times before" and "1 time before" texts
    // count. They lie before kNow and go to the address book only, so they don't use up the daily
    // limit.
    for (int i = 0; i < 3; ++i) book->recordPayment(kPaid3, ChainKind::evm, std::nullopt, kNow.adding(-1000));
    book->recordPayment(kPaid1, ChainKind::evm, std::nullopt, kNow.adding(-1000));
    // Gives the address a label without a payment. A saved address must still be announced as a
    // first payment.
    book->setLabel("Saved", kSaved, ChainKind::evm);
  }
  std::optional<SpendPolicy::Payee> payee(To to) const {
    switch (to) {
      case To::own:
        // No payee stands for the user's own address, so callers that dereference the result must
        // not pass To::own.
        return std::nullopt;
      case To::fresh:
        return SpendPolicy::Payee{kLong, ChainKind::evm};
      case To::paid3:
        return SpendPolicy::Payee{kPaid3, ChainKind::evm};
      case To::paid1:
        return SpendPolicy::Payee{kPaid1, ChainKind::evm};
      case To::savedUnpaid:
        return SpendPolicy::Payee{kSaved, ChainKind::evm};
      case To::shortFresh:
        return SpendPolicy::Payee{kShort, ChainKind::vesk};
      case To::midFresh:
        return SpendPolicy::Payee{"alice.near.payees.vesk", ChainKind::vesk};
    }
    // The switch handles every value of To, so this is reached only by a value outside the enum.
    // It gives the function a result on that path as well.
    return std::nullopt;
  }

  // Declared first and so destroyed last, after the objects below that keep their file under it.
  test::TempHome home;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<AddressBook> book;
  std::shared_ptr<SpendLimit> limit;
};

TEST_P(Policy, GivesTheVerdictOfTheTable) {
  const Case& c = GetParam();
  // Without a stored text the cap reads as $100, which is what rows with no cap rely on. The text
  // is stored as it stands, so a row can also give one that can't be read, such as "abc".
  if (c.cap) defaults->set(SpendPolicy::agentCapKey, *c.cap);
  defaults->set(SpendLimit::limitKey, c.limit);
  // The amount is put an hour before kNow, inside the 24-hour window. The parsed value is
  // dereferenced unchecked, so a row's spent text must be a valid number. For "0" the ledger is
  // left without an entry.
  if (c.spent != "0") limit->record(*Decimal::parse(c.spent), kNow.adding(-3600));
  const SpendPolicy policy(limit, book, defaults);

  PolicyVerdict verdict;
  switch (c.entry) {
    case Entry::user:
      verdict = policy.evaluate(c.usd, payee(c.to), ActionOrigin::user, kNow);
      break;
    case Entry::agentSwap:
      // With the agent origin, evaluate() adds the cap, the price rule and the own-address rule to
      // what a user's move is checked for. Its cap text comes before the payee's, whereas
      // evaluateAgentSend puts it after.
      verdict = policy.evaluate(c.usd, payee(c.to), ActionOrigin::agent, kNow);
      break;
    case Entry::agentSend:
      // Send rows need a real payee, since the optional is dereferenced here. A new payee only
      // warns on this path, while the swap path blocks any outside payee.
      verdict = policy.evaluateAgentSend(c.usd, *payee(c.to), kNow);
      break;
    case Entry::agentTrade:
      // The warning compares the margin with the smaller of the cap and what is left today. Under
      // a cap of 100, 80 passes quietly and 81 warns; with 100 left and a cap of 1,000, 80 passes
      // too. A margin of 90 with 50 left is blocked and keeps the warning, but one over the cap
      // gets just the block. Zero, negative, NaN and infinite margins stop at the margin check,
      // with no other text.
      verdict = policy.evaluateAgentTrade(*c.usd, kNow);
      break;
  }
  EXPECT_EQ(verdict.passed, c.passed);
  EXPECT_EQ(verdict.warnings, c.warnings);
  EXPECT_EQ(verdict.blocks, c.blocks);
  EXPECT_EQ(verdict.decision, c.decision);
  // The summary leads with what matters most.
  const auto& first = !c.blocks.empty() ? c.blocks : !c.warnings.empty() ? c.warnings : c.passed;
  // The summary is the first sentence of the most serious list that has one: blocks, then
  // warnings, then passed. With all three empty it is an empty string.
  EXPECT_EQ(verdict.summary(), first.empty() ? "" : first.front());
}

INSTANTIATE_TEST_SUITE_P(Moves, Policy, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string name;
  // Test names in GoogleTest may hold only letters, digits and underscores, and must be unique
  // within the suite. "trade without margin" becomes trade_without_margin, so two rows whose names
  // differ only in punctuation would clash. The cast is needed because isalnum is undefined for
  // negative char values.
  for (const char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// One outflow that pays several recipients at once: the dollars are judged once, as their total,
// and every payee meets the check a single one would, named so the review tells them apart.
TEST_F(Policy, JudgesEveryPayeeOfOneOutflow) {
  const SpendPolicy policy(limit, book, defaults);
  // With several payees the text names the shortened address, because "this address" wouldn't say
  // which one is meant. A single payee keeps the shorter wording, as the second row below shows.
  const std::string paid3 = "Paid 0x0000\u202600A3 3 times before";
  const std::string paid1 = "Paid 0x0000\u202600A1 1 time before";
  const std::string firstSaved = "First payment to 0x0000\u202600B0. Check it character by character.";
  const std::string noPrice = "No price for this token, so it isn't counted toward your $500 daily limit.";
  struct Row {
    std::string name;
    std::optional<double> usd;
    std::vector<To> to;
    ActionOrigin origin;
    std::vector<std::string> passed;
    std::vector<std::string> warnings;
    std::vector<std::string> blocks;
  };
  // No limit or cap is stored here, so the rows run on the defaults of $500 and $100. The amount
  // is the total of the outflow: 501 to two payees gives one block, not two. Payee sentences
  // follow the order of the list, and sentences about the whole move, such as the price or the
  // assistant's rule, appear once. A row must not list To::own, since the loop dereferences the
  // payee it gets.
  const std::vector<Row> rows{
      {"none is the user's own address",
       30,
       {},
       ActionOrigin::user,
       {"Within daily limit ($470 left today)", kOwn},
       {},
       {}},
      {"one reads as it always has",
       30,
       {To::paid3},
       ActionOrigin::user,
       {"Within daily limit ($470 left today)", "Paid this address 3 times before"},
       {},
       {}},
      {"a paid one and a new one",
       30,
       {To::paid3, To::fresh},
       ActionOrigin::user,
       {"Within daily limit ($470 left today)", paid3},
       {kFirstLong},
       {}},
      {"a new one after a paid one is still new",
       30,
       {To::fresh, To::savedUnpaid, To::paid1},
       ActionOrigin::user,
       {"Within daily limit ($470 left today)", paid1},
       {kFirstLong, firstSaved},
       {}},
      {"the total over the limit blocks once",
       501,
       {To::paid3, To::paid1},
       ActionOrigin::user,
       {paid3, paid1},
       {},
       {"Over your daily limit: $500 of $500 left today."}},
      {"no price, said once",
       std::nullopt,
       {To::paid3, To::fresh},
       ActionOrigin::user,
       {paid3},
       {noPrice, kFirstLong},
       {}},
      {"the assistant's block for outside payees, once",
       30,
       {To::paid3, To::paid1},
       ActionOrigin::agent,
       {"Within daily limit ($470 left today)", "Under the assistant's $100 per-move cap", paid3, paid1},
       {},
       {"The assistant can only send swap output to your own addresses."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<SpendPolicy::Payee> payees;
    for (const To to : row.to) payees.push_back(*payee(to));
    // Naming the span type selects the overload that takes a list. An empty span means the user's
    // own address, like a missing payee in the other overload.
    const PolicyVerdict verdict =
        policy.evaluate(row.usd, std::span<const SpendPolicy::Payee>(payees), row.origin, kNow);
    EXPECT_EQ(verdict.passed, row.passed);
    EXPECT_EQ(verdict.warnings, row.warnings);
    EXPECT_EQ(verdict.blocks, row.blocks);
    // With zero or one payee both overloads must agree on their passed texts and warnings, so a
    // caller may switch from one to the other without changing what the user reads.
    if (row.to.size() <= 1) {
      const PolicyVerdict single =
          policy.evaluate(row.usd, row.to.empty() ? std::nullopt : payee(row.to[0]), row.origin, kNow);
      EXPECT_EQ(single.passed, verdict.passed);
      EXPECT_EQ(single.warnings, verdict.warnings);
    }
  }
}

TEST_F(Policy, BlocksEveryPricedMoveWhileTheLedgerCannotBeRead) {
  // Text that can't be read as a ledger leaves the amount already spent unknown. Reading it as
  // nothing spent would hand the user a full limit, so the move must be blocked instead.
  defaults->set(SpendLimit::ledgerKey, "garbled");
  const SpendPolicy policy(limit, book, defaults);
  // One dollar to the user's own address passes when the ledger can be read, so the block can come
  // only from the ledger.
  const auto user = policy.evaluate(1, std::nullopt, ActionOrigin::user, kNow);
  EXPECT_EQ(user.decision, Decision::block);
  EXPECT_EQ(user.blocks, std::vector<std::string>{SpendPolicy::ledgerUnreadableText});
  // Only the first block is compared here: the ledger's sentence must lead, since summary() shows
  // the first one.
  EXPECT_EQ(policy.evaluateAgentTrade(10, kNow).blocks.front(), SpendPolicy::ledgerUnreadableText);
  EXPECT_EQ(policy.evaluateAgentSend(1, {kPaid1, ChainKind::evm}, kNow).decision, Decision::block);
}

TEST_F(Policy, StoresTheCapAsPlainText) {
  SpendPolicy policy(limit, book, defaults);
  // Nothing is stored yet, so this is the default cap.
  EXPECT_EQ(policy.agentCapUSD(), Decimal(100));
  policy.setAgentCapUSD(Decimal(250));
  // Stored as a bare number, without a dollar sign or separators and without padding the cents:
  // 12.5 stays "12.5", although a message shows it as $12.50. The reader takes this same form
  // back.
  EXPECT_EQ(defaults->string(SpendPolicy::agentCapKey), "250");
  policy.setAgentCapUSD(*Decimal::parse("12.5"));
  EXPECT_EQ(defaults->string(SpendPolicy::agentCapKey), "12.5");
}

TEST_F(Policy, AStoredCapOutsideItsBoundsReadsAsTheDefault) {
  const SpendPolicy policy(limit, book, defaults);
  const struct {
    const char* stored;
    Decimal cap;
  } cases[] = {{"50", Decimal(50)},
               {"0", Decimal(0)},
               {"1000000", Decimal(1'000'000)},
               {"-3", Decimal(100)},
               {"1000000.01", Decimal(100)},
               {"1e9", Decimal(100)},
               {" 50", Decimal(100)},
               {"", Decimal(100)},
               {"99999999999999999999", Decimal(100)}};
  for (const auto& c : cases) {
    // The policy object was made before the loop, so it has to read the stored text on each call.
    // A cap remembered from construction would fail from the first row on.
    defaults->set(SpendPolicy::agentCapKey, std::string(c.stored));
    EXPECT_EQ(policy.agentCapUSD(), c.cap) << c.stored;
  }
}

}  // namespace
}  // namespace brisel::wallet
