#pragma once

#ifndef Q_MOC_RUN
#include "core/records/Attachment.h"
#include "platform/TaskGroup.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <optional>
#include <string_view>
#endif

namespace brisel::app {

class AppModel;

// What a chat composer holds and decides: the typed text, the file that goes with the next send,
// the file being read, the slash command being typed, whether anything can be sent, and the send
// itself through the app model. The view lays this out and forwards keys and taps.
//
// Files are read off the main thread, one read per attach. Reads are numbered: only the newest
// read's file becomes the attachment (a slower, older read that finishes later never replaces it),
// and the reading row stays while any read is still running.
class ComposerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool hasFile READ hasFile NOTIFY fileChanged)
  Q_PROPERTY(QVariantMap file READ file NOTIFY fileChanged)
  Q_PROPERTY(QString reading READ reading NOTIFY readingChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
  Q_PROPERTY(QString slash READ slash NOTIFY textChanged)
  Q_PROPERTY(QVariantList matching READ matching NOTIFY textChanged)
  Q_PROPERTY(QVariantList commands READ commandList CONSTANT)
  Q_PROPERTY(bool stopState READ stopState NOTIFY stopStateChanged)
  Q_PROPERTY(QStringList projects READ projects NOTIFY projectChanged)
  Q_PROPERTY(QVariantMap project READ project NOTIFY projectChanged)
  // A composer of a page's own (an automation's thread): its sends go to `sent` rather than to the
  // chat, whether or not a reply runs there, and it never turns into the stop button.
  Q_PROPERTY(bool ownSend READ ownSend WRITE setOwnSend NOTIFY ownSendChanged)
  // A project's composer (its page): each send begins a new chat in that project (a running reply
  // stops) and sends the text and the file there; it never turns into the stop button. Empty: the
  // chat's own composer.
  Q_PROPERTY(QString newChatProject READ newChatProject WRITE setNewChatProject NOTIFY newChatProjectChanged)

 public:
  struct Command {
    std::string_view command;
    std::string_view description;
  };
  // The slash commands, in the order the list and the menu show them.
  static constexpr std::array<Command, 1> commands{{{"/remember", "Save something to long-term memory"}}};

  // Reads one file into an attachment; blocking, on a worker thread. The attachment reader unless
  // a test gives another.
  using Reader = std::function<core::Attachment(const std::filesystem::path&)>;

  explicit ComposerState(QObject* parent = nullptr);
  ~ComposerState() override;

  AppModel* app() const { return app_; }
  // Follows this app model's busy flag and dropped files; a file dropped before the composer
  // existed is taken up at once.
  void setApp(AppModel* app);
  void setReader(Reader reader) {
    reader_ = [reader = std::move(reader)](const std::filesystem::path& file, std::stop_token) {
      return reader(file);
    };
  }

  const QString& text() const { return text_; }
  void setText(const QString& text);
  bool hasFile() const { return file_.has_value(); }
  QVariantMap file() const;
  const std::optional<core::Attachment>& attachment() const { return file_; }
  const QString& reading() const { return reading_; }
  // Nothing is being read, and there is a file or text beyond white space.
  bool canSend() const;
  // The lower-cased text while the whole text is a slash and word characters; empty otherwise.
  QString slash() const;
  // The commands that begin with the typed slash command, in table order; every one without one.
  QVariantList matching() const;
  QVariantList commandList() const;
  bool stopState() const;
  bool ownSend() const { return ownSend_; }
  void setOwnSend(bool own);
  QString newChatProject() const { return newChatProject_; }
  void setNewChatProject(const QString& project);
  // The user's project names, in order, for the + menu.
  QStringList projects() const;
  // The chat's project {name, color: "#RRGGBB"} while it names an existing one.
  QVariantMap project() const;
  // Files the chat under a project; an empty name files it under none.
  Q_INVOKABLE void chooseProject(const QString& name);

  // Return and the send button: completes a half-typed command, or sends (or, while the app model
  // is replying, says to wait and keeps everything).
  Q_INVOKABLE void submit();
  // The send button: stops the running reply in the stop state, else submits.
  Q_INVOKABLE void press();
  // Puts the command and a space into the field.
  Q_INVOKABLE void use(const QString& command);
  // Starts reading a file location (a local file URL or a path).
  Q_INVOKABLE void attach(const QUrl& location);
  void attachPath(const std::filesystem::path& file);
  Q_INVOKABLE void removeFile();
  // A drop on the box: attaches the one file picked from it and shows the note about the rest.
  Q_INVOKABLE bool drop(const QList<QUrl>& urls);
  // Escape in the field: clears a typed slash command and reports it handled.
  Q_INVOKABLE bool escape();
  // Waits for every running read and applies them; for tests and benchmarks only.
  void waitForReads();

 signals:
  void appChanged();
  void textChanged();
  void fileChanged();
  void readingChanged();
  void canSendChanged();
  void ownSendChanged();
  void newChatProjectChanged();
  // A send of a composer with its own sends: the text as typed and the attached file ({} for none),
  // both taken out of the box.
  void sent(const QString& text, const QVariantMap& file);
  void stopStateChanged();
  void projectChanged();
  // The field should take the keyboard focus.
  void focusRequested();

 private:
  void takeDroppedFile();
  void finishRead(std::uint64_t tag, core::Attachment attachment);
  void setFile(std::optional<core::Attachment> file);
  void setReading(QString name);
  void updateCanSend();

  QPointer<AppModel> app_;
  QMetaObject::Connection busyConnection_, dropConnection_, projectConnection_, projectsConnection_;
  QString text_;
  std::optional<core::Attachment> file_;
  QString reading_;
  bool canSend_ = false;
  bool ownSend_ = false;
  QString newChatProject_;
  std::uint64_t lastTag_ = 0;
  int running_ = 0;
  // The read of one file, which ends early when the composer goes (a PDF read is stopped at once).
  std::function<core::Attachment(const std::filesystem::path&, std::stop_token)> reader_;
  // Last, so that it goes first: its destructor joins the reads before anything they report to.
  platform::TaskGroup reads_;
};

}  // namespace brisel::app
