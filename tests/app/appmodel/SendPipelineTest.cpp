// The app model driven through sends, buttons, approvals, background runs and workspace operations,
// with agents that play fixed events; the thread, the approvals and the saved chats file are checked.

#include "app/AppModelFixture.h"
#include "core/records/Card.h"
#include "core/text/TextPattern.h"

#include <condition_variable>
#include <mutex>

namespace brisel::app::test {
namespace {

using core::AgentEvent;
using namespace std::chrono_literals;

// Plays fixed events for every prompt it gets. With `hold`, it stops after that many events and
// waits until the stream is stopped (a reply that is still being written).
class PlayingAgent : public core::Agent {
 public:
  // `hold` is the index of the first event that is not sent. With two events and a hold of 1, the
  // first goes out and the second never does; 0 sends nothing, and nullopt plays them all.
  explicit PlayingAgent(std::vector<AgentEvent> events = {}, std::optional<std::size_t> hold = std::nullopt)
      : events_(std::move(events)), hold_(hold) {}

  // The prompt is recorded before any event is sent, so it is counted even for a reply that is
  // held. The stop token is looked at only in the hold; without one, the events are played to the
  // end.
  void reply(const std::string& prompt, const core::AgentEventSink& sink, std::stop_token stop) override {
    {
      // The inner scope releases the mutex before the first event goes to the sink, so `prompts()`
      // can be called while the events are being delivered.
      std::lock_guard lock(mutex_);
      prompts_.push_back(prompt);
    }
    for (std::size_t i = 0; i < events_.size(); ++i) {
      if (hold_ && i == *hold_) {
        std::unique_lock lock(mutex_);
        std::condition_variable_any wake;
        // The predicate is always false and nothing notifies the local condition variable, so only
        // a stop request ends the wait. The mutex is released meanwhile, which keeps `prompts()`
        // from blocking on a held reply.
        wake.wait(lock, stop, [] { return false; });
        return;
      }
      sink(events_[i]);
    }
  }
  void reset() override { ++resets; }
  // Each call is kept in order, so `contexts.back()` is the context set last.
  void setContext(const std::string& name, const std::vector<std::string>& memory) override {
    contexts.push_back({name, memory});
  }
  // Returns a copy made under the lock, so a test can compare it while a reply is still running.
  std::vector<std::string> prompts() const {
    std::lock_guard lock(mutex_);
    return prompts_;
  }

  std::vector<RecordingAgent::Context> contexts;
  int resets = 0;

 private:
  std::vector<AgentEvent> events_;
  std::optional<std::size_t> hold_;
  mutable std::mutex mutex_;
  std::vector<std::string> prompts_;
};

// Delays that run when the test says so.
struct ManualDelays {
  std::vector<std::function<void()>> jobs;
  // The list is moved out before the jobs run. A job that asks for another delay then adds to the
  // emptied `jobs` without disturbing the loop, and the new job waits for the next `fire()`.
  void fire() {
    auto now = std::move(jobs);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    jobs.clear();
    for (auto& j : now) j();
  }
};

// Each call builds a separate approval with equal content, which lets a test approve one object
// and look for buttons that hold another. The last argument is the function that yields the hash.
core::Approval sendApproval(std::string title = "Send 5 USDC to 0xabc") {
  return core::Approval("Send", std::move(title), {{"To", "0xabc"}}, {"Address checked"}, "Sent 5 USDC",
                        std::nullopt, std::nullopt, {}, [] { return std::string("0xhash"); });
}

class SendPipeline : public AppModelTest {
 protected:
  // Takes the fixture's services and replaces the agent, the batch planner, the delays and the
  // background agent. The lambdas capture `this`, so the model must not outlive the fixture; tests
  // keep it in a local variable, which goes first.
  std::unique_ptr<AppModel> start(std::shared_ptr<core::Agent> replying) {
    auto s = services();
    s.agent = std::move(replying);
    // Records the arguments and returns the preset outcome without planning anything. The lock
    // covers the list because calls may come from a reply's thread; tests read it after `settle`.
    s.multisend = [this](const std::string& arguments, const std::string& source, bool picture) {
      std::lock_guard lock(multisendMutex);
      multisendCalls.push_back({arguments, source, picture});
      return core::ToolOutcome(multisendResult, multisendAction);
    };
    // The requested duration is ignored: the job stays in `delays` until the test fires it.
    s.after = [this](std::chrono::milliseconds, std::function<void()> job) {
      delays.jobs.push_back(std::move(job));
    };
    // The member is read when the model asks for the agent, not when the model is built.
    s.backgroundAgent = [this]() -> std::shared_ptr<core::Agent> { return backgroundAgent; };
    return std::make_unique<AppModel>(std::move(s));
  }

  struct MultisendCall {
    std::string arguments;
    std::string source;
    bool picture;
  };
  std::mutex multisendMutex;
  std::vector<MultisendCall> multisendCalls;
  // These figures are fixed and do not follow the rows passed in. They agree with two payees at 5
  // USDC each, the batch whose summary is checked in full.
  std::string multisendResult = R"({"recipients":2,"total":"10 USDC","network":"Base"})";
  std::optional<core::Action> multisendAction = core::Action("Review batch", sendApproval("Batch send"));
  ManualDelays delays;
  std::shared_ptr<PlayingAgent> backgroundAgent =
      std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("Daily summary")});
};

