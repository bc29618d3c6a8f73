#include "services/Services.h"

#include "core/agent/EventStream.h"
#include "platform/EndpointSetting.h"
#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace brisel::services {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous bound for "the services have gone"; never reached unless shutting down hangs.
constexpr auto kHang = 60s;

// A monitor that reports nothing: the network path never becomes known.
class SilentMonitor final : public platform::NetworkMonitor {
 public:
  void start(Handler) override {}
};

Services::Options quiet() {
  Services::Options options;
  options.runtimeThreads = 2;
  options.monitor = std::make_unique<SilentMonitor>();
  return options;
}

TEST(Services, BuildEverythingOnTheProgramsFolders) {
  test::TempHome home;
  support::ManualExecutor executor;
  Services services(executor, quiet());
  const auto data = home.dataHome() / "Brisel";
  EXPECT_EQ(services.folders().data, data);
  EXPECT_EQ(services.folders().config, home.configHome() / "Brisel");
  EXPECT_EQ(services.folders().cache, home.cacheHome() / "Brisel");
  EXPECT_TRUE(fs::exists(data / DataFolderLock::fileName));

  EXPECT_EQ(services.defaults().file(), home.configHome() / "Brisel" / "defaults.json");
  EXPECT_EQ(services.modelStore().root(), data / "Models");
  EXPECT_EQ(services.downloads().root(), data / "Models");
  EXPECT_EQ(&services.modelStore().defaults(), &services.defaults());
  EXPECT_EQ(&services.modelStore().executor(), &executor);
  EXPECT_EQ(services.threadPool().threadCount(), 2);
  EXPECT_EQ(&services.modelFactory().pool(), &services.threadPool());
  EXPECT_EQ(&services.cloudSettings().defaults(), &services.defaults());
  ASSERT_TRUE(services.rpcTransport());
  // The market clients: GET answers cached under the cache folder, the stores' copies beside it.
  ASSERT_TRUE(services.marketHTTP());
  ASSERT_TRUE(services.marketHTTP()->cache());
  EXPECT_EQ(services.marketHTTP()->cache()->folder(), home.cacheHome() / "Brisel" / "market-http");
  EXPECT_EQ(services.marketDiskCache().folder(), home.cacheHome() / "Brisel");
  EXPECT_EQ(services.tradeAPI().endpoints().info, "https://api.hyperliquid.xyz");
  EXPECT_EQ(services.tradeAPI().endpoints().builderDex, "xyz");

  // Settings read through the services follow the one defaults file.
  services.defaults().set(cloud::CloudEndpoints::apiHostKey, "api.example");
  EXPECT_EQ(services.cloudClient().options().endpoints.apiHost, "api.example");
  EXPECT_EQ(platform::UserDefaults(home.configHome() / "Brisel" / "defaults.json")
                .string(cloud::CloudEndpoints::apiHostKey),
            "api.example");
}

TEST(Services, MarketEndpointsAreSettings) {
  test::TempHome home;
  support::ManualExecutor executor;
  Services::Options options = quiet();
  options.market.info = "http://127.0.0.1:1";
  options.market.markets = "http://127.0.0.1:2";
  options.market.builderDex = "abc";
  options.builderDexName = "ABC Markets";
  Services services(executor, std::move(options));
  EXPECT_EQ(services.tradeAPI().endpoints().info, "http://127.0.0.1:1");
  EXPECT_EQ(services.tradeAPI().endpoints().markets, "http://127.0.0.1:2");
  EXPECT_EQ(services.tradeAPI().endpoints().builderDex, "abc");
  EXPECT_EQ(services.builderDexName(), "ABC Markets");
}

