/*
 * Turns the payments store's coming week and due payments into values the cards can bind to, and
 * serves the schedule rows' texts and Pay now. One recomputation feeds all the card values: it
 * runs on construction, when another store is set and whenever the store reports a schedule
 * change, and it signals only if a value differs. The row methods keep no state and pass their
 * arguments to the schedule functions declared beside the form. The store, model and wallets are
 * held weakly, so each is checked before use.
 */
#include "app/payments/PayScheduleState.h"

#include "app/appmodel/AppModel.h"
#include "app/payments/PayScheduleForm.h"
#include "app/stores/PayAmount.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/WalletsViewModel.h"

#include <QVariantMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace brisel::app {

namespace PayCards {

// The floor of 1 keeps the divisor above zero and small days small: with a largest day of 0.4 the
// scale is 1, so that bar is 20.8 high rather than the full 52.
double scale(const std::vector<double>& days) {
  const double top = days.empty() ? 0 : *std::max_element(days.begin(), days.end());
  return top <= 1 ? 1 : top;
}

double barHeight(double total, double top, bool shown) {
  // Written as a negated comparison so that a NaN scale, like zero or a negative one, also ends
  // here before the division.
  if (!shown || !(top > 0)) return barMin;
  // With a top of 100, a day of 25 gives 13, while a day of 2 gives 1.04 and is raised to 3 so it
  // stays visible.
  return std::max(total / top * barMax, barMin);
}

std::string dayHelp(double total, std::string_view day) {
  if (!(total > 0)) return "Nothing on " + std::string(day);
  // Cents are asked for only when there are some: 25.5 gets two digits, 25 gets none.
  const int digits = total < 1 || total != std::floor(total) ? 2 : 0;
  return PayFormat::usd(total, digits) + " on " + std::string(day);
}

std::string dueText(int count) {
  if (count == 0) return "Nothing due";
  if (count == 1) return "1 payment due";
  return std::to_string(count) + " payments due";
}

}  // namespace PayCards

namespace PayPage {

// The match is case-sensitive, so "Payees" gives none.
std::optional<std::string> tabFor(std::string_view request) {
  static constexpr std::array<std::string_view, 4> tabs{"schedule", "payees", "transfer", "apis"};
  for (const auto tab : tabs)
    if (tab == request) return std::string(tab);
  return std::nullopt;
}

std::string payeesLabel(int count) { return count <= 0 ? "Payees" : "Payees " + std::to_string(count); }

}  // namespace PayPage

PayScheduleState::PayScheduleState(QObject* parent) : QObject(parent) { refresh(); }

PayScheduleState::~PayScheduleState() = default;

PaymentsStore* PayScheduleState::payments() const { return payments_.data(); }

void PayScheduleState::setPayments(PaymentsStore* payments) {
  if (payments_ == payments) return;
  // The old store must be let go first, or its changes would go on triggering refreshes here. On
  // the first call the connection is still empty and this does nothing.
  QObject::disconnect(watch_);
  payments_ = payments;
  if (payments_)
    watch_ = connect(payments_, &PaymentsStore::scheduleChanged, this, &PayScheduleState::refresh);
  emit sourcesChanged();
  // Replaces the previous store's figures at once, without waiting for a schedule change; with a
  // null store the totals fall back to zero.
  refresh();
}

AppModel* PayScheduleState::model() const { return model_.data(); }

// No card value depends on the model, which only Pay now uses, so nothing is recomputed.
void PayScheduleState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit sourcesChanged();
}

WalletsViewModel* PayScheduleState::wallets() const { return wallets_.data(); }

void PayScheduleState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  wallets_ = wallets;
  emit sourcesChanged();
}

void PayScheduleState::refresh() {
  // Without a store these seven zeros still give seven bars, each at the minimum height.
  std::vector<double> days(7, 0.0);
  bool leavesOut = false;
  int due = 0;
  if (payments_) {
    days = payments_->next7Days();
    leavesOut = payments_->next7LeavesOut();
    for (const auto& p : payments_->schedule())
      if (payments_->isDue(p)) ++due;
  }
  const double top = PayCards::scale(days);
  QVariantList bars;
  for (int i = 0; i < static_cast<int>(days.size()); ++i) {
    std::string letter;
    std::string name = "today";
    if (payments_) {
      const auto& cal = payments_->calendar();
      letter = cal.format(cal.day(i), "EEEEE");
      if (i > 0) name = cal.format(cal.day(i), "EEEE");
    }
    bars.push_back(QVariantMap{{"total", days[i]},
                               {"filled", days[i] > 0},
                               {"height", PayCards::barHeight(days[i], top, true)},
                               {"letter", QString::fromStdString(letter)},
                               {"today", i == 0},
                               {"help", QString::fromStdString(PayCards::dayHelp(days[i], name))}});
  }
  const double week = std::accumulate(days.begin(), days.end(), 0.0);
  const QString total = QString::fromStdString(PayFormat::usd(week, 0));
  // All four values are compared because one can change alone: moving a payment to another day of
  // the week alters the bars but not the total.
  if (bars == bars_ && total == weekTotal_ && leavesOut == leavesOut_ && due == dueCount_) return;
  bars_ = std::move(bars);
  weekTotal_ = total;
  leavesOut_ = leavesOut;
  dueCount_ = due;
  emit cardsChanged();
}

QString PayScheduleState::amountText(double amount, const QString& token) const {
  return QString::fromStdString(scheduleAmountText(amount, token.toStdString()));
}

QString PayScheduleState::detailText(const QString& note, const QString& repeats) const {
  // A repeat name that matches no known value is treated as once.
  core::PayRepeat r = core::PayRepeat::once;
  for (const auto& [value, name] : core::EnumNames<core::PayRepeat>::names)
    if (repeats.toStdString() == name) r = value;
  return QString::fromStdString(scheduleDetailText(note.toStdString(), r));
}

bool PayScheduleState::payable(const QString& addr, double amount) const {
  return schedulePayable(addr.toStdString(), amount);
}

void PayScheduleState::payNow(const QString& paymentID) {
  const auto id = platform::Uuid::parse(paymentID.toStdString());
  // The pointers are dereferenced into references below, so a missing one, like an id that does
  // not parse, ends the call with nothing sent.
  if (!id || !model_ || !wallets_ || !payments_) return;
  payStored(*model_, *wallets_, *payments_, *id);
}

}  // namespace brisel::app
