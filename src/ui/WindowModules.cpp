#include "ui/WindowModules.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>

namespace brisel::ui::WindowModules {

QStringList names() {
  return {QStringLiteral("QtQuick"),
          QStringLiteral("QtQuick.Templates"),
          QStringLiteral("QtQuick.Controls.impl"),
          QStringLiteral("QtQuick.Controls.Basic"),
          QStringLiteral("QtQuick.Controls.Basic.impl"),
          QStringLiteral("QtQuick.Layouts"),
          QStringLiteral("QtQuick.Shapes"),
          QStringLiteral("Brisel")};
}

QStringList onFirstUse() {
  return {QStringLiteral("QtQuick.Controls"), QStringLiteral("QtQuick.Dialogs"), QStringLiteral("QtQuick.Pdf"),
          QStringLiteral("QtMultimedia"), QStringLiteral("QtWebEngine")};
}

namespace {

// The modules a module's qmldir pulls in, and the plugins it always loads, in the file's order.
struct Qmldir {
  QStringList modules;
  QStringList plugins;
};

Qmldir readQmldir(const QString& folder) {
  Qmldir found;
  QFile file(folder + QStringLiteral("/qmldir"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
  while (!file.atEnd()) {
    const QStringList words = QString::fromUtf8(file.readLine()).simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2) continue;
    if (words[0] == u"import" || words[0] == u"depends") found.modules << words[1];
    // "optional plugin": Qt loads it only when the module's types are not in a library already.
    if (words[0] == u"plugin") {
      const QString at = words.size() > 2 ? QDir::cleanPath(QDir(folder).filePath(words[2])) : folder;
      found.plugins << QDir(at).filePath(QStringLiteral("lib") + words[1] + QStringLiteral(".so"));
    }
  }
  return found;
}

void addModule(const QString& imports, const QString& name, QSet<QString>& seen, QStringList& files) {
  if (seen.contains(name)) return;
  seen.insert(name);
  const Qmldir qmldir = readQmldir(imports + u'/' + QString(name).replace(u'.', u'/'));
  for (const QString& module : qmldir.modules) addModule(imports, module, seen, files);
  for (const QString& plugin : qmldir.plugins) {
    if (!files.contains(plugin)) files << plugin;
  }
}

}  // namespace

QStringList pluginFiles(const QString& importsFolder, const QStringList& modules) {
  QSet<QString> seen;
  QStringList files;
  for (const QString& name : modules) addModule(importsFolder, name, seen, files);
  return files;
}

int loadPlugins() {
  int loaded = 0;
  for (const QString& file : pluginFiles(QLibraryInfo::path(QLibraryInfo::QmlImportsPath), names())) {
    // Left loaded: the engine's own loading of the plugin then finds it so.
    QLibrary library(file);
    if (library.load()) ++loaded;
  }
  return loaded;
}

QString import(QQmlEngine& engine) {
  QByteArray source;
  for (const QString& name : names()) source += "import " + name.toUtf8() + '\n';
  source += "QtObject {}\n";
  QQmlComponent modules(&engine);
  // A place of its own: the component is never made, and no file lies beside it.
  modules.setData(source, QUrl(QStringLiteral("qrc:/brisel/window-modules.qml")));
  return modules.isError() ? modules.errorString() : QString();
}

}  // namespace brisel::ui::WindowModules
