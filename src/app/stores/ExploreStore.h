#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/FeedState.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/market/ExploreAPI.h"
#include "wallet/market/MarketDiskCache.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#endif

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The TVL and 7-day TVL change of every Explore dapp that has a TVL key. The last figures show at
// once from their cache file; they are fetched again at most every 15 minutes unless forced, and the
// protocol list behind the changes at most once a day. Failures end in the state, never in a text.
// Lives on the main thread; requests and parses run on threads of their own. Overlapping refreshes
// each write whole values; the last to finish wins.
class ExploreStore : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Explore store is made by the application.")
  Q_PROPERTY(QVariantMap tvl READ tvlMap NOTIFY tvlChanged)
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)

 public:
  using TVL = std::map<std::string, wallet::ExploreTVL>;
  static constexpr double tvlCacheMaxAge = 21600;
  static constexpr double changeMaxAge = 86400;
  static constexpr double freshFor = 900;

  struct Services {
    platform::MainExecutor& main;
    // None: every fetch fails (fixtures without a network).
    std::shared_ptr<const wallet::ExploreAPI> api;
    std::optional<wallet::MarketDiskCache> cache = std::nullopt;
    std::function<platform::Date()> now = platform::Date::now;
  };

  explicit ExploreStore(Services services, QObject* parent = nullptr);
  ~ExploreStore() override;

  const TVL& tvl() const { return tvl_; }
  FeedState state() const { return state_; }
  // The sentence of a refused endpoint setting when that is why the last read failed; else none.
  const std::optional<std::string>& failureText() const { return failure_; }
  const std::optional<platform::Date>& updated() const { return updated_; }

  // The TVL keys of the catalogue.
  static std::set<std::string> keys();

  // `done` runs on the main thread when this refresh is over.
  void refresh(bool force, std::function<void()> done);
  Q_INVOKABLE void refresh(bool force) { refresh(force, std::function<void()>{}); }

  QVariantMap tvlMap() const;
  QString stateName() const;

 signals:
  void tvlChanged();
  void stateChanged();

 private:
  using Totals = wallet::ExploreAPI::Totals;
  void setTVL(TVL tvl);
  void setState(FeedState state);
  void withTotals(std::optional<Totals> totals, std::function<void()> done);
  void finish(const Totals& totals, std::function<void()> done);
  void post(std::function<void()> job);

  platform::MainExecutor& main_;
  std::shared_ptr<const wallet::ExploreAPI> api_;
  std::optional<wallet::MarketDiskCache> cache_;
  std::function<platform::Date()> now_;

  TVL tvl_;
  FeedState state_ = FeedState::loading;
  std::optional<std::string> failure_;
  std::optional<platform::Date> updated_;
  std::optional<Totals> change_;
  std::optional<platform::Date> changeDate_;

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last
};

}  // namespace brisel::app
