/*
 * Holds the state of the main window (the open chat, stored chats, projects, automations,
 * approval, route) and tells views about changes. Setters compare first and signal only a real
 * change; those for stored data also call save(), which hands a snapshot to a background writer.
 * Opening, starting or deleting a chat stops running replies first, and what the open chat holds
 * is filed before another takes its place. The agent gets the user's name and notes through
 * pushContext(), which remembers what it last sent. Loading runs in the constructor with saving
 * held back, and only the window holding the lock writes the chats file.
 */
#include "app/appmodel/AppModel.h"
#include "app/shell/SaveToast.h"
#include "app/workspace/ProjectNames.h"

#include "app/assistant/AutomationScheduling.h"
#include "app/appmodel/ConversationListModel.h"
#include "app/appmodel/ModelStoreModel.h"
#include "app/stores/MemoryNotes.h"
#include "app/shell/Toasts.h"
#include "core/text/Graphemes.h"
#include "core/text/TextPattern.h"
#include "model/store/ModelStore.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <stdexcept>

namespace brisel::app {

namespace {

const platform::Log& log() {
  static const platform::Log instance("app-model");
  return instance;
}

constexpr const char* userNameKey = "brisel.userName";
constexpr const char* dataVersionKey = "brisel.dataVersion";
constexpr std::size_t projectNoteLimit = 1500;

// Assigns `next` and reports whether the value really changed.
template <class T>
bool assign(T& field, T next) {
  if (field == next) return false;
  field = std::move(next);
  return true;
}

// QML passes strings, so an empty one stands for "none" in the calls that take an optional.
std::optional<std::string> fromQString(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

// The line breaks a project's instruction text is split at: LF, VT, FF, CR, NEL, LS and PS.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  // CR LF counts as two breaks: "a\r\nb" gives "a", "" and "b". projectNote() skips blank lines,
  // so the extra one does not show there. The longer breaks are matched by their UTF-8 bytes.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t breakLength = 0;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
      breakLength = 1;
    else if (text.compare(i, 2, "\xC2\x85") == 0)
      breakLength = 2;
    else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0)
      breakLength = 3;
    if (breakLength) {
      lines.push_back(std::move(current));
      current.clear();
      i += breakLength;
    } else {
      current += text[i++];
    }
  }
  // The rest after the last break is always added, so an empty text gives one empty line.
  lines.push_back(std::move(current));
  return lines;
}

core::Message helpMessage(core::Message::Role role, std::string text) {
  core::Message message;
  message.id = platform::Uuid::random();
  message.role = role;
  message.text = std::move(text);
  message.done = true;
  return message;
}

}  // namespace

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      defaults_(std::move(services.defaults)),
      memory_(services.memory),
      toasts_(services.toasts),
      models_(services.models),
      scheduler_(services.scheduler),
      clock_(std::move(services.clock)),
      calendar_(std::move(services.calendar)),
      dataFolder_(std::move(services.dataFolder)),
      agent_(std::move(services.agent)),
      persist_(services.persist),
      remindersWhileClosed_(services.remindersWhileClosed),
      multisend_(std::move(services.multisend)),
      after_(std::move(services.after)),
      links_(std::move(services.links)),
      linkWords_(std::move(services.linkWords)),
      makeBackgroundAgent_(std::move(services.backgroundAgent)),
      reviewSwap_(std::move(services.reviewSwap)),
      mirrorPicture_(std::move(services.mirrorPicture)),
      library_(services.library),
      calendarStore_(services.calendarStore),
      conversationList_(new ConversationListModel(this)) {
  // Checked before anything else runs, because the rest of the class uses both pointers without
  // testing them.
  if (!agent_ || !defaults_) throw std::invalid_argument("AppModel needs an agent and user defaults.");
  if (models_) {
    modelsModel_ = new ModelStoreModel(
        *models_, toasts_, [this] { newChat(std::nullopt); }, std::move(services.modelCatalog), this);
  }
  if (persist_) {
    const auto file = chatsFile();
    if (file) {
      // The lock is taken before load(), which moves or copies a damaged file only when this
      // window owns it.
      lock_ = std::make_unique<ChatsFileLock>(file->parent_path() / ".chats.lock");
      if (!lock_->held()) {
        log().notice("Another window owns the chats file; this one shows it but does not write it.");
      }
    }
    writer_ = std::make_unique<ChatsWriter>(std::move(services.writeFile), [this, life = std::weak_ptr<int>(life_)] {
      // From the writer's thread: the toast shows on the main thread while the model lives.
      main_.post([this, life] {
        if (!life.expired()) SaveToast::failed(&toasts_, "the chats", "the write failed");
      });
    });

    setUser(defaults_->string(userNameKey).value_or(""));
    // Needs the lock and the writer in place, since the migration at its end may save.
    load();
    if (auto* app = QCoreApplication::instance()) {
      quitConnection_ = connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushAtQuit(); });
    }
  }
  // Sent without comparing, so the agent has the name and notes even if they equal the empty
  // values remembered at the start.
  pushContext(false);
  if (persist_) {
    if (models_ && ownsChatsFile()) models_->autoStart();
    // Attached only after the automations are loaded; until then setAutomations() leaves the
    // scheduler alone.
    if (scheduler_) scheduler_->attach(*this);
  }
  // Sets the starting title without a signal, so that later setters report only changes from here
  // on.
  lastTitle_ = currentTitle();
}

