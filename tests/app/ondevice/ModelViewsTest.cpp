// The model views' rules: the size line, the ring's look, each sheet row's control and ring tap, the
// prompt card's table, and the row model over a real model store (selection on start, "Use",
// delete, rows that change one at a time).

#include "app/ondevice/ModelRingLook.h"
#include "app/appmodel/ModelSizeLine.h"
#include "app/appmodel/ModelStoreModel.h"

#include "app/AppModelFixture.h"
#include "model/ModelTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisel::app::test {
namespace {

using State = model::ModelStore::State;
using Control = ModelStoreModel::Control;
using RingTap = ModelStoreModel::RingTap;
using PromptControl = ModelStoreModel::PromptControl;

TEST(ModelSizeLine, FollowsTheState) {
  struct Case {
    std::string name;
    State state;
    std::int64_t total;
    std::int64_t received;
    std::string line;
  };
  // Sizes use decimal units, so 2'270'000'000 bytes read 2.27 GB. The received count alone
  // separates paused from fresh, and one byte is enough. While downloading, the line is built from
  // the byte counts and the state's fraction does not appear in it. A failure's message replaces
  // the whole line, line break included, and the counts 5 and 3 are ignored.
  const Case cases[] = {
      {"fresh: the total alone", State::notDownloaded(), 2'270'000'000, 0, "2.27 GB"},
      {"paused after one byte", State::notDownloaded(), 980'000'000, 1, "Paused at 1 byte of 980 MB"},
      {"paused", State::notDownloaded(), 2'270'000'000, 851'000'000, "Paused at 851 MB of 2.27 GB"},
      {"downloading", State::downloading(0.42), 2'270'000'000, 953'400'000, "953.4 MB of 2.27 GB"},
      {"downloading from nothing", State::downloading(0), 980'000'000, 0, "0 bytes of 980 MB"},
      {"verifying", State::verifying(), 2'270'000'000, 2'270'000'000, "Checking the files"},
      {"ready", State::ready(), 2'270'000'000, 2'270'000'000, "On this device, 2.27 GB"},
      {"failed: the message unchanged", State::failed("The server answered 404.\nTry again."), 5, 3,
       "The server answered 404.\nTry again."},
  };
  for (const auto& c : cases) {
    // Adds the case's name to any failure below, which would otherwise show only the values.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sizeLine(c.state, c.total, c.received), c.line);
  }
  EXPECT_EQ(memoryLine(8), "Needs 8 GB of memory");
}

TEST(ModelRingLook, DrawsEachState) {
  struct Case {
    std::string name;
    State state;
    double arcEnd;
    std::string arcColor;
    std::string symbol;
    std::string symbolColor;
    double symbolSize;
    bool semibold;
    bool spinner;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The arc of a download is kept between 0.02 and 1, and a fraction that is not a number falls to
  // 0.02. The symbol sizes belong to a ring of 34 points: 10.88 is 0.32 of it and the stop sign's
  // 7.48 is 0.22. While verifying, the spinner takes the symbol's place, so the symbol and its
  // colour are empty.
  const Case cases[] = {
      {"not downloaded: the track alone", State::notDownloaded(), 0, "text", "arrow.down", "text", 10.88,
       true, false},
      {"a download at 0 shows 2% at once", State::downloading(0), 0.02, "text", "stop.fill", "text", 7.48,
       false, false},
      {"half way: the right half", State::downloading(0.5), 0.5, "text", "stop.fill", "text", 7.48, false,
       false},
      {"past the end: full", State::downloading(1.3), 1, "text", "stop.fill", "text", 7.48, false, false},
      {"no number: 2%", State::downloading(nan), 0.02, "text", "stop.fill", "text", 7.48, false, false},
      {"verifying: full and faint", State::verifying(), 1, "faint", "", "", 10.88, true, true},
      {"ready: full and green", State::ready(), 1, "green", "checkmark", "green", 10.88, true, false},
      {"failed: red retry over the bare track", State::failed("x"), 0, "text", "arrow.clockwise", "red",
       10.88, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto look = modelRingLook(c.state, 34);
    EXPECT_DOUBLE_EQ(look.arcEnd, c.arcEnd);
    // The sweep must follow the arc after it has been limited: a fraction of 1.3 turns 360 degrees
    // and not 468.
    EXPECT_DOUBLE_EQ(look.sweepDegrees, 360 * c.arcEnd);
    EXPECT_EQ(look.arcColor, c.arcColor);
    EXPECT_EQ(look.symbol, c.symbol);
    EXPECT_EQ(look.symbolColor, c.symbolColor);
    EXPECT_NEAR(look.symbolSize, c.symbolSize, 1e-9);
    EXPECT_EQ(look.semibold, c.semibold);
    EXPECT_EQ(look.spinner, c.spinner);
    // The arc starts at the top of a circle that fills the frame.
    EXPECT_EQ(look.startDegrees, -90);
    EXPECT_EQ(look.centre, 17);
    EXPECT_EQ(look.radius, 17);
    EXPECT_EQ(look.lineWidth, 2.5);
  }
}

TEST(ModelSheetRules, ControlAndRingTapFollowStateAndFit) {
  struct Case {
    std::string name;
    State state;
    std::int64_t received;
    bool fits;
    Control control;
    RingTap tap;
  };
  // A model that does not fit offers nothing in any state tried, not even a way to stop a download
  // under way. For one that fits, the control and the ring differ while downloading: the control
  // pauses and the ring cancels. Bytes already received change the control from download to
  // resume, but the ring's tap stays the same.
  const Case cases[] = {
      {"fresh", State::notDownloaded(), 0, true, Control::download, RingTap::download},
      {"paused after a byte", State::notDownloaded(), 1, true, Control::resume, RingTap::download},
      {"downloading", State::downloading(0.3), 500, true, Control::pause, RingTap::cancel},
      {"failed", State::failed("x"), 0, true, Control::retry, RingTap::download},
      {"verifying", State::verifying(), 9, true, Control::none, RingTap::nothing},
      {"ready", State::ready(), 9, true, Control::ready, RingTap::nothing},
      {"too big, fresh", State::notDownloaded(), 0, false, Control::none, RingTap::nothing},
      {"too big, downloading", State::downloading(0.3), 0, false, Control::none, RingTap::nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModelStoreModel::control(c.state, c.received, c.fits), c.control);
    EXPECT_EQ(ModelStoreModel::ringTap(c.state, c.fits), c.tap);
  }
}

TEST(ModelSheetRules, AModelFitsWithEqualMemoryButNotOneGBLess) {
  // The 8 is the memory the model needs in GB and the last field says whether it is supported.
  model::ModelSpec spec{"a/b", "main", "B", "", 1, 8, true};
  EXPECT_TRUE(ModelStoreModel::fits(spec, 8));
  EXPECT_TRUE(ModelStoreModel::fits(spec, 64));
  EXPECT_FALSE(ModelStoreModel::fits(spec, 7));
  // The supported flag is a condition of its own, so no amount of memory makes up for it.
  spec.supported = false;
  EXPECT_FALSE(ModelStoreModel::fits(spec, 64));
}

TEST(ModelPromptRules, TextsAndControlPerState) {
  const model::ModelSpec spec{"brisel/Full", "main", "Brisel 1.2", "", 2'270'000'000, 7, true};
  struct Case {
    std::string name;
    State state;
    std::int64_t received;
    // The id of the model that waits for Wi-Fi, or nothing. It matters only when it equals the
    // card's own model, so "brisel/Lite" leaves the card for brisel/Full as it was.
    std::optional<std::string> wifi;
    bool shown;
    std::string title;
    std::string subtitle;
    PromptControl control;
    std::string symbol;
    std::string label;
  };
  // Received bytes change two things on an idle card: the label says resume, and the subtitle
  // drops the name. Waiting for Wi-Fi takes over the title and subtitle, but the label still goes
  // by the bytes. A failure's message becomes the subtitle unchanged. For a ready model the texts
  // are empty and the control is left at download, so callers must look at shown first.
  const Case cases[] = {
      {"never started", State::notDownloaded(), 0, std::nullopt, true, "Fly offline", "Brisel 1.2, SIZE",
       PromptControl::download, "arrow.down", "Download Brisel 1.2"},
      {"paused", State::notDownloaded(), 10, std::nullopt, true, "Fly offline", "SIZE",
       PromptControl::download, "arrow.down", "Resume download"},
      {"waiting for Wi-Fi", State::notDownloaded(), 0, "brisel/Full", true, "Waiting for Wi-Fi",
       "Brisel 1.2, SIZE. Starts on Wi-Fi, or tap to download now.", PromptControl::download, "arrow.down",
       "Download Brisel 1.2"},
      {"waiting for Wi-Fi after some bytes", State::notDownloaded(), 10, "brisel/Full", true,
       "Waiting for Wi-Fi", "Brisel 1.2, SIZE. Starts on Wi-Fi, or tap to download now.",
       PromptControl::download, "arrow.down", "Resume download"},
      {"another model waits for Wi-Fi", State::notDownloaded(), 0, "brisel/Lite", true, "Fly offline",
       "Brisel 1.2, SIZE", PromptControl::download, "arrow.down", "Download Brisel 1.2"},
      {"downloading", State::downloading(0.4), 10, std::nullopt, true, "In flight", "SIZE",
       PromptControl::pause, "pause.fill", "Pause download"},
      {"verifying", State::verifying(), 10, std::nullopt, true, "Landing", "SIZE", PromptControl::spinner, "",
       ""},
      {"failed", State::failed("It broke.\nTwice."), 10, std::nullopt, true, "Download stopped",
       "It broke.\nTwice.", PromptControl::retry, "arrow.clockwise", "Try again"},
      {"ready: no card", State::ready(), 10, std::nullopt, false, "", "", PromptControl::download, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The size text is passed in ready made. The marker SIZE shows where it ends up in the
    // subtitle.
    const auto card = ModelStoreModel::prompt(spec, c.state, c.received, "SIZE", c.wifi);
    EXPECT_EQ(card.shown, c.shown);
    EXPECT_EQ(card.title, c.title);
    EXPECT_EQ(card.subtitle, c.subtitle);
    EXPECT_EQ(card.control, c.control);
    EXPECT_EQ(card.symbol, c.symbol);
    EXPECT_EQ(card.label, c.label);
  }
  EXPECT_EQ(ModelStoreModel::prompt(spec, State::downloading(0.4), 1, "", std::nullopt).fraction, 0.4);
}

// The row model over a real store whose states the test sets, inside an app model.
class ModelStoreModelTest : public AppModelTest {
 protected:
  // Gives the app the store and the catalog before it is built, then takes the row model from it.
  // Each test therefore starts with a fresh store, app and model.
  void SetUp() override {
    auto services = AppModelTest::services(false);
    // A bare pointer: the fixture keeps ownership. The store is declared before app, so it is
    // destroyed after it.
    services.models = store.get();
    services.modelCatalog = catalog;
    app = std::make_unique<AppModel>(std::move(services));
    models = qobject_cast<ModelStoreModel*>(app->modelsObject());
    // Ends the setup if the object has another type, before the tester is given a null model.
    ASSERT_NE(models, nullptr);
    // Watches the signals of the model and checks them against its rows. In Fatal mode an
    // inconsistency ends the test program at once, whichever test caused it.
    tester = std::make_unique<QAbstractItemModelTester>(
        models, QAbstractItemModelTester::FailureReportingMode::Fatal);
  }

  // Reads through data(), as a view would, so the role's mapping is tested along with the value.
  QString rowText(int row, int role) const { return models->data(models->index(row), role).toString(); }

  // Fixes the memory at 8 GiB, so that what fits does not depend on the machine running the tests.
  model::test::FixedMemory memory{8 * model::test::GiB};
  // Must stay above the store, whose initializer calls parts.dependencies(); members are
  // initialized in the order of their declaration.
  model::test::StoreParts parts;
  std::unique_ptr<model::ModelStore> store =
      std::make_unique<model::ModelStore>(main, parts.dependencies(), home.root() / "models");
  // Hidden is the one model not supported. The memory needs of 4, 8 and 9 GB lie below, at and
  // above the fixed memory.
  const std::vector<model::ModelSpec> catalog{
      {"test/Alpha", "main", "Alpha", "The first.", 1000, 4, true},
      {"test/Hidden", "main", "Hidden", "Not offered.", 1000, 4, false},
      {"test/Beta", "main", "Beta", "The second.", 2000, 8, true},
      {"test/Huge", "main", "Huge", "Too big.", 3000, 9, true},
  };
  std::unique_ptr<AppModel> app;
  // Borrowed from app and valid only as long as app lives.
  ModelStoreModel* models = nullptr;
  std::unique_ptr<QAbstractItemModelTester> tester;  // after the model: checks every change it makes
};

TEST_F(ModelStoreModelTest, RowsAreTheSupportedModelsInCatalogOrder) {
  // Hidden gets no row, so Beta is row 1 although it is third in the catalog. The tests below
  // count on these row numbers.
  ASSERT_EQ(models->rowCount(), 3);
  EXPECT_EQ(rowText(0, ModelStoreModel::IdRole), "test/Alpha");
  EXPECT_EQ(rowText(1, ModelStoreModel::IdRole), "test/Beta");
  EXPECT_EQ(rowText(2, ModelStoreModel::IdRole), "test/Huge");
  // Beta needs exactly this computer's 8 GB; Huge needs one more.
  EXPECT_TRUE(models->data(models->index(1), ModelStoreModel::FitsRole).toBool());
  EXPECT_FALSE(models->data(models->index(2), ModelStoreModel::FitsRole).toBool());
  // For a model that does not fit, the memory line takes the place of the size line.
  EXPECT_EQ(rowText(2, ModelStoreModel::SizeLineRole), "Needs 9 GB of memory");
  EXPECT_EQ(rowText(2, ModelStoreModel::ControlRole), "none");
  EXPECT_EQ(rowText(0, ModelStoreModel::SizeLineRole), "1 KB");
  EXPECT_EQ(rowText(0, ModelStoreModel::ControlRole), "download");
}

TEST_F(ModelStoreModelTest, AChangeOfOneModelChangesOnlyItsRow) {
  QSignalSpy changed(models, &QAbstractItemModel::dataChanged);
  // The store's total replaces the catalog's 2000 bytes, as the size line below shows with its 25
  // KB.
  store->setTotal("test/Beta", 25'000);
  store->setReceived("test/Beta", 10'000);
  store->setState("test/Beta", State::downloading(0.4));
  // Without this the loop below would pass on an empty list. The exact number is left open, since
  // the three calls may give one signal each or more. Nothing runs an event loop in between, so
  // the signals must arrive within the store's calls.
  ASSERT_GE(changed.count(), 1);
  for (const auto& signal : changed) {
    // Both the first and the last index are checked, because one signal may cover a range of rows.
    EXPECT_EQ(signal.at(0).toModelIndex().row(), 1);
    EXPECT_EQ(signal.at(1).toModelIndex().row(), 1);
  }
  EXPECT_EQ(rowText(1, ModelStoreModel::SizeLineRole), "10 KB of 25 KB");
  EXPECT_EQ(rowText(1, ModelStoreModel::StateRole), "downloading");
  EXPECT_EQ(rowText(1, ModelStoreModel::ControlRole), "pause");
}

TEST_F(ModelStoreModelTest, StartSelectsTheModelUnlessTheSelectedOneIsReady) {
  // The model started is ready already, so download() fetches nothing and only the selection rule
  // is at work.
  struct Case {
    std::string name;
    State selectedState;
    bool switches;
  };
  // Only a selected model that is ready keeps its place. Verifying does not count as ready, so a
  // start then still switches to Beta.
  const Case cases[] = {
      {"selected ready", State::ready(), false},
      {"selected not downloaded", State::notDownloaded(), true},
      {"selected failed", State::failed("x"), true},
      {"selected verifying", State::verifying(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store, so each sets the selection back first; the case before may have
    // moved it to Beta.
    store->select("test/Alpha");
    store->setState("test/Alpha", c.selectedState);
    store->setState("test/Beta", State::ready());  // so that start() fetches nothing
    models->start("test/Beta");
    EXPECT_EQ(store->selectedID().get(), c.switches ? "test/Beta" : "test/Alpha");
    // The model's own text must agree with the store straight after the call.
    EXPECT_EQ(models->selectedIDText().toStdString(), store->selectedID().get());
  }
}

TEST_F(ModelStoreModelTest, UseSelectsOpensANewChatAndSaysSo) {
  store->setState("test/Beta", State::ready());
  // Starts away from home, so that the check of the route below proves a change.
  app->setRoute(Route::wallets);
  // Only an increase is asked for, so the test does not depend on how often the focus is requested
  // along the way.
  const int focus = app->focusTick();
  models->use("test/Beta");
  EXPECT_EQ(store->selectedID().get(), "test/Beta");
  EXPECT_EQ(app->route(), Route::home);
  EXPECT_GT(app->focusTick(), focus);
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, "Chatting with Beta");
  EXPECT_EQ(toasts.shown.back().second, std::nullopt);
  EXPECT_FALSE(models->promptShown());  // the selected model is ready
}

TEST_F(ModelStoreModelTest, DeleteRemovesAtOnceKeepsTheSelectionAndSaysSo) {
  store->select("test/Beta");
  // Makes Beta look fully downloaded, with all of its 2000 bytes received, so the checks below can
  // tell that the count was cleared as well as the state.
  store->setReceived("test/Beta", 2000);
  store->setState("test/Beta", State::ready());
  models->remove("test/Beta");
  // Runs the work queued for the main thread, so the checks see the settled state.
  main.drain();
  EXPECT_EQ(store->state("test/Beta"), State::notDownloaded());
  EXPECT_EQ(store->selectedID().get(), "test/Beta");
  EXPECT_EQ(toasts.shown.back().first, "Beta removed");
  EXPECT_TRUE(models->data(models->index(1), ModelStoreModel::SelectedRole).toBool());
  // "download" and not "resume" shows that the received count went back to 0. The subtitle below
  // says the same: it names the model, which the card of a paused download leaves out.
  EXPECT_EQ(rowText(1, ModelStoreModel::ControlRole), "download");
  EXPECT_EQ(models->promptTitle(), "Fly offline");
  EXPECT_EQ(models->promptSubtitle(), "Beta, 2 KB");
}

TEST_F(ModelStoreModelTest, ThePromptFollowsTheSelection) {
  // This is the model's own signal for the card, separate from the dataChanged of its rows.
  QSignalSpy changed(models, &ModelStoreModel::changed);
  // Both models get their states before either is selected, so the card's texts below change
  // through select() alone.
  store->setState("test/Alpha", State::failed("Alpha broke."));
  store->setState("test/Beta", State::downloading(0.5));
  store->select("test/Alpha");
  EXPECT_EQ(models->promptTitle(), "Download stopped");
  EXPECT_EQ(models->promptSubtitle(), "Alpha broke.");
  EXPECT_EQ(models->promptControl(), "retry");
  store->select("test/Beta");
  EXPECT_EQ(models->promptTitle(), "In flight");
  EXPECT_EQ(models->promptControl(), "pause");
  EXPECT_EQ(models->promptFraction(), 0.5);
  // At least one signal for each of the two selections; more are allowed.
  EXPECT_GE(changed.count(), 2);
  // A change elsewhere leaves the card alone.
  const auto before = changed.count();
  // Huge has a row but is not selected, so its failure may change that row and must not announce a
  // change of the card.
  store->setState("test/Huge", State::failed("x"));
  EXPECT_EQ(changed.count(), before);
}

}  // namespace
}  // namespace brisel::app::test
