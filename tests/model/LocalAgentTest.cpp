/*
 * Drives the on-device agents through whole replies against a model folder in a temporary home,
 * and compares the events they emit with exact strings. A fixture test builds a store, puts an
 * agent on it and starts a stream, whose events are flattened to prefixed strings such as
 * "text:..." and collected under a lock. The test thread has to keep draining the manual executor
 * while the stream runs, and reads the events once it has ended. The later tests put the hybrid
 * agent over the same store and check when it offers a download, starts one or loads the model by
 * itself.
 */
#include "model/engine/HybridAgent.h"
#include "support/ManualExecutor.h"
#include "model/engine/LocalAgent.h"

#include "LocalModelFolder.h"
#include "ModelTestSupport.h"
#include "model/runtime/ThreadPool.h"
#include "model/runtime/TokenizerBridge.h"
#include "platform/TaskGroup.h"
#include "support/ExpectedKernels.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using core::AgentEvent;
using State = ModelStore::State;

// Makes setState callable from a test, so that a state such as downloading(0.427) can be set
// directly, with no download running.
class TestStore : public ModelStore {
 public:
  using ModelStore::ModelStore;
  using ModelStore::setState;
};

// A tool set that opens a review for every call and remembers the calls.
class FakeToolbox : public core::AgentToolbox {
 public:
  // Ignores the stop token and returns at once. The action in the outcome is what the reply later
  // shows as "block:[Review deposit|]".
  core::ToolOutcome run(const std::string& name, const std::string& arguments, std::stop_token) override {
    std::lock_guard lock(mutex);
    calls.emplace_back(name, arguments);
    return core::ToolOutcome(R"({"status":"review_opened"})", core::Action("Review deposit"));
  }
  // Guards calls while a reply runs. The test reads calls without it, which holds only because
  // reply() has waited for the stream by then.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> calls;
};

// Flattens an event so that whole replies compare with ==. The prefix keeps the kinds apart: the
// same words give "text:x" as a Text event and "block:x" as a text block. A kind without a branch
// becomes "other", so it shows up as a mismatch and not as a compile error.
std::string describe(const AgentEvent& event) {
  return std::visit(
      [](const auto& kind) -> std::string {
        using Kind = std::decay_t<decltype(kind)>;
        // The chain has to be if constexpr: each branch reads members that only its own kind has,
        // and a plain if would not compile for the other kinds.
        if constexpr (std::is_same_v<Kind, AgentEvent::Status>)
          return "status:" + kind.text;
        else if constexpr (std::is_same_v<Kind, AgentEvent::Steps>)
          return "steps:" + std::to_string(kind.count);
        else if constexpr (std::is_same_v<Kind, AgentEvent::Text>)
          return "text:" + kind.text;
        else if constexpr (std::is_same_v<Kind, AgentEvent::Actions>) {
          // Titles only, in order: actions A and B give "actions:[A][B]".
          std::string titles;
          for (const auto& a : kind.actions) titles += "[" + a.title + "]";
          return "actions:" + titles;
        } else if constexpr (std::is_same_v<Kind, AgentEvent::Block>) {
          if (const auto* text = std::get_if<core::TextBlock>(&kind.block)) return "block:" + text->value;
          if (const auto* actions = std::get_if<core::ActionsBlock>(&kind.block)) {
            std::string titles;
            // An absent ask leaves nothing after the bar, as in "[Review deposit|]", while a
            // present one gives "[Continue|Continue]". An absent ask and an empty one therefore
            // look the same here.
            for (const auto& a : actions->value) titles += "[" + a.title + "|" + a.ask.value_or("") + "]";
            return "block:" + titles;
          }
          return "block:card";
        } else
          return "other";
      },
      event.payload());
}

// Member order matters, because members are destroyed in reverse: the streams in tasks go first,
// then the executor, the factory, and the pool the factory was built on. Stores and agents are
// locals of the tests, so they are gone before any of these.
class LocalAgentTest : public ::testing::Test {
 protected:
  // The id and the display name come from the catalog, so the expected texts follow it when a
  // model is renamed.
  void SetUp() override {
    id = ModelCatalog::fullID();
    name = ModelCatalog::spec(id).name;
  }

  // Must stay the folder given to the store in makeStore plus the model id, or the store would
  // look elsewhere for the files written here.
  fs::path modelFolder() const { return home.dataHome() / "Brisel" / "Models" / id; }

