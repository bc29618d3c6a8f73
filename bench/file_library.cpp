// The file library's costs on the main thread: one keystroke of the Files page's search over 5,000
// records (the list rebuilt for the text typed so far), the viewer's work before its first frame of
// a file (the text read of a 400,000-byte text file, the split of a 3,000-line code file and of a
// 300-row table), and the time from opening each of those files in the viewer to its first frame
// offscreen (the read on the store's worker, the body shaped, the page built and drawn). Figures
// are milliseconds: the median of repeated runs, and for the first frames also the 95th percentile
// and the maximum.
//   build/bench/bench_file_library [PASSES]   (build in Release)

#include "Smoke.h"
#include "app/QmlTypes.h"
#include "app/files/FileListModel.h"
#include "app/files/FileViewerState.h"
#include "app/host/QtMainExecutor.h"
#include "app/stores/FilesStore.h"
#include "app/shell/Toasts.h"
#include "app/stores/LocalJSON.h"
#include "core/files/FileBodyRules.h"
#include "core/files/FileText.h"
#include "platform/MainExecutor.h"
#include "platform/Uuid.h"

#include "ui/Fonts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pulls the statically linked QML module into the program, without which the page's import of
// Brisel below would not resolve. The macro has to stand at global scope, outside any namespace.
Q_IMPORT_QML_PLUGIN(BriselPlugin)

using namespace brisel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

class NoToasts : public app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// Runs each job at once on the thread that posts it, so the search part needs no event loop. The
// viewer part uses QtMainExecutor instead, because its answers come from a worker and belong on
// the main thread.
class Inline : public platform::MainExecutor {
 public:
  void post(Job job) override { job(); }
};

