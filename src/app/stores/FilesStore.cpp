/*
 * Keeps the user's library of files: a copy of each in one folder, an index of records written
 * through parts_.json, and the list of open tabs with the active one. Importing, reading text and
 * saving copies run in order on a single worker thread, and their results come back through
 * parts_.main, where the lists are changed. The constructor loads the index, or holds or moves
 * aside one it cannot read so that a later save does not overwrite it. The methods taking an id
 * look the record up with find and pass a copy on to the method that does the work.
 */
#include "app/stores/FilesStore.h"

#include "app/appmodel/AppModel.h"
#include "app/shell/Toasts.h"
#include "app/stores/LocalJSON.h"
#include "core/files/FileText.h"
#include "core/records/Equivalence.h"
#include "core/text/TextPattern.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Uuid.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace brisel::app {

namespace fs = std::filesystem;

namespace {

const platform::Log& log() {
  static const platform::Log instance("files");
  return instance;
}

// The copy of `file` in `folder`, without looking at the disk: none when the stored name read from
// the index is not one the library makes, so no path of the index leads outside the folder.
std::optional<fs::path> copyPath(const fs::path& folder, const HFile& file) {
  if (!HFile::safeStoredName(file.stored)) return std::nullopt;
  return folder / file.stored;
}

// One picked file copied into the library; none when it could not be copied.
std::optional<HFile> copyIn(const fs::path& picked, const fs::path& folder,
                            const std::optional<std::string>& project, platform::Date added) {
  HFile file;
  file.id = platform::Uuid::random().uuidString();
  file.name = picked.filename().string();
  // The stored name is built from a fresh random id as well as the file's name, so two picked
  // files both called "notes.txt" do not collide in the folder.
  file.stored = HFile::storedName(file.id, file.name);
  file.added = added;
  file.project = project;
  const fs::path target = folder / file.stored;
  std::error_code ec;
  // Only a file's content is copied: a picked folder or device is skipped like any failed copy.
  if (!fs::is_regular_file(picked, ec) || !fs::copy_file(picked, target, fs::copy_options::none, ec) || ec) {
    // A copy can break off halfway, so whatever reached the target is removed and no file is left
    // without a record.
    fs::remove(target, ec);
    return std::nullopt;
  }
  const auto size = fs::file_size(target, ec);
  // The copy itself succeeded by now, so an unreadable size is recorded as 0 and does not cost the
  // user the file.
  file.bytes = ec ? 0 : static_cast<std::int64_t>(size);
  return file;
}

}  // namespace

// One thread that runs the store's file work in the order it was asked for.
class FilesStore::Worker {
 public:
  // The thread may enter run at once, which works because thread_ is declared last and the mutex,
  // the conditions and the queue already exist.
  Worker() : thread_([this](std::stop_token stop) { run(stop); }) {}
  // The thread's own stop ends its wait: the wait below hears the stop however the two interleave.
  ~Worker() { thread_.request_stop(); }

