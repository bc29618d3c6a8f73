#pragma once

#include <QGuiApplication>

namespace brisel::test {

// The test program's one QGuiApplication, offscreen unless a platform is set, made on first use. It
// is left standing to the end of the process: other statics may still use it as they go.
inline QGuiApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "brisel_ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* app = new QGuiApplication(argc, argv);
  return *app;
}

}  // namespace brisel::test
