// The model store's downloads: starting, retrying and cancelling them, one fetch attempt, and the
// last check and placement of each file with the ready marker that makes a model complete.

#include "model/download/BackgroundDownloads.h"
#include "model/store/CachedManifest.h"
#include "model/store/DurableFiles.h"
#include "model/download/DownloadError.h"
#include "model/download/FileDownload.h"
#include "model/store/ModelManifest.h"
#include "model/store/ModelStore.h"
#include "model/download/NetworkPath.h"
#include "model/download/PieceAssembler.h"
#include "model/download/PieceRun.h"
#include "model/download/SessionTransport.h"
#include "model/download/SourceRace.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Log.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <system_error>

namespace brisel::model {

namespace fs = std::filesystem;

namespace {

// These keys persist across runs, so renaming one loses what an installation has saved under it.
// This key holds a single id: starting a second model's download replaces the first one's record.
constexpr const char* downloadingKey = "brisel.model.downloading";
constexpr const char* autoStartedKey = "brisel.model.autoStarted";
constexpr const char* waitForWiFiKey = "brisel.model.waitForWiFi";

// The static is built at first use, which C++ makes thread-safe; the main executor and the
// download workers both come through here.
const platform::Log& log() {
  static const platform::Log instance("model-download");
  return instance;
}

// A path that doesn't exist is no error for remove, so callers needn't check first. Real failures
// are dropped too, so a caller can't assume the file is gone.
void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Nobody notifies this condition variable, so the mutex can be local. The predicate stays false to
// keep a spurious wake-up from ending the sleep early; what ends it is the duration running out or
// the stop token.
void sleepOnStop(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any wake;
  std::unique_lock guard(lock);
  wake.wait_for(guard, stop, duration, [] { return false; });
}

bool endsWith(const std::string& text, std::string_view suffix) {
  // The length comparison comes first because the subtraction is unsigned: for a text of 1
  // character and a suffix of 5 it would wrap to a huge position and compare would throw.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A model id names a folder two levels below the models root; anything that could leave it or name
// the root itself is refused before a folder is touched.
bool isSafeID(const std::string& id) {
  if (id.empty() || id.front() == '/') return false;
  std::size_t start = 0;
  while (true) {
    // Walks the id part by part. "owner/../x" fails on its second part and "a//b" on the empty one
    // between the slashes. For "a/" the slash is at 1, the next part starts at 2 and is empty, so
    // a trailing slash is refused as well.
    const std::size_t slash = id.find('/', start);
    const std::string part = id.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// Tells a full disk from other failures for fetch. A system_error carries a code to compare; a
// FileError is recognised by its message, which has to contain the system's text for ENOSPC.
bool isNoSpace(const std::exception& error) {
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    if (system->code() == std::errc::no_space_on_device) return true;
  }
  if (dynamic_cast<const platform::FileError*>(&error)) {
    return std::strstr(error.what(), std::strerror(ENOSPC)) != nullptr;
  }
  return false;
}

}  // namespace

// MARK: - Environment and lifetime

ModelStore::~ModelStore() {
  autoStarter_.request_stop();
  if (autoStarter_.joinable()) autoStarter_.join();
  // Every worker is asked to stop before any is joined. A worker in tasks_ may be blocked on the
  // finished flag of an earlier one in retired_, a wait its own stop token doesn't end, so joining
  // it before the earlier one was told to stop could take very long.
  for (auto& [id, task] : tasks_) task->worker.request_stop();
  for (auto& task : retired_) task->worker.request_stop();
  tasks_.clear();
  retired_.clear();  // joins the workers; they never wait for the main executor
}

void ModelStore::setDownloadEnvironment(DownloadEnvironment environment) {
  // Workers copy the environment from their own threads while the main executor may be replacing
  // it.
  std::lock_guard guard(environmentLock_);
  environment_ = std::move(environment);
}

// Gives each caller its own copy with the empty fields filled in, so the lock is held only for the
// copying. The transport stays null when none was set: fetch then builds a SessionTransport for
// its attempt. The lambdas refer to the network object of the dependencies, which outlives the
// store, and not to the store.
ModelStore::DownloadEnvironment ModelStore::environment() const {
  DownloadEnvironment result;
  {
    std::lock_guard guard(environmentLock_);
    result = environment_;
  }
  if (!result.sleep) result.sleep = sleepOnStop;
  NetworkPath& network = dependencies_.network;
  if (!result.networkSatisfied) result.networkSatisfied = [&network] { return network.satisfied(); };
  if (!result.networkExpensive) result.networkExpensive = [&network] { return network.expensive(); };
  if (!result.networkKnown) result.networkKnown = [&network] { return network.known(); };
  if (!result.session) result.session = &dependencies_.session;
  if (!result.assembler) result.assembler = &dependencies_.assembler;
  if (!result.http) result.http = &dependencies_.http;
  if (!result.freeSpace) result.freeSpace = FileDownload::freeSpace;
  if (!result.files) result.files = &durable_;
  return result;
}

void ModelStore::later(std::function<void()> job) {
  // The job holds a weak reference to life_, which ends with the store. Jobs and the store's
  // destruction both belong to the main executor, so the store can't go between the check and the
  // job. Whatever a job captures must be a copy, since the worker's locals may be gone when it
  // runs.
  executor_.post([alive = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (alive.lock()) job();
  });
}

// MARK: - Download control

void ModelStore::download(const std::string& id) {
  if (cellularAsk_.get() == id) cellularAsk_.set(std::nullopt);
  if (waitingForWiFi_.get() == id) {
    waitingForWiFi_.set(std::nullopt);
    defaults_.remove(waitForWiFiKey);
  }
  // Set for a download asked for by hand too, so autoStart won't begin one later in this
  // installation.
  defaults_.set(autoStartedKey, true);
  if (const auto found = tasks_.find(id); found != tasks_.end()) {
    // A running task shows the failed state only while it waits for the network to come back; asked
    // again, the download starts over now instead of after that wait.
    if (state(id).kind != State::Kind::failed) return;
    found->second->worker.request_stop();
    // The old task is moved to retired_ rather than dropped: destroying a Task joins its thread,
    // which would block the main executor until the worker has wound down.
    retired_.push_back(found->second);
    tasks_.erase(found);
  }
  if (state(id).kind == State::Kind::ready) return;
  if (!isSafeID(id)) {
    log().error("refusing to download a model with the id " + id);
    return;
  }
  // Starts from the known progress, so a resumed download doesn't jump back to zero: with 300 of
  // 1200 bytes received it shows 0.25 at once.
  setState(id, State::downloading(progress(id)));
  defaults_.set(downloadingKey, id);
  auto task = std::make_shared<Task>();
  task->id = id;
  tasks_[id] = task;
  // A download of this model that a delete let go may still be winding down in its folder, with the
  // same part files; this one starts when that one has left.
  std::vector<std::shared_ptr<Task>> earlier;
  for (const auto& retired : retired_) {
    if (retired->id == id && !retired->finished.load()) earlier.push_back(retired);
  }
  // The thread gets a raw pointer to its own task. A shared one could become the last owner, and
  // the task would then be destroyed on its own thread, which can't join itself. The raw pointer
  // holds because tasks_ or retired_ keeps the task until the thread is joined.
  task->worker =
      std::jthread([this, id, raw = task.get(), earlier = std::move(earlier)](std::stop_token stop) {
        // Declared first in the thread's function, so its destructor runs after runDownload
        // however that ends. The folder is removed before the flag is raised: a newer download of
        // the same model waits for the flag and would otherwise lose files it had just written.
        struct Finished {
          Task* task;
          fs::path folder;
          ~Finished() {
            if (task->deleted.load()) {
              std::error_code ignored;
              fs::remove_all(folder, ignored);
            }
            task->finished.store(true);
            task->finished.notify_all();
          }
        } finished{raw, directory(id)};
        for (const auto& other : earlier) other->finished.wait(false);
        runDownload(id, raw, stop);
      });
}

// Runs attempts until there is an outcome: one first attempt and up to three retries, after 2, 8
// and 30 seconds. It works on the worker's thread and touches the store's observable state and
// saved values only through jobs posted to the main executor.
void ModelStore::runDownload(const std::string& id, const Task* task, std::stop_token stop) {
  const DownloadEnvironment env = environment();
  std::size_t retries = 0;
  std::optional<State> outcome;
  while (!outcome) {
    try {
      fetch(id, stop);
      outcome = State::ready();
    } catch (const std::exception& error) {
      // Keeps the exception alive beyond the network wait, so that explain can still rethrow it to
      // choose a sentence.
      const auto failure = std::current_exception();
      // The stop token is checked first because a stopped transfer may surface as any kind of
      // error, which must not count as a failure to retry.
      if (stop.stop_requested() || dynamic_cast<const DownloadCancelled*>(&error)) {
        outcome = State::notDownloaded();
        break;
      }
      // Too little room ends the download at once, without the network wait or a retry; the
      // error's own text is shown.
      if (const auto* download = dynamic_cast<const DownloadError*>(&error);
          download && download->kind() == DownloadError::Kind::noSpace) {
        outcome = State::failed(download->what());
        break;
      }
      log().error("download of " + id + " failed: " + error.what());
      // A failed attempt that waits for its retry is no running download: quitting now leaves
      // nothing for the next start to resume, so a download that keeps failing (no way to the
      // hosts, say) isn't tried again at every start. The retry's attempt records it again.
      markRunning(id, task, false);
      // Nothing moves while the network is down: the failure shows at once, with its retry, while
      // the task waits for the network to come back.
      if (!env.networkSatisfied()) {
        showWhileCurrent(id, task, State::failed(explain(failure, false)));
      }
      // waitForNetwork also returns true when the wait was cancelled, so the token has to be
      // checked beside its result. Waiting for the network uses up no retry; only the sleep and
      // new attempt below do.
      const bool back = waitForNetwork(env.networkSatisfied, env.sleep, stop);
      if (back && retries < retryDelays.size() && !stop.stop_requested()) {
        // Passing no state replaces a failure shown during the network wait with the download at
        // its current progress.
        showWhileCurrent(id, task, std::nullopt);
        env.sleep(retryDelays[retries], stop);
        ++retries;
        if (stop.stop_requested()) {
          outcome = State::notDownloaded();
        } else {
          markRunning(id, task, true);
        }
        continue;
      }
      outcome = stop.stop_requested() ? State::notDownloaded()
                                      : State::failed(explain(failure, env.networkSatisfied()));
    }
  }
  later([this, id, outcome = *outcome, task] {
    // A delete may have let this task go, and a newer download may run under the id by now.
    const auto found = tasks_.find(id);
    // The pointer is compared, never followed. Tasks stay in tasks_ or retired_ until the store
    // goes, so a newer task can't reuse this address and be mistaken for this one.
    const bool current = found != tasks_.end() && found->second.get() == task;
    if (!current && found != tasks_.end()) return;
    setState(id, outcome);
    clearDownloading(id);
    if (current) {
      // The worker may still be on its way out after posting this job, so its task is kept instead
      // of being joined here.
      retired_.push_back(found->second);
      tasks_.erase(found);
    }
  });
}

void ModelStore::markRunning(const std::string& id, const Task* task, bool running) {
  later([this, id, task, running] {
    const auto found = tasks_.find(id);
    if (found == tasks_.end() || found->second.get() != task) return;
    try {
      if (running) {
        defaults_.set(downloadingKey, id);
      } else {
        clearDownloading(id);
      }
    } catch (const std::exception& error) {
      // The download goes on; only whether the next start resumes it may be off.
      log().error("couldn't note the download of " + id + ": " + error.what());
    }
  });
}

void ModelStore::showWhileCurrent(const std::string& id, const Task* task, std::optional<State> shown) {
  later([this, id, task, shown = std::move(shown)] {
    const auto found = tasks_.find(id);
    if (found == tasks_.end() || found->second.get() != task) return;
    setState(id, shown.value_or(State::downloading(progress(id))));
  });
}

void ModelStore::autoStart() {
  if (defaults_.boolean(autoStartedKey).value_or(false)) return;
  // Saved before the checks below, so the single chance is used up even when one of them ends the
  // call.
  defaults_.set(autoStartedKey, true);
  const std::string id = selectedID_.get();
  if (const auto found = states_.get().find(id);
      found != states_.get().end() && found->second.kind != State::Kind::notDownloaded) {
    return;
  }
  if (tasks_.contains(id)) return;
  if (defaults_.string(downloadingKey)) return;
  const DownloadEnvironment env = environment();
  // Waiting for the path monitor's first report happens off the main executor, on a thread the store
  // stops and joins when it goes.
  autoStarter_ = std::jthread([this, env, id](std::stop_token stop) {
    // Waits at most 20 times 50 ms, about one second, for the network state to become known. After
    // that the start goes ahead either way.
    for (int sleeps = 0; !env.networkKnown() && sleeps < 20; ++sleeps) {
      if (stop.stop_requested()) return;
      env.sleep(std::chrono::milliseconds(50), stop);
    }
    if (stop.stop_requested()) return;
    later([this, id] {
      // Checked again because the person may have started a download during the wait.
      if (state(id).kind == State::Kind::notDownloaded && !tasks_.contains(id)) download(id);
    });
  });
}

void ModelStore::answerCellular(bool downloadNow) {
  const auto id = cellularAsk_.get();
  if (!id) return;
  cellularAsk_.set(std::nullopt);
  if (downloadNow)
    download(*id);
  else
    waitForWiFi(*id);
}

void ModelStore::waitForWiFi(const std::string& id) {
  waitingForWiFi_.set(id);
  defaults_.set(waitForWiFiKey, id);
  // The handler is registered once for the store's lifetime; a second registration would run
  // checkWiFi twice for each change.
  if (!wifiWatching_) {
    wifiWatching_ = true;
    // The watcher outlives the store: it reaches the store only through the executor, and only
    // while the store exists.
    dependencies_.network.onChange([this, &executor = executor_, alive = std::weak_ptr<int>(life_)] {
      // This runs wherever the network object calls it, so it doesn't follow the store pointer
      // here. The executor is captured by itself for that reason, and the weak reference is
      // checked again once the job is on the main executor.
      if (alive.expired()) return;
      executor.post([this, alive] {
        if (alive.lock()) checkWiFi();
      });
    });
  }
  // The network may already qualify, in which case no change would come to trigger the download.
  checkWiFi();
}

void ModelStore::checkWiFi() {
  // A copy is needed: download clears waitingForWiFi_ while it is still using the id passed to it.
  const auto id = waitingForWiFi_.get();
  if (!id) return;
  const DownloadEnvironment env = environment();
  // What counts is a usable network that isn't reported as expensive; the kind of link isn't
  // looked at.
  if (env.networkSatisfied() && !env.networkExpensive()) download(*id);
}

void ModelStore::willTerminate() { environment().session->saveForQuit(); }

// MARK: - Cancel and delete

void ModelStore::cancel(const std::string& id) {
  // This only asks. The task stays in tasks_ until the worker's last job settles the state and
  // retires it, so isDownloading remains true until then.
  if (const auto found = tasks_.find(id); found != tasks_.end()) found->second->worker.request_stop();
}

void ModelStore::deleteModel(const std::string& id) {
  if (!isSafeID(id)) {
    log().error("refusing to delete a model with the id " + id);
    return;
  }
  if (const auto found = tasks_.find(id); found != tasks_.end()) {
    // The flag is set before the stop request, so a worker that leaves immediately already finds
    // it and clears the folder.
    found->second->deleted.store(true);
    found->second->worker.request_stop();
    retired_.push_back(found->second);
    tasks_.erase(found);
  }
  environment().session->discard(id);
  clearDownloading(id);
  if (waitingForWiFi_.get() == id) {
    waitingForWiFi_.set(std::nullopt);
    defaults_.remove(waitForWiFiKey);
  }
  // The observers run before the folder is removed, while its files are still there to let go of.
  for (const auto& observer : deleteObservers_) observer(id);
  std::error_code ignored;
  fs::remove_all(directory(id), ignored);
  // The byte count goes before the state changes, so whoever reacts to notDownloaded doesn't read
  // the old progress.
  received_.modify([&](auto& received) { received.erase(id); });
  setState(id, State::notDownloaded());
}

void ModelStore::clearDownloading(const std::string& id) {
  // The comparison keeps another model's record intact when this one ends or is deleted.
  if (defaults_.string(downloadingKey) == id) defaults_.remove(downloadingKey);
}

// MARK: - Waiting and explaining

bool ModelStore::waitForNetwork(const std::function<bool()>& satisfied, const Sleeper& sleep,
                                std::stop_token stop) {
  // With a usable network this returns without sleeping. Otherwise it sleeps 2 seconds up to 30
  // times, one minute in all, and the last check decides.
  if (satisfied()) return true;
  for (int sleeps = 1;; ++sleeps) {
    sleep(std::chrono::seconds(2), stop);
    if (stop.stop_requested()) return true;
    if (sleeps >= 30) return satisfied();
    if (satisfied()) return true;
  }
}

std::string ModelStore::explain(const std::exception_ptr& error, bool online) {
  // Being offline outweighs the error itself, whatever it was.
  if (!online) return "No internet connection.";
  // Rethrowing lets the handlers pick by type, from specific to general. An http failure with
  // status 503, for example, reads "The download server answered 503. Try again in a little
  // while."
  try {
    std::rethrow_exception(error);
  } catch (const DownloadError& failure) {
    switch (failure.kind()) {
      case DownloadError::Kind::http:
        return "The download server answered " + std::to_string(failure.status()) +
               ". Try again in a little while.";
      case DownloadError::Kind::offline:
        return "The connection kept dropping. Try again on a steadier network.";
      default:
        return failure.what();
    }
  } catch (const platform::HttpError& failure) {
    return std::string("The download kept failing: ") + failure.what();
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "The download failed.";
  }
}

std::string ModelStore::explain(const std::exception_ptr& error) const {
  return explain(error, dependencies_.network.satisfied());
}

// MARK: - Verification, placement and the ready marker

std::vector<ModelPin::File> ModelStore::fileSet(const ModelPin& pin) {
  std::vector<ModelPin::File> files;
  for (const auto& file : pin.files) {
    // Files in subfolders are left out. The pin's order is kept, and it matters because markers
    // are compared as whole texts.
    if (file.path.find('/') != std::string::npos) continue;
    if (endsWith(file.path, ".safetensors") || endsWith(file.path, ".json") ||
        endsWith(file.path, ".jinja")) {
      files.push_back(file);
    }
  }
  return files;
}

std::string ModelStore::readyMarkerText(const std::vector<ModelPin::File>& files) {
  // A file without a digest and one with it give "config.json 512 -" and "model.safetensors 2048
  // ab12" on two lines, with no newline at the end. Called with one file it yields exactly that
  // file's line, which fetch relies on to compare files one by one.
  std::string text;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text += "\n";
    text += files[i].path + " " + std::to_string(files[i].size) + " " +
            (files[i].sha256.empty() ? std::string("-") : files[i].sha256);
  }
  return text;
}

void ModelStore::writeReadyMarker(const std::vector<ModelPin::File>& files, const fs::path& dir,
                                  DurableFiles& durable) {
  // The marker comes first: a quit between the two steps leaves a complete model with a leftover
  // manifest, whereas the other order could leave a folder with neither.
  durable.writeAtomically(dir / readyMarker, readyMarkerText(files));
  removeQuietly(dir / CachedManifest::filesCache);
}

bool ModelStore::markerIsStale(const std::string& id) const {
  if (!isSafeID(id)) return false;
  const auto pin = ModelCatalog::spec(id).pin();
  // Without a built-in pin there is nothing to compare with, so the marker stands.
  if (!pin) return false;
  try {
    const auto text = platform::readFile(directory(id) / readyMarker);
    return text && *text != readyMarkerText(fileSet(*pin));
  } catch (const std::exception&) {
    return true;
  }
}

void ModelStore::verifyAndPlace(const std::optional<std::string>& id, const ModelPin::File& file,
                                const fs::path& part, const fs::path& dest, std::stop_token) {
  // The size is compared before the digest because it costs almost nothing, while hashing reads
  // the whole file.
  if (BackgroundDownloads::size(part) != file.size) {
    removeQuietly(part);
    throw DownloadError::sizeMismatch(file.path);
  }
  if (!file.sha256.empty()) {
    // A file of exactly 67,108,864 bytes doesn't show `verifying`; one byte more does.
    const bool showVerifying = id && file.size > verifyingThreshold;
    if (showVerifying) later([this, id = *id] { setState(id, State::verifying()); });
    // Cancelling the download does not stop the digest: the caller sees the cancellation next.
    std::string digest;
    try {
      digest = FileDownload::sha256(part, 0, std::nullopt);
    } catch (...) {
      if (showVerifying)
        later([this, id = *id] {
          // Goes back to downloading only from `verifying`, so a state set in the meantime isn't
          // overwritten.
          if (state(id).kind == State::Kind::verifying) setState(id, State::downloading(progress(id)));
        });
      throw;
    }
    if (showVerifying)
      later([this, id = *id] {
        if (state(id).kind == State::Kind::verifying) setState(id, State::downloading(progress(id)));
      });
    if (digest != file.sha256) {
      // Deleting the wrong bytes makes the next attempt fetch them anew instead of failing on them
      // again.
      removeQuietly(part);
      throw DownloadError::checksum(file.path);
    }
  }
  // The bytes and the name reach the disk before the ready marker that will vouch for them.
  environment().files->place(part, dest);
}

void ModelStore::adoptOldPart(const ModelPin::File& file, const fs::path& dest) {
  const fs::path part = FileDownload::withExtension(dest, "part");
  std::error_code error;
  if (!fs::exists(part, error)) return;
  // A "pieces" file beside it means that the part is the growing file of a download in pieces,
  // which must be left to the assembler.
  if (fs::exists(FileDownload::withExtension(dest, "pieces"), error)) return;
  if (BackgroundDownloads::size(part) != file.size) {
    removeQuietly(part);
    return;
  }
  try {
    // No id is passed, so the check doesn't change the state shown. The caller learns the result
    // from the size of `dest`.
    verifyAndPlace(std::nullopt, file, part, dest);
  } catch (const std::exception&) {
    removeQuietly(part);
  }
}

// MARK: - One attempt

void ModelStore::fetch(const std::string& id, std::stop_token stop) {
  const DownloadEnvironment env = environment();
  if (!isSafeID(id)) throw std::invalid_argument("not a model id: " + id);
  const fs::path folder = directory(id);
  fs::create_directories(folder);

  // A marker written for another file set: re-plan. Placed files whose line changed are fetched again.
  if (markerIsStale(id)) {
    const auto old = platform::readFile(folder / readyMarker).value_or("");
    const auto pin = ModelCatalog::spec(id).pin();
    std::set<std::string> oldLines;
    std::size_t start = 0;
    while (start <= old.size()) {
      const auto end = old.find('\n', start);
      // Collects the old marker's lines, the last of which has no newline after it.
      oldLines.insert(old.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    for (const auto& file : fileSet(*pin)) {
      // The planning below skips a placed file by its size alone. A file with a new digest but the
      // same size would be kept, so it is removed here.
      if (!oldLines.contains(readyMarkerText({file}))) removeQuietly(folder / file.path);
    }
    // The old marker goes last: after a quit halfway it is still stale, and the next attempt
    // repeats the same removals.
    removeQuietly(folder / readyMarker);
  }

  const ModelSpec spec = ModelCatalog::spec(id);
  const auto manifest = model_manifest::manifest(defaults_, *env.http, spec, folder, stop);
  const ModelPin& pin = manifest.pin;
  const auto files = fileSet(pin);
  std::int64_t total = 0;
  for (const auto& file : files) total += file.size;
  later([this, id, total] { setTotal(id, total); });

  if (!env.session->listed()) env.session->ready();

  std::vector<PieceJob> jobs;
  std::vector<ModelPin::File> pieced;
  std::int64_t have = 0;
  for (const auto& file : files) {
    const fs::path dest = folder / file.path;
    // A file gets its final name only after its check, so a matching size is enough to count it as
    // done.
    if (BackgroundDownloads::size(dest) == file.size) {
      have += file.size;
      continue;
    }
    removeQuietly(FileDownload::withExtension(dest, "resume"));
    // A pin without a usable piece size is fetched in whole files.
    if (pin.pieceSize > 0 && file.size > pin.pieceSize) {
      adoptOldPart(file, dest);
      if (BackgroundDownloads::size(dest) == file.size) {
        have += file.size;
        continue;
      }
      pieced.push_back(file);
      const auto merged = env.assembler->merged(dest);
      int k = 0;
      // A file of 250 bytes with a piece size of 100 gives pieces 0, 1 and 2 of 100, 100 and 50
      // bytes. If 0 and 1 are already merged, `have` grows by 200 and one job remains, at offset
      // 200 with length 50.
      for (std::int64_t offset = 0; offset < file.size; offset += pin.pieceSize, ++k) {
        const std::int64_t length = std::min(pin.pieceSize, file.size - offset);
        if (merged.contains(k)) {
          have += length;
          continue;
        }
        std::optional<std::string> digest;
        // A digest list shorter than the number of pieces leaves the remaining jobs without a
        // digest.
        if (file.pieces && file.pieces->size() > static_cast<std::size_t>(k)) digest = (*file.pieces)[k];
        jobs.push_back({file, k, offset, length, digest});
      }
    } else {
      jobs.push_back({file, std::nullopt, 0, file.size,
                      file.sha256.empty() ? std::nullopt : std::optional<std::string>(file.sha256)});
    }
  }

  std::optional<std::int64_t> free;
  std::int64_t required = 0;
  const std::int64_t need = total - have;
  // With nothing left to fetch the volume isn't asked, so a full disk can't fail a complete model.
  // Unknown free space skips the check too.
  if (need >= 1) free = env.freeSpace(folder);
  if (free) {
    std::int64_t partial = 0;
    std::size_t pieceJobs = 0;
    for (const auto& job : jobs) {
      const fs::path dest = folder / job.file.path;
      const auto landed = job.piece ? BackgroundDownloads::size(FileDownload::pieceFile(dest, *job.piece))
                                    : BackgroundDownloads::size(FileDownload::withExtension(dest, "part"));
      // Bytes that have landed already occupy the disk and are taken off the need; the clamp keeps
      // a negative size from adding to it.
      partial += std::max<std::int64_t>(landed, 0);
      if (job.piece) ++pieceJobs;
    }
    // Landed pieces sit beside the growing file until they are merged into it.
    const std::int64_t transport =
        env.transport ? env.transport->concurrency() : BackgroundDownloads::concurrency();
    const std::int64_t beside =
        std::min<std::int64_t>(transport, static_cast<std::int64_t>(pieceJobs)) * pin.pieceSize;
    // For example, a need of 1,000 MB with 200 MB landed, 4 transfers at once, 10 piece jobs and
    // pieces of 50 MB requires 1,000 - 200 + 200 + 400 = 1,400 MB. Free space equal to that
    // passes.
    required = need - partial + beside + spaceMargin;
    if (*free < required) throw DownloadError::noSpace(required, *free);
  }

  ByteTally tally(have);
  try {
    if (!jobs.empty()) {
      for (const auto& job : jobs) tally.set(transferKey(id, job), 0);
      // Taken as a number here because the posted job may run after the tally is gone.
      const std::int64_t sum = tally.sum();
      later([this, id, sum] { report(id, sum); });
      const auto order = SourceRace::rank(defaults_, id, pin, pin.revision, files, manifest.sources, stop);
      // The previous source is forgotten before the run, since recordSource without `replace`
      // keeps an existing entry.
      later([this, id] { source_.modify([&](auto& sources) { sources.erase(id); }); });
      std::string names;
      for (const auto source : order) names += (names.empty() ? "" : ",") + std::string(rawValue(source));
      log().info("downloading " + id + ": " + std::to_string(jobs.size()) + " transfers from " + names);

      SessionTransport sessionTransport(*env.session);
      PieceTransport& transport = env.transport ? *env.transport : sessionTransport;
      // This shared pointer shares the count of life_ but points to the store, so releasing it
      // never deletes the store. The pointer stays good because the destructor joins this worker
      // before the store goes.
      PieceRun run(std::shared_ptr<ModelStore>(life_, this), transport, *env.assembler,
                   [this, stop](const std::string& runID, const ModelPin::File& file, const fs::path& part,
                                const fs::path& dest) { verifyAndPlace(runID, file, part, dest, stop); });
      run.run(jobs, id, folder, pin, order, tally, stop);
    } else {
      const std::int64_t sum = tally.sum();
      later([this, id, sum] { report(id, sum); });
    }

    for (const auto& file : pieced) {
      // Hashing doesn't react to the stop token, so cancellation is checked before each file.
      if (stop.stop_requested()) throw DownloadCancelled();
      const fs::path dest = folder / file.path;
      if (BackgroundDownloads::size(dest) == file.size) continue;
      try {
        verifyAndPlace(id, file, FileDownload::withExtension(dest, "part"), dest, stop);
      } catch (...) {
        // A failed check may have deleted the part, so the record of its merged pieces must not
        // survive for the next attempt to count as bytes on disk.
        env.assembler->reset(dest);
        throw;
      }
      env.assembler->finish(dest);
    }
  } catch (const DownloadError&) {
    // Passes download errors on untouched, so an out-of-space error keeps the figures it was
    // raised with.
    throw;
  } catch (const std::exception& error) {
    // A full disk while bytes land reads as the download's own out-of-space error.
    if (isNoSpace(error)) throw DownloadError::noSpace(required, env.freeSpace(folder).value_or(0));
    throw;
  }

  later([this, id, total] { report(id, total); });
  // The marker is the last step, when every file has been placed. If writing it fails the attempt
  // fails, and the next one finds the files by their sizes and has little left to do.
  writeReadyMarker(files, folder, *env.files);
}

}  // namespace brisel::model
