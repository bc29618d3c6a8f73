#pragma once

// How a stream of events flows from a producer to a consumer across the program (agent replies,
// generated text, tool progress):
//  - a producer is a plain function that hands each event to a sink, on its own thread, in order,
//    and honours a std::stop_token: it returns promptly once stop is requested;
//  - a consumer that must not block runs the producer through EventStream, which gives it a thread
//    of its own in a task group that the consumer owns; ending the stream (cancel() or destruction)
//    stops the producer, and once cancel() has returned the sink is never called again. A sink must therefore never wait for the consumer's
//    thread (post to it instead).
// Waits inside producers go through waitFor(), so a cancelled producer never sleeps on.

#include "platform/Log.h"
#include "platform/TaskGroup.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace brisel::core {

template <class Event>
using EventSink = std::function<void(const Event&)>;

// Sleeps for `duration` unless `stop` is requested first. True when the whole time passed.
template <class Rep, class Period>
bool waitFor(std::stop_token stop, std::chrono::duration<Rep, Period> duration) {
  if (stop.stop_requested()) return false;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

// A stop source that also stops when a parent token does: a producer that drives a nested stream
// (a model's output inside an agent's reply) can end the inner one early on its own while still
// following the consumer's cancel.
class LinkedStopSource {
 public:
  explicit LinkedStopSource(std::stop_token parent)
      : link_(std::move(parent), [source = source_]() mutable { source.request_stop(); }) {}
  LinkedStopSource(const LinkedStopSource&) = delete;
  LinkedStopSource& operator=(const LinkedStopSource&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  void requestStop() { source_.request_stop(); }
  bool stopRequested() const { return source_.stop_requested(); }

 private:
  std::stop_source source_;
  std::stop_callback<std::function<void()>> link_;
};

// Runs one producer on a thread of `tasks` and hands its events to a sink on that thread. The group
// owns the thread: a stream ended from another thread joins it; a stream dropped from inside its
// own sink or onFinish (on the producer's thread, which cannot join itself) leaves the joining to the
// group, which does it as soon as another task starts or at the latest when it goes away. So the
// group must outlive every stream started on it.
template <class Event>
class EventStream {
 public:
  using Producer = std::function<void(const EventSink<Event>& sink, std::stop_token stop)>;

  EventStream() = default;

  // Starts `producer` at once. `sink` receives every event in order on the producer's thread;
  // `onFinish`, when given, is called there after the producer has returned, unless the stream was
  // cancelled first. A producer that throws is logged and ends the stream like a return. Stopping
  // the group stops the producer as a cancel would.
  EventStream(platform::TaskGroup& tasks, Producer producer, EventSink<Event> sink,
              std::function<void()> onFinish = {})
      : tasks_(&tasks), state_(std::make_shared<State>()) {
    struct Job {
      Producer producer;
      EventSink<Event> sink;
      std::function<void()> onFinish;
    };
    auto job = std::make_shared<Job>(Job{std::move(producer), std::move(sink), std::move(onFinish)});
    const auto started = tasks.spawn([state = state_, job = std::move(job)](std::stop_token group) mutable {
      const std::stop_callback follow(group, [&state] { state->stop.request_stop(); });
      const std::stop_token stop = state->stop.get_token();
      const EventSink<Event> gated = [&](const Event& event) {
        std::lock_guard lock(state->gate);
        if (!stop.stop_requested()) job->sink(event);
      };
      try {
        job->producer(gated, stop);
      } catch (const std::exception& e) {
        platform::Log("agent").error(std::string("A stream's producer failed: ") + e.what());
      } catch (...) {
        platform::Log("agent").error("A stream's producer failed.");
      }
      {
        std::lock_guard lock(state->gate);
        if (job->onFinish && !stop.stop_requested()) job->onFinish();
      }
      // What the producer, sink and onFinish hold goes here, on this thread, before the stream
      // counts as finished: a consumer that saw it finish may free what they point to.
      job.reset();
      state->finished = true;
    });
    id_ = started.id;
    thread_ = started.thread;
  }

  EventStream(EventStream&& other) noexcept { *this = std::move(other); }
  EventStream& operator=(EventStream&& other) noexcept {
    if (this != &other) {
      end();
      tasks_ = std::exchange(other.tasks_, nullptr);
      state_ = std::move(other.state_);
      id_ = std::exchange(other.id_, 0);
      thread_ = std::exchange(other.thread_, std::thread::id());
    }
    return *this;
  }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Cancels and joins the producer's thread; from inside the stream's own sink or onFinish it only
  // cancels, and the group joins the thread later.
  ~EventStream() { end(); }

  // The consumer ends the stream: the producer is asked to stop and whatever it sends afterwards is
  // dropped. Returns without waiting for the producer, but only after any sink call in progress on
  // another thread has returned. Safe to call from inside the sink.
  void cancel() {
    if (!state_) return;
    state_->stop.request_stop();
    if (std::this_thread::get_id() != thread_) {
      std::lock_guard lock(state_->gate);  // waits out a sink call in progress
    }
  }

  // Blocks until the producer has returned (and onFinish has run); returns at once on the stream's
  // own thread.
  void wait() {
    if (tasks_ && std::this_thread::get_id() != thread_) tasks_->join(id_);
  }

  bool finished() const { return !state_ || state_->finished; }

 private:
  struct State {
    std::stop_source stop;
    std::mutex gate;  // held around every sink call, so cancel() can wait one out
    std::atomic<bool> finished = false;
  };

  void end() {
    cancel();
    wait();
    tasks_ = nullptr;
    state_.reset();
  }

  platform::TaskGroup* tasks_ = nullptr;
  std::shared_ptr<State> state_;
  std::uint64_t id_ = 0;
  std::thread::id thread_;
};

}  // namespace brisel::core
