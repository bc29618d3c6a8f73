/*
 * Checks the enclave, fetches the model list and tests keys in spawned tasks, and holds the
 * results for the views. A task works on copies and hands its result to post(), which applies it
 * on the main thread. check() sets the checking state and finishCheck() ends it as done or failed,
 * or starts again if another model was chosen meanwhile. The texts are put together on request
 * from the state, the held preflight and the key flags, so changes to these are followed by
 * signals. After present() has set given values, check(), refreshKey() and appeared() do nothing.
 */
#include "app/stores/CloudStatus.h"

#include "app/appmodel/AppModel.h"
#include "app/assistant/ChatMode.h"
#include "app/assistant/ProofDisplay.h"
#include "app/kit/FailureText.h"
#include "app/shell/SaveToast.h"
#include "app/shell/Toasts.h"
#include "cloud/client/CloudSettings.h"
#include "core/text/TextPattern.h"
#include "platform/PlatformWords.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <exception>

namespace brisel::app {

namespace {

using State = CloudStatus::State;

// Makes a string of a view so that it can be joined with + to other strings.
std::string words(std::string_view text) { return std::string(text); }

}  // namespace

// The key flags and the model are copies taken from settings_, which must therefore be initialised
// first. refreshKey() brings the flags up to date later.
CloudStatus::CloudStatus(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      settings_(services.settings),
      toasts_(services.toasts),
      client_(std::move(services.client)),
      hasKey_(settings_.apiKey().has_value()),
      hasOwnKey_(settings_.ownKey().has_value()),
      model_(settings_.model()) {}

CloudStatus::~CloudStatus() {
  // The tasks hold a bare pointer to this object, so it must outlive them. Asking them to stop
  // first keeps the wait from lasting a whole request.
  tasks_.requestStop();
  tasks_.wait();
}

// A job may still be queued when the object is destroyed. It holds life_ only weakly and is
// skipped once that has expired, so its captured pointer is not used.
void CloudStatus::post(std::function<void()> job) {
  main_.post([life = std::weak_ptr<int>(life_), job = std::move(job)] {
    if (!life.expired()) job();
  });
}

void CloudStatus::setState(State state, std::string failure) {
  // The failure text counts too: a second failure with other words is still announced.
  if (state_ == state && failure_ == failure) return;
  state_ = state;
  failure_ = std::move(failure);
  emit stateChanged();
  emit textsChanged();
}

void CloudStatus::setModel(const std::string& model) {
  const bool changed = model_ != model;
  model_ = model;
  settings_.setModel(model);
  // The held result vouches for the model it was run with, so it is dropped, and its connection
  // closed to further use, even when the same model is set again. The signals follow once the
  // fields agree with each other. No new check is started here.
  if (auto kept = std::exchange(preflight_, std::nullopt); kept && kept->connection)
    kept->connection->invalidate();
  if (changed) emit modelChanged();
  emit preflightChanged();
  emit textsChanged();
}

void CloudStatus::present(State state, std::optional<cloud::Preflight> preflight, bool hasKey, bool hasOwnKey,
                          std::string failure, std::vector<cloud::VeskAICloud::Model> models) {
  // Set before the signals, so a view that answers one of them by asking for a check does not
  // start it.
  presented_ = true;
  preflight_ = std::move(preflight);
  hasKey_ = hasKey;
  hasOwnKey_ = hasOwnKey;
  models_ = std::move(models);
  state_ = state;
  failure_ = std::move(failure);
  emit stateChanged();
  emit keyChanged();
  emit modelsChanged();
  emit preflightChanged();
  emit textsChanged();
}

void CloudStatus::refreshKey() {
  if (presented_) return;
  const bool key = settings_.apiKey().has_value();
  const bool own = settings_.ownKey().has_value();
  // The flags are compared one by one, so a change in just one of them still reaches the views.
  if (key == hasKey_ && own == hasOwnKey_) return;
  hasKey_ = key;
  hasOwnKey_ = own;
  emit keyChanged();
  emit textsChanged();
}

bool CloudStatus::setKey(const std::optional<std::string>& key) {
  const bool saved = settings_.saveOwnKey(key);
  // The flags are read again even when saving failed, so they show what is stored and not what was
  // asked for. No key (nullopt) is how removeKey() deletes it.
  refreshKey();
  return saved;
}

// MARK: - Enclave check

void CloudStatus::check(std::function<void()> done) {
  if (presented_) return;
  // Queued before the state is tested, so a call during a running check waits for that check
  // instead of starting a second one.
  if (done) checkWaiters_.push_back(std::move(done));
  if (state_ == State::checking) return;
  setState(State::checking);
  // The model and the client are copied here on the main thread, since the members may change
  // while the task runs.
  tasks_.spawn([this, model = model_, client = client_()](std::stop_token stop) {
    // Stays empty when the run throws; failure then holds the words to show.
    std::optional<cloud::Preflight> result;
    std::string failure;
    try {
      result = cloud::Preflight::run(model, client, true, true, stop);
    } catch (const cloud::VeskAICloud::Failure& e) {
      failure = e.description();
    } catch (const std::exception& e) {
      failure = "Couldn't reach VESK AI Cloud. " + failureText(e, "cloud");
    }
    post([this, model, result = std::move(result), failure = std::move(failure)]() mutable {
      finishCheck(model, std::move(result), std::move(failure));
    });
  });
}

void CloudStatus::finishCheck(const std::string& model, std::optional<cloud::Preflight> result,
                              std::string failure) {
  // The pinned connection of a display check never carries a prompt.
  if (result && result->connection) result->connection->invalidate();
  if (model != model_) {
    // Run for a model that is no longer chosen: its verdict says nothing about the chosen one.
    state_ = State::idle;
    // The state was put to idle by hand because check() returns early while it reads checking. The
    // waiters stay queued and are called when the new run ends.
    check();
    return;
  }
  if (result) {
    if (preflight_ && preflight_->connection) preflight_->connection->invalidate();
    // Stored before the state turns to done, so a view that hears of the state finds the result in
    // place.
    preflight_ = std::move(result);
    emit preflightChanged();
    setState(State::done);
    emit textsChanged();
  } else {
    // A result from an earlier check stays held, but in the failed state the texts show the
    // failure instead.
    setState(State::failed, std::move(failure));
  }
  // The list is emptied before the calls, since a waiter may call check() and add to it. Waiters
  // are called after a failure as well, so they have to look at the state themselves.
  for (auto& waiter : std::exchange(checkWaiters_, {})) waiter();
}

// MARK: - Models

void CloudStatus::loadModels(std::function<void(std::optional<std::string>)> done) {
  // A list once fetched is kept, and done is then called at once, before this method returns.
  if (!models_.empty()) {
    if (done) done(std::nullopt);
    return;
  }
  tasks_.spawn([this, client = client_(), done = std::move(done)](std::stop_token stop) mutable {
    std::vector<cloud::VeskAICloud::Model> list;
    try {
      list = client.models(stop);
    } catch (const std::exception&) {
      list.clear();  // a failed fetch is silent; the next appearance tries again
    }
    post([this, list = std::move(list), done = std::move(done)]() mutable {
      if (models_ != list) {
        models_ = std::move(list);
        emit modelsChanged();
      }
      std::optional<std::string> notice;
      const bool offered =
          std::any_of(models_.begin(), models_.end(), [&](const auto& m) { return m.id == model_; });
      // An empty list means the fetch failed, which says nothing about whether the chosen model is
      // still offered.
      if (!models_.empty() && !offered) {
        // The default model is taken if it is on the list, otherwise the first one listed.
        auto replacement = std::find_if(models_.begin(), models_.end(), [](const auto& m) {
          return m.id == cloud::VeskAICloud::defaultModel;
        });
        if (replacement == models_.end()) replacement = models_.begin();
        // Taken before setModel() overwrites model_, so the notice can still name the old model.
        const std::string gone = ProofDisplay::shortModel(model_);
        const auto chosen = *replacement;
        setModel(chosen.id);
        notice = "Switched to " + chosen.name + ". " + gone + " is no longer on VESK AI Cloud";
      }
      if (done) done(std::move(notice));
    });
  });
}

QString CloudStatus::modeDetail(const QString& mode) const {
  // A mode text that is not known is described as the device mode.
  return QString::fromStdString(
      chat_mode::detail(chat_mode::from(mode.toStdString()).value_or(ChatMode::device)));
}

QString CloudStatus::modelTitle(const QString& id) const {
  const std::string wanted = id.toStdString();
  for (const auto& m : models_) {
    if (m.id == wanted) return QString::fromStdString(m.name);
  }
  // Until the list has arrived, or for a model that is not on it, the id stands in for the name.
  return id;
}

// MARK: - Views

void CloudStatus::appeared() {
  if (presented_) return;
  refreshKey();
  loadModels([this](std::optional<std::string> notice) {
    if (notice) toasts_.show(*notice);
  });
  // Does not wait for the list. If the list then replaces the chosen model, finishCheck() sees the
  // difference and checks the new one.
  if (!preflight_) check();
}

void CloudStatus::pick(const QString& raw) {
  const auto mode = chat_mode::from(raw.toStdString());
  // An unknown mode, or the one already in force, changes nothing and shows no toast.
  if (!mode || *mode == chat_mode::stored(settings_.defaults())) return;
  if (!SaveToast::attempt(&toasts_, "the chat mode",
                          [&] { settings_.defaults().set(chat_mode::key, std::string(chat_mode::rawValue(*mode))); }))
    return;  // the mode stays as stored
  // Sent only after the write, because the getters read the mode from the defaults and not from a
  // member.
  emit chatModeChanged();
  toasts_.show(*mode == ChatMode::cloud
                   ? "Private Cloud on. The enclave is checked before every message"
                   : "On-device: nothing leaves " + words(platform::PlatformWords::thisDevice));
}

QString CloudStatus::chatModeText() const {
  return QString::fromStdString(std::string(chat_mode::rawValue(chat_mode::stored(settings_.defaults()))));
}

bool CloudStatus::cloudMode() const { return chat_mode::stored(settings_.defaults()) == ChatMode::cloud; }

void CloudStatus::setCloudMode(bool cloud) {
  const std::string raw(chat_mode::rawValue(cloud ? ChatMode::cloud : ChatMode::device));
  // Compares the stored text itself, so while nothing is stored a choice of either mode is
  // written.
  if (settings_.defaults().string(chat_mode::key) == raw) return;
  if (!SaveToast::attempt(&toasts_, "the chat mode", [&] { settings_.defaults().set(chat_mode::key, raw); })) {
    emit chatModeChanged();  // a switch that moved goes back to the stored mode
    return;
  }
  emit chatModeChanged();
}

// MARK: - Key

void CloudStatus::setKeyError(std::string error) {
  if (keyError_ == error) return;
  keyError_ = std::move(error);
  emit keyErrorChanged();
}

bool CloudStatus::saveKey(const QString& draft) {
  const std::string key = core::text::trimmed(draft.toStdString());
  // Spaces around the key don't count towards the 8 characters. False means nothing was started;
  // true means only that the test has begun, and its outcome comes later through keySaved or the
  // key error.
  if (key.size() < 8 || checkingKey_) return false;
  checkingKey_ = true;
  emit checkingKeyChanged();
  setKeyError({});
  tasks_.spawn([this, key, client = client_()](std::stop_token stop) {
    const auto answer = client.checkKey(key, stop);
    post([this, key, answer] {
      // Cleared before the answer is looked at, so that another attempt is possible after each
      // outcome.
      checkingKey_ = false;
      emit checkingKeyChanged();
      using KeyCheck = cloud::VeskAICloud::KeyCheck;
      // Only a rejected key is kept out of the store. One without credits, or one that could not
      // be tested, is saved with a toast that says so.
      if (answer == KeyCheck::rejected) return setKeyError(rejectedKeyText);
      const bool saved = setKey(key);
      // Reads the key back, so success is reported only when the settings return the very key that
      // was typed.
      if (saved && settings_.ownKey() == key) {
        emit keySaved();
        const std::string device(platform::PlatformWords::thisDevice);
        if (answer == KeyCheck::valid) return toasts_.show("Key saved on " + device);
        if (answer == KeyCheck::noCredits) {
          return toasts_.show("Key saved. It has no credits left: add some at " +
                              consoleHost().toStdString());
        }
        return toasts_.show("Key saved, not checked yet");
      }
      // Reached when the write failed or another key came back.
      setKeyError("Couldn't save the key in the " + words(platform::PlatformWords::keyring) + ". Try again.");
      toasts_.show("Couldn't save the key. Try again.");
    });
  });
  return true;
}

void CloudStatus::removeKey() {
  toasts_.show(setKey(std::nullopt) ? "Key removed" : "Couldn't remove the key. Try again.");
}

QString CloudStatus::consoleHost() const { return QString::fromStdString(settings_.endpoints().consoleHost); }

QString CloudStatus::dashboardURL() const {
  return QString::fromStdString(settings_.endpoints().dashboard());
}

QString CloudStatus::buildersURL() const { return QString::fromStdString(settings_.endpoints().builders()); }

QString CloudStatus::keyPlaceholder() const {
  return QString::fromStdString(std::string(cloud::VeskAICloud::apiKeyPrefix) + "\u2026");
}

// MARK: - Texts

std::string CloudStatus::promptTitleText() const {
  return hasKey_ ? "Private Cloud" : "Private Cloud needs a key";
}

std::string CloudStatus::promptLineText() const {
  const std::string name = ProofDisplay::shortModel(model_);
  switch (state_) {
    case State::idle:
    case State::checking:
      return "Checking VESK AI's enclave for " + name + "\u2026";
    case State::failed:
      return failure_;
    case State::done:
      break;
  }
  // The state can be done with nothing held: setModel() drops the result and leaves the state
  // alone until the next check.
  if (!preflight_) return "";
  // The obstacles are tested in order of weight, and the first one found is the line shown: a
  // failed check, then missing GPU verdicts, then a missing key.
  if (!preflight_->passed()) return "The enclave's evidence failed a check. Nothing will be sent.";
  if (!preflight_->gpuVerdicts())
    return "NVIDIA's verdict on the GPUs didn't come back. Nothing is sent until it does.";
  if (!hasKey_) return "Enclave verified, no key needed for that. Chat needs a VESK AI Cloud key.";
  return name + " in an enclave " + words(platform::PlatformWords::thisDevice) + " just verified";
}

std::string CloudStatus::keySubText() const {
  // The person's own key comes before the shared one, so the daily count is shown only to those
  // without their own.
  if (hasOwnKey_) return "Saved in the " + words(platform::PlatformWords::keyring) + " on this device only";
  // From the kept flag, not the keyring: this text is drawn often.
  if (settings_.sharedKey().has_value()) {
    const auto& defaults = settings_.defaults();
    return "Using Brisel's shared key: " + std::to_string(cloud::SharedQuota::left(defaults)) + " of " +
           std::to_string(cloud::SharedQuota::perDay) +
           " free messages left today. Add your own key for unlimited use.";
  }
  return "Get one at " + consoleHost().toStdString() + ". VESK Builders members can claim $10 of credit";
}

std::string CloudStatus::enclaveLineText() const {
  switch (state_) {
    case State::idle:
    case State::checking:
      return "Fetching fresh evidence with a new random nonce\u2026";
    case State::failed:
      return failure_;
    case State::done:
      break;
  }
  if (!preflight_) return "";
  const auto& checks = preflight_->checks;
  if (preflight_->passed()) {
    if (!preflight_->gpuVerdicts()) {
      return "NVIDIA's verdict on the GPUs didn't come back, so chat won't send yet. Check again in a "
             "moment.";
    }
    // Counts the checks that passed, not the length of the list, so the sentence claims no more
    // than was verified.
    const auto passed = std::count_if(checks.begin(), checks.end(), [](const auto& c) {
      return c.status == core::CloudProof::Status::pass;
    });
    const auto reports = preflight_->bundle.models.size();
    // One report reads "the model", three read "3 model instances".
    const std::string enclaves = reports == 1 ? "the model" : std::to_string(reports) + " model instances";
    return "Verified just now, no key needed: " + std::to_string(passed) +
           " checks passed for the gateway and " + enclaves;
  }
  std::string titles;
  int named = 0;
  for (const auto& c : checks) {
    // Names the first two failures at most: with A, B and C failed the line is "Failed: A, B".
    if (c.status != core::CloudProof::Status::fail || named == 2) continue;
    // The old value of named decides on the comma, so there is none before the first title.
    titles += (named++ ? ", " : "") + c.title;
  }
  return "Failed: " + titles;
}

// MARK: - Adapters

QString CloudStatus::stateName() const {
  switch (state_) {
    case State::failed:
      return "failed";
    case State::idle:
      return "idle";
    case State::checking:
      return "checking";
    case State::done:
      break;
  }
  return "done";
}

QString CloudStatus::shortModelText() const {
  return QString::fromStdString(ProofDisplay::shortModel(model_));
}

QVariantList CloudStatus::modelList() const {
  QVariantList list;
  for (const auto& m : models_) {
    list.push_back(
        QVariantMap{{"id", QString::fromStdString(m.id)}, {"name", QString::fromStdString(m.name)}});
  }
  return list;
}

QVariantMap CloudStatus::describe(const core::CloudProof& proof) const {
  // The address comes from a newly made client, so it follows the settings of the moment.
  return ProofDisplay::map(proof, client_().verifyURL(proof.model));
}

QVariantMap CloudStatus::lastReplyProof(QObject* appModel) const {
  const auto* model = qobject_cast<const AppModel*>(appModel);
  if (!model) return {};
  const auto& thread = model->messages();
  // Walks back from the newest message and stops at the first reply. If that reply has no proof
  // the map is empty, so an older reply's proof is not shown as if it belonged to the latest.
  for (auto it = thread.rbegin(); it != thread.rend(); ++it) {
    if (it->role != core::Message::Role::assistant) continue;
    return it->proof ? describe(*it->proof) : QVariantMap{};
  }
  return {};
}

QVariantMap CloudStatus::preflightProof() const {
  // Empty until a check has brought a result, and again after setModel() has dropped it.
  if (!preflight_) return {};
  return describe(preflight_->proof(0, 0, std::nullopt, {}));
}

}  // namespace brisel::app
