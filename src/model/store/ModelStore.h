#pragma once

#include "model/store/DurableFiles.h"
#include "model/store/ModelCatalog.h"
#include "model/store/ModelPin.h"
#include "model/store/ModelSource.h"
#include "platform/MainExecutor.h"
#include "platform/Observable.h"
#include "platform/UserDefaults.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace brisel::platform {
class HttpSession;
}

namespace brisel::model {

class BackgroundDownloads;
class NetworkPath;
class PieceAssembler;
class PieceTransport;

// Owns the on-device models on disk and the state of their downloads: which model is selected, which
// are ready, how far each download has come and which source serves it. It lives on the main
// executor: every method is called there, and every observer runs there.
class ModelStore {
 public:
  // A model's state, compared by value and never stored.
  struct State {
    enum class Kind { notDownloaded, downloading, verifying, ready, failed };
    Kind kind = Kind::notDownloaded;
    double fraction = 0;  // downloading: 0 to 1
    std::string message;  // failed: the sentence shown to the user

    static State notDownloaded() { return {}; }
    static State downloading(double fraction) { return {Kind::downloading, fraction, {}}; }
    static State verifying() { return {Kind::verifying, 0, {}}; }
    static State ready() { return {Kind::ready, 0, {}}; }
    static State failed(std::string message) { return {Kind::failed, 0, std::move(message)}; }
    friend bool operator==(const State&, const State&) = default;
    friend std::ostream& operator<<(std::ostream& out, const State& state);
  };

  struct ReadyModel {
    ModelSpec spec;
    std::filesystem::path directory;
  };

  using DeleteObserver = std::function<void(const std::string& id)>;
  // Waits for `duration` or until `stop` fires, whichever comes first.
  using Sleeper = std::function<void(std::chrono::milliseconds duration, std::stop_token stop)>;

  // What the store works with, each built by the store's owner and outliving the store.
  struct Dependencies {
    platform::UserDefaults& defaults;  // the selection, the running download, the sources' hosts
    NetworkPath& network;
    BackgroundDownloads& session;  // every transfer; the store sets its root
    PieceAssembler& assembler;
    platform::HttpSession& http;  // file lists and manifests
  };

  // What a download talks to. Every empty field means the store's own: sleeping on the stop token,
  // the network path, the transfer session through a SessionTransport, the piece assembler and the
  // HTTP session of its dependencies, FileDownload::freeSpace.
  struct DownloadEnvironment {
    Sleeper sleep;
    std::function<bool()> networkSatisfied;
    std::function<bool()> networkExpensive;
    std::function<bool()> networkKnown;
    BackgroundDownloads* session = nullptr;
    PieceTransport* transport = nullptr;
    PieceAssembler* assembler = nullptr;
    platform::HttpSession* http = nullptr;
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> freeSpace;
    DurableFiles* files =
        nullptr;  // placement and the ready marker; the store's own (the real file system) when null
  };

  // The sleeps before the first, second and third retry of a failed download.
  static constexpr std::array<std::chrono::seconds, 3> retryDelays{
      std::chrono::seconds(2), std::chrono::seconds(8), std::chrono::seconds(30)};
  // Room kept free on the volume beyond what a download still needs.
  static constexpr std::int64_t spaceMargin = 400'000'000;
  // Files larger than this show `verifying` while their digest is computed.
  static constexpr std::int64_t verifyingThreshold = 67'108'864;

  // Restores the selection and the states from disk and user defaults and removes the folders of
  // models the catalog no longer lists. `root` is the models folder (the program's is
  // Application Support/Brisel/Models).
  ModelStore(platform::MainExecutor& executor, Dependencies dependencies, std::filesystem::path root);
  // Stops every running download and every waiting thread, and joins them.
  ~ModelStore();
  ModelStore(const ModelStore&) = delete;
  ModelStore& operator=(const ModelStore&) = delete;

