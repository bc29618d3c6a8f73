// The wallet list and the sealed keys survive a failing disk and a killed process: a read error at
// start is never taken for a first run, a failed addition leaves nothing behind, and a kill in the
// middle of a write loses no wallet and no key. Faults come from FileFaults (EIO, EMFILE, ENOSPC on
// chosen files) and from a real SIGKILL of a child process stopped inside a write.
#include "wallet/isolated/FileFaults.h"

#include "platform/AtomicFile.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace brisel::wallet {
namespace {

using test::fileFaults::Call;
namespace faults = test::fileFaults;

constexpr const char* kPassword = "correct horse";

std::vector<std::string> names(const std::vector<WalletRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.name);
  return out;
}

std::string walletMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const WalletError& e) {
    return e.description();
  }
  return "(no error)";
}

class WalletFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    folder = SecureEnclaveFileStore::defaultDirectory();
  }
  void TearDown() override { faults::disarm(); }

  std::shared_ptr<SecureEnclaveFileStore> store() {
    return std::make_shared<SecureEnclaveFileStore>(folder, auth);
  }
  // A vault with the wallets `named`, created now (the first one sets the wallet password).
  void startWith(std::initializer_list<const char*> named) {
    KeyVault vault(store());
    for (const char* name : named) {
      if (vault.wallets().empty()) auth->willAnswer(kPassword);
      vault.create(name, 12);
    }
  }
  std::vector<std::string> filesInFolder() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::size_t temporaryFiles() const {
    const auto files = filesInFolder();
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const auto& f) { return f[0] == '.'; }));
  }

  test::TempHome home;
  std::shared_ptr<support::ScriptedAuthenticator> auth = std::make_shared<support::ScriptedAuthenticator>();
  std::filesystem::path folder;
};

