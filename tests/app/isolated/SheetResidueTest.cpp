// Recovery words must not outlive the sheets that show or take them: an import typed into the
// add-wallet sheet and the same phrase revealed by the recovery phrase sheet (over a real wallet
// service and key vault), and a created wallet's words through the backup grid, the quiz and Later,
// run while every block of memory given back to the C library is searched for the phrase and for each
// of its words, in UTF-8 and in the UTF-16 of Qt's texts. The display texts and answers the sheets
// make are wiped when the sheets close; a copy anywhere on the C++ side freed without a wipe shows up.
// (What the views copy out of those texts is Qt Quick's, outside this test.)
#include "wallet/isolated/FreedMemory.h"

#include "app/wallets/AddWalletState.h"
#include "app/wallets/RecoveryPhraseState.h"
#include "app/wallets/WalletServiceSource.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/DeviceAuth.h"
#include "platform/UserDefaults.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "ui/fixtures/LifecycleWallets.h"
#include "wallet/Bytes.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace brisel::app::test {
namespace {

// BIP-39's published vector 9e885d95...: distinctive words, so that a stray copy is not a chance match.
constexpr std::string_view kPhrase =
    "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic";
constexpr std::size_t kWords = 12;

// The watched forms live in fixed arrays, so that watching allocates nothing freed later.
std::array<std::uint8_t, 2 * kPhrase.size()> phrase16{};
std::array<std::array<std::uint8_t, 16>, kWords> words8{}, words16{};
std::array<std::size_t, kWords> lengths{};

void watchPhrase() {
  for (std::size_t i = 0; i < kPhrase.size(); ++i) phrase16[2 * i] = static_cast<std::uint8_t>(kPhrase[i]);
  brisel::test::freed::watch(platform::asBytes(kPhrase), "phrase");
  brisel::test::freed::watch(phrase16, "phrase (UTF-16)");
  std::size_t word = 0, at = 0;
  for (std::size_t i = 0; i <= kPhrase.size(); ++i) {
    if (i < kPhrase.size() && kPhrase[i] != ' ') continue;
    lengths[word] = i - at;
    for (std::size_t j = 0; j < lengths[word]; ++j) {
      words8[word][j] = static_cast<std::uint8_t>(kPhrase[at + j]);
      words16[word][2 * j] = static_cast<std::uint8_t>(kPhrase[at + j]);
    }
    brisel::test::freed::watch(std::span(words8[word]).first(lengths[word]), "a word");
    // UTF-16 words of up to seven letters; longer ones are watched by their first 16 bytes.
    brisel::test::freed::watch(std::span(words16[word]).first(std::min<std::size_t>(16, 2 * lengths[word])),
                               "a word (UTF-16)");
    ++word;
    at = i + 1;
  }
}

// The wallet password, answered from a fixed array straight into a secret buffer.
constexpr std::string_view kPassword = "a wallet password of some length";
class FixedPassword final : public platform::DeviceAuthenticator {
 public:
  Answer requestPassword(std::string_view) override { return answer(); }
  Answer choosePassword(std::string_view) override { return answer(); }

 private:
  static Answer answer() {
    Answer out;
    out.status = Status::success;
    out.password = platform::SecretBytes(platform::asBytes(kPassword));
    return out;
  }
};

class SheetResidue : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    brisel::test::freed::reset();
    // The word list holds every word: it is read (and its reading buffers freed) before the watch.
    EXPECT_TRUE(wallet::Mnemonic::isValid(kPhrase));
    watchPhrase();
  }
  void TearDown() override { brisel::test::freed::reset(); }

  void runUntil(const std::function<bool()>& finished) {
    for (int i = 0; i < 3000 && !finished(); ++i) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
  }
  static void expectNothingFound() {
    EXPECT_GT(brisel::test::freed::blocksSearched(), 0u);
    for (const auto& hit : brisel::test::freed::hits())
      ADD_FAILURE() << hit.label << " left in a freed block of " << hit.blockSize << " bytes";
  }

  brisel::test::TempHome home;
  support::ManualExecutor main;
};

