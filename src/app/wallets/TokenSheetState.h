#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class WalletsPageModel;

// The token sheet's state: the texts of the token group the page's sheet slot holds, with the
// wallets named from the page's wallets view model, and the three actions handed to the page's
// token-action handler. Made by the sheet's view; lives on the main thread.
class TokenSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The Wallets page's state (a WalletsPageModel).
  Q_PROPERTY(QObject* page READ pageObject WRITE setPage NOTIFY pageChanged)
  // The locale of a price below one cent; the user's unless set.
  Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY shownChanged)
  Q_PROPERTY(QString title READ title NOTIFY shownChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY shownChanged)
  Q_PROPERTY(QString symbol READ title NOTIFY shownChanged)
  Q_PROPERTY(QString headline READ headline NOTIFY shownChanged)
  Q_PROPERTY(QString change READ change NOTIFY shownChanged)
  // 1 green, -1 red, 0 muted.
  Q_PROPERTY(int changeTone READ changeTone NOTIFY shownChanged)
  Q_PROPERTY(bool priced READ priced NOTIFY shownChanged)
  Q_PROPERTY(QString price READ price NOTIFY shownChanged)
  Q_PROPERTY(QString logoChainID READ logoChainID NOTIFY shownChanged)
  Q_PROPERTY(QString logoChainLogo READ logoChainLogo NOTIFY shownChanged)
  // Each {wallet, chainName, logo, value, amount}, largest amount first.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY shownChanged)

 public:
  explicit TokenSheetState(QObject* parent = nullptr);

  WalletsPageModel* page() const { return page_; }
  QObject* pageObject() const;
  void setPage(QObject* page);
  const QString& locale() const { return locale_; }
  void setLocale(const QString& locale);
  const QString& title() const { return title_; }
  const QString& subtitle() const { return subtitle_; }
  const QString& headline() const { return headline_; }
  const QString& change() const { return change_; }
  int changeTone() const { return changeTone_; }
  bool priced() const { return priced_; }
  const QString& price() const { return price_; }
  const QString& logoChainID() const { return logoChainID_; }
  const QString& logoChainLogo() const { return logoChainLogo_; }
  const QVariantList& rows() const { return rows_; }

  // "send", "swap" or "receive": handed to the page as it is.
  Q_INVOKABLE void act(const QString& word);

 signals:
  void pageChanged();
  void shownChanged();

 private:
  void update();

  QPointer<WalletsPageModel> page_;
  QMetaObject::Connection walletsWatch_;
  QString locale_;
  QString title_, subtitle_, headline_, change_, price_, logoChainID_, logoChainLogo_;
  int changeTone_ = 0;
  bool priced_ = false;
  QVariantList rows_;
};

}  // namespace brisel::app