// The exchange's hosts are settings too: its REST host, which is sent the user's keys, takes an
// https origin only and is refused (at no address) for anything else; its market-data host, which is
// not, takes any http(s) address like the other market hosts.
TEST(Services, TheExchangesHostsAreSettings) {
  struct Case {
    const char* name;
    const char* binance;
    const char* binanceData;
    std::string expectBinance;
    std::string expectData;
  };
  const std::string refused = platform::refusedEndpoint("brisel.market.binance", platform::EndpointForm::httpsOrigin);
  const Case cases[] = {
      {"unset", nullptr, nullptr, "https://api.binance.com", "https://data-api.binance.vision"},
      {"origins", "https://127.0.0.1:8443", "https://127.0.0.1:8444", "https://127.0.0.1:8443",
       "https://127.0.0.1:8444"},
      {"plain http", "http://127.0.0.1:9", "http://127.0.0.1:9", refused, "http://127.0.0.1:9"},
      {"a path", "https://proxy.example/binance", "https://proxy.example/data", refused,
       "https://proxy.example/data"},
      {"not addresses", "api.binance.com", "data-api", refused,
       platform::refusedEndpoint("brisel.market.binanceData")},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    test::TempHome home;
    {
      platform::UserDefaults defaults(home.configHome() / "Brisel" / "defaults.json");
      if (row.binance) defaults.set("brisel.market.binance", std::string(row.binance));
      if (row.binanceData) defaults.set("brisel.market.binanceData", std::string(row.binanceData));
    }
    support::ManualExecutor executor;
    Services services(executor, quiet());
    EXPECT_EQ(services.toolMarkets()->binanceHost(), row.expectBinance);
    EXPECT_EQ(services.toolMarkets()->binanceDataHost(), row.expectData);
  }
}

TEST(Services, ASecondOwnerOfTheFolderIsRefusedUntilTheFirstGoes) {
  test::TempHome home;
  support::ManualExecutor executor;
  auto first = std::make_unique<Services>(executor, quiet());
  try {
    Services second(executor, quiet());
    ADD_FAILURE() << "two owners of one data folder";
  } catch (const DataFolderLock::Busy& busy) {
    EXPECT_STREQ(busy.what(), "Brisel is already running with this data folder.");
  }
  first.reset();
  EXPECT_NO_THROW(Services(executor, quiet()));
}

TEST(DataFolderLock, MakesAMissingFolderPrivateAndRefusesAFileInItsPlace) {
  test::TempHome home;
  const auto folder = home.root() / "deep" / "Brisel";
  {
    DataFolderLock lock(folder);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  const auto file = home.root() / "plain";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_THROW(DataFolderLock{file}, DataFolderLock::Failure);
}

// Each of the program's three folders that can't be made or used stops the services with a
// sentence naming that folder and the system's reason; the other folders are not touched. A file in
// the way fails for every user; a folder without permissions only for one who isn't root.
TEST(Services, AFolderThatCantBeUsedIsASentenceNamingItAndTheReason) {
  enum class Fault { fileAbove, fileInPlace, lockedParent, unreadable };
  struct Case {
    const char* name;
    const char* variable;  // the XDG variable that points at the folder's parent
    const char* role;
    Fault fault;
    const char* what;
    const char* reason;
  };
  const Case cases[] = {
      {"data below a file", "XDG_DATA_HOME", "data folder", Fault::fileAbove, "create", "Not a directory"},
      {"data is a file", "XDG_DATA_HOME", "data folder", Fault::fileInPlace, "use", "Not a directory"},
      {"settings below a file", "XDG_CONFIG_HOME", "settings folder", Fault::fileAbove, "create", "Not a directory"},
      {"cache is a file", "XDG_CACHE_HOME", "cache folder", Fault::fileInPlace, "use", "Not a directory"},
      {"data in a closed folder", "XDG_DATA_HOME", "data folder", Fault::lockedParent, "create", "Permission denied"},
      {"settings unreadable", "XDG_CONFIG_HOME", "settings folder", Fault::unreadable, "use", "Permission denied"},
      {"cache unreadable", "XDG_CACHE_HOME", "cache folder", Fault::unreadable, "use", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.fault == Fault::lockedParent || c.fault == Fault::unreadable) && ::geteuid() == 0) continue;
    test::TempHome home;
    const fs::path parent = home.root() / "elsewhere";
    fs::create_directories(parent);
    const fs::path folder = (c.fault == Fault::fileAbove ? parent / "file" : parent) / "Brisel";
    switch (c.fault) {
      case Fault::fileAbove:
        std::fclose(std::fopen((parent / "file").c_str(), "w"));
        break;
      case Fault::fileInPlace:
        std::fclose(std::fopen(folder.c_str(), "w"));
        break;
      case Fault::lockedParent:
        ::chmod(parent.c_str(), 0500);
        break;
      case Fault::unreadable:
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0);
        break;
    }
    ::setenv(c.variable, (c.fault == Fault::fileAbove ? parent / "file" : parent).c_str(), 1);
    support::ManualExecutor executor;
    try {
      Services services(executor, quiet());
      ADD_FAILURE() << "the services started";
    } catch (const FolderFailure& failure) {
      EXPECT_EQ(failure.what(), std::string("Brisel can't ") + c.what + " its " + c.role + " " + folder.string() +
                                    ": " + c.reason + ".");
    }
    ::chmod(parent.c_str(), 0700);
    if (fs::is_directory(folder)) ::chmod(folder.c_str(), 0700);
    // A failure after the data folder was taken lets it go.
    if (std::string(c.variable) != "XDG_DATA_HOME") {
      EXPECT_NO_THROW(DataFolderLock{home.dataHome() / "Brisel"});
    }
  }
}

