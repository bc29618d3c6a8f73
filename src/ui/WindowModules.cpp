#include "ui/WindowModules.h"

#include <QQmlComponent>
#include <QQmlEngine>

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
