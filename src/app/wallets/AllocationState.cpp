/*
 * Turns the wallets model's holdings into the slice and arc lists the allocation card reads. Both
 * setters and the model's holdingsChanged signal end in update(), which computes everything afresh
 * and signals only when a list differs.
 */
#include "app/wallets/AllocationState.h"

#include "app/wallets/Allocation.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

void AllocationState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  // Drops every connection from the old model to this object; otherwise its changes would keep
  // triggering update().
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::holdingsChanged, this, &AllocationState::update);
  emit walletsChanged();
  update();
}

void AllocationState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void AllocationState::update() {
  Allocation allocation;
  if (wallets_)
    allocation = Allocation::of(wallets_->holdings(
        walletID_.isEmpty() ? std::nullopt : std::optional(walletID_.toStdString()), std::nullopt));
  QVariantList slices, arcs;
  // When nothing is priced, both lists stay empty, which is what empty() reports. Otherwise ring()
  // gives one arc per slice, so ring[i] belongs to slices[i].
  if (!allocation.empty()) {
    const auto ring = allocation.ring();
    for (std::size_t i = 0; i < allocation.slices.size(); ++i) {
      const auto& slice = allocation.slices[i];
      slices.push_back(QVariantMap{{"label", QString::fromStdString(slice.label)},
                                   {"value", QString::fromStdString(Allocation::valueText(slice.value))},
                                   {"percent", QString::fromStdString(allocation.percentText(i))},
                                   {"colour", QString::fromStdString(ring[i].colour)}});
      // An undrawn arc is skipped though its slice keeps its legend row, so indexes in the two
      // lists may differ.
      if (ring[i].drawn())
        arcs.push_back(QVariantMap{
            {"from", ring[i].from}, {"to", ring[i].to}, {"colour", QString::fromStdString(ring[i].colour)}});
    }
  }
  if (slices == slices_ && arcs == arcs_) return;
  slices_ = std::move(slices);
  arcs_ = std::move(arcs);
  emit slicesChanged();
}

}  // namespace brisel::app
