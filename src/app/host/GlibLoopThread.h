#pragma once

#include <functional>
#include <mutex>
#include <thread>

// GLib's own spelling, so that this header needs none of GLib's (whose "signals" field clashes with Qt).
using GMainContext = struct _GMainContext;
using GMainLoop = struct _GMainLoop;

namespace brisel::app {

// Runs a GLib main context on a thread of its own until destroyed, so that what is attached to the
// context (bus signals, sources) is served off the main thread. `before` and `after` run on that
// thread around the loop, with the context as the thread's default. Quitting goes through the
// context's own queue: a quit asked before the thread reaches its loop still ends it, where quitting
// the loop directly would be lost and leave the join waiting forever.
class GlibLoopThread {
 public:
  struct Hooks {
    std::function<void()> before;
    std::function<void()> after;
  };

  explicit GlibLoopThread(GMainContext* context, Hooks hooks = {});
  ~GlibLoopThread();  // quits and joins
  GlibLoopThread(const GlibLoopThread&) = delete;
  GlibLoopThread& operator=(const GlibLoopThread&) = delete;

  // Asks the loop to end without waiting for it. Safe from any thread, at any time, more than once.
  void quit();

 private:
  GMainContext* context_;
  GMainLoop* loop_;
  std::once_flag quitting_;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace brisel::app
