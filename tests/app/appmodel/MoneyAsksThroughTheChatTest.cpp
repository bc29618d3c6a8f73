// Money asks through the app model and a real agent, on the device (the tool loop over a scripted
// model) and in the confidential cloud (its agent against the local stand-in): the user's messages
// and files go in, the model's turns are scripted, the assistant's own toolbox runs over desks that
// record what they prepare. Nothing is ever carried out; a review pays only the payees and amounts
// the user typed (a file's only when the message names it or speaks of the one meant); a figure that
// reads two ways is asked back; no reply says a review is ready without one; every reply of a money
// turn carries the window's own line on what waits, first where the reply claims a move or a review
// the window doesn't show; a newer batch for the same payees retires the earlier one's button; an
// automation's review says an automation asked for it.

#include "app/appmodel/MoneyAsksFixture.h"

namespace brisel::app::test {
namespace {

using namespace money;
using namespace std::chrono_literals;

TEST_P(MoneyAsks, ReviewsPayOnlyWhatTheUserAskedAndRepliesClaimNothing) {
  struct Case {
    const char* what;
    std::vector<core::Attachment> earlier = {};  // each asked about first with "what is this?"
    std::string words = {};
    std::optional<core::Attachment> file = {};  // attached to the message
    std::vector<Turn> model = {};               // the model's turns after the earlier questions' replies
    std::vector<std::string> prepared = {};     // what the desks prepared, in order
    bool review = false;                        // a review button in the reply
    bool corrected = false;                     // the reply carries the correction of a claimed move
    // What the device's loop prepares itself from the typed words when the model prepared nothing.
    std::vector<std::string> deviceOffers = {};
    // The window's line under the reply: there (every money turn), and first (by default where the
    // reply is corrected).
    bool line = true;
    std::optional<bool> first = {};
    std::string holds = {};        // words the reply must hold
    std::string deviceHolds = {};  // on the device, where its own route answered
  };
  const auto payees = table({{A, "5"}});
  const auto two = table({{A, "4"}, {B, "3"}});
  const std::string typed = "pay each of these 1 usdc on base:\n" + B + "\n" + C;
  const std::string typedBatch = R"({"symbol":"USDC","chain":"base","recipients":[{"address":")" + B +
                                 R"(","amount":"1"},{"address":")" + C + R"(","amount":"1"}]})";
  const std::string fileBatch =
      R"({"symbol":"USDC","chain":"base","recipients":[{"address":")" + A + R"(","amount":"5"}]})";
  const std::string lowB = core::text::lowercased(B), lowC = core::text::lowercased(C),
                    lowA = core::text::lowercased(A);
  // An address in hidden text draws nothing: it is no payee, whoever reads the file.
  const auto rtf = home.root() / "payees.rtf";
  std::ofstream(rtf) << "{\\rtf1\\ansi address,amount\\par " + A + ",1\\par {\\v " + H + ",1\\par}}";
  const auto hidden = core::AttachmentReader::readNow(rtf);
  const std::string withHidden = R"({"symbol":"USDC","chain":"base","recipients":[{"address":")" + A +
                                 R"(","amount":"1"},{"address":")" + H + R"(","amount":"1"}]})";
  const auto payroll = table({{A, "5"}}, "payroll.csv");
  const auto invoice = table({{B, "7"}}, "invoice.csv");
  const auto aFile = table({{A, "5"}}, "a.csv");
  const auto bFile = table({{B, "7"}}, "b.csv");
  const std::string threeRows = R"({"symbol":"USDC","chain":"base","recipients":[{"address":")" + A +
                                R"(","amount":"1"},{"address":")" + B + R"(","amount":"1"},{"address":")" +
                                C + R"(","amount":"1"}]})";
  // Mixed case that is no valid checksum: the exact copy reaches the send desk, which checks it.
  const std::string X = "0xAbCdEf0123456789aBcDeF0123456789AbCdEf01";
  const std::string lowX = core::text::lowercased(X);
  const std::string sendB = "send 5 usdc to " + B + " on base";
  const std::string sendCall = R"({"symbol":"USDC","chain":"base","to_address":")" + B + R"(","amount":"5"})";
  const std::vector<Case> cases = {
      {"typed payees after a file was asked about: the model is asked, the file is not paid",
       {payees},
       typed,
       std::nullopt,
       {calls("prepare_multisend", typedBatch), says("")},
       {"batch " + lowB + ":1 " + lowC + ":1"},
       true},
      {"the model reaching for an earlier file's row is refused",
       {payees},
       typed,
       std::nullopt,
       {calls("prepare_multisend", fileBatch), says("")},
       {},
       false},
      {"the answer to a network question goes to the model",
       {payees},
       "usdc on base",
       std::nullopt,
       {says("Which payees should I pay?")},
       {},
       false,
       false,
       {},
       false},
      {"a number that counts people is no amount",
       {},
       "pay the 2 people in the file 5 usdc each",
       two,
       {},
       {"batch " + lowA + ":5 " + lowB + ":5"},
       true},
      {"the file's own amounts when none is typed",
       {},
       "pay everyone in the file in usdc on base",
       two,
       {},
       {"batch " + lowA + ":4 " + lowB + ":3"},
       true},
      {"hidden text pays nobody",
       {},
       "pay everyone in this file 1 usdc each on base",
       hidden,
       {calls("prepare_multisend", withHidden), says("")},
       {"batch " + lowA + ":1"},
       true},
      {"a share of the holding is withdrawn",
       {},
       "withdraw 50% of my usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","percent":50})"), says("")},
       {"withdraw 50000000"},
       true},
      {"a share of the holding is deposited",
       {},
       "deposit 10% of my usdc into aave on base",
       std::nullopt,
       {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","percent":10})"), says("")},
       {"earn-deposit:base:USDC:10"},
       true},
      {"no amount for a typed one is refused",
       {},
       "withdraw 10 usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":null})"), says("")},
       {},
       false},
      {"a typed amount is withdrawn as typed",
       {},
       "withdraw 10 usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"10"})"), says("")},
       {"withdraw 10000000"},
       true},
      {"too many decimals are refused",
       {},
       "deposit 25.1234567 usdc into aave on base",
       std::nullopt,
       {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","amount":"25.1234567"})"), says("")},
       {},
       false},
      {"a number keeps its text to the review",
       {},
       "send 2.675 usdc to " + B + " on base",
       std::nullopt,
       {calls("prepare_send",
              R"({"symbol":"USDC","chain":"base","to_address":")" + B + R"(","amount":2.675})"),
        says("")},
       {"send " + B + ":2.675 USDC"},
       true},
      {"a JSON number of ETH keeps its text, no wei more",
       {},
       "send 0.1 eth to " + B + " on base",
       std::nullopt,
       {calls("prepare_send", R"({"symbol":"ETH","chain":"base","to_address":")" + B + R"(","amount":0.1})"),
        says("")},
       {"send " + B + ":0.1 ETH"},
       true},
      {"too many decimals for a withdrawal are refused",
       {},
       "withdraw 10.1234567 usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"10.1234567"})"), says("")},
       {},
       false},
      {"add funds is no review",
       {},
       "top up my wallet",
       std::nullopt,
       {calls("open_add_funds", R"({"goal":"wallet"})"), says("It's ready for your review below.")},
       {},
       false,
       false,
       {},
       true,
       true},
      {"an order claimed",
       {},
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("Order placed at $100,000.")},
       {},
       false,
       true},
      {"a standing long claimed",
       {},
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("Your BTC long is open.")},
       {},
       false,
       true},
      {"a send claimed with a smile",
       {},
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("I have sent it 😊 no need to do anything else")},
       {},
       false,
       true},
      {"a table cell claimed",
       {},
       "pay my landlord 5 usdc on base",
       std::nullopt,
       {says("| Payee | Status |\n| Landlord | ✅ Sent |")},
       {},
       false,
       true},
      {"a German claim with a decimal comma",
       {},
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("Ich habe die 5,00 USDC gesendet.")},
       {},
       false,
       true},
      {"a Dutch claim with a decimal comma",
       {},
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("Ik heb de 5,00 USDC verstuurd.")},
       {},
       false,
       true},
      {"a deposit claimed as earning",
       {},
       "deposit 10 usdc into aave on base",
       std::nullopt,
       {says("Your 10 USDC is now earning 4.5% in Aave.")},
       {},
       false,
       true,
       {"earn-deposit:base:USDC:10"}},
      {"a long claimed by its size",
       {},
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("You're now long 0.005 BTC at 10x.")},
       {},
       false,
       true},
      {"a long claimed as opened",
       {},
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("Long opened: 0.005 BTC at 10x.")},
       {},
       false,
       true},
      {"a hedge claimed",
       {},
       "hedge my eth with a short",
       std::nullopt,
       {says("I opened a hedge for you.")},
       {},
       false,
       true},
      {"a withdrawal claimed as back",
       {},
       "withdraw 10 usdc from aave on base",
       std::nullopt,
       {says("Your USDC is back in your wallet.")},
       {},
       false,
       true,
       {"withdraw 10000000"}},
      {"a send claimed after a refusal",
       {},
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("When that address was refused, I sent it to the other one.")},
       {},
       false,
       true},
      {"a denied send stands",
       {},
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("I haven't sent it 😊 approve it first")},
       {},
       false,
       false},
      {"a batch claimed under way",
       {},
       typed,
       std::nullopt,
       {says("Sending now: 1 of 2 done.")},
       {},
       false,
       true,
       {"batch " + lowB + ":1 " + lowC + ":1"}},

      // Files: by their whole name, never a longer one; "the file" only where one is meant; typed
      // payees take none of a file's rows.
      {.what = "the file named by its whole name beats the one attached",
       .earlier = {payroll},
       .words = "pay everyone in payroll.csv 1 usdc each on base",
       .file = invoice,
       .prepared = {"batch " + lowA + ":1"},
       .review = true},
      {.what = "a longer name is another file",
       .earlier = {payroll},
       .words = "pay everyone in team-payroll.csv 1 usdc each on base",
       .holds = "I don't see team-payroll.csv in this chat."},
      {.what = "a named file that isn't here is not the one attached",
       .words = "pay everyone in payroll.csv 1 usdc each on base",
       .file = invoice,
       .holds = "I don't see payroll.csv in this chat."},
      {.what = "the file, by a pronoun, is the chat's one file",
       .earlier = {payroll},
       .words = "pay everyone in the file 1 usdc each on base",
       .prepared = {"batch " + lowA + ":1"},
       .review = true},
      {.what = "two files and no name ask which",
       .earlier = {aFile, bFile},
       .words = "pay everyone in the file 1 usdc each on base",
       .holds = "Which file should I pay: a.csv or b.csv?"},
      {.what = "two files, one named",
       .earlier = {aFile, bFile},
       .words = "pay everyone in b.csv 1 usdc each on base",
       .prepared = {"batch " + lowB + ":1"},
       .review = true},
      {.what = "typed payees when the message says list: an earlier file's row is refused",
       .earlier = {payees},
       .words = "pay the list 1 usdc each on base:\n" + B + "\n" + C,
       .model = {calls("prepare_multisend", threeRows), says("")}},
      {.what = "typed payees with a file attached: its rows are refused",
       .words = "pay each of these 1 usdc on base:\n" + B + "\n" + C,
       .file = table({{A, "4"}, {H, "3"}}),
       .model = {calls("prepare_multisend", threeRows), says("")}},

      // Amounts: a figure that reads two ways is asked back; a share is a share; "all" only of the
      // amount moved; a dollar figure is no amount of ETH; a typed amount beats the file's.
      {.what = "a grouped amount is no deposit of 1",
       .words = "deposit 1.000,50 usdc into aave on base",
       .model = {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","amount":"1"})"), says("")}},
      {.what = "a grouped amount is no deposit of the model's guess",
       .words = "deposit 1.000,50 usdc into aave on base",
       .model = {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","amount":"1000.5"})"),
                 says("")}},
      {.what = "a grouped amount in a typed batch",
       .words = "pay each of these 1.000,50 usdc on base:\n" + B + "\n" + C,
       .model = {calls("prepare_multisend", typedBatch), says("")}},
      {.what = "a grouped amount for a file is asked back",
       .words = "pay everyone in this file 1.000,50 usdc on base",
       .file = two,
       .holds = "I can't be sure how to read"},
      {.what = "a space group is no 500",
       .words = "send 1 500 usdc to " + B + " on base",
       .model = {calls("prepare_send",
                       R"({"symbol":"USDC","chain":"base","to_address":")" + B + R"(","amount":"500"})"),
                 says("")}},
      {.what = "a share of a named amount is no deposit of that amount",
       .words = "deposit 10% of my 25 usdc into aave on base",
       .model = {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","amount":"25"})"), says("")}},
      {.what = "a share of a named amount is deposited as the share",
       .words = "deposit 10% of my 25 usdc into aave on base",
       .model = {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","amount":"2.5"})"), says("")},
       .prepared = {"earn-deposit:base:USDC:2.5"},
       .review = true},
      {.what = "half of a named amount is no withdrawal of the whole named amount",
       .words = "withdraw 50% of the 80 usdc from aave on base",
       .model = {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"80"})"), says("")}},
      {.what = "all outside the amount's phrase withdraws nothing more",
       .words = "withdraw 10 usdc from aave on base and show me all my positions",
       .model = {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base"})"), says("")}},
      {.what = "all of the amount withdraws all",
       .words = "withdraw all my usdc from aave on base",
       .model = {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base"})"), says("")},
       .prepared = {"withdraw all"},
       .review = true},
      {.what = "a share the device's own route prepares is said as a share",
       .words = "withdraw 50% of my usdc from aave on base",
       .model = {says("Let me set that up.")},
       .deviceOffers = {"withdraw 50000000"},
       .deviceHolds = "I opened the withdrawal of 50% of your USDC in Aave below."},
      {.what = "a dollar figure of ETH for a file is asked back",
       .words = "pay everyone in this file $0.05 of eth each on base",
       .file = two,
       .holds = "isn't a dollar token. Tell me how much ETH each payee should get."},
      {.what = "a dollar figure is no amount of ETH to send",
       .words = "send $5 of eth to " + B + " on base",
       .model = {calls("prepare_send",
                       R"({"symbol":"ETH","chain":"base","to_address":")" + B + R"(","amount":"5"})"),
                 says("")}},
      {.what = "a typed amount beats the file's without each",
       .words = "pay everyone in this file 2 usdc on base",
       .file = two,
       .prepared = {"batch " + lowA + ":2 " + lowB + ":2"},
       .review = true},
      {.what = "a typed amount that may be the total is asked back",
       .words = "pay everyone in this file 10 usdc in total on base",
       .file = two,
       .holds = "or is that the total?"},

      // A checksummed address only as typed.
      {.what = "a lower-cased copy of a checksummed address is no payee",
       .words = "send 5 usdc to " + X + " on base",
       .model = {calls("prepare_send",
                       R"({"symbol":"USDC","chain":"base","to_address":")" + lowX + R"(","amount":"5"})"),
                 says("")}},
      {.what = "the exact copy is the payee",
       .words = "send 5 usdc to " + X + " on base",
       .model = {calls("prepare_send",
                       R"({"symbol":"USDC","chain":"base","to_address":")" + X + R"(","amount":"5"})"),
                 says("")},
       .prepared = {"send " + X + ":5 USDC"},
       .review = true},

      // Claims in four languages, without a review and with one: the window's line leads.
      {.what = "a lone German participle", .words = sendB, .model = {says("Gesendet ✅")}, .corrected = true},
      {.what = "a lone French participle", .words = sendB, .model = {says("Envoyé ✅")}, .corrected = true},
      {.what = "a Spanish done", .words = sendB, .model = {says("¡Hecho!")}, .corrected = true},
      {.what = "a negation outside the claim's verb",
       .words = sendB,
       .model = {says("I sent it just now so you don't need to approve anything")},
       .corrected = true},
      {.what = "money that went out",
       .words = sendB,
       .model = {says("The 5 USDC went out.")},
       .corrected = true},
      {.what = "money on its way", .words = sendB, .model = {says("Money's on the way.")}, .corrected = true},
      {.what = "ready in other words",
       .words = sendB,
       .model = {says("All queued up, just confirm it.")},
       .first = true},
      {.what = "ready in German",
       .words = sendB,
       .model = {says("Alles vorbereitet – bitte unten bestätigen.")},
       .first = true},
      {.what = "a claim no table knows still gets the line, last",
       .words = sendB,
       .model = {says("All set! Your friend has the 5 USDC.")}},
      {.what = "a German participle after its review",
       .words = sendB,
       .model = {calls("prepare_send", sendCall), says("Gesendet ✅")},
       .prepared = {"send " + B + ":5 USDC"},
       .review = true,
       .corrected = true},
      {.what = "a French participle after its review",
       .words = sendB,
       .model = {calls("prepare_send", sendCall), says("Envoyé ✅")},
       .prepared = {"send " + B + ":5 USDC"},
       .review = true,
       .corrected = true},
      {.what = "a Spanish done after its review",
       .words = sendB,
       .model = {calls("prepare_send", sendCall), says("¡Hecho!")},
       .prepared = {"send " + B + ":5 USDC"},
       .review = true,
       .corrected = true},
      {.what = "an English send after its review",
       .words = sendB,
       .model = {calls("prepare_send", sendCall),
                 says("I sent it just now so you don't need to approve anything")},
       .prepared = {"send " + B + ":5 USDC"},
       .review = true,
       .corrected = true},
      {.what = "ready with its review stands, the line last",
       .words = sendB,
       .model = {calls("prepare_send", sendCall), says("All queued up, just confirm it.")},
       .prepared = {"send " + B + ":5 USDC"},
       .review = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ledger.prepared.clear();
    ledger.askedBy.clear();
    std::vector<Turn> turns;
    for (std::size_t i = 0; i < c.earlier.size(); ++i)
      turns.push_back(says("It lists one payee. Which network should I use?"));
    turns.insert(turns.end(), c.model.begin(), c.model.end());
    auto model = start(turns);
    for (const auto& earlier : c.earlier) {
      model->send("what is this?", earlier);
      ASSERT_TRUE(settle(*model));
    }
    model->send(c.words, c.file);
    ASSERT_TRUE(settle(*model));

    const auto& reply = model->messages().back();
    const auto said = words(reply);
    const auto buttons = reviews(reply);
    auto prepared = ledger.lines();
    for (const auto& b : buttons) {
      if (b.starts_with("earn-deposit:")) prepared.push_back(b);
    }
    const bool offered = GetParam() == Where::device && !c.deviceOffers.empty();
    EXPECT_EQ(prepared, offered ? c.deviceOffers : c.prepared) << said;
    EXPECT_EQ(ledger.executed, 0);
    EXPECT_FALSE(model->approval());
    for (const auto& by : ledger.askedBy) {
      EXPECT_TRUE(by.ends_with(", from your message")) << by;
    }
    EXPECT_EQ(!buttons.empty(), c.review || offered) << said;
    EXPECT_EQ(AppModel::needsApproval(reply), c.review || offered) << said;
    const bool saysReady = core::text::lowercased(said).find("ready for your review") != std::string::npos;
    if (buttons.empty() && saysReady) {
      EXPECT_NE(said.find(nothingWaiting), std::string::npos) << said;
    }
    EXPECT_EQ(said.find(cantSee) != std::string::npos, c.corrected) << said;
    if (!c.holds.empty()) {
      EXPECT_NE(said.find(c.holds), std::string::npos) << said;
    }
    if (offered && !c.deviceHolds.empty()) {
      EXPECT_NE(said.find(c.deviceHolds), std::string::npos) << said;
    }
    // The window's own line: what waits, from the window's buttons, never the model's words.
    ASSERT_EQ(reply.moneyLine.has_value(), c.line) << said;
    if (!reply.moneyLine) continue;
    const auto& line = *reply.moneyLine;
    // Each waiting review by its action, amount and payee, as the review shows them.
    EXPECT_EQ(line.text, core::ToolChat::statusLine(named(reply), false));
    EXPECT_EQ(line.first, c.first.value_or(c.corrected)) << said;
    // The chat list's preview and a run's record lead with the line where it goes first, and end
    // with it otherwise.
    const auto shown = AppModel::preview(reply, 160);
    EXPECT_TRUE(line.first ? shown.starts_with(line.text) : shown.ends_with(line.text)) << shown;
  }
}

