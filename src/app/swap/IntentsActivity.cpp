/*
 * Runs one polling loop for each followed deposit address and publishes what it learns as signals
 * and list rows. track starts a loop, cycle sends a status request, answered takes in the result,
 * and pause schedules the next cycle unless stop has ended the loop. The counts of equal answers
 * and failures aren't stored: they travel as arguments from step to step. polling_ names the
 * addresses being followed, waits_ those resting between two requests. Changes go through setters
 * that ignore an equal value, so the code edits a copy and hands it over.
 */
#include "app/swap/IntentsActivity.h"

#include "app/activity/ActivityFeed.h"
#include "app/activity/ActivityLedger.h"
#include "app/kit/FailureText.h"
#include "app/kit/RecordListModel.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Log.h"
#include "wallet/intents/DrovoError.h"

#include <algorithm>

namespace brisel::app {

namespace {

// Tolerates a damaged setting: a missing or non-array value gives an empty set, and entries that
// aren't strings are skipped while the others are kept.
std::set<std::string> readHidden(const std::shared_ptr<platform::UserDefaults>& defaults) {
  std::set<std::string> out;
  if (!defaults) return out;
  const auto stored = defaults->value(IntentsActivity::hiddenKey);
  if (!stored || !stored->is_array()) return out;
  for (const auto& entry : *stored)
    if (entry.is_string()) out.insert(entry.get<std::string>());
  return out;
}

}  // namespace

IntentsActivity::IntentsActivity(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      activeList_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"depositAddress", "title", "statusText", "finished"})) {
  if (!services_.routes) services_.routes = std::make_shared<NoSwapRoutes>();
  // The fields are filled directly, not through the setters, so no signals go out and the rows are
  // built once at the end. No poll starts here; that takes a call to track.
  swaps_ = services_.routes->trackedSwaps();
  hidden_ = readHidden(services_.defaults);
  refreshActiveList();
}

IntentsActivity::~IntentsActivity() {
  // Cancels the pending pauses. Status requests already sent can't be called back from here; their
  // callbacks find life_ expired and return without touching this object.
  for (const auto& [address, id] : waits_) services_.wakeups.cancel(id);
}

void IntentsActivity::setFocus(std::optional<std::string> focus) {
  // Done before the comparison, so an empty text while no sheet is open counts as no change and
  // sends no signal.
  if (focus && focus->empty()) focus.reset();
  if (focus == focus_) return;
  focus_ = std::move(focus);
  emit focusChanged();
}

void IntentsActivity::setStates(std::map<std::string, wallet::IntentsSwapState> states) {
  if (states == states_) return;
  states_ = std::move(states);
  // The rows show the polled status, so they are rebuilt before listeners hear of the change.
  // setErrors has no such step because rows carry no error.
  refreshActiveList();
  emit statesChanged();
}

void IntentsActivity::setErrors(std::map<std::string, std::string> errors) {
  if (errors == errors_) return;
  errors_ = std::move(errors);
  emit errorsChanged();
}

void IntentsActivity::setSwaps(std::vector<wallet::TrackedSwap> swaps) {
  if (swaps == swaps_) return;
  swaps_ = std::move(swaps);
  refreshActiveList();
  emit swapsChanged();
}

void IntentsActivity::setHidden(std::set<std::string> hidden) {
  if (hidden == hidden_) return;
  hidden_ = std::move(hidden);
  refreshActiveList();
  emit hiddenChanged();
}

std::vector<wallet::TrackedSwap> IntentsActivity::active() const {
  const auto now = services_.now();
  std::vector<wallet::TrackedSwap> out;
  for (const auto& swap : swaps_) {
    if (swap.status.isFinal()) continue;
    // A swap made exactly 172800 seconds ago is already out; one with a creation time slightly
    // ahead of the clock gives a negative age and stays in.
    if (!(now.secondsSince(swap.created) < activeFor)) continue;
    if (hidden_.count(swap.depositAddress)) continue;
    out.push_back(swap);
  }
  return out;
}

std::optional<wallet::TrackedSwap> IntentsActivity::swap(const std::string& depositAddress) const {
  for (const auto& swap : swaps_)
    if (swap.depositAddress == depositAddress) return swap;
  return std::nullopt;
}