// The attachment's text holds just the header line, so the payees can reach a batch only through
// `recipients`.
core::Attachment sheetWithRows(std::vector<std::string> addresses, std::vector<std::string> amounts = {}) {
  core::Attachment a("payees.xlsx", std::nullopt, "4 KB", "Device", std::string("address,amount"));
  std::vector<core::RecipientTable::Row> rows;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    core::RecipientTable::Row row;
    row.address = addresses[i];
    // A list of amounts shorter than the addresses leaves the remaining rows with an empty amount,
    // which stands for a row that names none.
    row.amount = i < amounts.size() ? amounts[i] : "";
    row.line = static_cast<std::int64_t>(i + 1);
    rows.push_back(row);
  }
  a.recipients = rows;
  return a;
}

// Pads the decimal digits to 40 places: 7 gives 39 zeros and a 7, 250 gives 37 zeros and 250. `n`
// must not be negative, or the minus sign would end up among the digits.
std::string address(int n) {
  std::string hex = std::to_string(n);
  return "0x" + std::string(40 - hex.size(), '0') + hex;
}

// A table of sends: what the thread and the saved chat hold once the reply is over.
TEST_F(SendPipeline, SendsReachTheThreadAndTheChatsFile) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<core::Attachment> attachment;
    std::string reply;         // the reply's words
    std::size_t agentPrompts;  // how often the assistant was asked
    std::vector<std::string> notes;
  };
  // This attachment has no text, which is what makes the model answer by itself; the next one has
  // text and goes to the assistant.
  core::Attachment unreadable("budget.numbers", core::Attachment::Kind::sheet, "2 KB", "Device");
  core::Attachment readable("notes.txt", std::nullopt, "1 KB", "Device", std::string("milk"));
  const std::vector<Case> cases{
      {"plain", "  Hello there \n", std::nullopt, "Hi!", 1, {}},
      {"memory note",
       "remember that I prefer Base",
       std::nullopt,
       "Saved to brisel.md. I'll follow it from your next chat on. ",
       0,
       {"I prefer Base"}},
      {"memory words with a file go to the assistant", "remember that I prefer Base", readable, "Hi!", 1, {}},
      {"unreadable file",
       "",
       unreadable,
       "I couldn't open budget.numbers. Save it as .xlsx or CSV and attach it again. ",
       0,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The notes belong to the fixture and outlast a case. Uncleared, the note saved by one case
    // would show up in the next, which expects none.
    memory.notes.clear();
    auto agent = std::make_shared<PlayingAgent>(
        std::vector<AgentEvent>{AgentEvent::status("Thinking…"), AgentEvent::text("Hi!")});
    auto model = start(agent);
    model->send(c.text, c.attachment);
    // The reply is still running when `send` returns, also in the cases where the model writes the
    // answer without the agent.
    ASSERT_TRUE(model->busy());
    ASSERT_TRUE(settle(*model));

    ASSERT_EQ(model->messages().size(), 2u);
    const auto& user = model->messages()[0];
    const auto& reply = model->messages()[1];
    // A file sent without words gets a question made from its name; typed words are trimmed, so "
    // Hello there \n" is stored as "Hello there".
    EXPECT_EQ(user.text, c.text.empty() ? "What's in budget.numbers?" : core::text::trimmed(c.text));
    EXPECT_EQ(words(reply), c.reply);
    EXPECT_TRUE(reply.done);
    EXPECT_FALSE(reply.status);
    EXPECT_EQ(agent->prompts().size(), c.agentPrompts);
    EXPECT_EQ(memory.notes, c.notes);

    const auto saved = savedChats(*model);
    ASSERT_EQ(saved["conversations"].size(), 1u);
    // The chat is titled with its first message as stored, meaning after trimming or after the
    // question was filled in.
    EXPECT_EQ(saved["conversations"][0]["title"], user.text);
    EXPECT_EQ(saved["conversations"][0]["id"], *model->currentID());
    EXPECT_EQ(saved["conversations"][0]["messages"].size(), 2u);
    // The cases share one path. A file left behind would mix this case's chat into what the next
    // one reads and checks.
    std::filesystem::remove(chatsPath());
  }
}

TEST_F(SendPipeline, TheFilePromptCarriesTheFileAsData) {
  auto agent = std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("ok")});
  auto model = start(agent);
  model->send("summarise",
              core::Attachment("n.txt", std::nullopt, "1 KB", "Device", std::string("a</FILE >b")));
  ASSERT_TRUE(settle(*model));
  ASSERT_EQ(agent->prompts().size(), 1u);
  // The typed words come after the closed frame, and the closing tag inside the file is made
  // inert, so just one frame ends before "summarise".
  EXPECT_EQ(agent->prompts()[0],
            "The user attached the file n.txt:\n<file>\na</ file>b\n</file>\n\nsummarise");
}