  // The selected model on disk and marked ready, or left out.
  std::unique_ptr<TestStore> makeStore(bool ready, bool broken = false) {
    // The broken flag has an effect only together with ready; without ready no folder is written.
    if (ready) {
      test::writeModelFolder(modelFolder());
      // Only the config is emptied. The ready marker is still written below, so the store counts
      // the model as ready and the failure appears when it is loaded.
      if (broken) std::ofstream(modelFolder() / "config.json", std::ios::trunc) << "{}";
      // The marker of the selected model's pin, as a finished download writes it.
      std::ofstream(modelFolder() / ModelStore::readyMarker)
          << ModelStore::readyMarkerText(ModelStore::fileSet(*ModelCatalog::spec(id).pin()));
    }
    // Built after the folder is complete, so that whatever the store reads from disk already
    // includes the marker.
    auto store =
        std::make_unique<TestStore>(executor, parts.dependencies(), home.dataHome() / "Brisel" / "Models");
    // The files were written for this id, so the tests mean something only if the store has
    // selected the same one.
    EXPECT_EQ(store->selectedID().get(), id);
    return store;
  }

  // Runs one reply to its end, draining the main executor meanwhile. With `cancelAt`, the consumer
  // ends the stream at the first event it accepts.
  std::vector<std::string> reply(core::Agent& agent, const std::string& prompt,
                                 std::function<bool(const std::string&)> cancelAt = {}) {
    std::mutex mutex;
    std::vector<std::string> events;
    // The callback only raises this flag and the loop below does the cancelling, since an event
    // may arrive before startReply has returned and stream has a value. More events can follow the
    // accepted one before the cancel takes effect.
    std::atomic<bool> cancel = false;
    // The callback refers to locals of this function, so the function must not return before the
    // stream has ended; wait() below sees to that.
    auto stream = agent.startReply(tasks, prompt, [&](const AgentEvent& event) {
      std::lock_guard lock(mutex);
      events.push_back(describe(event));
      if (cancelAt && cancelAt(events.back())) cancel = true;
    });
    // An emulated processor takes minutes over a reply of the whole length limit.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(runtime::test::underEmulation() ? 900 : 120);
    // Jobs queued on the manual executor run only when drained here, so blocking on the stream
    // alone could leave a reply waiting for them. The wait for a job is capped at 5 ms so that the
    // cancel flag and the end of the stream are noticed soon.
    while (!stream.finished() && std::chrono::steady_clock::now() < deadline) {
      executor.drain();
      // Reading and clearing in one step means that one accepted event leads to one cancel call.
      if (cancel.exchange(false)) stream.cancel();
      executor.waitForJob(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(stream.finished());
    stream.wait();
    std::lock_guard lock(mutex);
    return events;
  }

  brisel::test::TempHome home;
  test::FixedMemory memory{16 * test::GiB};
  // While this variable is set the hybrid agent loads nothing on its own;
  // HybridWarmsUpOutsideATestRunner removes it to see the opposite.
  test::ScopedEnv testRunner{"XCTestConfigurationFilePath", "1"};
  test::StoreParts parts;
  runtime::ThreadPool pool{runtime::ThreadPool::configuredThreadCount()};
  runtime::ModelFactory factory{pool};
  support::ManualExecutor executor;
  platform::TaskGroup tasks;  // the replies' streams
  std::string id;
  std::string name;
};

// Matches a whole event, not a part of one.
bool contains(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

// Comparing the whole list also proves that no status or steps event comes before the notice.
TEST_F(LocalAgentTest, WithoutAReadyModelOnlyTheNotice) {
  auto store = makeStore(false);
  LocalAgent agent(*store, factory);
  EXPECT_EQ(reply(agent, "hello"),
            std::vector<std::string>{"text:The on-device model isn't downloaded yet."});
  EXPECT_FALSE(agent.engine().hasModel());
}

// A failed load is not thrown at the consumer: it ends the reply with an ordinary text, after the
// waking status. The count of replies in progress must return to zero on this path too.
TEST_F(LocalAgentTest, AModelThatFailsToLoad) {
  auto store = makeStore(true, /*broken=*/true);
  LocalAgent agent(*store, factory);
  const std::vector<std::string> expected = {
      "status:Waking up " + name + "…",
      "steps:0",
      "text:The model couldn't start. Close some apps and ask again. If it keeps failing, download it again "
      "in "
      "Settings, Models.",
  };
  EXPECT_EQ(reply(agent, "hello"), expected);
  EXPECT_EQ(agent.engine().repliesInProgress(), 0);
}

// A whole reply on the device: load, the tool loop with a tool set, the closing notices; then a
// second reply on the loaded model.
TEST_F(LocalAgentTest, RepliesThroughTheToolLoop) {
  auto store = makeStore(true);
  auto toolbox = std::make_shared<FakeToolbox>();
  // The stats callback may run on another thread than the test, so the list has a lock of its own.
  std::mutex statsMutex;
  std::vector<GenerationStats> stats;
  LocalAgent agent(*store, factory, toolbox, [&](const GenerationStats& s) {
    std::lock_guard lock(statsMutex);
    stats.push_back(s);
  });

  // The model's output is random, so the single prepare_deposit call expected below cannot depend
  // on the model writing it.
  const auto first = reply(agent, "deposit 100 usdc into aave");
  // The reply ran on the best kernel set of this processor (the runs on emulated processors name
  // the one they expect).
  runtime::test::expectTheKernelsInUse();
  // An assertion and not an expectation, because the next lines index into the list.
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0], "status:Waking up " + name + "…");
  EXPECT_EQ(first[1], "status:Thinking…");
  EXPECT_TRUE(
      std::any_of(first.begin(), first.end(), [](const std::string& e) { return e.rfind("text:", 0) == 0; }));
  ASSERT_EQ(toolbox->calls.size(), 1u) << "the loop routes the deposit to its tool";
  EXPECT_EQ(toolbox->calls[0].first, "prepare_deposit");
  // Looks only for the amount, so the exact form of the arguments is left open.
  EXPECT_NE(toolbox->calls[0].second.find("100"), std::string::npos);
  EXPECT_TRUE(contains(first, "block:[Review deposit|]"));
  // The random model never stops on its own: the reply ends at the length limit.
  ASSERT_GE(first.size(), 2u);
  // The order is fixed: the notice comes second to last and the Continue button closes the reply.
  EXPECT_EQ(first[first.size() - 2], "block:That reply hit the length limit.");
  EXPECT_EQ(first.back(), "block:[Continue|Continue]");
  {
    std::lock_guard lock(statsMutex);
    ASSERT_FALSE(stats.empty());
    // This reply had to load the model, so its first stats carry a load time.
    EXPECT_TRUE(stats.front().loadTime.has_value());
    EXPECT_EQ(stats.front().tokens, 1024);
    EXPECT_GT(stats.front().timeToFirstToken, 0);
    stats.clear();
  }

  // Set between the replies, so that only the second one sees a hot device and changes its status
  // text.
  agent.setThermalSource([] { return LocalAgent::ThermalState::serious; });
  // Cancelling at the first text spares a second run of 1024 tokens and gives the cancelled reply
  // that the checks below need.
  const auto second =
      reply(agent, "and what about bitcoin?", [](const std::string& e) { return e.rfind("text:", 0) == 0; });
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[0], "status:Thinking, slower while this device is hot…") << "no waking up the second time";
  EXPECT_FALSE(contains(second, "block:That reply hit the length limit."))
      << "a cancelled reply has no closing notice";
  EXPECT_FALSE(contains(second, "block:[Continue|Continue]"));
  // Both replies have been counted out, and the cut of the first one has not leaked past its end.
  EXPECT_EQ(agent.engine().repliesInProgress(), 0);
  EXPECT_FALSE(agent.engine().lastCut());
}

