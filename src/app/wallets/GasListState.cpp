/*
 * Turns the view model's gas tanks into rows of a list model. A change of model, wallet or network
 * kind, or of the holdings, runs `update`, which reads the tanks, has them filtered and worded,
 * and hands over the full set of rows. The list model is made once and lives as long as this
 * object, so `rows` gives the same pointer throughout.
 */
#include "app/wallets/GasListState.h"

#include "app/kit/RecordListModel.h"
#include "app/wallets/GasRows.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

// These role names are repeated as the keys of each row in `update`; the two lists must stay in
// step.
GasListState::GasListState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(
          std::vector<QByteArray>{"chainID", "name", "logo", "balance", "empty", "value"})) {}

// Defined here, where RecordListModel is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
GasListState::~GasListState() = default;

void GasListState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::holdingsChanged, this, &GasListState::update);
  emit walletsChanged();
  update();
}

void GasListState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void GasListState::setTestnets(bool on) {
  if (on == testnets_) return;
  testnets_ = on;
  emit testnetsChanged();
  update();
}

QObject* GasListState::rows() const { return rows_.get(); }

void GasListState::update() {
  std::vector<GasTank> tanks;
  // With no model the tanks stay empty, so the list is cleared instead of keeping the former
  // model's rows.
  if (wallets_)
    tanks = wallets_->gas(walletID_.isEmpty() ? std::nullopt : std::optional(walletID_.toStdString()));
  std::vector<RecordListModel::Row> rows;
  for (const auto& row : GasRow::rows(tanks, testnets_)) {
    rows.push_back({QString::fromStdString(row.chainID),
                    {{"chainID", QString::fromStdString(row.chainID)},
                     {"name", QString::fromStdString(row.name)},
                     {"logo", QString::fromStdString(row.logo)},
                     {"balance", QString::fromStdString(row.balance)},
                     {"empty", row.empty},
                     {"value", QString::fromStdString(row.value)}}});
  }
  rows_->setRows(std::move(rows));
}

}  // namespace brisel::app
