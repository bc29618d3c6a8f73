#pragma once

// moc reads this header too, and Qt 6.4's moc cannot parse the C++20 library headers these pull
// in; it needs none of them, since no signal or property uses their types.
#ifndef Q_MOC_RUN
#include "app/workspace/WorkspaceRecords.h"
#include "core/agent/Agent.h"
#include "core/agent/AgentEvent.h"
#include "core/agent/EventStream.h"
#include "core/records/Approval.h"
#include "core/records/Conversation.h"
#include "core/records/Message.h"
#include "core/tools/MoneyIntent.h"
#include "core/tools/RecipientTable.h"
#include "core/tools/ToolOutcome.h"
#include "model/store/ModelCatalog.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "platform/UserDefaults.h"
#include "wallet/tools/SwapIntent.h"
#endif

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>
#endif

namespace brisel::model {
class ModelStore;
}

namespace brisel::app {

class AutomationScheduling;
class CalendarStore;
class ConversationListModel;
class FilesStore;
class ModelStoreModel;
class MemoryNotes;
class Toasts;

// The one state object of a window: the page shown, the chats and the open thread, the workspace
// (projects, their instructions, automations, to-dos, switched-off cost lines), the assistant and
// the money approval under review. Lives on the main (Qt) thread.
//
// Every observed field has a getter, a change signal and, where views may change it, a setter.
// Assigning the value a field already holds emits nothing; the rules that follow an assignment
// (saving, pushing the assistant's context, the approval guard) run either way. The fields QML
// binds to are properties; the conversation list is a list model.
//
// The chats and workspace live in "chats.json" in the data folder, written on a thread of their own
// (ChatsWriter). One model owns that file at a time: a second window's model reads it but never
// writes it.
class AppModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The app model is made by the application.")
  Q_PROPERTY(QString route READ routeName WRITE setRouteName NOTIFY routeChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString user READ userText WRITE setUserText NOTIFY userChanged)
  Q_PROPERTY(QString currentID READ currentIDText NOTIFY currentIDChanged)
  Q_PROPERTY(QString chatProject READ chatProjectText NOTIFY chatProjectChanged)
  Q_PROPERTY(QString projectOpen READ projectOpenText WRITE setProjectOpenText NOTIFY projectOpenChanged)
  Q_PROPERTY(int focusTick READ focusTick NOTIFY focusTickChanged)
  Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
  Q_PROPERTY(bool pictureInChat READ pictureInChat NOTIFY pictureInChatChanged)
  Q_PROPERTY(QString tabRequest READ tabRequestText NOTIFY tabRequestChanged)
  Q_PROPERTY(int approvalCount READ approvalCount NOTIFY approvalCountChanged)
  Q_PROPERTY(bool hasApproval READ hasApproval NOTIFY approvalChanged)
  Q_PROPERTY(bool persist READ persist CONSTANT)
  Q_PROPERTY(bool remindersWhileClosed READ remindersWhileClosed CONSTANT)
  Q_PROPERTY(bool inChat READ inChat NOTIFY messagesChanged)
  Q_PROPERTY(QString currentTitle READ currentTitleText NOTIFY currentTitleChanged)
  Q_PROPERTY(QStringList recents READ recentsText NOTIFY conversationsChanged)
  Q_PROPERTY(QObject* conversations READ conversationList CONSTANT)
  // The on-device models for the model sheet and prompt; none without a model store.
  Q_PROPERTY(QObject* models READ modelsObject CONSTANT)

 public:
  // Which automation editor the Automations page shows.
  struct ExistingAutomation {
    std::string name;
    bool operator==(const ExistingAutomation&) const = default;
  };
  struct NewAutomation {
    std::string text;  // pre-filled prompt; empty for a blank editor
    bool operator==(const NewAutomation&) const = default;
  };
  using AutomationOpen = std::variant<ExistingAutomation, NewAutomation>;

  // A recipient spreadsheet waiting to become a batch send.
  struct BatchFile {
    std::string name;
    std::vector<core::RecipientTable::Row> rows;
    bool operator==(const BatchFile&) const = default;
  };