AppModel::~AppModel() {
  // Goes first: a write failure posted to the main thread from now on finds the token expired and
  // shows no toast through a model that is gone.
  life_.reset();
  cancelReply(false);
  backgroundTask_.reset();  // joined before the agent it runs on can go
  tasks_.requestStop();     // delays still waiting end now; the group joins them as it goes
  // The writer's destructor writes what is still pending.
}

platform::Date AppModel::now() const { return clock_ ? clock_() : platform::Date::now(); }

// MARK: - Observed state

void AppModel::setRoute(Route route) {
  // routeLeaving goes out while route_ still names the old page, so its slots can read which page
  // is being left.
  if (route == route_) return;
  emit routeLeaving();
  route_ = route;
  emit routeChanged();
}

void AppModel::withdrawApproval(const platform::Uuid& uid) {
  // Only signals, and only for the approval on show; the approval itself stays set until
  // setApproval() changes it.
  if (approval_ && approval_->uid == uid) emit approvalWithdrawn(QString::fromStdString(uid.uuidString()));
}

void AppModel::setMessages(std::vector<core::Message> messages) {
  if (assign(messages_, std::move(messages))) emit messagesChanged();
  // Checked even when the messages are equal. A chat that is not stored yet takes its title from
  // its first user message, so messages can change the title.
  emitTitleIfChanged();
}

