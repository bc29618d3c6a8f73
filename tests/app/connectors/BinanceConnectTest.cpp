// The exchange's connect sheet state over the connector store, the session's real keyring and the
// exchange's client against a local TLS stand-in: Connect's rule, a rejected pair that stores
// nothing, and an accepted one that is in the keyring, read back with libsecret's own tool.

#include "app/connectors/BinanceConnectState.h"
#include "app/connectors/BinanceReader.h"
#include "app/shell/Toasts.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/stores/ConnectorStore.h"
#include "app/stores/LocalJSON.h"
#include "core/exchange/BinanceFake.h"
#include "core/tools/Secrets.h"
#include "platform/EndpointSetting.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/OwnKeyring.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace brisel::app {
namespace {

// Runs secret-tool with fixed arguments and returns its output.
std::string secretTool(const std::vector<std::string>& args) {
  std::string command = "secret-tool";
  for (const auto& a : args) {
    // Each argument is wrapped in single quotes for the shell, so a quote inside one would end the
    // wrapping early. Such an argument throws before anything runs.
    if (a.find('\'') != std::string::npos) throw std::invalid_argument("quote in test argument");
    command += " '" + a + "'";
  }
  // The error stream is merged into the output, so a complaint from the tool makes a comparison
  // with an empty string fail instead of passing unnoticed. The deleter closes the pipe on every
  // way out, also when an append throws.
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
  if (!pipe) throw std::runtime_error("popen");
  std::string out;
  std::array<char, 512> buffer{};
  while (const auto n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
  return out;
}

struct NoToasts : Toasts {
  void show(const std::string&, std::optional<Kind>) override {}
};

// Members are built in the order they are declared: the temporary home comes first because the
// defaults and the JSON files take their paths from it, and the executor and toasts come before
// the files that use them.
class BinanceConnect : public testing::Test {
 protected:
  // Both texts are 32 characters, above the twenty that canConnect asks for, and the fake is built
  // with the same pair so that it can report whether a request matched.
  static constexpr const char* kKey = "vmPUZE6mv9SD5VNHk4HlWFsOr6aKE2zv";
  static constexpr const char* kSecret = "NhfZunoJUYpUiKSzY0VWn8Cmq1C0LYmK";

  BinanceConnect() {
    // The id has to be known before any lookup or cleanup, since service() builds the keyring's
    // service name from it.
    appId_ = brisel::test::ownKeyring(*defaults_);
    store_ = std::make_unique<ConnectorStore>(
        ConnectorStore::Services{.main = main_,
                                 .files = files_,
                                 .secrets = std::make_shared<KeyringSecrets>(defaults_),
                                 .exchange = std::make_shared<BinanceReader>(fake_.options()),
                                 .http = {}});
    state_.setStore(store_.get());
    // The answer most tests start from is a read-only account. A test that needs another one calls
    // answer again for the same route.
    fake_.answer("GET /api/v3/account",
                 {200, R"({"canTrade":false,"balances":[{"asset":"BTC","free":"0.25","locked":"0"}]})"});
  }
  ~BinanceConnect() override {
    // The store goes first, then both entries are cleared whether or not the test stored them.
    // They live in the session's keyring, not under the temporary home, so they would otherwise
    // outlast the test.
    store_.reset();
    for (const auto account : {core::Secrets::binanceKey, core::Secrets::binanceSecret}) {
      secretTool({"clear", "service", service(), "account", std::string(account)});
    }
  }
  std::string service() const { return appId_ + ".connectors"; }
  std::string lookup(std::string_view account) const {
    return secretTool({"lookup", "service", service(), "account", std::string(account)});
  }
  void runUntilIdle() {
    // The loop is bounded so that a connect that never ends fails the test instead of hanging it:
    // 3000 rounds of 10 ms are about 30 seconds.
    for (int i = 0; i < 3000 && state_.busy(); ++i) {
      main_.waitForJob(std::chrono::milliseconds(10));
      main_.drain();
      QCoreApplication::processEvents();
    }
    // A fatal assertion in a helper returns from the helper alone, so the calling test still runs
    // its remaining checks.
    ASSERT_FALSE(state_.busy());
  }

  brisel::test::TempHome home_;
  std::shared_ptr<platform::UserDefaults> defaults_ =
      std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
  std::string appId_;
  support::ManualExecutor main_;
  NoToasts toasts_;
  LocalJSON files_{home_.dataHome() / "Brisel", toasts_, main_};
  core::test::BinanceFake fake_{kKey, kSecret};
  std::unique_ptr<ConnectorStore> store_;
  BinanceConnectState state_;
};

TEST_F(BinanceConnect, ConnectNeedsTwentyCharactersInBothFields) {
  const QString twenty(20, 'k'), nineteen(19, 'k');
  EXPECT_FALSE(state_.canConnect(nineteen, twenty));
  EXPECT_FALSE(state_.canConnect(twenty, nineteen));
  EXPECT_TRUE(state_.canConnect(twenty, twenty));
  EXPECT_TRUE(state_.canConnect(QString(19, 'k') + "\n", twenty));  // counted as typed
}

TEST_F(BinanceConnect, ARejectedPairStoresNothingAndAnAcceptedOneIsInTheKeyring) {
  bool connected = false;
  QObject::connect(&state_, &BinanceConnectState::connected, [&] { connected = true; });
  // The exchange refuses the key: its sentence, nothing stored, the fields' text untouched.
  fake_.answer("GET /api/v3/account", {401, R"({"code":-2014,"msg":"API-key format invalid."})"});
  state_.connect(QString(kKey), QString(kSecret));
  // The state is busy as soon as connect returns, before the executor's jobs have been drained.
  EXPECT_TRUE(state_.busy());
  runUntilIdle();
  EXPECT_EQ(state_.error(), "Binance didn't accept this API key. Check the key and secret.");
  EXPECT_FALSE(connected);
  EXPECT_EQ(lookup(core::Secrets::binanceKey), "");
  EXPECT_EQ(lookup(core::Secrets::binanceSecret), "");
  EXPECT_FALSE(store_->binanceConnected());

  // Accepted: trimmed, signed with the pair, stored in the keyring; the error clears when it starts.
  fake_.answer("GET /api/v3/account",
               {200, R"({"canTrade":true,"balances":[{"asset":"BTC","free":"0.25","locked":"0"}]})"});
  state_.connect(QString(kKey) + " \n", QString(kSecret));
  // Checked before the loop runs, so the refusal's sentence must already be gone when connect
  // returns.
  EXPECT_FALSE(state_.error());
  runUntilIdle();
  EXPECT_TRUE(connected);
  EXPECT_FALSE(state_.error());
  // The comparison is exact and secretTool strips nothing, so the blank and line break typed after
  // the key would show here if they had been stored.
  EXPECT_EQ(lookup(core::Secrets::binanceKey), kKey);
  EXPECT_EQ(lookup(core::Secrets::binanceSecret), kSecret);
  EXPECT_TRUE(store_->binanceConnected());
  ASSERT_TRUE(store_->binanceAccount());
  EXPECT_TRUE(store_->binanceAccount()->canTrade);
  const auto seen = fake_.seen();
  // One request for each connect: the first is the refused one, so index 1 is the accepted one.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].keyMatched);
  EXPECT_TRUE(seen[1].signatureMatched);
}

TEST_F(BinanceConnect, TheReaderTakesOnlyAnHttpsOrigin) {
  // The exception comes from building the reader, before any request. A refused setting, in the
  // next test, is instead held back until Connect is pressed.
  EXPECT_THROW(BinanceReader(core::Binance::Options{.host = "http://127.0.0.1:1"}), std::invalid_argument);
}

// With the exchange's host setting refused, Connect reaches no host: it says which setting to
// correct, and stores nothing.
TEST_F(BinanceConnect, ARefusedHostSettingIsWhatConnectSays) {
  store_ = std::make_unique<ConnectorStore>(ConnectorStore::Services{
      .main = main_,
      .files = files_,
      .secrets = std::make_shared<KeyringSecrets>(defaults_),
      .exchange = std::make_shared<BinanceReader>(core::Binance::Options{
          .host = platform::refusedEndpoint("brisel.market.binance", platform::EndpointForm::httpsOrigin)}),
      .http = {}});
  // The assignment above destroyed the store that the state was pointing to, so the new one must
  // be set before connect is called.
  state_.setStore(store_.get());
  state_.connect(QString(kKey), QString(kSecret));
  runUntilIdle();
  EXPECT_EQ(state_.error(),
            "The setting brisel.market.binance isn't an https address without a path. Correct it in the "
            "settings file and start Brisel again.");
  EXPECT_TRUE(fake_.seen().empty());
  EXPECT_EQ(lookup(core::Secrets::binanceKey), "");
  EXPECT_FALSE(store_->binanceConnected());
}

}  // namespace
}  // namespace brisel::app
