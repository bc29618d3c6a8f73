#pragma once

#include "model/ModelCatalog.h"
#include "model/ModelSource.h"
#include "platform/MainExecutor.h"
#include "platform/Observable.h"
#include "platform/UserDefaults.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brisel::model {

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

  // Restores the selection and the states from disk and user defaults and removes the folders of
  // models the catalog no longer lists. Without a root the models folder is
  // Application Support/Brisel/Models; without defaults, the program's shared ones.
  explicit ModelStore(platform::MainExecutor& executor, std::optional<std::filesystem::path> root = std::nullopt,
                      std::shared_ptr<platform::UserDefaults> defaults = nullptr);
  ModelStore(const ModelStore&) = delete;
  ModelStore& operator=(const ModelStore&) = delete;

  // The program's one store, installed by the app at start-up. Throws std::logic_error before that.
  static ModelStore& shared();
  static void installShared(std::shared_ptr<ModelStore> store);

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
  bool isComplete(const std::string& id) const;

  platform::MainExecutor& executor_;
  std::shared_ptr<platform::UserDefaults> defaults_;

  platform::Observable<std::map<std::string, State>> states_;
  platform::Observable<std::string> selectedID_;
  platform::Observable<std::map<std::string, std::int64_t>> received_;
  platform::Observable<std::map<std::string, std::int64_t>> totals_;
  platform::Observable<std::optional<std::string>> cellularAsk_;
  platform::Observable<std::optional<std::string>> waitingForWiFi_;
  platform::Observable<std::map<std::string, ModelSource>> source_;
  std::filesystem::path root_;
  std::vector<DeleteObserver> deleteObservers_;
};

}  // namespace brisel::model
