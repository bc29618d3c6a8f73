#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace brisel::app {

// One Brisel per data folder, and a second start that brings the first forward. The running program
// owns a name on the session bus made from its data folder (`busName`), and app.brisel.Brisel as
// well while no other Brisel has it, and serves the desktop's activation interface
// (org.freedesktop.Application) at `objectPath`: Activate raises the window, the action
// "open-automation" (its parameter the automation's name) opens that automation there. A second
// start on the same folder hands its request over (`handOver`) and ends, without taking the lock.
//
// Only callers of this user's own account are served. Used on the main thread; the calls arrive on
// its event loop.
class DesktopActivation : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  static constexpr const char* objectPath = "/app/brisel/Brisel";
  static constexpr const char* interfaceName = "org.freedesktop.Application";
  static constexpr const char* desktopName = "app.brisel.Brisel";
  static constexpr const char* openAutomationAction = "open-automation";

  // app.brisel.Brisel.f + the first 32 hex digits of the SHA-256 of the folder's absolute path
  // (symbolic links resolved where the folder exists).
  static QString busName(const std::filesystem::path& dataFolder);

  // What a second start asks of the running one: the window, or the window on this automation.
  // `startupId` is the launcher's startup notice given to the second start (DESKTOP_STARTUP_ID, read
  // before the toolkit takes it), which the window manager honours when the window asks for the
  // focus; it goes as the platform data's "desktop-startup-id".
  struct Request {
    std::optional<std::string> openAutomation;
    QString startupId;
  };
  // Longer startup ids are left out.
  static constexpr qsizetype maxStartupIdBytes = 1024;

  enum class HandOver {
    handed,      // the running Brisel took the request
    nobody,      // no Brisel owns the folder's name (or there is no bus)
    unanswered,  // one owns it but didn't answer in time, or refused
  };
  // Hands `request` to the Brisel that owns the folder's name on `bus`, waiting at most `timeout`
  // for its answer. Blocks the calling thread.
  static HandOver handOver(const QDBusConnection& bus, const std::filesystem::path& dataFolder,
                           const Request& request, std::chrono::milliseconds timeout);
  // Waits at most `timeout` for a Brisel to own the folder's name (one that has just taken the
  // folder registers it next). Runs the calling thread's event loop while it waits.
  static bool waitForOwner(const QDBusConnection& bus, const std::filesystem::path& dataFolder,
                           std::chrono::milliseconds timeout);

  // Serves the interface on `bus` under the folder's name. Without a bus, or when the name can't be
  // had, nothing is served and `serving()` is false.
  DesktopActivation(QDBusConnection bus, const std::filesystem::path& dataFolder, QObject* parent = nullptr);
  ~DesktopActivation() override;
  DesktopActivation(const DesktopActivation&) = delete;
  DesktopActivation& operator=(const DesktopActivation&) = delete;

  bool serving() const { return serving_; }
  // Whether this program also has the desktop's name, app.brisel.Brisel.
  bool desktopNamed() const { return desktopNamed_; }

 signals:
  // Bring the window forward (with the launcher's startup id, when the caller gave one).
  void activated(const QString& startupId);
  // Bring the window forward on this automation.
  void openAutomationAsked(const QString& name, const QString& startupId);

 public slots:
  // org.freedesktop.Application
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
  Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
  Q_SCRIPTABLE void ActivateAction(const QString& action, const QVariantList& parameter,
                                   const QVariantMap& platformData);

 private:
  // Whether the call being served comes from this user; refuses it otherwise.
  bool fromThisUser();

  QDBusConnection bus_;
  QString name_;
  bool serving_ = false;
  bool desktopNamed_ = false;
};

}  // namespace brisel::app
