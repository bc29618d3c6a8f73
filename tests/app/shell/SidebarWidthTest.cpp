// The sidebar column's width: dragged inside 220 to 300, stored when the drag ends, read back at the
// next start.

#include "app/shell/SidebarWidth.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>

namespace brisel::app {
namespace {

class SidebarWidthTest : public testing::Test {
 protected:
  std::shared_ptr<platform::UserDefaults> defaults() {
    return std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  }
  brisel::test::TempHome home;
};

TEST_F(SidebarWidthTest, ADragStaysInTheRangeAndIsKeptWhenItEnds) {
  SidebarWidth width(defaults());
  EXPECT_EQ(width.width(), 248);
  QSignalSpy changed(&width, &SidebarWidth::widthChanged);
  const struct {
    double to, shown;
  } moves[] = {{260, 260}, {400, 300}, {301, 300}, {100, 220}, {219.6, 220}, {233.4, 233}};
  for (const auto& m : moves) {
    width.drag(m.to);
    EXPECT_EQ(width.width(), m.shown) << m.to;
  }
  width.drag(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(width.width(), 233);
  EXPECT_EQ(changed.count(), 4);                        // 301, 219.6 and NaN changed nothing
  EXPECT_FALSE(defaults()->number(SidebarWidth::key));  // not while dragging
  width.keep();
  EXPECT_EQ(defaults()->number(SidebarWidth::key), 233);
  // The next start opens at the kept width.
  EXPECT_EQ(SidebarWidth(defaults()).width(), 233);
}

TEST_F(SidebarWidthTest, AStoredWidthIsReadIntoTheRange) {
  const struct {
    nlohmann::json stored;
    double shown;
  } cases[] = {{280, 280}, {500, 300}, {-3, 220}, {"wide", 248}, {nullptr, 248}};
  for (const auto& c : cases) {
    defaults()->set(SidebarWidth::key, c.stored);
    EXPECT_EQ(SidebarWidth(defaults()).width(), c.shown) << c.stored.dump();
  }
  // Without defaults the width lives in memory only.
  SidebarWidth memoryOnly(nullptr);
  memoryOnly.drag(290);
  memoryOnly.keep();
  EXPECT_EQ(memoryOnly.width(), 290);
}

}  // namespace
}  // namespace brisel::app
