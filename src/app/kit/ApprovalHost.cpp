#include "app/kit/ApprovalHost.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/ApprovalVariant.h"
#include "core/records/Approval.h"

#include <utility>

namespace brisel::app {

struct ApprovalHost::Request {
  core::Approval approval;
  std::function<void()> then;
};

ApprovalHost::ApprovalHost(QObject* parent) : QObject(parent) {
  wait_.setSingleShot(true);
  // A coarse timer may end up to 5 % early; the sheet needs its whole time to go.
  wait_.setTimerType(Qt::PreciseTimer);
  wait_.setInterval(sheetCloseWait);
  connect(&wait_, &QTimer::timeout, this, &ApprovalHost::finishWait);
}

ApprovalHost::~ApprovalHost() {
  if (!request_) return;
  wait_.stop();
  const std::unique_ptr<Request> request = std::move(request_);
  handOver(model_, nullptr, *request);
}

void ApprovalHost::setModel(AppModel* model) {
  if (model_ == model) return;
  if (watch_) disconnect(watch_);
  model_ = model;
  // A host that arrives while an approval shows holds nothing for it: only a change is acted on.
  approvalAbsent_ = !model || !model->hasApproval();
  if (model) watch_ = connect(model, &AppModel::approvalChanged, this, &ApprovalHost::approvalChanged);
  emit modelChanged();
}

void ApprovalHost::setSheetOpen(bool open) {
  if (sheetOpen_ == open) return;
  sheetOpen_ = open;
  emit sheetOpenChanged();
}

void ApprovalHost::ask(core::Approval approval, std::function<void()> then) {
  if (!model_) return;
  // The sheet flag as it was when asked: closing the sheets below turns it off.
  const bool wasOpen = sheetOpen_;
  emit closeSheets();
  auto request = std::make_unique<Request>(Request{std::move(approval), std::move(then)});
  if (wasOpen) {
    const bool was = waiting();
    request_ = std::move(request);
    wait_.start();
    if (!was) emit waitingChanged();
    return;
  }
  model_->mainExecutor().post(
      [model = model_, host = QPointer<ApprovalHost>(this),
       request = std::shared_ptr<Request>(std::move(request))] { handOver(model, host, *request); });
}

void ApprovalHost::ask(const QVariant& approval, const QJSValue& then) {
  if (!approval.canConvert<core::Approval>()) return;
  std::function<void()> followUp;
  if (then.isCallable()) {
    followUp = [then]() mutable { then.call(); };
  }
  ask(approval.value<core::Approval>(), std::move(followUp));
}

void ApprovalHost::finishWait() {
  if (!request_) return;
  wait_.stop();
  const std::unique_ptr<Request> request = std::move(request_);
  emit waitingChanged();
  handOver(model_, this, *request);
}

void ApprovalHost::handOver(QPointer<AppModel> model, QPointer<ApprovalHost> host, Request& request) {
  if (!model) return;
  const platform::Uuid uid = request.approval.uid;
  model->setApproval(std::move(request.approval));
  // The model refuses a new approval while the last one is being signed; then nothing waits here.
  const auto& shown = model->approval();
  if (!host || !shown || shown->uid != uid) return;
  host->setPending(Pending{uid.uuidString(), std::move(request.then)});
}

void ApprovalHost::approvalChanged() {
  const bool absent = !model_->hasApproval();
  if (absent == approvalAbsent_) return;
  approvalAbsent_ = absent;
  if (!absent || !pending_) return;
  Pending pending = std::move(*pending_);
  setPending(std::nullopt);
  if (model_->carriedOut(*platform::Uuid::parse(pending.uid)) && pending.then) pending.then();
}

void ApprovalHost::setPending(std::optional<Pending> pending) {
  const bool was = pending_.has_value();
  pending_ = std::move(pending);
  if (was != pending_.has_value()) emit holdsFollowUpChanged();
}

}  // namespace brisel::app