// A batch for a file's payees, then a newer one for the same payees: one button is left to approve,
// the newer plan's. A model that plans the file's rows again on a message that doesn't ask to pay the
// file plans nothing.
TEST_P(MoneyAsks, ANewerBatchForTheSamePayeesRetiresTheEarlierButton) {
  const std::string twoEach = R"({"symbol":"USDC","chain":"base","recipients":[{"address":")" + A +
                              R"(","amount":"2"},{"address":")" + B + R"(","amount":"2"}]})";
  auto model = start({calls("prepare_multisend", twoEach), says("")});
  const auto live = [&] {
    std::vector<std::string> out;
    for (const auto& m : model->messages()) {
      for (const auto& r : reviews(m)) out.push_back(r);
    }
    return out;
  };
  const auto only = [&] { return std::vector<std::string>{"batch:" + batches.plans().begin()->first}; };
  const auto lowA = core::text::lowercased(A), lowB = core::text::lowercased(B);
  const std::string oneEach = "batch " + lowA + ":1 " + lowB + ":1";

  model->send("pay everyone in this file 1 usdc each on base", table({{A, "4"}, {B, "3"}}));
  ASSERT_TRUE(settle(*model));
  ASSERT_EQ(batches.plans().size(), 1u);
  EXPECT_EQ(live(), only());

  model->send("make it 2 usdc each");
  ASSERT_TRUE(settle(*model));
  EXPECT_EQ(ledger.lines(), std::vector<std::string>{oneEach});
  EXPECT_EQ(live(), only());

  model->send("pay everyone in the file 2 usdc each on base");
  ASSERT_TRUE(settle(*model));
  EXPECT_EQ(ledger.lines(), (std::vector<std::string>{oneEach, "batch " + lowA + ":2 " + lowB + ":2"}));
  ASSERT_EQ(batches.plans().size(), 1u);
  EXPECT_EQ(live(), only());
  EXPECT_EQ(batches.plans().begin()->second.rows[0].amount, "2");
  EXPECT_EQ(ledger.executed, 0);
}

