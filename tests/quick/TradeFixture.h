#pragma once

// The Trade page's view tests: an app root whose market reads go to a local stand-in of
// Hyperliquid's info endpoint (its markets HYPE, BTC, ETH, SOL and the builder dex's TSLA and GOLD),
// with controls the QML tests call: take the endpoint down and up, count its requests, and mark the
// app model busy as a running reply does.

#include "app/AppRoot.h"
#include "support/PerpInfoFake.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TradeFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(brisel::app::AppRoot* app READ app CONSTANT)
 public:
  // Makes the parts of a root; the fixture points its market reads at the stand-in.
  using Parts = std::function<brisel::app::AppRoot::Parts()>;
  explicit TradeFixture(const Parts& parts);
  ~TradeFixture() override;

  brisel::app::AppRoot* app() { return app_.get(); }
  Q_INVOKABLE void setDown(bool down) { fake_.setDown(down); }
  // "ok", "fail", "malformed" or "held" for a kind ("perps", "book", "trades", "candles").
  Q_INVOKABLE void setMode(const QString& kind, const QString& mode);
  Q_INVOKABLE void release() { fake_.release(); }
  Q_INVOKABLE int count(const QString& kindAtCoin) const { return fake_.count(kindAtCoin.toStdString()); }
  Q_INVOKABLE QStringList intervals() const;
  Q_INVOKABLE void setBusy(bool busy);
  // The locale the number texts follow (LC_ALL, "de_DE.UTF-8"); the one before comes back with
  // restoreLocale() and when the fixture goes.
  Q_INVOKABLE void setNumberLocale(const QString& locale);
  Q_INVOKABLE void restoreLocale();

 private:
  brisel::test::PerpInfoFake fake_;
  std::unique_ptr<brisel::app::AppRoot> app_;
  std::optional<std::optional<std::string>> savedLocale_;
};
