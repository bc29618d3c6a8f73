#pragma once

#ifndef Q_MOC_RUN
#include "wallet/service/Decimal.h"

#include <memory>
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ToastCenter;
class WalletsViewModel;

// The spending policy card of a wallet's security tab: the daily limit and the assistant's cap as
// read when the card appears (`reload`), what is left today (read from the spend record on every
// reload and choice), the five lines and the three preset chips. A preset lower than the stored
// cap (or equal to it) is stored at once; a higher one only once the owner has confirmed it with the
// wallet password, and otherwise a toast says the cap stays. Lives on the main thread.
class SpendPolicyCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY inputsChanged)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY inputsChanged)
  // Each {label, value}.
  Q_PROPERTY(QVariantList lines READ lines NOTIFY shownChanged)
  // Each {title, on}.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY shownChanged)
  Q_PROPERTY(bool asking READ asking NOTIFY shownChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString capLabel READ capLabel CONSTANT)
  Q_PROPERTY(QString note READ note CONSTANT)

 public:
  explicit SpendPolicyCardState(QObject* parent = nullptr);
  ~SpendPolicyCardState() override;

  WalletsViewModel* wallets() const;
  void setWallets(WalletsViewModel* wallets);
  ToastCenter* toasts() const;
  void setToasts(ToastCenter* toasts);

  const wallet::Decimal& cap() const { return cap_; }
  const wallet::Decimal& limit() const { return limit_; }
  QVariantList lines() const;
  QVariantList chips() const;
  bool asking() const { return asking_; }
  QString title() const;
  QString capLabel() const;
  QString note() const;

  // The card appeared: both figures from storage.
  Q_INVOKABLE void reload();
  // The preset chip at `index` (0 to 2).
  Q_INVOKABLE void choose(int index);

 signals:
  void inputsChanged();
  void shownChanged();

 private:
  void store(const wallet::Decimal& cap);

  QPointer<WalletsViewModel> wallets_;
  QPointer<ToastCenter> toasts_;
  wallet::Decimal cap_{100};
  wallet::Decimal limit_{500};
  wallet::Decimal left_{500};
  bool aboveMax_ = false;  // the stored limit is past the highest that counts
  bool asking_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
