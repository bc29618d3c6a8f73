/*
 * Checks agent events, the streams that carry them from a producer thread to a sink, and the
 * reading of one model turn. The stream tests hold producers with promises and shared futures, so
 * that a cancel, a drop or a stop arrives at a known moment. Waits that could hang are bounded by
 * kHang, often by running the blocking call in std::async. The turn tests feed scripted chunks
 * through readTurn(), which joins generator, call splitter and output filter under a linked stop
 * source.
 */
#include "core/agent/Agent.h"
#include "core/agent/AgentToolbox.h"
#include "core/tools/OutputFilter.h"
#include "core/tools/ToolCallStream.h"
#include "core/agent/TurnGenerator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brisel::core {
namespace {

using namespace std::chrono_literals;

// Generous bound for "the thread has ended"; never reached unless cancellation is broken.
constexpr auto kHang = 30s;

TEST(AgentEvent, StatusToolLines) {
  struct Case {
    const char* status;
    std::optional<std::string> line;
  };
  // nullopt means the status gives no tool line at all, while an empty status gives an empty line;
  // the two must stay distinct.
  const Case cases[] = {
      {"Thinking in the enclave\u2026", std::nullopt},
      {"Thinking", std::nullopt},
      {"Waking up", std::nullopt},
      {"Waking up the model\u2026", std::nullopt},
      {"Reading your balances on this computer\u2026", "Reading your balances on this computer"},
      {"Checking\u2026\u2026", "Checking\u2026"},  // only one trailing ellipsis goes
      {"Getting the BTC price", "Getting the BTC price"},
      {"Checking... prices", "Checking... prices"},
      {"thinking aloud", "thinking aloud"},  // case-sensitive
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AgentEvent::Status{c.status}.toolLine(), c.line) << c.status;
}

TEST(AgentEvent, KindsAndEquality) {
  // Listed in the order of the payload's alternatives, because the loop below expects event i to
  // hold alternative i. A new kind has to be added here at the same position.
  const std::vector<AgentEvent> events = {
      AgentEvent::status("Waking up"),   AgentEvent::steps(2),    AgentEvent::text("Hi"),
      AgentEvent::card(Card::code("x")), AgentEvent::actions({}), AgentEvent::block(TextBlock{""}),
      AgentEvent::proof(CloudProof{}),
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].payload().index(), i);
    // Compares each event with all of them, itself included, so kinds must differ from one another
    // and equal themselves.
    for (std::size_t j = 0; j < events.size(); ++j)
      EXPECT_EQ(events[i] == events[j], i == j) << i << " " << j;
  }
  // One side is "e" plus a combining accent (three UTF-8 bytes), the other the single precomposed
  // letter (two bytes). They must be equal, so a plain byte comparison of texts would fail here.
  EXPECT_EQ(AgentEvent::text("e\u0301"), AgentEvent::text("\u00e9"));
  EXPECT_NE(AgentEvent::steps(1), AgentEvent::steps(2));
  ASSERT_TRUE(events[1].getIf<AgentEvent::Steps>());
  EXPECT_EQ(events[1].getIf<AgentEvent::Steps>()->count, 2);
  EXPECT_EQ(events[1].getIf<AgentEvent::Text>(), nullptr);
}

TEST(ToolOutcome, ContentAloneHasNoAction) {
  const ToolOutcome outcome(R"({"price": "1"})");
  EXPECT_EQ(outcome.content, R"({"price": "1"})");
  EXPECT_FALSE(outcome.action);
  const ToolOutcome withButton("{}", Action("Review"));
  ASSERT_TRUE(withButton.action);
  EXPECT_EQ(withButton.action->title, "Review");
}

// Replies with a fixed list of events, keeping the default reset() and setContext().
class FixedAgent : public Agent {
 public:
  void reply(const std::string& prompt, const AgentEventSink& sink, std::stop_token stop) override {
    for (const auto& event :
         {AgentEvent::status("Thinking\u2026"), AgentEvent::text("You said: "), AgentEvent::text(prompt)}) {
      // Checked before each event, so a stop requested while the sink runs holds back the next
      // one.
      if (stop.stop_requested()) return;
      sink(event);
    }
  }
};

