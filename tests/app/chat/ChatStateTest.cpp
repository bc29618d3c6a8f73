// The state behind the chat views: the thread's list model, styled reply text, the dropped-file
// pick, the composer's rules and file reads, the approval review and the wallet-password prompt.

#include "app/AppModelFixture.h"
#include "app/wallets/ApprovalReview.h"
#include "app/chat/ComposerState.h"
#include "app/chat/DropPick.h"
#include "app/host/PasswordPrompt.h"
#include "app/chat/RichText.h"
#include "app/chat/TextLines.h"
#include "app/chat/ThreadModel.h"
#include "core/records/Card.h"
#include "wallet/WalletError.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

#include <future>
#include <thread>

namespace brisel::app::test {
namespace {

using Role = core::Message::Role;

// Gives the message a random id and leaves `done` at its default, so a test that needs a finished
// reply sets the flag itself, as the money-line test does.
core::Message reply(std::string text) {
  core::Message m;
  m.id = platform::Uuid::random();
  m.role = Role::assistant;
  m.text = std::move(text);
  return m;
}

// Takes the user message from the fixture's helper and gives it a fresh id, so two questions with
// the same text, such as the repeated "q" in the first test, are still different messages.
core::Message asked(std::string text) {
  auto m = userMessage(std::move(text));
  m.id = platform::Uuid::random();
  return m;
}

// Runs the Qt event loop until `done` holds; a failing wait ends after ten seconds.
template <class Predicate>
bool processUntil(Predicate done) {
  // The guard is itself a Qt timer, so it expires only because the loop below keeps processing
  // events; a predicate that blocks would therefore defeat the ten-second limit. The predicate
  // runs many times and must bear being repeated.
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  guard.start(10000);
  while (!done() && guard.isActive())
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
  // Asks once more instead of returning a stored result, so a condition that turns true during the
  // last round of events still counts as met.
  return done();
}

// The base for the suites that need an app model. The model is made anew for each test by the
// member initializer, after the AppModelTest part exists, and is destroyed before it, so the
// toasts and the job queue inherited from there outlive the model.
class ChatStateTest : public AppModelTest {
 protected:
  std::unique_ptr<AppModel> model = make(false);
};

// ---- the thread's list model ----

struct ListChanges {
  // The spies count from the moment they are built. Tests therefore create this after setApp(),
  // which keeps the signals of the first fill out of the counts, and before the change they want
  // to measure.
  explicit ListChanges(ThreadModel& list)
      : changed(&list, &ThreadModel::dataChanged),
        inserted(&list, &ThreadModel::rowsInserted),
        removed(&list, &ThreadModel::rowsRemoved),
        reset(&list, &ThreadModel::modelReset) {}
  // Each spy keeps one entry per signal with its arguments in signal order: dataChanged holds top
  // left, bottom right and roles, while rowsInserted and rowsRemoved hold parent, first row and
  // last row.
  QSignalSpy changed, inserted, removed, reset;
};

// Six messages alternate between user and assistant, so the last one, index 5, is a reply. Only
// its text grows, and the list must answer with a single dataChanged in either order instead of
// inserting, removing or resetting rows.
TEST_F(ChatStateTest, AStreamingReplyChangesOnlyItsOwnRow) {
  std::vector<core::Message> thread;
  for (int i = 0; i < 6; ++i) thread.push_back(i % 2 ? reply("answer " + std::to_string(i)) : asked("q"));
  model->setMessages(thread);
  for (const bool newestFirst : {false, true}) {
    ThreadModel list;
    // In Fatal mode the tester ends the run as soon as the model breaks the item-model contract,
    // for example with a row count that doesn't fit its signals. It is attached before setApp(),
    // so the first fill is checked too.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setNewestFirst(newestFirst);
    list.setApp(model.get());
    ListChanges changes(list);
    // A copy that keeps the message ids, so the list sees the same thread with a longer last text.
    // The model lives on between the two passes: the text is "answer 5 and more" after the first
    // and "answer 5 and more and more" after the second.
    auto next = model->messages();
    next.back().text += " and more";
    model->setMessages(next);
    // An ASSERT, since the next line takes front() of the recorded signals and would read from an
    // empty list if none had come.
    ASSERT_EQ(changes.changed.count(), 1);
    const int row = changes.changed.front().front().value<QModelIndex>().row();
    // The reply is the sixth message: row 5 with the oldest on top, row 0 with the newest on top.
    EXPECT_EQ(row, newestFirst ? 0 : 5);
    EXPECT_EQ(list.data(list.index(row), ThreadModel::TextRole).toString().toStdString(), next.back().text);
    EXPECT_EQ(changes.inserted.count() + changes.removed.count() + changes.reset.count(), 0);
  }
}

// While a reply streams its text comes in styled pieces, of which a token changes only the last,
// and the row tells only of the text; once done it is one piece, for a selection across all of it.
TEST_F(ChatStateTest, AStreamingReplyComesInPiecesAndIsOnePieceOnceDone) {
  auto streaming = reply("First line with **bold**.\nSecond");
  model->setMessages({asked("q"), streaming});
  ThreadModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setApp(model.get());
  // Reads the role afresh on every call, so the same lambda gives the pieces before the change,
  // after it and once the reply is done.
  const auto pieces = [&] { return list.data(list.index(1), ThreadModel::ParagraphsRole).toStringList(); };
  const auto styled = [](const char* text) { return QString::fromStdString(rich(text)); };
  // The streaming text is cut at its line break: the finished first line and the unfinished
  // "Second" are styled apart, each as rich() would style it alone.
  EXPECT_EQ(pieces(), (QStringList{styled("First line with **bold**."), styled("Second")}));
  const QStringList before = pieces();

  ListChanges changes(list);
  auto next = model->messages();
  next.back().text += " line.\nThird";
  model->setMessages(next);
  ASSERT_EQ(changes.changed.count(), 1);
  // The third argument of dataChanged is the list of roles. It is compared as a set below because
  // the order in which the roles are named doesn't matter.
  const auto roles = changes.changed.front().at(2).value<QList<int>>();
  EXPECT_EQ(QSet<int>(roles.begin(), roles.end()), (QSet<int>{ThreadModel::TextRole, ThreadModel::ParagraphsRole}));
  const QStringList after = pieces();
  ASSERT_EQ(after.size(), 3);
  // Compares the string buffers, not the characters: QString shares its data between copies, so a
  // piece styled again would hold equal text in another buffer and fail here. `before` has to stay
  // alive for this, as it holds the old buffer.
  EXPECT_TRUE(after[0].isSharedWith(before[0])) << "a finished piece is kept, not styled again";
  EXPECT_EQ(after[1], styled("Second line."));
  EXPECT_EQ(after[2], styled("Third"));

  // Nothing but the flag changes here, yet the three pieces must become one, styled from the whole
  // text with its line breaks.
  next.back().done = true;
  model->setMessages(next);
  EXPECT_EQ(pieces(), QStringList{styled("First line with **bold**.\nSecond line.\nThird")});

  // The plain text the view draws is the user's; a reply's is drawn from its pieces alone.
  EXPECT_EQ(list.data(list.index(0), ThreadModel::ShownTextRole).toString(), "q");
  // The reply's plain text is still there under TextRole, as the next check shows; only the role
  // for drawing is empty, so the view can't show the text twice.
  EXPECT_EQ(list.data(list.index(1), ThreadModel::ShownTextRole).toString(), "");
  EXPECT_EQ(list.data(list.index(1), ThreadModel::TextRole).toString().toStdString(), next.back().text);
  EXPECT_TRUE(list.data(list.index(0), ThreadModel::ParagraphsRole).toStringList().isEmpty());
}

// A finished reply's money line reaches its row alone, {text, first}; other rows have none.
TEST_F(ChatStateTest, AMoneyLineReachesOnlyItsReplysRow) {
  // The reply is finished before the list sees it, so the later change concerns the money line
  // alone and no text or paragraph role is mixed into the signal.
  auto answer = reply("Gesendet ✅");
  answer.done = true;
  model->setMessages({asked("send 5 usdc to bob"), answer});
  ThreadModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setApp(model.get());
  EXPECT_FALSE(list.data(list.index(1), ThreadModel::MoneyLineRole).isValid());
  EXPECT_EQ(list.roleNames().value(ThreadModel::MoneyLineRole), "moneyLine");

  ListChanges changes(list);
  auto next = model->messages();
  next.back().moneyLine =
      core::MoneyLine{"Nothing is waiting for your approval, and nothing was sent.", true};
  // The user's message is given a line as well, to show that the list withholds it by the kind of
  // message and not because the field is empty.
  next.front().moneyLine = core::MoneyLine{"not drawn on a user's bubble", false};
  model->setMessages(next);
  // Both rows report the change, although row 0 goes on returning an invalid value: the signal
  // follows the message's field, while data() decides what is shown.
  ASSERT_EQ(changes.changed.count(), 2);
  for (const auto& change : changes.changed) {
    EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>{ThreadModel::MoneyLineRole});
  }
  const auto line = list.data(list.index(1), ThreadModel::MoneyLineRole).toMap();
  EXPECT_EQ(line.value("text").toString(), "Nothing is waiting for your approval, and nothing was sent.");
  EXPECT_TRUE(line.value("first").toBool());
  EXPECT_FALSE(list.data(list.index(0), ThreadModel::MoneyLineRole).isValid());
}

// Each case swaps one thread for another and checks which signal the list uses: rows inserted,
// rows removed, or a full reset when no message is shared. Afterwards every row is compared with
// the new thread, so a right signal with wrong contents also fails.
TEST_F(ChatStateTest, TheListFollowsAppendedRemovedAndReplacedThreads) {
  struct Case {
    const char* name;
    bool newestFirst;
    int before;
    int after;       // messages after the change; the first min(before, after) are kept
    bool otherChat;  // the new thread is another chat's
    // The first row named by the signal, or -1 when that signal must not come. The number of rows
    // isn't checked here, only where they begin.
    int insertedAt, removedAt;
  };
  // With the newest on top, changes at the end of the thread happen at the top of the list. Going
  // from 2 to 4 messages inserts at row 0 instead of row 2. Going from 3 to 1 keeps the oldest
  // message, which sat in row 2, and removes from row 0.
  const Case cases[] = {
      {"append", false, 2, 4, false, 2, -1},       {"append newest first", true, 2, 4, false, 0, -1},
      {"cleared", false, 3, 0, false, -1, 0},      {"cleared newest first", true, 3, 1, false, -1, 0},
      {"another chat", false, 2, 2, true, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<core::Message> thread;
    for (int i = 0; i < c.before; ++i) thread.push_back(asked("m" + std::to_string(i)));
    model->setMessages(thread);
    ThreadModel list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setNewestFirst(c.newestFirst);
    list.setApp(model.get());
    ListChanges changes(list);
    std::vector<core::Message> next;
    // Kept messages are copied together with their ids, which is what makes them the same messages
    // to the list. For another chat nothing is copied, so both messages are new even though the
    // count stays at 2.
    if (!c.otherChat) next.assign(thread.begin(), thread.begin() + std::min(c.before, c.after));
    while (static_cast<int>(next.size()) < c.after) next.push_back(asked("n" + std::to_string(next.size())));
    model->setMessages(next);
    EXPECT_EQ(list.count(), c.after);
    EXPECT_EQ(changes.reset.count(), c.otherChat ? 1 : 0);
    EXPECT_EQ(changes.inserted.count(), c.insertedAt >= 0 ? 1 : 0);
    if (c.insertedAt >= 0) {
      EXPECT_EQ(changes.inserted.front().at(1).toInt(), c.insertedAt);
    }
    EXPECT_EQ(changes.removed.count(), c.removedAt >= 0 ? 1 : 0);
    if (c.removedAt >= 0) {
      EXPECT_EQ(changes.removed.front().at(1).toInt(), c.removedAt);
    }
    for (int row = 0; row < list.count(); ++row) {
      // Newest first turns the index round: with four messages, row 0 shows next[3] and row 3
      // shows next[0].
      const auto& message = next[static_cast<std::size_t>(c.newestFirst ? list.count() - 1 - row : row)];
      EXPECT_EQ(list.data(list.index(row), ThreadModel::TextRole).toString().toStdString(), message.text);
    }
  }
}

// Covers how a message's form is chosen and when its steps line appears. A status means the reply
// is still being worked on, which hides the line even though its label is already counted.
TEST_F(ChatStateTest, EachMessageGetsItsFormAndStepsLine) {
  struct Case {
    const char* name;
    core::Message message;
    const char* form;
    bool showSteps;
    const char* stepsLabel;
  };
  // Builds a reply whose form stays "reply", varying only what the steps line depends on: the step
  // count, the tools used and the status.
  auto withSteps = [](std::int64_t steps, std::vector<std::string> tools, std::optional<std::string> status) {
    auto m = reply("done");
    m.steps = steps;
    m.tools = std::move(tools);
    m.status = std::move(status);
    return m;
  };
  auto note = reply("Sent.");
  note.note = true;
  note.run = "Morning";  // a note wins over a run
  auto run = reply("Balances");
  run.run = "Morning";
  // The label takes the larger of the step count and the number of tools: 1 step with 2 tools
  // reads "2 steps", and 0 steps with 1 tool reads "1 step". Whether the line shows depends on the
  // step count itself, so that last case has a label but stays hidden.
  const Case cases[] = {
      {"user", asked("hi"), "user", false, "0 steps"},
      {"note and run", note, "note", false, "0 steps"},
      {"run", run, "run", false, "0 steps"},
      {"working", withSteps(3, {}, "Thinking"), "reply", false, "3 steps"},
      {"one step, two tools", withSteps(1, {"a", "b"}, std::nullopt), "reply", true, "2 steps"},
      {"two steps, no tools", withSteps(2, {}, std::nullopt), "reply", true, "2 steps"},
      {"one step", withSteps(1, {"a"}, std::nullopt), "reply", true, "1 step"},
      {"tools but no steps", withSteps(0, {"a"}, std::nullopt), "reply", false, "1 step"},
  };
  std::vector<core::Message> thread;
  for (const auto& c : cases) thread.push_back(c.message);
  model->setMessages(thread);
  ThreadModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setApp(model.get());
  for (int row = 0; row < list.count(); ++row) {
    // Row and case share an index because the thread was built from the table in order and the
    // list shows the oldest first unless told otherwise.
    const auto& c = cases[row];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.data(list.index(row), ThreadModel::FormRole).toString(), c.form);
    EXPECT_EQ(list.data(list.index(row), ThreadModel::ShowStepsRole).toBool(), c.showSteps);
    EXPECT_EQ(list.data(list.index(row), ThreadModel::StepsLabelRole).toString(), c.stepsLabel);
  }
}

// The view names a button by position only, so the list has to look it up again in the current
// thread and ignore positions that no longer lead to one.
TEST_F(ChatStateTest, ATappedButtonRunsThroughTheAppModelAndAGoneOneDoesNothing) {
  auto m = reply("Here you go");
  // The last argument is the toast shown when the button runs. It is how this test recognises
  // which button was reached.
  m.actions = {core::Action("Copy", std::nullopt, std::nullopt, std::nullopt, "Copied")};
  m.blocks = {core::Block(std::in_place_type<core::TextBlock>, core::TextBlock{"More"}),
              core::Block(std::in_place_type<core::ActionsBlock>,
                          core::ActionsBlock{
                              {core::Action("Share", std::nullopt, std::nullopt, std::nullopt, "Shared")}})};
  model->setMessages({asked("hi"), m});
  ThreadModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setApp(model.get());
  const auto blocks = list.data(list.index(1), ThreadModel::BlocksRole).toList();
  ASSERT_EQ(blocks.size(), 2);
  EXPECT_EQ(blocks[0].toMap().value("kind").toString(), "text");
  EXPECT_EQ(blocks[1].toMap().value("actions").toList().front().toMap().value("title").toString(), "Share");

  // The arguments are the row, the block within the message and the button within that block. A
  // block of -1 means the message's own actions, so this runs "Copy", and the next call runs
  // "Share" from block 1.
  list.runAction(1, -1, 0);
  list.runAction(1, 1, 0);
  list.runAction(1, 0, 0);   // a text block has no buttons
  list.runAction(1, -1, 5);  // no such button
  list.runAction(7, -1, 0);  // no such message
  std::vector<std::string> shown;
  for (const auto& toast : toasts.shown) shown.push_back(toast.first);
  // Five calls but only two toasts, in the order of the calls: the three that point at nothing
  // leave no trace and don't crash.
  EXPECT_EQ(shown, (std::vector<std::string>{"Copied", "Shared"}));
}

// The crumb is looked up by name in the project list, so a chat whose project isn't there has
// none. The colour is the project's number written as six lower-case hex digits, 0x2563EB giving
// "#2563eb".
TEST_F(ChatStateTest, TheCrumbNamesTheChatsProjectWhileItExists) {
  Project project;
  project.name = "Office move";
  project.hex = 0x2563EB;
  model->setProjectList({project});
  ThreadModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setApp(model.get());
  EXPECT_TRUE(list.crumb().isEmpty());
  model->setChatProject("Office move");
  EXPECT_EQ(list.crumb().value("color").toString(), "#2563eb");
  model->setChatProject("Gone");
  EXPECT_TRUE(list.crumb().isEmpty());
  model->setChatProject("Office move");
  // Opening the crumb does two things that belong together: it marks the project as open and moves
  // the app to the projects route.
  list.openCrumb();
  EXPECT_EQ(model->projectOpen(), "Office move");
  EXPECT_EQ(model->route(), Route::projects);
}

// ---- styled text ----

TEST(RichText, InlineMarkdownIsStyledAndEverythingElseShownAsTyped) {
  // `body` is what lies between the opening div tag and the closing one that rich() puts around
  // its output; the wrapper is checked separately.
  struct Case {
    const char* text;
    const char* body;
  };
  // Markup that isn't complete or isn't supported must come out as typed, with HTML characters
  // escaped, also inside code and link addresses. A link with a javascript: address keeps its
  // label "run" but gets no anchor.
  const Case cases[] = {
      {"**25 USDC** by *30 April*", "<b>25 USDC</b> by <i>30 April</i>"},
      {"use `a<b` here", "use <code>a&lt;b</code> here"},
      {"~~old~~ new", "<s>old</s> new"},
      {"about ~5 minutes", "about ~5 minutes"},
      {"~one~ tilde each", "~one~ tilde each"},
      {"\\*not bold\\*", "*not bold*"},
      {"snake_case_name stays", "snake_case_name stays"},
      {"* a list mark", "* a list mark"},
      {"[docs](https://example.com/a?b=1&c=2)", "<a href=\"https://example.com/a?b=1&amp;c=2\">docs</a>"},
      {"[run](javascript:alert(1))", "run"},
      {"<script>x</script> & \"q\"", "&lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;"},
      {"two\nlines  and  spaces", "two<br/>lines  and  spaces"},
      {"**unclosed", "**unclosed"},
      {"***both***", "<i><b>both</b></i>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string out = rich(c.text);
    // The first '>' ends the wrapper's opening tag, as any '>' in the text itself comes later. The
    // body starts one character after it and ends before the six characters of "</div>".
    const auto open = out.find('>');
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(out.substr(open + 1, out.size() - open - 1 - std::string("</div>").size()), c.body);
    // HTML would fold runs of spaces into one. This style keeps the two spaces in "lines  and
    // spaces", while line breaks are turned into <br/> tags.
    EXPECT_NE(out.find("white-space: pre-wrap"), std::string::npos);
  }
}

// ---- the dropped file ----

TEST(DropPick, TakesTheFirstFileAndSaysWhatWasLeftOut) {
  // The folders and files really exist, because a folder can be told from a file only by looking
  // at the disk.
  brisel::test::TempHome home;
  const auto root = home.dataHome();
  std::filesystem::create_directories(root / "folder one");
  std::filesystem::create_directories(root / "folder two");
  for (const char* name : {"a.txt", "b.csv", "c.pdf"}) std::ofstream(root / name) << "x";
  // Only builds a URL from the name and doesn't check that anything is there, which the
  // "missing.txt" case relies on.
  const auto file = [&](const char* name) {
    return QUrl::fromLocalFile(QString::fromStdString((root / name).string()));
  };
  struct Case {
    const char* name;
    QList<QUrl> urls;
    std::optional<std::string> picked;
    std::optional<std::string> note;
  };
  // Folders are passed over and the first local file in drop order wins, so c.pdf is taken before
  // a.txt. A note appears when something local was left out or when there were only folders; a web
  // link gives neither a file nor a note.
  const Case cases[] = {
      {"one file", {file("a.txt")}, "a.txt", std::nullopt},
      {"a folder and a file",
       {file("folder one"), file("b.csv")},
       "b.csv",
       "Brisel takes one file per message. Attached b.csv."},
      {"two folders",
       {file("folder one"), file("folder two")},
       std::nullopt,
       "Folders can't be attached. Drop a file."},
      {"three files",
       {file("c.pdf"), file("a.txt"), file("b.csv")},
       "c.pdf",
       "Brisel takes one file per message. Attached c.pdf."},
      {"web links only", {QUrl("https://example.com/a.txt")}, std::nullopt, std::nullopt},
      {"a file that isn't there is still taken", {file("missing.txt")}, "missing.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = DropPick::file(c.urls);
    // Compares the file name alone, as the temporary folder in front of it differs from run to
    // run.
    EXPECT_EQ(result.file ? std::optional<std::string>(result.file->filename().string()) : std::nullopt,
              c.picked);
    EXPECT_EQ(result.note, c.note);
  }
}

// ---- the composer ----

class ComposerStateTest : public ChatStateTest {
 protected:
  ComposerState state;
  // Connects the composer to the test's model before the test body runs. The composer is a member
  // of the derived class, so it is destroyed before the model it points to.
  void SetUp() override { state.setApp(model.get()); }
};

TEST_F(ComposerStateTest, WhatCanBeSentAndWhatASlashCompletes) {
  struct Case {
    const char* text;
    bool canSend;
    const char* slash;
    int matches;
  };
  // A slash command is recognised only while the text starts with "/" and holds no white space,
  // and it is compared in lower case: "/REM" becomes "/rem" and matches. "/remember x" is past
  // that stage, so its slash is empty, and an empty slash matches the one command there is.
  const Case cases[] = {
      {"", false, "", 1},        {"  \n ", false, "", 1},      {"hello", true, "", 1},
      {"/", true, "/", 1},       {"/REM", true, "/rem", 1},    {"/remember", true, "/remember", 1},
      {"/xyz", true, "/xyz", 0}, {"/remember x", true, "", 1}, {"say /rem", true, "", 1},
      {"/rem\n", true, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    state.setText(c.text);
    EXPECT_EQ(state.canSend(), c.canSend);
    EXPECT_EQ(state.slash(), c.slash);
    EXPECT_EQ(state.matching().size(), c.matches);
  }
  state.setText("/RE");
  // escape() reports whether it used the key: it clears a command being typed and returns true,
  // but leaves ordinary text alone and returns false, so the caller can let the key do something
  // else.
  EXPECT_TRUE(state.escape());
  EXPECT_EQ(state.text(), "");
  state.setText("plain");
  EXPECT_FALSE(state.escape());
  EXPECT_EQ(state.text(), "plain");
}

// With a match, submit() fills in the command plus a trailing space and asks for focus so that
// typing can go on. The space also ends completion: a second submit() would no longer find a slash
// to complete.
TEST_F(ComposerStateTest, ReturnCompletesACommandInsteadOfSendingIt) {
  QSignalSpy focus(&state, &ComposerState::focusRequested);
  state.setText("/");
  state.submit();
  EXPECT_EQ(state.text(), "/remember ");
  EXPECT_EQ(focus.count(), 1);
  EXPECT_TRUE(model->messages().empty());
  state.setText("/nothing");
  state.submit();
  EXPECT_EQ(model->messages().size(), 2u);  // sent as an ordinary message
  EXPECT_EQ(model->messages().front().text, "/nothing");
}

TEST_F(ComposerStateTest, SendingHandsOverTheTextAsTypedAndClearsTheBox) {
  // The reader stands in for the disk, so the path given to attachPath() needn't exist. It must be
  // set before attachPath(), which starts the read.
  state.setReader([](const std::filesystem::path& file) {
    return core::Attachment(file.filename().string(), std::nullopt, "1 KB", "Device", std::nullopt);
  });
  state.attachPath("/tmp/notes.bin");
  // attachPath() returns before the file is there; the result arrives through the event loop, so
  // the test has to wait before it submits.
  ASSERT_TRUE(processUntil([&] { return state.hasFile(); }));
  state.setText("  what is this?  ");
  state.submit();
  EXPECT_EQ(state.text(), "");
  EXPECT_FALSE(state.hasFile());
  ASSERT_EQ(model->messages().size(), 2u);
  EXPECT_EQ(model->messages().front().attachment->name, "notes.bin");
  EXPECT_EQ(model->messages().front().text, "what is this?");  // the app model trims it
}

// submit() and press() differ while a reply runs: the return key only explains why nothing is sent
// and keeps the text, whereas the button has become the stop button and ends the reply.
TEST_F(ComposerStateTest, WhileAReplyRunsReturnSaysToWaitAndKeepsEverything) {
  model->setBusy(true);
  EXPECT_TRUE(state.stopState());
  state.setText("next question");
  state.submit();
  EXPECT_EQ(state.text(), "next question");
  ASSERT_FALSE(toasts.shown.empty());
  EXPECT_EQ(toasts.shown.back().first, "Brisel is still replying. Wait, or tap stop.");
  EXPECT_TRUE(model->messages().empty());
  state.press();  // the stop button
  EXPECT_FALSE(model->busy());
  EXPECT_FALSE(state.stopState());
}

// With its own send, the composer emits `sent` and leaves the app model out of it, so a running
// reply neither blocks it nor turns its button into a stop button. An entry of blanks is still
// refused.
TEST_F(ComposerStateTest, AComposerOfItsOwnHandsTheSendOverEvenWhileAReplyRuns) {
  QSignalSpy sent(&state, &ComposerState::sent);
  QSignalSpy stop(&state, &ComposerState::stopStateChanged);
  state.setOwnSend(true);
  model->setBusy(true);
  EXPECT_FALSE(state.stopState());
  state.setText("  ");
  state.submit();
  EXPECT_EQ(sent.count(), 0);
  state.setText("  every day at 7  ");
  state.press();
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent[0][0].toString(), "  every day at 7  ");  // as typed
  // The second argument carries the attached file as a map, which is empty when there is none.
  EXPECT_TRUE(sent[0][1].toMap().isEmpty());
  EXPECT_EQ(state.text(), "");
  EXPECT_TRUE(model->messages().empty());
  EXPECT_TRUE(toasts.shown.empty());
  EXPECT_TRUE(model->busy());
  state.setOwnSend(false);
  EXPECT_TRUE(state.stopState());
  // A lower bound, so the signal may also come when the value ends up the same; what counts is
  // that the view is told to read it again after the switches.
  EXPECT_GE(stop.count(), 2);
}

TEST_F(ComposerStateTest, AProjectsComposerAlwaysBeginsANewChatInItsProjectEvenWhileAReplyRuns) {
  Project research;
  research.name = "Research";
  model->setProjectList({research});
  // The open chat belongs to the same project, and a reply runs in it.
  model->setConversations({conversation("open", "Earlier", std::string("Research"))});
  model->openConversation("open");
  // A copy taken before the send, so the open chat's messages can be compared with it at the end.
  const auto before = model->conversations();
  model->setBusy(true);
  state.setNewChatProject("Research");
  EXPECT_FALSE(state.stopState());
  state.setReader([](const std::filesystem::path& file) {
    return core::Attachment(file.filename().string(), std::nullopt, "1 KB", "Device", std::nullopt);
  });
  state.attachPath("/tmp/plan.txt");
  ASSERT_TRUE(processUntil([&] { return state.hasFile(); }));
  state.setText("What should we test first?");
  state.press();
  EXPECT_TRUE(toasts.shown.empty());
  EXPECT_EQ(state.text(), "");
  EXPECT_FALSE(state.hasFile());
  ASSERT_EQ(model->conversations().size(), 2u);
  // Finds the new chat without assuming whether it was put at the front or the back of the list.
  // The reference points into the model's list and holds only as long as that list isn't changed.
  const auto& made = model->conversations().front().id == "open" ? model->conversations().back()
                                                                 : model->conversations().front();
  EXPECT_NE(made.id, "open");
  EXPECT_EQ(made.project, std::optional<std::string>("Research"));
  EXPECT_EQ(made.title, "What should we test first?");
  EXPECT_EQ(model->currentID(), std::optional<std::string>(made.id));
  ASSERT_FALSE(model->messages().empty());
  EXPECT_EQ(model->messages().front().text, "What should we test first?");
  ASSERT_TRUE(model->messages().front().attachment);
  EXPECT_EQ(model->messages().front().attachment->name, "plan.txt");
  // The chat that was open keeps its messages.
  const auto old = std::find_if(model->conversations().begin(), model->conversations().end(),
                                [](const core::Conversation& c) { return c.id == "open"; });
  // Checked before `old` is followed below, as an iterator at the end points at no conversation.
  ASSERT_NE(old, model->conversations().end());
  EXPECT_EQ(old->messages, before.front().messages);
  EXPECT_EQ(model->route(), Route::home);
}

TEST_F(ComposerStateTest, AnOlderSlowerReadNeverReplacesTheNewerFile) {
  std::promise<void> releaseFirst;
  // Shared, because the reader lambda is copied and may be called for both files, and a plain
  // future can be neither copied nor waited on after its value is taken. If an earlier check ends
  // the test, destroying the promise also wakes the waiting read.
  auto first = releaseFirst.get_future().share();
  state.setReader([first](const std::filesystem::path& file) {
    // Holds back only the older read. The reader must run off the main thread for this, or the
    // wait would stop the very loop that is to deliver the newer file.
    if (file.filename() == "old.txt") first.wait();
    return core::Attachment(file.filename().string(), std::nullopt, "", "Device", "text");
  });
  state.attachPath("/tmp/old.txt");
  state.attachPath("/tmp/new.txt");
  EXPECT_EQ(state.reading(), "new.txt");
  EXPECT_FALSE(state.canSend());
  // The newer read lands first; the row stays while the older one still runs.
  ASSERT_TRUE(processUntil([&] { return state.hasFile(); }));
  // The newer file is already in place, yet sending stays blocked until the older read has ended
  // as well, even though its result will be dropped.
  EXPECT_EQ(state.file().value("name").toString(), "new.txt");
  EXPECT_EQ(state.reading(), "new.txt");
  EXPECT_FALSE(state.canSend());
  releaseFirst.set_value();
  ASSERT_TRUE(processUntil([&] { return state.reading().isEmpty(); }));
  EXPECT_EQ(state.file().value("name").toString(), "new.txt");
  // No text was typed in this test: an attached file alone is enough to send.
  EXPECT_TRUE(state.canSend());
}

TEST_F(ComposerStateTest, AFileDroppedOnTheWindowIsTakenUpAndCleared) {
  state.setReader([](const std::filesystem::path& file) {
    return core::Attachment(file.filename().string(), std::nullopt, "", "Device", "text");
  });
  model->setDroppedFile(std::filesystem::path("/tmp/dropped.csv"));
  // The drop is cleared at once, before the read has finished, so the same file can't be picked up
  // twice.
  EXPECT_FALSE(model->droppedFile());
  ASSERT_TRUE(processUntil([&] { return state.hasFile(); }));
  EXPECT_EQ(state.file().value("kind").toString(), "csv");

  // Dropped before a composer existed: the next one takes it when it comes.
  model->setDroppedFile(std::filesystem::path("/tmp/later.txt"));
  // Detaching the first composer leaves nobody to take the drop, so the file set on the next line
  // stays in the model until another composer arrives.
  state.setApp(nullptr);
  model->setDroppedFile(std::filesystem::path("/tmp/later.txt"));
  ComposerState later;
  // Set before setApp(), which takes up the waiting file and starts reading it straight away.
  later.setReader([](const std::filesystem::path& file) {
    return core::Attachment(file.filename().string(), std::nullopt, "", "Device", "text");
  });
  later.setApp(model.get());
  EXPECT_FALSE(model->droppedFile());
  ASSERT_TRUE(processUntil([&] { return later.hasFile(); }));
  EXPECT_EQ(later.file().value("name").toString(), "later.txt");
}

// ---- the approval review ----

class ApprovalReviewTest : public ChatStateTest {
 protected:
  // An approval with one detail line and two checks, so a finished scan passes 2. `perform` is the
  // operation that approving runs; a null one stands for an approval that has nothing to run.
  core::Approval approval(core::Approval::Operation perform) {
    return core::Approval("Send on Local", "Send 1 ETH",
                          {{"To", "0x8ba1f109551bD432803012645Ac136ddd64DBA72"}},
                          {"Simulation matches summary", "Within daily limit"}, "Sent 1 ETH", std::nullopt,
                          std::nullopt, {}, std::move(perform));
  }
  // Raises `raised` on the app model and opens its review, scanned.
  std::unique_ptr<ApprovalReview> open(core::Approval raised) {
    // The approval has to be in the model before the review is attached, as the review takes it
    // from there. Until scan() is called it stays in "scanning" with no check passed.
    model->setApproval(std::move(raised));
    auto review = std::make_unique<ApprovalReview>();
    review->setApp(model.get());
    EXPECT_EQ(review->phase(), "scanning");
    EXPECT_EQ(review->passed(), 0);
    review->scan();
    return review;
  }
  // Drains the app model's posted jobs while Qt delivers the review's.
  bool settle(ApprovalReview& review, const char* phase) {
    // The fixture's jobs run only when drained, so each look at the phase drains them first;
    // waiting on Qt events alone could leave the review short of its phase.
    return processUntil([&] {
      main.drain();
      return review.phase() == phase;
    });
  }
};

TEST_F(ApprovalReviewTest, ASuccessShowsItsResultLockedThenHandsItToTheAppModel) {
  // The operation returns a transaction hash; the review shows it shortened to the first ten
  // characters and the last eight, the same rule as for the address in the lines.
  auto review = open(approval(
      [] { return std::string("0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060"); }));
  EXPECT_EQ(review->phase(), "ready");
  EXPECT_EQ(review->passed(), 2);
  EXPECT_TRUE(review->canApprove());
  EXPECT_EQ(review->lines().front().toMap().value("short").toString(), "0x8ba1f109\u2026d64DBA72");
  QSignalSpy closed(review.get(), &ApprovalReview::closed);
  review->approve();
  EXPECT_EQ(review->phase(), "signing");
  EXPECT_TRUE(review->locked());
  review->approve();  // a second press while signing is ignored
  ASSERT_TRUE(settle(*review, "done"));
  EXPECT_TRUE(review->locked());
  EXPECT_EQ(review->resultLine(), "0x5c504ed4\u2026a1b22060");
  // While a success is on display the user can't dismiss it. The review closes on its own a little
  // later, and only then does the model drop the approval and count it.
  review->close();  // locked: nothing
  EXPECT_TRUE(model->approval());
  ASSERT_TRUE(processUntil([&] { return closed.count() == 1; }));
  EXPECT_FALSE(model->approval());
  EXPECT_EQ(model->approvalCount(), 1);
}

TEST_F(ApprovalReviewTest, RefusalsAndFailuresLeaveTheReviewOpenForAnotherTry) {
  // Without an operation.
  auto review = open(approval(nullptr));
  review->approve();
  EXPECT_EQ(review->failure(), ApprovalReview::notConnected);
  EXPECT_EQ(review->phase(), "ready");

  // Restored from disk.
  auto restored = approval(nullptr);
  restored.restored = true;
  // A restored approval shows its failure as soon as it is opened, without approve() being
  // pressed, and can't be approved at all, unlike the one above that fails only on the attempt.
  review = open(restored);
  EXPECT_EQ(review->failure(), ApprovalReview::expired);
  EXPECT_FALSE(review->canApprove());

  // An operation that throws, then succeeds with an empty result.
  auto attempts = std::make_shared<std::atomic<int>>(0);
  review = open(approval([attempts]() -> std::string {
    if (++*attempts == 1) throw wallet::WalletError::insufficientFunds("Not enough ETH for this send.");
    return "";
  }));
  review->approve();
  // Waits for the message and not for the phase, since a failed attempt goes back to "ready", the
  // phase it started from.
  ASSERT_TRUE(processUntil([&] { return !review->failure().isEmpty(); }));
  EXPECT_EQ(review->failure(), "Not enough ETH for this send.");
  EXPECT_EQ(review->phase(), "ready");
  review->approve();
  // A new attempt clears the old message at once, before its own outcome is known.
  EXPECT_EQ(review->failure(), "");
  ASSERT_TRUE(settle(*review, "done"));
  EXPECT_EQ(review->resultLine(), "");
  review->close();
  EXPECT_EQ(model->approvalCount(), 0);  // cancelled reviews record nothing

  // Cancel clears the app model's approval.
  review = open(approval(nullptr));
  review->close();
  EXPECT_FALSE(model->approval());
}

// Once a transaction has reached the chain, approving again could send it twice. Both outcomes
// therefore end in "done" with the hash shown and approval switched off, but unlike a success they
// aren't locked, so the user closes the sheet.
TEST_F(ApprovalReviewTest, AMoveThatReachedTheChainOffersNoSecondApproval) {
  const std::string hash = "0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060";
  struct Case {
    const char* name;
    std::function<std::string()> perform;
    const char* outcome;
    int recorded;  // approvals the app model records when the user closes the sheet
  };
  const Case cases[] = {
      {"still confirming",
       [hash]() -> std::string { throw wallet::WalletError::pending(hash, std::nullopt); }, "pending", 1},
      {"included but failed",
       [hash]() -> std::string {
         // The hash is only part of the message text here, while the pending error is given it as
         // an argument; txHash() must return it in both cases.
         throw wallet::WalletError::blocked("The transaction was included but failed on chain (" + hash +
                                            ").");
       },
       "failedOnChain", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The model is shared by the cases, so its count carries over: 0 to 1 after the pending case,
    // and still 1 after the failed one.
    const int before = model->approvalCount();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto review = open(approval([calls, perform = c.perform] {
      ++*calls;
      return perform();
    }));
    review->approve();
    ASSERT_TRUE(settle(*review, "done"));
    EXPECT_EQ(review->outcome(), c.outcome);
    EXPECT_EQ(review->txHash().toStdString(), hash);
    EXPECT_FALSE(review->canApprove());
    EXPECT_FALSE(review->locked());
    review->approve();
    main.drain();
    // The second approve() must not have started the operation again; the queue was drained first,
    // so a job posted there would have shown.
    EXPECT_EQ(calls->load(), 1);
    review->close();
    EXPECT_FALSE(model->approval());
    EXPECT_EQ(model->approvalCount(), before + c.recorded);
  }
}

// ---- the wallet-password prompt ----

TEST(PasswordPrompt, AWaitingWorkerGetsTheAnswerOrTheCancel) {
  PasswordPrompt prompt;
  struct Case {
    const char* name;
    // Runs on the main thread while the worker is waiting. answer() returns the text of what is
    // wrong with the entry, or an empty string when it is accepted.
    std::function<void()> respond;
    platform::DeviceAuthenticator::Status status;
    std::string password;
  };
  const Case cases[] = {
      {"answered", [&] { EXPECT_EQ(prompt.answer("correct horse"), ""); },
       platform::DeviceAuthenticator::Status::success, "correct horse"},
      {"cancelled", [&] { prompt.cancel(); }, platform::DeviceAuthenticator::Status::cancelled, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The request blocks until it is answered, so it needs a thread of its own while this one runs
    // the event loop that opens the prompt. Without launch::async it might be put off until get()
    // and then run here, where it is refused.
    auto asked =
        std::async(std::launch::async, [&] { return prompt.requestPassword("Send 1 ETH on Local"); });
    ASSERT_TRUE(processUntil([&] { return prompt.open(); }));
    EXPECT_EQ(prompt.reason(), "Send 1 ETH on Local");
    EXPECT_FALSE(prompt.choosing());
    c.respond();
    const auto answer = asked.get();
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(std::string(answer.password.data(), answer.password.data() + answer.password.size()),
              c.password);
    EXPECT_FALSE(prompt.open());
  }
}

TEST(PasswordPrompt, ChoosingNeedsTwoMatchingEntriesAndTheMainThreadIsNeverMadeToWait) {
  PasswordPrompt prompt;
  // Called on the main thread, the request fails at once: waiting here would stop the event loop
  // that has to show the prompt and take the answer.
  EXPECT_EQ(prompt.requestPassword("Open").status, platform::DeviceAuthenticator::Status::failed);
  auto chosen =
      std::async(std::launch::async, [&] { return prompt.choosePassword("Protect your new wallet"); });
  ASSERT_TRUE(processUntil([&] { return prompt.open(); }));
  EXPECT_TRUE(prompt.choosing());
  // When choosing, an empty or mismatched entry is turned down with a message and the prompt stays
  // open, so the worker goes on waiting until two equal entries arrive.
  EXPECT_EQ(prompt.answer("", ""), "Choose a password.");
  EXPECT_EQ(prompt.answer("one", "two"), "The two passwords don't match.");
  EXPECT_TRUE(prompt.open());
  EXPECT_EQ(prompt.answer("same", "same"), "");
  EXPECT_EQ(chosen.get().status, platform::DeviceAuthenticator::Status::success);
}

TEST(PasswordPrompt, GoingAwayCancelsEveryWaitingWorker) {
  auto prompt = std::make_unique<PasswordPrompt>();
  auto asked = std::async(std::launch::async, [&] { return prompt->requestPassword("Open"); });
  // Makes sure the worker is already waiting inside the prompt before reset() clears the pointer
  // it went through.
  ASSERT_TRUE(processUntil([&] { return prompt->open(); }));
  prompt.reset();
  // get() blocks this thread without running events, so the destructor itself has to wake the
  // worker; a cancel delivered through the event loop would never arrive.
  EXPECT_EQ(asked.get().status, platform::DeviceAuthenticator::Status::cancelled);
}

// The services that ask through the prompt outlive the window: once closed, it cancels the waiting
// worker and every later request without showing anything.
TEST(PasswordPrompt, AClosedPromptCancelsWaitingAndLaterRequests) {
  PasswordPrompt prompt;
  auto asked = std::async(std::launch::async, [&] { return prompt.requestPassword("Open"); });
  ASSERT_TRUE(processUntil([&] { return prompt.open(); }));
  prompt.close();
  EXPECT_EQ(asked.get().status, platform::DeviceAuthenticator::Status::cancelled);
  EXPECT_FALSE(prompt.open());
  auto later = std::async(std::launch::async, [&] { return prompt.choosePassword("Protect"); });
  // No events are processed while get() waits, so a closed prompt has to answer on the worker's
  // own thread.
  EXPECT_EQ(later.get().status, platform::DeviceAuthenticator::Status::cancelled);
  EXPECT_FALSE(prompt.open());
}

// A reply's lines as they stream: a changed line is one changed row, new lines are appended rows and
// a shorter text drops rows from the end; the same lines again change nothing.
TEST(TextLinesTest, NewLinesChangeOnlyTheRowsThatDiffer) {
  TextLines lines;
  QAbstractItemModelTester tester(&lines, QAbstractItemModelTester::FailureReportingMode::Fatal);
  struct Step {
    QStringList lines;
    // Numbers of signals, not of rows: going from one line to three inserts two rows with a single
    // signal.
    int changed, inserted, removed;
  };
  // The steps build on each other in one model. From "Hello, there, friend" to "Hi, there", row 0
  // changes, row 1 stays silent and row 2 is removed, giving 1, 0, 1.
  const std::vector<Step> steps{
      {{"Hel"}, 0, 1, 0},
      {{"Hello"}, 1, 0, 0},
      {{"Hello", "there", "friend"}, 0, 1, 0},
      {{"Hello", "there", "friend"}, 0, 0, 0},
      {{"Hi", "there"}, 1, 0, 1},
      {{}, 0, 0, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.lines.join("|").toStdString());
    // New spies for each step start at zero, so the counts belong to that step alone.
    QSignalSpy changed(&lines, &TextLines::dataChanged);
    QSignalSpy inserted(&lines, &TextLines::rowsInserted);
    QSignalSpy removed(&lines, &TextLines::rowsRemoved);
    lines.setLines(step.lines);
    EXPECT_EQ(changed.count(), step.changed);
    EXPECT_EQ(inserted.count(), step.inserted);
    EXPECT_EQ(removed.count(), step.removed);
    // An ASSERT, because the loop below uses the model's row number as an index into the step's
    // lines.
    ASSERT_EQ(lines.rowCount(), step.lines.size());
    for (int row = 0; row < lines.rowCount(); ++row)
      EXPECT_EQ(lines.data(lines.index(row), TextLines::LineRole).toString(), step.lines[row]);
  }
}

}  // namespace
}  // namespace brisel::app::test
