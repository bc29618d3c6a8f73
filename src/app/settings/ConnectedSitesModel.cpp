/*
 * Turns the permission store's sites into rows of ready-made text for the settings list.
 * Construction, a refresh and the store's change callbacks all end in one full rebuild, which
 * swaps the rows inside a model reset. The disconnect calls act on the store alone and never edit
 * rows here. Their toast appears only when the store reports success; a failed write is announced
 * through the store's save-failed callback instead.
 */
#include "app/settings/ConnectedSitesModel.h"

#include "app/shell/SaveToast.h"
#include "app/kit/TradeFormat.h"

#include "core/text/Graphemes.h"
#include "platform/Url.h"
#include "wallet/Chain.h"

#include <cmath>
#include <memory>

namespace brisel::app {

namespace {

// Counts and cuts by graphemes, so a combined character is never split. With `from` 15 and `head`
// 6, a 42-character text becomes 6 + ellipsis + 4, and one of 14 stays whole. Keep `from` at
// `head` + 4 or more, or the two ends would overlap.
std::string shortened(const std::string& text, std::size_t from, std::size_t head) {
  if (core::graphemeCount(text) < from) return text;
  return core::graphemePrefix(text, head) + "\u2026" + core::graphemeSuffix(text, 4);
}

}  // namespace

ConnectedSitesModel::ConnectedSitesModel(wallet::DappPermissions* sites, Wallets wallets, Toasts& toasts,
                                         std::function<platform::Date()> now, QObject* parent)
    : QAbstractListModel(parent),
      sites_(sites),
      wallets_(std::move(wallets)),
      toasts_(toasts),
      now_(std::move(now)) {
  if (sites_) {
    watch_ = sites_->sites().connect([this](const auto&) { reload(); });
    sites_->onUnsavedChanged([this] { reload(); });
    sites_->onSaveFailed([this] { SaveToast::failed(&toasts_, "the connected sites", "the write failed"); });
  }
  reload();
}

ConnectedSitesModel::~ConnectedSitesModel() {
  // The callbacks given to the store capture this model, so they must be taken off before it goes.
  // The store is a plain pointer and has to outlive the model.
  if (!sites_) return;
  sites_->sites().disconnect(watch_);
  sites_->onUnsavedChanged({});
  sites_->onSaveFailed({});
}

std::string ConnectedSitesModel::host(const std::string& origin) {
  const auto url = platform::Url::tryParse(origin);
  // A text that does not parse, or parses without a host, is shown whole, so the row still names
  // its site.
  if (!url || url->host().empty()) return origin;
  return url->host();
}

std::string ConnectedSitesModel::relative(platform::Date then, platform::Date now) {
  // The sentence around it is English, so the time is too, whatever the desktop's locale.
  return relativeAgo(then, now, "en_US");
}

std::string ConnectedSitesModel::sub(const wallet::DappPermissions::Site& site,
                                     const std::vector<wallet::WalletRecord>& wallets, platform::Date now) {
  // Stays in place when no record carries the site's wallet id.
  std::string name = "Deleted wallet";
  for (const auto& wallet : wallets) {
    if (wallet.id == site.walletID) {
      name = wallet.name;
      break;
    }
  }
  std::vector<std::string> parts;
  if (!site.address.empty()) {
    // The lookup can come back null; the line then gives the number itself, such as "chain 12345".
    const wallet::Chain* chain = wallet::Chain::withChainId(site.chainID);
    parts.push_back(shortened(site.address, 15, 6) + " on " +
                    (chain ? chain->name : "chain " + std::to_string(site.chainID)));
  }
  if (site.solana) parts.push_back(shortened(*site.solana, 13, 4) + " on Solana");
  std::string line = name + ", ";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i ? " and " : "") + parts[i];
  return line + ". Last used " + relative(site.lastUsed, now);
}

void ConnectedSitesModel::reload() {
  std::vector<Row> rows;
  if (sites_) {
    // One reading of the wallets and the clock serves every row of this rebuild. Without a wallet
    // source the list is empty, and each site reads as belonging to a deleted wallet.
    const auto wallets = wallets_ ? wallets_() : std::vector<wallet::WalletRecord>{};
    const platform::Date now = now_();
    for (const auto& site : sites_->sites().get())
      rows.push_back({site.origin, host(site.origin), sub(site, wallets, now)});
    for (const auto& origin : sites_->unsavedDisconnects()) rows.push_back({origin, host(origin), unsavedText, true});
  }
  // Taken before the rows are replaced, because the reset does not notify the `count` property and
  // countChanged is sent only when the number differs.
  const int before = count();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (before != count()) emit countChanged();
}

int ConnectedSitesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ConnectedSitesModel::data(const QModelIndex& index, int role) const {
  // Rejects rows outside the list, which keeps the cast and the unchecked indexing below in
  // bounds.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case OriginRole:
      return QString::fromStdString(row.origin);
    case HostRole:
    case Qt::DisplayRole:
      return QString::fromStdString(row.host);
    case SubRole:
      return QString::fromStdString(row.sub);
    case UnsavedRole:
      return row.unsaved;
    default:
      return {};
  }
}

QHash<int, QByteArray> ConnectedSitesModel::roleNames() const {
  return {{OriginRole, "origin"}, {HostRole, "host"}, {SubRole, "sub"}, {UnsavedRole, "unsaved"}};
}

void ConnectedSitesModel::disconnect(const QString& origin) {
  if (!sites_) return;
  const std::string text = origin.toStdString();
  if (sites_->disconnect(text)) toasts_.show("Disconnected " + host(text));
}

void ConnectedSitesModel::disconnectAll() {
  if (!sites_) return;
  if (sites_->disconnectAll()) toasts_.show("Disconnected every site");
}

void ConnectedSitesModel::retry() {
  if (!sites_) return;
  // Copied before the retry, so the toast can still name the site whatever the retry does to the
  // store's own list.
  const auto unsaved = sites_->unsavedDisconnects();
  if (unsaved.empty() || !sites_->retrySave()) return;
  toasts_.show(unsaved.size() == 1 ? "Disconnected " + host(*unsaved.begin()) : "Disconnected every site");
}

}  // namespace brisel::app