  void post(std::function<void()> job) {
    {
      const std::lock_guard lock(lock_);
      jobs_.push_back(std::move(job));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    wake_.notify_all();
  }

  void wait() {
    std::unique_lock lock(lock_);
    // An empty queue is not enough, since the last job has left it while still running; busy_
    // covers that gap. Results that jobs have posted to the main executor are not waited for.
    // Called from inside a job this would never return, because busy_ stays true until that job
    // ends.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void run(std::stop_token stop) {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(lock_);
        // Waiting on the stop token itself: a stop asked for between a check of the queue and the
        // wait would otherwise go unheard, and the join below would wait for ever.
        wake_.wait(lock, stop, [&] { return !jobs_.empty(); });
        // A stop ends the thread only once the queue is empty, so jobs asked for before the
        // destructor are still carried out.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so wait() cannot see an empty queue and an idle
        // worker while a job is about to start.
        busy_ = true;
      }
      // Runs without the lock, so other threads can go on posting during a long copy. A job has to
      // handle its own errors: an exception leaving the thread's function ends the program.
      job();
      {
        const std::lock_guard lock(lock_);
        busy_ = false;
      }
      idle_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable_any wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  std::jthread thread_;  // last: it stops and joins before the queue goes
};

std::string FilesStore::question(const HFile& file) {
  return "What's in " + file.name + "? Give me the key points.";
}

FilesStore::FilesStore(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), worker_(std::make_unique<Worker>()) {
  // importFiles copies this clock into its job and calls it there, so it must never be empty.
  if (!parts_.clock) parts_.clock = [] { return platform::Date::now(); };
  load();
}

// The worker goes first, while the other members still exist: its remaining jobs run to the end
// and refer to parts_.main.
FilesStore::~FilesStore() { worker_.reset(); }

fs::path FilesStore::folderIn(const std::optional<fs::path>& dataFolder) {
  const fs::path folder =
      dataFolder ? *dataFolder / "Files" : fs::temp_directory_path() / "BriselSnapshot" / "Files";
  std::error_code ec;
  // An error is dropped here; if the folder could not be made, the copies into it fail and are
  // reported as not added.
  fs::create_directories(folder, ec);
  return folder;
}

fs::path FilesStore::folder() const {
  const auto dir = parts_.json.dir();
  // The index's own folder comes first, then the scratch folder, and folderIn falls back to the
  // temporary directory when both are none.
  return folderIn(dir ? dir : parts_.scratchFolder);
}

std::optional<fs::path> FilesStore::copyOf(const HFile& file) const {
  const auto path = copyPath(folder(), file);
  if (!path) return std::nullopt;
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link standing in the copy's place counts as no
  // copy and is not followed.
  if (fs::symlink_status(*path, ec).type() != fs::file_type::regular) return std::nullopt;
  return path;
}

template <class Job, class Then>
void FilesStore::onWorker(Job job, Then then) {
  // The job must capture values and not the store, as it runs on the worker thread. The second
  // function may use this, because it runs through the executor and only while alive_ still
  // exists. That also means callers' done functions are not called after the store is destroyed.
  worker_->post([job = std::move(job), then = std::move(then), alive = std::weak_ptr<int>(alive_),
                 &main = parts_.main]() mutable {
    auto result = job();
    main.post([result = std::move(result), then = std::move(then), alive]() mutable {
      if (alive.lock()) then(std::move(result));
    });
  });
}

void FilesStore::waitForWorker() { worker_->wait(); }

void FilesStore::load() {
  const auto dir = parts_.json.dir();
  if (!dir) return;
  const fs::path path = *dir / std::string(fileName);
  std::optional<std::string> text;
  try {
    // The read is capped at maxFileBytes. A system error leaves the index in place and holds it,
    // while other kinds of FileError move it aside and the library starts empty.
    text = platform::readOwnFile(path, core::FileIndex::maxFileBytes);
  } catch (const platform::FileError& e) {
    log().error(std::string("Couldn't read the library index: ") + e.what());
    if (e.kind() == platform::FileError::Kind::system) {
      // It may read at the next start: an import now must not replace it with only the new file.
      parts_.json.hold(fileName);
      return;
    }
    moveAside(path);
    return;
  }
  // No text and no error leaves an empty library whose index may be written normally.
  if (!text) return;
  try {
    auto reading = core::FileIndex::decodeText(*text);
    for (const auto& problem : reading.problems) log().error("Library index: " + problem);
    // Assigned directly and not through setFiles, because load runs in the constructor, before
    // anything can be connected to the signal.
    files_ = std::move(reading.files);
    if (reading.damaged()) {
      // The file as it was stays beside the new one, which keeps every record that could be read.
      try {
        // The copy has to come before save(). If it throws, save() is skipped and the index is
        // held, so the damaged original is not overwritten.
        platform::copyAsideCorrupt(path, *text);
        save();
      } catch (const std::exception& e) {
        log().error(std::string("Couldn't keep a copy of the library index: ") + e.what());
        parts_.json.hold(fileName);
      }
    }
  } catch (const std::exception& e) {
    log().error(std::string("Couldn't read the library index: ") + e.what());
    moveAside(path);
  }
}

void FilesStore::moveAside(const fs::path& path) {
  try {
    const auto aside = platform::moveAsideCorrupt(path);
    log().notice("Kept the library index as " + aside.filename().string());
  } catch (const std::exception& e) {
    // Left where it is, it must not be written over either.
    log().error(std::string("Couldn't keep the library index aside: ") + e.what());
    parts_.json.hold(fileName);
  }
}

bool FilesStore::save() { return parts_.json.save(files_, fileName); }

// Callers change a copy of the list and hand it over, so the comparison with the old one can tell
// whether the views need to hear of it.
void FilesStore::setFiles(std::vector<HFile> files) {
  if (files == files_) return;
  files_ = std::move(files);
  Q_EMIT filesChanged();
}

void FilesStore::setOpenFiles(std::vector<HFile> files) {
  if (files == openFiles_) return;
  openFiles_ = std::move(files);
  Q_EMIT openFilesChanged();
}

void FilesStore::setActive(std::optional<std::string> id) {
  if (id == active_) return;
  active_ = std::move(id);
  Q_EMIT activeChanged();
}

// An empty string stands for no active file.
void FilesStore::setActiveText(const QString& id) {
  setActive(id.isEmpty() ? std::nullopt : std::optional<std::string>(id.toStdString()));
}

void FilesStore::importFiles(std::vector<fs::path> picked, std::optional<std::string> project,
                             std::function<void(Imported)> done) {
  // folder() and the clock are taken here on the calling thread, so the job needs nothing from the
  // store. Files are copied one by one, and one that fails does not stop the rest.
  onWorker(
      [picked = std::move(picked), project = std::move(project), folder = folder(), clock = parts_.clock] {
        std::vector<HFile> added;
        for (const auto& location : picked) {
          if (auto file = copyIn(location, folder, project, clock())) added.push_back(std::move(*file));
        }
        return added;
      },
      [this, done = std::move(done)](std::vector<HFile> added) {
        Imported result;
        if (!added.empty()) {
          result.added = static_cast<int>(added.size());
          auto files = std::move(added);
          // New files go in front of the existing ones, in the order they were picked.
          files.insert(files.end(), files_.begin(), files_.end());
          setFiles(std::move(files));
          // Without a data folder there is no index to write, and nothing failed.
          result.saved = save() || !parts_.json.dir();
        }
        // The caller's function runs before the signal, when the list and the index are already up
        // to date.
        if (done) done(result);
        Q_EMIT imported(result.added, result.saved);
      });
}

void FilesStore::remove(const HFile& file) {
  // Uses copyPath and not copyOf, which would return none for a link and leave it in the folder.
  // The argument must not refer into files_ or openFiles_, because its id is still needed after
  // those lists are replaced.
  if (const auto path = copyPath(folder(), file)) {
    std::error_code ec;
    // A link is removed itself, never what it points to.
    fs::remove(*path, ec);
  }
  const auto sameId = [&](const HFile& f) { return f.id == file.id; };
  auto files = files_;
  std::erase_if(files, sameId);
  setFiles(std::move(files));
  auto open = openFiles_;
  std::erase_if(open, sameId);
  setOpenFiles(std::move(open));
  save();
}

// Only the records change. The copies stay where they are, since a stored name is made from the id
// and file name and not from the project.
void FilesStore::moveProject(const std::string& from, const std::string& to) {
  auto files = files_;
  for (auto& f : files)
    if (f.project && core::canonicallyEqual(*f.project, from)) f.project = to;
  setFiles(std::move(files));
  save();
}

void FilesStore::deleteProject(const std::string& name) {
  // remove replaces files_ on each call, so the loop walks a snapshot that keeps both the
  // iteration and the reference passed on valid.
  const auto snapshot = files_;
  for (const auto& f : snapshot)
    if (f.project && core::canonicallyEqual(*f.project, name)) remove(f);
}

void FilesStore::open(const HFile& file) {
  if (std::find(openFiles_.begin(), openFiles_.end(), file) == openFiles_.end()) {
    auto open = openFiles_;
    open.push_back(file);
    setOpenFiles(std::move(open));
  }
  // Also done when the file already has a tab, so opening it again just brings it to the front.
  setActive(file.id);
}

void FilesStore::close(const HFile& file) {
  auto open = openFiles_;
  std::erase(open, file);
  const bool wasFront = active_ == file.id;
  setOpenFiles(std::move(open));
  // Closing the front tab activates the last one left: with A, B and C open and B in front, C
  // takes over. Closing a tab in the background leaves the active one alone.
  if (wasFront)
    setActive(openFiles_.empty() ? std::nullopt : std::optional<std::string>(openFiles_.back().id));
}

void FilesStore::closeAll() {
  setOpenFiles({});
  setActive(std::nullopt);
}

void FilesStore::text(const HFile& file, std::int64_t limit,
                      std::function<void(std::optional<std::string>)> done) {
  // The path is resolved before the job is queued. A missing copy still goes through the worker,
  // so done receives its none in the same way as a text.
  const auto path = copyOf(file);
  onWorker(
      [file, path, limit]() -> std::optional<std::string> {
        if (!path) return std::nullopt;
        return core::FileText::read(file, *path, limit);
      },
      [done = std::move(done)](std::optional<std::string> text) {
        if (done) done(std::move(text));
      });
}

void FilesStore::preview(const HFile& file) {
  if (!parts_.openFile) return;
  if (const auto path = copyOf(file)) parts_.openFile(*path);
}

void FilesStore::saveCopy(const HFile& file, fs::path target, std::function<void(bool)> done) {
  const auto path = copyOf(file);
  onWorker(
      [path, target = std::move(target)] {
        if (!path || target.empty() || !target.has_filename()) return false;
        std::error_code ec;
        // Written beside the target and renamed over it, so a failed copy leaves what was there.
        fs::path partial = target;
        // The partial file lies in the target's own folder, so the rename need not cross file
        // systems. The random part keeps two saves to the same target from writing to one partial
        // file.
        partial += "." + platform::Uuid::random().uuidString() + ".part";
        const bool copied = fs::copy_file(*path, partial, fs::copy_options::none, ec) && !ec;
        if (copied) fs::rename(partial, target, ec);
        if (!copied || ec) {
          // The clean-up gets its own error code, so ec still holds the reason for the failure
          // when it is logged.
          std::error_code ignored;
          fs::remove(partial, ignored);
          log().error("Couldn't save a copy to " + target.string() + ": " + ec.message());
          return false;
        }
        return true;
      },
      [done = std::move(done)](bool saved) {
        if (done) done(saved);
      });
}

void FilesStore::ask(const HFile& file, AppModel& model) {
  // A second request is dropped while the first is being read. The flag is cleared on both ways
  // out of the function below, or later questions would be ignored.
  if (asking_) return;
  asking_ = true;
  const auto path = copyOf(file);
  onWorker(
      [file, path]() -> std::optional<core::Attachment> {
        if (!path) return std::nullopt;
        return core::FileText::attachment(file, *path);
      },
      [this, file, model = QPointer<AppModel>(&model)](std::optional<core::Attachment> attachment) {
        // Text made only of white space counts as unreadable, so no question is sent without
        // content.
        const bool readable =
            attachment && attachment->text && !core::text::trimmed(*attachment->text).empty();
        if (!readable || !model) {
          parts_.toasts.show(std::string(unreadableText));
          asking_ = false;
          return;
        }
        closeAll();
        // The new chat has to exist before send, so that the question lands in it and in the
        // file's project, not in the chat that was open.
        model->newChat(file.project);
        model->send(question(file), std::move(*attachment));
        asking_ = false;
      });
}

std::string FilesStore::importToast(int added) {
  if (added <= 0) return "Couldn't add that file";
  if (added == 1) return "File added";
  return std::to_string(added) + " files added";
}

// The library is searched before the tabs, so an open file without a library record can still be
// found. The pointer is valid only until either list changes, which is why callers copy the record
// before acting on it.
const HFile* FilesStore::find(const std::string& id) const {
  const auto it = std::find_if(files_.begin(), files_.end(), [&](const HFile& f) { return f.id == id; });
  if (it != files_.end()) return &*it;
  const auto tab =
      std::find_if(openFiles_.begin(), openFiles_.end(), [&](const HFile& f) { return f.id == id; });
  return tab != openFiles_.end() ? &*tab : nullptr;
}

namespace {
std::vector<fs::path> localPaths(const QList<QUrl>& urls) {
  std::vector<fs::path> picked;
  // Addresses that are not local files are skipped. If none is left, the import still runs with an
  // empty list and reports 0 added.
  for (const auto& url : urls)
    if (url.isLocalFile()) picked.emplace_back(url.toLocalFile().toStdString());
  return picked;
}
}  // namespace

void FilesStore::importPicked(const QList<QUrl>& urls) {
  std::vector<fs::path> picked = localPaths(urls);
  importFiles(std::move(picked), std::nullopt, [this](Imported result) {
    // Files that were added but not saved to the index get no message of success from here.
    if (result.added > 0 && !result.saved) return;
    parts_.toasts.show(importToast(result.added));
  });
}

std::optional<std::string> FilesStore::projectImportToast(int added) {
  // An import into a project that adds nothing shows no toast, unlike importPicked, which shows
  // the failure text.
  if (added <= 0) return std::nullopt;
  return importToast(added);
}

void FilesStore::importPickedInto(const QList<QUrl>& urls, const QString& project) {
  std::vector<fs::path> picked = localPaths(urls);
  importFiles(std::move(picked), project.toStdString(), [this](Imported result) {
    if (result.added > 0 && !result.saved) return;
    if (const auto text = projectImportToast(result.added)) parts_.toasts.show(*text);
  });
}

void FilesStore::openId(const QString& id) {
  if (const auto* file = find(id.toStdString())) open(HFile(*file));
}

void FilesStore::closeId(const QString& id) {
  if (const auto* file = find(id.toStdString())) close(HFile(*file));
}

void FilesStore::removeId(const QString& id) {
  const auto* found = find(id.toStdString());
  if (!found) return;
  // Copied because remove takes the record out of the list, while the toast still needs it
  // afterwards.
  const HFile file = *found;
  remove(file);
  parts_.toasts.show(deletedToast(file));
}

void FilesStore::askId(const QString& id, AppModel* model) {
  const auto* file = find(id.toStdString());
  if (file && model) ask(HFile(*file), *model);
}

QVariantList FilesStore::openTabs() const {
  QVariantList tabs;
  for (const auto& f : openFiles_)
    tabs.push_back(QVariantMap{
        {"id", QString::fromStdString(f.id)},
        {"name", QString::fromStdString(f.name)},
        {"symbol", QString::fromUtf8(f.symbol().data(), static_cast<qsizetype>(f.symbol().size()))}});
  return tabs;
}

QUrl FilesStore::copyUrl(const QString& id) const {
  const auto* file = find(id.toStdString());
  if (!file) return {};
  const auto path = copyOf(*file);
  // An unknown id and a missing copy both end in an empty URL.
  return path ? QUrl::fromLocalFile(QString::fromStdString(path->string())) : QUrl();
}

void FilesStore::previewId(const QString& id) {
  if (const auto* file = find(id.toStdString())) preview(HFile(*file));
}

void FilesStore::saveCopyId(const QString& id, const QUrl& target) {
  const auto* file = find(id.toStdString());
  if (!file || !target.isLocalFile()) return;
  // Only a failed save shows a toast; a successful one stays silent.
  saveCopy(HFile(*file), fs::path(target.toLocalFile().toStdString()), [this](bool saved) {
    if (!saved) parts_.toasts.show(std::string(saveCopyFailedText));
  });
}

}  // namespace brisel::app
