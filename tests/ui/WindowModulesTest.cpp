// The modules imported before the window's types load: they import, and every module a view imports
// is either among them or one that only the parts made on first use import.
#include "app/QmlTypes.h"
#include "support/GuiApplication.h"
#include "ui/WindowModules.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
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
