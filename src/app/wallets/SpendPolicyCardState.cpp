/*
 * Feeds the spending card from the wallet policy and routes a tapped preset either straight to
 * storage or through an owner check first. A reload copies the policy's figures into members, and
 * the QML getters read those copies, so a change shows only after shownChanged. Both paths of a
 * choice end in the same store step, which writes the policy and then the copies. The asking flag
 * spans the wait for the owner's answer and keeps a second choice out.
 */
#include "app/wallets/SpendPolicyCardState.h"

#include "app/shell/ToastCenter.h"
#include "app/wallets/SecurityCardsText.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

SpendPolicyCardState::SpendPolicyCardState(QObject* parent) : QObject(parent) {}
SpendPolicyCardState::~SpendPolicyCardState() = default;

WalletsViewModel* SpendPolicyCardState::wallets() const { return wallets_; }
ToastCenter* SpendPolicyCardState::toasts() const { return toasts_; }

void SpendPolicyCardState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  wallets_ = wallets;
  emit inputsChanged();
  reload();
}

void SpendPolicyCardState::setToasts(ToastCenter* toasts) {
  if (toasts_ == toasts) return;
  toasts_ = toasts;
  emit inputsChanged();
}

QString SpendPolicyCardState::title() const { return QString::fromUtf8(SpendPolicyText::title); }
QString SpendPolicyCardState::capLabel() const { return QString::fromUtf8(SpendPolicyText::capLabel); }
QString SpendPolicyCardState::note() const { return text(SpendPolicyText::note()); }

QVariantList SpendPolicyCardState::lines() const {
  QVariantList out;
  for (const auto& [label, value] : SpendPolicyText::lines(limit_, left_, cap_, aboveMax_))
    out.append(QVariantMap{{"label", text(label)}, {"value", text(value)}});
  return out;
}

// A chip is on only when its preset equals the cap exactly, so a stored cap that matches no preset
// leaves them all off.
QVariantList SpendPolicyCardState::chips() const {
  QVariantList out;
  for (const auto& preset : SpendPolicyText::presets())
    out.append(QVariantMap{{"title", text(SpendPolicyText::dollars(preset))}, {"on", preset == cap_}});
  return out;
}

// Without a wallets object or a policy the previous figures stay, at first the header's defaults
// of 100 and 500, and the signal still goes out.
void SpendPolicyCardState::reload() {
  const auto policy = wallets_ ? wallets_->policy() : std::nullopt;
  if (policy) {
    cap_ = policy->agentCapUSD();
    limit_ = policy->limit()->dailyLimitUSD();
    aboveMax_ = policy->limit()->storedAboveMax();
    left_ = SpendPolicyText::leftToday(limit_, policy->limit()->spentLast24h(wallets_->now()));
  }
  emit shownChanged();
}

// Fetches the policy again because an owner check may have passed since the choice; if it is gone
// by then, nothing is written and no signal is sent.
void SpendPolicyCardState::store(const wallet::Decimal& cap) {
  auto policy = wallets_ ? wallets_->policy() : std::nullopt;
  if (!policy) return;
  policy->setAgentCapUSD(cap);
  cap_ = cap;
  left_ = SpendPolicyText::leftToday(policy->limit()->dailyLimitUSD(),
                                     policy->limit()->spentLast24h(wallets_->now()));
  emit shownChanged();
}

void SpendPolicyCardState::choose(int index) {
  const auto& presets = SpendPolicyText::presets();
  if (index < 0 || index >= static_cast<int>(presets.size()) || asking_) return;
  const auto policy = wallets_ ? wallets_->policy() : std::nullopt;
  if (!policy) return;
  const wallet::Decimal chosen = presets[static_cast<std::size_t>(index)];
  // Judged against the cap stored now, not the figure on the card: a cap lowered elsewhere is raised
  // again only with a check.
  const wallet::Decimal stored = policy->agentCapUSD();
  // With 50 stored and 200 still on the card, choosing 100 is a raise and needs the check.
  if (SpendPolicyText::judge(stored, chosen) != SpendPolicyText::Change::raise) {
    store(chosen);
    return;
  }
  // Set before the call, so that even an immediate answer finds the flag up and clears it last.
  asking_ = true;
  emit shownChanged();
  std::weak_ptr<int> life = life_;
  wallets_->checkOwner(SpendPolicyText::raiseReason(chosen),
                       [this, life, chosen, stored](wallet::OwnerCheck answer) {
                         // The answer may come after this object is destroyed, so this test must
                         // precede any use of members.
                         if (life.expired()) return;
                         asking_ = false;
                         if (answer == wallet::OwnerCheck::passed) {
                           store(chosen);
                           return;
                         }
                         emit shownChanged();
                         if (toasts_)
                           toasts_->show(SpendPolicyText::notConfirmedToast(stored), Toasts::Kind::error);
                       });
}

}  // namespace brisel::app
