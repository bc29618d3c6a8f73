/*
 * Holds the selected model and, for each model, its state, byte counts and source. States are not
 * saved: at start-up they are worked out from the marker in each model's folder, while the choice
 * and any unfinished download come from user defaults. The constructor depends on its order:
 * settle the selection, remove retired folders, work out the states, then resume downloads that
 * those states show as not ready. During a download, totals and received bytes feed progress(),
 * which report() puts into the state.
 */
#include "model/store/ModelStore.h"

#include "model/download/BackgroundDownloads.h"
#include "platform/DecimalText.h"

#include <cstdlib>

#include <ostream>
#include <stdexcept>

namespace brisel::model {

namespace {

constexpr const char* selectedKey = "brisel.model.selected";
constexpr const char* downloadingKey = "brisel.model.downloading";

}  // namespace

ModelStore::ModelStore(platform::MainExecutor& executor, Dependencies dependencies,
                       std::filesystem::path root)
    : executor_(executor),
      dependencies_(dependencies),
      defaults_(dependencies.defaults),
      root_(std::move(root)) {
  std::set<std::string> ids;
  for (const auto& spec : ModelCatalog::all()) ids.insert(spec.id);

  // The saved choice, unless the catalog no longer lists it or this computer cannot run it. The saved
  // value is kept, so a later computer (or catalog) may honour it again.
  std::string selected = ModelCatalog::defaultID();
  // An id outside the catalog is passed over here, before spec() could turn it into a stand-alone
  // spec that counts as supported.
  if (const auto saved = defaults_.string(selectedKey); saved && ids.contains(*saved)) selected = *saved;
  if (const auto spec = ModelCatalog::spec(selected);
      !spec.supported || ModelCatalog::deviceMemoryGB() < spec.minMemoryGB) {
    selected = ModelCatalog::defaultID();
  }
  selectedID_.set(selected);

  // A model that left the catalog is not resumed below, so its leftover entry is cleared.
  if (const auto downloading = defaults_.string(downloadingKey); downloading && !ids.contains(*downloading)) {
    defaults_.remove(downloadingKey);
  }

  // Done before the completeness checks, so that no state describes a folder that is about to be
  // deleted.
  removeRetired(root_, ids);

  std::map<std::string, State> states;
  for (const auto& spec : ModelCatalog::all()) {
    states[spec.id] = isComplete(spec.id) ? State::ready() : State::notDownloaded();
  }
  // Makes sure the selected model has an entry even if the catalog loop did not give it one.
  if (!states.contains(selected))
    states[selected] = isComplete(selected) ? State::ready() : State::notDownloaded();
  states_.set(std::move(states));

  // The session must know the folder before anything below can start a transfer.
  dependencies_.session.setRoot(root_);
  // A test runner starts no download by itself.
  if (std::getenv("XCTestConfigurationFilePath") == nullptr) {
    // state() reads the map set above, so a model already complete on disk is not fetched again.
    if (const auto waiting = defaults_.string("brisel.model.waitForWiFi");
        waiting && ids.contains(*waiting) && state(*waiting).kind != State::Kind::ready) {
      waitForWiFi(*waiting);
    }
    if (const auto downloading = defaults_.string(downloadingKey);
        downloading && ids.contains(*downloading) && state(*downloading).kind != State::Kind::ready) {
      // The lambda holds its own copy of the id, because the local value is gone once this block
      // ends.
      later([this, id = *downloading] { download(id); });
    }
  }
}

ModelStore::State ModelStore::state(const std::string& id) const {
  const auto& states = states_.get();
  const auto found = states.find(id);
  // An unknown id reads as not downloaded, and asking does not add an entry.
  return found == states.end() ? State::notDownloaded() : found->second;
}

ModelSpec ModelStore::selected() const { return ModelCatalog::spec(selectedID_.get()); }

ModelStore::State ModelStore::selectedState() const { return state(selectedID_.get()); }

std::optional<ModelStore::ReadyModel> ModelStore::readyModel() const {
  if (selectedState().kind != State::Kind::ready) return std::nullopt;
  return ReadyModel{ModelCatalog::spec(selectedID_.get()), directory(selectedID_.get())};
}

// The slash in the id makes two folder levels, owner and name, which removeRetired relies on. The
// empty last part adds a trailing separator.
std::filesystem::path ModelStore::directory(const std::string& id) const { return root_ / id / ""; }

std::string ModelStore::label() const {
  const ModelSpec spec = selected();
  const State current = selectedState();
  if (current.kind != State::Kind::downloading) return spec.name;
  // The cast cuts off decimals, so a fraction of 0.996 shows 99% and 100% appears only when the
  // fraction reaches 1.
  return spec.name + " " + std::to_string(static_cast<long long>(current.fraction * 100)) + "%";
}

double ModelStore::progress(const std::string& id) const {
  const auto& totals = totals_.get();
  const auto total = totals.find(id);
  // Without a known, positive total there is nothing to divide by, so progress is 0.
  if (total == totals.end() || total->second <= 0) return 0;
  const auto& received = received_.get();
  const auto got = received.find(id);
  const double bytes = got == received.end() ? 0 : static_cast<double>(got->second);
  // 50 of 200 bytes give 0.25. The cap keeps the result at 1 when more bytes were counted than the
  // total names.
  return std::min(1.0, bytes / static_cast<double>(total->second));
}

// Takes any id, catalogued or not. One outside the catalog holds for this run, but the constructor
// passes over it at the next start.
void ModelStore::select(const std::string& id) {
  selectedID_.set(id);
  try {
    defaults_.set(selectedKey, id);
  } catch (const std::exception&) {
    // The choice still holds for this run; it is only not remembered.
  }
  // Only fills a gap: choosing a model that is downloading must not reset its state.
  if (!states_.get().contains(id)) setState(id, isComplete(id) ? State::ready() : State::notDownloaded());
}

void ModelStore::onDelete(DeleteObserver observer) { deleteObservers_.push_back(std::move(observer)); }

void ModelStore::setState(const std::string& id, State state) {
  states_.modify([&](auto& states) { states[id] = std::move(state); });
}

void ModelStore::setReceived(const std::string& id, std::int64_t bytes) {
  received_.modify([&](auto& received) { received[id] = bytes; });
}

void ModelStore::setTotal(const std::string& id, std::int64_t bytes) {
  totals_.modify([&](auto& totals) { totals[id] = bytes; });
}

// The count is stored first because progress() reads it. A report that arrives when the model is
// no longer downloading updates the count but does not pull the state back.
void ModelStore::report(const std::string& id, std::int64_t bytes) {
  setReceived(id, bytes);
  if (state(id).kind == State::Kind::downloading) setState(id, State::downloading(progress(id)));
}

void ModelStore::recordSource(const std::string& id, ModelSource source, bool replace) {
  source_.modify([&](auto& sources) {
    // Without replace the first source recorded for a model stays: mirror followed by huggingface
    // leaves mirror.
    if (replace || !sources.contains(id)) sources[id] = source;
  });
}

std::ostream& operator<<(std::ostream& out, const ModelStore::State& state) {
  switch (state.kind) {
    case ModelStore::State::Kind::notDownloaded:
      return out << "notDownloaded";
    case ModelStore::State::Kind::downloading:
      return out << "downloading(" << platform::shortestDecimal(state.fraction) << ")";
    case ModelStore::State::Kind::verifying:
      return out << "verifying";
    case ModelStore::State::Kind::ready:
      return out << "ready";
    case ModelStore::State::Kind::failed:
      return out << "failed(" << state.message << ")";
  }
  return out;
}

bool ModelStore::isComplete(const std::string& id) const {
  // With an error code, exists answers false for a folder that cannot be read instead of throwing,
  // so the model counts as incomplete.
  std::error_code error;
  // A marker for another file set than the model's pin is not trusted: the model is fetched again.
  return std::filesystem::exists(directory(id) / readyMarker, error) && !markerIsStale(id);
}

// Deletes every entry two levels below root whose "owner/name" is not in keep, plain files
// included, so root must hold nothing but models. Owner folders stay, even when empty.
void ModelStore::removeRetired(const std::filesystem::path& root, const std::set<std::string>& keep) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator owners(root, error);
  // On a first run root may not exist yet, and then there is nothing to remove.
  if (error) return;
  for (const auto& owner : owners) {
    std::error_code listError;
    fs::directory_iterator models(owner.path(), listError);
    if (listError) continue;  // a plain file, or unreadable
    // Collected first and deleted after the loop, since changing a folder while an iterator walks
    // it leaves open which entries it still returns.
    std::vector<fs::path> retired;
    for (const auto& model : models) {
      // Joined with "/" by hand rather than as a path, so that it matches the form of the ids on
      // every platform.
      const std::string name = owner.path().filename().string() + "/" + model.path().filename().string();
      if (!keep.contains(name)) retired.push_back(model.path());
    }
    for (const auto& path : retired) {
      std::error_code removeError;
      // A failure is ignored and does not stop the other removals; what remains is tried again at
      // the next start.
      fs::remove_all(path, removeError);
    }
  }
}

}  // namespace brisel::model
