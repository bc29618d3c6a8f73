#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;
class WalletsViewModel;

// What the sidebar shows and does, worked out from the window's app model and the wallets view
// model: the highlighted row, the projects with their chats, the recent chats, the funds card's
// text, the account menu's texts, and the sidebar's own view state (the expanded projects and the
// chat waiting for its delete confirmation). One per sidebar view; it starts with nothing expanded
// and nothing to confirm.
class SidebarState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* model READ modelObject WRITE setModelObject NOTIFY modelChanged)
  Q_PROPERTY(QObject* wallets READ walletsObject WRITE setWalletsObject NOTIFY walletsChanged)
  Q_PROPERTY(QStringList routes READ routes CONSTANT)
  // The page row that is highlighted, or empty: "home" only on the home page with no chat open and no
  // project chosen for the next chat.
  Q_PROPERTY(QString activeRoute READ activeRoute NOTIFY highlightChanged)
  // The chat whose row is highlighted (open, on the home page), or empty.
  Q_PROPERTY(QString activeChat READ activeChat NOTIFY highlightChanged)
  // The project whose row is highlighted (its page open), or empty.
  Q_PROPERTY(QString activeProject READ activeProject NOTIFY highlightChanged)
  // [{name, color ("#RRGGBB")}] in stored order.
  Q_PROPERTY(QVariantList projects READ projects NOTIFY listsChanged)
  // [{id, title}]: the first 14 chats outside projects.
  Q_PROPERTY(QVariantList recents READ recents NOTIFY listsChanged)
  Q_PROPERTY(bool hasRecents READ hasRecents NOTIFY listsChanged)
  // Every project's chats by project name: {name: [{id, title}]}.
  Q_PROPERTY(QVariantMap projectChats READ projectChats NOTIFY listsChanged)
  Q_PROPERTY(QStringList expanded READ expanded NOTIFY expandedChanged)
  // The chat awaiting its delete confirmation: {id, title}, or empty.
  Q_PROPERTY(QVariantMap confirmDelete READ confirmDelete NOTIFY confirmDeleteChanged)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY confirmDeleteChanged)
  // The wallet slot: the prompt to create a first wallet instead of the funds card.
  Q_PROPERTY(bool walletPrompt READ walletPrompt NOTIFY fundsChanged)
  // "value", "loading" (a placeholder drawn redacted) or "unavailable".
  Q_PROPERTY(QString fundsState READ fundsState NOTIFY fundsChanged)
  Q_PROPERTY(QString fundsText READ fundsText NOTIFY fundsChanged)
  // The Wallets menu item's second line: the total, or empty while none is known.
  Q_PROPERTY(QString walletsLine READ walletsLine NOTIFY fundsChanged)
  // The account menu: the avatar's letter (empty: the person symbol) and the name shown.
  Q_PROPERTY(QString avatar READ avatar NOTIFY userChanged)
  Q_PROPERTY(QString shownName READ shownName NOTIFY userChanged)
  Q_PROPERTY(QString user READ user NOTIFY userChanged)

 public:
  static constexpr int maxRecents = 14;

  explicit SidebarState(QObject* parent = nullptr);

  QObject* modelObject() const;
  void setModelObject(QObject* model);
  QObject* walletsObject() const;
  void setWalletsObject(QObject* wallets);

  QStringList routes() const;
  QString activeRoute() const;
  QString activeChat() const;
  QString activeProject() const;
  QVariantList projects() const;
  QVariantList recents() const;
  bool hasRecents() const;
  QVariantMap projectChats() const;
  QStringList expanded() const { return expanded_; }
  QVariantMap confirmDelete() const { return confirmDelete_; }
  QString deleteMessage() const;
  bool walletPrompt() const;
  QString fundsState() const;
  QString fundsText() const;
  QString walletsLine() const;
  QString avatar() const;
  QString shownName() const;
  QString user() const;

  // A page row: "New chat" starts a blank chat outside any project; any other row opens its page,
  // even when it is already shown.
  Q_INVOKABLE void openRoute(const QString& route);
  Q_INVOKABLE void openProject(const QString& name);
  Q_INVOKABLE void toggleProject(const QString& name);
  Q_INVOKABLE void openChat(const QString& id);
  Q_INVOKABLE void openWallets(const QString& tab = QString());
  Q_INVOKABLE void openPage(const QString& route, const QString& tab = QString());
  Q_INVOKABLE void showHelp();
  // The funds card came on screen: a wallet list not loaded yet is refreshed.
  Q_INVOKABLE void fundsShown();
  // "Delete" in a chat's menu only asks; the confirmation's "Delete" deletes by the remembered id.
  Q_INVOKABLE void askDelete(const QString& id, const QString& title);
  Q_INVOKABLE void confirmDeletion();
  Q_INVOKABLE void cancelDeletion();

 signals:
  void modelChanged();
  void walletsChanged();
  void highlightChanged();
  void listsChanged();
  void expandedChanged();
  void confirmDeleteChanged();
  void fundsChanged();
  void userChanged();

 private:
  QPointer<AppModel> model_;
  QPointer<WalletsViewModel> wallets_;
  QStringList expanded_;
  QVariantMap confirmDelete_;
  QList<QMetaObject::Connection> modelLinks_;
  QList<QMetaObject::Connection> walletLinks_;
};

}  // namespace brisel::app