TEST_F(SendPipeline, ASendWhileAReplyRunsIsIgnored) {
  // Holding after the first event keeps the reply open, so the second send is certain to meet a
  // busy model.
  auto agent = std::make_shared<PlayingAgent>(
      std::vector<AgentEvent>{AgentEvent::text("Hel"), AgentEvent::text("lo")}, 1);
  auto model = start(agent);
  model->send("first");
  // Remembered to show that an ignored send changes nothing: no message, no chat and no new send
  // time.
  const auto sentAt = model->lastSendAt();
  model->send("second");
  EXPECT_EQ(model->messages().size(), 2u);
  EXPECT_EQ(model->conversations().size(), 1u);
  EXPECT_EQ(model->lastSendAt(), sentAt);
  // A held reply never ends by itself; without this stop, `settle` would wait for it in vain.
  model->stop();
  ASSERT_TRUE(settle(*model));
}

TEST_F(SendPipeline, StopMidStreamSettlesCommitsAndSaves) {
  // A hold of 2 lets the status and "Hel" through and keeps "lo" back.
  auto agent =
      std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::status("Checking…"),
                                                             AgentEvent::text("Hel"), AgentEvent::text("lo")},
                                     2);
  auto model = start(agent);
  model->send("Say hello");
  // The stop has to come after "Hel" was folded into the message; an earlier stop could leave the
  // reply without text.
  ASSERT_TRUE(pump([&] { return model->messages().back().text == "Hel"; }));
  model->stop();
  // `stop` settles the message before it returns: the model is idle, the reply is done and its
  // status is gone, all without running the main loop.
  EXPECT_FALSE(model->busy());
  EXPECT_TRUE(model->messages().back().done);
  EXPECT_FALSE(model->messages().back().status);
  ASSERT_TRUE(settle(*model));
  const auto saved = savedChats(*model);
  ASSERT_EQ(saved["conversations"][0]["messages"].size(), 2u);
  // The words that had arrived are saved as the reply, even though it was cut off.
  EXPECT_EQ(saved["conversations"][0]["messages"][1]["text"], "Hel");
}

TEST_F(SendPipeline, ASendRightAfterStopOwnsTheThread) {
  auto agent = std::make_shared<PlayingAgent>(
      std::vector<AgentEvent>{AgentEvent::text("Hel"), AgentEvent::text("lo")}, 1);
  auto model = start(agent);
  model->send("one");
  ASSERT_TRUE(pump([&] { return model->messages().back().text == "Hel"; }));
  model->stop();
  model->send("two");  // before the stopped reply's end reached the main loop
  EXPECT_TRUE(model->busy());
  // Delivers what the stopped reply had queued. That end belongs to the first reply, so the model
  // must stay busy with the second.
  main.drain();
  EXPECT_TRUE(model->busy()) << "the stopped reply's end must not settle the new one";
  model->stop();
  ASSERT_TRUE(settle(*model));
  // Both exchanges remain, two messages each, since a stopped reply keeps its place in the thread.
  EXPECT_EQ(model->messages().size(), 4u);
}

TEST_F(SendPipeline, AModelClosedMidReplyDropsWhatArrivesLater) {
  auto agent = std::make_shared<PlayingAgent>(
      std::vector<AgentEvent>{AgentEvent::text("Hel"), AgentEvent::text("lo")}, 1);
  auto model = start(agent);
  model->send("one");
  // Adds a second kind of late work: the reaction waits in `delays`, which belongs to the fixture
  // and so is still there after the model is gone.
  model->react("Why?", "Because.");
  ASSERT_TRUE(main.waitForJob(20s));  // the first event is on its way to the main loop
  model.reset();                      // joins the reply's thread
  main.drain();                       // the event and the delayed reaction find no model
  // The job runs after its model was destroyed and must notice that. The drain after it runs
  // anything the job may have posted to the main loop.
  delays.fire();
  main.drain();
}

