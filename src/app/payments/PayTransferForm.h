#pragma once

#ifndef Q_MOC_RUN
#include "app/payments/PayAddress.h"
#include "core/payments/PaymentRecords.h"

#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class PaymentsStore;
class RecordListModel;
class WalletsViewModel;

// The Transfer tab's form: the recipient, amount and token as typed, and what they mean: the address
// Review would pay (a saved payee's by name, else the typed text trimmed, ENS names and VESK accounts
// lower-cased), the line under the recipient, why Review cannot go yet, and Review itself, which hands
// the payment to the Send sheet. Nothing of it is saved. One per tab on screen; main thread.
class PayTransferForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::PaymentsStore* payments READ payments WRITE setPayments NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY sourcesChanged)
  Q_PROPERTY(QString to READ toText WRITE setToText NOTIFY changed)
  Q_PROPERTY(QString amount READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(QString token READ tokenText WRITE setTokenText NOTIFY changed)
  Q_PROPERTY(QString address READ addressText NOTIFY changed)
  // The line under the recipient: empty text for none; tone "green", "amber", "muted" or "red".
  Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
  Q_PROPERTY(QString hintTone READ hintTone NOTIFY changed)
  Q_PROPERTY(QString hintSymbol READ hintSymbol NOTIFY changed)
  Q_PROPERTY(QString routeProblem READ routeProblemText NOTIFY changed)
  // The red line above Review: the amount's problem, else the route's; empty for none.
  Q_PROPERTY(QString problem READ problemText NOTIFY changed)
  Q_PROPERTY(bool canReview READ canReview NOTIFY changed)
  // One row per saved payee, in stored order: id, name, and on (the recipient is exactly the name).
  Q_PROPERTY(QObject* chips READ chips CONSTANT)
  Q_PROPERTY(QStringList tokens READ tokens CONSTANT)

 public:
  enum class Tone { green, amber, muted, red };
  struct Hint {
    std::string text;
    Tone tone = Tone::muted;
    std::string symbol;
    bool operator==(const Hint&) const = default;
  };

  explicit PayTransferForm(QObject* parent = nullptr);
  ~PayTransferForm() override;

  PaymentsStore* payments() const { return payments_; }
  void setPayments(PaymentsStore* payments);
  AppModel* model() const { return model_; }
  void setModel(AppModel* model);
  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);

  const std::string& to() const { return to_; }
  void setTo(std::string to);
  const std::string& amount() const { return amount_; }
  void setAmount(std::string amount);
  const std::string& token() const { return token_; }
  void setToken(std::string token);

  std::string address() const;
  std::optional<Hint> hint() const;
  std::optional<std::string> routeProblem() const;
  std::optional<std::string> problem() const;
  bool canReview() const;

  // The pasted text (none when the clipboard holds no text) becomes the recipient, trimmed.
  Q_INVOKABLE void paste(const QVariant& text);
  Q_INVOKABLE void clear() { setTo({}); }
  // A payee chip: the recipient becomes its name as stored.
  Q_INVOKABLE void choose(const QString& name) { setTo(name.toStdString()); }
  // Hands the transfer to the Send sheet when the amount is one; the form keeps its values.
  Q_INVOKABLE void review();

  // Property adapters.
  QString toText() const { return QString::fromStdString(to_); }
  void setToText(const QString& to) { setTo(to.toStdString()); }
  QString amountText() const { return QString::fromStdString(amount_); }
  void setAmountText(const QString& amount) { setAmount(amount.toStdString()); }
  QString tokenText() const { return QString::fromStdString(token_); }
  void setTokenText(const QString& token) { setToken(token.toStdString()); }
  QString addressText() const { return QString::fromStdString(address()); }
  QString hintText() const;
  QString hintTone() const;
  QString hintSymbol() const;
  QString routeProblemText() const { return QString::fromStdString(routeProblem().value_or("")); }
  QString problemText() const { return QString::fromStdString(problem().value_or("")); }
  QObject* chips() const;
  QStringList tokens() const;

 signals:
  void sourcesChanged();
  void changed();

 private:
  std::optional<core::Payee> payee() const;
  void update();

  QPointer<PaymentsStore> payments_;
  QPointer<AppModel> model_;
  QPointer<WalletsViewModel> wallets_;
  QMetaObject::Connection payeesWatch_;
  std::string to_;
  std::string amount_;
  std::string token_ = "USDC";
  std::unique_ptr<RecordListModel> chips_;
};

}  // namespace brisel::app
