/*
 * Holds a copy of what one wallet's page shows, so that QML reads plain fields and not the model.
 * Setting the wallet id or a change of the model's wallet list runs `update`, which looks the
 * record up, has `OneWalletText` word it and replaces the fields. The selected tab is separate
 * state with its own signal; it changes through `setTab`, which `appeared` also uses to apply the
 * model's open-tab request.
 */
#include "app/wallets/OneWalletState.h"

#include "app/wallets/OneWalletText.h"
#include "app/wallets/WalletsViewModel.h"

#include <algorithm>

namespace brisel::app {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

// Nothing is read yet: the fields keep their defaults until an id is set or the wallet list
// changes. `wakeups` is held by reference and must outlive this object.
OneWalletState::OneWalletState(WalletsViewModel& wallets, Wakeups& wakeups, QObject* parent)
    : QObject(parent), wallets_(&wallets), wakeups_(wakeups) {
  connect(&wallets, &WalletsViewModel::walletsChanged, this, &OneWalletState::update);
}

void OneWalletState::setWalletID(const QString& id) {
  if (walletID_ == id) return;
  walletID_ = id;
  update();
  // Emitted even when `update` has just done so, because `walletID` shares this signal and
  // `update` stays silent if the new wallet's shown fields equal the old one's.
  emit walletChanged();
}

void OneWalletState::setTab(const QString& tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  emit tabChanged();
}

QString OneWalletState::phraseTitle() const { return text(OneWalletText::phraseButton(backedUp_)); }

QVariantList OneWalletState::tabs() const {
  QVariantList out;
  // The inner list is wrapped in a QVariant because appending a bare QVariantList would splice its
  // items into `out`, giving a flat list instead of [tag, title] pairs.
  for (const auto& [tag, title] : OneWalletText::tabs())
    out.append(QVariant(QVariantList{text(tag), text(title)}));
  return out;
}

QString OneWalletState::bannerText() const { return QString::fromUtf8(OneWalletText::bannerText); }
QString OneWalletState::securityNote() const { return QString::fromUtf8(OneWalletText::securityNote); }
QString OneWalletState::removeFromDevice() const { return text(OneWalletText::removeFromDevice()); }

QString OneWalletState::copiedToast(const QString& lineName) const {
  return text(OneWalletText::copiedToast(lineName.toStdString()));
}

// The request stays set until the wakeup fires, so another page that appears within that time
// opens on the same tab. Without a request the current tab is kept.
void OneWalletState::appeared() {
  if (!wallets_ || !wallets_->openTab) return;
  setTab(text(*wallets_->openTab));
  // Not tied to this page: a page that goes within the 2 s still has the request cleared.
  QPointer<WalletsViewModel> wallets = wallets_;
  // The callback captures the guarded pointer and not `this`, so it can run after the page is gone
  // and does nothing if the model is gone too.
  wakeups_.after(handOffSeconds, [wallets] {
    if (wallets) wallets->openTab.reset();
  });
}

// An id that matches no wallet, as after a removal, leaves the locals empty, so the previous
// wallet's name, addresses and security lines are cleared and `found` turns false.
void OneWalletState::update() {
  const auto account = wallets_ ? wallets_->wallet(walletID_.toStdString()) : std::nullopt;
  // Compared before `found_` is overwritten on the next line; swapped, the difference would be
  // lost.
  bool changed = found_ != account.has_value();
  found_ = account.has_value();
  QString name, label;
  bool backedUp = false;
  QVariantList lines, security;
  if (account) {
    const auto& record = account->record;
    name = text(record.name);
    label = text(OneWalletText::label(record.name, record.wordCount));
    backedUp = record.backedUp;
    for (const auto& line : OneWalletText::addressLines(record)) {
      QStringList logos;
      for (const auto& logo : line.logos) logos << text(logo);
      lines.append(QVariantMap{{"name", text(line.name)},
                               {"address", text(line.address)},
                               {"shown", text(line.shown)},
                               {"help", text(line.help)},
                               {"logos", logos}});
    }
    const auto& mono = OneWalletText::monoKeys();
    // A line is monospaced when its label is among `monoKeys`: "EVM path" is, "Created" is not.
    for (const auto& [key, value] : OneWalletText::securityLines(record, core::UserCalendar::current()))
      security.append(
          QVariantMap{{"label", text(key)},
                      {"value", text(value)},
                      {"mono", QVariant(std::find(mono.begin(), mono.end(), key) != mono.end())}});
  }
  // The comparison has to come before the assignments below, and the signal after them, so that
  // whoever reads the properties on `walletChanged` gets the new values.
  changed = changed || name != name_ || label != label_ || backedUp != backedUp_ || lines != addressLines_ ||
            security != securityLines_;
  name_ = name;
  label_ = label;
  backedUp_ = backedUp;
  addressLines_ = lines;
  securityLines_ = security;
  if (changed) emit walletChanged();
}

}  // namespace brisel::app
