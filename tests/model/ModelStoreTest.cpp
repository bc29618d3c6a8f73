/*
 * Builds a ModelStore over a temporary home and checks what construction reads and removes, then
 * how selection, states, byte counts and observers react to calls. The constructor does real work:
 * it picks the selected model, reads ready markers and clears retired folders. A test therefore
 * lays out its files, defaults and memory size first and makes the store afterwards. A manual
 * executor shared by the fixture shows whether a call has queued work.
 */
#include "model/store/ModelStore.h"
#include "support/ManualExecutor.h"

#include "ModelTestSupport.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace brisel::model {
namespace {

namespace fs = std::filesystem;
using test::FixedMemory;
using test::GiB;
using State = ModelStore::State;

// The store with the download control's writes reachable, as the fetch would make them.
class TestStore : public ModelStore {
 public:
  using ModelStore::ModelStore;
  using ModelStore::setReceived;
  using ModelStore::setState;
  using ModelStore::setTotal;
};

// Makes the parent folders too, so a test can name a deep file in one call. The content is a bare
// "x", which is not the text readyMarkerText would give.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

class ModelStoreTest : public ::testing::Test {
 protected:
  fs::path root() const { return home.root() / "models"; }
  platform::UserDefaults& defaults() { return parts.defaults; }
  // A factory rather than a fixture member, since the store acts on disk and defaults as it is
  // constructed. The caller owns the store and drops it before parts and executor, which it refers
  // to, are destroyed.
  std::unique_ptr<TestStore> makeStore() {
    return std::make_unique<TestStore>(executor, parts.dependencies(), root());
  }

