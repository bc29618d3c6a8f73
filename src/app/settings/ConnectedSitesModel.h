#pragma once

// The sites connected in the in-app browser, as the settings' Sites tab lists them: one row per
// remembered site, in the permission store's order, with its host and a line naming the wallet, the
// accounts the site sees and when it last asked. Disconnecting goes through the store, which tells
// the pages. Follows the store as it changes. Lives on the main thread.

#ifndef Q_MOC_RUN
#include "app/shell/Toasts.h"
#include "platform/Date.h"
#include "wallet/dapps/DappPermissions.h"
#include "wallet/keys/WalletRecord.h"

#include <functional>
#include <string>
#include <vector>
#endif

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class ConnectedSitesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The connected sites are the app's.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { OriginRole = Qt::UserRole + 1, HostRole, SubRole, UnsavedRole };

  // The line of a site disconnected for this run whose disconnect could not be written yet.
  static constexpr const char* unsavedText = "Disconnected for now, but this couldn't be saved.";

  using Wallets = std::function<std::vector<wallet::WalletRecord>()>;

  // `sites` none: always empty.
  ConnectedSitesModel(wallet::DappPermissions* sites, Wallets wallets, Toasts& toasts,
                      std::function<platform::Date()> now = platform::Date::now, QObject* parent = nullptr);
  ~ConnectedSitesModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(rows_.size()); }

  // "Disconnect" on a row (by its origin) and "Disconnect all", each with its notice once it is
  // written; a disconnect that cannot be written stays a row (unsaved, with Retry) and the save toast
  // shows instead.
  Q_INVOKABLE void disconnect(const QString& origin);
  Q_INVOKABLE void disconnectAll();
  // "Retry" on an unsaved row: writes the disconnects again.
  Q_INVOKABLE void retry();
  // Reads the list again (the wallets' names changed).
  void refresh() { reload(); }

  // The host of an origin text; the whole text when it has none.
  static std::string host(const std::string& origin);
  // "<wallet>, <accounts>. Last used <when>".
  static std::string sub(const wallet::DappPermissions::Site& site,
                         const std::vector<wallet::WalletRecord>& wallets, platform::Date now);
  // A time relative to now in words, naming the day where the language has a word for it
  // ("yesterday", "2 hours ago").
  static std::string relative(platform::Date then, platform::Date now);

 Q_SIGNALS:
  void countChanged();

 private:
  struct Row {
    std::string origin;
    std::string host;
    std::string sub;
    bool unsaved = false;
  };
  void reload();

  wallet::DappPermissions* sites_;
  Wallets wallets_;
  Toasts& toasts_;
  std::function<platform::Date()> now_;
  std::vector<Row> rows_;
  platform::Observable<std::vector<wallet::DappPermissions::Site>>::Connection watch_ = 0;
};

}  // namespace brisel::app