  // Observable fields: read with get(), observe with connect(); notified only on real changes.
  const platform::Observable<std::map<std::string, State>>& states() const { return states_; }
  const platform::Observable<std::string>& selectedID() const { return selectedID_; }
  const platform::Observable<std::map<std::string, std::int64_t>>& received() const { return received_; }
  const platform::Observable<std::map<std::string, std::int64_t>>& totals() const { return totals_; }
  const platform::Observable<std::optional<std::string>>& cellularAsk() const { return cellularAsk_; }
  const platform::Observable<std::optional<std::string>>& waitingForWiFi() const { return waitingForWiFi_; }
  const platform::Observable<std::map<std::string, ModelSource>>& source() const { return source_; }

  const std::filesystem::path& root() const { return root_; }
  platform::MainExecutor& executor() const { return executor_; }
  platform::UserDefaults& defaults() const { return dependencies_.defaults; }

  // The entry in states, or notDownloaded.
  State state(const std::string& id) const;
  ModelSpec selected() const;
  State selectedState() const;
  // The selected model and its folder, when it is ready.
  std::optional<ReadyModel> readyModel() const;
  // root with the id appended (owner, then name).
  std::filesystem::path directory(const std::string& id) const;
  // The selected model's name, with its whole percentage while it downloads ("Brisel 1.2 42%").
  std::string label() const;
  // received ÷ total, capped at 1; 0 without a positive total.
  double progress(const std::string& id) const;

  // Selects a model and saves the choice; starts no download.
  void select(const std::string& id);
  // Registers a handler for the id of every deleted model. Handlers are never removed.
  void onDelete(DeleteObserver observer);
  // Publishes a model's received byte count; a downloading state follows with its new fraction.
  void report(const std::string& id, std::int64_t bytes);
  // Records the source now serving a model's transfers: always when `replace`, otherwise only when
  // the model has none yet.
  void recordSource(const std::string& id, ModelSource source, bool replace);

  // Replaces what downloads started from now on talk to (tests; the app keeps the defaults).
  void setDownloadEnvironment(DownloadEnvironment environment);

  // Starts or resumes the download of a model; does nothing while one runs or when it is ready. The
  // download retries a failed attempt up to three times once the network is back; while it waits
  // for the network it shows as failed, and asking again then starts a new attempt at once. Only an
  // attempt that runs is resumed by the next start: a quit while a failed one waits for its retry
  // leaves the model for the person to download again.
  void download(const std::string& id);
  // The one automatic start of the selected model's download per installation.
  void autoStart();
  // Answers the pending question whether to download over a metered network: now, or on Wi-Fi.
  void answerCellular(bool downloadNow);
  // Stops a running download; every byte already on disk stays for the next one.
  void cancel(const std::string& id);
  // Stops the model's download without keeping its partial data and removes its folder.
  void deleteModel(const std::string& id);
  bool isDownloading(const std::string& id) const { return tasks_.contains(id); }
  // The app is quitting: running transfers write their resume data (at most 2 seconds).
  void willTerminate();

  // Polls the network every 2 seconds, at most 30 times: true as soon as it is usable (or the wait
  // is cancelled), else whether it is usable after the last sleep.
  static bool waitForNetwork(const std::function<bool()>& satisfied, const Sleeper& sleep,
                             std::stop_token stop);
  // The sentence shown for a failed download, given whether the network is usable now.
  static std::string explain(const std::exception_ptr& error, bool online);
  // The same, with the computer's network state.
  std::string explain(const std::exception_ptr& error) const;

