/*
 * Turns each QString into a std::string for the app's own address functions and turns their
 * answers back, keeping no state, so each call depends on its arguments alone.
 */
#include "ui/AddressLook.h"

#include "app/kit/AddressText.h"

namespace brisel::ui {

bool AddressLook::looksLikeAddress(const QString& text) const {
  return app::AddressText::looksLikeAddress(text.toStdString());
}

QString AddressLook::shown(const QString& address, bool full) const {
  return QString::fromStdString(app::AddressText::shown(address.toStdString(), full));
}

QString AddressLook::shortAddr(const QString& address) const {
  return QString::fromStdString(app::shortAddr(address.toStdString()));
}

}  // namespace brisel::ui
