/*
 * Turns the wallets model's token groups into list rows, a header and a note for the empty list.
 * Each setter that changes something, and both watched model signals, lead to update(), which
 * builds everything afresh from the chosen wallet and network. When there are no groups, failed()
 * is asked first and known() only if no read failed, so a failure is told before loading or
 * emptiness.
 */
#include "app/wallets/TokenListState.h"

#include "app/kit/RecordListModel.h"
#include "app/wallets/TokenRows.h"
#include "app/wallets/WalletsViewModel.h"

#include <QStringList>

#include <algorithm>

namespace brisel::app {

namespace {

std::optional<wallet::Chain> chainWithID(const QString& id) {
  for (const auto& chain : wallet::Chain::all()) {
    if (QString::fromStdString(chain.id) == id) return chain;
  }
  return std::nullopt;
}

}  // namespace

// These names are the ones update() fills in for each row, so a field added or renamed must change
// in both places.
TokenListState::TokenListState(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RecordListModel>(std::vector<QByteArray>{
          "groupID", "symbol", "testnet", "amount", "chainLogos", "chainName", "logoChainID", "logoChainLogo",
          "priced", "value", "change", "changeSign", "noPrice"})) {
  // Run once without a model, this already gives the texts "0 tokens on 0 networks" and the
  // loading note.
  update();
}

TokenListState::~TokenListState() = default;

void TokenListState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  // The old model is let go before the pointer changes; otherwise its signals would go on calling
  // update() here.
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) {
    connect(wallets_, &WalletsViewModel::holdingsChanged, this, &TokenListState::update);
    connect(wallets_, &WalletsViewModel::loadedChanged, this, &TokenListState::update);
  }
  emit walletsChanged();
  update();
}

void TokenListState::setWalletID(const QString& id) {
  if (id == walletID_) return;
  walletID_ = id;
  emit walletIDChanged();
  update();
}

void TokenListState::setChainID(const QString& id) {
  // An unknown id is turned into "" before the comparison, so setting one while all networks are
  // shown emits nothing.
  const QString known = chainWithID(id) ? id : QString();
  if (known == chainID_) return;
  chainID_ = known;
  emit chainIDChanged();
  update();
}

QObject* TokenListState::rows() const { return rows_.get(); }

bool TokenListState::known(const wallet::Chain* filter) const {
  if (!wallets_ || !wallets_->loaded()) return false;
  // With every wallet shown, the end of the first load is enough, and the network filter plays no
  // part.
  if (walletID_.isEmpty()) return true;
  const std::string id = walletID_.toStdString();
  return filter ? wallets_->balanceKnown(id, filter->id) : wallets_->walletLoaded(id);
}

std::vector<wallet::Chain> TokenListState::failed(const wallet::Chain* filter) const {
  std::vector<wallet::Chain> out;
  if (!wallets_ || !wallets_->loaded()) return out;
  // Without a filter only main networks are looked at, so a test network's failure is reported
  // only when that network is the filter.
  const std::vector<wallet::Chain> scope =
      filter ? std::vector<wallet::Chain>{*filter} : wallet::Chain::mainnets();
  for (const auto& chain : scope) {
    bool unknown = false;
    if (walletID_.isEmpty()) {
      // Every wallet's read of it failed.
      const auto& all = wallets_->wallets();
      // std::all_of is true for an empty range, so without the check for emptiness having no
      // wallets would count as every network failing.
      unknown = !all.empty() && std::all_of(all.begin(), all.end(), [&](const WalletAccount& w) {
        return wallets_->balanceFailed(w.id(), chain.id);
      });
    } else {
      unknown = wallets_->balanceFailed(walletID_.toStdString(), chain.id);
    }
    if (unknown) out.push_back(chain);
  }
  return out;
}

void TokenListState::update() {
  const auto filter = chainWithID(chainID_);
  std::vector<TokenGroup> groups;
  // Without a model the groups stay empty and the code below still runs, which clears the rows of
  // a model that was taken away.
  if (wallets_)
    groups = wallets_->tokenGroups(
        walletID_.isEmpty() ? std::nullopt : std::optional(walletID_.toStdString()), filter);
  std::vector<RecordListModel::Row> rows;
  for (const auto& group : groups) {
    const auto row = TokenRow::of(group);
    QStringList logos;
    for (const auto& logo : row.chainLogos) logos << QString::fromStdString(logo);
    const QString key = QString::fromStdString(row.id);
    rows.push_back({key,
                    {{"groupID", key},
                     {"symbol", QString::fromStdString(row.symbol)},
                     {"testnet", row.testnet},
                     {"amount", QString::fromStdString(row.amount)},
                     {"chainLogos", logos},
                     {"chainName", QString::fromStdString(row.chainName)},
                     {"logoChainID", QString::fromStdString(row.logoChainID)},
                     {"logoChainLogo", QString::fromStdString(row.logoChainLogo)},
                     {"priced", row.priced},
                     {"value", QString::fromStdString(row.value)},
                     {"change", QString::fromStdString(row.change)},
                     {"changeSign", row.changeSign},
                     {"noPrice", QString::fromStdString(row.noPrice)}}});
  }
  // The rows are handed over before the comparison below, because an amount can change while
  // header and note stay the same.
  rows_->setRows(std::move(rows));
  const QString header = QString::fromStdString(TokenRow::header(groups, filter));
  QString empty;
  if (groups.empty()) {
    // A read that failed says so, rather than loading for ever or claiming there is nothing.
    const auto down = failed(filter ? &*filter : nullptr);
    empty =
        QString::fromStdString(down.empty() ? TokenRow::emptyText(known(filter ? &*filter : nullptr), filter)
                                            : TokenRow::failedText(down));
  }
  // shownChanged covers only the two texts, so it is left out when neither differs.
  if (header == header_ && empty == emptyText_) return;
  header_ = header;
  emptyText_ = empty;
  emit shownChanged();
}

}  // namespace brisel::app
