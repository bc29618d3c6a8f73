/*
 * Plays money requests through the app model from a scripted turn to the prepared approval, in the
 * setting that the test's parameter picks. start() builds the services around an agent from
 * makeAgent(), whose tool calls pass through a toolbox to the desks. The desks write what they are
 * asked into one shared Ledger, and its executed counter tells whether an operation has run. Batch
 * plans take one step more: they are posted to the main thread and kept in a batch store, so that
 * thread must be drained before a plan can be found. Set hold before start(), because an agent
 * copies it when it is made.
 */
#pragma once

// The money asks' fixture: the app model over a real agent, on the device (the tool loop over a
// scripted model) and in the confidential cloud (its agent against the local stand-in), with the
// assistant's own toolbox over desks that record what they prepare and never carry anything out.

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

namespace brisel::app::test::money {

using namespace std::chrono_literals;
using nlohmann::json;

// One digit forty times after the prefix: address('1') is 0x followed by forty ones. Digits have
// no case, so the lower-casing in the batch lines leaves such addresses as they are.
inline std::string address(char digit) { return "0x" + std::string(40, digit); }
const std::string A = address('1'), B = address('2'), C = address('3'), H = address('9');

// What the desks were asked to prepare, as "kind payee:amount …" lines, and whether anything ran.
struct Ledger {
  // Guards the two lists below. The counter is atomic and does without it.
  std::mutex lock;
  std::vector<std::string> prepared;
  // Gets one entry for each withdrawal prepared, empty when no asker was given, so its entries
  // line up with the withdraw lines.
  std::vector<std::string> askedBy;
  // Raised by the approvals' operations and by the batch store's runner alike, so 0 means that
  // neither kind has run.
  std::atomic<int> executed = 0;

  void note(std::string line) {
    std::lock_guard guard(lock);
    prepared.push_back(std::move(line));
  }
  // Returns a copy, so a test can compare it without the lock while a reply is still adding lines.
  std::vector<std::string> lines() {
    std::lock_guard guard(lock);
    return prepared;
  }
  core::Approval::Operation perform() {
    // Holds a plain pointer to the ledger, so the ledger must outlive every approval made with it.
    // The fixture keeps it as a member for that reason.
    return [this] {
      ++executed;
      return std::string("0xhash");
    };
  }
};

inline wallet::ChainHoldings heldOnBase(std::string amount) {
  wallet::ChainHoldings out;
  out.hasWallet = true;
  // Takes the amount by copy, because the function is called after this one has returned. With 50
  // it answers 50 for Base and nothing for any other chain.
  out.held = [amount](const wallet::Chain& chain) -> std::optional<std::string> {
    return chain.id == "base" ? std::optional(amount) : std::nullopt;
  };
  return out;
}

inline wallet::PolicyVerdict allowed() {
  wallet::PolicyVerdict out;
  // Decided without anything entered beforehand, so the verdict rests on no finding.
  out.decide();
  return out;
}

class SendLedger final : public wallet::SendDesk {
 public:
  explicit SendLedger(Ledger& ledger) : ledger_(ledger) {}
  wallet::ChainHoldings holdings(const std::string&, std::stop_token) override { return heldOnBase("50"); }
  std::optional<double> amountValue(const std::string& text) override {
    // Takes the number in the text as the value, with no price applied: 5 of any token counts as
    // 5.
    return wallet::toolnumbers::number(text);
  }
  wallet::PolicyVerdict verdict(std::optional<double>, const wallet::SpendPolicy::Payee&,
                                std::stop_token) override {
    return allowed();
  }
  Prepared prepare(const wallet::Chain&, const std::string& to, const std::string& amount,
                   const std::string& token, std::stop_token) override {
    // Noted before the approval exists, so the line proves only that the desk was asked. Sending 5
    // USDC leaves "send", the payee, a colon and "5 USDC".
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
    // A new id for each plan keeps two batches with the same rows apart, since review links find a
    // plan by its id.
    plan.id = platform::Uuid::random().uuidString();
    plan.chainID = chain.id;
    plan.symbol = symbol;
    plan.decimals = 6;
    plan.origin = origin;
    plan.source = source;
    std::int64_t n = 0;
    for (const auto& r : recipients) {
      // The line carries the address in lower case while the row keeps it as given, so tests
      // should compare ledger lines with lower-case addresses.
      line += " " + core::text::lowercased(r.address) + ":" + r.amount;
      wallet::BatchRow row;
      // Rows are numbered from 1 in the order of the recipients.
      row.line = ++n;
      row.input = r.address;
      row.address = r.address;
      row.amount = r.amount;
      row.status = wallet::BatchRow::Status::ready;
      plan.rows.push_back(row);
    }
    // The total and the fee are fixed texts and not worked out from the rows: a batch of 5 and 7
    // also says 1. Check amounts in the rows or the ledger line.
    plan.total = "1";
    plan.feeText = "0.0001 ETH";
    ledger_.note(std::move(line));
    return {plan, std::nullopt};
  }
  void keep(const wallet::BatchPlan& plan, std::stop_token) override {
    // Copies both the callback and the plan, so the posted task depends on neither the caller's
    // plan nor this desk still being there when it runs.
    main_.post([keep = keep_, plan] { keep(plan); });
  }

