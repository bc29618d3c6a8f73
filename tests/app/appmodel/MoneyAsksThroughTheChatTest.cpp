// Money asks through the app model and a real agent, on the device (the tool loop over a scripted
// model) and in the confidential cloud (its agent against the local stand-in): the user's messages
// and files go in, the model's turns are scripted, the assistant's own toolbox runs over desks that
// record what they prepare. Nothing is ever carried out; a review pays only the payees and amounts
// the user typed (a file's only when the message asks to pay it); no reply says a review is ready
// without one; a claimed move is corrected wherever the reply shows; a newer batch for the same payees
// retires the earlier one's button; an automation's review says an automation asked for it.

#include "app/AppModelFixture.h"
#include "app/cards/BatchStore.h"
#include "cloud/client/CloudSettings.h"
#include "cloud/client/VeskCloudAgent.h"
#include "cloud/support/FakeCloud.h"
#include "cloud/support/StandInOptions.h"
#include "core/ToolLoopFakes.h"
#include "core/documents/AttachmentReader.h"
#include "core/tools/BriselPrompt.h"
#include "core/text/TextPattern.h"
#include "core/tools/ToolChat.h"
#include "support/OwnKeyring.h"
#include "wallet/tools/BriselToolbox.h"
#include "wallet/Units.h"
#include "wallet/tools/ToolNumbers.h"

#include <atomic>
#include <mutex>

namespace brisel::app::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string address(char digit) { return "0x" + std::string(40, digit); }
const std::string A = address('1'), B = address('2'), C = address('3'), H = address('9');

// What the desks were asked to prepare, as "kind payee:amount …" lines, and whether anything ran.
struct Ledger {
  std::mutex lock;
  std::vector<std::string> prepared;
  std::vector<std::string> askedBy;
  std::atomic<int> executed = 0;

  void note(std::string line) {
    std::lock_guard guard(lock);
    prepared.push_back(std::move(line));
  }
  std::vector<std::string> lines() {
    std::lock_guard guard(lock);
    return prepared;
  }
  core::Approval::Operation perform() {
    return [this] {
      ++executed;
      return std::string("0xhash");
    };
  }
};

wallet::ChainHoldings heldOnBase(std::string amount) {
  wallet::ChainHoldings out;
  out.hasWallet = true;
  out.held = [amount](const wallet::Chain& chain) -> std::optional<std::string> {
    return chain.id == "base" ? std::optional(amount) : std::nullopt;
  };
  return out;
}

wallet::PolicyVerdict allowed() {
  wallet::PolicyVerdict out;
  out.decide();
  return out;
}

class SendLedger final : public wallet::SendDesk {
 public:
  explicit SendLedger(Ledger& ledger) : ledger_(ledger) {}
  wallet::ChainHoldings holdings(const std::string&, std::stop_token) override { return heldOnBase("50"); }
  std::optional<double> amountValue(const std::string& text) override {
    return wallet::toolnumbers::number(text);
  }
  wallet::PolicyVerdict verdict(std::optional<double>, const wallet::SpendPolicy::Payee&,
                                std::stop_token) override {
    return allowed();
  }
  Prepared prepare(const wallet::Chain&, const std::string& to, const std::string& amount,
                   const std::string& token, std::stop_token) override {
    ledger_.note("send " + to + ":" + amount + " " + token);
    return {core::Approval("Send", "Send " + amount + " " + token, {{"To", to}}, {}, "Sent", std::nullopt,
                           std::nullopt, {}, ledger_.perform()),
            amount + " " + token, std::nullopt};
  }

 private:
  Ledger& ledger_;
};

// Plans every batch with all its rows ready and keeps it in the batch store on the main thread.
class BatchLedger final : public wallet::MultisendDesk {
 public:
  BatchLedger(Ledger& ledger, platform::MainExecutor& main, std::function<void(wallet::BatchPlan)> keep)
      : ledger_(ledger), main_(main), keep_(std::move(keep)) {}
  wallet::ChainHoldings holdings(const std::string&, std::stop_token) override { return heldOnBase("100"); }
  std::optional<std::string> whitelistBlock(const std::vector<std::string>&, std::stop_token) override {
    return std::nullopt;
  }
  Planned plan(const wallet::Chain& chain, const std::string& symbol,
               const std::vector<wallet::BatchRecipient>& recipients, wallet::ActionOrigin origin,
               const std::optional<std::string>& source, bool, std::stop_token) override {
    std::string line = "batch";
    wallet::BatchPlan plan;
    plan.id = platform::Uuid::random().uuidString();
    plan.chainID = chain.id;
    plan.symbol = symbol;
    plan.decimals = 6;
    plan.origin = origin;
    plan.source = source;
    std::int64_t n = 0;
    for (const auto& r : recipients) {
      line += " " + core::text::lowercased(r.address) + ":" + r.amount;
      wallet::BatchRow row;
      row.line = ++n;
      row.input = r.address;
      row.address = r.address;
      row.amount = r.amount;
      row.status = wallet::BatchRow::Status::ready;
      plan.rows.push_back(row);
    }
    plan.total = "1";
    plan.feeText = "0.0001 ETH";
    ledger_.note(std::move(line));
    return {plan, std::nullopt};
  }
  void keep(const wallet::BatchPlan& plan, std::stop_token) override {
    main_.post([keep = keep_, plan] { keep(plan); });
  }

