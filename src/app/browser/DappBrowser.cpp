#include "app/browser/DappBrowser.h"

#include "app/appmodel/AppModel.h"

#include <QCoreApplication>
#include <QTimer>

namespace brisel::app {

// What the routers hold (weakly): it forwards to the browser while the browser lives.
class DappBrowser::Presenter final : public wallet::DappPresenter {
 public:
  explicit Presenter(DappBrowser* browser) : browser_(browser) {}
  void present(core::Approval approval, std::function<void()> closed) override {
    if (browser_) browser_->present(std::move(approval), std::move(closed));
  }
  void notice(const std::string& text) override {
    if (browser_) browser_->notice(text);
  }
  void drop() { browser_ = nullptr; }

 private:
  DappBrowser* browser_;
};

// One approval on its way through the app's single slot: it waits for the slot to be free (until
// its deadline, while its session stays open on the same site), takes it, and waits until it has
// left it. A page that moves to another site takes its request with it: one still waiting is never
// shown, and one under review is withdrawn (its review closes unless it was already approved).
// Wakes on the slot's and the session's changes instead of polling. Deletes itself when done;
// `closed` is called then, or dropped with it when the browser goes first (the router counts that
// as declined).
class DappBrowser::Wait final : public QObject {
 public:
  Wait(DappBrowser* browser, AppModel* model, core::Approval approval, std::function<void()> closed,
       std::chrono::milliseconds limit)
      : QObject(browser),
        browser_(browser),
        model_(model),
        entry_(browser->session()),
        site_(entry_ ? entry_->origin() : std::nullopt),
        approval_(std::move(approval)),
        closed_(std::move(closed)) {
    connect(model_, &AppModel::approvalChanged, this, &Wait::look);
    connect(model_, &QObject::destroyed, this, &Wait::finish);
    connect(browser_, &DappBrowser::sessionChanged, this, &Wait::look);
    if (entry_) connect(entry_, &DappBrowserSession::urlChanged, this, &Wait::look);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &Wait::look);
    deadline_.start(limit);
  }

  void look() {
    if (!model_) return finish();
    const bool sameSession = entry_ && browser_->session() == entry_;
    const bool moved = sameSession && entry_->origin() != site_;
    if (!placed_) {
      if (!sameSession || moved) return finish();
      if (model_->approval()) {
        if (!deadline_.isActive()) finish();
        return;
      }
      placed_ = true;
      deadline_.stop();
      uid_ = approval_.uid;  // before: the slot's change signal comes while it is being set
      model_->setApproval(std::move(approval_));
      if (!model_ || !model_->approval() || model_->approval()->uid != uid_) finish();
      return;
    }
    if (!model_->approval() || model_->approval()->uid != uid_) return finish();
    // Its review closes now, and the slot's change then ends this wait.
    if (moved) model_->withdrawApproval(uid_);
  }

 private:
  void finish() {
    if (done_) return;
    done_ = true;
    disconnect();
    deadline_.stop();
    auto closed = std::move(closed_);
    deleteLater();
    if (closed) closed();
  }

  DappBrowser* browser_;
  QPointer<AppModel> model_;
  QPointer<DappBrowserSession> entry_;
  std::optional<wallet::DappOrigin> site_;  // the page's site when it asked
  core::Approval approval_;
  std::function<void()> closed_;
  QTimer deadline_;
  bool placed_ = false;
  bool done_ = false;
  platform::Uuid uid_;
};

DappBrowser::DappBrowser(Parts parts, QObject* parent)
    : QObject(parent),
      main_(parts.main),
      service_(std::move(parts.service)),
      sites_(parts.sites),
      toasts_(parts.toasts),
      model_(parts.model),
      moved_(std::move(parts.moved)),
      knownHosts_(browser::knownHosts(moved_)),
      slotWait_(parts.slotWait),
      activity_(parts.activity),
      presenter_(std::make_shared<Presenter>(this)) {
  if (!parts.engine) {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
    parts.engine = browser::EngineProcess::current(std::move(arguments));
  }
  if (const auto block = browser::engineBlock(*parts.engine)) engineBlock_ = QString::fromStdString(*block);
}

DappBrowser::~DappBrowser() {
  presenter_->drop();
  if (session_) session_->close();
  session_.reset();
}

void DappBrowser::setModel(AppModel* model) { model_ = model; }

bool DappBrowser::open(const QString& url) {
  if (!available()) return false;
  const auto address = browser::normalize(url.toStdString());
  wallet::WalletService* service = address ? service_() : nullptr;
  if (!service) return false;
  if (session_) session_->close();
  // The old session goes after the new one is in place, so a wait for the slot sees the change.
  auto old = std::move(session_);
  session_ =
      std::make_unique<DappBrowserSession>(DappBrowserSession::Parts{.main = main_,
                                                                     .service = *service,
                                                                     .sites = *sites_,
                                                                     .presenter = presenter_,
                                                                     .knownHosts = knownHosts_,
                                                                     .toasts = model_ ? &toasts_ : nullptr,
                                                                     .activity = activity_},
                                           *address);
  emit sessionChanged();
  old.reset();
  if (model_) model_->open(core::Route::explore, std::nullopt);
  return true;
}

void DappBrowser::close() {
  if (!session_) return;
  session_->close();
  auto old = std::move(session_);
  emit sessionChanged();
}

std::optional<std::string> DappBrowser::directoryName(const std::string& host) const {
  return browser::directoryName(host, moved_);
}

void DappBrowser::present(core::Approval approval, std::function<void()> closed) {
  if (!model_ || !session_) return closed();
  auto* wait = new Wait(this, model_, std::move(approval), std::move(closed), slotWait_);
  wait->look();
}

void DappBrowser::notice(const std::string& text) {
  if (model_) toasts_.show(text);
}

}  // namespace brisel::app