 private:
  Ledger& ledger_;
  platform::MainExecutor& main_;
  std::function<void(wallet::BatchPlan)> keep_;
};

// Has no ledger, so a deposit request leaves no line there; it answers only what the toolbox asks
// about holdings, policy and pools.
class DepositLedger final : public wallet::DepositDesk {
 public:
  wallet::ChainHoldings holdings(const std::string&, std::stop_token) override { return heldOnBase("100"); }
  std::optional<std::string> held(const wallet::Chain& chain, const std::string& symbol,
                                  std::stop_token) override {
    // Both the chain and the token must match. USDC on another chain, or another token on Base,
    // counts as not held.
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
    // The amount is in the token's smallest unit: 100,000,000 with six decimals is 100 USDC. The
    // wallet id is the one wallets() lists, so the position belongs to a known wallet.
    read.positions = {{id_, base, base.token("USDC").value(), 100'000'000, std::nullopt}};
    return read;
  }
  core::Approval approval(const wallet::AavePosition& position, std::optional<wallet::UInt128> units,
                          const std::optional<std::string>& by, std::stop_token) override {
    // No units means the whole position and is noted as "withdraw all". Otherwise the smallest
    // units are written, so 25 USDC reads "withdraw 25000000".
    ledger_.note("withdraw " + (units ? wallet::decimalString(*units) : std::string("all")));
    {
      // Taken only after note() has returned, because note() locks the same mutex and a thread
      // that locks it twice would block itself.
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
  // Empty marks a turn of words; the players of a script decide by this field alone which kind a
  // turn is.
  std::string tool = {};
  std::string arguments = {};
};
inline Turn says(std::string text) { return {std::move(text)}; }
inline Turn calls(std::string tool, std::string arguments) { return {"", std::move(tool), std::move(arguments)}; }

// A scripted model whose turns a test may play anew between replies, and which may hold its last
// turn open (after its words) until the reply is stopped, as a slow model would.
class ScriptedModel final : public core::TurnGenerator {
 public:
  // Must run before the first generate(), which relies on the generator made here, and not during
  // a reply, since it replaces that generator.
  void play(const std::vector<Turn>& turns) {
    std::vector<core::testing::Turn> out;
    for (const auto& t : turns)
      out.push_back(t.tool.empty() ? core::testing::say(t.text)
                                   : core::testing::Turn{{core::testing::call(t.tool, t.arguments)}, {}});
    // Counted before the list is moved away in the last line; afterwards its size could not be
    // relied on.
    count_ = out.size();
    played_ = 0;
    inner_ = std::make_unique<core::testing::ScriptedGenerator>(std::move(out));
  }
  void generate(const std::string& prompt, const core::EventSink<std::string>& piece,
                std::stop_token stop) override {
    inner_->generate(prompt, piece, stop);
    // Turns are counted only while hold is set, so it has to be set before the first one. With two
    // turns, the first makes the count 1 and passes; the second makes it 2, reports held and waits
    // for the stop.
    if (hold && ++played_ == count_) {
      held = true;
      core::waitFor(stop, std::chrono::hours(24));
    }
  }
  bool hold = false;
  // Written by the thread that runs the reply and read by the test, hence atomic. play() does not
  // clear it, so it stays true after the first held turn.
  std::atomic<bool> held = false;

 private:
  std::unique_ptr<core::testing::ScriptedGenerator> inner_;
  std::size_t count_ = 0, played_ = 0;
};

// The on-device agent's turn over a scripted model: the same tool loop and prompt the device model
// runs under.
class DeviceAgent final : public core::Agent {
 public:
  DeviceAgent(std::shared_ptr<core::AgentToolbox> tools, const std::vector<Turn>& turns)
      : chat_(core::BriselPrompt::system(core::BriselPrompt::agentSystem(), "", {}), config(),
              std::make_shared<core::testing::FakeClock>()),
        tools_(std::move(tools)) {
    // The script is in place as soon as the agent exists, so a reply can start at once.
    model.play(turns);
  }
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override {
    chat_.reply(prompt, model, tools_.get(), sink, stop);
  }
  void reset() override { chat_.reset(); }
  // Drops the name and the notes: the prompt was fixed with both empty in the constructor, so
  // scripted replies do not depend on what the model pushes.
  void setContext(const std::string&, const std::vector<std::string>&) override {}

  ScriptedModel model;

 private:
  // Static because it is called while the agent's own members are still being set up.
  static core::ToolChat::Config config() {
    core::ToolChat::Config c(core::BriselPrompt::Family::instruct, core::BriselPrompt::toolLines());
    c.maxRounds = 5;
    c.maxCallsPerTurn = 6;
    return c;
  }
  core::ToolChat chat_;
  std::shared_ptr<core::AgentToolbox> tools_;
};

enum class Where { device, cloud };

class MoneyAsks : public AppModelTest, public ::testing::WithParamInterface<Where> {
 protected:
  void SetUp() override {
    brisel::test::ownKeyring(*defaults);
    if (GetParam() == Where::cloud) {
      // A cloud run needs a key before the agent is made, so a failed save ends the set-up instead
      // of showing up later as a puzzling reply.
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
    // The one shared desk, which start() also hands to the model's own multisend. Batches from
    // either way reach the same ledger and store.
    tools->setMultisendDesk(batchDesk);
    tools->setDepositDesk(std::make_shared<DepositLedger>());
    tools->setWithdrawDesk(std::make_shared<WithdrawLedger>(ledger));
    return tools;
  }

  std::shared_ptr<core::Agent> makeAgent(const std::vector<Turn>& turns, bool automation = false) {
    if (GetParam() == Where::device) {
      auto made = std::make_shared<DeviceAgent>(toolbox(automation), turns);
      made->model.hold = hold;
      // Remembers only the chat's agent, so that play() gives new turns to the chat and never to
      // an automation's run.
      if (!automation) device = made;
      return made;
    }
    // In the cloud setting the turns go to the one fake service that the chat and the automation
    // runs share.
    play(turns);
    auto o = brisel::test::standInOptions(fake);
    o.signatureRetryStep = 2ms;
    auto made =
        std::make_shared<cloud::VeskCloudAgent>(cloud::VeskAICloud(o), cloudSettings, toolbox(automation));
    // The cloud counterpart of the held last turn: a pause of a day between words keeps the reply
    // open until it is stopped.
    made->setWordPause(hold ? std::chrono::milliseconds(std::chrono::hours(24)) : 0ms);
    return made;
  }

  // The model's next turns, for the chat's next reply.
  void play(const std::vector<Turn>& turns) {
    if (GetParam() == Where::device) {
      // Before the first start() there is no device agent, and the turns are then dropped without
      // a word.
      if (device) device->model.play(turns);
      return;
    }
    std::vector<brisel::test::FakeCloud::Reply> replies;
    int n = 0;
    for (const auto& t : turns) {
      if (t.tool.empty()) {
        replies.push_back({.content = t.text});
        continue;
      }
      // The ids count up from call0 within one script and start over with the next. The arguments
      // stay JSON text inside a string, as function calls carry them.
      replies.push_back(
          {.toolCalls = json::array({{{"id", "call" + std::to_string(n++)},
                                      {"type", "function"},
                                      {"function", {{"name", t.tool}, {"arguments", t.arguments}}}}})});
    }
    fake.play(std::move(replies));
  }

  std::unique_ptr<AppModel> start(const std::vector<Turn>& turns, const std::vector<Turn>& runTurns = {},
                                  bool persist = false) {
    auto s = services(persist);
    s.agent = makeAgent(turns);
    // Throws delayed work away, so nothing the model puts off will ever run in these tests.
    s.after = [](std::chrono::milliseconds, std::function<void()>) {};
    // The batch review's words, as the app root gives them.
    s.linkWords = [this](const std::string& link) -> std::optional<std::string> {
      if (!link.starts_with("batch:")) return std::nullopt;
      // The prefix has six characters, so the rest of the link is the plan's id. A plan that is
      // not in the store has no words.
      return batches.reviewWords(link.substr(6));
    };
    // Keeps its own copy of the turns, because it is called long after start() has returned. Each
    // call makes a new agent that plays them from the beginning.
    s.backgroundAgent = [this, runTurns] { return makeAgent(runTurns, true); };
    s.multisend = [this](const std::string& arguments, const std::string& source, bool picture) {
      return wallet::prepareMultisendText(arguments, wallet::ActionOrigin::user, source, picture, *batchDesk);
    };
    auto model = std::make_unique<AppModel>(std::move(s));
    // The model is also the connection's context object, so Qt drops the connection when the model
    // is destroyed and the plain pointer in the handler is never used after that.
    QObject::connect(&batches, &BatchStore::planRetired, model.get(),
                     [m = model.get()](const QString& id) { m->retireLink("batch:" + id.toStdString()); });
    return model;
  }

  // The buttons of a message that open or approve something.
  static std::vector<std::string> reviews(const core::Message& m) {
    std::vector<std::string> out;
    // An approval goes before a link when an action has both. Links that start with fund- are left
    // out, so a message offering only those yields an empty list.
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

  // What the window's line must name for each review of a message, as its review shows it.
  std::vector<std::string> named(const core::Message& m) const {
    std::vector<std::string> out;
    const auto add = [&](const core::Action& a) {
      if (a.approval) {
        out.push_back(core::ToolChat::approvalWords(*a.approval));
      } else if (a.open && a.open->starts_with("batch:")) {
        // A plan that has left the store still yields an entry, so a comparison shows a button
        // whose batch no longer exists.
        out.push_back(batches.reviewWords(a.open->substr(6)).value_or("(gone)"));
      } else if (auto words = core::ToolChat::reviewWords(a)) {
        out.push_back(*words);
      }
    };
    // The same walk as in reviews(): the message's own actions first, then those in its blocks.
    // Actions without words are skipped, so the two lists need not be equally long.
    for (const auto& a : m.actions) add(a);
    for (const auto& b : m.blocks) {
      if (const auto* actions = std::get_if<core::ActionsBlock>(&b)) {
        for (const auto& a : actions->value) add(a);
      }
    }
    return out;
  }

  // The model holds its last turn (the cloud its reply's words) open until the reply is stopped.
  bool hold = false;
  // Stays null in cloud runs and until the chat's agent has been made.
  std::shared_ptr<DeviceAgent> device;
  Ledger ledger;
  // Reads nothing and discards what it writes, so each test starts without batches and leaves none
  // behind. Running a batch only raises the counter.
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

inline core::Attachment table(std::vector<std::pair<std::string, std::string>> rows,
                       std::string name = "payees.csv") {
  std::string text = "address,amount";
  std::vector<core::RecipientTable::Row> recipients;
  for (const auto& [to, amount] : rows) {
    text += "\n" + to + "," + amount;
    core::RecipientTable::Row row;
    row.address = to;
    row.amount = amount;
    // Taken before the row is added, so the first payee gets 1; the header line is not counted.
    row.line = static_cast<std::int64_t>(recipients.size() + 1);
    recipients.push_back(row);
  }
  // The text and the parsed rows come from the same pairs and so agree. The size shown is a fixed
  // label, whatever the length of the table.
  core::Attachment a(std::move(name), std::nullopt, "1 KB", "Device", text);
  a.recipients = recipients;
  return a;
}

constexpr std::string_view cantSee = "Activity in Wallets shows what actually happened.";
constexpr std::string_view nothingWaiting = "Nothing is waiting for your approval yet.";

}  // namespace brisel::app::test::money
