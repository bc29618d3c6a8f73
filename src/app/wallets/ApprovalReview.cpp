#include "app/wallets/ApprovalReview.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/FailureText.h"
#include "core/text/TextPattern.h"
#include "wallet/WalletError.h"

#include <QTimer>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QStringList list(const std::vector<std::string>& texts) {
  QStringList out;
  for (const auto& text : texts) out.append(q(text));
  return out;
}

// "0x" and hex digits, 11 characters or more in all, or 32 to 90 base58 characters.
bool looksLikeHash(std::string_view text) {
  static const core::TextPattern evm("^0x[0-9a-fA-F]{9,}$");
  static const core::TextPattern base58("^[1-9A-HJ-NP-Za-km-z]{32,90}$");
  return evm.search(text) || base58.search(text);
}

// A value shown shortened first: an address-like run of at least 23 hex or base58 characters.
QString shortAddress(const std::string& value) {
  static const core::TextPattern address("^(0x[0-9a-fA-F]{21,}|[1-9A-HJ-NP-Za-km-z]{23,})$");
  if (!address.search(value)) return {};
  const QString text = q(value);
  return text.left(10) + QStringLiteral("\u2026") + text.right(8);
}

// The hash in "… (0x…)." of a transaction that was included but failed on the chain.
std::optional<std::string> includedHash(std::string_view sentence) {
  static const core::TextPattern included("^The transaction was included but failed on chain \\(([^)]*)\\)");
  const auto match = included.first(sentence);
  if (!match || match->groups.size() < 2 || !match->groups[1]) return std::nullopt;
  return *match->groups[1];
}

}  // namespace

// The review as the operation's hand-over sees it: cut off under the lock when the review goes, so a
// hand-over from a sending thread either reaches a review that still lives or nothing.
struct ApprovalReview::Relay {
  std::mutex lock;
  ApprovalReview* review = nullptr;

  void tell(const core::HandedOver& handed) {
    std::lock_guard guard(lock);
    if (!review) return;
    QMetaObject::invokeMethod(
        review, [review = review, handed] { review->handedOver(handed); }, Qt::QueuedConnection);
  }
};

ApprovalReview::ApprovalReview(QObject* parent)
    : QObject(parent), relay_(std::make_shared<Relay>()) {
  relay_->review = this;
}

// The operation's worker is stopped before it is joined (the group's own destructor does both): an
// operation that waits for the main thread, which has stopped when the window goes, is released as
// cancelled instead of being joined while it waits. A move it handed on goes on without it.
ApprovalReview::~ApprovalReview() {
  std::lock_guard guard(relay_->lock);
  relay_->review = nullptr;
}

void ApprovalReview::setApp(AppModel* app) {
  if (app_ == app) return;
  disconnect(approvalConnection_);
  disconnect(withdrawnConnection_);
  app_ = app;
  if (app_) {
    // Another approval raised while the sheet is up takes its place and is scanned afresh.
    approvalConnection_ = connect(app_, &AppModel::approvalChanged, this, [this] {
      const auto& next = app_->approval();
      if (!next || (approval_ && next->uid == approval_->uid) || phase_ == Phase::signing ||
          phase_ == Phase::confirming)
        return;
      setApproval(*next);
      scan();
    });
    // Withdrawn by whoever asked: closed as Cancel closes it, only while nothing was carried out (a
    // move under way, or one whose outcome shows, stays in front of the user).
    withdrawnConnection_ = connect(app_, &AppModel::approvalWithdrawn, this, [this](const QString& uid) {
      if (!approval_ || uid.toStdString() != approval_->uid.uuidString()) return;
      if (phase_ == Phase::signing || phase_ == Phase::confirming || phase_ == Phase::done) return;
      close();
    });
  }
  emit appChanged();
  if (app_ && app_->approval()) setApproval(*app_->approval());
}

void ApprovalReview::setApproval(core::Approval approval) {
  approval_ = std::move(approval);
  passed_ = 0;
  phase_ = Phase::scanning;
  failure_.clear();
  outcome_ = Outcome::none;
  outcomeText_.clear();
  txHash_.reset();
  handedOff_ = false;
  emit approvalChanged();
  emit stateChanged();
}

QString ApprovalReview::kind() const { return approval_ ? q(approval_->kind) : QString(); }
QString ApprovalReview::title() const { return approval_ ? q(approval_->title) : QString(); }
QString ApprovalReview::success() const { return approval_ ? q(approval_->success) : QString(); }
QStringList ApprovalReview::warnings() const { return approval_ ? list(approval_->warnings) : QStringList(); }
QStringList ApprovalReview::checks() const { return approval_ ? list(approval_->checks) : QStringList(); }

QVariantList ApprovalReview::lines() const {
  QVariantList out;
  if (!approval_) return out;
  // {label, value, short: the short form of an address value or ""}; entries after the second are not shown,
  // and a line without both shows what it has.
  for (const auto& line : approval_->lines) {
    const std::string value = line.size() > 1 ? line[1] : std::string();
    out.append(QVariantMap{{"label", line.size() > 0 ? q(line[0]) : QString()},
                           {"value", q(value)},
                           {"short", shortAddress(value)}});
  }
  return out;
}

