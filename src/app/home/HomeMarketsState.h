#pragma once

#ifndef Q_MOC_RUN
#include "app/home/HomeMarkets.h"
#include "platform/MainExecutor.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>
#endif

#include "app/home/HomeMarketsFigures.h"
#include "app/host/Wakeups.h"
#include "app/stores/MarketPoll.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class MarketFeed;

// The home markets card's state and its three jobs, on the app's wakeups:
//   - the perps poll: the feed refreshed at once and every 60 s while the card is on screen and its
//     window shown (a refresh always counts as a success, so the rhythm never backs off);
//   - the sparklines: when the card appears or its look changes, a look that draws sparklines
//     (stocks, swipe, spotlight) loads the four majors' 24-hour closes, four requests at once, unless
//     some are loaded already; a load is applied only while its look is still the card's, and one
//     whose four requests all failed leaves the sparklines empty for the next run to try again;
//   - the spotlight rotation: while the look is spotlight, the card on screen and its window
//     active, the next coin every 4.5 s; a new start waits 4.5 s first.
// The figures (mood, sentence, texts) follow the feed's perps. Lives on the main
// thread; its loads run on threads it owns and joins.
class HomeMarketsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The markets card's state is made with its services.")
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)
  Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
  Q_PROPERTY(QString look READ look WRITE setLook NOTIFY lookChanged)
  Q_PROPERTY(int spot READ spot WRITE setSpot NOTIFY spotChanged)
  Q_PROPERTY(QVariantMap spark READ sparkMap NOTIFY sparkChanged)
  // The figures over the feed's perps, for the looks.
  Q_PROPERTY(brisel::app::HomeMarketsFigures* figures READ figures CONSTANT)
  // The line under the face: why the prices aren't shown live (HomeMarkets::statusLine); "" while
  // they are.
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)

 public:
  // The closing prices of `symbol`'s last 48 half-hour candles, oldest first; throws on failure.
  // Called on the state's own threads.
  using Closes = std::function<std::vector<double>(const std::string& symbol, std::stop_token stop)>;
  static constexpr double pollSeconds = 60;
  static constexpr double rotationSeconds = 4.5;

  struct Services {
    platform::MainExecutor& main;
    Wakeups& wakeups;
    MarketFeed& feed;
    Closes closes;
  };

  explicit HomeMarketsState(Services services, QObject* parent = nullptr);
  // Stops the loads still running and joins their threads.
  ~HomeMarketsState() override;

  bool active() const { return active_; }
  void setActive(bool active);
  bool windowShown() const { return windowShown_; }
  void setWindowShown(bool shown);
  bool windowActive() const { return windowActive_; }
  void setWindowActive(bool active);
  // The look drawn (a raw value; one that names no look is holo).
  QString look() const { return look_; }
  void setLook(const QString& look);
  int spot() const { return spot_; }
  // Held within 0 to 3.
  void setSpot(int spot);
  const std::map<std::string, std::vector<double>>& spark() const { return spark_; }
  QVariantMap sparkMap() const;
  const MarketPoll& poll() const { return poll_; }

  HomeMarketsFigures* figures() { return &figures_; }
  QString status() const { return status_; }

 Q_SIGNALS:
  void activeChanged();
  void windowShownChanged();
  void windowActiveChanged();
  void lookChanged();
  void spotChanged();
  void sparkChanged();
  void statusChanged();

 private:
  bool drawsSparklines() const;
  void followFeed();
  void sparkTask();
  void rotationTask();
  void rotate();

  Services services_;
  HomeMarketsFigures figures_;
  MarketPoll poll_;
  bool active_ = false;
  bool windowShown_ = true;
  bool windowActive_ = true;
  QString look_ = QStringLiteral("holo");
  int spot_ = 0;
  QString status_;
  std::map<std::string, std::vector<double>> spark_;
  std::uint64_t sparkRun_ = 0;  // the current sparkline run; results of an older one are dropped
  std::vector<std::jthread> loads_;
  bool rotating_ = false;
  Wakeups::Id rotation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brisel::app
