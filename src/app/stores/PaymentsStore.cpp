/*
 * Keeps the payees and scheduled payments, saves both as one record, and feeds them to two list
 * models, the seven-day sums and the calendar. Changes to payees_ or schedule_ after loading emit
 * a signal that rebuilds the matching list, so a change without it would leave stale rows.
 * Payments and wallet sends are tied by the text from paysOf, which names one payment on one date.
 * That text shows that a date is being sent, and lets settleSent move the schedule on once the
 * send is logged and no longer pending.
 */
#include "app/stores/PaymentsStore.h"

#include "app/kit/MoneyFmt.h"
#include "app/kit/RecordListModel.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/PayAmount.h"
#include "app/wallets/ChainRules.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/Units.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brisel::app {
namespace {

using platform::Date;

constexpr int kSumDecimals = 18;

std::optional<platform::Uuid> parseID(const QString& text) {
  return platform::Uuid::parse(text.toStdString());
}

// Case folding reaches beyond ASCII, so É equals é; both texts are read as UTF-8.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toCaseFolded();
  };
  return lower(a) == lower(b);
}

// Sums dollar amounts digit by digit, so that 0.1 + 0.2 is 0.3.
class DecimalSum {
 public:
  void add(double amount) {
    // An infinite or NaN amount would print as a word instead of digits, and zero adds nothing.
    if (!std::isfinite(amount) || amount == 0) return;
    char buf[512];
    // The shortest text that reads back as the same double leaves out the binary tail. 0.1 and 0.2
    // become 10^17 and 2 * 10^17 base units, and their sum of 3 * 10^17 prints as 0.3.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::fixed);
    std::string text(buf, r.ptr);
    const auto dot = text.find('.');
    // An amount such as 1e-20 has more fraction digits than the base units hold, so it is printed
    // again, rounded to 18.
    if (r.ec != std::errc() || (dot != std::string::npos && text.size() - dot - 1 > kSumDecimals)) {
      r = std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::fixed, kSumDecimals);
      text.assign(buf, r.ptr);
    }
    try {
      (amount < 0 ? minus_ : plus_) += wallet::Units::parse(text, kSumDecimals);
    } catch (...) {
      // Beyond 128 bits of base units: not an amount anyone schedules.
    }
  }
  double value() const {
    // Both totals are unsigned, so the smaller is taken from the larger and the sign is put back
    // at the end.
    const bool negative = minus_ > plus_;
    const auto text = wallet::Units::format(negative ? minus_ - plus_ : plus_ - minus_, kSumDecimals);
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return negative ? -out : out;
  }

 private:
  wallet::UInt128 plus_ = 0;
  wallet::UInt128 minus_ = 0;
};

}  // namespace

PaymentsStore::PaymentsStore(LocalJSON& files, CalendarData calendar, WalletsViewModel* wallets,
                             QObject* parent)
    : QObject(parent),
      files_(files),
      cal_(std::move(calendar)),
      wallets_(wallets),
      upcomingList_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"paymentID", "payee", "addr", "amount", "token", "note", "next", "repeats",
                                  "paused", "payeeID", "exact", "lastPaid", "whenText"})),
      payeeList_(
          std::make_unique<RecordListModel>(std::vector<QByteArray>{"payeeID", "name", "addr", "holdText"})) {
  connect(this, &PaymentsStore::scheduleChanged, this, &PaymentsStore::refreshUpcomingList);
  connect(this, &PaymentsStore::payeesChanged, this, &PaymentsStore::refreshPayeeList);
  // The hold texts read the wallets' saved addresses, which a payee's save reloads after the payees
  // changed.
  if (wallets_)
    connect(wallets_, &WalletsViewModel::whitelistChanged, this, &PaymentsStore::refreshPayeeList);
  if (auto saved = files_.load<core::SavedPayments>(fileName)) {
    payees_ = std::move(saved->payees);
    schedule_ = std::move(saved->schedule);
    // A payment written before payees were linked follows the first payee of exactly its name and
    // address; the link is written with the next save.
    for (auto& p : schedule_) {
      if (p.payeeID) continue;
      // This match is case-sensitive, unlike the lookup of a payee by name. A payment that finds
      // no match stays unlinked and is tried again at the next load.
      const auto match = std::find_if(payees_.begin(), payees_.end(),
                                      [&](const Payee& e) { return e.name == p.payee && e.addr == p.addr; });
      if (match != payees_.end()) p.payeeID = match->id;
    }
  }
  // Loading fills the members without a signal, so both lists are built by hand here.
  refreshUpcomingList();
  refreshPayeeList();
  if (wallets_) {
    connect(wallets_, &WalletsViewModel::sendsSettled, this, &PaymentsStore::settleSent);
    // The direct call picks up sends that settled before this store was there to hear the signal.
    // It needs the schedule loaded above.
    settleSent();
  }
}