QString ApprovalReview::phase() const {
  switch (phase_) {
    case Phase::scanning:
      return QStringLiteral("scanning");
    case Phase::ready:
      return QStringLiteral("ready");
    case Phase::signing:
      return QStringLiteral("signing");
    case Phase::confirming:
      return QStringLiteral("confirming");
    case Phase::done:
      return QStringLiteral("done");
  }
  return {};
}

QString ApprovalReview::outcome() const {
  switch (outcome_) {
    case Outcome::none:
      return {};
    case Outcome::success:
      return QStringLiteral("success");
    case Outcome::pending:
      return QStringLiteral("pending");
    case Outcome::failedOnChain:
      return QStringLiteral("failedOnChain");
  }
  return {};
}

bool ApprovalReview::locked() const {
  return phase_ == Phase::signing || (phase_ == Phase::done && outcome_ == Outcome::success);
}

bool ApprovalReview::resultIsHash() const { return txHash_ && looksLikeHash(*txHash_); }

QString ApprovalReview::resultLine() const {
  if (!txHash_ || txHash_->empty()) return {};
  const QString hash = q(*txHash_);
  if (!resultIsHash()) return hash;
  return hash.left(10) + QStringLiteral("\u2026") + hash.right(8);
}

void ApprovalReview::scan() {
  if (!approval_ || phase_ != Phase::scanning) return;
  passed_ = static_cast<int>(approval_->checks.size());
  phase_ = Phase::ready;
  if (approval_->restored) failure_ = expired;
  emit stateChanged();
}

void ApprovalReview::approve() {
  if (!approval_) return;
  if (approval_->restored) {
    failure_ = expired;
    emit stateChanged();
    return;
  }
  if (phase_ != Phase::ready) return;
  if (!approval_->perform) {
    failure_ = notConnected;
    emit stateChanged();
    return;
  }
  phase_ = Phase::signing;
  failure_.clear();
  emit stateChanged();
  work_.spawn([this, perform = approval_->perform, relay = relay_](std::stop_token) {
    std::optional<std::string> result;
    std::exception_ptr error;
    try {
      const core::HandOverScope heard([relay](const core::HandedOver& handed) { relay->tell(handed); });
      result = (*perform)();
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this, [this, result, error] { finish(result, error); }, Qt::QueuedConnection);
  });
}

void ApprovalReview::handedOver(const core::HandedOver& handed) {
  // Only while the operation runs: its own end, which may come first, says more.
  if (phase_ != Phase::signing && phase_ != Phase::confirming) return;
  phase_ = Phase::confirming;
  outcome_ = Outcome::pending;
  txHash_ = handed.hash;
  outcomeText_ = q(wallet::WalletError::pending(handed.hash, handed.explorer).description());
  emit stateChanged();
}

void ApprovalReview::finish(std::optional<std::string> result, std::exception_ptr error) {
  if (!error) {
    txHash_ = result.value_or("");
    phase_ = Phase::done;
    outcome_ = Outcome::success;
    emit stateChanged();
    QTimer::singleShot(handOffDelay, this, &ApprovalReview::handOff);
    return;
  }
  // Whether the move was on the network already: then nothing that ended its wait makes it unsent.
  const bool handed = phase_ == Phase::confirming;
  std::string sentence;
  Outcome ended = Outcome::none;
  std::optional<std::string> hash;
  try {
    std::rethrow_exception(error);
  } catch (const wallet::WalletError& e) {
    sentence = e.description();
    if (e.kind() == wallet::WalletError::Kind::pending) {
      // Broadcast, and not confirmed yet: approving again could send it twice.
      hash = e.payload();
      ended = Outcome::pending;
    } else if (auto included = includedHash(sentence)) {
      hash = *included;
      ended = Outcome::failedOnChain;
    }
  } catch (const std::exception& e) {
    sentence = failureText(e, "wallet");
  } catch (...) {
    sentence = "Something went wrong.";
  }
  if (ended != Outcome::none) {
    phase_ = Phase::done;
    outcome_ = ended;
    txHash_ = hash;
    outcomeText_ = q(sentence);
  } else if (handed) {
    // Its outcome is for the books to settle, and approving again could send it twice: the sheet
    // keeps saying that it was sent and is confirming.
    phase_ = Phase::done;
  } else {
    phase_ = Phase::ready;
    failure_ = sentence.empty() ? QStringLiteral("Something went wrong.") : q(sentence);
  }
  emit stateChanged();
}

void ApprovalReview::handOff() {
  if (handedOff_ || !approval_) return;
  handedOff_ = true;
  const core::Approval approval = *approval_;
  const std::optional<std::string> hash = txHash_;
  if (app_) app_->approved(approval, hash);
  emit closed();
}

void ApprovalReview::close() {
  if (locked()) return;
  if (phase_ == Phase::confirming || (phase_ == Phase::done && outcome_ == Outcome::pending)) {
    // The move is out and booked under its hash: its buttons go and the thread says so.
    handOff();
    return;
  }
  if (app_ && app_->approval() && approval_ && app_->approval()->uid == approval_->uid)
    app_->setApproval(std::nullopt);
  emit closed();
}

}  // namespace brisel::app
