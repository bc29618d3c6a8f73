// The observed state: change signals, the rules that run after assignments, the approval guard, the
// assistant's context and the queries.

#include "app/AppModelFixture.h"
#include "app/appmodel/ConversationListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace brisel::app::test {
namespace {

using nlohmann::json;

// Sets only the name and the colour; the other fields keep their defaults. The colour matters only
// to the lookup test, so the rest leave it at 0.
Project namedProject(std::string name, std::uint32_t hex = 0) {
  Project project;
  project.name = std::move(name);
  project.hex = hex;
  return project;
}

// Gives each test a freshly started model whose launch has left no trace in the recorded contexts.
// Tests can therefore compare absolute counts, such as one push, without subtracting what start-up
// did.
class AppModelState : public AppModelTest {
 protected:
  void SetUp() override {
    // This has to come before make(): a model that finds the current version runs no migration at
    // start-up.
    setDataVersion(2);
    model = make();
    // Launching pushes the context by itself. Without this, the size checks and the contexts[0]
    // lookups below would see those pushes first.
    agent->contexts.clear();
  }
  std::unique_ptr<AppModel> model;
};

// MARK: - Change signals

TEST_F(AppModelState, AnEqualAssignmentEmitsNothing) {
  const auto route = countEmissions(*model, &AppModel::routeChanged);
  const auto drawer = countEmissions(*model, &AppModel::drawerOpenChanged);
  const auto picture = countEmissions(*model, &AppModel::pictureInChatChanged);
  const auto user = countEmissions(*model, &AppModel::userChanged);
  // These four values are what a new model already holds, so the sum of the counters must stay 0.
  // A single stray signal from any of them would make it 1.
  model->setRoute(Route::home);
  model->setDrawerOpen(false);
  model->setPictureInChat(false);
  model->setUser("");
  EXPECT_EQ(*route + *drawer + *picture + *user, 0);
  model->setRoute(Route::earn);
  model->setRoute(Route::earn);
  model->setPictureInChat(true);
  model->setPictureInChat(true);
  EXPECT_EQ(*route, 1);
  EXPECT_EQ(*picture, 1);
  // The property hands out the route's raw value as text, not the number of the enumerator.
  EXPECT_EQ(model->property("route").toString(), "earn");
}

// The assistant's toolboxes see every assignment of the picture flag, also the equal ones, and the
// chat changes that clear it.
TEST_F(AppModelState, ThePictureFlagReachesTheToolboxesOnEveryAssignment) {
  auto withMirror = services(true);
  std::vector<bool> mirrored;
  withMirror.mirrorPicture = [&](bool picture) { mirrored.push_back(picture); };
  // The model from SetUp has to go before its replacement is built. While it lives it owns the
  // chats file, and a second model would be the read-only second window.
  model.reset();
  model = std::make_unique<AppModel>(std::move(withMirror));
  model->setPictureInChat(true);
  model->setPictureInChat(true);
  model->newChat(std::nullopt);
  // The two equal assignments give two entries, and the closing false comes from newChat()
  // clearing the flag. Building the model mirrors nothing, or there would be a fourth entry.
  EXPECT_EQ(mirrored, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(model->pictureInChat());
}

TEST_F(AppModelState, SettingTheNameStoresAndPushesItEvenWhenEqual) {
  model->setUser("Ada");
  // Changes the stored name behind the model's back. The model still holds Ada, so only a setter
  // that writes on equal values too can put Ada back.
  defaults->set("brisel.userName", "someone else");
  model->setUser("Ada");
  EXPECT_EQ(defaults->string("brisel.userName"), "Ada");
  ASSERT_EQ(agent->contexts.size(), 2u);
  EXPECT_EQ(agent->contexts[1].name, "Ada");
}

TEST_F(AppModelState, WorkspaceListsSaveOnEveryAssignmentButTheChatListDoesNot) {
  // This assignment alone writes nothing. The next one saves a snapshot of the whole state, and
  // that takes the chat list along.
  model->setConversations({conversation("5B0A8A52-1F7E-4C55-9C51-2B0D5F0C4A11", "Unsaved")});
  model->setCostsOff({"b/x", "a/y"});
  const auto saved = savedChats(*model);
  // The switches are a sorted set, so b/x and a/y come out as a/y, b/x whatever the order of
  // assignment.
  EXPECT_EQ(saved["costsOff"], json::parse(R"(["a/y","b/x"])"));
  // The chat list went out only with the snapshot the cost switch made.
  EXPECT_EQ(saved["conversations"].size(), 1u);
}

TEST_F(AppModelState, AutomationsAskTheSchedulerToRescheduleOnlyWhenItServesThisModel) {
  // The list was empty already, so an equal assignment asks for a reschedule too.
  model->setAutomations({});
  EXPECT_EQ(scheduler.reschedules, 1);
  // With the scheduler no longer attached to this model, the same assignment must leave the count
  // at 1.
  scheduler.attached = nullptr;
  model->setAutomations({});
  EXPECT_EQ(scheduler.reschedules, 1);
}

TEST_F(AppModelState, TheProjectOfTheChatPushesTheContextOnlyWhenItChanges) {
  model->setChatProject("Ops");
  model->setChatProject("Ops");
  EXPECT_EQ(agent->contexts.size(), 0u);  // nothing about Ops to say, so the pushed context is the same
  // Listing Ops changes nothing in the context while it has no instructions. The next line adds
  // them, the note appears, and that is the single push counted here.
  model->setProjectList({namedProject("Ops")});
  model->setProjectMD({{"Ops", "Use USD."}});
  ASSERT_EQ(agent->contexts.size(), 1u);
  EXPECT_EQ(agent->contexts[0].memory.front(),
            "This chat is in the user's project Ops. Follow its instructions (project.md): Use USD.");
  // With true, a context equal to the last one pushed is skipped; without the argument it goes out
  // regardless. The count therefore stays at 1 over two calls and then becomes 2.
  model->pushContext(true);
  model->pushContext(true);
  EXPECT_EQ(agent->contexts.size(), 1u);
  model->pushContext();
  EXPECT_EQ(agent->contexts.size(), 2u);
}

TEST_F(AppModelState, TheProjectNoteLeadsTheMemoryNotes) {
  // Set after the model has started, so the expected list also shows that the notes are read when
  // a context is pushed and not just once at launch.
  memory.notes = {"Prefers short answers", "Lives in Lisbon"};
  model->setProjectList({namedProject("P")});
  model->setProjectMD({{"P", "Be formal."}});
  model->setChatProject("P");
  ASSERT_FALSE(agent->contexts.empty());
  EXPECT_EQ(agent->contexts.back().memory,
            (std::vector<std::string>{
                "This chat is in the user's project P. Follow its instructions (project.md): Be formal.",
                "Prefers short answers", "Lives in Lisbon"}));
}

struct NoteCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  std::string instructions;
  // Empty means that no note may be made at all, which is different from a note with no
  // instructions after the prefix.
  std::optional<std::string> note;
};

class ProjectNote : public AppModelState, public testing::WithParamInterface<NoteCase> {};

TEST_P(ProjectNote, IsMadeFromTheInstructions) {
  // All three assignments are needed: a note requires a listed project, instructions under the
  // same name, and a chat that belongs to it.
  model->setProjectList({namedProject("Ops")});
  model->setProjectMD({{"Ops", GetParam().instructions}});
  model->setChatProject("Ops");
  EXPECT_EQ(model->projectNote(), GetParam().note);
}

// Names Ops because the parameterised test above uses that project for every case; the two have to
// change together.
const std::string prefix = "This chat is in the user's project Ops. Follow its instructions (project.md): ";

// The title line and blank lines are dropped, and the remaining lines are trimmed and joined by
// single spaces. The default text counts as no instructions, even with spaces around it. The cut
// is made in characters, not bytes: 1499 letters and one two-byte character make 1500, so that
// character survives whole and xyz is lost.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectNote,
                         testing::Values(NoteCase{"lines", "# Ops\n\n  Reply briefly.  \n\n\tUse USD.",
                                                  prefix + "Reply briefly. Use USD."},
                                         NoteCase{"untouchedDefault",
                                                  "\n  # Ops\n\nWhat Brisel should know in every chat of "
                                                  "this project: the goal, rules to follow, how "
                                                  "to reply.  \n",
                                                  std::nullopt},
                                         NoteCase{"onlyATitle", "# Ops", std::nullopt},
                                         NoteCase{"titleAndBlankLines", "# Ops\n \n\t\n", std::nullopt},
                                         NoteCase{"unicodeLineBreaks",
                                                  "One\xE2\x80\xA8Two\xC2\x85Three\rFour",
                                                  prefix + "One Two Three Four"},
                                         NoteCase{"cutAt1500", std::string(1499, 'a') + "\xC3\xA9xyz",
                                                  prefix + std::string(1499, 'a') + "\xC3\xA9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelState, NoProjectNoteWithoutAListedProjectOrInstructions) {
  model->setProjectMD({{"Ops", "Use USD."}});
  model->setChatProject("Ops");
  EXPECT_EQ(model->projectNote(), std::nullopt);  // Ops is not listed
  // Ops now has both a listing and instructions, yet the chat is in Shop, so the text of Ops must
  // not turn up in its note.
  model->setProjectList({namedProject("Ops"), namedProject("Shop")});
  model->setChatProject("Shop");
  EXPECT_EQ(model->projectNote(), std::nullopt);  // Shop has no instructions
}

// MARK: - Queries

TEST_F(AppModelState, QueriesFollowTheChatList) {
  // Chats with and without a project alternate, so the checks show that each query filters the
  // list and keeps its order.
  model->setConversations({conversation("a", "Loose one"), conversation("b", "Ops one", "Ops"),
                           conversation("c", "Loose two"), conversation("d", "Ops two", "Ops")});
  EXPECT_EQ(model->recents(), (std::vector<std::string>{"Loose one", "Loose two"}));
  EXPECT_EQ(model->property("recents").toStringList(), (QStringList{"Loose one", "Loose two"}));
  EXPECT_EQ(model->chats("Ops").size(), 2u);
  EXPECT_TRUE(model->chats("Nobody").empty());
  // Only a project chat is left, so an empty answer proves that the query reads the current list
  // and not an earlier result.
  model->setConversations({conversation("b", "Ops one", "Ops")});
  EXPECT_TRUE(model->recentConversations().empty());
}

TEST_F(AppModelState, ProjectLookupAndColours) {
  // The first project has an empty name on purpose: looking up no name at all must give nothing
  // and not match that entry.
  model->setProjectList({namedProject("", 0), namedProject("Ops", 0x0A0B0C)});
  EXPECT_EQ(model->project(std::nullopt), std::nullopt);
  EXPECT_EQ(model->project(std::string("Ops"))->hex, 0x0A0B0Cu);
  EXPECT_EQ(model->project(std::string("ops")), std::nullopt);
  const auto colours = model->projects();
  ASSERT_EQ(colours.size(), 2u);
  // The colour is split into its three bytes, each divided by 255: 0x0A0B0C gives 10, 11 and 12.
  EXPECT_DOUBLE_EQ(colours[1].red, 10 / 255.0);
  EXPECT_DOUBLE_EQ(colours[1].green, 11 / 255.0);
  EXPECT_DOUBLE_EQ(colours[1].blue, 12 / 255.0);
  EXPECT_DOUBLE_EQ(colours[1].opacity, 1);
}

TEST(Routes, RawValuesTitlesAndSymbols) {
  // A route added to or removed from the table fails here first. The loop below covers only the
  // entries the table has.
  ASSERT_EQ(routeTable.size(), 12u);
  for (const auto& info : routeTable) {
    EXPECT_EQ(routeFromRawValue(info.rawValue), info.route);
    EXPECT_EQ(rawValue(info.route), info.rawValue);
  }
  EXPECT_EQ(title(Route::home), "New chat");
  EXPECT_EQ(symbol(Route::wallets), "wallet.bifold");
  EXPECT_EQ(title(Route::settings), "Settings");
  // Raw values match exactly, so a capital letter or an empty text names no route.
  EXPECT_EQ(routeFromRawValue("Home"), std::nullopt);
  EXPECT_EQ(routeFromRawValue(""), std::nullopt);
}

// MARK: - The conversation list model

TEST_F(AppModelState, TheListChangesRowByRow) {
  // Filled before the spies exist, so that their counts start with the first real change.
  model->setConversations({conversation("a", "A"), conversation("b", "B"), conversation("c", "C")});
  auto* list = qobject_cast<ConversationListModel*>(model->conversationList());
  ASSERT_NE(list, nullptr);
  // Checks the model's own consistency at every signal it sends, and ends the program at the first
  // violation.
  QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(list, &QAbstractItemModel::modelReset);

  model->setConversations({conversation("a", "A"), conversation("c", "C")});
  ASSERT_EQ(removed.count(), 1);
  // The second argument of the signal is the first affected row: b stood at row 1 of a, b, c.
  EXPECT_EQ(removed[0][1].toInt(), 1);
  model->setConversations({conversation("n", "New"), conversation("a", "A"), conversation("c", "C")});
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  // The id stays n and only the title differs, so the row is reported as changed and not as
  // removed and inserted.
  model->setConversations({conversation("n", "Renamed"), conversation("a", "A"), conversation("c", "C")});
  EXPECT_EQ(changed.count(), 1);
  // Checked before the reordering below, for which only the resulting rows matter and not the
  // signals that lead there.
  EXPECT_EQ(reset.count(), 0);
  model->setConversations({conversation("c", "C"), conversation("a", "A"), conversation("n", "Renamed")});

  ASSERT_EQ(list->rowCount(), 3);
  const std::vector<std::string> expected{"C", "A", "Renamed"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(list->data(list->index(row), ConversationListModel::TitleRole).toString().toStdString(),
              expected[static_cast<std::size_t>(row)]);
  }
}

// MARK: - The approval guard

core::Approval approval(std::string title, core::Approval::Operation perform = nullptr) {
  // Only the title and the operation vary between tests, and the title is what the guard compares.
  // Without an operation there is nothing to sign.
  return core::Approval("send", std::move(title), {{"To", "0xabc"}}, {"Address checked"}, "Sent.",
                        std::nullopt, std::nullopt, {}, std::move(perform));
}

class ApprovalGuard : public AppModelState {
 protected:
  // Runs the shown approval's operation as the approval sheet would, then lets the main thread catch up.
  void perform() {
    // An error from the operation is dropped, because these tests look at the state afterwards.
    // The test that cares about the error calls the operation directly.
    try {
      (*model->approval()->perform)();
    } catch (const std::exception&) {}
    // The model learns on the main thread that an operation has started or ended. Without
    // draining, the guard would not yet know about it.
    main.drain();
  }
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> out;
    for (const auto& [text, kind] : toasts.shown) {
      // Also checks the kind of each toast, so tests that compare only the texts still notice a
      // refusal shown as something other than information.
      EXPECT_EQ(kind, Toasts::Kind::info);
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(ApprovalGuard, TheSameApprovalAgainChangesNothing) {
  const auto changes = countEmissions(*model, &AppModel::approvalChanged);
  model->setApproval(approval("Send 5 USDC", [] { return std::string("0x1"); }));
  // The approval assigned here is the one the model already holds. It is recognised as the same,
  // so there is no second signal and no toast.
  model->setApproval(model->approval());
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(model->approval()->title, "Send 5 USDC");
  EXPECT_NE(model->approval()->perform, nullptr);
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(ApprovalGuard, WhileOneIsSigningAnotherWaits) {
  model->setApproval(approval("Send 5 USDC", [] { return std::string("0x1"); }));
  const auto shown = model->approval()->uid;
  // The operation has returned by now, but the sheet was never closed. That is enough for the
  // approval to keep its place against another one.
  perform();
  model->setApproval(approval("Swap 1 ETH"));
  EXPECT_EQ(model->approval()->uid, shown);
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Wait for the last approval to finish"});
}

TEST_F(ApprovalGuard, AfterASuccessTheSameTitleWaitsUntilTheSheetIsClosed) {
  model->setApproval(approval("Send 5 USDC", [] { return std::string("0x1"); }));
  const auto signed_ = model->approval()->uid;
  perform();
  model->setApproval(approval("Send 5 USDC", [] { return std::string("0x2"); }));
  EXPECT_EQ(model->approval()->uid, signed_);
  model->setApproval(std::nullopt);  // closes the sheet and clears the markers
  model->setApproval(approval("Send 5 USDC", [] { return std::string("0x2"); }));
  EXPECT_NE(model->approval()->uid, signed_);
  // One toast for two attempts: the first was refused, and the one after closing was accepted
  // silently.
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"Wait for the last approval to finish"});
}

TEST_F(ApprovalGuard, ATitleStillBeingSignedIsRefusedAndNothingStaysNothing) {
  model->setApproval(approval("Send 5 USDC", [] { return std::string("0x1"); }));
  // The operation starts on a worker; the sheet is closed before the main thread has seen it start.
  (*model->approval()->perform)();
  model->setApproval(std::nullopt);
  // Delivers the operation's reports after the sheet has gone. The title is held from here on,
  // although no approval is shown.
  main.drain();
  model->setApproval(approval("Send 5 USDC"));
  EXPECT_FALSE(model->approval().has_value());
  EXPECT_EQ(toastTexts(), std::vector<std::string>{"That one is still being signed"});
  // Only the title is held, so an approval with another one is accepted at once.
  model->setApproval(approval("Swap 1 ETH"));
  EXPECT_EQ(model->approval()->title, "Swap 1 ETH");
}

TEST_F(ApprovalGuard, AFailedOperationCanBeApprovedAgainAtOnce) {
  int calls = 0;
  model->setApproval(approval("Send 5 USDC", [&]() -> std::string {
    if (++calls == 1) throw std::runtime_error("Insufficient funds.");
    return "0x1";
  }));
  const auto& shown = *model->approval();
  // The error must still reach the caller, here as the sheet would see it, even though the model
  // also takes note of the failure.
  EXPECT_THROW((*shown.perform)(), std::runtime_error);
  main.drain();
  // The failure released the markers: another approval may take its place.
  model->setApproval(approval("Swap 1 ETH"));
  EXPECT_EQ(model->approval()->title, "Swap 1 ETH");
  EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(ApprovalGuard, AnApprovalWithoutAnOperationIsStoredUnchanged) {
  auto plain = approval("Connect a site");
  model->setApproval(plain);
  // The same uid and a null operation show that the model has not put an operation of its own in
  // place of the missing one.
  EXPECT_EQ(model->approval()->uid, plain.uid);
  EXPECT_EQ(model->approval()->perform, nullptr);
}

}  // namespace
}  // namespace brisel::app::test
