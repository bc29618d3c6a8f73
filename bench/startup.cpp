// Start-up time of the app: from the start of main() to the window's first frame, offscreen, beside the
// same measure for an empty Qt Quick window on this machine. The app starts once as on its first run
// (the welcome) and once as every later run does (a name given: the home page). Each is started
// afresh several times; the table gives the median and the spread.
//   bench_startup [RUNS]   (build in Release; runs build/app/brisel in a throw-away home)

#include "Smoke.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The peer: an empty Qt Quick window that reports its own first frame the same way.
int emptyWindow(int argc, char** argv, QElapsedTimer& sinceStart) {
  QGuiApplication application(argc, argv);
  QQuickWindow window;
  window.resize(1320, 822);
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &application,
      [&] {
        std::printf("first frame %.1f ms\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QCoreApplication::quit();
      },
      Qt::SingleShotConnection);
  window.show();
  return QGuiApplication::exec();
}

// Runs `program` and reads the first-frame time it reports, counted from the start of its main().
double measure(const QString& program, const QStringList& arguments, const QString& home) {
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("BRISEL_EXIT_AFTER_FIRST_FRAME", "1");
  environment.insert("HOME", home);
  environment.insert("XDG_DATA_HOME", home + "/data");
  environment.insert("XDG_CONFIG_HOME", home + "/config");
  environment.insert("XDG_CACHE_HOME", home + "/cache");
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return -1;
  const QByteArray out = process.readAllStandardOutput();
  const int at = out.indexOf("first frame ");
  if (at < 0) return -1;
  return out.mid(at + 12).split(' ').front().toDouble();
}

void report(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-28s %8.1f %8.1f %8.1f\n", name, times[times.size() / 2], times.front(), times.back());
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0) return emptyWindow(argc, argv, sinceStart);

  QCoreApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : brisel::bench::sized(7, 1);
  const QString self = QCoreApplication::applicationFilePath();
  const QString brisel = QString::fromUtf8(BRISEL_APP_PATH);
  QTemporaryDir home;
  QTemporaryDir known;
  // A person who gave their name before: the window opens on the home page.
  QDir(known.path()).mkpath("config/Brisel");
  QFile settings(known.path() + "/config/Brisel/defaults.json");
  if (!settings.open(QIODevice::WriteOnly) || settings.write(R"({"brisel.userName": "Ada"})") < 0) {
    std::fprintf(stderr, "startup: could not write the settings of a later run\n");
    return 1;
  }
  settings.close();
  std::vector<double> app, later, empty;
  for (int i = 0; i < runs; ++i) {
    const double a = measure(brisel, {"--offscreen"}, home.path());
    const double l = measure(brisel, {"--offscreen"}, known.path());
    const double e = measure(self, {"--empty-window"}, home.path());
    if (a < 0 || l < 0 || e < 0) {
      std::fprintf(stderr, "startup: a run did not report its first frame\n");
      return 1;
    }
    app.push_back(a);
    later.push_back(l);
    empty.push_back(e);
  }
  std::printf("main() to first frame, offscreen, %d runs (ms)\n", runs);
  std::printf("%-28s %8s %8s %8s\n", "", "median", "min", "max");
  report("brisel (first run)", app);
  report("brisel (later run, home)", later);
  report("empty Qt Quick window", empty);
  std::printf("target: the app's first frame within 150 ms\n");
  return 0;
}