  // The files of a pin that a model folder holds: top-level .safetensors, .json and .jinja files.
  static std::vector<ModelPin::File> fileSet(const ModelPin& pin);
  // The ready marker's content for a file set: "path size sha256-or-dash" lines joined by "\n".
  static std::string readyMarkerText(const std::vector<ModelPin::File>& files);
  // Writes the ready marker atomically into `dir`, then removes the cached manifest beside it.
  static void writeReadyMarker(const std::vector<ModelPin::File>& files, const std::filesystem::path& dir,
                               DurableFiles& durable);
  // Checks a landed file against its size and digest and moves it to `dest` durably (its data and
  // name are on the disk when this returns, so a marker written later never outlives them); throws
  // DownloadError::sizeMismatch or ::checksum (deleting `part`), or the file-system error. With an
  // id, a file over 64 MiB shows `verifying` while it is hashed. Callable from any thread.
  void verifyAndPlace(const std::optional<std::string>& id, const ModelPin::File& file,
                      const std::filesystem::path& part, const std::filesystem::path& dest,
                      std::stop_token stop = {});
  // Uses or clears a whole-file partial download of a file that is now fetched in pieces. Never
  // throws for a bad leftover: it is deleted.
  void adoptOldPart(const ModelPin::File& file, const std::filesystem::path& dest);
  // Forgets the saved running download, only when it names `id`.
  void clearDownloading(const std::string& id);
  // One download attempt: plans what is missing, checks the room, fetches, verifies and writes the
  // ready marker. Blocks; runs on a download worker, never on the main executor.
  void fetch(const std::string& id, std::stop_token stop);

  // Whoever raises the question of downloading over a metered network sets it here.
  void setCellularAsk(std::optional<std::string> id) { cellularAsk_.set(std::move(id)); }

  // Removes every model folder (owner/name under root) whose id is not in `keep`. Owner folders stay;
  // file-system failures are ignored.
  static void removeRetired(const std::filesystem::path& root, const std::set<std::string>& keep);

  // The ready marker's file name, inside a model's folder.
  static constexpr const char* readyMarker = ".brisel-ready";

  // Writes of the observable fields, for the download control and the fetch.
  void setState(const std::string& id, State state);
  void setReceived(const std::string& id, std::int64_t bytes);
  void setTotal(const std::string& id, std::int64_t bytes);

 private:
  struct Task {
    std::string id;
    // Set by a delete that let the worker go: it removes the model's folder again as it leaves, in
    // case it wrote there after the delete did.
    std::atomic<bool> deleted{false};
    // Set when the worker has left the model's folder for good; a later download of the same model
    // waits for it.
    std::atomic<bool> finished{false};
    std::jthread worker;  // last: joined before the rest goes
  };

  bool isComplete(const std::string& id) const;
  // The marker names another file set than the model's built-in pin: the pin changed since.
  bool markerIsStale(const std::string& id) const;
  void runDownload(const std::string& id, const Task* task, std::stop_token stop);
  // Shows `shown` (without one, the download at its progress) for a download task, on the main
  // executor, unless another task has taken the model over by then.
  void showWhileCurrent(const std::string& id, const Task* task, std::optional<State> shown);
  // Records (or forgets) on the main executor that a download task's attempt runs, for the next
  // start to resume it, unless another task has taken the model over by then.
  void markRunning(const std::string& id, const Task* task, bool running);
  // Runs `job` on the main executor if the store still exists then.
  void later(std::function<void()> job);
  void waitForWiFi(const std::string& id);
  void checkWiFi();
  DownloadEnvironment environment() const;

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  mutable std::mutex environmentLock_;
  DownloadEnvironment environment_;
  std::map<std::string, std::shared_ptr<Task>> tasks_;
  std::vector<std::shared_ptr<Task>> retired_;
  bool wifiWatching_ = false;

  platform::MainExecutor& executor_;
  Dependencies dependencies_;
  mutable DurableFiles durable_;  // the real file system; stateless, handed out by the const environment()
  platform::UserDefaults& defaults_;

  platform::Observable<std::map<std::string, State>> states_;
  platform::Observable<std::string> selectedID_;
  platform::Observable<std::map<std::string, std::int64_t>> received_;
  platform::Observable<std::map<std::string, std::int64_t>> totals_;
  platform::Observable<std::optional<std::string>> cellularAsk_;
  platform::Observable<std::optional<std::string>> waitingForWiFi_;
  platform::Observable<std::map<std::string, ModelSource>> source_;
  std::filesystem::path root_;
  std::vector<DeleteObserver> deleteObservers_;
  // The wait for the network path's first report before the automatic download starts.
  std::jthread autoStarter_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::model
