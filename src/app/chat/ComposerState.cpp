/*
 * Holds what is being written for the chat: the text, one attached file, the slash command being
 * typed and the project choice. Files are read in the background, and their results return through
 * the event queue to the object's own thread, where the state changes. Each change of text, file
 * or reading name recomputes whether sending is possible. A submit then completes a command, hands
 * the message to the owner through a signal, or sends it through the app model.
 */
#include "app/chat/ComposerState.h"

#include "app/appmodel/AppModel.h"
#include "app/chat/DropPick.h"
#include "core/documents/AttachmentReader.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace brisel::app {

ComposerState::ComposerState(QObject* parent)
    : QObject(parent), reader_([](const std::filesystem::path& file, std::stop_token stop) {
        return core::AttachmentReader::readNow(file, {}, std::move(stop));
      }) {}

ComposerState::~ComposerState() = default;

// The old model's connections are cut first, or its signals would keep reaching this composer. The
// change signals follow because project and stop state are read from the model.
void ComposerState::setApp(AppModel* app) {
  if (app_ == app) return;
  disconnect(busyConnection_);
  disconnect(dropConnection_);
  disconnect(projectConnection_);
  disconnect(projectsConnection_);
  app_ = app;
  if (app_) {
    busyConnection_ = connect(app_, &AppModel::busyChanged, this, &ComposerState::stopStateChanged);
    dropConnection_ = connect(app_, &AppModel::droppedFileChanged, this, &ComposerState::takeDroppedFile);
    projectConnection_ = connect(app_, &AppModel::chatProjectChanged, this, &ComposerState::projectChanged);
    projectsConnection_ = connect(app_, &AppModel::projectListChanged, this, &ComposerState::projectChanged);
  }
  emit appChanged();
  emit projectChanged();
  emit stopStateChanged();
  // A file may have been dropped before this composer had the model, and no signal will come for
  // it any more.
  takeDroppedFile();
}

void ComposerState::takeDroppedFile() {
  if (!app_ || !app_->droppedFile()) return;
  // Copied out before the model's entry is cleared. Clearing first also means that a change signal
  // sent by it finds nothing here and returns, so the file is attached once.
  const std::filesystem::path file = *app_->droppedFile();
  app_->setDroppedFile(std::nullopt);
  attachPath(file);
}

void ComposerState::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  emit textChanged();
  updateCanSend();
}

