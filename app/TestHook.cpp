#include "TestHook.h"

#include "app/appmodel/AppModel.h"
#include "ui/FirstFrame.h"
#include "ui/browser/BrowserEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Answers at once. "say N" streams N characters (words of six letters, a new line every 300), in
// pieces of up to 60, for the thread's layout under long replies.
class ScriptedAssistant final : public brisel::core::Agent {
 public:
  void reply(const std::string& prompt, const brisel::core::AgentEventSink& sink,
             std::stop_token stop) override {
    using brisel::core::AgentEvent;
    if (prompt.rfind("say ", 0) == 0) {
      const unsigned long length = std::min(std::strtoul(prompt.c_str() + 4, nullptr, 10), 100'000UL);
      std::string piece;
      for (unsigned long i = 0; i < length && !stop.stop_requested(); ++i) {
        piece += i % 300 == 299 ? '\n' : i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
        if (piece.size() == 60 || i + 1 == length) {
          sink(AgentEvent::text(piece));
          piece.clear();
        }
      }
      return;
    }
    sink(AgentEvent::text("Noted: " + std::to_string(prompt.size()) + " characters."));
  }
};

// The nearest named item at or above the focused one, with the focused item's type.
QString describe(QQuickItem* item) {
  if (!item) return QStringLiteral("none");
  const QString type = QString::fromUtf8(item->metaObject()->className());
  for (QQuickItem* at = item; at; at = at->parentItem()) {
    if (!at->objectName().isEmpty()) return at->objectName() + QLatin1Char(' ') + type;
  }
  return type;
}

// The names of the focused item and of the named items it lies in, outermost first, joined by "/":
// what holds the keyboard, whichever of its parts has it.
QString focusPath(QQuickItem* item) {
  QStringList names;
  for (QQuickItem* at = item; at; at = at->parentItem()) {
    if (!at->objectName().isEmpty()) names.prepend(at->objectName());
  }
  return names.join(QLatin1Char('/'));
}

// Every visible item of that name, depth first.
void visibleNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
  if (!item || !item->isVisible()) return;
  if (item->objectName() == name) found.append(item);
  for (QQuickItem* child : item->childItems()) visibleNamed(child, name, found);
}

// The first visible item of that name, depth first. "outer/inner" is the first "inner" inside the
// first visible "outer", for a name used on a page and in a sheet above it; "name#last" the last one.
QQuickItem* findVisible(QQuickItem* item, const QString& name) {
  const auto slash = name.indexOf(QLatin1Char('/'));
  if (slash > 0) {
    QQuickItem* outer = findVisible(item, name.left(slash));
    return outer ? findVisible(outer, name.mid(slash + 1)) : nullptr;
  }
  const bool last = name.endsWith(QLatin1String("#last"));
  QList<QQuickItem*> found;
  visibleNamed(item, last ? name.chopped(5) : name, found);
  if (found.isEmpty()) return nullptr;
  return last ? found.back() : found.front();
}

// Every visible plain text of the window, depth first: what a person reads on screen. Only the
// texts that show (never an input field's, which may hold a password), each on one line.
// The grid of a recovery phrase's words is left out: a secret never reaches the file.
void shownTexts(QQuickItem* item, QStringList& out, qsizetype& budget) {
  if (!item || !item->isVisible() || item->opacity() <= 0 || budget <= 0) return;
  if (item->objectName() == QLatin1String("phraseGrid")) return;
  if (item->inherits("QQuickText")) {
    QString text = item->property("text").toString().simplified();
    if (!text.isEmpty()) {
      budget -= text.size();
      out.append(std::move(text));
    }
  }
  for (QQuickItem* child : item->childItems()) shownTexts(child, out, budget);
}

// The worker that calls exit(): owned by the window, and never joined, since exit() does not return.
class ExitingWorker : public QObject {
 public:
  explicit ExitingWorker(QObject* parent) : QObject(parent) {
    thread_ = std::jthread([] {
      std::fputs("test hook: exit(1) from a worker\n", stderr);
      std::exit(1);
    });
  }

 private:
  std::jthread thread_;
};

// One "key=value" line; a new line in the value becomes a space.
void addLine(QByteArray& text, const char* key, const QString& value) {
  text += key;
  text += '=';
  text += value.toUtf8().replace('\n', ' ');
  text += '\n';
}

}  // namespace

