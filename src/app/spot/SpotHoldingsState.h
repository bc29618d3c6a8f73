#pragma once

#ifndef Q_MOC_RUN
#include "app/host/Wakeups.h"
#include "app/spot/SolanaHoldings.h"
#include "app/spot/SpotHoldingsText.h"
#include "app/stores/MarketPoll.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The state of the Trade page's "Solana tokens" section and of the holding sheet it opens: the
// section's head, its rows with and without a price, whether the unpriced ones are listed, its
// source note; the open holding (a tap's row, looked up again by its mint on every change of the
// list, so the sheet follows refreshes and shows the tapped row once the mint is gone), the sheet's
// figures and its payout choice. While `active` (the section on screen and its window shown) it asks
// the holdings for an unforced refresh at once and every 30 s, never backing off. A sale closes the
// sheet, then 0.45 s later hands the holding, the percent and the payout read at the tap to the sell
// flow. Made by the app root for the section's view; lives on the main thread.
class SpotHoldingsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Solana tokens section's state is made by the app root.")
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // The head: {view: "status", kind: "loading"|"failed"|"empty", text, retry} for a status line;
  // {view: "empty", icon, title, note} for the empty wallet; {view: "total", total} over the rows.
  Q_PROPERTY(QVariantMap head READ headMap NOTIFY listChanged)
  // The rows as {id, symbol, amount, value, priced, pnl, tone, unverified, logoKey, icon}.
  Q_PROPERTY(QVariantList priced READ pricedList NOTIFY listChanged)
  Q_PROPERTY(QVariantList unpriced READ unpricedList NOTIFY listChanged)
  Q_PROPERTY(bool showUnpriced READ showUnpriced WRITE setShowUnpriced NOTIFY showUnpricedChanged)
  // "" while there is nothing without a price.
  Q_PROPERTY(QString toggleText READ toggleText NOTIFY toggleChanged)
  // "" while the note is not shown.
  Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY listChanged)
  // The open holding's mint ("" while no sheet is open) and the sheet's figures: {mint, title,
  // subtitle, logoKey, icon, amount, price, unverified, stats: [{label, value, tone}], note,
  // sellPanel, payoutChoice, frozen, sellLine, sellTone, explorer}.
  Q_PROPERTY(QString openMint READ openMint NOTIFY openChanged)
  Q_PROPERTY(QVariantMap sheet READ sheetMap NOTIFY sheetChanged)
  Q_PROPERTY(bool toUSDC READ toUSDC WRITE setToUSDC NOTIFY toUSDCChanged)

 public:
  using Sell = std::function<void(const SolanaHoldings::Holding& holding, int percent, bool toUSDC)>;

  static constexpr double pollSeconds = 30;
  static constexpr double sellDelay = 0.45;

  struct Services {
    SolanaHoldings& holdings;
    Wakeups& wakeups;
    // The sell flow (none: a sale does nothing once the sheet closed).
    Sell sell = {};
    // The explorer's base address (a setting).
    std::string explorerBase = std::string(SpotHoldingsText::explorerBase);
    std::function<std::string()> locale = {};
  };

  explicit SpotHoldingsState(Services services, QObject* parent = nullptr);
  ~SpotHoldingsState() override;

  bool active() const { return active_; }
  void setActive(bool active);
  bool showUnpriced() const { return showUnpriced_; }
  void setShowUnpriced(bool shown);
  bool toUSDC() const { return toUSDC_; }
  void setToUSDC(bool usdc);
  const MarketPoll& poll() const { return poll_; }

  SpotHoldingsText::Head head() const;
  std::vector<SpotHoldingsText::Row> rows(bool priced) const;
  // The open holding as the list holds it now, else as it was tapped; none while no sheet is open.
  std::optional<SolanaHoldings::Holding> openHolding() const;
  std::optional<SpotHoldingsText::Sheet> sheet() const;

  // The refresh button and Retry: a forced refresh.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void toggleUnpriced() { setShowUnpriced(!showUnpriced_); }
  // A tap on a row: opens the sheet of that holding (nothing for a mint the list does not hold).
  Q_INVOKABLE void open(const QString& mint);
  // The sheet closed.
  Q_INVOKABLE void close();
  // A percent button of the sheet: 25, 50 or 100.
  Q_INVOKABLE void sell(int percent);

  QVariantMap headMap() const;
  QVariantList pricedList() const { return listOf(rows(true)); }
  QVariantList unpricedList() const { return listOf(rows(false)); }
  QString toggleText() const;
  QString sourceNote() const;
  QString openMint() const { return open_ ? QString::fromStdString(open_->id) : QString(); }
  QVariantMap sheetMap() const;
  // The views' values, for the gallery's pictures too.
  static QVariantMap headFor(SpotHoldingsText::Head head, double total);
  static QVariantMap rowFor(const SpotHoldingsText::Row& row);
  static QVariantList listOf(const std::vector<SpotHoldingsText::Row>& rows);
  static QVariantMap sheetFor(const SpotHoldingsText::Sheet& sheet);

 signals:
  void activeChanged();
  void listChanged();
  void showUnpricedChanged();
  void toggleChanged();
  void openChanged();
  void sheetChanged();
  void toUSDCChanged();

 private:
  std::string locale() const;

  SolanaHoldings& holdings_;
  Wakeups& wakeups_;
  Sell sell_;
  std::string explorerBase_;
  std::function<std::string()> locale_;
  bool active_ = false;
  bool showUnpriced_ = false;
  bool toUSDC_ = true;
  std::optional<SolanaHoldings::Holding> open_;  // the tapped row
  MarketPoll poll_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
