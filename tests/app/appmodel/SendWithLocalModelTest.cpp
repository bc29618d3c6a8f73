// The send pipeline over the real on-device agent and a tiny random model: the reply streams into
// the thread, and stopping it settles, commits and saves what came so far.

#include "app/AppModelFixture.h"
#include "model/engine/LocalAgent.h"
#include "model/runtime/ThreadPool.h"

#include "model/LocalModelFolder.h"
#include "model/ModelTestSupport.h"

namespace brisel::app::test {
namespace {

using namespace std::chrono_literals;

class SendWithLocalModel : public AppModelTest {
 protected:
  // The model folder and its ready marker go to disk before the store is built over the same
  // directory. The marker's text is derived from the file set of the catalog's pinned spec, so
  // both must come from the same model id.
  void SetUp() override {
    const auto id = model::ModelCatalog::fullID();
    const auto folder = home.dataHome() / "Brisel" / "Models" / id;
    model::test::writeModelFolder(folder);
    std::ofstream(folder / model::ModelStore::readyMarker) << model::ModelStore::readyMarkerText(
        model::ModelStore::fileSet(*model::ModelCatalog::spec(id).pin()));
    store = std::make_unique<model::ModelStore>(main, parts.dependencies(),
                                                home.dataHome() / "Brisel" / "Models");
    local = std::make_shared<model::LocalAgent>(*store, factory);
  }
  // Lets go of the fixture's agent while the store, factory and pool passed to its construction
  // still exist. Their declaration order keeps the same rule, since members are destroyed in
  // reverse.
  void TearDown() override { local.reset(); }

  // Runs the main queue on the test's own thread until the condition holds. The condition is
  // tested before the deadline, so work finished by the last drain still counts; after 120 seconds
  // the result is false and the caller's assertion fails.
  template <class Condition>
  bool pump(Condition done) {
    main.drain();
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      main.waitForJob(50ms);
      main.drain();
    }
    return true;
  }

  model::test::FixedMemory fixedMemory{16 * model::test::GiB};
  model::test::ScopedEnv testRunner{"XCTestConfigurationFilePath", "1"};
  model::test::StoreParts parts;
  runtime::ThreadPool pool{runtime::ThreadPool::configuredThreadCount()};
  runtime::ModelFactory factory{pool};
  std::unique_ptr<model::ModelStore> store;
  std::shared_ptr<model::LocalAgent> local;
};

TEST_F(SendWithLocalModel, TheReplyStreamsAndStops) {
  auto s = services();
  s.agent = local;
  auto appModel = std::make_unique<AppModel>(std::move(s));
  appModel->send("hello");
  // Text may arrive in the message itself or in its text blocks, so both are joined. The wait ends
  // at the first non-empty text, while the reply is still being written.
  ASSERT_TRUE(pump([&] {
    const auto& reply = appModel->messages().back();
    std::string words = reply.text;
    for (const auto& b : reply.blocks) {
      if (const auto* t = std::get_if<core::TextBlock>(&b)) words += t->value;
    }
    return !words.empty();
  }));
  EXPECT_TRUE(appModel->busy());

  // No pump follows the stop, so the model must already be idle and the reply marked done when the
  // call returns.
  appModel->stop();
  EXPECT_FALSE(appModel->busy());
  EXPECT_TRUE(appModel->messages().back().done);
  // Queued work has to run out before the saved chats are read.
  ASSERT_TRUE(pump([&] { return main.pending() == 0; }));
  const auto saved = savedChats(*appModel);
  ASSERT_EQ(saved["conversations"].size(), 1u);
  ASSERT_EQ(saved["conversations"][0]["messages"].size(), 2u);
  EXPECT_EQ(saved["conversations"][0]["messages"][0]["text"], "hello");
  EXPECT_TRUE(saved["conversations"][0]["messages"][1]["done"].get<bool>());
  EXPECT_EQ(local->engine().repliesInProgress(), 0);
}

}  // namespace
}  // namespace brisel::app::test