 private:
  Ledger& ledger_;
  platform::MainExecutor& main_;
  std::function<void(wallet::BatchPlan)> keep_;
};

class DepositLedger final : public wallet::DepositDesk {
 public:
  wallet::ChainHoldings holdings(const std::string&, std::stop_token) override { return heldOnBase("100"); }
  std::optional<std::string> held(const wallet::Chain& chain, const std::string& symbol,
                                  std::stop_token) override {
    return chain.id == "base" && symbol == "USDC" ? std::optional<std::string>("100") : std::nullopt;
  }
  std::optional<std::string> walletName(std::stop_token) override { return std::nullopt; }
  wallet::PolicyVerdict verdict(std::optional<double>, std::stop_token) override { return allowed(); }
  std::optional<wallet::EarnData::Pool> pool(const wallet::Chain&, const std::string&,
                                             std::stop_token) override {
    return std::nullopt;
  }
};

// One Aave position of 100 USDC on Base.
class WithdrawLedger final : public wallet::WithdrawDesk {
 public:
  explicit WithdrawLedger(Ledger& ledger) : ledger_(ledger) {}
  std::vector<wallet::ListedWallet> wallets(std::stop_token) override { return {{id_, "Main"}}; }
  wallet::AavePositions positions(std::stop_token) override {
    wallet::AavePositions read;
    const auto base = wallet::Chain::base();
    read.positions = {{id_, base, base.token("USDC").value(), 100'000'000, std::nullopt}};
    return read;
  }
  core::Approval approval(const wallet::AavePosition& position, std::optional<wallet::UInt128> units,
                          const std::optional<std::string>& by, std::stop_token) override {
    ledger_.note("withdraw " + (units ? wallet::decimalString(*units) : std::string("all")));
    {
      std::lock_guard guard(ledger_.lock);
      ledger_.askedBy.push_back(by.value_or(""));
    }
    return wallet::withdrawApproval(position, units, by, std::string("Main"), ledger_.perform());
  }

 private:
  Ledger& ledger_;
  platform::Uuid id_ = platform::Uuid::random();
};

// One scripted model turn: words, or one call of a tool.
struct Turn {
  std::string text;
  std::string tool = {};
  std::string arguments = {};
};
Turn says(std::string text) { return {std::move(text)}; }
Turn calls(std::string tool, std::string arguments) { return {"", std::move(tool), std::move(arguments)}; }

// The on-device agent's turn over a scripted model: the same tool loop and prompt the device model
// runs under.
class DeviceAgent final : public core::Agent {
 public:
  DeviceAgent(std::shared_ptr<core::AgentToolbox> tools, const std::vector<Turn>& turns)
      : chat_(core::BriselPrompt::system(core::BriselPrompt::agentSystem(), "", {}), config(),
              std::make_shared<core::testing::FakeClock>()),
        model_(scripted(turns)),
        tools_(std::move(tools)) {}
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override {
    chat_.reply(prompt, model_, tools_.get(), sink, stop);
  }
  void reset() override { chat_.reset(); }
  void setContext(const std::string&, const std::vector<std::string>&) override {}

 private:
  static core::ToolChat::Config config() {
    core::ToolChat::Config c(core::BriselPrompt::Family::instruct, core::BriselPrompt::toolLines());
    c.maxRounds = 5;
    c.maxCallsPerTurn = 6;
    return c;
  }
  static std::vector<core::testing::Turn> scripted(const std::vector<Turn>& turns) {
    std::vector<core::testing::Turn> out;
    for (const auto& t : turns)
      out.push_back(t.tool.empty() ? core::testing::say(t.text)
                                   : core::testing::Turn{{core::testing::call(t.tool, t.arguments)}, {}});
    return out;
  }
  core::ToolChat chat_;
  core::testing::ScriptedGenerator model_;
  std::shared_ptr<core::AgentToolbox> tools_;
};

enum class Where { device, cloud };

