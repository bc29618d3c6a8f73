#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class RecordListModel;
class WalletsViewModel;

// The all-wallets overview's own texts: the balance card's caption with the wallet count, and one
// row per wallet in the model's order with its total (always a number, always with cents) and the
// phrase entry of its menu ("Recovery phrase" once backed up, else "Back up words"). Made by the
// overview's view; lives on the main thread.
class AllWalletsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(QString label READ label NOTIFY shownChanged)
  // Rows keyed by wallet id: walletID, name, shortAddress, total, phraseTitle.
  Q_PROPERTY(QObject* rows READ rows CONSTANT)

 public:
  explicit AllWalletsState(QObject* parent = nullptr);
  ~AllWalletsState() override;

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  const QString& label() const { return label_; }
  QObject* rows() const;

 signals:
  void walletsChanged();
  void shownChanged();

 private:
  void update();

  QPointer<WalletsViewModel> wallets_;
  QString label_;
  std::unique_ptr<RecordListModel> rows_;
};

}  // namespace brisel::app
