#pragma once

// The program's application id on the desktop: the name of its desktop entry, its icon and its
// metainfo (the install rules name the files after it), the desktop file name Qt hands the desktop,
// and the "desktop-entry" hint of its notifications, so that the desktop matches the windows and the
// notifications to the entry and shows its name and icon beside them.

typedef struct _GVariantBuilder GVariantBuilder;

namespace brisel::app {

inline constexpr const char* desktopEntryId = "app.brisel.Brisel";

// The hints every notification of the automations carries: its desktop entry, its category and its
// thread.
void addAutomationHints(GVariantBuilder& hints);

}  // namespace brisel::app