void AppModel::setApproval(std::optional<core::Approval> next) {
  // An approval equal by content to the one shown is still stored (its uid and operation may
  // differ), but views see no change.
  const auto store = [this](std::optional<core::Approval> value) {
    const bool changed = !(value == approval_);
    approval_ = std::move(value);
    if (changed) emit approvalChanged();
  };
  // A slot of approvalChanged, or something the toast sets off, may call back in here. Such a
  // nested call stores its value as it is, without the checks and the wrapping below.
  if (settingApproval_) {
    store(std::move(next));
    return;
  }
  const std::optional<core::Approval> previous = approval_;
  // Closing the approval forgets all signing marks. They are shared with the wrapped operation, so
  // a late erase from a failing one just finds nothing.
  if (!next) {
    store(std::nullopt);
    signing_->uids.clear();
    signing_->titles.clear();
    return;
  }
  // An update of the approval on show replaces it without the checks. Its operation is stored as
  // given and not wrapped again, which would set the marks twice.
  if (previous && previous->uid == next->uid) {
    store(std::move(next));
    return;
  }
  settingApproval_ = true;
  // The approval on show has begun signing, so the new one is dropped and the old one stays. A
  // successful operation leaves its marks in place, so this holds until the approval is cleared.
  if (previous && signing_->uids.contains(previous->uid)) {
    toasts_.show("Wait for the last approval to finish", Toasts::Kind::info);
    settingApproval_ = false;
    return;
  }
  // Compares titles, not ids: a second request for the same thing has a new uid but is still
  // turned away while the first is marked.
  if (signing_->titles.contains(next->title)) {
    toasts_.show("That one is still being signed", Toasts::Kind::info);
    settingApproval_ = false;
    return;
  }
  if (next->perform) {
    // The markers live on the main thread; the operation runs on a worker, so it posts its changes.
    // The main executor outlives every approval's operation.
    auto inner = next->perform;
    auto markers = signing_;
    platform::MainExecutor* main = &main_;
    const platform::Uuid uid = next->uid;
    const std::string title = next->title;
    next->perform = std::make_shared<const core::Approval::Operation>([inner, markers, main, uid, title] {
      main->post([markers, uid, title] {
        markers->uids.insert(uid);
        markers->titles.insert(title);
      });
      // Only a failure takes the marks away, so the same approval can be tried again. The
      // exception goes on to the caller unchanged.
      try {
        return (*inner)();
      } catch (...) {
        main->post([markers, uid, title] {
          markers->uids.erase(uid);
          markers->titles.erase(title);
        });
        throw;
      }
    });
  }
  store(std::move(next));
  settingApproval_ = false;
}

void AppModel::setBusy(bool busy) {
  if (assign(busy_, busy)) emit busyChanged();
}

void AppModel::setDroppedFile(std::optional<std::filesystem::path> file) {
  if (assign(droppedFile_, std::move(file))) emit droppedFileChanged();
}

void AppModel::setUser(std::string user) {
  if (assign(user_, std::move(user))) emit userChanged();
  if (persist_) {
    try {
      // Written at each call, also for an unchanged name. If the settings refuse it, the name
      // still holds for this run.
      defaults_->set(userNameKey, user_);
    } catch (const std::exception& e) {
      log().error(std::string("Couldn't store the user's name: ") + e.what());
    }
  }
  pushContext(false);
}

void AppModel::setConversations(std::vector<core::Conversation> conversations) {
  if (assign(conversations_, std::move(conversations))) {
    // The list model is brought up to date before the signal, so a slot that reads it sees the new
    // rows.
    conversationList_->replace(conversations_);
    emit conversationsChanged();
  }
  emitTitleIfChanged();
}

void AppModel::setCurrentID(std::optional<std::string> id) {
  if (assign(currentID_, std::move(id))) emit currentIDChanged();
  emitTitleIfChanged();
}

void AppModel::setChatProject(std::optional<std::string> project) {
  const bool changed = assign(chatProject_, std::move(project));
  if (changed) emit chatProjectChanged();
  // While newChat() or openConversation() switches chats, the push is left to them. They send the
  // context once, after the project is set.
  if (changed && !switchingChat_) pushContext(true);
}

void AppModel::setProjectList(std::vector<Project> projects) {
  if (assign(projectList_, std::move(projects))) emit projectListChanged();
  // Runs even when nothing changed. During load() save() returns at once, so restoring does not
  // write the file.
  save();
}

void AppModel::setProjectOpen(std::optional<std::string> project) {
  if (assign(projectOpen_, std::move(project))) emit projectOpenChanged();
}

void AppModel::setCostsOff(std::set<std::string> costsOff) {
  if (assign(costsOff_, std::move(costsOff))) emit costsOffChanged();
  save();
}

void AppModel::setProjectMD(std::map<std::string, std::string> projectMD) {
  if (assign(projectMD_, std::move(projectMD))) emit projectMDChanged();
  save();
  // The text may belong to the open chat's project, whose instructions are part of the context.
  // Edits to other projects leave the notes equal and send nothing.
  pushContext(true);
}

