#pragma once

// The scripts every page of the in-app browser gets: the relay (with the web channel's client, in a
// script world of its own) and the two wallet providers (in the page's world). Each text is
// assembled once per process, with the app's icon as a data URL and the app identifier.

#include <QString>

namespace brisel::ui::browser {

// The icon the providers announce: "data:image/png;base64," and a 96 by 96 RGB PNG.
const QString& iconDataURL();
const QString& relayScript();
const QString& ethereumScript();
const QString& solanaScript();
// Sets the app identifier the EVM provider announces as its rdns; before the first page only.
void setAppIdentifier(const QString& identifier);

}  // namespace brisel::ui::browser