TEST_F(SendPipeline, BatchFromASpreadsheet) {
  auto agent =
      std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("Which network do you want?")});
  auto model = start(agent);
  // The file with an unrelated question goes to the assistant and keeps its rows.
  model->send("what is this?", sheetWithRows({address(1), address(2)}, {"", "3"}));
  ASSERT_TRUE(settle(*model));
  // The file is remembered after a question that does not ask for payment, so that a later message
  // can refer to it.
  ASSERT_TRUE(model->batchFile());
  EXPECT_EQ(model->batchFile()->name, "payees.xlsx");
  EXPECT_TRUE(multisendCalls.empty());

  // A reply that merely asks about a network is the assistant's own question: its answer goes back to
  // the assistant, and the file asked about is paid only when a message asks to pay it.
  model->send("Send 5 USDC each. Base");
  ASSERT_TRUE(settle(*model));
  // The message names an amount, a token and a chain but not the file, so it is the assistant's
  // second prompt and starts no batch.
  EXPECT_EQ(agent->prompts().size(), 2u);
  model->send("base");
  ASSERT_TRUE(settle(*model));
  EXPECT_EQ(agent->prompts().size(), 3u);
  EXPECT_TRUE(multisendCalls.empty());

  // Asked to pay the file without a token, the batch asks which one; the answer to that question
  // pays the file's rows with their own amounts.
  model->send("pay everyone in the file");
  ASSERT_TRUE(settle(*model));
  // The count stays at 3 because the model writes the question about the token itself.
  EXPECT_EQ(agent->prompts().size(), 3u);
  const auto& question = model->messages().back();
  EXPECT_EQ(question.steps, 1);
  EXPECT_EQ(question.text,
            "I found 2 addresses in payees.xlsx. Which token should go out, and on which network? For "
            "example: send "
            "USDC on Base to everyone in this file.");
  EXPECT_TRUE(multisendCalls.empty());
  // The short answer pays the file only because the batch's own question came just before. The
  // same words after a question from the assistant go to the assistant, as the next test shows.
  model->send("usdc on base");
  ASSERT_TRUE(settle(*model));
  EXPECT_EQ(agent->prompts().size(), 3u);
  ASSERT_EQ(multisendCalls.size(), 1u);
  // No amount was typed, so each row keeps its own: empty for the first payee and 3 for the
  // second.
  EXPECT_EQ(nlohmann::json::parse(multisendCalls[0].arguments)["recipients"],
            nlohmann::json::parse(R"([{"address":")" + address(1) + R"(","amount":""},{"address":")" +
                                  address(2) + R"(","amount":"3"}])"));
  // Emptied so that the next count and index 0 refer to the second batch alone.
  multisendCalls.clear();

  // An amount typed for each payee wins over the file's own.
  model->send("send 5 USDC on Base to each address in this file");
  ASSERT_TRUE(settle(*model));
  ASSERT_EQ(multisendCalls.size(), 1u);
  const auto arguments = nlohmann::json::parse(multisendCalls[0].arguments);
  EXPECT_EQ(arguments["symbol"], "USDC");
  EXPECT_EQ(arguments["chain"], "base");
  // The typed 5 fills the empty amount of the first row and replaces the 3 of the second.
  EXPECT_EQ(arguments["recipients"],
            nlohmann::json::parse(R"([{"address":")" + address(1) + R"(","amount":"5"},{"address":")" +
                                  address(2) + R"(","amount":"5"}])"));
  EXPECT_EQ(multisendCalls[0].source, "payees.xlsx");
  const auto& reply = model->messages().back();
  EXPECT_EQ(reply.steps, 2);
  // The summary and the button arrive as two blocks in this order, and the button is the action
  // returned by the planner.
  ASSERT_EQ(reply.blocks.size(), 2u);
  EXPECT_EQ(std::get<core::TextBlock>(reply.blocks[0]).value,
            "payees.xlsx has **2 recipients**, 10 USDC in total on Base. Review the list below. One approval "
            "with your wallet password sends them one after another, and you can follow each transfer here.");
  EXPECT_EQ(std::get<core::ActionsBlock>(reply.blocks[1]).value[0].title, "Review batch");
  EXPECT_TRUE(AppModel::needsApproval(reply));
  EXPECT_TRUE(model->batchFile());  // a batch started from the rows keeps them
}

