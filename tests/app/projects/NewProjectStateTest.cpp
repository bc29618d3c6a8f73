// The new-project sheet's rules: the taken-name check, when Create is possible, and what creating
// fixes up on the new project.

#include "app/AppModelFixture.h"
#include "app/projects/NewProjectState.h"
#include "core/text/Names.h"
#include "core/text/TextPattern.h"

#include <QSignalSpy>

namespace brisel::app::test {
namespace {

// The state is given a raw pointer to the model. The model is declared first and so destroyed
// last, which keeps that pointer valid for the state's whole life.
class NewProjectStateTest : public AppModelTest {
 protected:
  void SetUp() override {
    model = make(false);
    Project research;
    research.name = "Research";
    // The one name that is already taken; the counts further down include this project.
    model->setProjectList({research});
    state.setModel(model.get());
  }
  std::unique_ptr<AppModel> model;
  NewProjectState state;
};

TEST_F(NewProjectStateTest, ATakenNameIsNoticedAtOnceAndCreatesNothing) {
  QSignalSpy taken(&state, &NewProjectState::takenChanged);
  struct Case {
    const char* typed;
    bool taken, canCreate;
  };
  // The typed name is trimmed of spaces and tabs and then compared in exact case. The ideographic
  // space U+3000 is trimmed like a plain space, but a newline is not, so "Research\n" is a
  // different, free name.
  const Case cases[] = {
      {"", false, false},          {" \t ", false, false},
      {"Research", true, false},   {"  Research\t", true, false},
      {"Researc", false, true},    {"research", false, true},
      {"Research\n", false, true}, {"\u3000Research ", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    state.setName(QString::fromUtf8(c.typed));
    EXPECT_EQ(state.taken(), c.taken);
    EXPECT_EQ(state.canCreate(), c.canCreate);
  }
  // The number of signals is left open; what matters is that a view bound to the property hears of
  // the change.
  EXPECT_GT(taken.count(), 0);
  // create() has to refuse by itself, whether or not a view has disabled its button, and it does
  // so without a toast.
  state.setName("Research");
  EXPECT_FALSE(state.create());
  EXPECT_EQ(model->projectList().size(), 1u);
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(NewProjectStateTest, CreatingUsesTheTrimmedNameAndFixesTheDescriptionFilesAndNote) {
  struct Case {
    const char* name;
    const char* desc;
    const char* kind;
    const char* wantDesc;
  };
  // A blank description falls back to the kind's name, except that Blank gives "Project". A typed
  // one is trimmed and wins over the kind, as "Stables only" does over "DeFi yield".
  const Case cases[] = {
      {"  Ladder ", "", "Research", "Research"},
      {"Plain", "   ", "Blank", "Project"},
      {"Yield", " Stables only \t", "DeFi yield", "Stables only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the check for exactly one toast covers this creation alone.
    toasts.shown.clear();
    state.setName(QString::fromUtf8(c.name));
    state.setDesc(QString::fromUtf8(c.desc));
    state.setTemplateName(QString::fromUtf8(c.kind));
    ASSERT_TRUE(state.create());
    // Creating also opens the project, so the open name leads to the one just made.
    const auto made = model->project(model->projectOpen());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, core::text::trimmedOfSpacesAndTabs(c.name));
    EXPECT_EQ(made->desc, c.wantDesc);
    EXPECT_TRUE(made->files.empty());
    EXPECT_EQ(made->gainNote, "");
    ASSERT_EQ(toasts.shown.size(), 1u);
    EXPECT_EQ(toasts.shown[0].first, "Project created");
    EXPECT_EQ(toasts.shown[0].second, std::nullopt);
    // The name is now taken.
    EXPECT_TRUE(state.taken());
  }
  // Research from SetUp plus the three created here.
  EXPECT_EQ(model->projectList().size(), 4u);
}

// A name typed past the bound keeps its first characters; the description is not a name and keeps
// what was typed.
TEST_F(NewProjectStateTest, ANameIsBoundedWhereItIsTyped) {
  state.setName(QString(10'000, QChar('n')));
  state.setDesc(QString(1'000, QChar('d')));
  // The setter has already cut the name, so the field shows what create() will store. The cast is
  // needed because Qt sizes are signed.
  EXPECT_EQ(state.name().size(), static_cast<qsizetype>(core::names::maxLength));
  ASSERT_TRUE(state.create());
  const auto made = model->project(model->projectOpen());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, std::string(core::names::maxLength, 'n'));
  EXPECT_EQ(made->desc, std::string(1'000, 'd'));
}

TEST_F(NewProjectStateTest, OffersTheSixKindsInOrderStartingOnBlank) {
  const auto kinds = state.templates();
  // Asserted because front(), back() and index 3 below need the entries to exist.
  ASSERT_EQ(kinds.size(), 6);
  EXPECT_EQ(kinds.front().toMap().value("name").toString(), "DeFi yield");
  EXPECT_EQ(kinds.back().toMap().value("name").toString(), "Blank");
  EXPECT_EQ(kinds[3].toMap().value("symbol").toString(), "book");
  // The default is the last entry, not the first, so code that preselects index 0 would start on
  // the wrong kind.
  EXPECT_EQ(state.templateName(), "Blank");
}

}  // namespace
}  // namespace brisel::app::test