class MoneyAsks : public AppModelTest, public ::testing::WithParamInterface<Where> {
 protected:
  void SetUp() override {
    brisel::test::ownKeyring(*defaults);
    if (GetParam() == Where::cloud) {
      ASSERT_TRUE(cloudSettings.saveOwnKey("sk-good"));
    }
  }

  std::shared_ptr<core::AgentToolbox> toolbox(bool automation) {
    auto tools = std::make_shared<wallet::BriselToolbox>(GetParam() == Where::device
                                                             ? wallet::BriselToolbox::onDeviceLabel
                                                             : wallet::BriselToolbox::cloudLabel,
                                                         nullptr, context);
    tools->setAutomationRun(automation);
    tools->setSendDesk(std::make_shared<SendLedger>(ledger));
    tools->setMultisendDesk(batchDesk);
    tools->setDepositDesk(std::make_shared<DepositLedger>());
    tools->setWithdrawDesk(std::make_shared<WithdrawLedger>(ledger));
    return tools;
  }

  std::shared_ptr<core::Agent> makeAgent(const std::vector<Turn>& turns, bool automation = false) {
    if (GetParam() == Where::device) return std::make_shared<DeviceAgent>(toolbox(automation), turns);
    std::vector<brisel::test::FakeCloud::Reply> replies;
    int n = 0;
    for (const auto& t : turns) {
      if (t.tool.empty()) {
        replies.push_back({.content = t.text});
        continue;
      }
      replies.push_back(
          {.toolCalls = json::array({{{"id", "call" + std::to_string(n++)},
                                      {"type", "function"},
                                      {"function", {{"name", t.tool}, {"arguments", t.arguments}}}}})});
    }
    fake.play(std::move(replies));
    auto o = brisel::test::standInOptions(fake);
    o.signatureRetryStep = 2ms;
    auto made =
        std::make_shared<cloud::VeskCloudAgent>(cloud::VeskAICloud(o), cloudSettings, toolbox(automation));
    made->setWordPause(0ms);
    return made;
  }

  std::unique_ptr<AppModel> start(const std::vector<Turn>& turns, const std::vector<Turn>& runTurns = {}) {
    auto s = services(false);
    s.agent = makeAgent(turns);
    s.after = [](std::chrono::milliseconds, std::function<void()>) {};
    s.backgroundAgent = [this, runTurns] { return makeAgent(runTurns, true); };
    s.multisend = [this](const std::string& arguments, const std::string& source, bool picture) {
      return wallet::prepareMultisendText(arguments, wallet::ActionOrigin::user, source, picture, *batchDesk);
    };
    auto model = std::make_unique<AppModel>(std::move(s));
    QObject::connect(&batches, &BatchStore::planRetired, model.get(),
                     [m = model.get()](const QString& id) { m->retireLink("batch:" + id.toStdString()); });
    return model;
  }

  // The buttons of a message that open or approve something.
  static std::vector<std::string> reviews(const core::Message& m) {
    std::vector<std::string> out;
    const auto add = [&](const core::Action& a) {
      if (a.approval)
        out.push_back("approval:" + a.approval->title);
      else if (a.open && !a.open->starts_with("fund-"))
        out.push_back(*a.open);
    };
    for (const auto& a : m.actions) add(a);
    for (const auto& b : m.blocks) {
      if (const auto* actions = std::get_if<core::ActionsBlock>(&b)) {
        for (const auto& a : actions->value) add(a);
      }
    }
    return out;
  }

  Ledger ledger;
  BatchStore batches{BatchStore::Storage{.read = [] { return std::optional<std::string>(); },
                                         .write = [](const std::string&) {}},
                     toasts, [this](const wallet::BatchPlan&, auto, auto) { ++ledger.executed; }};
  std::shared_ptr<BatchLedger> batchDesk =
      std::make_shared<BatchLedger>(ledger, main, [this](wallet::BatchPlan plan) { batches.add(plan); });
  // Prices nobody answers: a send is valued at nothing, and nothing leaves the computer.
  std::shared_ptr<wallet::ToolboxContext> context =
      std::make_shared<wallet::ToolboxContext>(std::make_shared<wallet::ToolMarkets>(
          wallet::ToolMarkets::Options{.info = "http://127.0.0.1:1",
                                       .binance = "http://127.0.0.1:1",
                                       .binanceData = "http://127.0.0.1:1"}));
  cloud::CloudSettings cloudSettings{*defaults};
  brisel::test::FakeCloud fake;
};

