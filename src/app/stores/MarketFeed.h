#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/stores/FeedState.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/market/TradeAPI.h"
#include "wallet/market/TradeData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace brisel::app {

// The one store of public market data that the pages read: every perpetual market of Hyperliquid's
// main dex and of its builder dex, and the busiest prediction markets. It never refreshes by itself:
// the views that show it poll it (MarketPoll) while they are on screen. Every refresh asks the
// service on a thread of its own and applies its result on the main thread when it arrives, so of
// overlapping refreshes the last to arrive wins and each failure counts once. A failed refresh never
// clears what is shown. Fields are set only when they change, so a refresh that brings the same
// data notifies nobody. Lives on the main thread.
class MarketFeed : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The market feed is made by the application.")
  Q_PROPERTY(QVariantMap perps READ perpMap NOTIFY perpsChanged)
  Q_PROPERTY(int perpCount READ perpCount NOTIFY perpsChanged)
  Q_PROPERTY(QString perpState READ perpStateName NOTIFY perpStateChanged)
  Q_PROPERTY(qint64 perpFailures READ perpFailures NOTIFY perpFailuresChanged)
  Q_PROPERTY(bool perpsStale READ perpsStale NOTIFY perpsStaleChanged)
  // What a failed perps feed says: the sentence of a refused endpoint setting when that is why, else
  // "Couldn't reach Hyperliquid".
  Q_PROPERTY(QString perpFailureText READ perpFailureText NOTIFY perpFailureTextChanged)
  Q_PROPERTY(QVariantList predictions READ predictionList NOTIFY predictionsChanged)
  Q_PROPERTY(QString predState READ predStateName NOTIFY predStateChanged)
  // The sentence of the refused endpoint setting the last refresh of the predictions failed with;
  // empty when that is not why (a view of them says its own failure).
  Q_PROPERTY(QString predRefusalText READ predRefusalText NOTIFY predRefusalTextChanged)

 public:
  using Perps = std::map<std::string, wallet::TradeData::Perp>;
  // How many prediction markets a refresh keeps.
  static constexpr int predictionLimit = 12;
  // Perps older than this are stale.
  static constexpr double staleAfter = 60;

  struct Services {
    platform::MainExecutor& main;
    const wallet::TradeAPI& api;
    std::function<platform::Date()> now = platform::Date::now;
    // Where the feed wakes when its perps grow old without a refresh, so that the views learn they
    // went stale; none tells of staleness only when a refresh comes back. Its jobs may outlive the
    // feed (they do nothing then); the feed never cancels one on its way out.
    Wakeups* wakeups = nullptr;
  };

  explicit MarketFeed(Services services, QObject* parent = nullptr);
  ~MarketFeed() override;

  const Perps& perps() const { return perps_; }
  FeedState perpState() const { return perpState_; }
  const std::optional<platform::Date>& perpsUpdated() const { return perpsUpdated_; }
  std::int64_t perpFailures() const { return perpFailures_; }
  // Two failures in a row, or a last success more than a minute ago. Perps never loaded with fewer
  // than two failures are not stale. perpsStaleChanged follows it both ways: when a refresh comes
  // back, and (with wakeups) when the last success grows older than a minute.
  bool perpsStale() const;
  // Seconds since the perps were last read; none before they ever were.
  std::optional<double> perpsAge() const;
  const std::vector<wallet::TradeData::Prediction>& predictions() const { return predictions_; }
  FeedState predState() const { return predState_; }

  // Loads every perp; `done` (when given) runs on the main thread once this refresh's result is in.
  void refreshPerps(std::function<void()> done);
  Q_INVOKABLE void refreshPerps() { refreshPerps(std::function<void()>{}); }
  // Loads the busiest prediction markets (at most predictionLimit).
  void refreshPredictions(std::function<void()> done);
  Q_INVOKABLE void refreshPredictions() { refreshPredictions(std::function<void()>{}); }

  // Property adapters.
  QVariantMap perpMap() const;
  int perpCount() const { return static_cast<int>(perps_.size()); }
  QString perpStateName() const;
  QString perpFailureText() const;
  static constexpr const char* unreachableText = "Couldn't reach Hyperliquid";
  QVariantList predictionList() const;
  QString predStateName() const;
  QString predRefusalText() const { return QString::fromStdString(predRefusal_.value_or("")); }

  // A perp as the views read it: coin, px, prev, funding, oi, vol, maxLev.
  static QVariantMap describe(const wallet::TradeData::Perp& perp);
  // A prediction market: id, q, slug, outcomes, prices, vol24, and ends (a date, or null).
  static QVariantMap describe(const wallet::TradeData::Prediction& market);

 signals:
  void perpsChanged();
  void perpStateChanged();
  void perpsUpdatedChanged();
  void perpFailuresChanged();
  void perpsStaleChanged();
  void perpFailureTextChanged();
  void predictionsChanged();
  void predStateChanged();
  void predRefusalTextChanged();

 private:
  void applyPerps(std::optional<std::vector<wallet::TradeData::Perp>> result,
                  std::optional<std::string> refusal);
  void applyPredictions(std::optional<std::vector<wallet::TradeData::Prediction>> result,
                        std::optional<std::string> refusal);
  void noteStale();
  // Wakes once the perps are older than staleAfter, to tell the views.
  void watchAge();
  void post(std::function<void()> job);

  platform::MainExecutor& main_;
  const wallet::TradeAPI& api_;
  std::function<platform::Date()> now_;
  Wakeups* wakeups_;

  Perps perps_;
  FeedState perpState_ = FeedState::loading;
  std::optional<platform::Date> perpsUpdated_;
  std::int64_t perpFailures_ = 0;
  std::optional<std::string> perpRefusal_;  // the refused setting's sentence the last refresh failed with
  bool stale_ = false;  // the value perpsStaleChanged last told of
  std::vector<wallet::TradeData::Prediction> predictions_;
  FeedState predState_ = FeedState::loading;
  std::optional<std::string> predRefusal_;  // the refused setting's sentence the last refresh failed with

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