  // Must stay ahead of parts: StoreParts asks the platform paths for its defaults file and session
  // root while it is being constructed, and the temporary home has to be in effect by then.
  brisel::test::TempHome home;
  test::StoreParts parts;
  support::ManualExecutor executor;
};

// The saved id is honoured only where it fits: a saved full model on 6 GiB starts as the lite one,
// and an id outside the catalog falls back to the choice for the memory size.
TEST_F(ModelStoreTest, StartupSelection) {
  struct Case {
    std::string name;
    std::uint64_t memory;
    std::optional<std::string> saved;
    std::string selected;
  };
  const Case cases[] = {
      {"first launch, 16 GiB", 16 * GiB, std::nullopt, ModelCatalog::fullID()},
      {"first launch, 6 GiB", 6 * GiB, std::nullopt, ModelCatalog::liteID()},
      {"saved full model, 6 GiB", 6 * GiB, ModelCatalog::fullID(), ModelCatalog::liteID()},
      {"saved lite model, 16 GiB", 16 * GiB, ModelCatalog::liteID(), ModelCatalog::liteID()},
      {"saved uncatalogued id", 16 * GiB, "someone/else", ModelCatalog::fullID()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A home of its own for each case, so that a choice saved by one case cannot be read by the
    // next.
    brisel::test::TempHome caseHome;
    test::StoreParts caseParts;
    FixedMemory memory(c.memory);
    // With nothing saved the key stays absent, and the last check of the loop then expects it to
    // be absent still.
    if (c.saved) caseParts.defaults.set("brisel.model.selected", *c.saved);
    TestStore store(executor, caseParts.dependencies(), caseHome.root() / "models");
    EXPECT_EQ(store.selectedID().get(), c.selected);
    // The saved choice is not rewritten by the start-up.
    EXPECT_EQ(caseParts.defaults.string("brisel.model.selected"), c.saved);
  }
}

TEST_F(ModelStoreTest, StartupStatesFollowTheReadyMarker) {
  FixedMemory memory(16 * GiB);
  fs::create_directories(root() / ModelCatalog::liteID());
  // The marker's text is derived from the pinned file set of the lite model, so it matches the
  // catalog entry it is meant to prove complete.
  std::ofstream(root() / ModelCatalog::liteID() / ModelStore::readyMarker)
      << ModelStore::readyMarkerText(ModelStore::fileSet(*ModelCatalog::spec(ModelCatalog::liteID()).pin()));
  // Every file of the full model but the marker: still not downloaded.
  touch(root() / ModelCatalog::fullID() / "model.safetensors");
  touch(root() / ModelCatalog::fullID() / "config.json");

  const auto store = makeStore();
  EXPECT_EQ(store->state(ModelCatalog::liteID()), State::ready());
  EXPECT_EQ(store->state(ModelCatalog::fullID()), State::notDownloaded());
  EXPECT_EQ(store->states().get().size(), 2u);
  EXPECT_EQ(store->state("nobody/nothing"), State::notDownloaded());
  // readyModel answers for the selected model alone. With 16 GiB that is the full one, so the
  // finished lite model does not count until it is selected below.
  EXPECT_FALSE(store->readyModel());

  store->select(ModelCatalog::liteID());
  const auto ready = store->readyModel();
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->spec, ModelCatalog::spec(ModelCatalog::liteID()));
  EXPECT_EQ(ready->directory, store->directory(ModelCatalog::liteID()));
}

// Clean-up works on the model folder, not on its owner: the owner's folder stays behind empty.
// Unfinished files of a catalogued model survive, and the download key goes because its id is no
// longer in the catalog.
TEST_F(ModelStoreTest, StartupRemovesRetiredModelsAndStaleDownloadKey) {
  touch(root() / "old-owner" / "Old-Model" / "model.safetensors");
  touch(root() / ModelCatalog::fullID() / "config.json");
  defaults().set("brisel.model.downloading", "old-owner/Old-Model");

  const auto store = makeStore();
  EXPECT_FALSE(fs::exists(root() / "old-owner" / "Old-Model"));
  EXPECT_TRUE(fs::exists(root() / "old-owner"));
  EXPECT_TRUE(fs::exists(root() / ModelCatalog::fullID() / "config.json"));
  EXPECT_FALSE(defaults().string("brisel.model.downloading"));
}

TEST_F(ModelStoreTest, StartupKeepsDownloadKeyOfACataloguedModel) {
  defaults().set("brisel.model.downloading", ModelCatalog::liteID());
  const auto store = makeStore();
  EXPECT_EQ(defaults().string("brisel.model.downloading"), ModelCatalog::liteID());
}

TEST_F(ModelStoreTest, ModelFoldersLieBelowTheRootAndTheSessionLandsThere) {
  const auto store = makeStore();
  EXPECT_EQ(store->root(), root());
  // The empty last element gives the path a trailing separator. Path comparison goes element by
  // element, so "a/b" without it would not be equal.
  EXPECT_EQ(store->directory("a/b"), root() / "a" / "b" / "");
  // StoreParts built the session with a different root, so this holds only because constructing
  // the store moved the session to its own.
  EXPECT_EQ(parts.session.root(), root());
}

TEST_F(ModelStoreTest, RemoveRetiredKeepsOnlyListedModels) {
  touch(root() / "a" / "x" / "f");
  touch(root() / "a" / "y" / "f");
  touch(root() / "b" / "z" / "f");
  // A file directly below the root is neither an owner nor a model folder and must be passed over.
  touch(root() / "plain-file");

  ModelStore::removeRetired(root(), {"a/x"});
  EXPECT_TRUE(fs::exists(root() / "a" / "x" / "f"));
  EXPECT_FALSE(fs::exists(root() / "a" / "y"));
  EXPECT_FALSE(fs::exists(root() / "b" / "z"));
  EXPECT_TRUE(fs::is_directory(root() / "a"));
  EXPECT_TRUE(fs::is_directory(root() / "b"));
  EXPECT_TRUE(fs::exists(root() / "plain-file"));

  ModelStore::removeRetired(root() / "missing", {});  // no folder: nothing happens
}

TEST_F(ModelStoreTest, SelectSavesAndAddsAStateWithoutDownloading) {
  FixedMemory memory(16 * GiB);
  const auto store = makeStore();
  // Placed after start-up, which removes folders of uncatalogued models.
  touch(root() / "someone" / "Other" / ModelStore::readyMarker);

  store->select("someone/Other");
  EXPECT_EQ(store->selectedID().get(), "someone/Other");
  EXPECT_EQ(defaults().string("brisel.model.selected"), "someone/Other");
  // The state was read from disk at the time of the select, since the marker appeared after
  // start-up. For this uncatalogued id a marker holding just "x" is enough.
  EXPECT_EQ(store->state("someone/Other"), State::ready());
  // With no catalog entry, the spec is made from the id: the part after the slash becomes the
  // name.
  EXPECT_EQ(store->selected().name, "Other");
  EXPECT_EQ(store->selected().revision, "main");
  EXPECT_EQ(executor.pending(), 0u);

  // An existing state is left as it is.
  store->setState(ModelCatalog::liteID(), State::failed("x"));
  store->select(ModelCatalog::liteID());
  EXPECT_EQ(store->selectedState(), State::failed("x"));
}

TEST_F(ModelStoreTest, ObserversHearOnlyRealChanges) {
  FixedMemory memory(16 * GiB);
  const auto store = makeStore();
  int selectedChanges = 0;
  int stateChanges = 0;
  // Connecting must not call the observer by itself, or the zero expected after the first select
  // would fail.
  store->selectedID().connect([&](const std::string&) { ++selectedChanges; });
  store->states().connect([&](const auto&) { ++stateChanges; });

  store->select(ModelCatalog::fullID());  // already selected
  EXPECT_EQ(selectedChanges, 0);
  store->select(ModelCatalog::liteID());
  EXPECT_EQ(selectedChanges, 1);
  EXPECT_EQ(stateChanges, 0);  // the lite model already had its state

  // The same value is set twice and counts as one change; 0.6 is then the second.
  store->setState(ModelCatalog::liteID(), State::downloading(0.5));
  store->setState(ModelCatalog::liteID(), State::downloading(0.5));
  EXPECT_EQ(stateChanges, 1);
  store->setState(ModelCatalog::liteID(), State::downloading(0.6));
  EXPECT_EQ(stateChanges, 2);
}

// The percentage is cut, not rounded: 0.427 shows as 42%, where rounding would give 43%.
TEST_F(ModelStoreTest, LabelShowsTheWholePercentOnlyWhileDownloading) {
  FixedMemory memory(16 * GiB);
  const auto store = makeStore();
  const std::pair<State, std::string> cases[] = {
      {State::downloading(0.427), "Brisel 1.2 42%"},
      {State::downloading(1.0), "Brisel 1.2 100%"},
      {State::downloading(0.0), "Brisel 1.2 0%"},
      {State::failed("The server answered 404."), "Brisel 1.2"},
      {State::verifying(), "Brisel 1.2"},
      {State::ready(), "Brisel 1.2"},
      {State::notDownloaded(), "Brisel 1.2"},
  };
  for (const auto& [state, label] : cases) {
    // The full model is the selected one at 16 GiB, and the label follows the selected model's
    // state.
    store->setState(ModelCatalog::fullID(), state);
    EXPECT_EQ(store->label(), label);
  }
}

TEST_F(ModelStoreTest, ProgressIsReceivedOverTotalCappedAtOne) {
  const auto store = makeStore();
  const std::string id = ModelCatalog::liteID();
  EXPECT_EQ(store->progress(id), 0);  // no total
  store->setReceived(id, 150);
  // 150 bytes without a total give 0, and so does a total of 0 below, which must not be divided
  // by. With a total of 100 the ratio 1.5 is capped at 1.
  EXPECT_EQ(store->progress(id), 0);
  store->setTotal(id, 0);
  EXPECT_EQ(store->progress(id), 0);
  store->setTotal(id, 100);
  EXPECT_EQ(store->progress(id), 1);
  store->setReceived(id, 25);
  EXPECT_DOUBLE_EQ(store->progress(id), 0.25);
  EXPECT_EQ(store->received().get().at(id), 25);
  EXPECT_EQ(store->totals().get().at(id), 100);
}

}  // namespace
}  // namespace brisel::model
