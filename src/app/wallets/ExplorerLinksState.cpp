/*
 * Keeps the explorer links current for a view. Each setter ignores an equal value, else stores it,
 * signals its own change and recomputes through `update`; the view model's wallet changes lead
 * there too. `update` is the one place that replaces the links, and it signals only when they
 * differ.
 */
#include "app/wallets/ExplorerLinksState.h"

#include "app/wallets/WalletsViewModel.h"

#include <QVariantMap>

namespace brisel::app {

void ExplorerLinksState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  // Without this the former model's changes would go on running `update` here.
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::walletsChanged, this, &ExplorerLinksState::update);
  emit walletsChanged();
  update();
}

void ExplorerLinksState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void ExplorerLinksState::setChainID(const QString& id) {
  if (id == chainID_) return;
  chainID_ = id;
  emit chainIDChanged();
  update();
}

QVariantList ExplorerLinksState::chips() const {
  QVariantList out;
  for (const auto& chip : links_.chips)
    out.append(QVariantMap{{"chainID", QString::fromStdString(chip.chainID)},
                           {"name", QString::fromStdString(chip.name)},
                           {"logo", QString::fromStdString(chip.logo)},
                           {"url", QString::fromStdString(chip.url)}});
  return out;
}

void ExplorerLinksState::update() {
  std::optional<wallet::Chain> chain;
  // An id the table does not have leaves `chain` unset, which gives the default networks rather
  // than an empty block.
  if (!chainID_.isEmpty())
    if (const auto* row = wallet::Chain::withId(chainID_.toStdString())) chain = *row;
  const std::vector<WalletAccount> none;
  auto next =
      ExplorerLinks::make(wallets_ ? wallets_->wallets() : none,
                          walletID_.isEmpty() ? std::nullopt : std::optional(walletID_.toStdString()), chain);
  // Wallet changes that do not touch the links, such as one to a wallet not shown here, end here,
  // so the view does not rebuild its chips.
  if (next == links_) return;
  links_ = std::move(next);
  emit linksChanged();
}

}  // namespace brisel::app