PaymentsStore::~PaymentsStore() = default;

// The key joins the id and the due date in whole seconds, ending for example in @1700000000. When
// next moves on the key changes, so a send counts for the date it was made for and no other. A new
// format would no longer match sends recorded under the old one.
std::string PaymentsStore::paysOf(const ScheduledPayment& payment) {
  char buf[32];
  const auto seconds = static_cast<long long>(std::floor(payment.next.unixSeconds()));
  const auto r = std::to_chars(buf, buf + sizeof buf, seconds);
  return "payment:" + payment.id.uuidString() + "@" + std::string(buf, r.ptr);
}

// Acts only while the payment still stands on the date that pays names. If it has moved on or is
// gone, nothing happens, so a second report of the same send cannot skip a period.
void PaymentsStore::markPaid(const platform::Uuid& id, const std::string& pays) {
  const auto stored = payment(id);
  if (stored && paysOf(*stored) == pays) markPaid(id);
}

bool PaymentsStore::sending(const ScheduledPayment& payment) const {
  if (!wallets_) return false;
  const std::string pays = paysOf(payment);
  const auto pending = wallets_->source().pendingSends();
  return std::any_of(pending.begin(), pending.end(),
                     [&](const wallet::PendingSends::Entry& e) { return e.pays == pays; });
}

// A past date whose send is still pending does not count as due, so it does not come up a second
// time while the send is out.
bool PaymentsStore::isDue(const ScheduledPayment& payment) const {
  return !payment.paused && payment.next < cal_.now() && !sending(payment);
}

void PaymentsStore::settleSent() {
  if (!wallets_) return;
  const auto log = wallets_->source().sendLog();
  const auto pending = wallets_->source().pendingSends();
  // A send can be logged and still be pending, so the log entry alone does not settle a date.
  const auto paid = [&](const std::string& pays) {
    const bool logged =
        std::any_of(log.begin(), log.end(), [&](const wallet::SendLog::Entry& e) { return e.pays == pays; });
    return logged && std::none_of(pending.begin(), pending.end(),
                                  [&](const wallet::PendingSends::Entry& e) { return e.pays == pays; });
  };
  // A repeating payment moves on by one period, once for each date a send paid (the log holds at most
  // its capacity of them).
  for (bool again = true; again && log.size() > 0;) {
    again = false;
    for (const auto& p : schedule_) {
      if (!paid(paysOf(p))) continue;
      // markPaid may erase from schedule_, which would leave this loop's iterators invalid; hence
      // the break and a fresh pass. Each step also changes or removes the payment's key, and the
      // passes end when no key left is paid.
      markPaid(p.id);
      again = true;
      break;
    }
  }
}

QObject* PaymentsStore::upcomingList() const { return upcomingList_.get(); }
QObject* PaymentsStore::payeeList() const { return payeeList_.get(); }

std::vector<PaymentsStore::ScheduledPayment> PaymentsStore::upcoming() const {
  auto out = schedule_;
  // The sort works on a copy, so schedule_ keeps its stored order, and payments of the same date
  // keep that order among themselves.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.next < b.next; });
  return out;
}

