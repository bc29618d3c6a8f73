#pragma once

#ifndef Q_MOC_RUN
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class PaymentsStore;
class WalletsViewModel;

// The two cards over the schedule, as plain rules.
namespace PayCards {

inline constexpr double barMax = 52;
inline constexpr double barMin = 3;

// The bars' scale: the largest day, or 1 when no day exceeds a dollar.
double scale(const std::vector<double>& days);
// A bar's height: total / top of the full height, at least the minimum; the minimum while hidden.
double barHeight(double total, double top, bool shown);
// "$25.50 on Tuesday", "Nothing on today".
std::string dayHelp(double total, std::string_view day);
// "Nothing due", "1 payment due", "3 payments due".
std::string dueText(int count);

}  // namespace PayCards

// The Payments page's tab rules.
namespace PayPage {

// The tab a request names ("schedule", "payees", "transfer", "apis"; exactly), else none.
std::optional<std::string> tabFor(std::string_view request);
// "Payees", or "Payees " and the count in plain digits.
std::string payeesLabel(int count);
// Narrower than 640 points.
constexpr bool compact(double width) { return width < 640; }

}  // namespace PayPage

// What the schedule tab shows besides the store's rows: the cards' values (recomputed on every
// change of the schedule) and the rows' texts, and Pay now from a row. Main thread.
class PayScheduleState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::PaymentsStore* payments READ payments WRITE setPayments NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY sourcesChanged)
  // One map per day from today: total, filled, height (as shown), letter, today, help.
  Q_PROPERTY(QVariantList bars READ bars NOTIFY cardsChanged)
  Q_PROPERTY(QString weekTotal READ weekTotal NOTIFY cardsChanged)
  Q_PROPERTY(bool leavesOut READ leavesOut NOTIFY cardsChanged)
  Q_PROPERTY(int dueCount READ dueCount NOTIFY cardsChanged)
  Q_PROPERTY(QString dueText READ dueText NOTIFY cardsChanged)

 public:
  explicit PayScheduleState(QObject* parent = nullptr);
  ~PayScheduleState() override;

  PaymentsStore* payments() const;
  void setPayments(PaymentsStore* payments);
  AppModel* model() const;
  void setModel(AppModel* model);
  WalletsViewModel* wallets() const;
  void setWallets(WalletsViewModel* wallets);

  QVariantList bars() const { return bars_; }
  QString weekTotal() const { return weekTotal_; }
  bool leavesOut() const { return leavesOut_; }
  int dueCount() const { return dueCount_; }
  QString dueText() const { return QString::fromStdString(PayCards::dueText(dueCount_)); }

  // A row's texts, from its fields as the store's list gives them.
  Q_INVOKABLE QString amountText(double amount, const QString& token) const;
  Q_INVOKABLE QString detailText(const QString& note, const QString& repeats) const;
  Q_INVOKABLE bool payable(const QString& addr, double amount) const;
  // Hands the stored payment to Send; its matching send marks it paid.
  Q_INVOKABLE void payNow(const QString& paymentID);

 signals:
  void sourcesChanged();
  void cardsChanged();

 private:
  void refresh();

  QPointer<PaymentsStore> payments_;
  QPointer<AppModel> model_;
  QPointer<WalletsViewModel> wallets_;
  QMetaObject::Connection watch_;
  QVariantList bars_;
  QString weekTotal_;
  bool leavesOut_ = false;
  int dueCount_ = 0;
};

}  // namespace brisel::app
