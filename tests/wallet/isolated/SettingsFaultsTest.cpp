// The settings file, which holds the wallet's books, when the disk fails: a read the system refuses
// stops the start with a sentence and writes nothing; a write that fails leaves the books as they
// were on disk. Faults come from FileFaults.
#include "wallet/isolated/FileFaults.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/TempHome.h"
#include "wallet/service/SpendLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace brisel::wallet {
namespace {

using test::fileFaults::Call;
namespace faults = test::fileFaults;

class SettingsFaults : public ::testing::Test {
 protected:
  void TearDown() override { faults::disarm(); }
  std::filesystem::path file() const { return platform::paths::configuration() / "defaults.json"; }
  std::size_t filesInFolder() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(file().parent_path())) {
      (void)e;
      ++n;
    }
    return n;
  }
  brisel::test::TempHome home;
};

TEST_F(SettingsFaults, AReadTheSystemRefusesStopsTheStartAndWritesNothing) {
  const std::string stored = R"({"brisel.wallet.spendLedger":[{"date":1,"usd":5}]})";
  struct Row {
    Call call;
    int error;
  };
  for (const Row row :
       {Row{Call::open, EIO}, Row{Call::open, EMFILE}, Row{Call::open, EACCES}, Row{Call::read, EIO}}) {
    SCOPED_TRACE(std::strerror(row.error));
    platform::writeFileAtomically(file(), stored);
    faults::fail(row.call, "defaults.json", row.error);
    std::string sentence;
    try {
      platform::UserDefaults defaults(file());
      ADD_FAILURE() << "the settings were taken as read";
    } catch (const platform::UserDefaults::Unreadable& e) {
      sentence = e.what();
    }
    faults::disarm();
    EXPECT_TRUE(sentence.starts_with("Brisel couldn't read its settings file ")) << sentence;
    EXPECT_NE(sentence.find(std::strerror(row.error)), std::string::npos) << sentence;
    EXPECT_EQ(platform::readFile(file()), stored);
    EXPECT_EQ(filesInFolder(), 1u);  // no copy, no temporary file, nothing written over it
  }
}

TEST_F(SettingsFaults, ASpendThatCannotBeWrittenThrowsAndTheLedgerOnDiskStays) {
  auto defaults = std::make_shared<platform::UserDefaults>(file());
  SpendLimit limit(defaults);
  limit.record(Decimal(5), platform::Date{800'000'000});
  const auto before = platform::readFile(file());
  for (const Call call : {Call::write, Call::fsync}) {
    faults::fail(call, "defaults.json", call == Call::write ? ENOSPC : EIO);
    EXPECT_THROW(limit.record(Decimal(7), platform::Date{800'000'001}), platform::FileError);
    faults::disarm();
    EXPECT_EQ(platform::readFile(file()), before);
  }
  SpendLimit restarted(std::make_shared<platform::UserDefaults>(file()));
  EXPECT_EQ(*restarted.spentLast24h(platform::Date{800'000'002}), Decimal(5));
}

}  // namespace
}  // namespace brisel::wallet
