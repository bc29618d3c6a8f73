#include "app/QmlTypes.h"

// Written by the QML type registrar from the QML_ELEMENT types of this library's headers.
void qml_register_types_Brisel_App();

namespace brisel::app {

void registerQmlTypes() {
  // Each Qt Quick test file gets a fresh engine that asks again; the types go in once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  qml_register_types_Brisel_App();
}

}  // namespace brisel::app