std::optional<wallet::IntentsSwapState> IntentsActivity::state(const std::string& depositAddress) const {
  const auto found = states_.find(depositAddress);
  if (found == states_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> IntentsActivity::error(const std::string& depositAddress) const {
  const auto found = errors_.find(depositAddress);
  if (found == errors_.end()) return std::nullopt;
  return found->second;
}

// stop leaves states_ alone, so the last answer can still be found here after its poll has ended.
std::optional<wallet::IntentsStatus> IntentsActivity::liveStatus(const std::string& depositAddress) const {
  const auto found = states_.find(depositAddress);
  if (found == states_.end()) return std::nullopt;
  return found->second.status;
}

void IntentsActivity::reload() { setSwaps(services_.routes->trackedSwaps()); }

void IntentsActivity::track(const std::string& depositAddress) {
  if (polling_.count(depositAddress)) return;
  // Must come before cycle, which may call stop at once when the ledger has no such swap. Inserted
  // afterwards, the address would count as polled with no loop behind it, and later track calls
  // would do nothing.
  polling_.insert(depositAddress);
  cycle(depositAddress, 0, 0);
}

void IntentsActivity::hide(const std::string& depositAddress) {
  auto hidden = hidden_;
  hidden.insert(depositAddress);
  // Runs before the write below, which saves the whole of hidden_, the new address included.
  setHidden(std::move(hidden));
  if (services_.defaults) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& address : hidden_) list.push_back(address);
    // If the settings can't be written, the swap is still hidden for this run.
    try {
      services_.defaults->set(hiddenKey, std::move(list));
    } catch (const std::exception& e) {
      platform::Log("wallet").error(std::string("Couldn't keep the hidden swaps: ") + e.what());
    }
  }
  if (focus_ == depositAddress) setFocus(std::nullopt);
  track(depositAddress);
}

void IntentsActivity::remove(const std::string& depositAddress) {
  // The ledger is the app's only record of the swap: its activity row is kept before it goes, under
  // the id the feed gives it, so the swap stays in Activity.
  if (services_.activity) {
    if (const auto swap = services_.routes->trackedSwap(depositAddress))
      services_.activity->record(ActivityFeed::swapRow(*swap, liveStatus(depositAddress)));
  }
  services_.routes->removeTrackedSwap(depositAddress);
  // Erased only after the activity row was recorded, because that row takes its status from
  // states_ through liveStatus.
  auto states = states_;
  states.erase(depositAddress);
  setStates(std::move(states));
  auto errors = errors_;
  errors.erase(depositAddress);
  setErrors(std::move(errors));
  if (focus_ == depositAddress) setFocus(std::nullopt);
  // Reads the ledger instead of erasing from swaps_, so a swap whose removal failed stays listed.
  reload();
}

void IntentsActivity::opened(const std::string& depositAddress) {
  // The ledger is read before the focus changes, so whoever reacts to focusChanged can already
  // look the new swap up.
  reload();
  setFocus(depositAddress);
  track(depositAddress);
}

void IntentsActivity::cycle(const std::string& depositAddress, int unchanged, int failures) {
  // The pause that led here has fired, so its id is spent and must not be left for stop or the
  // destructor to cancel. On the first turn there is nothing to erase.
  waits_.erase(depositAddress);
  if (!services_.routes->trackedSwap(depositAddress)) {
    stop(depositAddress);
    return;
  }
  // The request may outlive this object, so the callback holds a weak pointer and tests it before
  // using `this`.
  std::weak_ptr<int> life = life_;
  services_.routes->refreshIntentsStatus(
      depositAddress, [this, life, depositAddress, unchanged,
                       failures](wallet::WalletService::Outcome<wallet::IntentsSwapState>& outcome) {
        if (life.expired()) return;
        answered(depositAddress, unchanged, failures, outcome);
      });
}