// Collects events from another thread.
struct Collector {
  std::mutex mutex;
  std::vector<AgentEvent> events;
  std::vector<std::thread::id> threads;
  // The returned sink points at this collector, which must therefore outlive any stream using it.
  // Event and thread id are pushed under one lock, so equal indexes belong together.
  AgentEventSink sink() {
    return [this](const AgentEvent& e) {
      std::lock_guard lock(mutex);
      events.push_back(e);
      threads.push_back(std::this_thread::get_id());
    };
  }
};

TEST(Agent, DefaultsChangeNothing) {
  FixedAgent agent;
  Collector before, after;
  agent.reply("hi", before.sink(), {});
  agent.reset();
  // The second reply must match the first even after a reset and a new context, since FixedAgent
  // overrides neither.
  agent.setContext("Ada", {"note"});
  agent.reply("hi", after.sink(), {});
  EXPECT_EQ(before.events, after.events);
  EXPECT_EQ(before.events.back(), AgentEvent::text("hi"));
}

TEST(Agent, StartReplyStreamsOnItsOwnThread) {
  FixedAgent agent;
  Collector collected;
  std::promise<std::thread::id> finished;
  platform::TaskGroup tasks;
  // The finish callback hands over the id of the thread it runs on, which is later compared with
  // the thread of each sink call and with the test's own.
  auto stream = agent.startReply(tasks, "ping", collected.sink(),
                                 [&] { finished.set_value(std::this_thread::get_id()); });
  auto done = finished.get_future();
  ASSERT_EQ(done.wait_for(kHang), std::future_status::ready);
  const auto producer = done.get();
  // The callback still runs on the producer's thread, so finished() is checked only after wait()
  // has returned.
  stream.wait();
  EXPECT_TRUE(stream.finished());
  EXPECT_EQ(collected.events,
            (std::vector<AgentEvent>{AgentEvent::status("Thinking\u2026"), AgentEvent::text("You said: "),
                                     AgentEvent::text("ping")}));
  EXPECT_NE(producer, std::this_thread::get_id());
  for (const auto& id : collected.threads) EXPECT_EQ(id, producer);
}

TEST(EventStream, CancelStopsASleepingProducerPromptly) {
  platform::TaskGroup tasks;
  std::promise<void> started;
  std::atomic<bool> sleptThrough = false;
  bool finishCalled = false;
  EventStream<int> stream(
      tasks,
      [&](const EventSink<int>& sink, std::stop_token stop) {
        sink(1);
        // Set after the first event, so the cancel below finds the producer in its one-hour wait
        // or about to enter it. waitFor() returns false when a stop cuts it short.
        started.set_value();
        sleptThrough = waitFor(stop, 1h);
        sink(2);  // sent after the cancel: dropped
      },
      [](int) {}, [&] { finishCalled = true; });
  started.get_future().wait();
  stream.cancel();
  auto joined = std::async(std::launch::async, [&] { stream.wait(); });
  ASSERT_EQ(joined.wait_for(kHang), std::future_status::ready);
  EXPECT_FALSE(sleptThrough);
  // A cancelled stream ends without its finish callback. Reading the plain bool is sound because
  // the producer has been waited for by now.
  EXPECT_FALSE(finishCalled);
  EXPECT_TRUE(stream.finished());
}

TEST(EventStream, NothingReachesTheSinkAfterCancelReturns) {
  platform::TaskGroup tasks;
  // A producer that ignores the stop token for a while still cannot get an event through.
  std::atomic<bool> cancelled = false;
  std::atomic<int> afterCancel = 0;
  std::atomic<int> received = 0;
  std::promise<void> fifth;
  EventStream<int> stream(
      tasks,
      [](const EventSink<int>& sink, std::stop_token stop) {
        int ignored = 0;
        for (int i = 0;; ++i) {
          sink(i);
          // The count is 1 at the first check that sees the stop and 1001 on return, so a thousand
          // more sends are tried after it and all must be dropped.
          if (stop.stop_requested() && ++ignored > 1000) return;
        }
      },
      [&](int i) {
        if (cancelled) ++afterCancel;
        // Exactly 5, not "at least 5": setting the promise a second time would throw inside the
        // sink.
        if (++received == 5) fifth.set_value();
        if (i < 5) std::this_thread::sleep_for(1ms);  // widen the window around the cancel
      });
  fifth.get_future().wait();
  stream.cancel();
  // Raised only after cancel() has returned, so a sink call that sees it true was let through too
  // late.
  cancelled = true;
  stream.wait();
  EXPECT_EQ(afterCancel, 0);
  EXPECT_GE(received, 5);
}

