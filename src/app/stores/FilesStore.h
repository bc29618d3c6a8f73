#pragma once

#ifndef Q_MOC_RUN
#include "core/files/HFile.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#endif

#include <QObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class LocalJSON;
class Toasts;

using core::HFile;

// The user's file library: every added file is copied into the Files folder of the data folder under
// a new name and recorded in "files.json", newest first. It also keeps the files open as tabs in
// the viewer (never saved) and the tab in front, and turns a file into a chat attachment when the
// user asks about it.
//
// Used on the main thread. Copies and file reads run on a worker thread of the store's own, one
// after another in the order asked; their results come back through the main executor. A copy's path
// is always the Files folder plus a stored name of the library's own form, and a copy that is not a
// plain file of that folder (a link, a folder) is never read or opened.
class FilesStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The file library is made by the application.")
  Q_PROPERTY(int count READ count NOTIFY filesChanged)
  Q_PROPERTY(int openCount READ openCount NOTIFY openFilesChanged)
  // The viewer's tabs in order, each {id, name, symbol}.
  Q_PROPERTY(QVariantList openTabs READ openTabs NOTIFY openFilesChanged)
  // The id of the tab in front; "" for none. It may name a file that is no longer open.
  Q_PROPERTY(QString active READ activeText WRITE setActiveText NOTIFY activeChanged)

 public:
  static constexpr std::string_view fileName = "files.json";
  static constexpr std::string_view unreadableText = "Brisel can't read this file yet";
  static constexpr std::string_view saveCopyFailedText = "Couldn't save a copy of that file";
  // The sentence an ask sends with the file.
  static std::string question(const HFile& file);

  struct Parts {
    LocalJSON& json;
    Toasts& toasts;
    platform::MainExecutor& main;
    // The moment of an import; none: the system clock.
    std::function<platform::Date()> clock = {};
    // Opens a copy in the desktop's default application for its type; none: nowhere.
    std::function<void(const std::filesystem::path&)> openFile = {};
    // Where the Files folder goes while the index has no data folder (a root that keeps nothing);
    // none: the temporary folder's.
    std::optional<std::filesystem::path> scratchFolder = {};
  };

  explicit FilesStore(Parts parts, QObject* parent = nullptr);
  ~FilesStore() override;

  // The Files folder, created with its parents at each call (a failure shows in what follows): the
  // data folder plus "Files", or without a data folder the temporary folder plus
  // "BriselSnapshot/Files".
  std::filesystem::path folder() const;
  static std::filesystem::path folderIn(const std::optional<std::filesystem::path>& dataFolder);
  // Where the copy of `file` is, when it is a plain file inside the Files folder; none otherwise.
  std::optional<std::filesystem::path> copyOf(const HFile& file) const;

  const std::vector<HFile>& files() const { return files_; }
  const std::vector<HFile>& openFiles() const { return openFiles_; }
  const std::optional<std::string>& active() const { return active_; }
  bool asking() const { return asking_; }
  int count() const { return static_cast<int>(files_.size()); }
  int openCount() const { return static_cast<int>(openFiles_.size()); }
  QVariantList openTabs() const;
  QString activeText() const { return active_ ? QString::fromStdString(*active_) : QString(); }
  void setActiveText(const QString& id);
  void setActive(std::optional<std::string> id);

  // How an import went: the records added, and whether "files.json" took them (false also when
  // nothing was added, since nothing was written).
  struct Imported {
    int added = 0;
    bool saved = false;
  };
  // Copies the picked files into the library, in the order given, tagged with `project`; a file that
  // cannot be copied is skipped. The added records go to the front of the library in that order, and
  // "files.json" is written once. `done` is called on the main thread; `imported` is emitted too.
  void importFiles(std::vector<std::filesystem::path> picked, std::optional<std::string> project,
                   std::function<void(Imported)> done = {});
  // Removes the file's copy (a failure is ignored), its record and its tab; `active` stays.
  void remove(const HFile& file);
  // Every record of project `from` gets the name `to`; the index is written even when none matched.
  void moveProject(const std::string& from, const std::string& to);
  // Removes every file of the project, one by one.
  void deleteProject(const std::string& name);

  void open(const HFile& file);
  void close(const HFile& file);
  Q_INVOKABLE void closeAll();

  // The text of a file for the viewer (see core::FileText), read on the worker; `done` runs on the
  // main thread, with nothing for a file without text or a copy that cannot be read.
  void text(const HFile& file, std::int64_t limit, std::function<void(std::optional<std::string>)> done);
  // Opens the copy in the desktop's default application (the preview); nothing for a copy that is
  // not a plain file of the Files folder.
  void preview(const HFile& file);
  // Writes a copy of the file to `target` (which the user picked, and agreed to replace), whole or
  // not at all: a temporary file beside it, then renamed. `done` runs on the main thread.
  void saveCopy(const HFile& file, std::filesystem::path target, std::function<void(bool)> done = {});
  // Asks the assistant about the file in a new chat of its project, unless an ask is being prepared.
  // A file without readable text ends with the toast unreadableText and no chat.
  void ask(const HFile& file, AppModel& model);

  // ---- for the views: a file by its id, toasts as the Files page shows them ----
  static std::string importToast(int added);
  static std::string deletedToast(const HFile& file) { return file.name + " deleted"; }
  const HFile* find(const std::string& id) const;
  // Adds the picked files with no project and shows the toast by their count; when the index
  // could not take them, the failed save's toast stands alone.
  Q_INVOKABLE void importPicked(const QList<QUrl>& urls);
  // Adds the picked files to a project; the toast counts them, and none added says nothing (the
  // project's Files tab).
  Q_INVOKABLE void importPickedInto(const QList<QUrl>& urls, const QString& project);
  static std::optional<std::string> projectImportToast(int added);
  Q_INVOKABLE void openId(const QString& id);
  Q_INVOKABLE void closeId(const QString& id);
  // Deletes the file and shows its name followed by " deleted".
  Q_INVOKABLE void removeId(const QString& id);
  Q_INVOKABLE void askId(const QString& id, brisel::app::AppModel* model);
  // The copy's location as a file URL (for the image and PDF views); empty when it is not a plain
  // file of the Files folder.
  Q_INVOKABLE QUrl copyUrl(const QString& id) const;
  Q_INVOKABLE void previewId(const QString& id);
  // Saves a copy where the user picked (a local file URL); a failure shows saveCopyFailedText.
  Q_INVOKABLE void saveCopyId(const QString& id, const QUrl& target);

  // Joins the worker after its running and queued jobs; their results are still posted.
  void waitForWorker();

 Q_SIGNALS:
  void filesChanged();
  void openFilesChanged();
  void activeChanged();
  void imported(int added, bool saved);

 private:
  class Worker;

  void load();
  void moveAside(const std::filesystem::path& path);
  bool save();
  void setFiles(std::vector<HFile> files);
  void setOpenFiles(std::vector<HFile> files);
  // Runs `job` on the worker, then `then` with its result on the main thread while the store lives.
  template <class Job, class Then>
  void onWorker(Job job, Then then);

  Parts parts_;
  std::vector<HFile> files_;
  std::vector<HFile> openFiles_;
  std::optional<std::string> active_;
  bool asking_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<Worker> worker_;
};

}  // namespace brisel::app
