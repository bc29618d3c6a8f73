#pragma once

#ifndef Q_MOC_RUN
#include "core/records/Approval.h"
#include "core/records/HandOver.h"
#include "platform/TaskGroup.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#endif

namespace brisel::app {

class AppModel;

// The state of the approval sheet for the app model's pending approval: the review's texts, the
// revealed hazard checks, the phase (scanning, ready, signing, confirming, done), the notice and the
// result. The sheet never signs by itself: Approve runs the approval's own operation on a worker
// thread, where the wallet asks for its password; the sheet stays locked while it signs.
//
// Once the operation says its move is on the network (core::HandedOver), all that is left is the
// wait for its block: the sheet is confirming, says so with the hash and its explorer link, and may
// be closed at once; the move goes on without it and settles in the books by itself.
//
// A move that succeeded shows its result for a moment and is then handed to the app model, which
// closes the sheet. A move that reached the chain without a plain success (still confirming, or
// included but failed) shows that outcome with its hash; it offers no second Approve, and closing
// the sheet is left to the user.
class ApprovalReview : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString kind READ kind NOTIFY approvalChanged)
  Q_PROPERTY(QString title READ title NOTIFY approvalChanged)
  Q_PROPERTY(QVariantList lines READ lines NOTIFY approvalChanged)
  Q_PROPERTY(QStringList warnings READ warnings NOTIFY approvalChanged)
  Q_PROPERTY(QStringList checks READ checks NOTIFY approvalChanged)
  Q_PROPERTY(QString success READ success NOTIFY approvalChanged)
  Q_PROPERTY(bool restored READ restored NOTIFY approvalChanged)
  Q_PROPERTY(int passed READ passed NOTIFY stateChanged)
  Q_PROPERTY(QString phase READ phase NOTIFY stateChanged)
  Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
  Q_PROPERTY(bool canApprove READ canApprove NOTIFY stateChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
  Q_PROPERTY(QString outcome READ outcome NOTIFY stateChanged)
  Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY stateChanged)
  Q_PROPERTY(QString txHash READ txHash NOTIFY stateChanged)
  Q_PROPERTY(QString resultLine READ resultLine NOTIFY stateChanged)
  Q_PROPERTY(bool resultIsHash READ resultIsHash NOTIFY stateChanged)

 public:
  enum class Phase { scanning, ready, signing, confirming, done };
  // How a performed move ended: a plain success, or on the chain without one.
  enum class Outcome { none, success, pending, failedOnChain };

  static constexpr std::chrono::milliseconds handOffDelay{1400};
  static constexpr const char* expired = "This review expired. Ask again and I'll prepare a new one.";
  static constexpr const char* notConnected = "Not connected yet. Nothing was signed or sent.";

  explicit ApprovalReview(QObject* parent = nullptr);
  ~ApprovalReview() override;

  AppModel* app() const { return app_; }
  // Takes the app model's pending approval (none: an empty review that stays scanning).
  void setApp(AppModel* app);
  // Reviews this approval; the app model still receives the outcome.
  void setApproval(core::Approval approval);

  QString kind() const;
  QString title() const;
  QVariantList lines() const;
  QStringList warnings() const;
  QStringList checks() const;
  QString success() const;
  bool restored() const { return approval_ && approval_->restored; }
  int passed() const { return passed_; }
  Phase phaseValue() const { return phase_; }
  QString phase() const;
  bool locked() const;
  bool canApprove() const { return phase_ == Phase::ready && !restored(); }
  QString failure() const { return failure_; }
  Outcome outcomeValue() const { return outcome_; }
  QString outcome() const;
  QString outcomeText() const { return outcomeText_; }
  QString txHash() const { return txHash_ ? QString::fromStdString(*txHash_) : QString(); }
  // The result under the success line: a transaction id as its first 10 and last 8 characters,
  // any other text whole; empty when there is none.
  QString resultLine() const;
  bool resultIsHash() const;

  // Reveals the checks: all of them pass at once and the review is ready.
  Q_INVOKABLE void scan();
  // Runs the approval's operation; ignored outside the ready phase.
  Q_INVOKABLE void approve();
  // Cancel, the close button and a dismissal: nothing while locked. While confirming, and after an
  // outcome on the chain that was not a plain success, the app model still records the move. A withdrawal by the asker
  // (AppModel::withdrawApproval) closes the review only before Approve was pressed.
  Q_INVOKABLE void close();

 signals:
  void appChanged();
  void approvalChanged();
  void stateChanged();
  // The sheet should go: the app model no longer holds this review.
  void closed();

 private:
  struct Relay;
  void finish(std::optional<std::string> result, std::exception_ptr error);
  void handedOver(const core::HandedOver& handed);
  void handOff();

  QPointer<AppModel> app_;
  QMetaObject::Connection approvalConnection_;
  QMetaObject::Connection withdrawnConnection_;
  std::optional<core::Approval> approval_;
  int passed_ = 0;
  Phase phase_ = Phase::scanning;
  QString failure_;
  Outcome outcome_ = Outcome::none;
  QString outcomeText_;
  std::optional<std::string> txHash_;
  bool handedOff_ = false;
  // What the operation's hand-over reaches this review through, from any thread, while it lives.
  std::shared_ptr<Relay> relay_;
  platform::TaskGroup work_;
};

}  // namespace brisel::app
