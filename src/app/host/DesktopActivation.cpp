/*
 * Lets a second start of the program pass its request over the session bus to the one already
 * running on the same data folder. Both sides derive the same bus name from the folder with
 * busName. The starting side calls handOver, and can use waitForOwner to wait until the name is
 * taken; the running side holds a DesktopActivation, which owns the name and turns the incoming
 * calls into signals once fromThisUser has accepted the caller.
 */
#include "app/host/DesktopActivation.h"

#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>


namespace brisel::app {

namespace {

const platform::Log& log() {
  static const platform::Log instance("desktop");
  return instance;
}

// An automation's name is short; a longer parameter is no name of one.
constexpr qsizetype maxNameBytes = 4096;
constexpr const char* startupIdKey = "desktop-startup-id";

// A missing ID and one over the limit both come out empty, so an oversized ID doesn't stop the
// activation itself. The limit counts UTF-8 bytes, not characters.
QString startupIdOf(const QVariantMap& platformData) {
  const QString id = platformData.value(QLatin1String(startupIdKey)).toString();
  return id.toUtf8().size() <= DesktopActivation::maxStartupIdBytes ? id : QString();
}

}  // namespace

// The same folder must give the same name however it is written, so the path is made absolute and
// its symbolic links are resolved before hashing. weakly_canonical also accepts a path whose last
// parts don't exist yet. If it fails, the path is only tidied as text.
QString DesktopActivation::busName(const std::filesystem::path& dataFolder) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(dataFolder, error);
  if (error) folder = dataFolder;
  const auto resolved = std::filesystem::weakly_canonical(folder, error);
  folder = error ? folder.lexically_normal() : resolved;
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(folder.string()), QCryptographicHash::Sha256).toHex();
  // The "f" is needed because a part of a well-known bus name can't begin with a digit, which a
  // hex digest may. 32 of the digest's 64 hex digits are kept, which is 128 bits.
  return QString::fromLatin1(desktopName) + QStringLiteral(".f") + QString::fromLatin1(digest.left(32));
}

// Blocks until the reply, an error or the timeout. nobody means there is no bus or no owner of the
// name; unanswered means the call failed in some other way, a timeout included, so an owner may
// well exist.
DesktopActivation::HandOver DesktopActivation::handOver(const QDBusConnection& bus,
                                                        const std::filesystem::path& dataFolder,
                                                        const Request& request, std::chrono::milliseconds timeout) {
  if (!bus.isConnected()) return HandOver::nobody;
  const QString name = busName(dataFolder);
  QVariantMap platformData;
  if (!request.startupId.isEmpty()) platformData.insert(QLatin1String(startupIdKey), request.startupId);
  QDBusMessage call;
  if (request.openAutomation) {
    call = QDBusMessage::createMethodCall(name, objectPath, interfaceName, QStringLiteral("ActivateAction"));
    // The action's parameter is an array of variants, so the name is wrapped in a QDBusVariant;
    // ActivateAction unwraps it.
    call << QString::fromLatin1(openAutomationAction)
         << QVariantList{QVariant::fromValue(QDBusVariant(QString::fromStdString(*request.openAutomation)))}
         << platformData;
  } else {
    call = QDBusMessage::createMethodCall(name, objectPath, interfaceName, QStringLiteral("Activate"));
    call << platformData;
  }
  // Nothing is started for the name: only a Brisel that runs owns it.
  call.setAutoStartService(false);
  const QDBusMessage answer = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
  if (answer.type() == QDBusMessage::ReplyMessage) return HandOver::handed;
  const QString error = answer.errorName();
  // The errors with which the bus itself reports that the name has no owner.
  if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    return HandOver::nobody;
  }
  log().notice("the Brisel running on this data folder didn't take the request: " + error.toStdString());
  return HandOver::unanswered;
}

// Runs a nested event loop, so other events of this thread are handled during the wait. True only
// if the name has an owner at the moment of return.
bool DesktopActivation::waitForOwner(const QDBusConnection& bus, const std::filesystem::path& dataFolder,
                                     std::chrono::milliseconds timeout) {
  if (!bus.isConnected()) return false;
  const QString name = busName(dataFolder);
  QEventLoop loop;
  QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Watched first, then asked: a name that comes between the two is still heard of.
  const auto owned = bus.interface()->isServiceRegistered(name);
  if (owned.isValid() && owned.value()) return true;
  deadline.start(static_cast<int>(timeout.count()));
  loop.exec();
  // The loop ends on the registration or on the deadline alike, so the bus is asked again to tell
  // which it was.
  const auto now = bus.interface()->isServiceRegistered(name);
  return now.isValid() && now.value();
}

DesktopActivation::DesktopActivation(QDBusConnection bus, const std::filesystem::path& dataFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), name_(busName(dataFolder)) {
  if (!bus_.isConnected()) return;
  // The object goes up before the name is claimed: a caller may send its request as soon as the
  // name has an owner, and must find the object there.
  if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
    log().error("couldn't serve the desktop's activation on the session bus");
    return;
  }
  if (!bus_.registerService(name_)) {
    log().error("couldn't own " + name_.toStdString() + " on the session bus: " +
                bus_.lastError().message().toStdString());
    // Without the folder's name the object is withdrawn too, and serving_ stays false so that the
    // destructor leaves the bus alone.
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    return;
  }
  serving_ = true;
  // The desktop's own name goes to the first Brisel of the session; another one keeps it.
  desktopNamed_ = bus_.registerService(QString::fromLatin1(desktopName));
}

DesktopActivation::~DesktopActivation() {
  if (!serving_) return;
  if (desktopNamed_) bus_.unregisterService(QString::fromLatin1(desktopName));
  // Reverse of the constructor: the names go before the object, so no name is left pointing at a
  // missing object.
  bus_.unregisterService(name_);
  bus_.unregisterObject(QString::fromLatin1(objectPath));
}

// Call it first in each slot and stop on false, since the error reply has then already been sent.
// A direct call from within the program has no bus sender and passes. A user ID the bus can't give
// counts as a refusal.
bool DesktopActivation::fromThisUser() {
  if (!calledFromDBus()) return true;
  const auto uid = connection().interface()->serviceUid(message().service());
  if (uid.isValid() && uid.value() == ::getuid()) return true;
  sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Brisel answers only its own user."));
  return false;
}

void DesktopActivation::Activate(const QVariantMap& platformData) {
  if (fromThisUser()) emit activated(startupIdOf(platformData));
}

void DesktopActivation::Open(const QStringList&, const QVariantMap& platformData) {
  // Brisel opens no files from the desktop: the window comes forward.
  if (fromThisUser()) emit activated(startupIdOf(platformData));
}

void DesktopActivation::ActivateAction(const QString& action, const QVariantList& parameter,
                                       const QVariantMap& platformData) {
  if (!fromThisUser()) return;
  if (action != QLatin1String(openAutomationAction)) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Brisel has no action ") + action + QStringLiteral("."));
    return;
  }
  // None or several parameters leave an invalid value, which ends as an empty name and is refused
  // below.
  QVariant value = parameter.size() == 1 ? parameter.front() : QVariant();
  if (value.canConvert<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
  // Only a real string counts; toString alone would also turn a number into a name.
  const QString name = value.typeId() == QMetaType::QString ? value.toString() : QString();
  if (name.isEmpty() || name.toUtf8().size() > maxNameBytes) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("open-automation takes the automation's name."));
    return;
  }
  emit openAutomationAsked(name, startupIdOf(platformData));
}

}  // namespace brisel::app
