// The narrow shell's tabs, derived from the page, and its drawer's drag: only sideways, never past
// closed towards the trailing edge, and settled open or shut by the predicted travel.

#include "app/AppModelFixture.h"
#include "app/shell/CompactShellState.h"

namespace brisel::app::test {
namespace {

// Wires a CompactShellState to an AppModel and checks both directions. Changing the model's route
// must change the tab the state reports, and selectTab or a finished drag must change the model's
// route or drawer. SetUp attaches the model before each test, since the state reads and writes
// through it. During a drag the state holds the travel itself, and the model's drawerOpen changes
// only when endDrag settles it.
class CompactShell : public AppModelTest {
 protected:
  void SetUp() override {
    model = make(false);
    state.setModelObject(model.get());
  }
  // Declared before state so that it is destroyed after it: state holds a plain pointer to this
  // model.
  std::unique_ptr<AppModel> model;
  CompactShellState state;
};

TEST_F(CompactShell, EachPageShowsItsTab) {
  const std::vector<std::pair<Route, QString>> cases{
      {Route::trade, "trade"},     {Route::earn, "earn"},     {Route::payments, "payments"},
      {Route::wallets, "wallets"}, {Route::home, "chat"},     {Route::calendar, "chat"},
      {Route::settings, "chat"},   {Route::projects, "chat"}, {Route::files, "chat"}};
  for (const auto& [route, tab] : cases) {
    model->setRoute(route);
    EXPECT_EQ(state.tab(), tab) << rawValue(route);
  }
  EXPECT_EQ(state.tabs(), (QStringList{"chat", "trade", "earn", "payments", "wallets"}));
}

TEST_F(CompactShell, ChatLeavesADrawerPageAndBringsTabPagesBackToTheChat) {
  model->setRoute(Route::calendar);
  model->setDrawerOpen(true);
  state.selectTab("chat");
  EXPECT_EQ(model->route(), Route::calendar);
  EXPECT_TRUE(model->drawerOpen());

  model->setRoute(Route::wallets);
  state.selectTab("chat");
  EXPECT_EQ(model->route(), Route::home);

  state.selectTab("trade");
  EXPECT_EQ(model->route(), Route::trade);
  EXPECT_FALSE(model->drawerOpen());
}

TEST_F(CompactShell, DraggingTheOpenDrawerFollowsOnlySidewaysMovesTowardsTheLeadingEdge) {
  model->setDrawerOpen(true);
  EXPECT_DOUBLE_EQ(state.progress(), 1);
  state.dragBy(-20, 60);  // mostly vertical: the sidebar scrolls
  EXPECT_FALSE(state.dragging());
  // No drag began, so even a predicted travel of -400 must not close the drawer.
  state.endDrag(-400);
  EXPECT_TRUE(model->drawerOpen());

  state.dragBy(-100, 10);
  EXPECT_TRUE(state.dragging());
  EXPECT_DOUBLE_EQ(state.drag(), -100);
  EXPECT_NEAR(0.3 * state.progress(), 0.3 * (1 - 100.0 / 312), 1e-12);
  // dragBy takes the whole travel since the drag began, not a step: -400 replaces the earlier
  // -100, and the 40 below replaces -400.
  state.dragBy(-400, 10);
  EXPECT_DOUBLE_EQ(state.progress(), 0);
  state.dragBy(40, 0);  // towards the trailing edge: held at rest
  EXPECT_DOUBLE_EQ(state.drag(), 0);
  EXPECT_DOUBLE_EQ(state.progress(), 1);
}

TEST_F(CompactShell, TheDrawerSettlesByThePredictedTravel) {
  struct Case {
    double predicted;
    bool open;
  };
  // The limit is half of the 312 that progress is measured against: -155 stays open, -156 closes.
  for (const Case c : std::vector<Case>{{-100, true}, {-155, true}, {-156, false}, {-200, false}}) {
    SCOPED_TRACE(c.predicted);
    model->setDrawerOpen(true);
    state.dragBy(c.predicted, 0);
    state.endDrag(c.predicted);
    EXPECT_EQ(model->drawerOpen(), c.open);
    EXPECT_FALSE(state.dragging());
    EXPECT_DOUBLE_EQ(state.drag(), 0);
  }
}

}  // namespace
}  // namespace brisel::app::test
