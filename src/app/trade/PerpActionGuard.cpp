/*
 * Tracks the perp actions under way, one close at a time and one cancel per order id, and refuses
 * a repeat until the first has reported back. An action marks itself, notifies, then runs the
 * caller's function with a callback that clears the mark, stores the outcome and notifies again.
 * Callbacks hold the shared state weakly, so an answer that comes after the guard is gone is
 * dropped.
 */
#include "app/trade/PerpActionGuard.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/ApprovalHost.h"

#include <QPointer>
#include <QString>

namespace brisel::app {

PerpAsk askThrough(ApprovalHost* host) {
  // Turns null when the host is destroyed; a later ask then does nothing and `then` is not run.
  QPointer<ApprovalHost> target(host);
  return [target](core::Approval approval, std::function<void()> then) {
    if (target) target->ask(std::move(approval), std::move(then));
  };
}

PerpActionGuard::PerpActionGuard(std::function<void()> changed) : state_(std::make_shared<State>()) {
  state_->changed = std::move(changed);
}

bool PerpActionGuard::close(double fraction, const std::function<void(PerpFinished)>& run) {
  if (state_->closing) return false;
  state_->error.reset();
  // Set before run, which may call back at once; set afterwards, the mark would stay.
  state_->closing = fraction;
  state_->changed();
  run([weak = std::weak_ptr<State>(state_)](std::optional<std::string> message) {
    const auto state = weak.lock();
    if (!state) return;
    state->closing.reset();
    state->error = std::move(message);
    state->changed();
  });
  return true;
}

bool PerpActionGuard::cancel(std::int64_t oid, const std::function<void(PerpFinished)>& run) {
  if (state_->cancelling.contains(oid)) return false;
  state_->error.reset();
  state_->cancelling.insert(oid);
  state_->changed();
  run([weak = std::weak_ptr<State>(state_), oid](std::optional<std::string> message) {
    const auto state = weak.lock();
    if (!state) return;
    state->cancelling.erase(oid);
    state->error = std::move(message);
    state->changed();
  });
  return true;
}

void PerpActionGuard::clearError() {
  if (!state_->error) return;
  state_->error.reset();
  state_->changed();
}

QVariant PerpActionGuard::closingVariant() const {
  return state_->closing ? QVariant(*state_->closing) : QVariant();
}

QVariantList PerpActionGuard::cancellingList() const {
  QVariantList out;
  for (const auto oid : state_->cancelling) out.push_back(QVariant::fromValue<qint64>(oid));
  return out;
}

QString PerpActionGuard::errorText() const {
  return QString::fromStdString(state_->error.value_or(std::string()));
}

}  // namespace brisel::app