void IntentsActivity::answered(const std::string& depositAddress, int unchanged, int failures,
                               wallet::WalletService::Outcome<wallet::IntentsSwapState>& outcome) {
  if (outcome.error) {
    // Every error counts towards the slow pace, including the 404 that shows the user nothing: a
    // deposit still unseen after seven requests is then asked about every 20 seconds.
    ++failures;
    auto errors = errors_;
    try {
      std::rethrow_exception(outcome.error);
    } catch (const wallet::DrovoError& e) {
      // Drovo hasn't seen the deposit yet: nothing for the user.
      if (e.status() == 404) {
        errors.erase(depositAddress);
      } else {
        errors[depositAddress] = e.errorDescription();
      }
    } catch (const std::exception& e) {
      errors[depositAddress] = failureText(e, "wallet");
    } catch (...) {
      errors[depositAddress] = "Couldn't check the swap.";
    }
    setErrors(std::move(errors));
  } else if (!outcome.value->knownStatus) {
    // An answer that names no status the app knows says nothing of the swap: it neither replaces
    // the last state nor counts as one more equal answer.
    ++failures;
  } else {
    // One usable answer ends a run of failures. The reverse doesn't hold: a failure leaves
    // `unchanged` as it was.
    failures = 0;
    const auto& answer = *outcome.value;
    const auto before = states_.find(depositAddress);
    // Compares with the answer held before this one is stored. Answers A, A, B give 0, 1, 0; with
    // no earlier answer the count starts at 0.
    unchanged = before != states_.end() && before->second == answer ? unchanged + 1 : 0;
    auto states = states_;
    states[depositAddress] = answer;
    setStates(std::move(states));
    auto errors = errors_;
    errors.erase(depositAddress);
    setErrors(std::move(errors));
    // Brings swaps_ in line with the ledger after the answer, before a final status ends the poll.
    reload();
    if (answer.status.isFinal()) {
      // Only a successful swap refreshes the wallets; other final statuses just end the poll.
      if (answer.status == wallet::IntentsStatus::success && services_.wallets) services_.wallets->refresh();
      stop(depositAddress);
      return;
    }
  }
  // Reached after failures too, so a swap whose requests keep failing can still run out of time.
  // expired has already stopped the poll when it returns true.
  if (expired(depositAddress)) return;
  pause(depositAddress, unchanged, failures);
}

bool IntentsActivity::expired(const std::string& depositAddress) {
  const auto swap = services_.routes->trackedSwap(depositAddress);
  if (!swap || !swap->deadline) return false;
  // With a deadline at 12:00 the poll goes on through 13:00:00 and may end only after that. Swaps
  // with no deadline never expire here.
  if (!(services_.now() > swap->deadline->adding(expiryGrace))) return false;
  // Without any answer yet, the ledger's own status stands for the swap.
  const auto state = states_.find(depositAddress);
  const wallet::IntentsStatus status = state != states_.end() ? state->second.status : swap->status;
  // Once the deposit has been seen, the deadline no longer matters and the poll runs on to a final
  // status.
  if (status != wallet::IntentsStatus::pendingDeposit) return false;
  stop(depositAddress);
  return true;
}

void IntentsActivity::pause(const std::string& depositAddress, int unchanged, int failures) {
  // A count of 6 still waits 5 seconds, 7 waits 20. Either count alone is enough to slow the poll
  // down.
  const double seconds = unchanged > slowAfter || failures > slowAfter ? slowPause : quickPause;
  std::weak_ptr<int> life = life_;
  // The id is kept so that stop and the destructor can cancel the pause; both counts ride along in
  // the callback to the next cycle.
  waits_[depositAddress] =
      services_.wakeups.after(seconds, [this, life, depositAddress, unchanged, failures] {
        if (life.expired()) return;
        cycle(depositAddress, unchanged, failures);
      });
}

void IntentsActivity::stop(const std::string& depositAddress) {
  polling_.erase(depositAddress);
  // There is no entry while a request is out or has just been answered, so ending a poll from
  // cycle or answered usually finds nothing to cancel.
  if (const auto wait = waits_.find(depositAddress); wait != waits_.end()) {
    services_.wakeups.cancel(wait->second);
    waits_.erase(wait);
  }
}

void IntentsActivity::refreshActiveList() {
  std::vector<RecordListModel::Row> rows;
  for (const auto& swap : active()) {
    const auto polled = states_.find(swap.depositAddress);
    // active() filters by the ledger's status, while the row shows the polled one when there is
    // one. A row can therefore read as finished until the ledger's copy is reloaded.
    const wallet::IntentsStatus status = polled != states_.end() ? polled->second.status : swap.status;
    RecordListModel::Row row;
    row.key = QString::fromStdString(swap.depositAddress);
    row.values["depositAddress"] = row.key;
    row.values["title"] = QString::fromStdString(swap.from + " to " + swap.toPlaceName);
    // The length is passed with the bytes, so the text isn't required to end in a null character.
    row.values["statusText"] =
        QString::fromUtf8(status.headline().data(), static_cast<qsizetype>(status.headline().size()));
    row.values["finished"] = status.isFinal();
    rows.push_back(std::move(row));
  }
  activeList_->setRows(std::move(rows));
}

QString IntentsActivity::focusText() const { return focus_ ? QString::fromStdString(*focus_) : QString(); }

void IntentsActivity::setFocusText(const QString& focus) {
  // Turns QML's empty text into no focus, the counterpart of focusText, which gives an empty
  // string when no sheet is open.
  setFocus(focus.isEmpty() ? std::nullopt : std::optional(focus.toStdString()));
}

QObject* IntentsActivity::activeList() const { return activeList_.get(); }

}  // namespace brisel::app
