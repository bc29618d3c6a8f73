#pragma once

// How a stream of events flows from a producer to a consumer across the program (agent replies,
// generated text, tool progress):
//  - a producer is a plain function that hands each event to a sink, on its own thread, in order,
//    and honours a std::stop_token: it returns promptly once stop is requested;
//  - a consumer that must not block runs the producer through EventStream, which gives it a thread
//    of its own; ending the stream (cancel() or destruction) stops the producer, and once cancel()
//    has returned the sink is never called again. A sink must therefore never wait for the consumer's
//    thread (post to it instead).
// Waits inside producers go through waitFor(), so a cancelled producer never sleeps on.

#include "platform/Log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Runs one producer on a thread of its own and hands its events to a sink on that thread.
template <class Event>
class EventStream {
 public:
  using Producer = std::function<void(const EventSink<Event>& sink, std::stop_token stop)>;

  EventStream() = default;

  // Starts `producer` at once. `sink` receives every event in order on the producer's thread;
  // `onFinish`, when given, is called there after the producer has returned, unless the stream was
  // cancelled first. A producer that throws is logged and ends the stream like a return.
  EventStream(Producer producer, EventSink<Event> sink, std::function<void()> onFinish = {})
      : state_(std::make_shared<State>()) {
    thread_ = std::jthread([state = state_, producer = std::move(producer), sink = std::move(sink),
                            onFinish = std::move(onFinish)](std::stop_token stop) {
      const EventSink<Event> gated = [&](const Event& event) {
        std::lock_guard lock(state->gate);
        if (!stop.stop_requested()) sink(event);
      };
      try {
        producer(gated, stop);
      } catch (const std::exception& e) {
        platform::Log("agent").error(std::string("A stream's producer failed: ") + e.what());
      } catch (...) {
        platform::Log("agent").error("A stream's producer failed.");
      }
      {
        std::lock_guard lock(state->gate);
        if (onFinish && !stop.stop_requested()) onFinish();
      }
      state->finished = true;
    });
  }

  EventStream(EventStream&&) noexcept = default;
  EventStream& operator=(EventStream&& other) noexcept {
    if (this != &other) {
      cancel();
      thread_ = std::move(other.thread_);
      state_ = std::move(other.state_);
    }
    return *this;
  }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Cancels and waits for the producer's thread to end (a stream dropped from inside its own sink
  // lets the thread finish on its own instead).
  ~EventStream() {
    cancel();
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) thread_.detach();
  }

  // The consumer ends the stream: the producer is asked to stop and whatever it sends afterwards is
  // dropped. Returns without waiting for the producer, but only after any sink call in progress on
  // another thread has returned. Safe to call from inside the sink.
  void cancel() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    if (std::this_thread::get_id() != thread_.get_id()) {
      std::lock_guard lock(state_->gate);  // waits out a sink call in progress
    }
  }

  // Blocks until the producer has returned (and onFinish has run).
  void wait() {
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
  }

  bool finished() const { return !state_ || state_->finished; }

 private:
  struct State {
    std::mutex gate;  // held around every sink call, so cancel() can wait one out
    std::atomic<bool> finished = false;
  };

  std::shared_ptr<State> state_;
  std::jthread thread_;
};

}  // namespace brisel::core
