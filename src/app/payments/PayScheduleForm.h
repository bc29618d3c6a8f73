#pragma once

#ifndef Q_MOC_RUN
#include "app/payments/PayAddress.h"
#include "app/stores/CalendarData.h"
#include "core/payments/PaymentRecords.h"

#include <optional>
#include <string>
#endif

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class PaymentsStore;
class WalletsViewModel;

// The schedule sheet's form over one scheduled payment: the fields as typed, what they mean (whether
// the token reaches the address, whether the payment may be saved, the payee it stays linked to and
// the notes under the fields) and the sheet's four actions. Saving links the payment to a payee,
// creating or updating that payee as the typed name and address say. Pay now pays exactly the
// stored payment, so it waits while the form holds unsaved changes. Main thread.
class PayScheduleForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::PaymentsStore* payments READ payments WRITE setPayments NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY sourcesChanged)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString title READ titleText NOTIFY changed)
  Q_PROPERTY(QString payee READ payeeText WRITE setPayeeText NOTIFY changed)
  Q_PROPERTY(QString addr READ addrText WRITE setAddrText NOTIFY changed)
  Q_PROPERTY(QString amount READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(QString token READ tokenText WRITE setTokenText NOTIFY changed)
  Q_PROPERTY(QString note READ noteText WRITE setNoteText NOTIFY changed)
  Q_PROPERTY(QString repeats READ repeatsText WRITE setRepeatsText NOTIFY changed)
  Q_PROPERTY(bool paused READ paused NOTIFY changed)
  // The day of the payment: its text ("Tue, Mar 5") and its year, month (1 to 12) and day.
  Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
  Q_PROPERTY(int year READ year NOTIFY changed)
  Q_PROPERTY(int month READ month NOTIFY changed)
  Q_PROPERTY(int day READ day NOTIFY changed)
  Q_PROPERTY(bool routable READ routable NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  Q_PROPERTY(QString linkedName READ linkedName NOTIFY changed)
  // The red line under the address (empty for none), else the payee note in its tone ("muted",
  // "amber"); the red line under the amount.
  Q_PROPERTY(QString addressProblem READ addressProblemText NOTIFY changed)
  Q_PROPERTY(QString payeeNote READ payeeNoteText NOTIFY changed)
  Q_PROPERTY(QString payeeNoteTone READ payeeNoteTone NOTIFY changed)
  Q_PROPERTY(QString amountProblem READ amountProblemText NOTIFY changed)
  Q_PROPERTY(bool canPayNow READ canPayNow NOTIFY changed)
  // The saved payees, for the menu: maps of id and name, in stored order.
  Q_PROPERTY(QVariantList payeeChoices READ payeeChoices NOTIFY changed)
  Q_PROPERTY(QStringList tokens READ tokens CONSTANT)

 public:
  using ScheduledPayment = core::ScheduledPayment;
  using Payee = core::Payee;

  enum class Tone { muted, amber };
  struct Note {
    std::string text;
    Tone tone = Tone::muted;
    bool operator==(const Note&) const = default;
  };

  // How long Pay now waits after the sheet closed before Send opens.
  static constexpr int payDelayMs = 350;

  explicit PayScheduleForm(QObject* parent = nullptr);
  ~PayScheduleForm() override;

  PaymentsStore* payments() const;
  void setPayments(PaymentsStore* payments);
  AppModel* model() const;
  void setModel(AppModel* model);
  WalletsViewModel* wallets() const;
  void setWallets(WalletsViewModel* wallets);

  // Starts the form: over `item` (a stored payment, or one built for a new payment), else over a
  // fresh new payment. `isNew` defaults to whether no item was given. Needs the payments store.
  void start(const std::optional<ScheduledPayment>& item, std::optional<bool> isNew = std::nullopt);
  // A fresh new payment.
  Q_INVOKABLE void startNew() { start(std::nullopt); }
  // The stored payment with this id (a UUID text) to edit; a fresh new payment when there is none.
  Q_INVOKABLE void startEditing(const QString& paymentID);
  // A new payment to the payee with this id: its name, address and link, once, from tomorrow.
  Q_INVOKABLE void startForPayee(const QString& payeeID);

  const ScheduledPayment& form() const { return f_; }
  bool isNew() const { return isNew_; }
  void setPayee(std::string payee);
  void setAddr(std::string addr);
  void setAmount(std::string amount);
  void setToken(std::string token);
  void setNote(std::string note);
  void setRepeats(core::PayRepeat repeats);
  void setNext(platform::Date next);

  // The address trimmed of white space and line breaks, ENS names and VESK accounts lower-cased.
  std::string normalisedAddress() const;
  bool usableAddress() const;
  bool routable() const;
  bool valid() const;
  std::optional<Payee> linked() const;
  std::optional<Note> payeeNote() const;
  std::optional<std::string> addressProblem() const;
  // The amount's problem: not well formed, a token that can't reach the address, or more decimals
  // than the token has (as Send refuses them).
  std::optional<std::string> amountProblem() const;
  std::optional<std::string> extraDecimals() const;
  // Whether the form holds what the store holds for its payment (always false for a new one).
  bool matchesStored() const;
  bool canPayNow() const;

  // The actions. Save and pay now answer whether they went ahead (the sheet then closes); remove
  // answers whether the store still had the payment, and toasts only then; the sheet closes either
  // way. Pausing keeps the sheet open, and changes and toasts only a payment the store still has.
  Q_INVOKABLE bool save();
  Q_INVOKABLE bool remove();
  Q_INVOKABLE void togglePause();
  Q_INVOKABLE bool payNow();
  // Picks the saved payee with this id from the menu.
  Q_INVOKABLE void choosePayee(const QString& payeeID);
  // Picks a day (month 1 to 12) for the payment; the time of day is kept until saving.
  Q_INVOKABLE void pickDay(int year, int month, int day);

  // Property adapters.
  QString titleText() const;
  QString payeeText() const { return QString::fromStdString(f_.payee); }
  void setPayeeText(const QString& v) { setPayee(v.toStdString()); }
  QString addrText() const { return QString::fromStdString(f_.addr); }
  void setAddrText(const QString& v) { setAddr(v.toStdString()); }
  QString amountText() const { return QString::fromStdString(amount_); }
  void setAmountText(const QString& v) { setAmount(v.toStdString()); }
  QString tokenText() const { return QString::fromStdString(f_.token); }
  void setTokenText(const QString& v) { setToken(v.toStdString()); }
  QString noteText() const { return QString::fromStdString(f_.note); }
  void setNoteText(const QString& v) { setNote(v.toStdString()); }
  QString repeatsText() const;
  void setRepeatsText(const QString& v);
  bool paused() const { return f_.paused; }
  QString dateText() const;
  int year() const;
  int month() const;
  int day() const;
  QString linkedName() const;
  QString addressProblemText() const { return QString::fromStdString(addressProblem().value_or("")); }
  QString payeeNoteText() const;
  QString payeeNoteTone() const;
  QString amountProblemText() const { return QString::fromStdString(amountProblem().value_or("")); }
  QVariantList payeeChoices() const;
  QStringList tokens() const;

 signals:
  void sourcesChanged();
  void changed();

 private:
  // The fields of the form a stored payment gives, and the amount text it starts with.
  static std::string amountFor(const ScheduledPayment& p);
  ScheduledPayment fresh() const;
  void edit();

  QPointer<PaymentsStore> payments_;
  QPointer<AppModel> model_;
  QPointer<WalletsViewModel> wallets_;
  QMetaObject::Connection storeWatch_;
  QMetaObject::Connection payeesWatch_;
  CalendarData cal_ = CalendarData::current();
  ScheduledPayment f_;
  std::string amount_;
  bool isNew_ = true;
};

// The texts of a schedule row: the amount ("1,500 USDC", "12.50 USDT") and the detail line (the
// note and the repeat label, the empty note left out).
std::string scheduleAmountText(double amount, const std::string& token);
std::string repeatLabel(core::PayRepeat repeats);
std::string scheduleDetailText(const std::string& note, core::PayRepeat repeats);
// Whether a stored payment can be handed to Send: a recipient of a usable kind and an amount above 0.
bool schedulePayable(const std::string& addr, double amount);
// Hands the stored payment with `id` to Send (its stored address, its exact text or its amount
// written plainly, its token); the send that matches marks it paid. False when there is none.
bool payStored(AppModel& model, WalletsViewModel& wallets, PaymentsStore& payments, const platform::Uuid& id);

}  // namespace brisel::app
