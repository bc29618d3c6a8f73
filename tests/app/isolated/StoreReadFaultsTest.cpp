// The app's stored files when the system refuses a read at start (EIO, EMFILE, EACCES): the store
// reads nothing and writes nothing that run, says so, and leaves the file where it is, so the next
// start finds every record. Faults come from FileFaults, which replaces open() and read() in this
// binary.

#include "app/shell/Toasts.h"
#include "app/stores/FilesStore.h"
#include "app/stores/LocalJSON.h"
#include "app/stores/MemoryStore.h"
#include "platform/AtomicFile.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "wallet/isolated/FileFaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brisel::app {
namespace {

namespace fs = std::filesystem;
namespace faults = test::fileFaults;
using faults::Call;
using List = std::vector<std::string>;

class RecordingToasts : public Toasts {
 public:
  void show(const std::string& text, std::optional<Kind> kind) override { shown.emplace_back(text, kind); }
  std::vector<std::pair<std::string, std::optional<Kind>>> shown;
};

struct Fault {
  Call call;
  int error;
};
const std::vector<Fault> readFaults{
    {Call::open, EIO}, {Call::open, EMFILE}, {Call::open, EACCES}, {Call::read, EIO}};

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class StoreReadFaults : public testing::Test {
 protected:
  void TearDown() override { faults::disarm(); }
  fs::path folder() const { return home.dataHome() / "Brisel"; }

  test::TempHome home;
  support::ManualExecutor main;
  RecordingToasts toasts;
};

TEST_F(StoreReadFaults, AFileTheSystemCannotReadStaysAndIsNotWrittenThatRun) {
  const std::string stored = R"(["a","b","c"])";
  for (const char* name : {"payments.json", "calendar.json", "activity.json", "mcp-servers.json"}) {
    for (const auto& fault : readFaults) {
      SCOPED_TRACE(std::string(name) + ", " + std::strerror(fault.error));
      fs::remove_all(folder());
      platform::writeFileAtomically(folder() / name, stored);
      toasts.shown.clear();
      {
        LocalJSON store(folder(), toasts, main);
        faults::fail(fault.call, name, fault.error);
        EXPECT_EQ(store.load<List>(name), std::nullopt);
        faults::disarm();
        // The next change is not written over the records that did not read.
        EXPECT_FALSE(store.save(List{"new"}, name));
        EXPECT_FALSE(store.save(List{"newer"}, name));
        main.drain();
      }
      EXPECT_EQ(platform::readFile(folder() / name), stored);
      EXPECT_EQ(namesIn(folder()), List{name});  // not moved aside, no copy, no temporary file
      ASSERT_EQ(toasts.shown.size(), 3u);  // at the read, and at each refused save
      for (const auto& shown : toasts.shown) {
        EXPECT_EQ(shown.first, LocalJSON::unreadText);
        EXPECT_EQ(shown.second, Toasts::Kind::error);
      }
      // The next start reads every record.
      const LocalJSON next(folder(), toasts, main);
      EXPECT_EQ(next.load<List>(name), (List{"a", "b", "c"}));
    }
  }
}

// The library's index after one EIO at start: the library shows nothing that run and an import does
// not replace the index with only the new file; the next start has every entry.
TEST_F(StoreReadFaults, TheLibraryIndexKeepsEveryEntryThroughAReadError) {
  fs::create_directories(home.root() / "picked");
  const auto pick = [&](const std::string& name) {
    std::ofstream(home.root() / "picked" / name, std::ios::binary) << name;
    return home.root() / "picked" / name;
  };
  const auto open = [&](LocalJSON& json) {
    return std::make_unique<FilesStore>(FilesStore::Parts{.json = json, .toasts = toasts, .main = main});
  };
  const auto settle = [&](FilesStore& store) {
    for (int i = 0; i < 8; ++i) {
      store.waitForWorker();
      if (main.drain() == 0) return;
    }
  };
  const auto import = [&](FilesStore& store, const std::string& name) {
    FilesStore::Imported result{-1, false};
    store.importFiles({pick(name)}, std::nullopt, [&](FilesStore::Imported r) { result = r; });
    settle(store);
    return result;
  };
  {
    LocalJSON json(folder(), toasts, main);
    auto store = open(json);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(import(*store, name).saved);
  }
  const auto index = *platform::readFile(folder() / "files.json");
  ASSERT_EQ(nlohmann::json::parse(index).size(), 3u);

  for (const auto& fault : readFaults) {
    SCOPED_TRACE(std::strerror(fault.error));
    toasts.shown.clear();
    LocalJSON json(folder(), toasts, main);
    faults::fail(fault.call, "files.json", fault.error);
    auto store = open(json);
    faults::disarm();
    EXPECT_TRUE(store->files().empty());
    const auto result = import(*store, "d.txt");
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(*platform::readFile(folder() / "files.json"), index);
    ASSERT_FALSE(toasts.shown.empty());
    EXPECT_EQ(toasts.shown.back().first, LocalJSON::unreadText);
    for (const auto& name : namesIn(folder())) EXPECT_FALSE(name.starts_with("files.json.")) << name;
  }
  LocalJSON json(folder(), toasts, main);
  EXPECT_EQ(open(json)->files().size(), 3u);
}

// The memory notes after a read error: no notes this run, nothing saved over them.
TEST_F(StoreReadFaults, NotesThatCannotBeReadAreNotWrittenOver) {
  const auto file = folder() / "brisel.md";
  for (const auto& fault : readFaults) {
    SCOPED_TRACE(std::strerror(fault.error));
    platform::writeFileAtomically(file, "- one\n- two");
    faults::fail(fault.call, "brisel.md", fault.error);
    MemoryStore store(file, toasts);
    faults::disarm();
    EXPECT_TRUE(store.items().empty());
    EXPECT_FALSE(store.append("three"));
    EXPECT_EQ(platform::readFile(file), "- one\n- two");
    EXPECT_EQ(namesIn(folder()), List{"brisel.md"});
    EXPECT_EQ(MemoryStore(file, toasts).items(), (List{"one", "two"}));
  }
}

}  // namespace
}  // namespace brisel::app
