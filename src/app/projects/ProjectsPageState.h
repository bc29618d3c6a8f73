#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace brisel::app {

class AppModel;
class FilesStore;
class RecordListModel;

// The Projects page's state: a tile for each project (its symbol, name, description and chat
// count), and, while the model's open project names one that exists, that project's detail: its
// chats, the tab title that counts them, its instructions as shown and as an edit starts from.
// Everything is read again from the app model whenever it changes, so the page shows no copy.
// Made by the page's QML file; lives on the main thread.
class ProjectsPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(brisel::app::FilesStore* library READ library WRITE setLibrary NOTIFY libraryChanged)
  // Tiles keyed by name: name, symbol, desc, chats (the count's text).
  Q_PROPERTY(QObject* tiles READ tiles CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY tilesChanged)
  // The open project's name while it names a project; empty while the list shows.
  Q_PROPERTY(QString open READ openText NOTIFY openChanged)
  Q_PROPERTY(QString openSymbol READ openSymbol NOTIFY openChanged)
  // The open project's chats keyed by id: id, title, when.
  Q_PROPERTY(QObject* chats READ chats CONSTANT)
  Q_PROPERTY(QString chatsTitle READ chatsTitle NOTIFY chatsChanged)
  // Whether instructions are stored for the open project, those shown (headings removed, trimmed),
  // and the text an edit starts from (the stored text, or the project's template).
  Q_PROPERTY(bool hasInstructions READ hasInstructions NOTIFY instructionsChanged)
  Q_PROPERTY(QString shownInstructions READ shownInstructions NOTIFY instructionsChanged)
  Q_PROPERTY(QString currentInstructions READ currentInstructions NOTIFY instructionsChanged)

 public:
  explicit ProjectsPageState(QObject* parent = nullptr);

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  FilesStore* library() const { return library_; }
  void setLibrary(FilesStore* library);
  QObject* tiles() const;
  bool empty() const;
  QString openText() const { return open_; }
  QString openSymbol() const { return openSymbol_; }
  QObject* chats() const;
  QString chatsTitle() const;
  bool hasInstructions() const { return hasInstructions_; }
  QString shownInstructions() const { return shown_; }
  QString currentInstructions() const { return current_; }

  // How many tiles of at least `minimum` wide fit a row `width` wide with `spacing` between them;
  // at least one.
  Q_INVOKABLE static int columns(double width, double minimum, double spacing);
  // "1 chat", otherwise the count and " chats".
  static std::string chatCount(long long count);
  // The Files tab's header: the note for no files, "1 file", or the count and " files".
  static std::string filesHeader(long long count);
  Q_INVOKABLE static QString filesHeaderText(int count) { return QString::fromStdString(filesHeader(count)); }
  // The chat deletion's message: the title in straight quotes and what goes with it.
  Q_INVOKABLE static QString deleteMessage(const QString& title);
  // A project's tab a pending tab request asks for: it is taken (the request cleared) when it is
  // one of "chats", "instructions" and "files"; any other stays for its own page and `current` is
  // kept.
  Q_INVOKABLE QString takeTab(const QString& current);

  // Opens a project's page (and closes the compact layout's chat drawer).
  Q_INVOKABLE void openProject(const QString& name);
  // Back to the list.
  Q_INVOKABLE void back();
  // Stores the open project's instructions exactly as typed and says so.
  Q_INVOKABLE void saveInstructions(const QString& text);
  // Copies the picked files into the library, tagged with the open project.
  Q_INVOKABLE void importFiles(const QList<QUrl>& urls);

 signals:
  void modelChanged();
  void libraryChanged();
  void tilesChanged();
  void openChanged();
  void chatsChanged();
  void instructionsChanged();

 private:
  void refresh();

  QPointer<AppModel> model_;
  QPointer<FilesStore> library_;
  RecordListModel* tiles_;
  RecordListModel* chats_;
  QString open_;
  QString openSymbol_;
  bool hasInstructions_ = false;
  QString shown_;
  QString current_;
  QMetaObject::Connection connections_[4];
};

}  // namespace brisel::app