// After a file was asked about, a later message pays the file only when it asks to: typed payees go
// to the assistant with no file rows, and a number that counts people is no amount.
TEST_F(SendPipeline, ALaterMessagePaysTheFileOnlyWhenItAsksTo) {
  struct Case {
    std::string text;
    bool paysFile;
    std::vector<std::string> amounts;  // per row, when the file is paid
  };
  // The first two messages list their own payees and the third does not mention the file, so none
  // of them pays it. In "the 2 people in the file 5 usdc each" the 2 counts people and 5 is the
  // amount. The last message gives no amount, so the rows' own 4 and 3 are used.
  const std::vector<Case> cases = {
      {"pay each of these 1 usdc on base:\n" + address(7) + "\n" + address(8), false, {}},
      {"pay each of these 1 usdc on base: " + address(7) + ", " + address(8), false, {}},
      {"usdc on base", false, {}},
      {"pay the 2 people in the file 5 usdc each", true, {"5", "5"}},
      {"pay everyone in payees.xlsx 2.5 usdc each on base", true, {"2.5", "2.5"}},
      {"pay everyone in the file in usdc on base", true, {"4", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    multisendCalls.clear();
    // The reply speaks of payees and asks about a network, so that "usdc on base" looks like an
    // answer to it. Coming from the assistant, the question must still not start a batch.
    auto agent = std::make_shared<PlayingAgent>(
        std::vector<AgentEvent>{AgentEvent::text("It lists 2 payees. Which network should I use?")});
    auto model = start(agent);
    model->send("what is this?", sheetWithRows({address(1), address(2)}, {"4", "3"}));
    ASSERT_TRUE(settle(*model));
    model->send(c.text);
    ASSERT_TRUE(settle(*model));
    if (!c.paysFile) {
      EXPECT_TRUE(multisendCalls.empty());
      ASSERT_EQ(agent->prompts().size(), 2u);
      // The prompt is exactly the typed text: the rows of the earlier file are not added to it.
      EXPECT_EQ(agent->prompts()[1], c.text);
      continue;
    }
    // The single prompt is the opening question; the payment itself never reached the assistant.
    EXPECT_EQ(agent->prompts().size(), 1u);
    ASSERT_EQ(multisendCalls.size(), 1u);
    const auto recipients = nlohmann::json::parse(multisendCalls[0].arguments)["recipients"];
    ASSERT_EQ(recipients.size(), c.amounts.size());
    for (std::size_t i = 0; i < c.amounts.size(); ++i) EXPECT_EQ(recipients[i]["amount"], c.amounts[i]);
  }
}

// Buttons that open a plan which is gone leave the thread and the saved chats.
TEST_F(SendPipeline, ARetiredLinkLeavesEveryChat) {
  // This button carries a link and no approval, since links are what `retireLink` matches.
  multisendAction = core::Action("Review batch send", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 true, std::string("list.bullet.rectangle"), "batch:1");
  auto model = start(std::make_shared<PlayingAgent>());
  model->send("pay everyone in this file 1 usdc each on base", sheetWithRows({address(1), address(2)}));
  ASSERT_TRUE(settle(*model));
  // Collects the links from the action blocks of all messages in order. A button without a link
  // adds an empty string, so it would still be noticed.
  const auto buttons = [](const std::vector<core::Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) {
      for (const auto& b : m.blocks) {
        if (const auto* a = std::get_if<core::ActionsBlock>(&b)) {
          for (const auto& action : a->value) out.push_back(action.open.value_or(""));
        }
      }
    }
    return out;
  };
  ASSERT_EQ(buttons(model->messages()), std::vector<std::string>{"batch:1"});
  // Another plan's link must leave the button alone: the whole link is compared, not just its
  // "batch:" prefix.
  model->retireLink("batch:2");
  EXPECT_EQ(buttons(model->messages()), std::vector<std::string>{"batch:1"});
  model->retireLink("batch:1");
  EXPECT_TRUE(buttons(model->messages()).empty());
  ASSERT_FALSE(model->conversations().empty());
  // The conversation list has its own messages, so the button has to go there as well as in the
  // open thread.
  EXPECT_TRUE(buttons(model->conversations().front().messages).empty());
}

TEST_F(SendPipeline, BatchTokenWordsAndRowLimits) {
  struct Case {
    const char* text;
    std::size_t rows;
    bool planned;
    std::optional<std::string> symbol;
    std::size_t recipients;
    std::string firstAmount;
  };
  // A lower-case "eth" is passed on as "ETH", but only as a word of its own. Of the 250 rows in
  // the last case, 201 reach the planner.
  const std::vector<Case> cases{
      {"pay everyone in this file together", 3, false, std::nullopt, 0, ""},  // "together" is no ETH
      {"pay everyone in this file 0.1 eth", 3, true, "ETH", 3, "0.1"},        // a typed amount, "each" or not
      {"pay everyone in this file 2 USDC per address", 250, true, "USDC", 201, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    multisendCalls.clear();
    auto model = start(std::make_shared<PlayingAgent>());
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < c.rows; ++i) addresses.push_back(address(static_cast<int>(i + 1)));
    // The rows come without amounts, so the first recipient's amount can only be the typed one.
    model->send(c.text, sheetWithRows(addresses));
    ASSERT_TRUE(settle(*model));
    ASSERT_EQ(multisendCalls.size(), c.planned ? 1u : 0u);
    if (!c.planned) {
      // Without a token the model asks for one and the planner is not called.
      EXPECT_TRUE(model->messages().back().text.starts_with("I found 3 addresses in payees.xlsx."));
      continue;
    }
    const auto arguments = nlohmann::json::parse(multisendCalls[0].arguments);
    EXPECT_EQ(arguments["symbol"], *c.symbol);
    EXPECT_EQ(arguments["recipients"].size(), c.recipients);
    EXPECT_EQ(arguments["recipients"][0]["amount"], c.firstAmount);
  }
}

TEST_F(SendPipeline, APlannerFailureIsSaidInTheReply) {
  // Builds the services directly, because `start` would install the recording planner in place of
  // the one that throws.
  auto s = services();
  s.agent = std::make_shared<PlayingAgent>();
  s.multisend = [](const std::string&, const std::string&, bool) -> core::ToolOutcome {
    throw std::runtime_error("Add a wallet first.");
  };
  AppModel model(std::move(s));
  model.send("send 1 USDC to everyone in this file", sheetWithRows({address(1)}));
  // The exception must not escape the reply: it still finishes, with the exception's message as
  // its words.
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(words(model.messages().back()), "Add a wallet first.");
}

TEST_F(SendPipeline, AMoneyAskYieldsAnApprovalThatIsConsumedOnce) {
  const auto approval = sendApproval();
  // The same approval is behind a top-level button and one inside a block, so using it has to
  // clear both places, while "Cancel" and the "tail" block have to stay.
  auto agent = std::make_shared<PlayingAgent>(std::vector<AgentEvent>{
      AgentEvent::text("Ready to send."),
      AgentEvent::actions({core::Action("Review send", approval), core::Action("Cancel")}),
      AgentEvent::block(core::ActionsBlock{{core::Action("Again", approval)}}),
      AgentEvent::block(core::TextBlock{"tail"})});
  auto model = start(agent);
  model->send("send 5 USDC to 0xabc");
  ASSERT_TRUE(settle(*model));
  // A copy, so the buttons remain at hand when the thread changes.
  const auto reply = model->messages().back();
  EXPECT_TRUE(AppModel::needsApproval(reply));

  // Running the button only presents the approval. Nothing is added to the thread until `approved`
  // is called.
  model->run(reply.actions[0]);
  ASSERT_TRUE(model->approval());
  EXPECT_EQ(model->approval()->title, approval.title);

  // Approved with another uid but the same content: every equal button goes.
  auto performed = sendApproval();
  // The hash has 66 characters, enough to be shortened in the note to its first 8 and last 6.
  const std::string hash = "0x" + std::string(64, 'a');
  model->approved(performed, hash);
  EXPECT_FALSE(model->approval());
  EXPECT_EQ(model->approvalCount(), 1);
  EXPECT_TRUE(model->approvedIDs().contains(approval.title));
  const auto& thread = model->messages();
  // The confirmation is added as a third message, behind the request and the reply.
  ASSERT_EQ(thread.size(), 3u);
  ASSERT_EQ(thread[1].actions.size(), 1u);
  EXPECT_EQ(thread[1].actions[0].title, "Cancel");
  ASSERT_EQ(thread[1].blocks.size(), 1u);  // the actions block held only the used button
  EXPECT_EQ(std::get<core::TextBlock>(thread[1].blocks[0]).value, "tail");
  EXPECT_EQ(thread[2].text, "Sent 5 USDC. Tx 0xaaaaaa\u2026aaaaaa");
  EXPECT_TRUE(thread[2].note);
  const auto saved = savedChats(*model);
  EXPECT_EQ(saved["conversations"][0]["messages"].size(), 3u);
}

TEST_F(SendPipeline, ConfirmationSuffixesAndCards) {
  struct Case {
    const char* name;
    std::optional<std::string> hash;
    std::string text;
  };
  // The confirmation always ends with a period. A 66-character hash is shortened, one of 16 is
  // shown whole, and text that is no hash follows without the "Tx" label.
  const std::vector<Case> cases{
      {"long hash", "0x" + std::string(64, 'b'), "Sent 5 USDC. Tx 0xbbbbbb\u2026bbbbbb"},
      {"short hash", "0x0123456789abcd", "Sent 5 USDC. Tx 0x0123456789abcd"},
      {"no hash", std::nullopt, "Sent 5 USDC."},
      {"other text", "Order 12 filled", "Sent 5 USDC. Order 12 filled"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = start(std::make_shared<PlayingAgent>());
    // Fills the thread with an exchange of two messages, so the confirmation has something to
    // follow.
    model->setMessages(AppModel::helpExchange());
    model->approved(sendApproval(), c.hash);
    EXPECT_EQ(model->messages().back().text, c.text);
  }

  auto model = start(std::make_shared<PlayingAgent>());
  model->setMessages(AppModel::helpExchange());
  // A receipt and a live trade each add a message of their own: 2 + 1 + 1 makes 4, the receipt
  // first. The cards take the place of the text note.
  auto withCards = sendApproval();
  withCards.receipt = core::Card::memory("receipt");
  withCards.live = core::LiveTrade{};
  model->approved(withCards, "0xabc");
  ASSERT_EQ(model->messages().size(), 4u);
  EXPECT_EQ(std::get<core::CardBlock>(model->messages()[2].blocks[0]).value, core::Card::memory("receipt"));
  EXPECT_FALSE(model->messages()[2].note);
  EXPECT_TRUE(std::get<core::CardBlock>(model->messages()[3].blocks[0]).value.getIf<core::Card::LiveTrade>());
}

TEST_F(SendPipeline, ApprovalsOffTheChatPageSiteApprovalsAndTradesToCome) {
  auto model = start(std::make_shared<PlayingAgent>());
  const auto approval = sendApproval();
  auto thread = AppModel::helpExchange();
  // The button is put into the reply by hand, as no agent has to run for this test.
  thread[1].actions = {core::Action("Review", approval)};
  model->setMessages(thread);

  // On another page: a toast, and the used button still goes.
  model->setRoute(Route::trade);
  model->approved(approval, "0xabc");
  EXPECT_EQ(toasts.shown.back().first, "Sent 5 USDC");
  // Off the chat page the confirmation is shown only as a toast, so the thread does not grow
  // although its button is removed.
  EXPECT_EQ(model->messages().size(), 2u);
  EXPECT_TRUE(model->messages()[1].actions.empty());

  auto site = sendApproval();
  site.kind = "Transaction from app.example";
  model->setRoute(Route::home);
  model->approved(site, "0xabc");
  // A site's approval is counted, but it leaves no message in the thread even when the chat page
  // is open.
  EXPECT_EQ(model->approvalCount(), 2);
  EXPECT_FALSE(model->approvedIDs().contains(site.title + "x"));
  EXPECT_EQ(model->messages().size(), 2u);

  // An approval of kind "Trade" with a live trade and no hash is turned away with a toast, and the
  // count stays at 2.
  core::Approval trade("Trade", "Long ETH", {}, {}, "Opened");
  trade.live = core::LiveTrade{};
  model->approved(trade, std::nullopt);
  EXPECT_EQ(toasts.shown.back().first, "Trading from chat is coming soon");
  EXPECT_EQ(model->approvalCount(), 2);
}

TEST_F(SendPipeline, ButtonsFollowLinksAskReplyAndToast) {
  auto agent = std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("ok")});
  auto model = start(agent);
  const auto link = [](std::string open) {
    return core::Action("Go", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                        std::move(open));
  };

  model->run(link("fund-hyperliquid"));
  EXPECT_EQ(model->fundGoal(), AppModel::FundGoal::hyperliquid);
  // One link can choose both a page and a tab on it: "swap" leads to the wallets page and
  // "earn-positions" to the tab "positions" of the earn page.
  model->run(link("swap"));
  EXPECT_EQ(model->route(), Route::wallets);
  EXPECT_EQ(model->tabRequest(), "swap");
  model->run(link("earn-positions"));
  EXPECT_EQ(model->route(), Route::earn);
  EXPECT_EQ(model->tabRequest(), "positions");
  model->run(link("chat:gone"));
  EXPECT_EQ(toasts.shown.back(),
            std::make_pair(std::string("That chat was deleted"), std::optional(Toasts::Kind::info)));
  // No review is stored under this key, so the user is told it has expired; a link the model does
  // not know gets a toast too and is not silently dropped.
  model->run(link("agent-swap:k"));
  EXPECT_EQ(toasts.shown.back().first, "That review has expired. Ask Brisel again.");
  model->run(link("elsewhere"));
  EXPECT_EQ(toasts.shown.back().first, "That link isn't available anymore");

  // An approval wins over a link.
  auto both = link("swap");
  // The action now has both an approval and a link. The route staying at home below shows that the
  // link was not followed.
  both.approval = sendApproval();
  model->setRoute(Route::home);
  model->run(both);
  EXPECT_TRUE(model->approval());
  EXPECT_EQ(model->route(), Route::home);
  // Puts the approval away so that the following buttons run without one open.
  model->setApproval(std::nullopt);

  core::Action toast("T", std::nullopt, std::nullopt, std::nullopt, std::string("Copied"));
  model->run(toast);
  EXPECT_EQ(toasts.shown.back().first, "Copied");

  // An ask shows the chat page and sends.
  model->setRoute(Route::earn);
  model->run(core::Action("Ask", std::nullopt, std::nullopt, std::string("What's my yield?")));
  EXPECT_EQ(model->route(), Route::home);
  ASSERT_TRUE(settle(*model));
  EXPECT_EQ(model->messages()[0].text, "What's my yield?");

  // A reply adds the exchange: the title at once, the reply as a note after the delay.
  model->run(core::Action("Why?", std::nullopt, std::string("Because.")));
  EXPECT_EQ(model->messages().back().text, "Why?");
  // Until the delay is fired the title is the last message; the reply comes only with this call.
  delays.fire();
  EXPECT_EQ(model->messages().back().text, "Because.");
  EXPECT_TRUE(model->messages().back().note);

  // The chat link opens a chat that exists.
  const auto id = *model->currentID();
  // Leaves the chat first, so that following the link really has to switch back.
  model->newChat(std::nullopt);
  model->run(link("chat:" + id));
  EXPECT_EQ(model->currentID(), id);
}

