#pragma once

// A data folder, user defaults, a main executor, a recording agent, memory notes, toasts and a
// fixed clock for building app models in tests.

#include "app/appmodel/AppModel.h"
#include "app/assistant/AutomationScheduling.h"
#include "app/stores/FilesStore.h"
#include "app/stores/MemoryNotes.h"
#include "app/shell/Toasts.h"
#include "platform/AtomicFile.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <QVariant>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace brisel::app::test {

// Remembers every context it was given and counts resets; never replies.
class RecordingAgent : public core::Agent {
 public:
  struct Context {
    std::string name;
    std::vector<std::string> memory;
    bool operator==(const Context&) const = default;
  };
  void reply(const std::string&, const core::AgentEventSink&, std::stop_token) override {}
  void reset() override { ++resets; }
  void setContext(const std::string& name, const std::vector<std::string>& memory) override {
    contexts.push_back({name, memory});
  }
  std::vector<Context> contexts;
  int resets = 0;
};

class FakeMemory : public MemoryNotes {
 public:
  std::vector<std::string> items() const override { return notes; }
  void dropDemoSeed() override { ++drops; }
  bool append(const std::string& note) override {
    notes.push_back(note);
    return writes;
  }
  bool save(const std::string& text) override {
    saved.push_back(text);
    return writes;
  }
  std::vector<std::string> notes;
  std::vector<std::string> saved;
  bool writes = true;  // whether saving succeeds
  int drops = 0;
};

class FakeToasts : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override { shown.emplace_back(text, kind); }
  std::vector<std::pair<std::string, std::optional<Kind>>> shown;
};

class FakeScheduler : public AutomationScheduling {
 public:
  void attach(AppModel& model) override {
    ++attaches;
    if (!attached) attached = &model;
  }
  bool isAttached(const AppModel& model) const override { return attached == &model; }
  void reschedule() override { ++reschedules; }
  void requestPermission() override { ++permissionRequests; }
  const std::optional<std::string>& running() const override { return runningName; }
  const AppModel* attached = nullptr;
  std::optional<std::string> runningName;
  int permissionRequests = 0;
  int attaches = 0;
  int reschedules = 0;
};

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline std::string fixture(const std::string& name) {
  return readText(std::filesystem::path(BRISEL_TEST_DATA_DIR) / name);
}

class AppModelTest : public testing::Test {
 protected:
  static constexpr double launchTime = 788000000;  // seconds since 2001

  std::filesystem::path folder() const { return home.dataHome() / "Brisel"; }
  std::filesystem::path chatsPath() const { return folder() / "chats.json"; }

  // Until the library's worker and the main thread's work it posted are done.
  void settle(FilesStore& store) {
    for (int i = 0; i < 8; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) return;
    }
  }
  // Runs main-loop jobs until `done` holds; false when nothing arrives for a long while.
  template <class Condition>
  bool pump(Condition done) {
    main.drain();
    while (!done()) {
      if (!main.waitForJob(std::chrono::seconds(20))) return false;
      main.drain();
    }
    return true;
  }
  // Until the reply is over and the main loop has nothing left to run.
  bool settle(AppModel& model) {
    return pump([&] { return !model.busy() && main.pending() == 0; });
  }
  // A message's words: its text, then its text blocks.
  static std::string words(const core::Message& m) {
    std::string out = m.text;
    for (const auto& b : m.blocks) {
      if (const auto* t = std::get_if<core::TextBlock>(&b)) out += t->value;
    }
    return out;
  }

  // A file of that name, holding its name, in a folder of picked files.
  std::filesystem::path pick(const std::string& name) {
    const auto dir = home.root() / "picks";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name) << name;
    return dir / name;
  }

  void writeChats(const std::string& text) {
    std::filesystem::create_directories(folder());
    platform::writeFileAtomically(chatsPath(), text);
  }
  void setDataVersion(long long version) { defaults->set("brisel.dataVersion", version); }

  AppModel::Services services(bool persist = true) {
    return AppModel::Services{main,         agent,   defaults,   memory,
                              toasts,       nullptr, &scheduler, [] { return platform::Date{launchTime}; },
                              std::nullopt, persist, {}};
  }
  std::unique_ptr<AppModel> make(bool persist = true) {
    return std::make_unique<AppModel>(services(persist));
  }

  // The chats file as the writer left it once everything handed to it is on disk.
  nlohmann::json savedChats(AppModel& model) {
    model.flushAtQuit();
    return nlohmann::json::parse(readText(chatsPath()));
  }

  // Files in the data folder whose name starts with "chats.json.corrupt-".
  std::vector<std::filesystem::path> asideFiles() const {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
      if (entry.path().filename().string().starts_with("chats.json.corrupt-")) out.push_back(entry.path());
    }
    return out;
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
  std::shared_ptr<RecordingAgent> agent = std::make_shared<RecordingAgent>();
  std::shared_ptr<platform::UserDefaults> defaults =
      std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  FakeMemory memory;
  FakeToasts toasts;
  FakeScheduler scheduler;
};

// Counts the emissions of one signal.
template <class Signal>
std::shared_ptr<int> countEmissions(AppModel& model, Signal signal) {
  auto count = std::make_shared<int>(0);
  QObject::connect(&model, signal, &model, [count] { ++*count; });
  return count;
}

inline core::Message userMessage(std::string text) {
  core::Message m;
  m.role = core::Message::Role::user;
  m.text = std::move(text);
  return m;
}

inline core::Conversation conversation(std::string id, std::string title,
                                       std::optional<std::string> project = std::nullopt,
                                       std::vector<core::Message> messages = {}) {
  return core::Conversation{std::move(id), std::move(title), std::move(project), "Today",
                            std::move(messages)};
}

}  // namespace brisel::app::test