  // A project's name and its colour as sRGB components between 0 and 1.
  struct ProjectColor {
    std::string name;
    double red = 0, green = 0, blue = 0, opacity = 1;
  };

  // Where "Add funds" is headed while its sheet is up: the wallet in general, the Hyperliquid
  // account, or one token on one network (its chain id and symbol).
  struct FundGoal {
    enum class Kind { wallet, hyperliquid, token };
    Kind kind = Kind::wallet;
    std::string chain;   // the token case's chain id
    std::string symbol;  // the token case's symbol
    static const FundGoal wallet;
    static const FundGoal hyperliquid;
    static FundGoal token(std::string chain, std::string symbol) {
      return {Kind::token, std::move(chain), std::move(symbol)};
    }
    bool operator==(const FundGoal&) const = default;
  };

  // The result of a finished background run: the chat it filed, its reply, and whether that reply
  // still waits for the user's approval.
  struct BackgroundReply {
    std::string chatID;
    core::Message reply;
    bool needsApproval = false;
    bool operator==(const BackgroundReply&) const = default;
  };

  // Plans a batch send from tool arguments ({"symbol", "recipients", "chain"?}), the file's name and
  // whether the rows were read from a picture. Runs on a worker thread; throws with the user's
  // sentence when the plan cannot be made.
  using Multisend = std::function<core::ToolOutcome(const std::string& arguments, const std::string& source,
                                                    bool fromPicture)>;
  // Runs `job` on the main executor once `delay` has passed (or sooner, when the model goes away).
  using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> job)>;
  // Follows an in-app link that a page owns ("batch:…", "earn-deposit:…"); false when nothing here
  // knows it.
  using LinkHandler = std::function<bool(const std::string& link)>;
  // What the review a page's link opens shows of its move, as the window's status line names it
  // ("send 10 USDC to 2 addresses (0x1111…1111, 0x2222…2222)"); none when the page doesn't know it.
  using LinkWords = std::function<std::optional<std::string>(const std::string& link)>;
  // A review button as the status line names it: its action, amount and payee.
  using ReviewNamer = std::function<std::string(const core::Action& action)>;

  // What the model is built with; the agent and the user defaults are required. The references must
  // outlive the model, and the main executor every approval operation the model wrapped.
  struct Services {
    platform::MainExecutor& main;
    std::shared_ptr<core::Agent> agent;
    std::shared_ptr<platform::UserDefaults> defaults;
    MemoryNotes& memory;
    Toasts& toasts;
    model::ModelStore* models = nullptr;         // the on-device model store; none in tests without one
    AutomationScheduling* scheduler = nullptr;   // none until the scheduler exists
    std::function<platform::Date()> clock = {};  // now; the system clock when empty
    std::optional<std::filesystem::path> dataFolder = {};  // Application Support/Brisel when none
    bool persist = true;                     // reads and writes the user's data and starts background work
    bool remindersWhileClosed = false;       // a user manager keeps the reminders while the app is closed
    ChatsWriter::FileWriter writeFile = {};  // how the chats file is put on disk; atomic when empty
    Multisend multisend = {};                // the assistant's batch planner; none refuses batches
    After after = {};        // delayed main-loop jobs; a timer thread of the model's when empty
    LinkHandler links = {};  // links of pages that this model does not own
    LinkWords linkWords = {};  // what those links' reviews show, for the status line
    std::function<std::shared_ptr<core::Agent>()> backgroundAgent =
        {};                                           // a fresh agent for each background run
    std::vector<model::ModelSpec> modelCatalog = {};  // the models the sheet offers; the catalog's when empty
    // Makes a swap the Wallets page's pending swap, for the review it opens on the tab "agent-swap";
    // none where there is no Wallets page.
    std::function<void(const wallet::SwapIntent&)> reviewSwap = {};
    // The user's calendar (zone and locale) for the times shown; the system's current one when empty.
    std::function<UserCalendar()> calendar = {};
    // Where pictureInChat is copied on every assignment (the assistant's toolboxes); none in tests
    // without one.
    std::function<void(bool)> mirrorPicture = {};
    // The file library and the calendar, which a project's rename and delete carry along; none
    // leaves them as they are.
    FilesStore* library = nullptr;
    CalendarStore* calendarStore = nullptr;
  };

  // Data version of the chats file that this build writes; older ones are migrated at start-up.
  static constexpr long long currentDataVersion = 2;

  // Builds the model: reads the user's name, restores and migrates the chats, claims the chats file,
  // hooks the flush to the application's quit, pushes the first context and starts the model
  // store's first download and the automation scheduler.
  explicit AppModel(Services services, QObject* parent = nullptr);
  ~AppModel() override;
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // ---- observed state ----
  Route route() const { return route_; }
  void setRoute(Route route);
  const std::vector<core::Message>& messages() const { return messages_; }
  void setMessages(std::vector<core::Message> messages);
  const std::optional<core::Approval>& approval() const { return approval_; }
  // Guarded: an approval is refused while the one before it, or another with the same title, is
  // being signed; its operation is wrapped so that the model knows while it runs.
  void setApproval(std::optional<core::Approval> approval);
  // The one who asked for the approval with this uid is gone (a page that moved to another site):
  // its review closes as its Cancel closes it, which it never does once approved. Nothing when
  // another approval is under review.
  void withdrawApproval(const platform::Uuid& uid);
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  const std::optional<std::filesystem::path>& droppedFile() const { return droppedFile_; }
  void setDroppedFile(std::optional<std::filesystem::path> file);
  const std::string& user() const { return user_; }
  // Stored under "brisel.userName" (when persisting) and pushed to the assistant, also when equal.
  void setUser(std::string user);
  const std::vector<core::Conversation>& conversations() const { return conversations_; }
  // Does not save: the operations that change the list save themselves.
  void setConversations(std::vector<core::Conversation> conversations);
  const std::optional<std::string>& currentID() const { return currentID_; }
  void setCurrentID(std::optional<std::string> id);
  const std::optional<std::string>& chatProject() const { return chatProject_; }
  void setChatProject(std::optional<std::string> project);
  const std::vector<Project>& projectList() const { return projectList_; }
  void setProjectList(std::vector<Project> projects);
  const std::optional<std::string>& projectOpen() const { return projectOpen_; }
  void setProjectOpen(std::optional<std::string> project);
  const std::set<std::string>& costsOff() const { return costsOff_; }
  void setCostsOff(std::set<std::string> costsOff);
  const std::map<std::string, std::string>& projectMD() const { return projectMD_; }
  void setProjectMD(std::map<std::string, std::string> projectMD);
  const std::vector<Automation>& automations() const { return automations_; }
  void setAutomations(std::vector<Automation> automations);
  const std::optional<AutomationOpen>& automationOpen() const { return automationOpen_; }
  void setAutomationOpen(std::optional<AutomationOpen> open);
  const std::vector<Todo>& todos() const { return todos_; }
  void setTodos(std::vector<Todo> todos);
  const std::set<std::string>& approvedIDs() const { return approvedIDs_; }
  void setApprovedIDs(std::set<std::string> ids);
  int approvalCount() const { return approvalCount_; }
  // Whether the approval of this uid was carried out (counted in approvalCount) while this model
  // lived. A page that asked for it runs its follow-up only then, never for another's approval.
  bool carriedOut(const platform::Uuid& uid) const { return carriedOut_.contains(uid); }
  // The main loop the model and its pages run their jobs on.
  platform::MainExecutor& mainExecutor() const { return main_; }
  void setApprovalCount(int count);
  int focusTick() const { return focusTick_; }
  void setFocusTick(int tick);
  bool drawerOpen() const { return drawerOpen_; }
  void setDrawerOpen(bool open);
  bool pictureInChat() const { return pictureInChat_; }
  void setPictureInChat(bool picture);
  const std::optional<std::string>& tabRequest() const { return tabRequest_; }
  void setTabRequest(std::optional<std::string> tab);
  const std::optional<BatchFile>& batchFile() const { return batchFile_; }
  void setBatchFile(std::optional<BatchFile> file);
  bool persist() const { return persist_; }
  bool remindersWhileClosed() const { return remindersWhileClosed_; }
  // Whether this model writes the chats file (false for a second window's model).
  bool ownsChatsFile() const { return lock_ && lock_->held(); }
  core::Agent& agent() const { return *agent_; }
  model::ModelStore* models() const { return models_; }

  // ---- automations ----
  // Each finds the automation by its exact name and works on the first match; an unknown name
  // changes nothing. What the user sees of them are toasts and the run messages in the thread.
  // Records a background run on the automation of that name: its last run, and a run message with
  // a summary of the reply and a link to the run's chat. Shows nothing.
  void recordRun(const std::string& name, const std::string& chat, const core::Message& reply,
                 bool needsApproval, platform::Date at);
  // Switches an automation on (counting its schedule from now) or off.
  Q_INVOKABLE void toggleAutomation(const QString& name);
  // Runs the automation now in a new chat in front of the user, and records that on it; refused
  // with a toast while a reply runs, while the scheduler runs it, or without a prompt.
  Q_INVOKABLE void runAutomation(const QString& name);
  // Removes every automation of that name, closing its editor.
  Q_INVOKABLE void deleteAutomation(const QString& name);
  // Renames an automation to the new name as automationName keeps it, unless another has it or it
  // is running; an open editor follows.
  Q_INVOKABLE void renameAutomation(const QString& name, const QString& to);
  // The name a rename keeps of a typed one: trimmed, and at most core::names::maxLength characters.
  static std::string automationName(std::string_view typed);
  // The name of the automation the scheduler runs in the background now, if any.
  std::optional<std::string> runningAutomation() const;
  // Asks the attached scheduler to let reminders alert.
  void requestNotificationPermission();
  // The model's clock and the user's calendar, which the automations' texts are written in.
  platform::Date currentTime() const { return now(); }
  UserCalendar userCalendar() const;
  // The text a run message carries: the run's date in the user's locale (abbreviated month, day,
  // hour and minute).
  std::string runDateText(platform::Date at) const;
  // The memory editor's save: stores the notes and, only when they were written, hands them to the
  // assistant and says so; a failed write has already been reported by the store.
  Q_INVOKABLE bool saveMemory(const QString& text);
  // When the user last sent a message; background runs wait 30 seconds after it.
  void setLastSend(std::optional<platform::Date> at) { lastSendAt_ = at; }

  // ---- queries ----
  std::vector<std::string> memory() const;
  std::vector<ProjectColor> projects() const;
  std::vector<core::Conversation> recentConversations() const;
  std::vector<std::string> recents() const;
  std::vector<core::Conversation> chats(const std::string& project) const;
  std::optional<Project> project(const std::optional<std::string>& name) const;
  bool inChat() const { return !messages_.empty(); }
  std::string currentTitle() const;
  // The instruction text a project starts with.
  static std::string defaultInstructions(const std::string& project);
  // The note about the open chat's project that leads the assistant's notes, if it says anything.
  std::optional<std::string> projectNote() const;

  // ---- context, saving ----
  // Hands the user's name and the notes (the project note first) to the assistant; with
  // `onlyIfChanged`, only when they differ from the last push.
  void pushContext(bool onlyIfChanged);
  Q_INVOKABLE void pushContext() { pushContext(false); }
  // Hands a snapshot of the chats and workspace to the writer; returns at once.
  void save();
  // Writes the open thread into its conversation (every message done, no status) and saves.
  void commit();
  // What the application's quit runs: commit, wait for the writer, and let the model store keep
  // what its running downloads verified.
  void flushAtQuit();
  // The chats file; none when there is no data folder.
  std::optional<std::filesystem::path> chatsFile() const;

  // ---- replies: pure rules ----
  // Changes `message` for one reply event.
  static void fold(const core::AgentEvent& event, core::Message& message);
  // Whether a finished reply still offers a money move for the user to approve.
  static bool needsApproval(const core::Message& message);
  // The reply as one line of at most `max` characters (graphemes), Markdown marks removed; a reply's
  // money line stays whole, in front where it goes first and closing the line otherwise.
  static std::string preview(const core::Message& message, std::size_t max);
  // The window's own line under a finished (or cut short) reply of a money turn (none for any other
  // turn), from what the window holds: the review buttons waiting in `thread` (the reply's chat, the
  // reply in it) and the reply's approval cards, each named by `name`. It goes first when the reply
  // claims what the window doesn't show. `words` are the user's message the reply answers;
  // `appsOwn` marks a reply the app wrote itself (the batch route), which claims nothing;
  // `approvedMeanwhile`, a move the user approved while the turn ran; `filePayees`, an ask that
  // attached or named a file with payee rows. A money turn is one that touches money
  // (ToolChat::moneyTurn, with any review waiting in the chat), in whatever language.
  static std::optional<core::MoneyLine> moneyLine(const core::Message& reply, std::string_view words,
                                                  const std::vector<core::Message>& thread, bool appsOwn,
                                                  bool approvedMeanwhile, const ReviewNamer& name,
                                                  bool filePayees = false);
  // The status lines of one chat's replies, written again from what waits in it now: once a move is
  // carried out or its button retired, no line still names it as waiting.
  static void refreshMoneyLines(std::vector<core::Message>& messages, const std::set<platform::Uuid>& carriedOut,
                                const ReviewNamer& name);
  // Whether a connected website asked for the approval (judged by its kind).
  static bool fromSite(const core::Approval& approval);
  // The prompt for a question about an attached file whose text was read.
  static std::string prompt(const std::string& text, const core::Attachment& attachment,
                            const std::string& fileText);
  // The whole reply about an attached file whose text could not be read.
  static std::string unreadable(const core::Attachment& attachment);
  // Whether the assistant's message asked which network to use.
  static bool asksNetwork(const std::optional<core::Message>& message);
  // Whether the user's text is a short answer that names one network.
  static bool answersNetwork(const std::string& text);
  // The batch route's question when a file's several files could be meant, or the one named is not
  // in the chat.
  static std::string whichFile(const std::vector<std::string>& names);
  static std::string missingFile(const std::string& name, const std::vector<std::string>& names);
  // The batch route's question when the typed amount can't be paid to each payee as written: it
  // reads two ways, it is a dollar figure for a token that is no dollar, a share or "all" of a
  // balance, or may be the batch's total; none when the amount (or none) can be paid.
  static std::optional<std::string> batchAmountQuestion(const std::string& text,
                                                        const core::MoneyIntent::Parts& parts,
                                                        const std::optional<std::string>& symbol);

  // ---- sending ----
  // Sends the user's text, with an optional attached file, and streams the reply into the thread.
  void send(const std::string& text, std::optional<core::Attachment> attachment = std::nullopt);
  // Shows the chat page, then sends the text.
  void ask(const std::string& text);
  // Ends the running reply; it is still settled, committed and saved.
  void stop();
  // Adds a fixed exchange to the thread (the reply 0.45 s later, as a note), or a toast elsewhere.
  void react(const std::string& userLine, const std::string& reply);
  Q_INVOKABLE void sendText(const QString& text) { send(text.toStdString()); }
  // A short notice through the toast channel, classed by its text.
  Q_INVOKABLE void toastText(const QString& text) { toast(text.toStdString()); }
  Q_INVOKABLE void stopReply() { stop(); }

  // ---- actions and approvals ----
  // Performs a button under a reply.
  void run(const core::Action& action);
  // Takes every button that opens `link` off the thread and the saved chats: what it opened is gone
  // (a batch plan that a newer one for the same payees replaced).
  void retireLink(const std::string& link);
  // Records a performed approval: closes the review, counts it, consumes its buttons and confirms.
  void approved(const core::Approval& approval, const std::optional<std::string>& hash);
  const std::optional<FundGoal>& fundGoal() const { return fundGoal_; }
  void setFundGoal(std::optional<FundGoal> goal);

  // ---- background replies ----
  bool canRunInBackground() const;
  // Runs `prompt` off screen and files its reply as a new chat; `done` gets none when the run could
  // not start or was cancelled. Called on the main thread; `done` runs there.
  void runInBackground(const std::string& prompt, const std::string& title,
                       std::function<void(std::optional<BackgroundReply>)> done);
  bool backgroundRunning() const { return backgroundTask_ != nullptr; }
  // A swap the assistant prepared. During a background run it is held under a fresh key (its reply
  // then offers "Review the swap"); otherwise its review opens on the Wallets page at once.
  void presentSwap(const wallet::SwapIntent& swap);
  // A swap from the agent of the background run `run` (its backgroundGeneration()): held while that
  // run goes on; dropped once it was cancelled, since nothing would ever offer its review.
  void presentSwap(const wallet::SwapIntent& swap, long long run);
  // Counts background runs started and cancelled; a run's agent is made after its start counted.
  long long backgroundGeneration() const { return backgroundGen_; }
  // Swaps held for later by their keys (in memory only), and the keys held by the running run.
  const std::map<std::string, wallet::SwapIntent>& heldSwaps() const { return heldSwaps_; }
  const std::vector<std::string>& heldNow() const { return heldNow_; }
  const std::optional<platform::Date>& lastSendAt() const { return lastSendAt_; }

  // ---- workspace ----
  void openProject(const std::string& name);
  void addProject(const std::string& name, const std::string& templateName, double budget);
  // The kinds a new project is made from, each a template name and its symbol, in the order offered.
  static const std::vector<std::pair<std::string_view, std::string_view>>& projectTemplates();
  double burn(const Project& project) const;
  void toggleCost(const Project& project, const Project::Cost& cost);
  std::string instructions(const Project& project) const;
  void toggleTodo(std::int64_t id);
  void openTodo(const Todo& todo);
  void addAutomation(const Automation& automation);
  // Renames the first project of that name to the typed name (trimmed of spaces and tabs) in every
  // place that holds it: chats, to-dos, instructions (their headings follow), the open page and the
  // composer, the library's files, the calendar's own items and the switched-off cost lines. An
  // empty, unchanged or taken name, or an unknown project, changes nothing and says nothing.
  Q_INVOKABLE void renameProject(const QString& name, const QString& to);
  void renameProject(const std::string& name, const std::string& to);
  // Removes every project of that name: its chats stay without a project; its to-dos, instructions,
  // files and switched-off cost lines go; its calendar items lose project and colour.
  Q_INVOKABLE void deleteProject(const QString& name);
  void deleteProject(const std::string& name);

  // ---- navigation and conversations ----
  void open(Route route, std::optional<std::string> tab = std::nullopt);
  void newChat(std::optional<std::string> project);
  void openConversation(const std::string& id);
  void deleteConversation(const std::string& id);
  Q_INVOKABLE void showHelp();
  void toast(const std::string& text);
  // Stops the running background reply, if any.
  void cancelBackgroundRun();

  // The same operations for QML; an unknown page name is ignored, an empty text means none.
  Q_INVOKABLE void openPage(const QString& route, const QString& tab = QString());
  Q_INVOKABLE void newChatInProject(const QString& project);
  Q_INVOKABLE void newChat() { newChat(std::optional<std::string>()); }
  Q_INVOKABLE void openChat(const QString& id) { openConversation(id.toStdString()); }
  Q_INVOKABLE void deleteChat(const QString& id) { deleteConversation(id.toStdString()); }
  // Reads the tab request and clears it.
  Q_INVOKABLE QString takeTabRequest();
  Q_INVOKABLE void requestFocus() { setFocusTick(focusTick_ + 1); }

  // Property adapters for QML.
  QString routeName() const;
  void setRouteName(const QString& name);
  QString userText() const { return QString::fromStdString(user_); }
  void setUserText(const QString& user) { setUser(user.toStdString()); }
  QString currentIDText() const { return currentID_ ? QString::fromStdString(*currentID_) : QString(); }
  QString chatProjectText() const { return chatProject_ ? QString::fromStdString(*chatProject_) : QString(); }
  QString projectOpenText() const { return projectOpen_ ? QString::fromStdString(*projectOpen_) : QString(); }
  void setProjectOpenText(const QString& name);
  QString tabRequestText() const { return tabRequest_ ? QString::fromStdString(*tabRequest_) : QString(); }
  bool hasApproval() const { return approval_.has_value(); }
  QString currentTitleText() const { return QString::fromStdString(currentTitle()); }
  QStringList recentsText() const;
  QObject* conversationList() const;
  QObject* modelsObject() const;

  // The help exchange that showHelp() opens.
  static std::vector<core::Message> helpExchange();

 signals:
  // Emitted just before the route changes, while the page that is being left is still the route:
  // what belongs to that page goes now, before the next page is built (which may open its own).
  void routeLeaving();
  void routeChanged();
  void messagesChanged();
  void approvalChanged();
  // The review of the approval with this uid (its text) is asked to close.
  void approvalWithdrawn(const QString& uid);
  void busyChanged();
  void droppedFileChanged();
  void userChanged();
  void conversationsChanged();
  void currentIDChanged();
  void chatProjectChanged();
  void projectListChanged();
  void projectOpenChanged();
  void costsOffChanged();
  void projectMDChanged();
  void automationsChanged();
  void automationOpenChanged();
  void todosChanged();
  void approvedIDsChanged();
  void approvalCountChanged();
  void focusTickChanged();
  void drawerOpenChanged();
  void pictureInChatChanged();
  void tabRequestChanged();
  void batchFileChanged();
  void currentTitleChanged();
  void fundGoalChanged();

 private:
  struct SigningMarkers {
    std::set<platform::Uuid> uids;
    std::set<std::string> titles;
  };

  void load();
  void migrate();
  // Re-tags the calendar's own items of `project` with `to`, or un-tags them (and drops their colour).
  void moveCalendarItems(const std::string& project, const std::optional<std::string>& to);
  // Ends the running reply; `settle` first gives it what a finished reply gets (done, its status line)
  // so that the chat is saved with it.
  void cancelReply(bool settle = true);
  // The open reply, cut short: done, with its status line from what it holds now.
  void settleReply();
  // Marks the reply at `index` of `thread` done and gives it the status line of what it holds.
  void closeReply(std::vector<core::Message>& thread, std::size_t index) const;
  // A review as the status line names it: its words, a page's for a page's review, a held swap's.
  std::string reviewName(const core::Action& action) const;
  // Whether the user message at `index` of `thread` attached or named a file with payee rows.
  static bool namesFilePayees(const std::vector<core::Message>& thread, std::size_t index);
  platform::Date now() const;
  void emitTitleIfChanged();
  // Reply plumbing: events and the end of a stream reach the main loop through these.
  void apply(const core::AgentEvent& event, const platform::Uuid& id);
  void finishReply(const platform::Uuid& id, long long generation);
  core::AgentEventSink replySink(const platform::Uuid& id);
  std::function<void()> replyEnd(const platform::Uuid& id, long long generation);
  // Pays a file of the chat when the message asks for a batch from one (MoneyIntent::paidFile), or
  // asks which file it means; false when the message pays no file.
  bool payFile(const std::string& text, const platform::Uuid& id, long long generation,
               const core::AgentEventSink& sink, const std::function<void()>& end);
  core::EventStream<core::AgentEvent> batchFromFile(const std::string& text, const BatchFile& file,
                                                    const platform::Uuid& id, long long generation);
  void postLater(std::chrono::milliseconds delay, std::function<void()> job);
  void consume(const core::Approval& approval);
  // Takes the buttons `gone` picks off the thread and every saved chat.
  void dropActions(const std::function<bool(const core::Action&)>& gone);
  // Hands a swap to the Wallets page and opens its review there.
  void reviewSwapNow(const wallet::SwapIntent& swap);

  platform::MainExecutor& main_;
  std::shared_ptr<platform::UserDefaults> defaults_;
  MemoryNotes& memory_;
  Toasts& toasts_;
  model::ModelStore* models_;
  AutomationScheduling* scheduler_;
  std::function<platform::Date()> clock_;
  std::function<UserCalendar()> calendar_;
  std::optional<std::filesystem::path> dataFolder_;

  Route route_ = Route::home;
  std::vector<core::Message> messages_;
  std::optional<core::Approval> approval_;
  std::shared_ptr<SigningMarkers> signing_ = std::make_shared<SigningMarkers>();
  bool settingApproval_ = false;
  bool busy_ = false;
  std::optional<std::filesystem::path> droppedFile_;
  std::string user_;
  std::vector<core::Conversation> conversations_;
  std::optional<std::string> currentID_;
  std::optional<std::string> chatProject_;
  std::vector<Project> projectList_ = Project::seed();
  std::optional<std::string> projectOpen_;
  std::set<std::string> costsOff_;
  std::map<std::string, std::string> projectMD_;
  std::vector<Automation> automations_ = Automation::seed();
  std::optional<AutomationOpen> automationOpen_;
  std::vector<Todo> todos_ = Todo::seed();
  std::set<std::string> approvedIDs_;
  int approvalCount_ = 0;
  std::set<platform::Uuid> carriedOut_;
  int focusTick_ = 0;
  bool drawerOpen_ = false;
  bool pictureInChat_ = false;
  std::shared_ptr<core::Agent> agent_;
  // The threads of replies, background runs and delays; declared before the streams that run on it,
  // so it outlives them.
  platform::TaskGroup tasks_;
  std::unique_ptr<core::EventStream<core::AgentEvent>> replyTask_;
  long long replyGen_ = 0;
  std::optional<std::string> pushedName_;
  std::optional<std::vector<std::string>> pushedNotes_;
  bool restoring_ = false;
  bool switchingChat_ = false;
  bool persist_ = true;
  bool remindersWhileClosed_ = false;
  std::optional<std::string> tabRequest_;
  std::optional<BatchFile> batchFile_;
  // The reply in which the batch route itself asked which token and network: only an answer to it
  // pays the file.
  std::optional<platform::Uuid> batchQuestion_;
  // The reply that the app wrote itself for the latest message (the batch route and its questions).
  std::optional<platform::Uuid> appsOwnReply_;
  // The approvals carried out when the latest message was sent.
  int approvalsAtSend_ = 0;
  std::unique_ptr<core::EventStream<core::AgentEvent>> backgroundTask_;
  long long backgroundGen_ = 0;
  std::shared_ptr<core::Agent> backgroundAgent_;  // the agent of the running background run
  std::function<void(std::optional<BackgroundReply>)> backgroundDone_;
  std::string lastTitle_;
  std::optional<platform::Date> lastSendAt_;
  std::optional<FundGoal> fundGoal_;
  Multisend multisend_;
  After after_;
  LinkHandler links_;
  LinkWords linkWords_;
  // The reply being written, until it is finished or settled.
  std::optional<platform::Uuid> openReply_;
  std::function<std::shared_ptr<core::Agent>()> makeBackgroundAgent_;
  std::function<void(const wallet::SwapIntent&)> reviewSwap_;
  std::function<void(bool)> mirrorPicture_;
  FilesStore* library_;
  CalendarStore* calendarStore_;
  std::map<std::string, wallet::SwapIntent> heldSwaps_;
  std::vector<std::string> heldNow_;
  // Jobs posted to the main loop hold this weakly: a job that outlives the model does nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  std::unique_ptr<ChatsFileLock> lock_;
  std::unique_ptr<ChatsWriter> writer_;
  ConversationListModel* conversationList_;
  ModelStoreModel* modelsModel_ = nullptr;
  QMetaObject::Connection quitConnection_;
};

#ifndef Q_MOC_RUN
inline const AppModel::FundGoal AppModel::FundGoal::wallet{AppModel::FundGoal::Kind::wallet, {}, {}};
inline const AppModel::FundGoal AppModel::FundGoal::hyperliquid{AppModel::FundGoal::Kind::hyperliquid, {}, {}};
#endif

}  // namespace brisel::app