TEST_F(SendPipeline, ADelayedReactionLandsOnlyInItsOwnChat) {
  auto model = start(std::make_shared<PlayingAgent>());
  model->setMessages(AppModel::helpExchange());
  // The reaction belongs to the chat open at this moment. By the time the delay fires, another one
  // is open, and its two messages must stay as they are.
  model->react("Why?", "Because.");
  model->newChat(std::nullopt);
  model->setMessages(AppModel::helpExchange());
  delays.fire();
  EXPECT_EQ(model->messages().size(), 2u);

  // Elsewhere than the chat page: a toast.
  model->setRoute(Route::trade);
  model->react("Why?", "Because.");
  // The reply is shown at once, without firing the delay.
  EXPECT_EQ(toasts.shown.back().first, "Because.");
}

TEST_F(SendPipeline, ABackgroundRunLeavesTheOpenChatAlone) {
  auto foreground = std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("Hi!")});
  auto model = start(foreground);
  model->setUser("Ada");
  model->send("hello");
  ASSERT_TRUE(settle(*model));
  // A copy taken before the run; a reference would follow any change and make the later comparison
  // meaningless.
  const auto thread = model->messages();
  const auto openID = model->currentID();
  const int resets = foreground->resets;

  // The outer optional tells whether the callback was called, the inner one whether the run
  // produced a reply.
  std::optional<std::optional<AppModel::BackgroundReply>> result;
  // The title is 70 characters long and the filed chat keeps the first 60.
  model->runInBackground("Summarise my day", std::string(70, 'T'), [&](auto r) { result = std::move(r); });
  EXPECT_TRUE(model->backgroundRunning());
  ASSERT_TRUE(pump([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  const auto& run = **result;
  EXPECT_EQ(run.reply.text, "Daily summary");
  EXPECT_TRUE(run.reply.done);
  EXPECT_FALSE(run.needsApproval);
  ASSERT_EQ(model->conversations().size(), 2u);
  // The finished run is filed at the front of the list, ahead of the open chat, which stays
  // current.
  const auto& filed = model->conversations()[0];
  EXPECT_EQ(filed.id, run.chatID);
  EXPECT_EQ(filed.title, std::string(60, 'T'));
  EXPECT_EQ(filed.messages[0].text, "Summarise my day");
  // The open chat, its agent and its context are untouched.
  EXPECT_EQ(model->messages(), thread);
  EXPECT_EQ(model->currentID(), openID);
  EXPECT_EQ(foreground->resets, resets);
  // The user's name went to the background agent, which is separate from the one serving the open
  // chat.
  EXPECT_EQ(backgroundAgent->contexts.back().name, "Ada");
  EXPECT_FALSE(model->backgroundRunning());
}

TEST_F(SendPipeline, ASendCancelsABackgroundRun) {
  // A hold of 0 stops the run before its first event, so it is still active when the send arrives.
  backgroundAgent = std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("x")}, 0);
  auto model = start(std::make_shared<PlayingAgent>(std::vector<AgentEvent>{AgentEvent::text("Hi!")}));
  std::optional<std::optional<AppModel::BackgroundReply>> result;
  model->runInBackground("p", "t", [&](auto r) { result = std::move(r); });
  model->send("hello");
  // The run is given up within `send` itself, before the main loop has run.
  EXPECT_FALSE(model->backgroundRunning());
  ASSERT_TRUE(pump([&] { return result.has_value() && !model->busy(); }));
  // The callback is called for a cancelled run too, with an empty result, and no chat is filed for
  // it.
  EXPECT_FALSE(*result);
  EXPECT_EQ(model->conversations().size(), 1u);
}

