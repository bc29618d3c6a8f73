/*
 * Holds what the receive sheet shows and works it out again whenever the wallet list, the chosen
 * wallet or the chosen network changes. start() picks the first wallet once, and update() then
 * derives the shown fields from the wallet and network ids through ReceiveAddress. A start wallet
 * counts only when it is set before the wallets, since the pick is not made a second time.
 */
#include "app/wallets/ReceiveSheetState.h"

#include "app/wallets/ReceiveAddress.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

namespace {

const wallet::Chain* mainnet(const QString& id) {
  for (const auto& chain : wallet::Chain::mainnets()) {
    if (QString::fromStdString(chain.id) == id) return &chain;
  }
  return nullptr;
}

}  // namespace

ReceiveSheetState::ReceiveSheetState(QObject* parent)
    : QObject(parent), chainID_(QString::fromStdString(wallet::Chain::base().id)) {
  // Fills the network's logo and note before any wallets are set; the address stays empty until
  // then.
  update();
}

void ReceiveSheetState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) connect(wallets_, &WalletsViewModel::walletsChanged, this, &ReceiveSheetState::update);
  emit walletsChanged();
  // The pick comes before update(), which looks up the address by the picked id.
  start();
  update();
}

void ReceiveSheetState::setStartWallet(const QString& id) {
  if (id == startWallet_) return;
  startWallet_ = id;
  emit startWalletChanged();
  if (!started_) {
    start();
    update();
  }
}

void ReceiveSheetState::start() {
  // Without wallets the pick stays open, so a later setWallets() can still make it.
  if (!wallets_ || started_) return;
  started_ = true;
  walletID_ =
      QString::fromStdString(ReceiveAddress::startingWallet(wallets_->wallets(), startWallet_.toStdString()));
}

void ReceiveSheetState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  // An explicit choice closes the automatic pick, so wallets that arrive later do not replace it.
  started_ = true;
  walletID_ = id;
  update();
  emit shownChanged();
}

void ReceiveSheetState::setChainID(const QString& id) {
  // update() dereferences the lookup of chainID_ unchecked, so an id that mainnet() cannot find
  // must never be stored.
  if (id == chainID_ || !mainnet(id)) return;
  chainID_ = id;
  update();
  emit shownChanged();
}

QVariantList ReceiveSheetState::chains() {
  QVariantList out;
  for (const auto& chain : wallet::Chain::mainnets()) {
    out.push_back(QVariantMap{{"id", QString::fromStdString(chain.id)},
                              {"name", QString::fromStdString(chain.name)},
                              {"logo", QString::fromStdString(chain.logo)}});
  }
  return out;
}

void ReceiveSheetState::update() {
  const auto& chain = *mainnet(chainID_);
  static const std::vector<WalletAccount> none;
  const auto& list = wallets_ ? wallets_->wallets() : none;
  QVariantList options;
  for (const auto& w : list) {
    options.push_back(QVariantMap{{"id", QString::fromStdString(w.record.id.uuidString())},
                                  {"title", QString::fromStdString(w.record.name)}});
  }
  const std::string id = walletID_.toStdString();
  const auto address = ReceiveAddress::address(list, id, chain);
  picker_ = list.size() >= 2;
  options_ = std::move(options);
  chainLogo_ = QString::fromStdString(chain.logo);
  address_ = QString::fromStdString(address);
  short_ = QString::fromStdString(ReceiveAddress::shortForm(address));
  note_ = QString::fromStdString(ReceiveAddress::note(chain));
  missing_ = QString::fromStdString(ReceiveAddress::missing(list, id, chain));
  // Sent after every field is assigned, so a view reading several of them sees one wallet and
  // network throughout.
  emit shownChanged();
}

}  // namespace brisel::app
