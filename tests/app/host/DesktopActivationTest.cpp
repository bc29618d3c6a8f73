// The running Brisel's name on the session bus and a second start's hand-over, on the private bus of
// scripts/with-services. The second start talks over a connection of its own, from a thread of its
// own, while this thread's event loop serves the first, as two processes would.
#include "app/host/DesktopActivation.h"

#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <thread>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using HandOver = DesktopActivation::HandOver;

constexpr auto kWait = 30s;  // never reached unless a call hangs

// Serves this thread's event loop until `job`, run on a thread of its own, has finished.
template <typename Result>
Result whileServing(std::function<Result()> job) {
  auto done = std::async(std::launch::async, std::move(job));
  QElapsedTimer clock;
  clock.start();
  while (done.wait_for(0ms) != std::future_status::ready && clock.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done.get();
}

class DesktopActivationTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs the session bus of scripts/with-services";
    second = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second"));
    ASSERT_TRUE(second->isConnected());
  }
  void TearDown() override {
    second.reset();
    QDBusConnection::disconnectFromBus("second");
  }

  HandOver handOver(const fs::path& folder, std::optional<std::string> automation = std::nullopt,
                    QString startupId = {}) {
    return whileServing<HandOver>([&] {
      return DesktopActivation::handOver(*second, folder, {std::move(automation), std::move(startupId)}, kWait);
    });
  }

  // A call from the second connection to the running Brisel, as any program of the session could make it.
  QDBusMessage call(const fs::path& folder, const QString& method, const QVariantList& arguments) {
    return whileServing<QDBusMessage>([&] {
      auto message = QDBusMessage::createMethodCall(DesktopActivation::busName(folder), DesktopActivation::objectPath,
                                                    DesktopActivation::interfaceName, method);
      message.setArguments(arguments);
      return second->call(message, QDBus::Block, 30000);
    });
  }

  test::TempHome home;
  fs::path folder = home.dataHome() / "Brisel";
  std::unique_ptr<QDBusConnection> second;
};

TEST(DesktopActivationName, IsOneNamePerDataFolder) {
  test::TempHome home;
  const fs::path folder = home.dataHome() / "Brisel";
  fs::create_directories(folder);
  fs::create_directory_symlink(home.dataHome(), home.root() / "linked");
  const QString name = DesktopActivation::busName(folder);
  EXPECT_TRUE(std::regex_match(name.toStdString(), std::regex(R"(app\.brisel\.Brisel\.f[0-9a-f]{32})"))) << name.toStdString();
  // The same folder by another spelling of its path has the same name, whether or not it exists yet.
  EXPECT_EQ(DesktopActivation::busName(home.root() / "linked" / "Brisel"), name);
  EXPECT_EQ(DesktopActivation::busName(home.dataHome() / "." / "Brisel"), name);
  EXPECT_EQ(DesktopActivation::busName(home.root() / "linked" / "Later"), DesktopActivation::busName(home.dataHome() / "Later"));
  EXPECT_NE(DesktopActivation::busName(home.dataHome() / "Other"), name);
}

