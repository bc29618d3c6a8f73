/*
 * Keeps the settings tabs in one table that supplies both the tab bar's pairs and the test for a
 * valid key, and words the toast for the Home switches.
 */
#include "app/settings/SettingsPageState.h"

#include <array>
#include <utility>

namespace brisel::app {

namespace {

// Rows appear in this order, and a new tab needs only a new row and a matching array size. Keys
// are matched with case, so "Home" is not a key.
constexpr std::array<std::pair<const char*, const char*>, 7> table{{{"profile", "Profile"},
                                                                    {"safety", "Safety"},
                                                                    {"memory", "Memory"},
                                                                    {"models", "Models"},
                                                                    {"cloud", "Cloud"},
                                                                    {"sites", "Sites"},
                                                                    {"home", "Home"}}};

}  // namespace

QVariantList SettingsPageState::tabs() {
  QVariantList out;
  // The explicit QVariant keeps each pair as one nested entry. Appending the bare list would join
  // its items on, giving 14 strings instead of 7 pairs.
  for (const auto& [key, label] : table) out.append(QVariant(QVariantList{QString(key), QString(label)}));
  return out;
}

bool SettingsPageState::isTab(const QString& key) {
  for (const auto& row : table)
    if (key == QLatin1String(row.first)) return true;
  return false;
}

QString SettingsPageState::pane(const QString& key) { return isTab(key) ? key : QStringLiteral("profile"); }

QString SettingsPageState::switchToast(const QString& which, bool on) {
  const QString name = which == "balance"   ? "Balance"
                       : which == "markets" ? "Markets"
                       : which == "today"   ? "Today"
                                            : "";
  // An unknown switch gives an empty text rather than half a sentence; "balance" turned off gives
  // "Balance hidden on Home".
  if (name.isEmpty()) return {};
  return name + (on ? " shown on Home" : " hidden on Home");
}

}  // namespace brisel::app