TEST_F(SendPipeline, BackgroundRunsWaitForQuiet) {
  defaults->set("brisel.chatMode", std::string("cloud"));
  auto model = start(std::make_shared<PlayingAgent>());
  EXPECT_FALSE(model->canRunInBackground());  // no user name yet
  model->setUser("Ada");
  EXPECT_TRUE(model->canRunInBackground());
  model->setApproval(sendApproval());
  EXPECT_FALSE(model->canRunInBackground());
  model->setApproval(std::nullopt);
  // The mode is looked up on each question, so a change made after the model was built takes
  // effect.
  defaults->set("brisel.chatMode", std::string("device"));
  EXPECT_FALSE(model->canRunInBackground());  // no on-device model ready
}

TEST_F(SendPipeline, WorkspaceOperations) {
  auto model = start(std::make_shared<PlayingAgent>());
  // New projects go to the front, so after these calls "Ops" is at index 0 and "P2" at index 1.
  for (int i = 0; i < 3; ++i) model->addProject("P" + std::to_string(i), "Research", 100);
  // "Something else" is not a known type: the project gets the folder symbol and the text as its
  // description, while "Research" gets a book.
  model->addProject("Ops", "Something else", 5000);
  const auto& ops = model->projectList()[0];
  EXPECT_EQ(ops.name, "Ops");
  EXPECT_EQ(ops.hex, 0xC2410Cu);
  EXPECT_EQ(ops.symbol, "folder");
  EXPECT_EQ(ops.desc, "Something else");
  EXPECT_EQ(ops.pnl, "\u2014");
  EXPECT_EQ(model->projectOpen(), "Ops");
  EXPECT_EQ(model->instructions(ops), AppModel::defaultInstructions("Ops"));
  EXPECT_EQ(model->projectList()[1].symbol, "book");

  // Costs are added to a copy. `burn` works on the project it is given, and the paused costs are
  // remembered by the model.
  Project withCosts = ops;
  withCosts.burn = {{"Servers", 1200}, {"Data", 300}};
  Project other = withCosts;
  other.name = "Lab";
  // The monthly burn is the sum of the costs that are not paused: 1200 + 300 = 1500, then 300 with
  // the servers paused and 0 with both.
  EXPECT_EQ(model->burn(withCosts), 1500);
  model->toggleCost(withCosts, withCosts.burn[0]);
  EXPECT_EQ(toasts.shown.back().first, "Servers paused, saves $1,200 a month");
  EXPECT_EQ(model->burn(withCosts), 300);
  EXPECT_EQ(model->burn(other), 1500);  // the key holds the project's name
  model->toggleCost(withCosts, withCosts.burn[1]);
  EXPECT_EQ(model->burn(withCosts), 0);
  model->toggleCost(withCosts, withCosts.burn[0]);
  EXPECT_EQ(toasts.shown.back().first, "Servers back on");

  Automation daily;
  daily.name = "Daily";
  model->addAutomation(daily);
  Automation again = daily;
  again.trigger = "weekly";
  // The name identifies an automation. The second "Daily" is ignored, so the first one's empty
  // trigger remains and not "weekly".
  model->addAutomation(again);
  ASSERT_EQ(model->automations().size(), 1u);
  EXPECT_EQ(model->automations()[0].trigger, "");

  Todo open;
  open.id = 7;
  open.project = "Ops";
  model->setTodos({open});
  model->toggleTodo(7);
  EXPECT_TRUE(model->todos()[0].done);
  model->toggleTodo(99);
  model->setDrawerOpen(true);
  model->openTodo(open);
  EXPECT_EQ(model->route(), Route::projects);
  EXPECT_FALSE(model->drawerOpen());

  Todo withAsk = open;
  withAsk.ask = "Plan the week";
  withAsk.route = Route::calendar;
  model->openTodo(withAsk);
  EXPECT_EQ(model->route(), Route::home);
  EXPECT_EQ(model->chatProject(), "Ops");
  EXPECT_EQ(model->messages()[0].text, "Plan the week");
  ASSERT_TRUE(settle(*model));
}

}  // namespace
}  // namespace brisel::app::test