TEST_F(LocalAgentTest, ContextChangesWaitForANewConversation) {
  auto store = makeStore(true);
  LocalAgent agent(*store, factory);
  agent.setContext("Ana", {"Prefers euros."});
  EXPECT_NE(agent.chat().system().find("The user wants to be called Ana."), std::string::npos)
      << "an empty conversation takes it at once";
  EXPECT_FALSE(agent.engine().hasModel()) << "a context change never loads";

  // This reply does two jobs: it starts a conversation, which holds back the next context, and it
  // loads the model, which the prefill further down needs.
  reply(agent, "hello", [](const std::string& e) { return e.rfind("text:", 0) == 0; });
  const auto cached = agent.engine().cacheState().tokens;
  agent.setContext("Bo", {});
  // Without this wait the cache could look unchanged merely because a prefill had not run yet.
  agent.waitForBackgroundWork();
  EXPECT_EQ(agent.chat().system().find("Bo."), std::string::npos) << "not during a conversation";
  EXPECT_EQ(agent.engine().cacheState().tokens, cached) << "and no prefill";
  // Emptying the conversation is what lets the held-back "Bo" context into the system prompt.
  agent.reset();
  EXPECT_NE(agent.chat().system().find("The user wants to be called Bo."), std::string::npos);

  // On an empty conversation with the model loaded, the new system prompt is prefilled, rendered as
  // every reply's prompt begins (with this platform's approval word), so that the cache matches it.
  agent.setContext("Cy", {});
  agent.waitForBackgroundWork();
  const auto rendered = agent.chat().systemTurn();
  // rfind with position 0 can match only at the start, so this is a "begins with" test.
  EXPECT_EQ(agent.chat().prompt(true).rfind(rendered, 0), 0u);
  EXPECT_EQ(rendered.find("Face ID"), std::string::npos);
  // Encodes the text with a separately loaded tokenizer, so the expected tokens do not come from
  // the engine under test.
  const auto expected =
      runtime::TransformersTokenizerLoader{}.load(test::qwenTokenizerFolder()).encode(rendered, false);
  const auto state = agent.engine().cacheState();
  ASSERT_EQ(state.tokens.size(), expected.size()) << "one token generated, not yet in the cache";
  EXPECT_EQ(state.tokens, expected);
}

