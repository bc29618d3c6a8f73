// The app model as QML sees it: its properties bind and its operations can be called.

#include "app/AppModelFixture.h"
#include "app/QmlTypes.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>

namespace brisel::app::test {
namespace {

TEST_F(AppModelTest, QmlBindsToThePropertiesAndCallsTheOperations) {
  setDataVersion(2);
  writeChats(fixture("current.json"));
  auto model = make();
  registerQmlTypes();
  QQmlEngine engine;
  // Any warning (an undefined property, a binding loop) fails the test.
  QStringList warnings;
  engine.setOutputWarningsToStandardError(false);
  QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
    for (const auto& warning : list) warnings << warning.toString();
  });
  engine.rootContext()->setContextProperty("app", model.get());
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQml
    import Brisel.App 1.0
    QtObject {
      property string page: app.route
      property bool drawer: app.drawerOpen
      property int chats: app.conversations.rowCount()
      property var model: app
      function go() { app.openPage("wallets", "swap"); app.openChat("9F8E7D6C-5B4A-4321-8765-43210FEDCBA9") }
    }
  )",
                    QUrl());
  std::unique_ptr<QObject> object(component.create());
  ASSERT_NE(object, nullptr) << component.errorString().toStdString();
  EXPECT_EQ(object->property("page").toString(), "home");
  EXPECT_EQ(object->property("chats").toInt(), 4);

  model->setRoute(Route::earn);
  model->setDrawerOpen(true);
  EXPECT_EQ(object->property("page").toString(), "earn");
  EXPECT_TRUE(object->property("drawer").toBool());

  QMetaObject::invokeMethod(object.get(), "go");
  EXPECT_EQ(model->currentID(), "9F8E7D6C-5B4A-4321-8765-43210FEDCBA9");
  EXPECT_EQ(model->tabRequest(), "swap");
  EXPECT_EQ(object->property("page").toString(), "home");  // opening a chat shows it on the home page
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
}  // namespace brisel::app::test
