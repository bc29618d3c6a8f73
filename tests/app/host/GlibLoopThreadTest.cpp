#include "app/host/GlibLoopThread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brisel::app {
namespace {

// A one-shot signal between threads.
class Latch {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Quitting before the thread reaches its loop must still end it: a quit that only flips the loop's
// running flag is undone when the loop starts, and the join then waits forever.
TEST(GlibLoopThread, AQuitAskedBeforeTheLoopRunsStillEndsIt) {
  GMainContext* context = g_main_context_new();
  Latch quitAsked;
  bool ended = false;
  {
    GlibLoopThread thread(context, {[&] { quitAsked.wait(); }, [&] { ended = true; }});
    thread.quit();
    quitAsked.open();
  }  // joins
  EXPECT_TRUE(ended);
  g_main_context_unref(context);
}

// What is attached to the context is served on the thread, with the context as its default (where
// bus callbacks land), until the thread is destroyed mid-loop.
TEST(GlibLoopThread, ServesItsContextOnItsThreadUntilDestroyed) {
  GMainContext* context = g_main_context_new();
  struct Seen {
    GMainContext* context;
    Latch ran;
    std::thread::id thread;
    GMainContext* threadDefault = nullptr;
  } seen{context, {}, {}};
  std::thread::id loopThread;
  {
    GlibLoopThread thread(context, {[&] { loopThread = std::this_thread::get_id(); }, {}});
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        +[](gpointer data) -> gboolean {
          auto* seen = static_cast<Seen*>(data);
          seen->thread = std::this_thread::get_id();
          seen->threadDefault = g_main_context_get_thread_default();
          seen->ran.open();
          return G_SOURCE_REMOVE;
        },
        &seen, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
    seen.ran.wait();
  }
  EXPECT_EQ(seen.thread, loopThread);
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  EXPECT_EQ(seen.threadDefault, context);
  g_main_context_unref(context);
}

}  // namespace
}  // namespace brisel::app