void AppModel::setAutomations(std::vector<Automation> automations) {
  if (assign(automations_, std::move(automations))) emit automationsChanged();
  save();
  // A scheduler not attached to this model is left alone, as it would be working from another
  // model's automations.
  if (scheduler_ && scheduler_->isAttached(*this)) scheduler_->reschedule();
}

void AppModel::setAutomationOpen(std::optional<AutomationOpen> open) {
  if (assign(automationOpen_, std::move(open))) emit automationOpenChanged();
}

void AppModel::setTodos(std::vector<Todo> todos) {
  if (assign(todos_, std::move(todos))) emit todosChanged();
  save();
}

void AppModel::setApprovedIDs(std::set<std::string> ids) {
  if (assign(approvedIDs_, std::move(ids))) emit approvedIDsChanged();
}

void AppModel::setApprovalCount(int count) {
  if (assign(approvalCount_, count)) emit approvalCountChanged();
}

void AppModel::setFocusTick(int tick) {
  if (assign(focusTick_, tick)) emit focusTickChanged();
}

void AppModel::setDrawerOpen(bool open) {
  if (assign(drawerOpen_, open)) emit drawerOpenChanged();
}

void AppModel::setPictureInChat(bool picture) {
  // The toolboxes follow every assignment, also one that changes nothing here.
  if (mirrorPicture_) mirrorPicture_(picture);
  if (assign(pictureInChat_, picture)) emit pictureInChatChanged();
}

void AppModel::setTabRequest(std::optional<std::string> tab) {
  if (assign(tabRequest_, std::move(tab))) emit tabRequestChanged();
}

void AppModel::setBatchFile(std::optional<BatchFile> file) {
  if (assign(batchFile_, std::move(file))) emit batchFileChanged();
}

void AppModel::emitTitleIfChanged() {
  // The title depends on the messages, the current id and the stored chats, so the setter of each
  // ends here. Comparing with the last title keeps a change that gives the same title silent.
  auto title = currentTitle();
  if (assign(lastTitle_, std::move(title))) emit currentTitleChanged();
}

// MARK: - Queries

std::vector<std::string> AppModel::memory() const { return memory_.items(); }

std::vector<AppModel::ProjectColor> AppModel::projects() const {
  std::vector<ProjectColor> out;
  out.reserve(projectList_.size());
  for (const auto& p : projectList_) {
    // Splits the colour 0xRRGGBB into parts from 0 to 1, fully opaque: 0xFF8000 gives 1.0, about
    // 0.502 and 0.
    out.push_back(
        {p.name, ((p.hex >> 16) & 0xFF) / 255.0, ((p.hex >> 8) & 0xFF) / 255.0, (p.hex & 0xFF) / 255.0, 1});
  }
  return out;
}

std::vector<core::Conversation> AppModel::recentConversations() const {
  std::vector<core::Conversation> out;
  for (const auto& c : conversations_) {
    if (!c.project) out.push_back(c);
  }
  return out;
}

std::vector<std::string> AppModel::recents() const {
  std::vector<std::string> out;
  for (const auto& c : conversations_) {
    if (!c.project) out.push_back(c.title);
  }
  return out;
}

std::vector<core::Conversation> AppModel::chats(const std::string& project) const {
  std::vector<core::Conversation> out;
  for (const auto& c : conversations_) {
    if (projects::holds(c.project, project)) out.push_back(c);
  }
  return out;
}

std::optional<Project> AppModel::project(const std::optional<std::string>& name) const {
  if (!name) return std::nullopt;
  const auto it = std::find_if(projectList_.begin(), projectList_.end(),
                               [&](const Project& p) { return projects::sameName(p.name, *name); });
  if (it == projectList_.end()) return std::nullopt;
  return *it;
}

std::string AppModel::currentTitle() const {
  // A stored chat's own title comes first. An id that matches no chat falls through to the first
  // user message, and an empty chat ends as "New chat".
  if (currentID_) {
    for (const auto& c : conversations_) {
      if (c.id == *currentID_) return c.title;
    }
  }
  for (const auto& m : messages_) {
    if (m.role == core::Message::Role::user) return m.text;
  }
  return "New chat";
}

