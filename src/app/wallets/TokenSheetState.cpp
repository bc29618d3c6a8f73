/*
 * Keeps the token sheet's texts as properties and replaces them together from the group in the
 * page's sheet slot. setPage() watches the page and the wallets model behind it; their signals,
 * like a new locale, run update(), which has TokenSheetText do the wording and then emits one
 * signal for all the fields. act() only passes its word on to the page.
 */
#include "app/wallets/TokenSheetState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/UserLocale.h"
#include "app/wallets/TokenSheetText.h"
#include "app/wallets/WalletsPageModel.h"
#include "app/wallets/WalletsViewModel.h"

namespace brisel::app {

TokenSheetState::TokenSheetState(QObject* parent)
    : QObject(parent), locale_(QString::fromStdString(userLocale())) {}

QObject* TokenSheetState::pageObject() const { return page_; }

void TokenSheetState::setPage(QObject* object) {
  // An object of another type casts to null and so has the same effect as clearing the page.
  auto* page = qobject_cast<WalletsPageModel*>(object);
  if (page == page_) return;
  if (page_) disconnect(page_, nullptr, this, nullptr);
  // This connection's sender is the wallets model, not the page, so disconnecting the page above
  // does not end it.
  disconnect(walletsWatch_);
  page_ = page;
  if (page_) {
    connect(page_, &WalletsPageModel::sheetChanged, this, &TokenSheetState::update);
    // The wallets model is looked up only when the page is set, so the page needs to have it by
    // then for renames to reach the sheet.
    if (page_->wallets())
      walletsWatch_ =
          connect(page_->wallets(), &WalletsViewModel::walletsChanged, this, &TokenSheetState::update);
  }
  emit pageChanged();
  update();
}

void TokenSheetState::setLocale(const QString& locale) {
  if (locale == locale_) return;
  locale_ = locale;
  update();
}

void TokenSheetState::act(const QString& word) {
  if (page_) page_->tokenAction(word);
}

void TokenSheetState::update() {
  // The sheet keeps showing its group while the slot hands over to the next sheet.
  if (!page_ || !page_->sheet() || !page_->sheet()->group) return;
  // The empty list stands in when there is no wallets model; the rows then carry the general name
  // "Wallet".
  static const std::vector<WalletAccount> none;
  const auto& wallets = page_->wallets() ? page_->wallets()->wallets() : none;
  const auto text = TokenSheetText::of(*page_->sheet()->group, wallets, locale_.toStdString());
  title_ = QString::fromStdString(text.title);
  subtitle_ = QString::fromStdString(text.subtitle);
  headline_ = QString::fromStdString(text.headline);
  change_ = QString::fromStdString(text.change);
  changeTone_ = text.changeTone;
  priced_ = text.priced;
  price_ = QString::fromStdString(text.price);
  logoChainID_ = QString::fromStdString(text.logoChainID);
  logoChainLogo_ = QString::fromStdString(text.logoChainLogo);
  QVariantList rows;
  for (const auto& row : text.rows) {
    rows.push_back(QVariantMap{{"wallet", QString::fromStdString(row.wallet)},
                               {"chainName", QString::fromStdString(row.chainName)},
                               {"logo", QString::fromStdString(row.logo)},
                               {"value", QString::fromStdString(row.value)},
                               {"amount", QString::fromStdString(row.amount)}});
  }
  rows_ = std::move(rows);
  emit shownChanged();
}

}  // namespace brisel::app
