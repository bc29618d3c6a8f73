#include "app/files/FileViewerState.h"

#include "../AppModelFixture.h"
#include "app/files/FilesStore.h"
#include "app/stores/LocalJSON.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <fstream>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;

class FileViewerStateTest : public test::AppModelTest {
 protected:
  void SetUp() override {
    fs::create_directories(home.root() / "picked");
    std::vector<fs::path> paths;
    for (const std::string name : {"notes.md", "report.pdf", "photo.png"}) {
      paths.push_back(home.root() / "picked" / name);
      std::ofstream(paths.back()) << name;
    }
    store.importFiles(paths, "Work");
    for (int i = 0; i < 4; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) break;
    }
    ASSERT_EQ(store.files().size(), 3u);
    viewer.setCalendar(core::UserCalendar("UTC", "en_US"));
    viewer.setStore(&store);
  }
  const HFile& notes() const { return store.files()[0]; }
  const HFile& pdf() const { return store.files()[1]; }
  const HFile& photo() const { return store.files()[2]; }

  LocalJSON json{folder(), toasts, main, [] { return std::int64_t{1'767'225'600}; }};
  FilesStore store{
      {.json = json, .toasts = toasts, .main = main, .clock = [] { return platform::Date{800000000}; }}};
  FileViewerState viewer;
};

TEST_F(FileViewerStateTest, TheShownFileIsTheActiveTabElseTheFirst) {
  EXPECT_FALSE(viewer.hasFile());
  EXPECT_FALSE(viewer.canAsk());
  EXPECT_TRUE(viewer.zoomTools());
  QSignalSpy shown(&viewer, &FileViewerState::shownChanged);
  store.open(notes());
  store.open(pdf());
  EXPECT_GT(shown.count(), 0);
  EXPECT_EQ(viewer.shownName(), "report.pdf");
  EXPECT_TRUE(viewer.isPdf());
  EXPECT_FALSE(viewer.zoomTools());
  EXPECT_TRUE(viewer.canAsk());
  store.setActive("gone");  // names no open file: the first tab
  EXPECT_EQ(viewer.shownName(), "notes.md");
  store.setActive(std::nullopt);
  EXPECT_EQ(viewer.shownName(), "notes.md");
  store.open(photo());
  EXPECT_FALSE(viewer.canAsk());
  EXPECT_EQ(viewer.askTip(), "Brisel can't read this kind of file yet");
  store.open(notes());
  EXPECT_EQ(viewer.askTip(), "Ask Brisel about this file");
}

TEST_F(FileViewerStateTest, ZoomIsSharedAndStepsInTenths) {
  QSignalSpy zoomed(&viewer, &FileViewerState::zoomChanged);
  for (int i = 0; i < 3; ++i) viewer.zoomOut();
  EXPECT_EQ(viewer.zoom(), 0.7);
  EXPECT_EQ(viewer.zoomText(), "70%");
  viewer.resetZoom();
  EXPECT_EQ(viewer.zoomText(), "100%");
  for (int i = 0; i < 15; ++i) viewer.zoomIn();
  EXPECT_EQ(viewer.zoomText(), "200%");
  EXPECT_EQ(zoomed.count(), 14);  // 0.9, 0.8, 0.7, back to 1.0, then ten steps up to 2.0
}

TEST_F(FileViewerStateTest, PropertiesListProjectOnlyInAProject) {
  store.open(notes());
  const auto rows = viewer.properties();
  ASSERT_EQ(rows.size(), 4);
  const auto at = [&](int i, const char* key) { return rows[i].toMap().value(key).toString(); };
  EXPECT_EQ(at(0, "label"), "Type");
  EXPECT_EQ(at(0, "value"), "Text");
  EXPECT_EQ(at(1, "value"), "8 bytes");
  EXPECT_EQ(at(2, "label"), "Added");
  EXPECT_EQ(at(2, "value"), QString::fromUtf8("May 9, 2026, 6:13\u202FAM"));
  EXPECT_EQ(at(3, "label"), "Project");
  EXPECT_EQ(at(3, "value"), "Work");
}

}  // namespace
}  // namespace brisel::app
