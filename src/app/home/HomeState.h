#pragma once

#ifndef Q_MOC_RUN
#include "app/home/HomeRules.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include "app/host/Wakeups.h"
#include "app/kit/RecordListModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class CalendarStore;
class HomeSettings;
class WalletsViewModel;

// The home page's state: everything the page shows, read afresh from the app model, the shared
// wallet model, the calendar store and the three stored card switches whenever one of them changes,
// and the page's taps carried out on them. The greeting follows the hour of the calendar's clock
// and zone, and the today card the day, both again at each full hour while the page is on screen.
// Each time the page comes on screen it loads the wallet model once if that has not loaded yet.
// Lives on the main thread.
class HomeState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The home page's state is made with its services.")
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
  Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
  // The chat being started belongs to a project (known or not).
  Q_PROPERTY(bool inProject READ inProject NOTIFY changed)
  // The known project of the chat being started: {name, color "#RRGGBB"}; empty without one.
  Q_PROPERTY(QVariantMap backProject READ backProject NOTIFY changed)
  Q_PROPERTY(bool inviteWallet READ inviteWallet NOTIFY changed)
  // [{title, symbol, tab}], left to right.
  Q_PROPERTY(QVariantList walletActions READ walletActions NOTIFY changed)
  // [{title, prompt}]
  Q_PROPERTY(QVariantList chips READ chips CONSTANT)
  // The card row.
  Q_PROPERTY(bool showCards READ showCards NOTIFY changed)
  Q_PROPERTY(bool todayCard READ todayCard NOTIFY changed)
  Q_PROPERTY(bool moneyCard READ moneyCard NOTIFY changed)
  Q_PROPERTY(bool projectMoneyCard READ projectMoneyCard NOTIFY changed)
  Q_PROPERTY(bool marketsCard READ marketsCard NOTIFY changed)
  Q_PROPERTY(bool sideBySide READ sideBySide NOTIFY changed)
  // The today card: its title, the first five tasks (key: the id; id, title, time, done) and
  // whether there are none.
  Q_PROPERTY(QString todayTitle READ todayTitle NOTIFY changed)
  Q_PROPERTY(QObject* todayRows READ todayRows CONSTANT)
  Q_PROPERTY(bool todayEmpty READ todayEmpty NOTIFY changed)
  // The balance card: the figure ("amount", "placeholder" or "unavailable") and the wallet count.
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
  Q_PROPERTY(QString balanceKind READ balanceKind NOTIFY changed)
  // Under an unavailable balance: the refused endpoint settings that keep it unknown (the networks
  // that couldn't be read, the price service); "" when none is why.
  Q_PROPERTY(QString balanceNote READ balanceNote NOTIFY changed)
  Q_PROPERTY(QString walletCount READ walletCount NOTIFY changed)
  // The project money card: {name, money, gainLine, gainUp, forecast, forecastUp, burn ("" for
  // none)}; empty without a known project.
  Q_PROPERTY(QVariantMap projectMoney READ projectMoney NOTIFY changed)
  // The compact layout's projects strip (key: the name; name, symbol, desc).
  Q_PROPERTY(bool showProjects READ showProjects NOTIFY changed)
  Q_PROPERTY(QObject* projects READ projects CONSTANT)

 public:
  struct Services {
    AppModel& model;
    WalletsViewModel& wallets;
    CalendarStore& calendar;
    HomeSettings& settings;
    Wakeups& wakeups;
    // The project figures' locale (an ICU id); the user's when empty.
    std::string locale = {};
  };

  explicit HomeState(Services services, QObject* parent = nullptr);
  ~HomeState() override;

  bool active() const { return active_; }
  // On screen: loads the wallet model when it has not loaded, and follows the clock's hours.
  void setActive(bool active);
  bool compact() const { return compact_; }
  void setCompact(bool compact);

  QString greeting() const { return view_.greeting; }
  bool inProject() const { return view_.inProject; }
  QVariantMap backProject() const { return view_.backProject; }
  bool inviteWallet() const { return view_.inviteWallet; }
  QVariantList walletActions() const { return view_.walletActions; }
  static QVariantList chips();
  bool showCards() const { return view_.cards.any(); }
  bool todayCard() const { return view_.cards.today; }
  bool moneyCard() const { return view_.cards.money; }
  bool projectMoneyCard() const { return view_.cards.projectMoney; }
  bool marketsCard() const { return view_.cards.markets; }
  bool sideBySide() const { return view_.cards.sideBySide; }
  QString todayTitle() const { return view_.todayTitle; }
  QObject* todayRows() { return &todayRows_; }
  bool todayEmpty() const { return view_.todayEmpty; }
  QString balanceText() const { return view_.balanceText; }
  QString balanceKind() const { return view_.balanceKind; }
  QString balanceNote() const { return view_.balanceNote; }
  QString walletCount() const { return view_.walletCount; }
  QVariantMap projectMoney() const { return view_.projectMoney; }
  bool showProjects() const { return view_.showProjects; }
  QObject* projects() { return &projects_; }
  // Every task of the today card, not only the five shown.
  const std::vector<CalItem>& tasks() const { return tasks_; }

  // ---- taps ----
  // A prompt chip (its index in the table): its prompt to the assistant; nothing while a reply runs.
  Q_INVOKABLE void sendChip(int index);
  // The Wallets page with a request word ("send", "swap", "quote", "receive", "create"), or none.
  Q_INVOKABLE void openWallets(const QString& tab = QString());
  // A project's page (the back link, a row of the strip, the project money card).
  Q_INVOKABLE void openProject(const QString& name);
  // Checks a task off, or a done one back to to-do, through the calendar store.
  Q_INVOKABLE void toggleTask(qint64 id);
  // Follows a task: its prompt, its page, the calendar or its project.
  Q_INVOKABLE void openTask(qint64 id);
  // The cards' hide buttons: each turns its stored switch off.
  Q_INVOKABLE void hideBalance();
  Q_INVOKABLE void hideMarkets();
  Q_INVOKABLE void hideToday();

 Q_SIGNALS:
  void activeChanged();
  void compactChanged();
  void changed();

 private:
  struct View {
    QString greeting;
    bool inProject = false;
    QVariantMap backProject;
    bool inviteWallet = false;
    QVariantList walletActions;
    HomeRules::CardSlots cards;
    QString todayTitle;
    bool todayEmpty = true;
    QString balanceText;
    QString balanceKind;
    QString balanceNote;
    QString walletCount;
    QVariantMap projectMoney;
    bool showProjects = false;
    bool operator==(const View&) const = default;
  };
  void update();
  void followHours();

  Services services_;
  bool active_ = false;
  bool compact_ = false;
  View view_;
  std::vector<CalItem> tasks_;
  RecordListModel todayRows_;
  RecordListModel projects_;
  Wakeups::Id hour_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brisel::app
