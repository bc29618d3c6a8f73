#pragma once

#include <QStringList>

class QQmlEngine;

namespace brisel::ui {

// The QML modules the window's first frame uses, imported before its types load. A module with a
// plugin sets itself up in each engine on the engine's own thread: when the loader thread meets such
// an import while it reads the window's types, it waits for this thread, which at start-up is busy
// with the services, and the types are not read meanwhile. Imported here first, on this thread, the
// loader thread then reads the window's types without a wait while this one starts the services.
namespace WindowModules {

// The modules, in the order they are imported: those the window's files import and the style's own
// parts that those pull in.
QStringList names();

// The modules the window's files import only in parts made on first use (the browser, the PDF view,
// the welcome's film, the file dialogs): importing them at start would only slow it.
QStringList onFirstUse();

// The plugin libraries that importing `modules` loads, as the modules' qmldir files under
// `importsFolder` name them, the modules they pull in first: each module once, and none of the
// plugins that Qt loads only when the module's types are not in a library already ("optional").
// A module without a qmldir file there (one built into the app) has none.
QStringList pluginFiles(const QString& importsFolder, const QStringList& modules);

// Loads the plugin libraries of names() under the QML import path, so that import() finds them
// loaded: loading one relocates it and the Qt libraries under it, most of an import's time. Any
// thread, ahead of import(); gives how many it loaded.
int loadPlugins();

// Imports names() into `engine` on this thread, the engine's own; gives what went wrong, or nothing.
// (A module that fails here fails again, with the same words, when the window loads.)
QString import(QQmlEngine& engine);

}  // namespace WindowModules
}  // namespace brisel::ui
