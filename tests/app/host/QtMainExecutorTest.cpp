#include "app/host/QtMainExecutor.h"
#include "platform/MainActor.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace brisel::app {
namespace {

// A job that keeps a promise, as a worker waiting for the main thread hands over: it either runs
// (and answers) or is dropped (and the promise breaks). Either way the waiter is released.
struct Waiter {
  std::shared_ptr<std::promise<std::thread::id>> promise = std::make_shared<std::promise<std::thread::id>>();
  std::future<std::thread::id> answer = promise->get_future();

  // Only the job holds the promise, so dropping the job breaks it. Call once.
  platform::MainExecutor::Job job() {
    return [promise = std::move(promise)] { promise->set_value(std::this_thread::get_id()); };
  }
  bool dropped() {
    if (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    try {
      answer.get();
      return false;
    } catch (const std::future_error& error) {
      return error.code() == std::future_errc::broken_promise;
    }
  }
};

TEST(QtMainExecutor, RunsJobsFromAnyThreadOnTheLoopInOrder) {
  QObject context;
  QtMainExecutor main(context);
  QEventLoop loop;
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      main.post([&, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
        if (i == 99) loop.quit();
      });
    }
  });
  loop.exec();
  worker.join();
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  for (const auto& thread : threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// However the executor stops, a job still queued and a job posted later are both dropped unrun, so
// neither leaves its waiter waiting through exit.
TEST(QtMainExecutor, OnceStoppedDropsQueuedAndLaterJobs) {
  struct Case {
    const char* how;
    std::function<void(QtMainExecutor&, std::unique_ptr<QObject>&)> stop;
  };
  const std::vector<Case> cases = {
      {"closed", [](QtMainExecutor& main, std::unique_ptr<QObject>&) { main.close(); }},
      {"context destroyed", [](QtMainExecutor&, std::unique_ptr<QObject>& context) { context.reset(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto context = std::make_unique<QObject>();
    QtMainExecutor main(*context);
    Waiter queued, later;
    main.post(queued.job());
    c.stop(main, context);
    EXPECT_TRUE(queued.dropped());
    main.post(later.job());
    EXPECT_TRUE(later.dropped());
    QCoreApplication::processEvents();  // the queued call finds nothing to run
  }
}

// The application's loop ending stops the executor: the application runs no queued call after
// aboutToQuit, so a job queued then, or posted after, would otherwise wait forever.
TEST(QtMainExecutor, TheApplicationQuittingStopsIt) {
  auto* application = QCoreApplication::instance();
  std::optional<QtMainExecutor> main;
  Waiter queuedAtQuit, postedAfterQuit, ran;
  // Connected before the executor's own handler: this job is queued when the loop ends.
  const auto before =
      QObject::connect(application, &QCoreApplication::aboutToQuit, [&] { main->post(queuedAtQuit.job()); });
  main.emplace(*application);
  const auto after = QObject::connect(application, &QCoreApplication::aboutToQuit,
                                      [&] { main->post(postedAfterQuit.job()); });
  main->post(ran.job());
  main->post([] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  QObject::disconnect(before);
  QObject::disconnect(after);
  EXPECT_EQ(ran.answer.get(), std::this_thread::get_id());
  EXPECT_TRUE(queuedAtQuit.dropped());
  EXPECT_TRUE(postedAfterQuit.dropped());
}

// A worker waiting for the main thread is released when the executor stops, and learns that its job
// never ran.
TEST(QtMainExecutor, AWorkerWaitingOnTheMainThreadIsReleasedWhenItStops) {
  // Tells the test when the worker's job is queued, so that it stops the executor only then.
  class Watched : public platform::MainExecutor {
   public:
    explicit Watched(MainExecutor& inner) : inner_(inner) {}
    void post(Job job) override {
      inner_.post(std::move(job));
      {
        std::lock_guard lock(mutex_);
        posted_ = true;
      }
      changed_.notify_all();
    }
    void waitForPost() {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return posted_; });
    }

   private:
    MainExecutor& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool posted_ = false;
  };
  QObject context;
  QtMainExecutor main(context);
  Watched watched(main);
  std::optional<std::optional<int>> answer;
  std::thread worker([&] {
    answer = platform::onMain(
        watched, [] { return 7; }, std::stop_token{});
  });
  watched.waitForPost();
  main.close();
  worker.join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::nullopt);
}

}  // namespace
}  // namespace brisel::app