QVariantMap ComposerState::file() const {
  if (!file_) return {};
  QVariantMap chip{{"name", QString::fromStdString(file_->name)},
                   {"chipLine", QString::fromStdString(file_->chipLine())},
                   {"restored", file_->restored}};
  for (const auto& [value, name] : core::EnumNames<core::Attachment::Kind>::names) {
    if (value == file_->kind)
      chip.insert("kind", QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  }
  return chip;
}

bool ComposerState::canSend() const { return canSend_; }

// The result is kept so that the signal goes out only on a real change. Text of spaces alone
// doesn't count, and while a reading name is set nothing can be sent, so a message doesn't leave
// without its file.
void ComposerState::updateCanSend() {
  const bool next = reading_.isEmpty() && (!text_.trimmed().isEmpty() || file_.has_value());
  if (next == canSend_) return;
  canSend_ = next;
  emit canSendChanged();
}

// Returns the command being typed in lower case: "/Ab" gives "/ab" and a lone "/" gives "/". A
// space or anything else that is not a word character makes it empty, and the text is then an
// ordinary message.
QString ComposerState::slash() const {
  static const QRegularExpression command(QStringLiteral("^/\\w*$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  // A line break never belongs to a command, also not a final one ($ would let it through).
  if (text_.contains(QLatin1Char('\n')) || !command.match(text_).hasMatch()) return {};
  return text_.toLower();
}

// With no command being typed, the whole list is returned. Otherwise the typed text is a prefix,
// so "/" alone matches every command that begins with a slash.
QVariantList ComposerState::matching() const {
  const QString typed = slash();
  QVariantList out;
  for (const auto& row : commands) {
    const QString command = QString::fromUtf8(row.command.data(), static_cast<int>(row.command.size()));
    if (!typed.isEmpty() && !command.startsWith(typed)) continue;
    out.append(QVariantMap{{"command", command},
                           {"description", QString::fromUtf8(row.description.data(),
                                                             static_cast<int>(row.description.size()))}});
  }
  return out;
}

QVariantList ComposerState::commandList() const {
  QVariantList out;
  for (const auto& row : commands) {
    out.append(
        QVariantMap{{"command", QString::fromUtf8(row.command.data(), static_cast<int>(row.command.size()))},
                    {"description",
                     QString::fromUtf8(row.description.data(), static_cast<int>(row.description.size()))}});
  }
  return out;
}

// A composer that sends on its own or starts a new chat isn't held up by the running reply, so it
// never shows stop. Both setters therefore signal this state too.
bool ComposerState::stopState() const {
  return !ownSend_ && newChatProject_.isEmpty() && app_ && app_->busy();
}

void ComposerState::setNewChatProject(const QString& project) {
  if (newChatProject_ == project) return;
  newChatProject_ = project;
  emit newChatProjectChanged();
  emit stopStateChanged();
}

void ComposerState::setOwnSend(bool own) {
  if (ownSend_ == own) return;
  ownSend_ = own;
  emit ownSendChanged();
  emit stopStateChanged();
}

QStringList ComposerState::projects() const {
  QStringList names;
  if (!app_) return names;
  for (const auto& project : app_->projectList()) names.append(QString::fromStdString(project.name));
  return names;
}

QVariantMap ComposerState::project() const {
  if (!app_) return {};
  const auto project = app_->project(app_->chatProject());
  if (!project) return {};
  return {{"name", QString::fromStdString(project->name)},
          {"color", QStringLiteral("#%1").arg(project->hex & 0xFFFFFFu, 6, 16, QLatin1Char('0'))}};
}

void ComposerState::chooseProject(const QString& name) {
  if (!app_) return;
  app_->setChatProject(name.isEmpty() ? std::nullopt : std::optional<std::string>(name.toStdString()));
}

// Enter on a partly typed command completes it to the first match and sends nothing. A command
// without a match goes on as ordinary text.
void ComposerState::submit() {
  if (!slash().isEmpty()) {
    const auto rows = matching();
    if (!rows.isEmpty()) {
      use(rows.front().toMap().value("command").toString());
      return;
    }
  }
  if (!canSend_) return;
  if (ownSend_) {
    // Text and file are copied before the fields are emptied, and the signal comes last, so its
    // receiver finds the composer already cleared.
    const QString text = text_;
    const QVariantMap attached = file();
    setText(QString());
    setFile(std::nullopt);
    emit sent(text, attached);
    return;
  }
  if (!app_) return;
  const bool ownChat = !newChatProject_.isEmpty();
  // Returns before anything is cleared, so the text and file stay for another try. A message for a
  // new chat skips this check.
  if (!ownChat && app_->busy()) {
    app_->toast("Brisel is still replying. Wait, or tap stop.");
    return;
  }
  const std::string text = text_.toStdString();
  std::optional<core::Attachment> file = file_;
  setText(QString());
  setFile(std::nullopt);
  // The chat must be made before the send, so that the message goes into it.
  if (ownChat) app_->newChat(newChatProject_.toStdString());
  app_->send(text, std::move(file));
}

void ComposerState::press() {
  // The stop state is true only with a model set, so `app_` needs no check here.
  if (stopState()) {
    app_->stop();
    return;
  }
  submit();
}

void ComposerState::use(const QString& command) {
  // The trailing space ends the match in slash(), so the next submit sends the text instead of
  // completing the command again.
  setText(command + QLatin1Char(' '));
  emit focusRequested();
}

void ComposerState::attach(const QUrl& location) {
  attachPath(location.isLocalFile() ? location.toLocalFile().toStdString()
                                    : location.toString().toStdString());
}

// Starts a read under a new tag and counts it as running. The task works on its own copies of path
// and reader, and the queued call brings the attachment back to this object's thread.
void ComposerState::attachPath(const std::filesystem::path& file) {
  const std::uint64_t tag = ++lastTag_;
  ++running_;
  setReading(QString::fromStdString(file.filename().string()));
  reads_.spawn([this, tag, file, reader = reader_](std::stop_token stop) {
    core::Attachment attachment = reader(file, stop);
    QMetaObject::invokeMethod(
        this,
        [this, tag, attachment = std::move(attachment)]() mutable { finishRead(tag, std::move(attachment)); },
        Qt::QueuedConnection);
  });
}

// Only the newest read may set the file. If read 2 ends before read 1, its file is set at once;
// read 1 then carries an old tag and is dropped, and the reading name goes when the count reaches
// 0.
void ComposerState::finishRead(std::uint64_t tag, core::Attachment attachment) {
  --running_;
  if (tag == lastTag_) setFile(std::move(attachment));
  // Cleared after the file is set. The other way round, typed text could become sendable for a
  // moment without its file.
  if (running_ == 0) setReading(QString());
  if (tag == lastTag_) emit focusRequested();
}

void ComposerState::removeFile() { setFile(std::nullopt); }

bool ComposerState::drop(const QList<QUrl>& urls) {
  const auto pick = DropPick::file(urls);
  if (pick.note && app_) app_->toast(*pick.note);
  if (!pick.file) return false;
  attachPath(*pick.file);
  return true;
}

// Tells whether the key was used: only a command being typed is cleared, and any other text stays.
bool ComposerState::escape() {
  if (slash().isEmpty()) return false;
  setText(QString());
  return true;
}

void ComposerState::waitForReads() {
  reads_.wait();
  // Waiting ends the reads, but their results still sit in the event queue; this delivers them
  // before returning.
  QCoreApplication::sendPostedEvents(this);
}

void ComposerState::setFile(std::optional<core::Attachment> file) {
  if (file_ == file) return;
  file_ = std::move(file);
  emit fileChanged();
  updateCanSend();
}

void ComposerState::setReading(QString name) {
  if (reading_ == name) return;
  reading_ = std::move(name);
  emit readingChanged();
  updateCanSend();
}

}  // namespace brisel::app