// ---- Another process on the same folder ----

// The holder helper as a child process, with its standard input and output on pipes.
class Holder {
 public:
  explicit Holder(const std::string& mode) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string path = BRISEL_HOLDER;
    char* argv[] = {path.data(), const_cast<char*>(mode.c_str()), nullptr};
    const int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (spawned != 0) throw std::runtime_error("posix_spawn failed");
  }
  ~Holder() {
    closeInput();
    if (pid_ > 0) wait();
    ::close(output_);
  }

  // Everything the child writes until it closes its output (a line, or its exit).
  std::string readLine() {
    std::string line;
    char c;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void kill() { ::kill(pid_, SIGKILL); }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // The exit code; -1 when it did not exit normally.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

// Every file and folder below `root` with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> snapshot(const fs::path& root) {
  std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    const std::int64_t modified = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    entries[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0, modified};
  }
  return entries;
}

TEST(DataFolder, AnotherProcessIsRefusedWritesNothingAndGetsTheFolderOnceTheOwnerHasGone) {
  test::TempHome home;
  support::ManualExecutor executor;

  auto owner = std::make_unique<Holder>("hold");
  ASSERT_EQ(owner->readLine(), "ready");
  const auto before = snapshot(home.root());

  {
    Holder second("try");
    EXPECT_EQ(second.readLine(), "Brisel is already running with this data folder.");
    EXPECT_EQ(second.wait(), 3);
  }
  EXPECT_THROW(Services(executor, quiet()), DataFolderLock::Busy);  // this process too
  EXPECT_EQ(snapshot(home.root()), before) << "a refused owner wrote to the folders";

  // The owner goes; the lock goes with its process.
  owner->closeInput();
  EXPECT_EQ(owner->wait(), 0);
  owner.reset();
  {
    Holder next("try");
    EXPECT_EQ(next.wait(), 0);
  }
  EXPECT_NO_THROW(Services(executor, quiet()));
}

TEST(DataFolder, ALockOfAProcessThatWasKilledIsFree) {
  test::TempHome home;
  Holder owner("hold");
  ASSERT_EQ(owner.readLine(), "ready");
  // No chance to clean up: the kernel drops the lock with the process.
  owner.kill();
  EXPECT_EQ(owner.wait(), -1);
  Holder next("try");
  EXPECT_EQ(next.wait(), 0);
}

// The lock lives with the process that took it, not with the programs it started: a child that
// outlives its killed parent holds nothing, so the next start is never kept out by it.
TEST(DataFolder, AProgramStartedByAKilledOwnerDoesNotKeepTheFolder) {
  test::TempHome home;
  Holder owner("hold-with-child");
  const std::string ready = owner.readLine();
  ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
  const pid_t child = static_cast<pid_t>(std::stol(ready.substr(6)));
  ASSERT_GT(child, 0);
  owner.kill();
  EXPECT_EQ(owner.wait(), -1);
  ASSERT_EQ(::kill(child, 0), 0) << "the child should still run";
  {
    Holder next("try");
    EXPECT_EQ(next.wait(), 0);
  }
  ::kill(child, SIGKILL);
}

