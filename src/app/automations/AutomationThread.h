#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in, and needs none of it
#include "app/appmodel/AppModel.h"
#include "app/automations/AutomationDraft.h"
#include "app/kit/RecordListModel.h"
#include "core/records/Message.h"
#include "platform/Uuid.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The editor of one automation, laid out as a conversation. A new automation is described in a
// sentence and answered with a draft card; saving the draft creates the automation. A saved one is
// changed by message: "run it now", "pause", "resume", a sentence with a time (a new schedule) or
// any other sentence (a new prompt), each answered with a short fixed reply after a typing pause.
// The conversation of a saved automation lives in the automation's own thread, so it survives
// restarts, and runs recorded there appear as they happen.
//
// The automations page keeps the thread while it shows it. A reply still pending when the thread
// goes is appended to the stored thread of the automation it was said to, by name. Lives on the
// main thread; the typing pauses come from the `after` timer (a test drains its own loop).
class AutomationThread : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("An automation thread is made for the automation it edits.")
  Q_PROPERTY(QString name READ nameText NOTIFY nameChanged)
  Q_PROPERTY(bool typing READ typing NOTIFY typingChanged)
  Q_PROPERTY(bool renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)
  Q_PROPERTY(int count READ count NOTIFY itemsChanged)
  // The conversation as rows for the view, keyed by item: "kind" is "message", "run" or "draft";
  // a message's "form" and "richText" are those of the chat's message view ("user" or "note", the
  // text escaped so that it is drawn as typed).
  Q_PROPERTY(QObject* list READ list CONSTANT)
  // The screen's header and composer, from the edited automation (none: a new one).
  Q_PROPERTY(bool saved READ saved NOTIFY automationChanged)
  Q_PROPERTY(QString title READ title NOTIFY automationChanged)
  Q_PROPERTY(QString scheduleLine READ scheduleLine NOTIFY automationChanged)
  Q_PROPERTY(bool scheduled READ scheduled NOTIFY automationChanged)
  Q_PROPERTY(bool on READ isOn NOTIFY automationChanged)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY automationChanged)
  Q_PROPERTY(QString dictation READ dictation NOTIFY automationChanged)

 public:
  // A draft card of a new automation, with an identity of its own: two cards of one sentence are
  // two items.
  struct DraftItem {
    AutomationDraft draft;
    platform::Uuid id;
    bool operator==(const DraftItem&) const = default;
  };
  // A message (the user's, a reply, or one of the stored thread with the run records), or a draft.
  using Item = std::variant<core::Message, DraftItem>;

  // Runs `job` on the main loop once `delay` has passed.
  using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> job)>;

  struct Services {
    AppModel& model;
    AppModel::AutomationOpen start;  // a saved automation by name, or a new one from a sentence
    After after = {};                // Qt's timers on the model's thread when empty
  };

  // The typing pauses.
  static constexpr std::chrono::milliseconds replyDelay{500};
  static constexpr std::chrono::milliseconds savedDelay{300};

  explicit AutomationThread(Services services, QObject* parent = nullptr);
  ~AutomationThread() override;
  AutomationThread(const AutomationThread&) = delete;
  AutomationThread& operator=(const AutomationThread&) = delete;

  // Fills the thread once: a saved automation's stored conversation, or the first sentence of a
  // new one sent at once.
  void load();
  // Appends the messages of the stored thread that the list does not show yet. Runs by itself
  // whenever the number of stored messages changes.
  void syncThread();
  // A sentence from the user, exactly as typed.
  void send(const std::string& text);
  // Posts a reply after `after`, with the typing dots up meanwhile.
  void say(core::Message message, std::chrono::milliseconds after);
  // Adds a message to the list and, once the automation exists, to its stored thread.
  void append(core::Message message);
  // Applies a change to the edited automation, when there is one.
  void setAutomation(const std::function<void(Automation&)>& change);
  // Creates the automation of a draft under a free name and carries the conversation over.
  void save(const AutomationDraft& draft);

  const AppModel::AutomationOpen& start() const { return start_; }
  const std::optional<std::string>& name() const { return name_; }
  const std::vector<Item>& items() const { return items_; }
  bool typing() const { return typing_; }
  bool loaded() const { return loaded_; }
  bool renaming() const { return renaming_; }
  void setRenaming(bool renaming);
  int count() const { return static_cast<int>(items_.size()); }
  // The edited automation: the first of that name; none before saving or once it is gone.
  std::optional<Automation> automation() const;

  // The identity of an item in the list.
  static platform::Uuid id(const Item& item);
  // The chat a run record links to: the text after "chat:" of its first such action.
  static std::optional<std::string> chatID(const core::Message& message);
  // The messages the thread makes: the user's, and its replies (notes).
  static core::Message userMessage(std::string text);
  static core::Message reply(std::string text);

  // For the views.
  QString nameText() const { return name_ ? QString::fromStdString(*name_) : QString(); }
  Q_INVOKABLE void loadThread() { load(); }
  // The composer's and the starters' sentence; an empty one does nothing.
  Q_INVOKABLE void sendText(const QString& text);
  // The rename question's answer. An editor opened for a new automation and saved there follows
  // the automation to its new name, as one opened on a saved automation does through the app
  // model's open editor.
  Q_INVOKABLE void rename(const QString& to);
  // Saves the draft card at that index of the list; anything else there is ignored.
  Q_INVOKABLE void saveDraftAt(int index);
  // A draft card's "Edit": asks what to change, after a short pause.
  Q_INVOKABLE void editDraft();
  // A run's row was tapped: its chat opens, or, when that chat is gone (or it has none), the toast
  // says so.
  Q_INVOKABLE void openRunAt(int index);
  QObject* list() const;
  bool saved() const { return automation().has_value(); }
  QString title() const;
  QString scheduleLine() const;
  bool scheduled() const;
  bool isOn() const;
  QString placeholder() const;
  QString dictation() const;
  // The row values of one item, as the list shows them now.
  QVariantMap rowValues(const Item& item) const;

 signals:
  void nameChanged();
  void typingChanged();
  void renamingChanged();
  void itemsChanged();
  // The list was replaced as a whole (on load).
  void itemsReset();
  // One item was added at the end.
  void itemAppended(int index);
  // The edited automation changed, appeared or went.
  void automationChanged();

 private:
  void setName(std::optional<std::string> name);
  void setTyping(bool typing);
  void push(Item item);
  void draft(const std::string& text);
  void later(std::chrono::milliseconds delay, std::function<void()> job);
  void command(const Automation& a, const std::string& text, const std::string& lower);
  void storedThreadMayHaveGrown();
  std::size_t storedCount() const;
  void refreshList();

  QPointer<AppModel> model_;
  AppModel::AutomationOpen start_;
  After after_;
  std::optional<std::string> name_;
  std::vector<Item> items_;
  bool typing_ = false;
  bool loaded_ = false;
  bool renaming_ = false;
  std::size_t seenStored_ = 0;
  RecordListModel* list_ = nullptr;
  // Jobs still waiting hold this weakly: a reply that lands after the thread went is stored
  // without it.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