TEST(EventStream, CancelFromInsideTheSink) {
  platform::TaskGroup tasks;
  std::vector<int> seen;
  std::promise<void> ended;
  EventStream<int>* self = nullptr;
  std::promise<void> ready;
  auto readyFuture = ready.get_future().share();
  EventStream<int> stream(
      tasks,
      [&](const EventSink<int>& sink, std::stop_token stop) {
        // The producer may run before the constructor returns, when `self` is still null. It waits
        // until the pointer is set.
        readyFuture.wait();
        for (int i = 0; i < 5 && !stop.stop_requested(); ++i) sink(i);
        ended.set_value();
      },
      [&](int i) {
        seen.push_back(i);
        // Runs on the producer's own thread in the middle of a delivery, so cancel() must not wait
        // here for that delivery to end. Events 0 and 1 are seen, then the loop finds the stop and
        // leaves.
        if (i == 1) self->cancel();
      });
  self = &stream;
  ready.set_value();
  ASSERT_EQ(ended.get_future().wait_for(kHang), std::future_status::ready);
  stream.wait();
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(EventStream, AThrowingProducerStillFinishes) {
  platform::TaskGroup tasks;
  std::promise<void> finished;
  std::vector<int> seen;
  EventStream<int> stream(
      tasks,
      [](const EventSink<int>& sink, std::stop_token) {
        sink(7);
        throw std::runtime_error("model crashed");
      },
      [&](int i) { seen.push_back(i); }, [&] { finished.set_value(); });
  // The exception thrown after event 7 must stay inside the stream: it neither ends the process
  // nor suppresses the finish callback.
  ASSERT_EQ(finished.get_future().wait_for(kHang), std::future_status::ready);
  stream.wait();
  EXPECT_EQ(seen, std::vector<int>{7});
}

TEST(EventStream, DestructionCancels) {
  platform::TaskGroup tasks;
  std::promise<void> started;
  // Starts as true, so the check at the end passes only if the producer was stopped and had
  // written its result before the destructor returned.
  std::atomic<bool> sleptThrough = true;
  auto destroyed = std::async(std::launch::async, [&] {
    EventStream<int> stream(
        tasks,
        [&](const EventSink<int>&, std::stop_token stop) {
          started.set_value();
          sleptThrough = waitFor(stop, 1h);
        },
        [](int) {});
    started.get_future().wait();
  });
  ASSERT_EQ(destroyed.wait_for(kHang), std::future_status::ready);
  EXPECT_FALSE(sleptThrough);
}

// A consumer may drop the stream from inside its own onFinish (or sink): the producer's thread cannot
// join itself, so the group joins it, and nothing is left running or unjoined.
TEST(EventStream, DroppedOnItsOwnThreadIsJoinedByItsGroup) {
  platform::TaskGroup tasks;
  std::optional<EventStream<int>> stream;
  std::promise<void> go, dropped;
  auto started = go.get_future().share();
  std::vector<int> seen;
  // `go` keeps the producer back until emplace() has returned; otherwise the finish callback could
  // reset the optional while it is still being filled.
  stream.emplace(
      tasks,
      [started](const EventSink<int>& sink, std::stop_token) {
        started.wait();
        sink(1);
      },
      [&](int i) { seen.push_back(i); },
      [&] {
        stream.reset();
        // Set after the reset, so the test thread looks at the optional only once it is empty.
        dropped.set_value();
      });
  go.set_value();
  ASSERT_EQ(dropped.get_future().wait_for(kHang), std::future_status::ready);
  EXPECT_FALSE(stream);
  auto joined = std::async(std::launch::async, [&] { tasks.wait(); });
  ASSERT_EQ(joined.wait_for(kHang), std::future_status::ready);
  // Waiting also removes the joined thread from the group, so nothing is counted as left over.
  EXPECT_EQ(tasks.size(), 0u);
  EXPECT_EQ(seen, std::vector<int>{1});
}

// A stream dropped inside its sink stops its producer; the group's end joins the thread.
TEST(EventStream, DroppedInsideItsSinkStopsAndTheGroupJoinsIt) {
  std::atomic<bool> sleptThrough = true;
  std::promise<void> dropped;
  auto ended = std::async(std::launch::async, [&] {
    // Declared before the stream, so the group is destroyed after it and its destructor is what
    // joins the producer.
    platform::TaskGroup tasks;
    auto stream = std::make_unique<EventStream<int>>();
    std::promise<void> go;
    auto started = go.get_future().share();
    *stream = EventStream<int>(
        tasks,
        [&, started](const EventSink<int>& sink, std::stop_token stop) {
          started.wait();
          sink(1);
          sleptThrough = waitFor(stop, 1h);
        },
        [&](int) {
          // Destroys the stream during its own delivery. The producer then returns from sink(1)
          // and goes on to waitFor(), which must see the stop; `sleptThrough` lives outside this
          // block because it is written after the drop.
          stream.reset();
          dropped.set_value();
        });
    go.set_value();
    dropped.get_future().wait();
  });  // the group goes here, joining the producer
  ASSERT_EQ(ended.wait_for(kHang), std::future_status::ready);
  EXPECT_FALSE(sleptThrough);
}

TEST(EventStream, StoppingTheGroupEndsItsStreams) {
  platform::TaskGroup tasks;
  std::promise<void> started;
  std::atomic<bool> sleptThrough = true;
  bool finishCalled = false;
  EventStream<int> stream(
      tasks,
      [&](const EventSink<int>&, std::stop_token stop) {
        started.set_value();
        sleptThrough = waitFor(stop, 1h);
      },
      [](int) {}, [&] { finishCalled = true; });
  started.get_future().wait();
  // Stopping the group acts on the stream like a cancel: the wait is cut short and the finish
  // callback is left out.
  tasks.requestStop();
  auto joined = std::async(std::launch::async, [&] { stream.wait(); });
  ASSERT_EQ(joined.wait_for(kHang), std::future_status::ready);
  EXPECT_FALSE(sleptThrough);
  EXPECT_FALSE(finishCalled);
  EXPECT_TRUE(stream.finished());
}

TEST(EventStream, WaitForAndLinkedStops) {
  std::stop_source parent;
  // With no stop requested the full time passes, and waitFor() reports that with true.
  EXPECT_TRUE(waitFor(parent.get_token(), 1ms));
  {
    LinkedStopSource inner(parent.get_token());
    // The link runs one way: stopping the inner source leaves the parent running, while the
    // parent's stop further down reaches the inner one.
    inner.requestStop();
    EXPECT_TRUE(inner.stopRequested());
    EXPECT_FALSE(parent.stop_requested());
    EXPECT_FALSE(waitFor(inner.token(), 1h));
  }
  LinkedStopSource inner(parent.get_token());
  EXPECT_FALSE(inner.stopRequested());
  parent.request_stop();
  EXPECT_TRUE(inner.stopRequested());
  LinkedStopSource late(parent.get_token());  // a parent stopped already stops at once
  EXPECT_TRUE(late.stopRequested());
}

// Plays a fixed output in chunks, checking for stop between them, as the on-device generator does.
class ScriptedGenerator : public TurnGenerator {
 public:
  explicit ScriptedGenerator(std::vector<std::string> chunks, bool failAtEnd = false)
      : chunks_(std::move(chunks)), failAtEnd_(failAtEnd) {}
  void generate(const std::string& prompt, const EventSink<std::string>& piece,
                std::stop_token stop) override {
    prompts.push_back(prompt);
    for (const auto& chunk : chunks_) {
      if (stop.stop_requested()) return;
      // Counted before delivery, so the chunk whose delivery leads to a stop is included in the
      // total.
      ++produced;
      piece(chunk);
    }
    // Reached only when all chunks were delivered; a stopped run returns earlier and does not
    // throw.
    if (failAtEnd_) throw std::runtime_error("The model stopped unexpectedly.");
  }
  std::vector<std::string> prompts;
  int produced = 0;

 private:
  std::vector<std::string> chunks_;
  bool failAtEnd_;
};

// Reads one turn the way the tool loop does: pieces through the splitter, text through the filter,
// and the generator stopped as soon as the filter is finished.
struct TurnRead {
  std::string shown;
  std::vector<ToolCall> calls;
  std::optional<std::string> error;
};
TurnRead readTurn(TurnGenerator& generator, std::stop_token outer) {
  ToolCallStream stream({"get_price"});
  OutputFilter filter;
  TurnRead read;
  // Lets this turn be stopped on its own without stopping the caller, while a stop from the caller
  // still ends the turn.
  LinkedStopSource turn(outer);
  const auto take = [&](const std::vector<ToolCallStream::Piece>& pieces) {
    for (const auto& piece : pieces) {
      // Pieces behind the end of the turn are dropped, tool calls included, even when they came
      // out of the same chunk.
      if (filter.finished()) return;
      if (const auto* text = std::get_if<ToolCallStream::Text>(&piece)) read.shown += filter.push(text->text);
      if (const auto* call = std::get_if<ToolCallStream::Call>(&piece)) read.calls.push_back(call->call);
    }
    if (filter.finished()) turn.requestStop();
  };
  try {
    generator.generate(
        "PROMPT", [&](const std::string& chunk) { take(stream.push(chunk)); }, turn.token());
  } catch (const std::exception& e) {
    // The error is kept rather than passed on, so that what arrived before it is still read below.
    read.error = e.what();
  }
  // finish() gives up what the splitter still holds, such as a call that was never closed. A
  // finished filter means the turn had already ended, so that remainder is not wanted.
  if (!filter.finished()) take(stream.finish());
  read.shown += filter.flush();
  return read;
}

TEST(TurnGenerator, FinishedFilterStopsTheGenerator) {
  // The end marker is split over two chunks, so neither half may be shown. The fourth chunk
  // completes it, the filter finishes and the turn is stopped; the generator sees that before the
  // first "junk ", which leaves `produced` at 4.
  std::vector<std::string> chunks = {"Done", ".", "<|im_", "end|>"};
  for (int i = 0; i < 50; ++i) chunks.push_back("junk ");
  ScriptedGenerator generator(chunks);
  const TurnRead read = readTurn(generator, {});
  EXPECT_EQ(read.shown, "Done.");
  EXPECT_EQ(generator.produced, 4);
  EXPECT_EQ(generator.prompts, std::vector<std::string>{"PROMPT"});
}

TEST(TurnGenerator, OuterCancelStopsTheGenerator) {
  std::stop_source outer;
  // Stopped before the turn begins: the linked source starts out stopped, and the generator
  // returns before its first chunk.
  outer.request_stop();
  ScriptedGenerator generator({"a", "b"});
  EXPECT_EQ(readTurn(generator, outer.get_token()).shown, "");
  EXPECT_EQ(generator.produced, 0);
}

TEST(TurnGenerator, ErrorComesAfterThePieces) {
  // The call lacks its closing tag and the generator throws right after this chunk, so the call
  // can only come from finish(), after the error was caught.
  ScriptedGenerator generator(
      {"Let me check. <tool_call>{\"name\": \"get_price\", \"arguments\": {\"symbol\": \"BTC\"}}"}, true);
  const TurnRead read = readTurn(generator, {});
  EXPECT_EQ(read.shown, "Let me check. ");
  ASSERT_EQ(read.calls.size(), 1u);  // the unclosed call still runs at the end
  EXPECT_EQ(read.calls[0].argumentsJSON(), R"({"symbol": "BTC"})");
  EXPECT_EQ(read.error, "The model stopped unexpectedly.");
}

}  // namespace
}  // namespace brisel::core
