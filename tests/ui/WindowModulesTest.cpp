// The modules imported before the window's types load: they import, their plugins are found from
// the modules' qmldir files and load ahead, and every module a view imports is either among them or
// one that only the parts made on first use import.
#include "app/QmlTypes.h"
#include "support/GuiApplication.h"
#include "ui/WindowModules.h"

#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(BriselPlugin)

namespace brisel::ui {
namespace {

// Module name -> the view files (under the module's folder) that import it.
QMap<QString, QStringList> viewImports() {
  QMap<QString, QStringList> found;
  const QRegularExpression line(QStringLiteral(R"(^import\s+([A-Za-z][A-Za-z0-9_.]*))"),
                                QRegularExpression::MultilineOption);
  QDirIterator files(QStringLiteral(":/qt/qml/Brisel/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto match = line.globalMatch(text); match.hasNext();) found[match.next().captured(1)] << file.fileName();
  }
  return found;
}

TEST(WindowModulesTest, EveryModuleImportsIntoAFreshEngine) {
  test::guiApplication();
  app::registerQmlTypes();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  EXPECT_EQ(WindowModules::import(engine).toStdString(), "");
}

// Modules that pull each other in, a plugin in a folder of its own, one Qt loads only when needed,
// a module built into the app (no qmldir) and a dotted name.
TEST(WindowModulesTest, ThePluginsComeFromTheQmldirsTheModulesPullInFirst) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const auto qmldir = [&](const QString& folder, const QByteArray& text) {
    ASSERT_TRUE(QDir(root.path()).mkpath(folder));
    QFile file(root.filePath(folder + QStringLiteral("/qmldir")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  qmldir(QStringLiteral("A"), "module A\nplugin aplugin\nimport B auto\ndepends C\noptional plugin aoptional\n");
  qmldir(QStringLiteral("B"), "module B\nplugin bplugin ../lib\nimport A\n\n  plugin\n");
  qmldir(QStringLiteral("D/E"), "module D.E\nclassname Whatever\nplugin deplugin\n");
  const QStringList files = WindowModules::pluginFiles(root.path(), {QStringLiteral("A"), QStringLiteral("D.E"),
                                                                     QStringLiteral("A")});
  const QStringList expected = {root.filePath(QStringLiteral("lib/libbplugin.so")),
                                root.filePath(QStringLiteral("A/libaplugin.so")),
                                root.filePath(QStringLiteral("D/E/libdeplugin.so"))};
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(WindowModules::pluginFiles(root.path(), {QStringLiteral("C")}).isEmpty());
}

// The window's modules' plugins load ahead, and the modules then import.
TEST(WindowModulesTest, ThePluginsLoadAheadAndTheModulesThenImport) {
  test::guiApplication();
  app::registerQmlTypes();
  const QStringList files =
      WindowModules::pluginFiles(QLibraryInfo::path(QLibraryInfo::QmlImportsPath), WindowModules::names());
  ASSERT_FALSE(files.isEmpty());
  EXPECT_EQ(WindowModules::loadPlugins(), files.size());
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  EXPECT_EQ(WindowModules::import(engine).toStdString(), "");
}

TEST(WindowModulesTest, EveryModuleAViewImportsIsImportedAheadOrOnlyOnFirstUse) {
  const QMap<QString, QStringList> imports = viewImports();
  ASSERT_GT(imports.value(QStringLiteral("QtQuick")).size(), 100) << "the views were not found";
  const QStringList ahead = WindowModules::names();
  const QStringList later = WindowModules::onFirstUse();
  for (auto it = imports.begin(); it != imports.end(); ++it) {
    EXPECT_TRUE(ahead.contains(it.key()) || later.contains(it.key()))
        << it.key().toStdString() << " is imported by " << it.value().join(", ").toStdString()
        << ": import it ahead of the window's types, or only in a part made on first use";
  }
  for (const QString& name : later) {
    EXPECT_FALSE(ahead.contains(name)) << name.toStdString();
    EXPECT_TRUE(imports.contains(name)) << name.toStdString() << " is no longer imported by any view";
  }
}

}  // namespace
}  // namespace brisel::ui
