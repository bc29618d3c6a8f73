#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/FeedState.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/market/EarnAPI.h"
#include "wallet/market/EarnData.h"
#include "wallet/market/MarketDiskCache.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The one store of DeFi yield pools: the last cached copy at once after a launch, a fetch at most
// once an hour unless forced (and always while its endpoint setting is refused, so that the refusal
// is known), one request for every refresh that arrives while one is in flight, and the APY history
// of the pools the user opened. With no pools a failed read turns the state failed; with pools they
// stay, marked stale: kept from before, not live. Lives on the main thread; the request and the
// parse run on a thread of their own.
class YieldsFeed : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The yields feed is made by the application.")
  Q_PROPERTY(QVariantList pools READ poolList NOTIFY poolsChanged)
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(QDateTime updated READ updatedTime NOTIFY updatedChanged)
  Q_PROPERTY(bool stale READ stale NOTIFY staleChanged)
  Q_PROPERTY(QVariantMap history READ historyMap NOTIFY historyChanged)

 public:
  using Pool = wallet::EarnData::Pool;
  using Point = wallet::EarnData::Point;
  // The cache file is shown when younger than this...
  static constexpr double cacheMaxAge = 21600;
  // ...and pools younger than this are not fetched again unless forced.
  static constexpr double freshFor = 3600;

  struct Services {
    platform::MainExecutor& main;
    // None keeps the store empty: every fetch fails (fixtures without a network).
    std::shared_ptr<const wallet::EarnAPI> api;
    // None keeps no cache file.
    std::optional<wallet::MarketDiskCache> cache = std::nullopt;
    std::function<platform::Date()> now = platform::Date::now;
  };

  explicit YieldsFeed(Services services, QObject* parent = nullptr);
  ~YieldsFeed() override;

  const std::vector<Pool>& pools() const { return pools_; }
  // Where the provider's project icons are served (scheme and host); empty without a provider.
  std::string iconBase() const;
  FeedState state() const { return state_; }
  // The sentence of a refused endpoint setting when that is why the last read failed; else none.
  const std::optional<std::string>& failureText() const { return failure_; }
  const std::optional<platform::Date>& updated() const { return updated_; }
  // Whether the pools shown are kept from before (the cache, an earlier read) because the latest read
  // failed; false while there are none, or since a read answered.
  bool stale() const { return stale_; }
  const std::map<std::string, std::vector<Point>>& history() const { return history_; }
  // Whether a fetch is in flight.
  bool fetching() const { return fetching_; }

  // Brings the pools up to date; `done` runs on the main thread when this refresh is over (at once
  // when no fetch was needed).
  void refresh(bool force, std::function<void()> done);
  Q_INVOKABLE void refresh(bool force) { refresh(force, std::function<void()>{}); }
  // Loads the pool's APY history unless held already; `done` gets whether history holds it after.
  void loadHistory(const std::string& pool, std::function<void(bool)> done);
  Q_INVOKABLE void loadHistory(const QString& pool) {
    loadHistory(pool.toStdString(), std::function<void(bool)>{});
  }

  // Property adapters.
  QVariantList poolList() const;
  QString stateName() const;
  QDateTime updatedTime() const;
  QVariantMap historyMap() const;

  // A pool as the views read it: its fields, and name, title, logo and chainName from the tables.
  static QVariantMap describe(const Pool& pool);

 signals:
  void poolsChanged();
  void stateChanged();
  void updatedChanged();
  void staleChanged();
  void historyChanged();

 private:
  void setPools(std::vector<Pool> pools);
  void setState(FeedState state);
  void setUpdated(std::optional<platform::Date> updated);
  void setStale(bool stale);
  void applyFetch(std::optional<std::vector<Pool>> result);
  void post(std::function<void()> job);

  platform::MainExecutor& main_;
  std::shared_ptr<const wallet::EarnAPI> api_;
  std::optional<wallet::MarketDiskCache> cache_;
  std::function<platform::Date()> now_;

  std::vector<Pool> pools_;
  FeedState state_ = FeedState::loading;
  std::optional<std::string> failure_;
  std::optional<platform::Date> updated_;
  bool stale_ = false;
  std::map<std::string, std::vector<Point>> history_;
  bool fetching_ = false;
  std::vector<std::function<void()>> waiting_;  // the callers of the fetch in flight

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
