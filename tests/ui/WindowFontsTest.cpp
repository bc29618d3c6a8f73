// The window's fonts remembered from one start to the next: which fonts a scene's texts use, the
// list made ready again, and hostile or damaged lists read back.
#include "support/GuiApplication.h"
#include "support/TempHome.h"
#include "ui/WindowFonts.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace brisel::ui {
namespace {

// Three texts in two fonts, one of them hidden, and an item with no font.
class WindowFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QQmlComponent component(&engine_);
    component.setData(R"(
      import QtQuick
      Item {
        Text { text: "a"; font.pixelSize: 13 }
        Item { Text { text: "b"; font.pixelSize: 13 } }
        Text { text: "c"; font.pixelSize: 21; font.bold: true; visible: false }
        Rectangle { width: 4; height: 4 }
      })",
                      QUrl());
    root_.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(root_, nullptr) << component.errorString().toStdString();
  }

  QGuiApplication& application_ = test::guiApplication();  // before the engine
  QQmlEngine engine_;
  std::unique_ptr<QQuickItem> root_;
  test::TempHome home_;
};

TEST_F(WindowFontsTest, EachFontOfTheSceneOnceHiddenOnesToo) {
  const QByteArray list = WindowFonts::describe(root_.get());
  const QList<QByteArray> lines = list.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << list.toStdString();
  EXPECT_LT(lines[0], lines[1]);
  QFont first, second;
  ASSERT_TRUE(first.fromString(QString::fromUtf8(lines[0])));
  ASSERT_TRUE(second.fromString(QString::fromUtf8(lines[1])));
  EXPECT_EQ((QList<int>{first.pixelSize(), second.pixelSize()}), (QList<int>{13, 21}));
  EXPECT_TRUE(second.bold());
}

TEST_F(WindowFontsTest, TheRememberedListIsMadeReadyAgainAndWrittenOnlyWhenItChanges) {
  const auto file = home_.cacheHome() / "Brisel" / "window-fonts";
  EXPECT_TRUE(WindowFonts::remember(root_.get(), file, {}));
  const QByteArray written = WindowFonts::read(file);
  EXPECT_EQ(written, WindowFonts::describe(root_.get()));
  EXPECT_EQ(WindowFonts::prepare(written), 2);
  // The same fonts at the next start: nothing is written.
  EXPECT_FALSE(WindowFonts::remember(root_.get(), file, written));
  // A folder that can't be made: nothing written, nothing thrown.
  std::ofstream(home_.root() / "plain-file") << "x";
  EXPECT_FALSE(WindowFonts::remember(root_.get(), home_.root() / "plain-file" / "window-fonts", {}));
}

TEST_F(WindowFontsTest, ADamagedOrHostileListMakesReadyOnlyTheFontsItDescribes) {
  const QByteArray good = WindowFonts::describe(root_.get());
  struct Case {
    const char* what;
    QByteArray list;
    int made;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"only newlines", "\n\n\n", 0},
      {"words", "not a font at all\n", 0},
      {"a line over the longest", QByteArray(WindowFonts::kLongestLine + 1, 'x') + "\n", 0},
      {"good lines among bad ones", "junk\n" + good + QByteArray(4096, ',') + "\n", 2},
      {"no newline at the end", good.trimmed(), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowFonts::prepare(c.list), c.made) << c.what;
}

TEST_F(WindowFontsTest, AListOverTheLargestOrMissingReadsAsNone) {
  const auto file = home_.root() / "window-fonts";
  EXPECT_TRUE(WindowFonts::read(file).isEmpty());
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(static_cast<std::size_t>(WindowFonts::kMostBytes) + 1, 'x');
  }
  EXPECT_TRUE(WindowFonts::read(file).isEmpty());
}

}  // namespace
}  // namespace brisel::ui