std::string AppModel::defaultInstructions(const std::string& project) {
  return "# " + project +
         "\n\nWhat Brisel should know in every chat of this project: the goal, rules to follow, how to "
         "reply.";
}

std::optional<std::string> AppModel::projectNote() const {
  const auto found = project(chatProject_);
  if (!found) return std::nullopt;
  // Looked up by the name as the project list spells it, because project() matches with sameName()
  // and the chat's spelling may differ.
  const auto md = projectMD_.find(found->name);
  if (md == projectMD_.end()) return std::nullopt;
  std::string text = core::text::trimmed(md->second);
  // The untouched template holds nothing the user wrote, so it is not passed on as instructions.
  if (text == defaultInstructions(found->name)) return std::nullopt;
  // Drops a leading title line: "# Trip\n\nBe brief." leaves "Be brief." after the joining below.
  // A text that is only a title leaves nothing and gives no note.
  if (text.starts_with("# ")) {
    const auto lineFeed = text.find('\n');
    text = lineFeed == std::string::npos ? std::string() : text.substr(lineFeed);
  }
  std::string joined;
  // Folds the text into one line: "Be brief.\n\n  Use metric." becomes "Be brief. Use metric."
  for (const auto& line : splitLines(text)) {
    const std::string kept = core::text::trimmedOf(line, " \t");
    if (kept.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += kept;
  }
  if (joined.empty()) return std::nullopt;
  // The limit counts graphemes, so an accented letter or emoji is not cut in half, and it covers
  // the instructions only, not the sentence before them.
  return "This chat is in the user's project " + found->name +
         ". Follow its instructions (project.md): " + core::graphemePrefix(joined, projectNoteLimit);
}

// MARK: - Context

void AppModel::pushContext(bool onlyIfChanged) {
  std::vector<std::string> notes = memory_.items();
  if (auto note = projectNote()) notes.insert(notes.begin(), std::move(*note));
  // Callers pass false where the agent may no longer hold what was last sent, such as after a
  // background run on the same agent. Comparing would then wrongly skip the push.
  if (onlyIfChanged && pushedName_ == user_ && pushedNotes_ == notes) return;
  pushedName_ = user_;
  pushedNotes_ = notes;
  agent_->setContext(user_, notes);
}

// MARK: - The chats file

std::optional<std::filesystem::path> AppModel::chatsFile() const {
  // Asking for the path also makes the folder. No folder at all gives none, and callers then
  // neither read nor write.
  const std::filesystem::path folder = dataFolder_ ? *dataFolder_ : platform::paths::applicationSupport();
  if (folder.empty()) return std::nullopt;
  std::error_code ignored;  // a folder that cannot be made fails the write, which is logged there
  std::filesystem::create_directories(folder, ignored);
  return folder / "chats.json";
}

void AppModel::save() {
  // While restoring, the fields are only partly filled, and a write then would replace the good
  // file with that part. A window without the lock stops here too.
  if (!persist_ || restoring_ || !ownsChatsFile() || !writer_) return;
  const auto file = chatsFile();
  if (!file) return;
  // Copies the fields, so the writer works from a fixed state while the model goes on changing.
  SavedChats snapshot{conversations_, projectList_,
                      projectMD_,     automations_,
                      todos_,         std::vector<std::string>(costsOff_.begin(), costsOff_.end())};
  writer_->write(std::move(snapshot), *file);
}

void AppModel::commit() {
  // Returns before save() as well: an empty chat has nothing to file.
  if (messages_.empty()) return;
  if (currentID_) {
    const auto it = std::find_if(conversations_.begin(), conversations_.end(),
                                 [&](const core::Conversation& c) { return c.id == *currentID_; });
    if (it != conversations_.end()) {
      // Works on a copy and goes through setConversations(), so the comparison, the list model and
      // the signals all see the change.
      auto next = conversations_;
      auto& stored = next[static_cast<std::size_t>(it - conversations_.begin())].messages;
      stored = messages_;
      // A stored chat has no reply in progress, so each message is filed as finished and without
      // its status line. The open messages_ keep theirs.
      for (auto& m : stored) {
        m.done = true;
        m.status.reset();
      }
      setConversations(std::move(next));
    }
  }
  // Saves also when the open chat matches no stored one; only the messages are then left out.
  save();
}

void AppModel::flushAtQuit() {
  if (!persist_) return;
  // A reply still being written is saved as it stands, with its line.
  settleReply();
  commit();
  // Comes after commit(), whose save only hands the snapshot to the writer. This gets it written
  // before the process ends.
  if (writer_) writer_->flushNow();
  if (models_) models_->willTerminate();
}

void AppModel::load() {
  // Holds back the save() in each setter used below until the whole file is in.
  restoring_ = true;
  bool rewrite = false;  // records were left out: write the good ones back once the original is kept
  const auto file = chatsFile();
  // When that fails, this model writes nothing, so the file stays as the only copy of what could not
  // be read.
  const auto cannotKeep = [&](const std::exception& e) {
    log().error(std::string("Couldn't keep the unreadable chats file aside, so it will not be written: ") +
                e.what());
    lock_.reset();
    return false;
  };
  // Moves a file that holds nothing readable aside under a ".corrupt-" name.
  const auto keepAside = [&] {
    if (!ownsChatsFile()) return false;
    try {
      const auto aside = platform::moveAsideCorrupt(*file);
      log().notice("Kept the unreadable chats file as " + aside.filename().string());
      return true;
    } catch (const std::exception& e) {
      return cannotKeep(e);
    }
  };
  // Copies a damaged file aside, bytes as read, and leaves it in place: until the good records are
  // written back over it in one atomic step there is always a chats file to start from.
  const auto keepCopy = [&](const std::string& bytes) {
    if (!ownsChatsFile()) return false;
    try {
      const auto aside = platform::copyAsideCorrupt(*file, bytes);
      log().notice("Kept a copy of the damaged chats file as " + aside.filename().string());
      return true;
    } catch (const std::exception& e) {
      return cannotKeep(e);
    }
  };
  std::optional<std::string> text;
  if (file) {
    try {
      text = platform::readOwnFile(*file, SavedChats::maxFileBytes);
    } catch (const platform::FileError& e) {
      log().error(std::string("Couldn't read the chats file: ") + e.what());
      if (e.kind() == platform::FileError::Kind::system) {
        // EIO, EACCES, EMFILE...: the file may read at the next start. Until then nothing replaces it.
        log().error("The chats file will not be written until the app starts again.");
        // Letting the lock go is how writing is turned off: save() asks ownsChatsFile() each time.
        lock_.reset();
      } else {
        // Not a regular file, or too large to be one: not read, and out of the way of a fresh file.
        keepAside();
      }
    }
  }
  if (text) {
    try {
      auto reading = SavedChats::decodeText(*text);
      for (const auto& problem : reading.problems) log().error("Chats file: " + problem);
      // The file is rewritten only if its copy was really kept. If the copy fails, the good
      // records are shown but the damaged file stays as it is.
      if (reading.damaged()) rewrite = keepCopy(*text);
      auto& saved = reading.chats;

      setConversations(std::move(saved.conversations));
      setProjectList(std::move(saved.projects));
      setProjectMD(std::move(saved.projectMD));
      // An automation that is on but has no starting time counts from now. One that is off stays
      // without.
      for (auto& automation : saved.automations) {
        if (automation.on && !automation.since) automation.since = now();
      }
      setAutomations(std::move(saved.automations));
      setTodos(std::move(saved.todos));
      setCostsOff(std::set<std::string>(saved.costsOff.begin(), saved.costsOff.end()));

      // Chats that name a project no longer listed leave it, unless the project was in the file
      // and only failed to decode.
      if (!reading.projectNamesUnknown) {
        // If the file lists "A" and an unreadable "B", a chat in "B" keeps its project while one
        // in "C" loses it. The projects must already be set, as their names come from
        // projectList_.
        std::set<std::string> names = std::move(reading.unreadableProjectNames);
        for (const auto& p : projectList_) names.insert(p.name);
        auto repaired = conversations_;
        for (auto& c : repaired) {
          if (c.project && !names.contains(*c.project)) c.project.reset();
        }
        setConversations(std::move(repaired));
      }
    } catch (const std::exception& e) {
      log().error(std::string("Couldn't read the chats file: ") + e.what());
      keepAside();
    }
  }
  // Cleared before migrate(), whose save would otherwise be skipped.
  restoring_ = false;
  migrate();
  if (rewrite) save();
}

void AppModel::migrate() {
  const long long version = defaults_->integer(dataVersionKey).value_or(0);
  // A missing version counts as 0, so settings without one go through the steps below. Versions
  // from 2 up are left alone.
  if (version > 1) return;
  auto kept = conversations_;
  // Keeps only chats whose id reads as a UUID.
  std::erase_if(kept, [](const core::Conversation& c) { return !platform::Uuid::parse(c.id); });
  setConversations(std::move(kept));
  memory_.dropDemoSeed();
  try {
    // Stored after the steps are done. If this fails, they run again at the next start.
    defaults_->set(dataVersionKey, currentDataVersion);
  } catch (const std::exception& e) {
    log().error(std::string("Couldn't store the data version: ") + e.what());
  }
  save();
}

// MARK: - Navigation and conversations

void AppModel::cancelReply(bool settle) {
  if (replyTask_) {
    replyTask_->cancel();
    replyTask_.reset();
  }
  ++replyGen_;
  // Cut short by another chat, a new one or a deleted one: what it holds is saved with its line.
  if (settle) settleReply();
}

void AppModel::cancelBackgroundRun() {
  // With no run going this is a no-op, so the chat switches call it freely.
  if (!backgroundTask_) return;
  backgroundTask_->cancel();
  backgroundTask_.reset();
  ++backgroundGen_;
  // Its reply is never filed, so nothing could open what it held.
  for (const auto& key : heldNow_) heldSwaps_.erase(key);
  heldNow_.clear();
  // A run on the shared agent left its history and context there: the open chat's come back.
  if (backgroundAgent_ == agent_) {
    agent_->reset();
    // Forced, because the name and notes last sent for the open chat may look unchanged although
    // the run put others into the agent.
    pushContext(false);
  }
  backgroundAgent_.reset();
  // Emptied before use, so the callback runs at most once. It is posted, not called, so it starts
  // after the chat switch in progress is through, and it gets no result.
  if (auto done = std::exchange(backgroundDone_, nullptr)) {
    main_.post([done = std::move(done)] { done(std::nullopt); });
  }
}

void AppModel::toast(const std::string& text) { toasts_.show(text); }

void AppModel::open(Route route, std::optional<std::string> tab) {
  // Set before the route, so a page that reacts to the route change finds its tab. Without a tab
  // it clears an older request.
  setTabRequest(std::move(tab));
  // Coming from another page shows the whole list; asking again while already there keeps the open
  // entry.
  if (route == Route::automations && route_ != route) setAutomationOpen(std::nullopt);
  if (route == Route::projects && route_ != route) setProjectOpen(std::nullopt);
  setRoute(route);
  setDrawerOpen(false);
}

void AppModel::newChat(std::optional<std::string> project) {
  // The order matters: stopping the reply settles its text, and commit() then files it under the
  // old id. Clearing the messages or the id earlier would lose it.
  cancelReply();
  cancelBackgroundRun();
  commit();
  switchingChat_ = true;
  setChatProject(std::move(project));
  switchingChat_ = false;
  pushContext(false);
  agent_->reset();
  setMessages({});
  setBusy(false);
  setRoute(Route::home);
  setCurrentID(std::nullopt);
  setDrawerOpen(false);
  setBatchFile(std::nullopt);
  setPictureInChat(false);
  // A counter, so each new chat sends its signal, even when the chat before it was already empty
  // and nothing else changed.
  setFocusTick(focusTick_ + 1);
}

void AppModel::openConversation(const std::string& id) {
  const auto has = [&] {
    return std::any_of(conversations_.begin(), conversations_.end(),
                       [&](const auto& c) { return c.id == id; });
  };
  // An unknown id changes nothing, and the running reply goes on.
  if (!has()) return;
  cancelReply();
  cancelBackgroundRun();
  commit();
  agent_->reset();
  // The stored copy, as the commit just left it.
  const auto it =
      std::find_if(conversations_.begin(), conversations_.end(), [&](const auto& c) { return c.id == id; });
  // Looked up anew, as the commit replaces the whole list and would leave an earlier iterator
  // dangling.
  if (it == conversations_.end()) return;
  // A copy, because the setters below send signals, and a slot that changes the chats would
  // invalidate a reference into them.
  const core::Conversation conversation = *it;
  setBusy(false);
  setMessages(conversation.messages);
  setCurrentID(conversation.id);
  setBatchFile(std::nullopt);
  setPictureInChat(false);
  switchingChat_ = true;
  setChatProject(conversation.project);
  switchingChat_ = false;
  pushContext(true);
  setRoute(Route::home);
  setDrawerOpen(false);
}

void AppModel::deleteConversation(const std::string& id) {
  auto kept = conversations_;
  std::erase_if(kept, [&](const core::Conversation& c) { return c.id == id; });
  // The chat leaves the list before its reply is stopped, so settling that reply finds no stored
  // chat to go back into.
  setConversations(std::move(kept));
  // Deleting another chat leaves the open one and its reply alone. The chat's project is not
  // reset, so what is typed next stays in it.
  if (currentID_ == id) {
    cancelReply();
    cancelBackgroundRun();
    agent_->reset();
    setBusy(false);
    setMessages({});
    setCurrentID(std::nullopt);
    setBatchFile(std::nullopt);
    setPictureInChat(false);
  }
  save();
}

std::vector<core::Message> AppModel::helpExchange() {
  return {helpMessage(core::Message::Role::user, "How does Brisel work?"),
          helpMessage(
              core::Message::Role::assistant,
              "Ask anything in chat. Brisel answers with a model that runs on this device, so it works "
              "offline and nothing you type leaves it. Attach a text file (plain text, Markdown, CSV, JSON "
              "or code) to ask about it, and say \"remember …\" to add a note to brisel.md. Your wallets "
              "are under Wallets.")};
}

void AppModel::showHelp() {
  // Files the open chat and clears the current id first. The exchange then shows as an unstored
  // chat, titled by its question.
  newChat(std::nullopt);
  setMessages(helpExchange());
}

// MARK: - QML adapters

void AppModel::openPage(const QString& route, const QString& tab) {
  // A route name that is not known is ignored, and the page stays.
  if (const auto r = routeFromRawValue(route.toStdString())) open(*r, fromQString(tab));
}

void AppModel::newChatInProject(const QString& project) { newChat(fromQString(project)); }

QString AppModel::takeTabRequest() {
  const QString tab = tabRequestText();
  // Cleared once read, so a request is answered by one page and not again at its next showing.
  setTabRequest(std::nullopt);
  return tab;
}

QString AppModel::routeName() const {
  return QString::fromUtf8(rawValue(route_).data(), static_cast<qsizetype>(rawValue(route_).size()));
}

void AppModel::setRouteName(const QString& name) {
  if (const auto r = routeFromRawValue(name.toStdString())) setRoute(*r);
}

void AppModel::setProjectOpenText(const QString& name) { setProjectOpen(fromQString(name)); }

QStringList AppModel::recentsText() const {
  QStringList out;
  for (const auto& title : recents()) out << QString::fromStdString(title);
  return out;
}

QObject* AppModel::conversationList() const { return conversationList_; }

QObject* AppModel::modelsObject() const { return modelsModel_; }

}  // namespace brisel::app
