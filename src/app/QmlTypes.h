#pragma once

namespace brisel::app {

// Makes the app's state types (the QML_ELEMENT classes of this library) known to the QML engine as
// the module "Brisel.App", which the views' module "Brisel" imports. The views never create the
// shared ones: the executable builds one app root per window and hands it over.
void registerQmlTypes();

}  // namespace brisel::app