TEST_F(DesktopActivationTest, ASecondStartBringsTheRunningWindowForwardOnWhatItAsks) {
  DesktopActivation running(QDBusConnection::sessionBus(), folder);
  ASSERT_TRUE(running.serving());
  std::vector<QString> activated;
  std::vector<std::pair<QString, QString>> opened;
  QObject::connect(&running, &DesktopActivation::activated, [&](const QString& id) { activated.push_back(id); });
  QObject::connect(&running, &DesktopActivation::openAutomationAsked,
                   [&](const QString& name, const QString& id) { opened.emplace_back(name, id); });

  EXPECT_EQ(handOver(folder), HandOver::handed);
  EXPECT_EQ(activated, std::vector<QString>{QString()});
  // The launcher's startup id goes along, for the window's focus request.
  EXPECT_EQ(handOver(folder, std::nullopt, "launcher-42_TIME1234"), HandOver::handed);
  EXPECT_EQ(activated.back(), QStringLiteral("launcher-42_TIME1234"));
  EXPECT_EQ(handOver(folder, "Weekly \u201cbudget\u201d \u2615", "launcher-43_TIME99"), HandOver::handed);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, QStringLiteral("Weekly \u201cbudget\u201d \u2615"));
  EXPECT_EQ(opened[0].second, QStringLiteral("launcher-43_TIME99"));
  EXPECT_EQ(activated.size(), 2u);
  // The desktop's own call for files opens none of them: the window comes forward. A startup id
  // too long to be one is left out.
  const QVariantMap longId{{"desktop-startup-id", QString(2000, 'x')}};
  EXPECT_EQ(call(folder, "Open", {QStringList{"file:///etc/passwd"}, longId}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(activated.size(), 3u);
  EXPECT_EQ(activated.back(), QString());
}

TEST_F(DesktopActivationTest, OnlyTheFoldersOwnBriselIsReached) {
  EXPECT_EQ(handOver(folder), HandOver::nobody);
  auto running = std::make_unique<DesktopActivation>(QDBusConnection::sessionBus(), home.dataHome() / "Other");
  ASSERT_TRUE(running->serving());
  int activated = 0;
  QObject::connect(running.get(), &DesktopActivation::activated, [&](const QString&) { ++activated; });
  EXPECT_EQ(handOver(folder), HandOver::nobody);
  EXPECT_EQ(activated, 0);
  // A second server for a folder that has one gets nothing, and the first keeps answering.
  DesktopActivation again(*second, home.dataHome() / "Other");
  EXPECT_FALSE(again.serving());
  EXPECT_EQ(handOver(home.dataHome() / "Other"), HandOver::handed);
  EXPECT_EQ(activated, 1);
  // Once it has gone, the folder is nobody's again.
  running.reset();
  EXPECT_EQ(handOver(home.dataHome() / "Other"), HandOver::nobody);
}

TEST_F(DesktopActivationTest, ActionsItDoesNotHaveAreRefused) {
  DesktopActivation running(QDBusConnection::sessionBus(), folder);
  ASSERT_TRUE(running.serving());
  int asked = 0;
  QObject::connect(&running, &DesktopActivation::activated, [&](const QString&) { ++asked; });
  QObject::connect(&running, &DesktopActivation::openAutomationAsked, [&](const QString&, const QString&) { ++asked; });
  const auto variant = [](QVariant value) { return QVariant::fromValue(QDBusVariant(std::move(value))); };
  struct Case {
    const char* name;
    QVariantList arguments;
  };
  const Case cases[] = {
      {"another action", {QStringLiteral("send-money"), QVariantList{variant(QStringLiteral("x"))}, QVariantMap()}},
      {"no name", {QStringLiteral("open-automation"), QVariantList{}, QVariantMap()}},
      {"an empty name", {QStringLiteral("open-automation"), QVariantList{variant(QString())}, QVariantMap()}},
      {"a number for a name", {QStringLiteral("open-automation"), QVariantList{variant(7)}, QVariantMap()}},
      {"two names", {QStringLiteral("open-automation"), QVariantList{variant(QStringLiteral("a")), variant(QStringLiteral("b"))}, QVariantMap()}},
      {"a name of 5000 bytes", {QStringLiteral("open-automation"), QVariantList{variant(QString(5000, 'a'))}, QVariantMap()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = call(folder, "ActivateAction", c.arguments);
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(DesktopActivationTest, AStartWaitsBrieflyForABriselThatHasJustTakenTheFolder) {
  EXPECT_FALSE(DesktopActivation::waitForOwner(*second, folder, 50ms));
  std::unique_ptr<DesktopActivation> running;
  QTimer::singleShot(20ms, [&] { running = std::make_unique<DesktopActivation>(QDBusConnection::sessionBus(), folder); });
  EXPECT_TRUE(DesktopActivation::waitForOwner(*second, folder, kWait));
  ASSERT_TRUE(running && running->serving());
}

TEST(DesktopActivationWithoutABus, NothingIsServedAndNobodyIsReached) {
  test::TempHome home;
  const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/brisel-no-bus"), "none");
  ASSERT_FALSE(none.isConnected());
  DesktopActivation running(none, home.dataHome() / "Brisel");
  EXPECT_FALSE(running.serving());
  EXPECT_EQ(DesktopActivation::handOver(none, home.dataHome() / "Brisel", {std::nullopt, {}}, kWait), HandOver::nobody);
  EXPECT_FALSE(DesktopActivation::waitForOwner(none, home.dataHome() / "Brisel", kWait));
  QDBusConnection::disconnectFromBus("none");
}

}  // namespace
}  // namespace brisel::app
