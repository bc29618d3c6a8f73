/*
 * Keeps the overview's row model and caption in step with the wallets view model. Each watched
 * signal leads to the same update, which rebuilds the rows from scratch, so no partial state has
 * to be tracked. The row model lives as long as this object, and its contents are replaced in
 * place.
 */
#include "app/wallets/AllWalletsState.h"

#include "app/kit/MoneyFmt.h"
#include "app/kit/RecordListModel.h"
#include "app/wallets/BalanceCardRules.h"
#include "app/wallets/WalletsViewModel.h"

#include <cmath>

namespace brisel::app {

AllWalletsState::AllWalletsState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"walletID", "name", "shortAddress", "total", "phraseTitle"})) {
  // Gives the caption its text for zero wallets before a view model is set.
  update();
}

AllWalletsState::~AllWalletsState() = default;

void AllWalletsState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  // Drops the connections to the old view model, so its changes no longer trigger updates here.
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) {
    // The overall total is watched too, because a wallet's own figure is shown or withheld
    // depending on it.
    for (auto signal : {&WalletsViewModel::walletsChanged, &WalletsViewModel::holdingsChanged,
                        &WalletsViewModel::aaveUSDChanged, &WalletsViewModel::walletTotalsChanged,
                        &WalletsViewModel::loadedChanged, &WalletsViewModel::totalUSDChanged})
      connect(wallets_, signal, this, &AllWalletsState::update);
  }
  emit walletsChanged();
  update();
}

QObject* AllWalletsState::rows() const { return rows_.get(); }

void AllWalletsState::update() {
  std::vector<RecordListModel::Row> rows;
  std::size_t count = 0;
  if (wallets_) {
    count = wallets_->wallets().size();
    for (const auto& w : wallets_->wallets()) {
      const QString id = QString::fromStdString(w.id());
      // A wallet's figure is known once it was read and the overall total is (no network down, every
      // holding priced); until then it is a dash, never $0.
      const auto total = wallets_->walletLoaded(w.id())
                             ? BalanceCardRules::shownUSD(wallets_->totalUSD(), true, wallets_->total(w.id()))
                             : std::nullopt;
      // The id is both the row's key and a field, so the views can read it.
      rows.push_back({id,
                      {{"walletID", id},
                       {"name", QString::fromStdString(w.record.name)},
                       {"shortAddress", QString::fromStdString(w.shortAddress())},
                       {"total", QString::fromStdString(total ? MoneyFmt::usd(*total, 2) : "$\u2014")},
                       {"phraseTitle", w.record.backedUp ? QStringLiteral("Recovery phrase")
                                                         : QStringLiteral("Back up words")}}});
    }
  }
  // Must come before the label check: a changed balance leaves the caption the same, and the early
  // return would then skip the rows.
  rows_->setRows(std::move(rows));
  const QString label = QString::fromStdString(BalanceCardRules::totalLabel(count));
  if (label == label_) return;
  label_ = label;
  emit shownChanged();
}

}  // namespace brisel::app
