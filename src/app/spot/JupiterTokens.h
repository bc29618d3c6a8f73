#pragma once

#ifndef Q_MOC_RUN
#include "app/stores/FeedState.h"
#include "platform/Date.h"
#include "platform/MainExecutor.h"
#include "platform/TaskGroup.h"
#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/MarketDiskCache.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The tradable Solana tokens: Jupiter's verified list with at least $50,000 of liquidity. A copy
// under an hour old shows at once at start; a refresh is asked for by the spot screen and skipped
// while one runs or while the last success is younger than the caller's minimum age. A failed
// refresh keeps the rows, the time and the cached file, and sets `lastFailed`. Lives on the main
// thread; the request runs on a thread of its own.
class JupiterTokens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The token list is made by the application.")
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(QDateTime updated READ updatedTime NOTIFY updatedChanged)
  Q_PROPERTY(bool lastFailed READ lastFailed NOTIFY lastFailedChanged)
  Q_PROPERTY(int count READ count NOTIFY rowsChanged)

 public:
  using Row = wallet::JupiterTokenRow;
  static constexpr const char* cacheKey = "jupiter-verified";
  static constexpr double cacheMaxAge = 3600;

  struct Services {
    platform::MainExecutor& main;
    // None: every refresh fails (fixtures without a network).
    std::shared_ptr<const wallet::JupiterTokenAPI> api;
    std::optional<wallet::MarketDiskCache> cache = std::nullopt;
    std::function<platform::Date()> now = platform::Date::now;
  };

  explicit JupiterTokens(Services services, QObject* parent = nullptr);
  ~JupiterTokens() override;

  const std::vector<Row>& rows() const { return rows_; }
  FeedState state() const { return state_; }
  // The sentence of a refused endpoint setting when that is why the last read failed; else none.
  const std::optional<std::string>& failureText() const { return failure_; }
  const std::optional<platform::Date>& updated() const { return updated_; }
  bool lastFailed() const { return lastFailed_; }
  bool loading() const { return loading_; }
  int count() const { return static_cast<int>(rows_.size()); }

  // Loads the list unless one load runs, or (unforced) the last success is at most `minAge` seconds
  // old. `done` runs on the main thread when this call is over.
  void refresh(bool force, double minAge, std::function<void()> done);
  Q_INVOKABLE void refresh(bool force, double minAge) { refresh(force, minAge, {}); }
  // What a list shows for the mode and the search text.
  std::vector<Row> list(bool memes, std::string_view search) const {
    return wallet::JupiterTokenAPI::list(rows_, memes, search);
  }

  QString stateName() const;
  QDateTime updatedTime() const;

 signals:
  void rowsChanged();
  void stateChanged();
  void updatedChanged();
  void lastFailedChanged();

 private:
  void apply(std::optional<std::vector<Row>> result);
  void setRows(std::vector<Row> rows);
  void setState(FeedState state);
  void setUpdated(std::optional<platform::Date> updated);
  void setLastFailed(bool failed);

  platform::MainExecutor& main_;
  std::shared_ptr<const wallet::JupiterTokenAPI> api_;
  std::optional<wallet::MarketDiskCache> cache_;
  std::function<platform::Date()> now_;

  std::vector<Row> rows_;
  FeedState state_ = FeedState::loading;
  std::optional<std::string> failure_;
  std::optional<platform::Date> updated_;
  bool lastFailed_ = false;
  std::optional<platform::Date> last_;  // none: the distant past
  bool loading_ = false;
  std::vector<std::function<void()>> waiting_;

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  platform::TaskGroup tasks_;  // last: stopped and joined before the rest goes
};

}  // namespace brisel::app