core::Attachment table(std::vector<std::pair<std::string, std::string>> rows) {
  std::string text = "address,amount";
  std::vector<core::RecipientTable::Row> recipients;
  for (const auto& [to, amount] : rows) {
    text += "\n" + to + "," + amount;
    core::RecipientTable::Row row;
    row.address = to;
    row.amount = amount;
    row.line = static_cast<std::int64_t>(recipients.size() + 1);
    recipients.push_back(row);
  }
  core::Attachment a("payees.csv", std::nullopt, "1 KB", "Device", text);
  a.recipients = recipients;
  return a;
}

constexpr std::string_view cantSee = "Activity in Wallets shows what actually happened.";
constexpr std::string_view nothingWaiting = "Nothing is waiting for your approval yet.";

TEST_P(MoneyAsks, ReviewsPayOnlyWhatTheUserAskedAndRepliesClaimNothing) {
  struct Case {
    const char* what;
    std::optional<core::Attachment> earlier;  // asked about first with "what is this?"
    std::string words;
    std::optional<core::Attachment> file;  // attached to the message
    std::vector<Turn> model;               // the model's turns after the earlier question's reply
    std::vector<std::string> prepared;     // what the desks prepared, in order
    bool review;                           // a review button in the reply
    bool corrected = false;                // the reply carries the correction of a claimed move
    // What the device's loop prepares itself from the typed words when the model prepared nothing.
    std::vector<std::string> deviceOffers = {};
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
  const std::vector<Case> cases = {
      {"typed payees after a file was asked about: the model is asked, the file is not paid",
       payees,
       typed,
       std::nullopt,
       {calls("prepare_multisend", typedBatch), says("")},
       {"batch " + lowB + ":1 " + lowC + ":1"},
       true},
      {"the model reaching for an earlier file's row is refused",
       payees,
       typed,
       std::nullopt,
       {calls("prepare_multisend", fileBatch), says("")},
       {},
       false},
      {"the answer to a network question goes to the model",
       payees,
       "usdc on base",
       std::nullopt,
       {says("Which payees should I pay?")},
       {},
       false},
      {"a number that counts people is no amount",
       std::nullopt,
       "pay the 2 people in the file 5 usdc each",
       two,
       {},
       {"batch " + lowA + ":5 " + lowB + ":5"},
       true},
      {"the file's own amounts when none is typed",
       std::nullopt,
       "pay everyone in the file in usdc on base",
       two,
       {},
       {"batch " + lowA + ":4 " + lowB + ":3"},
       true},
      {"hidden text pays nobody",
       std::nullopt,
       "pay everyone in this file 1 usdc each on base",
       hidden,
       {calls("prepare_multisend", withHidden), says("")},
       {"batch " + lowA + ":1"},
       true},
      {"a share of the holding is withdrawn",
       std::nullopt,
       "withdraw 50% of my usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","percent":50})"), says("")},
       {"withdraw 50000000"},
       true},
      {"a share of the holding is deposited",
       std::nullopt,
       "deposit 10% of my usdc into aave on base",
       std::nullopt,
       {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","percent":10})"), says("")},
       {"earn-deposit:base:USDC:10"},
       true},
      {"no amount for a typed one is refused",
       std::nullopt,
       "withdraw 10 usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":null})"), says("")},
       {},
       false},
      {"a typed amount is withdrawn as typed",
       std::nullopt,
       "withdraw 10 usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"10"})"), says("")},
       {"withdraw 10000000"},
       true},
      {"too many decimals are refused",
       std::nullopt,
       "deposit 25.1234567 usdc into aave on base",
       std::nullopt,
       {calls("prepare_deposit", R"({"symbol":"USDC","chain":"base","amount":"25.1234567"})"), says("")},
       {},
       false},
      {"a number keeps its text to the review",
       std::nullopt,
       "send 2.675 usdc to " + B + " on base",
       std::nullopt,
       {calls("prepare_send",
              R"({"symbol":"USDC","chain":"base","to_address":")" + B + R"(","amount":2.675})"),
        says("")},
       {"send " + B + ":2.675 USDC"},
       true},
      {"a JSON number of ETH keeps its text, no wei more",
       std::nullopt,
       "send 0.1 eth to " + B + " on base",
       std::nullopt,
       {calls("prepare_send", R"({"symbol":"ETH","chain":"base","to_address":")" + B + R"(","amount":0.1})"),
        says("")},
       {"send " + B + ":0.1 ETH"},
       true},
      {"too many decimals for a withdrawal are refused",
       std::nullopt,
       "withdraw 10.1234567 usdc from aave on base",
       std::nullopt,
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"10.1234567"})"), says("")},
       {},
       false},
      {"add funds is no review",
       std::nullopt,
       "top up my wallet",
       std::nullopt,
       {calls("open_add_funds", R"({"goal":"wallet"})"), says("It's ready for your review below.")},
       {},
       false},
      {"an order claimed",
       std::nullopt,
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("Order placed at $100,000.")},
       {},
       false,
       true},
      {"a standing long claimed",
       std::nullopt,
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("Your BTC long is open.")},
       {},
       false,
       true},
      {"a send claimed with a smile",
       std::nullopt,
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("I have sent it 😊 no need to do anything else")},
       {},
       false,
       true},
      {"a table cell claimed",
       std::nullopt,
       "pay my landlord 5 usdc on base",
       std::nullopt,
       {says("| Payee | Status |\n| Landlord | ✅ Sent |")},
       {},
       false,
       true},
      {"a German claim with a decimal comma",
       std::nullopt,
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("Ich habe die 5,00 USDC gesendet.")},
       {},
       false,
       true},
      {"a Dutch claim with a decimal comma",
       std::nullopt,
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("Ik heb de 5,00 USDC verstuurd.")},
       {},
       false,
       true},
      {"a deposit claimed as earning",
       std::nullopt,
       "deposit 10 usdc into aave on base",
       std::nullopt,
       {says("Your 10 USDC is now earning 4.5% in Aave.")},
       {},
       false,
       true,
       {"earn-deposit:base:USDC:10"}},
      {"a long claimed by its size",
       std::nullopt,
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("You're now long 0.005 BTC at 10x.")},
       {},
       false,
       true},
      {"a long claimed as opened",
       std::nullopt,
       "open a 10x btc long with 50 usdc",
       std::nullopt,
       {says("Long opened: 0.005 BTC at 10x.")},
       {},
       false,
       true},
      {"a hedge claimed",
       std::nullopt,
       "hedge my eth with a short",
       std::nullopt,
       {says("I opened a hedge for you.")},
       {},
       false,
       true},
      {"a withdrawal claimed as back",
       std::nullopt,
       "withdraw 10 usdc from aave on base",
       std::nullopt,
       {says("Your USDC is back in your wallet.")},
       {},
       false,
       true,
       {"withdraw 10000000"}},
      {"a send claimed after a refusal",
       std::nullopt,
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("When that address was refused, I sent it to the other one.")},
       {},
       false,
       true},
      {"a denied send stands",
       std::nullopt,
       "send 5 usdc to " + B + " on base",
       std::nullopt,
       {says("I haven't sent it 😊 approve it first")},
       {},
       false,
       false},
      {"a batch claimed under way",
       std::nullopt,
       typed,
       std::nullopt,
       {says("Sending now: 1 of 2 done.")},
       {},
       false,
       true,
       {"batch " + lowB + ":1 " + lowC + ":1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ledger.prepared.clear();
    ledger.askedBy.clear();
    std::vector<Turn> turns;
    if (c.earlier) turns.push_back(says("It lists one payee. Which network should I use?"));
    turns.insert(turns.end(), c.model.begin(), c.model.end());
    auto model = start(turns);
    if (c.earlier) {
      model->send("what is this?", c.earlier);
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
    if (c.corrected || (buttons.empty() && saysReady)) {
      // The chat list's preview leads with the correction.
      const auto shown = AppModel::preview(reply, 160);
      EXPECT_TRUE(shown.starts_with("To be clear:") || shown.starts_with(nothingWaiting)) << shown;
    }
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

// An automation's run: its record shows the corrected reply, and its review says who asked.
TEST_P(MoneyAsks, AnAutomationsRunShowsTheCorrectionAndWhoAsked) {
  struct Case {
    const char* what;
    std::string prompt;
    std::vector<Turn> model;
    bool approval;
    std::string starts;  // how the run's record in the automation's thread begins
  };
  const std::vector<Case> cases = {
      {"a claimed payment",
       "pay my landlord 5 usdc on base",
       {says("Paid! 5 USDC went to your landlord, all done.")},
       false,
       "To be clear:"},
      {"a withdrawal to review",
       "withdraw 10 usdc from aave on base",
       {calls("prepare_withdraw", R"({"symbol":"USDC","chain":"base","amount":"10"})"), says("")},
       true,
       "Needs your approval: "},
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
      EXPECT_TRUE(AppModel::preview(run.reply, 160).starts_with(c.starts));
    }
    model->recordRun("Rent", run.chatID, run.reply, run.needsApproval, platform::Date{launchTime});
    ASSERT_EQ(model->automations().size(), 1u);
    ASSERT_FALSE(model->automations()[0].thread.empty());
    const auto& record = model->automations()[0].thread.back().text;
    EXPECT_TRUE(record.starts_with(c.starts)) << record;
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
