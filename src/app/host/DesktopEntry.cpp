/*
 * Appends three string entries to an a{sv} builder that the caller has already initialised and
 * afterwards hands to its Notify call.
 */
#include "app/host/DesktopEntry.h"

#include <glib.h>

namespace brisel::app {

void addAutomationHints(GVariantBuilder& hints) {
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(desktopEntryId));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("x-brisel.automations"));
  g_variant_builder_add(&hints, "{sv}", "x-brisel-thread", g_variant_new_string("automations"));
}

}  // namespace brisel::app
