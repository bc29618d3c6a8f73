// Bringing the window forward for a second start: the startup id's time stamp and the messages that
// complete the launcher's startup, and a minimised or hidden window shown again. The focus
// itself, which needs a display, is checked in a real window by Install.DesktopEntryAndProgram.
#include "ui/WindowForward.h"

#include "support/GuiApplication.h"

#include <QWindow>

#include <gtest/gtest.h>

namespace brisel::ui {
namespace {

TEST(WindowForward, TheStartupIdsTimeStampIsItsEnd) {
  struct Case {
    const char* id;
    std::optional<std::uint32_t> time;
  };
  const Case cases[] = {
      {"gnome-shell/Brisel/2213-0-host_TIME18273645", 18273645u},
      {"kwin-1_TIME4294967295", 4294967295u},
      {"", std::nullopt},
      {"launcher-7", std::nullopt},
      {"x_TIME", std::nullopt},
      {"x_TIME12ab", std::nullopt},
      {"x_TIME-5", std::nullopt},
      {"x_TIME4294967296", std::nullopt},  // past 32 bits: not a server time
      {"x_TIME0", std::nullopt},           // "now", which the server's own time gives better
      {"a_TIME5_TIME77", 77u},
  };
  for (const auto& c : cases) EXPECT_EQ(startupTime(QString::fromUtf8(c.id)), c.time) << c.id;
}

TEST(WindowForward, TheStartupIsCompletedInTwentyByteMessages) {
  EXPECT_TRUE(startupRemoveMessages({}).empty());
  // remove: ID="a b\"c\\" and its end, 22 bytes: two messages, the second padded with zeros.
  const auto pieces = startupRemoveMessages(QStringLiteral("a b\"c\\"));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], QByteArray("remove: ID=\"a b\\\"c\\\\"));
  EXPECT_EQ(pieces[1], QByteArray("\"", 1) + QByteArray(19, '\0'));
  // Twenty bytes up to the closing quote leave the quote and the end to a message of their own.
  const auto exact = startupRemoveMessages(QStringLiteral("12345678"));
  ASSERT_EQ(exact.size(), 2u);
  EXPECT_EQ(exact[0], QByteArray("remove: ID=\"12345678"));
  EXPECT_EQ(exact[1], QByteArray("\"", 1) + QByteArray(19, '\0'));
}

TEST(WindowForward, AMinimisedOrHiddenWindowComesBack) {
  test::guiApplication();
  QWindow window;
  window.resize(200, 100);
  window.show();
  window.setWindowStates(Qt::WindowMinimized);
  bringForward(window);
  EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
  EXPECT_TRUE(window.isVisible());
  window.hide();
  bringForward(window);
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace brisel::ui