// Needs at least one run. The callers pass 21, an odd number, so the median is a real middle
// value: index 10 after sorting.
double medianMs(int runs, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Picks the nearest measured value and does not interpolate: with 15 passes the 95th percentile is
// at 0.95 * 14 + 0.5 = 13.8, cut to index 13, the second slowest. The list must not be empty, as
// size() - 1 would wrap around.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(15, 1);
  // Both variables must be set before the application object exists, since Qt picks its platform
  // plugin while constructing it. The basic render loop draws on the main thread, where the timer
  // runs.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QSG_RENDER_LOOP", "basic");
  QGuiApplication application(argc, argv);
  ui::registerFonts();
  app::registerQmlTypes();
  // A writable array, not a string literal, because mkdtemp replaces the six X's in place with the
  // name of the folder it made.
  char name[] = "/tmp/brisel-bench-files-XXXXXX";
  if (!::mkdtemp(name)) return 1;
  const fs::path root = name;
  const fs::path data = root / "Brisel";
  fs::create_directories(data);

  const std::vector<std::string> words{"report", "notes", "q3", "invoice", "plan", "budget", "photo", "scan"};
  const std::vector<std::string> extensions{"pdf", "md", "csv", "png", "txt", "docx", "py", "tsv"};
  nlohmann::json index = nlohmann::json::array();
  // Names run through all 64 pairs of words: record 10 is q3-notes-10.csv. The query typed below,
  // q3-report, fits every 64th record from number 2 on, 79 of the 5,000, so even the full query
  // still has rows to list.
  for (int i = 0; i < 5000; ++i) {
    const std::string id = platform::Uuid::random().uuidString();
    const std::string& ext = extensions[i % extensions.size()];
    index.push_back({{"id", id},
                     {"name", words[i % words.size()] + "-" + words[(i / 8) % words.size()] + "-" +
                                  std::to_string(i) + "." + ext},
                     {"stored", id + "." + ext},
                     {"added", 800000000.0 - i},
                     {"bytes", 1000 + i}});
  }
  // The temporary stream is flushed and closed at the end of this statement, so the whole index is
  // on disk before the store over this folder is built.
  std::ofstream(data / "files.json") << index.dump();

  NoToasts toasts;
  Inline main;
  app::LocalJSON json(data, toasts, main);
  app::FilesStore store({.json = json, .toasts = toasts, .main = main});
  app::FileListModel list;
  list.setStore(&store);

  std::printf("%-52s %10s\n", "step", "ms");
  const std::string typed = "q3-report";
  double worst = 0;
  for (std::size_t n = 1; n <= typed.size(); ++n) {
    const QString prefix = QString::fromStdString(typed.substr(0, n));
    const double ms = medianMs(21, [&] {
      // Clearing first makes every run a real change from the full list to the prefix; otherwise
      // runs after the first would set text that is already there. The figure therefore includes
      // the clearing.
      list.setQuery(QString());
      list.setQuery(prefix);
    });
    worst = std::max(worst, ms);
  }
  std::printf("%-52s %10.3f\n", "search keystroke over 5,000 files (worst prefix)", worst);
  // The loop leaves the whole query set, which would narrow the list the filter is timed on.
  list.setQuery(QString());
  std::printf("%-52s %10.3f\n", "kind filter change over 5,000 files", medianMs(21, [&] {
                                                                         // Each run makes two changes, which is why the
                                                                         // median is halved. Returning to 0 lets the next
                                                                         // run's step to 2 be a change again.
                                                                         list.setGroupIndex(2);
                                                                         list.setGroupIndex(0);
                                                                       }) / 2);

  // The viewer's bodies.
  const fs::path big = root / "big.txt";
  {
    std::string text;
    while (text.size() < 400000) text += "The quick brown fox jumps over the lazy dog. Ünïcödé ✓\n";
    std::ofstream(big, std::ios::binary) << text;
  }
  // Only the name is filled in; the place on disk is passed to read separately.
  core::HFile textFile;
  textFile.name = "big.txt";
  std::printf("%-52s %10.3f\n", "text read, 400,000-byte text file",
              medianMs(21, [&] { (void)core::FileText::read(textFile, big, core::FileText::viewLimit); }));

  const fs::path code = root / "main.py";
  {
    std::string text;
    for (int i = 0; i < 3000; ++i)
      text += "    value_" + std::to_string(i) + " = compute(value_" + std::to_string(i) + ")\n";
    std::ofstream(code, std::ios::binary) << text;
  }
  core::HFile codeFile;
  codeFile.name = "main.py";
  // The file is read again in every run, so the figure covers reading and splitting together.
  std::printf("%-52s %10.3f\n", "code file read and split, 3,000 lines", medianMs(21, [&] {
                const auto text = core::FileText::read(codeFile, code, core::FileText::viewLimit);
                (void)core::FileBodyRules::codeLines(*text);
              }));

  const fs::path table = root / "books.csv";
  {
    // The payee is quoted and holds a comma, so the reader has to honour quotes: cutting at every
    // comma would give five columns instead of four.
    std::string text = "date,payee,amount,memo\n";
    for (int i = 0; i < 300; ++i)
      text +=
          "2026-03-" + std::to_string(1 + i % 28) + ",\"Shop, " + std::to_string(i) + "\",12.50,monthly\n";
    std::ofstream(table, std::ios::binary) << text;
  }
  core::HFile tableFile;
  tableFile.name = "books.csv";
  std::printf("%-52s %10.3f\n", "table read, split and shaped, 300 rows", medianMs(21, [&] {
                const auto text = core::FileText::read(tableFile, table, core::FileText::viewLimit);
                (void)core::FileBodyRules::table(core::CSV::rows(*text, core::CSV::separator(tableFile)));
              }));

  // The viewer's page, offscreen: from opening the file to its first frame.
  {
    app::QtMainExecutor qtMain(application);
    // A folder of its own keeps the 5,000 records out of this library, which then holds just the
    // three files imported below.
    const fs::path viewData = root / "ViewData";
    fs::create_directories(viewData);
    app::LocalJSON viewJson(viewData, toasts, qtMain);
    app::FilesStore library({.json = viewJson, .toasts = toasts, .main = qtMain});
    bool imported = false;
    library.importFiles({big, code, table}, std::nullopt,
                        [&](app::FilesStore::Imported) { imported = true; });
    // Two steps per round: the worker finishes its work, then the event loop delivers what it
    // posted to the main thread. Waiting for the worker alone would never set the flag. The loop
    // has no time limit.
    while (!imported) {
      library.waitForWorker();
      QCoreApplication::processEvents();
    }
    // Declared after the library it points to, and before the engine, so it is destroyed while the
    // library still exists.
    app::FileViewerState state;
    state.setStore(&library);
    QQmlEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Brisel
FilePageView {
    property FileViewerState viewer
    name: viewer.shownName
    properties: viewer.properties
    zoom: viewer.zoom
    body: viewer.body
    text: viewer.text
    codeLines: viewer.codeLines
    tableRows: viewer.tableRows
    tableColumns: viewer.tableColumns
    tableFooter: viewer.tableFooter
})",
                      QUrl("qrc:/bench/FilePage.qml"));
    if (!component.isReady()) {
      std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
      return 1;
    }
    // One window serves all passes, so creating and showing it stays out of the times.
    QQuickWindow window;
    window.resize(1180, 812);
    window.show();
    std::printf("\n%-52s %9s %9s %9s\n", "open to first frame, milliseconds", "median", "p95", "max");
    // The labels rely on the library listing the files in the order they were imported: text,
    // code, table.
    for (const auto& [label, file] : std::vector<std::pair<const char*, const core::HFile*>>{
             {"text file, 400,000 bytes", &library.files()[0]},
             {"code file, 3,000 lines", &library.files()[1]},
             {"table, 300 rows", &library.files()[2]}}) {
      std::vector<double> times;
      for (int pass = 0; pass < passes; ++pass) {
        // Closes the previous file before the timer starts and lets the viewer state hear of it.
        // With the old body still there, the wait below would end at once and time the wrong
        // content.
        library.closeAll();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        library.open(*file);
        while (state.body().isEmpty()) {
          library.waitForWorker();
          QCoreApplication::processEvents();
        }
        // Built only once the body has arrived, so the first frame already shows the file. The
        // viewer is passed as an initial property because the page's bindings read it as soon as
        // they are evaluated.
        std::unique_ptr<QObject> made(
            component.createWithInitialProperties({{"viewer", QVariant::fromValue(&state)}}));
        auto* page = qobject_cast<QQuickItem*>(made.get());
        // Sets only the visual parent; the page still belongs to the unique_ptr, which deletes it
        // at the end of the pass, after the time is taken, and so leaves the window empty for the
        // next.
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1180, 812));
        QCoreApplication::processEvents();
        (void)window.grabWindow();
        // grabWindow returns only when the frame has been drawn, so the time covers reading,
        // building, layout and drawing.
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      }
      std::printf("%-52s %9.2f %9.2f %9.2f\n", label, percentile(times, 0.5), percentile(times, 0.95),
                  *std::max_element(times.begin(), times.end()));
    }
  }

  // Comes after the block above, so the viewer's library is already destroyed when its folder
  // goes.
  fs::remove_all(root);
  return 0;
}