namespace {

QVariant dateValue(const std::optional<Date>& date) {
  if (!date) return {};
  // Rounding, not cutting, keeps a product that falls just under a whole millisecond from losing
  // one.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date->unixSeconds() * 1000)));
}

QVariant textValue(const std::optional<std::string>& text) {
  return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

}  // namespace

void PaymentsStore::refreshUpcomingList() {
  std::vector<RecordListModel::Row> rows;
  // One WhenDays serves all rows, so they are judged against the same moment and share the
  // formatted day texts.
  auto days = whenDays();
  // The repeats text is looked up by the enum's number, so the name table must stay in the enum's
  // order.
  for (const auto& p : upcoming()) {
    const QString id = QString::fromStdString(p.id.uuidString());
    rows.push_back(
        {id,
         {{"paymentID", id},
          {"payee", QString::fromStdString(p.payee)},
          {"addr", QString::fromStdString(p.addr)},
          {"amount", p.amount},
          {"token", QString::fromStdString(p.token)},
          {"note", QString::fromStdString(p.note)},
          {"next", dateValue(p.next)},
          {"repeats",
           QString::fromUtf8(core::EnumNames<PayRepeat>::names[static_cast<int>(p.repeats)].second.data())},
          {"paused", p.paused},
          {"payeeID", p.payeeID ? QVariant(QString::fromStdString(p.payeeID->uuidString())) : QVariant()},
          {"exact", textValue(p.exact)},
          {"lastPaid", dateValue(p.lastPaid)},
          {"whenText", QString::fromStdString(whenText(p, days))}}});
  }
  upcomingList_->setRows(std::move(rows));
}

void PaymentsStore::refreshPayeeList() {
  std::vector<RecordListModel::Row> rows;
  for (const auto& p : payees_) {
    const QString id = QString::fromStdString(p.id.uuidString());
    rows.push_back({id,
                    {{"payeeID", id},
                     {"name", QString::fromStdString(p.name)},
                     {"addr", QString::fromStdString(p.addr)},
                     {"holdText", QString::fromStdString(holdText(p).value_or(""))}}});
  }
  payeeList_->setRows(std::move(rows));
}

// Changes memory and announces it, but does not write; write() must follow for the change to reach
// the disk. setSchedule works the same way.
void PaymentsStore::setPayees(std::vector<Payee> payees) {
  if (payees == payees_) return;
  payees_ = std::move(payees);
  emit payeesChanged();
}

void PaymentsStore::setSchedule(std::vector<ScheduledPayment> schedule) {
  if (schedule == schedule_) return;
  schedule_ = std::move(schedule);
  emit scheduleChanged();
}

bool PaymentsStore::write() { return write(payees_, schedule_); }

// Takes the lists as arguments so that a change can reach the disk before the members take it on.
// Both go into one record, so saving a payee writes the schedule as well.
bool PaymentsStore::write(const std::vector<Payee>& payees, const std::vector<ScheduledPayment>& schedule) {
  // A root without a data folder keeps its records in memory only, as written.
  return files_.save(core::SavedPayments{payees, schedule}, fileName) || !files_.dir();
}

// Replaces the payment of the same id in its place or adds it at the end. Memory changes first, so
// the new schedule holds for this run even when the write fails.
void PaymentsStore::save(const ScheduledPayment& payment) {
  auto it =
      std::find_if(schedule_.begin(), schedule_.end(), [&](const auto& p) { return p.id == payment.id; });
  if (it != schedule_.end())
    *it = payment;
  else
    schedule_.push_back(payment);
  emit scheduleChanged();
  write();
}

bool PaymentsStore::save(const Payee& payee) {
  // A payee that cannot be written leaves the payees and the schedule as stored (the save toast says
  // why), and the address book untouched.
  auto payees = payees_;
  auto schedule = schedule_;
  auto it = std::find_if(payees.begin(), payees.end(), [&](const auto& p) { return p.id == payee.id; });
  if (it != payees.end())
    *it = payee;
  else
    payees.push_back(payee);
  // Linked payments carry their own copy of the payee's name and address. The flag notes whether
  // one really changed, so an edit that alters neither does not rebuild the upcoming list.
  bool followed = false;
  for (auto& p : schedule) {
    if (p.payeeID != payee.id) continue;
    if (p.payee != payee.name || p.addr != payee.addr) followed = true;
    p.payee = payee.name;
    p.addr = payee.addr;
  }
  if (!write(payees, schedule)) return false;
  // The members must be replaced before the signals go out, because the list rebuilds read them.
  payees_ = std::move(payees);
  schedule_ = std::move(schedule);
  emit payeesChanged();
  if (followed) emit scheduleChanged();
  // The address book takes the payee's name as the address's label; the wallet lists are rebuilt.
  if (const auto kind = app::kind(payee.addr); kind && wallets_)
    wallets_->addAddress(payee.name, payee.addr, *kind);
  return true;
}

// The result tells whether the id was found, not whether the write succeeded; removePayment
// answers the same way.
bool PaymentsStore::togglePause(const platform::Uuid& id) {
  auto it = std::find_if(schedule_.begin(), schedule_.end(), [&](const auto& p) { return p.id == id; });
  const bool found = it != schedule_.end();
  if (found) {
    it->paused = !it->paused;
    emit scheduleChanged();
  }
  write();
  return found;
}

bool PaymentsStore::removePayment(const platform::Uuid& id) {
  const bool found = std::erase_if(schedule_, [&](const auto& p) { return p.id == id; }) > 0;
  if (found) emit scheduleChanged();
  write();
  return found;
}

// Payments linked to the payee stay scheduled with their own name and address; looking up their
// payeeID then finds no payee.
bool PaymentsStore::removePayee(const platform::Uuid& id) {
  auto payees = payees_;
  if (std::erase_if(payees, [&](const auto& p) { return p.id == id; }) == 0) return false;
  // A removal that cannot be written keeps the payee, as stored.
  if (!write(payees, schedule_)) return false;
  payees_ = std::move(payees);
  emit payeesChanged();
  return true;
}

// The next date is counted from the old one, not from today: a weekly payment due on the 1st and
// paid on the 20th moves to the 8th and is due again. An unknown id changes nothing.
void PaymentsStore::markPaid(const platform::Uuid& id) {
  auto it = std::find_if(schedule_.begin(), schedule_.end(), [&](const auto& p) { return p.id == id; });
  if (it == schedule_.end()) return;
  switch (it->repeats) {
    case PayRepeat::once:
      schedule_.erase(it);
      break;
    case PayRepeat::weekly:
      it->lastPaid = cal_.now();
      // Calendar days come first; 7 * 86400 plain seconds are the fallback when the calendar gives
      // no date.
      it->next = cal_.addingDays(it->next, 7).value_or(it->next.adding(7 * 86400.0));
      break;
    case PayRepeat::monthly:
      it->lastPaid = cal_.now();
      // Without a calendar month the step falls back to 30 calendar days, and then to the same
      // span in seconds.
      it->next = cal_.addingMonths(it->next, 1)
                     .value_or(cal_.addingDays(it->next, 30).value_or(it->next.adding(30 * 86400.0)));
      break;
  }
  emit scheduleChanged();
  write();
}

// Names need not be unique: the first match in stored order wins.
std::optional<PaymentsStore::Payee> PaymentsStore::payee(std::string_view named) const {
  for (const auto& p : payees_)
    if (equalsIgnoringCase(p.name, named)) return p;
  return std::nullopt;
}

std::optional<PaymentsStore::Payee> PaymentsStore::payee(const std::optional<platform::Uuid>& id) const {
  if (!id) return std::nullopt;
  for (const auto& p : payees_)
    if (p.id == *id) return p;
  return std::nullopt;
}

std::optional<PaymentsStore::ScheduledPayment> PaymentsStore::payment(const platform::Uuid& id) const {
  for (const auto& p : schedule_)
    if (p.id == id) return p;
  return std::nullopt;
}

std::optional<std::string> PaymentsStore::holdText(const Payee& payee) const {
  if (!wallets_) return std::nullopt;
  const auto saved = wallets_->saved(payee.addr);
  // A hold shows just for a saved address with no payments yet and a known save time.
  if (!saved || saved->payments != 0 || !saved->added) return std::nullopt;
  const double passed = cal_.now().secondsSince(*saved->added);
  if (passed >= SavedAddress::kHoldSeconds) return std::nullopt;
  // A save time ahead of the clock (a clock set back) still shows the full day at most.
  const double left = std::min(SavedAddress::kHoldSeconds, SavedAddress::kHoldSeconds - passed);
  // Rounding up keeps the text from naming too short a wait: 5400 seconds left read as 2 h.
  const int hours = std::max(1, static_cast<int>(std::ceil(left / 3600.0)));
  return "Usable in Send in " + std::to_string(hours) + " h";
}

PaymentsStore::WhenDays PaymentsStore::whenDays() const { return {cal_.now(), cal_.day(1), cal_.day(2), {}}; }

std::string PaymentsStore::whenText(const ScheduledPayment& payment) const {
  auto days = whenDays();
  return whenText(payment, days);
}

// The order of the checks matters. A paused payment reads as paused even when its date is past,
// and a past date must be caught before the check for today, which it would also pass.
std::string PaymentsStore::whenText(const ScheduledPayment& payment, WhenDays& days) const {
  if (payment.paused) return "Paused";
  // A date whose send is out is no longer due, while it may still land.
  if (payment.next < days.now) return sending(payment) ? "Confirming" : "Due";
  if (payment.next < days.tomorrow) return "Today";
  if (payment.next < days.dayAfter) return "Tomorrow";
  // Many payments fall on the same days: each day is formatted once.
  const auto day = cal_.startOfDay(payment.next);
  auto [at, fresh] = days.texts.try_emplace(day.unixSeconds());
  if (fresh) at->second = cal_.format(day, "MMM d");
  return at->second;
}

std::vector<Date> PaymentsStore::occurrences(const ScheduledPayment& payment, Date from, Date to) const {
  if (payment.paused) return {};
  const int days = payment.repeats == PayRepeat::weekly ? 7 : 0;
  const int months = payment.repeats == PayRepeat::monthly ? 1 : 0;
  // A one-time payment passes a step of zero days and zero months. Starting from the day's start
  // means that the time of day does not decide which day a payment falls on.
  return cal_.series(cal_.startOfDay(payment.next), days, months, from, to, maxOccurrences);
}

std::vector<double> PaymentsStore::next7Days() const {
  const auto now = cal_.now();
  std::vector<Date> starts;
  // Eight day starts bound seven days: starts[i + 1] closes day i.
  for (int i = 0; i <= 7; ++i) starts.push_back(cal_.day(i));
  std::vector<double> out;
  for (int i = 0; i < 7; ++i) {
    DecimalSum sum;
    for (const auto& p : schedule_) {
      if (!PaymentsData::isUSD(p.token)) continue;
      const bool falls = !occurrences(p, starts[i], starts[i + 1]).empty();
      // An overdue payment that is not paused is added to today's sum. One that was due earlier
      // today can meet both conditions but is added once.
      if (falls || (i == 0 && !p.paused && p.next < now)) sum.add(p.amount);
    }
    out.push_back(sum.value());
  }
  return out;
}

// Applies the rule of next7Days to the other tokens, and so tells whether an overdue or coming
// payment is missing from those dollar sums.
bool PaymentsStore::next7LeavesOut() const {
  const auto now = cal_.now();
  const auto from = cal_.day(0);
  const auto to = cal_.day(7);
  for (const auto& p : schedule_) {
    if (PaymentsData::isUSD(p.token)) continue;
    if ((!p.paused && p.next < now) || !occurrences(p, from, to).empty()) return true;
  }
  return false;
}

std::string PaymentsStore::amountText(double amount) {
  // 25 gives 25, 1200.5 gives 1,200.50 and 0.5 gives 0.50. The dollar sign is taken out below
  // because calendarItems puts the token after the amount.
  const int digits = amount < 1 ? 2 : (amount == std::floor(amount) ? 0 : 2);
  auto text = MoneyFmt::usd(amount, digits);
  text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
  return text;
}

std::vector<CalItem> PaymentsStore::calendarItems() const {
  const auto today = cal_.day(0);
  // The window opens 31 days back, so that payments recently missed still have a place in the
  // calendar.
  const auto from = cal_.addingDays(today, -31).value_or(today.adding(-31 * 86400.0));
  const auto to = cal_.day(366);
  std::vector<CalItem> out;
  // Ids count down from -2 across all payments of one call. They depend on the order and number of
  // dates, so the same date can get another id next time; don't keep them as lasting keys.
  std::int64_t id = -2;
  for (const auto& p : schedule_) {
    const auto days = occurrences(p, from, to);
    if (days.empty()) continue;
    const std::string title = "Pay " + p.payee + " " + amountText(p.amount) + " " + p.token;
    for (const auto& d : days) {
      CalItem item;
      item.id = id--;
      item.t = title;
      item.date = d;
      item.dur = 30;
      item.status = CalStatus::todo;
      item.event = true;
      item.to = "payments";
      item.hex = paymentColor;
      out.push_back(std::move(item));
    }
  }
  return out;
}

QVariantList PaymentsStore::next7DaysList() const {
  QVariantList out;
  for (double v : next7Days()) out.push_back(v);
  return out;
}

bool PaymentsStore::togglePause(const QString& id) {
  // Text that does not parse as an id gives false and neither changes nor writes anything;
  // removePayment and removePayee do the same.
  const auto u = parseID(id);
  return u && togglePause(*u);
}
bool PaymentsStore::removePayment(const QString& id) {
  const auto u = parseID(id);
  return u && removePayment(*u);
}
bool PaymentsStore::removePayee(const QString& id) {
  const auto u = parseID(id);
  return u && removePayee(*u);
}
void PaymentsStore::markPaid(const QString& id) {
  if (auto u = parseID(id)) markPaid(*u);
}

}  // namespace brisel::app