namespace brisel {

std::unique_ptr<TestHook> TestHook::fromEnvironment() {
  const QString file = qEnvironmentVariable("BRISEL_TEST_HOOK");
  if (file.isEmpty()) return nullptr;
  // A page of the test's own, on loopback, presents a certificate made for the run.
  if (const QString der = qEnvironmentVariable("BRISEL_TEST_PAGE_CERTIFICATE"); !der.isEmpty()) {
    QFile certificate(der);
    if (certificate.open(QIODevice::ReadOnly))
      brisel::ui::BrowserEngine::trustForTests(certificate.readAll());
  }
  return std::unique_ptr<TestHook>(new TestHook(file));
}

std::shared_ptr<brisel::core::Agent> TestHook::scriptedAssistantFromEnvironment() {
  if (qEnvironmentVariable("BRISEL_TEST_ASSISTANT") != QLatin1String("scripted")) return nullptr;
  return std::make_shared<ScriptedAssistant>();
}

TestHook::TestHook(QString file) : file_(std::move(file)) {
  flush_.setInterval(100);
  connect(&flush_, &QTimer::timeout, this, &TestHook::write);
}

void TestHook::watch(QQuickWindow& window, brisel::app::AppModel& model) {
  window_ = &window;
  model_ = &model;
  // Counted where the frame is swapped, which may be the render thread.
  connect(
      &window, &QQuickWindow::frameSwapped, this, [this] { ++frames_; }, Qt::DirectConnection);
  connect(&window, &QQuickWindow::activeFocusItemChanged, this, [this] { ++focusMoves_; });
  flush_.start();
  write();
}

void TestHook::write() {
  if (!window_ || !model_) return;
  QByteArray text;
  const auto line = [&text](const char* key, const QString& value) { addLine(text, key, value); };
  line("focus", describe(window_->activeFocusItem()));
  line("focusPath", focusPath(window_->activeFocusItem()));
  line("focusMoves", QString::number(focusMoves_));
  line("active", window_->isActive() ? "1" : "0");
  line("route", model_->routeName());
  line("user", model_->userText());
  line("messages", QString::number(model_->messages().size()));
  line("busy", model_->busy() ? "1" : "0");
  line("frames", QString::number(frames_.load()));
  // Which renderer draws the window: "software" for Qt Quick's own, else the graphics API's.
  const QSGRendererInterface* renderer = window_->rendererInterface();
  QString graphics = QStringLiteral("none");
  if (renderer) {
    graphics = renderer->graphicsApi() == QSGRendererInterface::Software ? QStringLiteral("software")
                                                                         : QStringLiteral("gpu");
  }
  line("graphics", graphics);
  line("automations", QString::number(model_->automations().size()));
  {
    const auto& open = model_->automationOpen();
    const auto* existing = open ? std::get_if<brisel::app::AppModel::ExistingAutomation>(&*open) : nullptr;
    line("automationOpen", !open      ? QString()
                           : existing ? "existing:" + QString::fromStdString(existing->name)
                                      : QStringLiteral("new"));
  }
  line("projectOpen", model_->projectOpenText());
  const long long frames = frames_.load();
  if (frames != placesFrames_) {
    placesFrames_ = frames;
    places_ = itemPlaces();
    QStringList texts;
    qsizetype budget = 60'000;
    shownTexts(window_->contentItem(), texts, budget);
    shown_.clear();
    addLine(shown_, "texts", texts.join(QStringLiteral(" | ")));
  }
  text += places_;
  text += shown_;
  if (text == written_) return;
  written_ = text;
  QSaveFile out(file_);
  if (!out.open(QIODevice::WriteOnly)) return;
  out.write(text);
  out.commit();
}

QByteArray TestHook::itemPlaces() const {
  QByteArray text;
  const auto line = [&text](const char* key, const QString& value) { addLine(text, key, value); };
  // Where the items a test clicks are, in the window: x, y, width, height.
  // clang-format off
  for (const char* name : {"nameField", "film", "composerField", "attachButton", "plusButton", "thread",
                           "chatButton", "newAutomation", "saveDraft", "automationRow", "threadRunNow",
                           "projectGrid", "projectComposer", "newProjectPopup", "createWallet", "createButton",
                           "passwordDialog", "passwordField", "repeatField", "exploreSearchField",
                           "engineBlocked", "webView", "laterButton", "wroteButton", "doneButton",
                           "oneWalletView", "phraseButton", "recoveryPhraseSheet/phraseButton", "manageRemove",
                           "removeConfirm", "tab-security", "capChip#last", "action-send", "whitelistSwitch",
                           "addressInput", "amountField", "reviewButton", "approvalSheet/approveButton",
                           "approvalSheet/resultBlock", "action-receive", "refreshBalances", "tab-activity",
                           "activityRow", "segment-spot", "addFunds", "fundSheet", "earnSavings",
                           "walletAction_receive", "walletAction_send", "toastPill", "removeDialog", "removeCancel", "removeBackUp",
                           "passwordCancel", "passwordUnlock", "scheduleButton", "payeeField", "addrField",
                           "mainButton", "deleteButton", "scheduleRow", "payNowButton", "menuEdit",
                           "accountButton", "filesItem", "fileRow", "filePage", "textLine"}) {
    // clang-format on
    QQuickItem* item = findVisible(window_->contentItem(), QString::fromLatin1(name));
    if (!item) continue;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    line(name, QStringLiteral("%1,%2,%3,%4")
                   .arg(qRound(rect.x()))
                   .arg(qRound(rect.y()))
                   .arg(qRound(rect.width()))
                   .arg(qRound(rect.height())));
    // A switch's or a chip's state, beside its place.
    if (const QVariant on = item->property("checked"); on.isValid())
      line((std::string(name) + ".checked").c_str(), on.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    // A button that can't be pressed yet says so: a click on it would do nothing.
    if (!item->isEnabled()) line((std::string(name) + ".disabled").c_str(), QStringLiteral("1"));
  }
  return text;
}

void TestHook::quitAfterFirstFrameIfAsked(QQuickWindow& window, const QElapsedTimer& sinceStart) {
  if (std::getenv("BRISEL_EXIT_AFTER_FIRST_FRAME")) brisel::ui::quitAfterFirstFrame(window, sinceStart);
}

void TestHook::exitAfterFirstFrameIfAsked(QQuickWindow& window, TestHook* hook) {
  const QString where = qEnvironmentVariable("BRISEL_TEST_LIBRARY_EXIT");
  if (where != QLatin1String("main") && where != QLatin1String("worker")) return;
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&window, hook, worker = where == QLatin1String("worker")] {
        QMetaObject::invokeMethod(&window, [&window, hook, worker] {
          // The walk waits for this report of the first frame, never for a window the exit outruns.
          if (hook) hook->report();
          if (worker) {
            new ExitingWorker(&window);
            return;
          }
          std::fputs("test hook: exit(1) from the main thread\n", stderr);
          std::exit(1);
        });
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

}  // namespace brisel