// ---- Shutdown ----

// Destroying the services while a task runs on their group, the store's automatic start waits for
// the network and the system's network monitor runs its loop stops and joins all of it.
TEST(Services, GoingAwayStopsAndJoinsRunningWork) {
  test::TempHome home;
  support::ManualExecutor executor;
  std::atomic<bool> taskStopped = false;
  auto ended = std::async(std::launch::async, [&] {
    Services::Options options;
    options.runtimeThreads = 4;  // and the system's monitor, whose loop's thread runs meanwhile
    Services services(executor, std::move(options));
    // The store waits for the path's first report before its automatic start; here it never comes.
    model::ModelStore::DownloadEnvironment environment;
    environment.networkKnown = [] { return false; };
    services.modelStore().setDownloadEnvironment(environment);
    services.modelStore().autoStart();
    std::promise<void> running;
    services.tasks().spawn([&](std::stop_token stop) {
      running.set_value();
      taskStopped = !core::waitFor(stop, std::chrono::hours(1));
    });
    running.get_future().wait();
  });
  ASSERT_EQ(ended.wait_for(kHang), std::future_status::ready);
  EXPECT_TRUE(taskStopped);
  executor.drain();  // what the store had posted finds no store and does nothing
}

}  // namespace
}  // namespace brisel::services

namespace brisel::services {
namespace {

TEST(Services, TheWalletOpensOnFirstUseAndRefusesKeysWithoutAPasswordPrompt) {
  test::TempHome home;
  support::ManualExecutor executor;
  Services services(executor, quiet());
  EXPECT_FALSE(fs::exists(home.dataHome() / "Brisel" / "Wallet"));
  auto& wallet = services.walletService();
  EXPECT_EQ(&services.walletService(), &wallet);
  EXPECT_TRUE(wallet.wallets().get().empty());

  // Without a way to ask for the wallet password, making a key is refused, never waved through.
  bool finished = false;
  std::exception_ptr error;
  wallet.createWallet("Main", 12, [&](auto& outcome) {
    error = outcome.error;
    finished = true;
  });
  while (!finished) {
    ASSERT_TRUE(executor.waitForJob(kHang));
    executor.drain();
  }
  EXPECT_TRUE(error);
  wallet.reload();
  EXPECT_TRUE(wallet.wallets().get().empty());
}

TEST(Services, TheWalletAsksTheGivenPasswordPromptForItsKeys) {
  test::TempHome home;
  support::ManualExecutor executor;
  auto prompt = std::make_shared<support::ScriptedAuthenticator>();
  auto options = quiet();
  options.authenticator = prompt;
  Services services(executor, std::move(options));
  auto& wallet = services.walletService();

  const auto create = [&](const char* name) {
    bool finished = false;
    std::exception_ptr error;
    wallet.createWallet(name, 12, [&](auto& outcome) {
      error = outcome.error;
      finished = true;
    });
    while (!finished) {
      if (!executor.waitForJob(kHang)) return std::make_exception_ptr(std::runtime_error("hung"));
      executor.drain();
    }
    return error;
  };
  // A cancelled prompt makes nothing; an answered one makes the wallet, asked through the prompt.
  prompt->willCancel();
  EXPECT_TRUE(create("Main"));
  wallet.reload();
  EXPECT_TRUE(wallet.wallets().get().empty());
  prompt->willAnswer("correct horse");
  prompt->willAnswer("correct horse");
  EXPECT_FALSE(create("Main"));
  wallet.reload();
  ASSERT_EQ(wallet.wallets().get().size(), 1u);
  EXPECT_EQ(wallet.wallets().get().front().name, "Main");
  EXPECT_GE(prompt->prompts().size(), 2u);
}

}  // namespace
}  // namespace brisel::services
