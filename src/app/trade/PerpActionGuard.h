#pragma once

#ifndef Q_MOC_RUN
#include "core/records/Approval.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#endif

#include <QVariant>
#include <QVariantList>

namespace brisel::app {

class ApprovalHost;

// Hands an approval with its follow-up to whoever reviews it.
using PerpAsk = std::function<void(core::Approval, std::function<void()>)>;
// A close's or cancel's end: nothing (it went ahead; for a close, its review was handed over) or the
// sentence to show.
using PerpFinished = std::function<void(std::optional<std::string>)>;

// The same through a page's approval host; nothing is asked once the host went.
PerpAsk askThrough(ApprovalHost* host);

// The guards of a view's position buttons: one close at a time, one cancel per order id, each set
// before any work starts, and the sentence the last one left. A new action clears the sentence; its
// end frees the guard and leaves its own sentence (none on success, so a success also clears an
// earlier failure). An end that comes back after the holder went is dropped. Main thread only.
class PerpActionGuard {
 public:
  // `changed` runs after every change of the three values.
  explicit PerpActionGuard(std::function<void()> changed);

  // Starts `run` with its end unless a close runs; false when it did not start.
  bool close(double fraction, const std::function<void(PerpFinished)>& run);
  // Starts `run` with its end unless the cancel of `oid` runs; false when it did not start.
  bool cancel(std::int64_t oid, const std::function<void(PerpFinished)>& run);
  // Forgets the last sentence (a view moved on to another market); running actions keep their guards
  // and still leave their own sentence when they end.
  void clearError();

  // The fraction being closed, the order ids being cancelled, the last sentence.
  const std::optional<double>& closing() const { return state_->closing; }
  const std::set<std::int64_t>& cancelling() const { return state_->cancelling; }
  const std::optional<std::string>& error() const { return state_->error; }

  QVariant closingVariant() const;
  QVariantList cancellingList() const;
  QString errorText() const;

 private:
  struct State {
    std::function<void()> changed;
    std::optional<double> closing;
    std::set<std::int64_t> cancelling;
    std::optional<std::string> error;
  };
  std::shared_ptr<State> state_;
};

}  // namespace brisel::app
