// The desktop's reduce-motion switch, through GSettings' in-memory backend.

// GLib first: Qt's "signals" keyword would break its headers.
#include <gio/gio.h>

#include "app/host/MotionSetting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <vector>

namespace brisel::app::test {
namespace {

TEST(MotionSetting, FollowsTheDesktopsAnimationSwitch) {
  // Each test runs in a process of its own, so no setting has been read before this.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
  if (!schema) GTEST_SKIP() << "the desktop interface settings are not installed";
  g_settings_schema_unref(schema);

  std::vector<bool> seen;
  MotionSetting motion([&](bool reduce) { seen.push_back(reduce); });
  EXPECT_FALSE(motion.reduce());

  GSettings* desktop = g_settings_new("org.gnome.desktop.interface");
  g_settings_set_boolean(desktop, "enable-animations", FALSE);
  const QDeadlineTimer deadline(10000);
  while (seen.empty() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_TRUE(motion.reduce());
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back());

  g_settings_set_boolean(desktop, "enable-animations", TRUE);
  while (seen.back() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_FALSE(motion.reduce());
  EXPECT_FALSE(seen.back());
  g_object_unref(desktop);
}

}  // namespace
}  // namespace brisel::app::test