TEST_F(SheetResidue, AnImportAndARevealLeaveNoWordInFreedMemory) {
  auto defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  auto vault = std::make_shared<wallet::KeyVault>(std::make_shared<wallet::SecureEnclaveFileStore>(
      wallet::SecureEnclaveFileStore::defaultDirectory(), std::make_shared<FixedPassword>()));
  wallet::WalletService service(
      main, vault, std::make_shared<wallet::AddressBook>(defaults),
      std::make_shared<wallet::SpendLimit>(defaults), std::make_shared<wallet::SendLog>(defaults), defaults,
      std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()));
  auto source = std::make_shared<WalletServiceSource>(
      main, [&]() -> wallet::WalletService& { return service; }, nullptr);
  source->setAaveChains({});
  WalletsViewModel model(WalletsViewModel::Services{.source = source, .defaults = defaults, .chains = {}});
  // What the editor hands over: the views' text, made before the watch and kept past it (it is
  // Qt Quick's to drop).
  const QString typed = QString::fromLatin1(kPhrase.data(), static_cast<qsizetype>(kPhrase.size())).toUpper();

  brisel::test::freed::arm();
  std::string id;
  {
    AddWalletState sheet;
    sheet.setWallets(&model);
    sheet.begin(AddWalletState::Step::importPhrase);
    sheet.setPhrase(typed);
    ASSERT_TRUE(sheet.canImport());
    sheet.importPhrase();
    runUntil([&] { return !sheet.busy(); });
    ASSERT_TRUE(sheet.created()) << sheet.error().toStdString();
    id = sheet.created()->id();
    sheet.close();
  }
  {
    RecoveryPhraseState phrase;
    phrase.setWallets(&model);
    phrase.setWalletID(QString::fromStdString(id));
    phrase.reveal();
    runUntil([&] { return phrase.revealed(); });
    ASSERT_EQ(phrase.gridWords().size(), 12);
    phrase.done();
    // Revealed again and closed while shown.
    phrase.reveal();
    runUntil([&] { return phrase.revealed(); });
    phrase.close();
  }
  brisel::test::freed::disarm();
  expectNothingFound();
}

TEST_F(SheetResidue, ACreatedWalletsWordsLeaveNothingThroughTheGridAndTheQuiz) {
  // Two in-memory wallet sources, each to create one wallet of the phrase (it keeps the phrase
  // for the test's life, as a vault keeps it sealed).
  auto first = std::make_shared<fixtures::LifecycleWallets>(main);
  auto second = std::make_shared<fixtures::LifecycleWallets>(main);
  first->createPhrase = second->createPhrase = std::string(kPhrase);
  WalletsViewModel one(WalletsViewModel::Services{.source = first, .chains = {}});
  WalletsViewModel two(WalletsViewModel::Services{.source = second, .chains = {}});
  // The answers as the quiz fields hand them over (the views' texts, as above).
  std::vector<QString> typed;
  for (std::size_t i = 0; i < kWords; ++i)
    typed.push_back(QString::fromLatin1(reinterpret_cast<const char*>(words8[i].data()),
                                        static_cast<qsizetype>(lengths[i])));

  brisel::test::freed::arm();
  {
    AddWalletState sheet;
    sheet.setWallets(&one);
    sheet.setRandom([](std::uint64_t bound) { return bound / 2; });
    sheet.begin(AddWalletState::Step::create);
    sheet.create();
    ASSERT_EQ(sheet.gridWords().size(), 12);
    // A wrong pair, Back to the words, a new pair answered right.
    sheet.startQuiz();
    sheet.setAnswer(0, typed[(sheet.quiz()[0] + 1) % kWords]);
    sheet.setAnswer(1, typed[sheet.quiz()[1]]);
    sheet.confirm();
    sheet.backToWords();
    sheet.startQuiz();
    sheet.setAnswer(0, typed[sheet.quiz()[0]]);
    sheet.setAnswer(1, typed[sheet.quiz()[1]]);
    sheet.confirm();
    ASSERT_EQ(sheet.step(), AddWalletState::Step::done);
    sheet.close();
  }
  {
    // Created and left at the backup step: the sheet goes with the words on screen.
    AddWalletState sheet;
    sheet.setWallets(&two);
    sheet.begin(AddWalletState::Step::create);
    sheet.create();
    ASSERT_EQ(sheet.gridWords().size(), 12);
  }
  brisel::test::freed::disarm();
  expectNothingFound();
}

}  // namespace
}  // namespace brisel::app::test
