/*
 * Ties one deposit address to the activity tracker and turns what the tracker holds for it into
 * the texts of a sheet. The getters look up the swap and its state anew on each call, so the
 * tracker's signals are simply passed on as changed() and the bound properties are read again. The
 * tracker and the toasts are held by QPointer, which turns null when the object is destroyed;
 * lookups then find nothing and the texts fall back. primary() changes the tracker first, then
 * closes the sheet, then shows the toast.
 */
#include "app/swap/IntentsStatusState.h"

#include "app/shell/ToastCenter.h"
#include "app/swap/IntentsActivity.h"
#include "app/swap/IntentsFmt.h"
#include "app/swap/IntentsTimeline.h"
#include "wallet/intents/Drovo.h"

#include <QDateTime>
#include <QLocale>

namespace brisel::app {

namespace {
QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

IntentsStatusState::IntentsStatusState(QObject* parent) : QObject(parent) {}

void IntentsStatusState::setActivity(IntentsActivity* activity) {
  if (activity == activity_) return;
  // Drops every connection from the old tracker to this object; otherwise its signals would go on
  // raising changed() after the switch.
  if (activity_) disconnect(activity_, nullptr, this, nullptr);
  activity_ = activity;
  if (activity_) {
    for (auto signal :
         {&IntentsActivity::statesChanged, &IntentsActivity::errorsChanged, &IntentsActivity::swapsChanged})
      connect(activity_, signal, this, &IntentsStatusState::changed);
  }
  follow();
  emit changed();
}

void IntentsStatusState::setToasts(ToastCenter* toasts) {
  if (toasts == toasts_) return;
  toasts_ = toasts;
  emit changed();
}

void IntentsStatusState::setDepositAddress(std::string address) {
  if (address == address_) return;
  address_ = std::move(address);
  follow();
  emit changed();
}

void IntentsStatusState::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  follow();
  emit changed();
}

// The setters of the tracker, the address and the active flag each call this, so the three can be
// set in any order and tracking starts once the last is in place. Turning inactive stops nothing
// here.
void IntentsStatusState::follow() {
  // A swap opened from anywhere is followed while its sheet shows; one already followed stays as it is.
  if (active_ && activity_ && !address_.empty()) activity_->track(address_);
}

std::optional<wallet::TrackedSwap> IntentsStatusState::swap() const {
  return activity_ ? activity_->swap(address_) : std::nullopt;
}

std::optional<wallet::IntentsSwapState> IntentsStatusState::state() const {
  return activity_ ? activity_->state(address_) : std::nullopt;
}

// Without a tracker or a record both lookups are empty and this gives pendingDeposit, so pending()
// is then true as well.
wallet::IntentsStatus IntentsStatusState::status() const { return IntentsTimeline::status(swap(), state()); }

std::vector<std::pair<std::string, std::string>> IntentsStatusState::lines(
    const std::optional<wallet::IntentsSwapState>& state) const {
  std::vector<std::pair<std::string, std::string>> out;
  if (const auto swap = this->swap()) {
    out.emplace_back("You sent", swap->from);
    const bool delivered = state && state->status == wallet::IntentsStatus::success;
    std::string got = swap->to;
    // The record's text holds the amount expected at the start. Once an answer brings an amount it
    // replaces that text, but the symbol is still taken from the record: "about 12.5 USDC"
    // supplies USDC. If no symbol can be read, the amount stands alone before the place name.
    if (state && state->amountOutFormatted) {
      got = IntentsFmt::amount(*state->amountOutFormatted, IntentsFmt::trackedSymbol(swap->to)) + " on " +
            swap->toPlaceName;
    }
    out.emplace_back(delivered ? "You got" : "You get", got);
  }
  out.emplace_back("Route", "VESK Intents (Drovo)");
  out.emplace_back("Deposit address", IntentsTimeline::shortHash(address_));
  if (state && state->updatedAt) {
    // The time is cut to whole seconds, then shown in the user's time zone and in the short form
    // of the default locale.
    const auto when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(state->updatedAt->unixSeconds()));
    out.emplace_back("Updated",
                     QLocale().toString(when.toLocalTime().time(), QLocale::ShortFormat).toStdString());
  }
  return out;
}

QString IntentsStatusState::titleText() const { return qtext(status().headline()); }

QString IntentsStatusState::subtitleText() const {
  const auto swap = this->swap();
  return swap ? QString::fromStdString(swap->from + " to " + swap->toPlaceName) : QString();
}

QVariantMap IntentsStatusState::timeline() const {
  const auto swap = this->swap();
  // With no record the swap counts as sent from the wallet, not as an external one.
  return IntentsTimeline::variant(swap, state(), swap ? swap->external : false);
}

QVariantList IntentsStatusState::lineList() const {
  QVariantList out;
  for (const auto& [label, value] : lines(state()))
    out.push_back(QVariantList{QString::fromStdString(label), QString::fromStdString(value)});
  return out;
}

QString IntentsStatusState::errorText() const {
  const auto error = activity_ ? activity_->error(address_) : std::nullopt;
  return error ? QString::fromStdString(*error) : QString();
}

QString IntentsStatusState::explorerText() const {
  const auto url = wallet::Drovo::explorer(address_);
  return url ? QString::fromStdString(*url) : QString();
}

bool IntentsStatusState::pending() const { return status() == wallet::IntentsStatus::pendingDeposit; }

QString IntentsStatusState::primaryText() const {
  return status().isFinal() ? QStringLiteral("Remove from list") : QStringLiteral("Hide from list");
}

QString IntentsStatusState::secondaryText() const {
  return pending() ? QStringLiteral("Keep waiting") : QStringLiteral("Done");
}

void IntentsStatusState::primary() {
  if (!activity_) return;
  // Read before the tracker is changed, because status() looks the swap up there and could fall
  // back to pendingDeposit once the entry is gone. The button's action and the toast must both
  // follow the status the swap had at the press.
  const auto status = this->status();
  const std::string address = address_;
  const char* toast = nullptr;
  if (status.isFinal()) {
    activity_->remove(address);
    toast = removedToast;
  } else {
    activity_->hide(address);
    toast = status == wallet::IntentsStatus::pendingDeposit ? hiddenWaitingToast : hiddenGoingToast;
  }
  dismiss();
  if (toasts_) toasts_->show(std::string(toast));
}

void IntentsStatusState::dismiss() {
  // Clears the focus only while it is still on this swap, so closing this sheet doesn't take the
  // focus from another one. dismissed() goes out either way.
  if (activity_ && activity_->focus() == address_) activity_->setFocus(std::nullopt);
  emit dismissed();
}

}  // namespace brisel::app
