/*
 * Answers what a network picker shows from the chain table and the one id it holds. The id is
 * stored as given and looked up afresh at each read, so one change signal serves both name and
 * logo. The menu entries and the group of logos come from the table alone and do not depend on the
 * choice.
 */
#include "app/wallets/ChainFilterState.h"

#include "wallet/Chain.h"

#include <QVariantMap>

namespace brisel::app {

namespace {
// Null both for no choice and for an id the table does not have, so callers treat the two alike.
const wallet::Chain* chosen(const QString& id) {
  if (id.isEmpty()) return nullptr;
  return wallet::Chain::withId(id.toStdString());
}
}  // namespace

void ChainFilterState::setChainID(const QString& id) {
  if (id == chainID_) return;
  chainID_ = id;
  emit chainIDChanged();
}

QVariantList ChainFilterState::chains() {
  QVariantList out;
  for (const auto& chain : wallet::Chain::all()) {
    out.append(QVariantMap{{"id", QString::fromStdString(chain.id)},
                           {"name", QString::fromStdString(chain.name)},
                           {"logo", QString::fromStdString(chain.logo)}});
  }
  return out;
}

QStringList ChainFilterState::allLogos() {
  QStringList out;
  for (const auto& chain : wallet::Chain::mainnets()) {
    // A table with fewer than four main networks gives a shorter list.
    if (out.size() == 4) break;
    out.append(QString::fromStdString(chain.logo));
  }
  return out;
}

QString ChainFilterState::name() const {
  const auto* chain = chosen(chainID_);
  return chain ? QString::fromStdString(chain->name) : QString::fromLatin1(allText);
}

QString ChainFilterState::logo() const {
  const auto* chain = chosen(chainID_);
  return chain ? QString::fromStdString(chain->logo) : QString();
}

}  // namespace brisel::app
