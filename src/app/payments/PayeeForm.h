#pragma once

#ifndef Q_MOC_RUN
#include "core/payments/PaymentRecords.h"

#include <optional>
#include <string>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class PaymentsStore;

// The payee sheet's form: a name and an address as typed, whether they may be saved, how many
// scheduled payments follow the payee, and where it is kept. Saving goes through the payments
// store, which carries the payee onto its linked payments and labels a chain address in the
// wallet's address book (a new address there starts its 24-hour wait; a known one keeps its date
// and payment count). Main thread.
class PayeeForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::PaymentsStore* payments READ payments WRITE setPayments NOTIFY sourcesChanged)
  Q_PROPERTY(brisel::app::AppModel* model READ model WRITE setModel NOTIFY sourcesChanged)
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString title READ titleText NOTIFY changed)
  Q_PROPERTY(QString name READ nameText WRITE setNameText NOTIFY changed)
  Q_PROPERTY(QString addr READ addrText WRITE setAddrText NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  Q_PROPERTY(QString addressProblem READ addressProblemText NOTIFY changed)
  Q_PROPERTY(int linkedCount READ linkedCount NOTIFY changed)
  Q_PROPERTY(QString linkedNote READ linkedNoteText NOTIFY changed)
  Q_PROPERTY(QString storageNote READ storageNoteText NOTIFY changed)

 public:
  using Payee = core::Payee;

  explicit PayeeForm(QObject* parent = nullptr);
  ~PayeeForm() override;

  PaymentsStore* payments() const;
  void setPayments(PaymentsStore* payments);
  AppModel* model() const;
  void setModel(AppModel* model);

  // Over a stored payee to edit it, else over a new empty one.
  void start(const std::optional<Payee>& payee);
  Q_INVOKABLE void startNew() { start(std::nullopt); }
  // The stored payee with this id (a UUID text); a new one when there is none.
  Q_INVOKABLE void startEditing(const QString& payeeID);

  const Payee& form() const { return p_; }
  bool isNew() const { return isNew_; }
  void setName(std::string name);
  void setAddr(std::string addr);

  bool valid() const;
  std::optional<std::string> addressProblem() const;
  int linkedCount() const;
  std::optional<std::string> linkedNote() const;
  std::string storageNote() const;
  // The payee as it is saved: the name trimmed of spaces and tabs, the address of white space and
  // line breaks, ENS names and VESK accounts lower-cased.
  Payee normalised() const;

  // Each answers whether it went ahead; the sheet closes after either.
  Q_INVOKABLE bool save();
  Q_INVOKABLE bool remove();

  QString titleText() const;
  QString nameText() const { return QString::fromStdString(p_.name); }
  void setNameText(const QString& v) { setName(v.toStdString()); }
  QString addrText() const { return QString::fromStdString(p_.addr); }
  void setAddrText(const QString& v) { setAddr(v.toStdString()); }
  QString addressProblemText() const { return QString::fromStdString(addressProblem().value_or("")); }
  QString linkedNoteText() const { return QString::fromStdString(linkedNote().value_or("")); }
  QString storageNoteText() const { return QString::fromStdString(storageNote()); }

 signals:
  void sourcesChanged();
  void changed();

 private:
  QPointer<PaymentsStore> payments_;
  QPointer<AppModel> model_;
  QMetaObject::Connection storeWatch_;
  Payee p_;
  bool isNew_ = true;
};

}  // namespace brisel::app
