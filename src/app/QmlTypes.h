#pragma once

namespace brisel::app {

// Makes the app's state types known to the QML engine under the module name "Brisel". The views
// never create them: the executable builds one model per window and hands it over.
void registerQmlTypes();

}  // namespace brisel::app
