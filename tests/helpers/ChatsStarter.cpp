// A second process for the chats file's start-up tests: starts an app model on the XDG folders it
// inherits, the way the program does (user defaults, the chats file, its lock), writes what the
// start decided to write and exits. The tests kill it with SIGKILL at random moments of that start.
//
//   brisel_chats_starter    prints "saved" once the chats file is on disk, then exits 0

#include "app/appmodel/AppModel.h"
#include "app/assistant/AutomationScheduling.h"
#include "app/stores/MemoryNotes.h"
#include "app/shell/Toasts.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/ManualExecutor.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

class SilentAgent : public brisel::core::Agent {
 public:
  void reply(const std::string&, const brisel::core::AgentEventSink&, std::stop_token) override {}
  void reset() override {}
  void setContext(const std::string&, const std::vector<std::string>&) override {}
};

class NoNotes : public brisel::app::MemoryNotes {
 public:
  std::vector<std::string> items() const override { return {}; }
  void dropDemoSeed() override {}
  bool append(const std::string&) override { return true; }
  bool save(const std::string&) override { return true; }
};

class NoToasts : public brisel::app::Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    brisel::support::ManualExecutor main;
    auto defaults = std::make_shared<brisel::platform::UserDefaults>(
        brisel::platform::paths::configuration() / "defaults.json");
    NoNotes notes;
    NoToasts toasts;
    brisel::app::AppModel::Services services{main, std::make_shared<SilentAgent>(), defaults, notes, toasts};
    brisel::app::AppModel model(std::move(services));
    model.flushAtQuit();
    std::puts("saved");
    return 0;
  } catch (const std::exception& error) {
    std::puts(error.what());
    return 4;
  }
}