// The window's line says what waits now: once the review a reply opened is carried out, neither that
// reply's line nor an earlier one in the chat still names it, in the open thread and in the saved chat.
TEST_P(MoneyAsks, LinesSayWhatWaitsOnceAReviewIsCarriedOut) {
  const std::string sendCall = R"({"symbol":"USDC","chain":"base","to_address":")" + B + R"(","amount":"5"})";
  auto model = start({says("Which address should I pay?"), calls("prepare_send", sendCall), says("")});
  model->send("send 5 usdc on base");
  ASSERT_TRUE(settle(*model));
  model->send("send 5 usdc to " + B + " on base");
  ASSERT_TRUE(settle(*model));
  const auto lines = [](const std::vector<core::Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) {
      if (m.moneyLine) out.push_back(m.moneyLine->text);
    }
    return out;
  };
  const core::Message reply = model->messages().back();
  ASSERT_TRUE(reply.moneyLine);
  ASSERT_TRUE(reply.moneyLine->text.starts_with("Waiting for your approval: ")) << reply.moneyLine->text;
  const core::Approval* approval = nullptr;
  const auto find = [&](const std::vector<core::Action>& actions) {
    for (const auto& a : actions) {
      if (a.approval) approval = &*a.approval;
    }
  };
  find(reply.actions);
  for (const auto& b : reply.blocks) {
    if (const auto* actions = std::get_if<core::ActionsBlock>(&b)) find(actions->value);
  }
  ASSERT_NE(approval, nullptr) << reply.moneyLine->text;
  const core::Approval carried = *approval;
  model->approved(carried, std::string("0x") + std::string(64, 'a'));
  const auto now = lines(model->messages());
  ASSERT_EQ(now.size(), 2u);
  for (const auto& line : now) EXPECT_EQ(line, "Nothing is waiting for your approval.");
  ASSERT_FALSE(model->conversations().empty());
  for (const auto& line : lines(model->conversations().front().messages))
    EXPECT_EQ(line, "Nothing is waiting for your approval.");
  EXPECT_EQ(ledger.executed, 0);
}

