#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brisel::core {
struct Approval;
}

namespace brisel::app {

class AppModel;

// A page's one answer to "approve this money move, then do that": it closes the page's own sheets,
// hands the approval to the app model (after a short pause when a sheet was open, so that the sheet
// is gone before the approval sheet comes up) and keeps the follow-up until the approval sheet
// closes. The follow-up runs only when the model carried out this very approval: another page's
// approval closing, or this one dismissed, runs nothing.
//
// One host per page, made by the page and handed to its sheets; a sheet outside every host has none
// and asks nothing. Lives on the main thread.
class ApprovalHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
  // True while one of the page's own sheets is open (the page binds it).
  Q_PROPERTY(bool sheetOpen READ sheetOpen WRITE setSheetOpen NOTIFY sheetOpenChanged)
  Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
  Q_PROPERTY(bool holdsFollowUp READ holdsFollowUp NOTIFY holdsFollowUpChanged)

 public:
  // How long the host waits for a closing sheet before it shows the approval.
  static constexpr std::chrono::milliseconds sheetCloseWait{450};

  explicit ApprovalHost(QObject* parent = nullptr);
  // A wait still running hands its approval over now: leaving the page does not lose the request.
  ~ApprovalHost() override;

  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  bool sheetOpen() const { return sheetOpen_; }
  void setSheetOpen(bool open);
  bool waiting() const { return request_ != nullptr; }
  bool holdsFollowUp() const { return pending_.has_value(); }

  // The request: closes the page's sheets at once, then hands `approval` over on the next turn of
  // the main loop, or once the wait has passed when a sheet was open. Returns at once. A request
  // made while an earlier one still waits replaces it. Without a model nothing happens.
  void ask(core::Approval approval, std::function<void()> then = {});
  // From QML: `approval` holds a core::Approval (made by a view model; see ApprovalVariant.h),
  // `then` is called without arguments. Anything else in `approval` is ignored.
  Q_INVOKABLE void ask(const QVariant& approval, const QJSValue& then = QJSValue());

  // Ends the wait now; the approval is handed over as if the time had passed (a cancelled wait
  // counts as a finished one). Nothing when no wait runs.
  Q_INVOKABLE void finishWait();

 signals:
  // The page closes every sheet of its own.
  void closeSheets();
  void modelChanged();
  void sheetOpenChanged();
  void waitingChanged();
  void holdsFollowUpChanged();

 private:
  struct Request;
  struct Pending {
    std::string uid;  // the approval's uid text
    std::function<void()> then;
  };

  // Hands a request's approval to the model; when the model took it, its follow-up waits here.
  static void handOver(QPointer<AppModel> model, QPointer<ApprovalHost> host, Request& request);
  void approvalChanged();
  void setPending(std::optional<Pending> pending);

  QPointer<AppModel> model_;
  QMetaObject::Connection watch_;
  bool sheetOpen_ = false;
  bool approvalAbsent_ = true;
  QTimer wait_;
  std::unique_ptr<Request> request_;
  std::optional<Pending> pending_;
};

}  // namespace brisel::app
