#pragma once

// The browser page's own state while it shows a session: its measured width and compact layout, the
// address as the toolbar shows it, the page menu's saved-site item and Network submenu, and the
// menu's actions. Follows the browser's session and the saved sites. Made by the page
// (AppRoot::browserPage); lives on the main thread.

#ifndef Q_MOC_RUN
#include "app/browser/BrowserPageRules.h"
#include "app/shell/Toasts.h"

#include <functional>
#endif

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class DappBrowser;
class DappBrowserSession;
class SavedSites;

class BrowserPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The browser page's state is made by the app.")
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY compactChanged)
  Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)
  Q_PROPERTY(QString host READ host NOTIFY addressChanged)
  Q_PROPERTY(QString path READ path NOTIFY addressChanged)
  Q_PROPERTY(QString addressLabel READ addressLabel NOTIFY addressChanged)
  Q_PROPERTY(bool saved READ saved NOTIFY addressChanged)
  Q_PROPERTY(QString header READ header NOTIFY connectionChanged)
  Q_PROPERTY(QVariantList chains READ chains NOTIFY connectionChanged)
  Q_PROPERTY(QString outsideText READ outsideText CONSTANT)

 public:
  struct Parts {
    DappBrowser& browser;
    SavedSites& saved;
    AppModel& model;
    Toasts& toasts;
    std::function<bool()> showTestnets = [] { return true; };
  };

  explicit BrowserPageState(Parts parts, QObject* parent = nullptr);

  double width() const { return width_; }
  void setWidth(double width);
  bool compact() const { return browser::pageCompact(width_); }
  QString host() const;
  QString path() const;
  QString addressLabel() const;
  bool saved() const;
  QString header() const;
  // {id, name, current} per chain of the Network submenu.
  QVariantList chains() const;
  // "Open in your browser".
  QString outsideText() const;

  // The page menu: "Add to Your sites" / "Remove from Your sites"; "Copy link" was done;
  // "Connected sites"; "Close browser".
  Q_INVOKABLE void toggleSaved();
  Q_INVOKABLE void copied();
  Q_INVOKABLE void openSites();
  Q_INVOKABLE void close();
  Q_INVOKABLE double barWidth(double progress) const { return browser::progressWidth(width_, progress); }

 signals:
  void compactChanged();
  void addressChanged();
  void connectionChanged();

 private:
  void follow();
  QString url() const;

  DappBrowser& browser_;
  SavedSites& saved_;
  AppModel& model_;
  Toasts& toasts_;
  std::function<bool()> showTestnets_;
  QPointer<DappBrowserSession> session_;
  QList<QMetaObject::Connection> links_;
  double width_ = 1000;
};

}  // namespace brisel::app