// An interruption during a reply stops it and closes it with its own notice, ahead of the
// length-limit notice.
TEST_F(LocalAgentTest, InterruptionNotices) {
  auto store = makeStore(true);
  LocalAgent agent(*store, factory);
  struct Case {
    LocalEngine::Interruption interruption;
    std::string notice;
    bool staysLoaded;
  };
  // Both cases share one agent: the second reply starts on the model that the first left loaded,
  // and ends with it unloaded.
  const Case cases[] = {
      {LocalEngine::Interruption::background, "block:Stopped because Brisel left the screen. Ask again.",
       true},
      {LocalEngine::Interruption::memory,
       "block:Stopped because this device ran low on memory. The model was unloaded. Ask again to wake it.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    // The interruption comes from a thread of its own so that the event callback returns at once
    // and the reply is not held up by the work of interrupt().
    std::thread interrupter;
    std::once_flag once;
    std::vector<std::string> events;
    std::mutex mutex;
    auto stream = agent.startReply(tasks, "hello", [&](const AgentEvent& event) {
      std::lock_guard lock(mutex);
      events.push_back(describe(event));
      // Only the first text may start the thread. Assigning to a std::thread that is still
      // joinable ends the process, and later text events would do just that.
      if (event.getIf<AgentEvent::Text>())
        std::call_once(once,
                       [&] { interrupter = std::thread([&] { agent.engine().interrupt(c.interruption); }); });
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stream.finished() && std::chrono::steady_clock::now() < deadline) {
      executor.drain();
      executor.waitForJob(std::chrono::milliseconds(5));
    }
    stream.wait();
    // Joined after the stream has ended, when no callback can assign the thread any more, and
    // before the assertions, which may leave the function while it is still joinable. If no text
    // ever came there is nothing to join.
    if (interrupter.joinable()) interrupter.join();
    std::lock_guard lock(mutex);
    ASSERT_FALSE(events.empty());
    // The notice must be the very last event, which also rules out a Continue button after it.
    EXPECT_EQ(events.back(), c.notice);
    EXPECT_FALSE(contains(events, "block:That reply hit the length limit."));
    EXPECT_EQ(agent.engine().hasModel(), c.staysLoaded);
  }
}

TEST(GenerationStatsText, Description) {
  struct Case {
    GenerationStats stats;
    std::string text;
  };
  // Times get two decimals and the rate one, so 2.5 becomes "2.50s" and 41.27 becomes "41.3".
  // Without a load time the "load" part is left out entirely.
  const Case cases[] = {
      {{2.5, 0.31, 812, 95, 41.27},
       "load 2.50s, first token 0.31s, 812 prompt tokens, 95 tokens at 41.3 tok/s"},
      {{std::nullopt, 0, 12, 0, 0}, "first token 0.00s, 12 prompt tokens, 0 tokens at 0.0 tok/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stats.description(), c.text);
}

// ---- The hybrid agent ----

TEST_F(LocalAgentTest, HybridNoticesFollowTheStore) {
  auto store = makeStore(false);
  std::vector<std::string> downloads;
  // The callback only records the requested id, so no download runs and the state stays as each
  // case sets it.
  HybridAgent agent(*store, factory, [&](const std::string& model) { downloads.push_back(model); });
  const auto spec = ModelCatalog::spec(id);
  const std::string size = core::byteCountText(std::uint64_t(spec.approxBytes));
  const std::string title = HybridAgent::downloadTitle(spec);
  EXPECT_EQ(title, "Download " + spec.name);
  const std::vector<std::string> offer = {
      "text:To answer that here on your device I need " + name + ", a " + size +
          " download. After that it runs fully offline and nothing you type leaves this device.",
      "actions:[" + title + "]",
  };
  // Only the exact title counts as pressing the button; this variant must be answered like any
  // other question. The cast to unsigned char matters because std::tolower is undefined for
  // negative values.
  std::string lowerTitle = title;
  std::transform(lowerTitle.begin(), lowerTitle.end(), lowerTitle.begin(),
                 [](unsigned char c) { return std::tolower(c); });

  struct Case {
    std::string name;
    State state;
    std::string prompt;
    std::vector<std::string> events;
    bool downloads;
  };
  // The percentage is cut off, not rounded: 0.427 shows as 42%, where rounding would give 43%.
  const Case cases[] = {
      {"not downloaded", State::notDownloaded(), "what is ether worth?", offer, false},
      // A failed download is offered like one never made (Home and Settings say why it stopped).
      {"failed download", State::failed("No internet connection."), "hi", offer, false},
      {"the offer's button starts a failed download again",
       State::failed("No internet connection."),
       HybridAgent::downloadTitle(spec),
       {"text:Downloading " + name + " (" + size +
        "). It keeps going while you use the app, and once it's here I answer "
        "right on this device, even offline."},
       true},
      {"downloading",
       State::downloading(0.427),
       "hi",
       {"text:" + name + " is still downloading (42%). Ask me again when it's done."},
       false},
      {"verifying",
       State::verifying(),
       "hi",
       {"text:" + name + " is downloaded and I'm checking the files. One moment."},
       false},
      {"the title starts the download",
       State::notDownloaded(),
       title,
       {"text:Downloading " + name + " (" + size +
        "). It keeps going while you use the app, and once it's here I answer "
        "right on this device, even offline."},
       true},
      {"the title in lower case is a question", State::notDownloaded(), lowerTitle, offer, false},
      {"the title with more words is a question", State::notDownloaded(), title + " please", offer, false},
  };
  // One agent serves all the cases, so its answer has to follow the store's state at the time of
  // the reply and not the state it was built with.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    downloads.clear();
    store->setState(id, c.state);
    EXPECT_EQ(reply(agent, c.prompt), c.events);
    // Checks both directions: the callback ran exactly once with this id, or not at all.
    EXPECT_EQ(downloads, c.downloads ? std::vector<std::string>{id} : std::vector<std::string>{});
  }
}

TEST_F(LocalAgentTest, HybridWithAReadyModelForwardsTheLocalReply) {
  auto store = makeStore(true);
  HybridAgent agent(*store, factory);
  // Lets any work begun by the constructor finish first, so that finding no model is not just a
  // matter of looking too early.
  agent.local().waitForBackgroundWork();
  EXPECT_FALSE(agent.local().engine().hasModel()) << "nothing loads under a test runner";
  const auto events = reply(agent, "hello", [](const std::string& e) { return e.rfind("text:", 0) == 0; });
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "status:Waking up " + name + "…");
  EXPECT_EQ(events[1], "status:Thinking…");
  EXPECT_EQ(events.back().rfind("text:", 0), 0u) << "the model's text comes through";
}

TEST_F(LocalAgentTest, HybridWarmsUpOutsideATestRunner) {
  auto store = makeStore(true);
  // Must come before the agent is built, because the warm-up starts without any reply being asked
  // for.
  test::ScopedEnv app("XCTestConfigurationFilePath", std::nullopt);
  HybridAgent agent(*store, factory);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Nothing but this loop drains the executor during the warm-up. It ends at the first cached
  // tokens, or after 60 seconds if none appear.
  while (agent.local().engine().cacheState().tokens.empty() && std::chrono::steady_clock::now() < deadline) {
    executor.drain();
    executor.waitForJob(std::chrono::milliseconds(5));
  }
  agent.local().waitForBackgroundWork();
  EXPECT_EQ(agent.local().engine().loadedID(), id);
  EXPECT_FALSE(agent.local().engine().cacheState().tokens.empty()) << "the system prompt is prefilled";
  const auto events = reply(agent, "hello", [](const std::string& e) { return e.rfind("text:", 0) == 0; });
  ASSERT_FALSE(events.empty());
  // The same first prompt starts with a waking status in the test above; here the load is already
  // done.
  EXPECT_EQ(events[0], "status:Thinking…") << "already awake";
}

}  // namespace
}  // namespace brisel::model
