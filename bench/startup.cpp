// Start-up time of the app: from the start of main() to the window's first frame, beside the same
// measure for an empty Qt Quick window of the same size in the same run. The app starts once as on
// its first run (the welcome) and once as every later run does (a name given: the home page). Each
// is started afresh several times; the tables give the median and the spread.
// Two tables: offscreen, where nothing reaches a display, and on an X display as a person sees the
// window: an X server of the bench's own (Xvfb, the window's size, its OpenGL Mesa's software
// rasterizer), a new home for each run, so that the welcome is a new person's first launch (no
// cache of any kind) and the home page the launch after it.
//   bench_startup [RUNS]   (build in Release; runs build/app/brisel in throw-away homes)

#include "Smoke.h"
#include "platform/DecimalText.h"
#include "ui/FirstFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The window's size as the app opens it.
constexpr int kWidth = 1320;
constexpr int kHeight = 822;

// The peer: an empty Qt Quick window that reports its own first frame as the app's test hook does.
int emptyWindow(int argc, char** argv, QElapsedTimer& sinceStart) {
  QGuiApplication application(argc, argv);
  QQuickWindow window;
  window.resize(kWidth, kHeight);
  brisel::ui::quitAfterFirstFrame(window, sinceStart);
  window.show();
  return QGuiApplication::exec();
}

// A server of the bench's own for the X table, ended with the object: started with `arguments`, it
// is up once it prints its address, a line on its standard output. An empty address means that it
// could not be started (or is not installed).
class Server {
 public:
  Server(const QString& name, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) return;
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(program, arguments);
    QByteArray line;
    while (!line.endsWith('\n') && process_.waitForReadyRead(10000)) line += process_.readLine();
    if (line.endsWith('\n')) address_ = QString::fromUtf8(line.trimmed());
  }
  ~Server() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const QString& address() const { return address_; }

 private:
  QProcess process_;
  QString address_;
};

// A desktop's session bus, for a run that has none: where there is none, each of the window's D-Bus
// clients (the accessibility bridge, the portal's theme, the keyring, notifications) first tries to
// start one, most of a hundred milliseconds in all. This one starts no services on demand, so none
// of them reaches the person's own folders.
constexpr char kBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Runs `program` and reads the first-frame time it reports, counted from the start of its main():
// offscreen, or on the X display `display` names, with the session bus `bus` where one is given.
double measure(const QString& program, const QStringList& arguments, const QString& home,
               const QString& display = {}, const QString& bus = {}) {
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  if (display.isEmpty()) {
    environment.insert("QT_QPA_PLATFORM", "offscreen");
  } else {
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    environment.remove("WAYLAND_DISPLAY");
  }
  if (!bus.isEmpty()) environment.insert("DBUS_SESSION_BUS_ADDRESS", bus);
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
  const QByteArray figure = out.mid(at + 12).split(' ').front();
  return brisel::platform::readDouble(std::string_view(figure.constData(), figure.size()),
                                      std::chars_format::fixed)
      .value_or(-1);
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void report(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-28s %8.1f %8.1f %8.1f\n", name, median(times), times.front(), times.back());
}

// Adds the name a person gives on the welcome to the settings that `home`'s first run wrote.
bool giveName(const QString& home) {
  QDir(home).mkpath("config/Brisel");
  QFile file(home + "/config/Brisel/defaults.json");
  QJsonObject settings;
  if (file.open(QIODevice::ReadOnly)) settings = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  settings.insert("brisel.userName", "Ada");
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(QJsonDocument(settings).toJson()) > 0;
}

// The table on an X display: a new home for each run, its first launch (the welcome), the launch
// after it (the home page) and the empty window, interleaved.
int onXDisplay(const QString& self, const QString& brisel, int runs) {
  // An X server at the window's size, on the display number it picks itself and prints (-displayfd),
  // so that it never meets another one on this machine.
  const Server xvfb(QStringLiteral("Xvfb"),
                    {"-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight),
                     "-nolisten", "tcp"});
  const QString display = xvfb.address().isEmpty() ? QString() : u':' + xvfb.address();
  if (display.isEmpty()) {
    std::printf("\nno X display: Xvfb could not be started here, so the table on one is left out\n");
    return 0;
  }
  QTemporaryDir busFolder;
  std::unique_ptr<Server> ownBus;
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    QFile config(busFolder.filePath("session.conf"));
    if (config.open(QIODevice::WriteOnly) &&
        config.write(QString::fromLatin1(kBusConfig).arg(busFolder.path()).toUtf8()) > 0) {
      config.close();
      ownBus = std::make_unique<Server>(
          QStringLiteral("dbus-daemon"),
          QStringList{"--config-file", config.fileName(), "--nofork", "--print-address"});
    }
  }
  const QString bus = ownBus ? ownBus->address() : QString();
  std::vector<double> welcome, later, empty;
  for (int i = 0; i < runs; ++i) {
    const QTemporaryDir home;
    const double w = measure(brisel, {}, home.path(), display, bus);
    if (w < 0 || !giveName(home.path())) {
      std::fprintf(stderr, "startup: a first launch on %s did not report its first frame\n",
                   qPrintable(display));
      return 1;
    }
    const double l = measure(brisel, {}, home.path(), display, bus);
    const double e = measure(self, {"--empty-window"}, home.path(), display, bus);
    if (l < 0 || e < 0) {
      std::fprintf(stderr, "startup: a run on %s did not report its first frame\n", qPrintable(display));
      return 1;
    }
    welcome.push_back(w);
    later.push_back(l);
    empty.push_back(e);
  }
  std::printf("\nmain() to first frame on an X display (Xvfb, %dx%d%s), a new home each run, %d runs (ms)\n",
              kWidth, kHeight,
              ownBus ? (bus.isEmpty() ? ", no session bus" : ", a session bus of its own") : "", runs);
  std::printf("%-28s %8s %8s %8s\n", "", "median", "min", "max");
  report("brisel (first run, welcome)", welcome);
  report("brisel (later run, home)", later);
  report("empty Qt Quick window", empty);
  std::printf("welcome %.1fx and home %.1fx the empty window's (medians); target: the welcome within 2.5x\n",
              median(welcome) / median(empty), median(later) / median(empty));
  return 0;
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
  return onXDisplay(self, brisel, runs);
}
