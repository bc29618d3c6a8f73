/*
 * Keeps the QML rows of the networks card in step with one wallet of the model. A new model, a new
 * wallet id or one of three model signals leads to `update`, which computes all rows afresh
 * through `NetworkRow::rows` and converts them to variant maps. QML hears of it only when the
 * result differs from the rows already held.
 */
#include "app/wallets/NetworksCardState.h"

#include "app/wallets/NetworkRows.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

void NetworksCardState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  // Without this, the previous model would go on triggering updates of a card that no longer reads
  // from it.
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) {
    connect(wallets_, &WalletsViewModel::holdingsChanged, this, &NetworksCardState::update);
    connect(wallets_, &WalletsViewModel::unreachableChanged, this, &NetworksCardState::update);
    connect(wallets_, &WalletsViewModel::loadedChanged, this, &NetworksCardState::update);
  }
  emit walletsChanged();
  update();
}

void NetworksCardState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

// Without a model the main networks are still listed, and as no `known` function is passed they
// show a zero amount, not a dash.
void NetworksCardState::update() {
  std::vector<NetworkRow> rows;
  if (wallets_) {
    const std::string id = walletID_.toStdString();
    // A network this wallet was never read on has no value yet, not even $0.
    rows = NetworkRow::rows(
        wallets_->holdings(id, std::nullopt), wallets_->unreachable(),
        [this, &id](const wallet::Chain& chain) { return wallets_->balanceKnown(id, chain.id); });
  } else
    rows = NetworkRow::rows({}, {});
  QVariantList out;
  for (const auto& row : rows) {
    out.push_back(QVariantMap{{"chainID", QString::fromStdString(row.chain.id)},
                              {"name", QString::fromStdString(row.chain.name)},
                              {"logo", QString::fromStdString(row.chain.logo)},
                              {"fraction", row.fraction},
                              {"minimumBar", row.minimumBar()},
                              {"text", QString::fromStdString(row.text)}});
  }
  // Model signals can arrive without a visible difference for this wallet; comparing first keeps
  // the view from rebuilding equal rows.
  if (out == rows_) return;
  rows_ = std::move(out);
  emit rowsChanged();
}

}  // namespace brisel::app
