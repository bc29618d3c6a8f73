/*
 * Supplies QML with fixed calendar strings: the drag type, the hour texts and the access banner.
 * The banner's four functions take the same access number and service flag and test for the
 * missing service first, so one pair of arguments yields a title, text, button and action that
 * match.
 */
#include "app/calendar/CalTexts.h"

#include "app/calendar/CalBoardLayout.h"
#include "app/stores/CalendarStore.h"

namespace brisel::app {

QString CalTexts::dragType() {
  // The length goes along because a data pointer alone needn't end in a null character.
  return QString::fromLatin1(CalBoardLayout::dragType.data(),
                             static_cast<qsizetype>(CalBoardLayout::dragType.size()));
}

QString CalTexts::hourLabel(int hour) { return QStringLiteral("%1:00").arg(hour); }

QString CalTexts::hourHint(int hour) { return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')); }

namespace {

using Access = CalendarStore::Access;

Access accessOf(int value) {
  // Numbers from 0 to denied are taken as they are; others, such as -1, become unknown, for which
  // the banner offers to ask for access. The check relies on denied being the last enumerator.
  return value >= 0 && value <= static_cast<int>(Access::denied) ? static_cast<Access>(value)
                                                                 : Access::unknown;
}

}  // namespace

QString CalTexts::bannerTitle(int access, bool serviceMissing) {
  if (serviceMissing) return QStringLiteral("No desktop calendar on this computer");
  switch (accessOf(access)) {
    case Access::full:
      return {};
    case Access::writeOnly:
      return QStringLiteral("Brisel can add events but not read them");
    case Access::unknown:
    case Access::denied:
      break;
  }
  return QStringLiteral("Calendar access is off");
}

QString CalTexts::bannerText(int access, bool serviceMissing) {
  if (serviceMissing) {
    return QStringLiteral(
        "Your calendar's events show here when the desktop's calendar service, Evolution Data Server, "
        "runs. Install evolution-data-server, then start Brisel again.");
  }
  if (accessOf(access) == Access::unknown)
    return QStringLiteral("Brisel reads your events on this device. Nothing leaves it.");
  if (accessOf(access) == Access::full) return {};
  // Write-only and denied access are what remains here, and they share this text though their
  // titles differ.
  return QStringLiteral("Turn on full access to Calendars for Brisel in Settings to see your events here.");
}

QString CalTexts::bannerButton(int access, bool serviceMissing) {
  if (serviceMissing) return {};
  if (accessOf(access) == Access::unknown) return QStringLiteral("Allow access");
  if (accessOf(access) == Access::full) return {};
  return QStringLiteral("Open Settings");
}

// Has to branch as bannerButton() does, so that a button with a label also has an action.
QString CalTexts::bannerAction(int access, bool serviceMissing) {
  if (serviceMissing) return {};
  if (accessOf(access) == Access::unknown) return QStringLiteral("allow");
  if (accessOf(access) == Access::full) return {};
  return QStringLiteral("settings");
}

}  // namespace brisel::app