TEST_F(WalletFaults, AnUnreadableListIsNeverAFirstRun) {
  struct Case {
    const char* name;
    Call call;
    int error;
  };
  for (const Case& c :
       {Case{"EIO while reading", Call::read, EIO}, Case{"EMFILE while opening", Call::open, EMFILE},
        Case{"EACCES while opening", Call::open, EACCES}}) {
    SCOPED_TRACE(c.name);
    test::TempHome fresh;
    folder = SecureEnclaveFileStore::defaultDirectory();
    startWith({"A", "B"});
    const auto indexFile = store()->indexFile();
    const auto before = platform::readFile(indexFile);
    ASSERT_TRUE(before);

    faults::fail(c.call, "wallets.json", c.error);
    const std::string expected = std::string("Your wallet list couldn't be read (") + std::strerror(c.error) +
                                 "). Nothing was changed; open Brisel again to retry.";
    EXPECT_EQ(walletMessage([&] { KeyVault vault(store()); }), expected);
    // The default vault does not fall back to another store with an empty list either.
    EXPECT_EQ(walletMessage([&] { KeyVault::makeDefault("app.brisel.test.wallet", auth); }), expected);
    faults::disarm();

    EXPECT_EQ(platform::readFile(indexFile), before);
    KeyVault vault(store());
    EXPECT_EQ(names(vault.wallets()), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(vault.indexNotice());
  }
}

TEST_F(WalletFaults, AFailedCreationLeavesNoTrace) {
  struct Case {
    const char* name;
    Call call;
    const char* file;
    int error;
    const char* before;  // the system's words for `error` go between these
    const char* after;
  };
  const Case cases[] = {
      {"list write", Call::write, "wallets.json", ENOSPC, "Couldn't save your wallet list (",
       "). Nothing was changed."},
      {"list flush", Call::fsync, "wallets.json", EIO, "Couldn't save your wallet list (",
       "). Nothing was changed."},
      {"key write", Call::write, "seed-", ENOSPC, "Couldn't save this wallet's key (",
       "). The wallet wasn't added."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome fresh;
    folder = SecureEnclaveFileStore::defaultDirectory();
    startWith({"A"});
    const auto filesBefore = filesInFolder();

    KeyVault vault(store());
    const auto a = vault.wallets().at(0);
    faults::fail(c.call, c.file, c.error);
    EXPECT_EQ(walletMessage([&] { vault.create("B", 12); }),
              c.before + std::generic_category().message(c.error) + c.after);
    faults::disarm();
    EXPECT_EQ(names(vault.wallets()), std::vector<std::string>{"A"});
    EXPECT_EQ(filesInFolder(), filesBefore) << "neither a key nor a temporary file is left";

    // The next change saves the list without the wallet that failed, and a restart agrees.
    vault.rename(a.id, "A2");
    KeyVault restarted(store());
    EXPECT_EQ(names(restarted.wallets()), std::vector<std::string>{"A2"});
    EXPECT_TRUE(restarted.recoverableSeeds().empty());
  }
}

TEST_F(WalletFaults, AChangeWhoseSaveFailedIsNotSavedLater) {
  startWith({"A", "B"});
  KeyVault vault(store());
  const auto a = vault.wallets().at(0), b = vault.wallets().at(1);
  faults::fail(Call::write, "wallets.json", ENOSPC);
  EXPECT_NE(walletMessage([&] { vault.rename(a.id, "Renamed"); }), "(no error)");
  EXPECT_NE(walletMessage([&] { vault.markBackedUp(a.id); }), "(no error)");
  faults::disarm();
  EXPECT_EQ(names(vault.wallets()), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(vault.wallets().at(0).backedUp);

  vault.rename(b.id, "B2");
  KeyVault restarted(store());
  EXPECT_EQ(names(restarted.wallets()), (std::vector<std::string>{"A", "B2"}));
  EXPECT_FALSE(restarted.wallets().at(0).backedUp);
}

TEST_F(WalletFaults, AKillInTheMiddleOfAWriteLosesNothing) {
  struct Case {
    const char* name;
    const char* file;       // the write the process is killed in
    bool keyWithoutWallet;  // whether a sealed key was complete before the kill
  };
  for (const Case& c : {Case{"killed sealing the key", "seed-", false},
                        Case{"killed saving the list", "wallets.json", true}}) {
    SCOPED_TRACE(c.name);
    test::TempHome fresh;
    folder = SecureEnclaveFileStore::defaultDirectory();
    startWith({"A"});

    int signal[2];
    ASSERT_EQ(pipe(signal), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(signal[0]);
      faults::stopInsideWrite(c.file, signal[1]);
      try {
        KeyVault vault(store());
        vault.create("B", 12);
      } catch (...) {}
      _exit(3);  // only reached when the write never came
    }
    close(signal[1]);
    char byte = 0;
    const ssize_t got = read(signal[0], &byte, 1);  // the child is inside the write now
    close(signal[0]);
    ASSERT_EQ(got, 1) << "the child never reached the write";
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(temporaryFiles(), 1u) << "the kill left a half-written temporary file";

    KeyVault restarted(store());
    EXPECT_EQ(names(restarted.wallets()), std::vector<std::string>{"A"});
    EXPECT_EQ(temporaryFiles(), 0u);
    const auto& recoverable = restarted.recoverableSeeds();
    ASSERT_EQ(recoverable.size(), c.keyWithoutWallet ? 1u : 0u);
    if (c.keyWithoutWallet) {
      // Kept, not deleted, and it still opens with the wallet password.
      auth->willAnswer(kPassword);
      EXPECT_EQ(store()->open(recoverable[0], "Recover").size(), 16u);
    }

    // Life goes on: a change saves, and nothing of A is lost on the way.
    restarted.create("C", 12);
    KeyVault again(store());
    EXPECT_EQ(names(again.wallets()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(again.recoverableSeeds().size(), c.keyWithoutWallet ? 1u : 0u);
  }
}

}  // namespace
}  // namespace brisel::wallet