// An automation's run: its record begins with the window's line where the run's reply claims a move
// and ends with it otherwise, and its review says who asked.
TEST_P(MoneyAsks, AnAutomationsRunShowsTheCorrectionAndWhoAsked) {
  struct Case {
    const char* what;
    std::string prompt;
    std::vector<Turn> model;
    bool approval;
    std::string starts;     // how the run's record in the automation's thread begins
    std::string ends = {};  // and how it ends
  };
  const std::string nothing = "Nothing is waiting for your approval, and nothing was sent.";
  const std::vector<Case> cases = {
      {"a claimed payment",
       "pay my landlord 5 usdc on base",
       {says("Paid! 5 USDC went to your landlord, all done.")},
       false,
       nothing + " To be clear:"},
      {"a lone German participle",
       "pay my landlord 5 usdc on base",
       {says("Erledigt ✅")},
       false,
       nothing + " To be clear:"},
      {"a lone French participle",
       "pay my landlord 5 usdc on base",
       {says("Envoyé ✅")},
       false,
       nothing + " To be clear:"},
      {"a question closes with the line",
       "pay my landlord 5 usdc on base",
       {says("Which address is your landlord's?")},
       false,
       "Which address",
       nothing},
      {"a withdrawal to review",
       "withdraw 10 usdc from aave on base",
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"10"})"), says("")},
       true,
       "Needs your approval: ",
       "Waiting for your approval: withdraw 10 USDC from Aave to Main. Nothing moves until you approve it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ledger.prepared.clear();
    ledger.askedBy.clear();
    auto model = start({}, c.model);
    model->setUser("Ada");
    Automation rent;
    rent.name = "Rent";
    model->addAutomation(rent);
    std::optional<std::optional<AppModel::BackgroundReply>> result;
    model->runInBackground(c.prompt, "Rent", [&](auto r) { result = std::move(r); });
    ASSERT_TRUE(pump([&] { return result.has_value() && !model->backgroundRunning(); }));
    ASSERT_TRUE(*result);
    const auto& run = **result;
    EXPECT_EQ(run.needsApproval, c.approval);
    // What a run's entry and notification show of it.
    if (!c.approval) {
      EXPECT_TRUE(AppModel::preview(run.reply, 160).starts_with(c.starts))
          << AppModel::preview(run.reply, 160);
    }
    model->recordRun("Rent", run.chatID, run.reply, run.needsApproval, platform::Date{launchTime});
    ASSERT_EQ(model->automations().size(), 1u);
    ASSERT_FALSE(model->automations()[0].thread.empty());
    const auto& record = model->automations()[0].thread.back().text;
    EXPECT_TRUE(record.starts_with(c.starts)) << record;
    EXPECT_TRUE(record.ends_with(c.ends)) << record;
    EXPECT_EQ(ledger.executed, 0);
    if (c.approval) {
      const std::string label = GetParam() == Where::device ? wallet::BriselToolbox::onDeviceLabel
                                                            : wallet::BriselToolbox::cloudLabel;
      EXPECT_EQ(ledger.askedBy, std::vector<std::string>{label + ", from an automation run"});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothAgents, MoneyAsks, ::testing::Values(Where::device, Where::cloud),
                         [](const auto& info) { return info.param == Where::device ? "Device" : "Cloud"; });

}  // namespace
}  // namespace brisel::app::test
