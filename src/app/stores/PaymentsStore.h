#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/CalendarData.h"
#include "core/payments/PaymentRecords.h"
#include "platform/Uuid.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class LocalJSON;
class RecordListModel;
class WalletsViewModel;

// The user's payees and scheduled payments, kept in "payments.json". It never moves money:
// markPaid() only records that a payment was made. The due texts, the seven-day dollar totals and
// the calendar items are worked out on every read from the schedule, on the store's calendar and
// clock. Saving a payee labels its address in the wallets' address book. Used on the main thread.
class PaymentsStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The payments store is made by the application.")
  Q_PROPERTY(int paymentCount READ paymentCount NOTIFY scheduleChanged)
  Q_PROPERTY(int payeeCount READ payeeCount NOTIFY payeesChanged)
  Q_PROPERTY(QVariantList next7Days READ next7DaysList NOTIFY scheduleChanged)
  Q_PROPERTY(bool next7LeavesOut READ next7LeavesOut NOTIFY scheduleChanged)
  // The schedule in `upcoming()` order and the payees in stored order, as rows keyed by id (the
  // UUID text): a payment's fields by name (`paymentID`, `next` and `lastPaid` as dates, `repeats`
  // its name, absent optional fields undefined) with its `whenText`; a payee's `payeeID`, `name` and
  // `addr` with its `holdText` (empty for none). Both are rebuilt when the lists change.
  Q_PROPERTY(QObject* upcomingList READ upcomingList CONSTANT)
  Q_PROPERTY(QObject* payeeList READ payeeList CONSTANT)

 public:
  using Payee = core::Payee;
  using ScheduledPayment = core::ScheduledPayment;
  using PayRepeat = core::PayRepeat;

  static constexpr std::string_view fileName = "payments.json";
  static constexpr std::uint32_t paymentColor = 0x15803D;
  // At most this many occurrences of one payment in one window.
  static constexpr int maxOccurrences = 60;

  // Reads the file once. `wallets` (none in some tests) holds the address book and saved addresses.
  PaymentsStore(LocalJSON& files, CalendarData calendar, WalletsViewModel* wallets,
                QObject* parent = nullptr);
  ~PaymentsStore() override;

  const std::vector<Payee>& payees() const { return payees_; }
  const std::vector<ScheduledPayment>& schedule() const { return schedule_; }
  // Plain setters for the pages; they do not write the file.
  void setPayees(std::vector<Payee> payees);
  void setSchedule(std::vector<ScheduledPayment> schedule);
  const CalendarData& calendar() const { return cal_; }

  // Each of these writes the file. The toggle and the removals answer whether a stored record had
  // the id. A payee's save and removal change nothing when the file can't be written, and answer
  // whether they were written.
  void save(const ScheduledPayment& payment);
  bool save(const Payee& payee);
  bool togglePause(const platform::Uuid& id);
  bool removePayment(const platform::Uuid& id);
  bool removePayee(const platform::Uuid& id);
  // Advances a repeating payment by one period from its old due date, or removes a one-off; nothing
  // is written when no payment has the id.
  void markPaid(const platform::Uuid& id);

  // The same while `pays` (paysOf) still names the payment's current due date: a date already marked
  // paid, by settleSent or an earlier call, is not paid again.
  void markPaid(const platform::Uuid& id, const std::string& pays);

  // What a send of `payment`'s current due date carries as what it pays (wallet::PreparedSend::pays):
  // the payment and that date, so that each date is paid at most once.
  static std::string paysOf(const ScheduledPayment& payment);
  // A send of the payment's current due date is out and may still land.
  bool sending(const ScheduledPayment& payment) const;
  // Due now: not paused, its date passed, and no send of it still pending.
  bool isDue(const ScheduledPayment& payment) const;
  // Marks paid each payment whose current due date a send in the wallets' log paid and that is no
  // longer pending (one that went out before a restart, or whose approval was never heard of).
  void settleSent();

  // The schedule by `next`, earliest first; payments due at the same moment keep their order.
  std::vector<ScheduledPayment> upcoming() const;
  std::optional<Payee> payee(std::string_view named) const;
  std::optional<Payee> payee(const std::optional<platform::Uuid>& id) const;
  std::optional<ScheduledPayment> payment(const platform::Uuid& id) const;
  std::optional<std::string> holdText(const Payee& payee) const;
  std::string whenText(const ScheduledPayment& payment) const;
  // What whenText needs of the clock, read once for many payments, with the day texts made so far.
  struct WhenDays {
    platform::Date now;
    platform::Date tomorrow;
    platform::Date dayAfter;
    std::map<double, std::string> texts;  // the start of a day -> its "MMM d"
  };
  WhenDays whenDays() const;
  std::string whenText(const ScheduledPayment& payment, WhenDays& days) const;
  std::vector<double> next7Days() const;
  bool next7LeavesOut() const;
  std::vector<CalItem> calendarItems() const;

  // The starts of the days on which `payment` falls due in [from, to), at most maxOccurrences.
  std::vector<platform::Date> occurrences(const ScheduledPayment& payment, platform::Date from,
                                          platform::Date to) const;
  // The amount as the calendar shows it: en_US grouping, 2 fraction digits below 1 or for a
  // fraction, else none ("25", "25.50", "0.50", "1,234").
  static std::string amountText(double amount);

  // For QML: ids are UUID texts; an unreadable id matches nothing.
  int paymentCount() const { return static_cast<int>(schedule_.size()); }
  int payeeCount() const { return static_cast<int>(payees_.size()); }
  QVariantList next7DaysList() const;
  QObject* upcomingList() const;
  QObject* payeeList() const;
  Q_INVOKABLE bool togglePause(const QString& id);
  Q_INVOKABLE bool removePayment(const QString& id);
  Q_INVOKABLE bool removePayee(const QString& id);
  Q_INVOKABLE void markPaid(const QString& id);

 signals:
  void payeesChanged();
  void scheduleChanged();

 private:
  // True when written, or when there is no data folder to write to.
  bool write();
  bool write(const std::vector<Payee>& payees, const std::vector<ScheduledPayment>& schedule);
  void refreshUpcomingList();
  void refreshPayeeList();

  LocalJSON& files_;
  CalendarData cal_;
  WalletsViewModel* wallets_;
  std::vector<Payee> payees_;
  std::vector<ScheduledPayment> schedule_;
  std::unique_ptr<RecordListModel> upcomingList_;
  std::unique_ptr<RecordListModel> payeeList_;
};

}  // namespace brisel::app
