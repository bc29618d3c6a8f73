// The networks' JSON-RPC endpoints and the market hosts are settings: a value of the user's own sends
// the reads to their node, an empty one keeps the built-in address, and a value that is not an http(s)
// address is refused with a log line that names the setting, not its value. A refused value is not
// replaced by the built-in address (the user meant a service of their own): the service's requests
// fail at once, with the sentence that names the setting.

#include "LocalEvmNode.h"
#include "RpcTestSupport.h"
#include "ServiceHarness.h"
#include "platform/EndpointSetting.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brisel::wallet {
namespace {

class EndpointSettings : public ::testing::Test {
 protected:
  brisel::test::TempHome home;
  platform::UserDefaults defaults{home.configHome() / "Brisel" / "defaults.json"};
};

TEST_F(EndpointSettings, AValueIsUsedOnlyWhenItIsAnHttpAddress) {
  constexpr std::string_view fallback = "https://built.in/rpc";
  const std::string refused = platform::refusedEndpoint("brisel.test.endpoint");
  struct Case {
    const char* name;
    std::optional<nlohmann::json> value;
    std::string expected;
    bool refused;
  };
  const Case cases[] = {
      {"unset", std::nullopt, std::string(fallback), false},
      {"empty", "", std::string(fallback), false},
      {"a local node", "http://127.0.0.1:8545", "http://127.0.0.1:8545", false},
      {"trailing slashes", "https://node.example/rpc//", "https://node.example/rpc", false},
      {"a path and key", "https://node.example/v3/abc123", "https://node.example/v3/abc123", false},
      {"another scheme", "ftp://node.example", refused, true},
      {"a websocket", "wss://node.example", refused, true},
      {"no scheme", "node.example:8545", refused, true},
      {"no host", "http://", refused, true},
      {"a space", "http://node.example/a b", refused, true},
      {"a line break", "http://node.example\n", refused, true},
      {"the refusal's own address", "http://refused.invalid/brisel.rpc.base", refused, true},
      {"not text", 8545, std::string(fallback), false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.value) {
      defaults.set("brisel.test.endpoint", *row.value);
    } else {
      defaults.remove("brisel.test.endpoint");
    }
    platform::Log::Capture capture;
    EXPECT_EQ(platform::endpointSetting(defaults, "brisel.test.endpoint", fallback), row.expected);
    EXPECT_EQ(platform::endpointRefused(defaults, "brisel.test.endpoint"), row.refused);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), row.refused ? 1u : 0u);
    if (row.refused) {
      EXPECT_EQ(lines[0].level, platform::Log::Level::warning);
      EXPECT_NE(lines[0].message.find("brisel.test.endpoint"), std::string::npos);
      EXPECT_EQ(lines[0].message.find("node.example"), std::string::npos) << "the value may hold a key";
    }
  }
}

// The exchange's REST host is sent the user's keys: only an https origin is taken, and any other
// value (plain http, a path, a user, a query) is refused like a malformed one, with its own sentence,
// rather than sending the keys there or falling back to the built-in host.
TEST_F(EndpointSettings, AnHttpsOriginSettingTakesNothingElse) {
  constexpr std::string_view fallback = "https://api.built.in";
  constexpr auto origin = platform::EndpointForm::httpsOrigin;
  const std::string refused = platform::refusedEndpoint("brisel.test.exchange", origin);
  struct Case {
    const char* name;
    std::optional<nlohmann::json> value;
    std::string expected;
  };
  const Case cases[] = {
      {"unset", std::nullopt, std::string(fallback)},
      {"empty", "", std::string(fallback)},
      {"an origin", "https://api.example.com", "https://api.example.com"},
      {"a trailing slash", "https://api.example.com/", "https://api.example.com"},
      {"a port on loopback", "https://127.0.0.1:8443", "https://127.0.0.1:8443"},
      {"plain http on loopback", "http://127.0.0.1:9", refused},
      {"plain http", "http://api.example.com", refused},
      {"a path", "https://api.example.com/api", refused},
      {"a user", "https://user@api.example.com", refused},
      {"a query", "https://api.example.com?key=1", refused},
      {"a fragment", "https://api.example.com#x", refused},
      {"no host", "https://", refused},
      {"no scheme", "api.example.com", refused},
      {"the refusal's own address", "http://refused-https.invalid/brisel.test.exchange", refused},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (row.value) {
      defaults.set("brisel.test.exchange", *row.value);
    } else {
      defaults.remove("brisel.test.exchange");
    }
    platform::Log::Capture capture;
    const std::string address = platform::endpointSetting(defaults, "brisel.test.exchange", fallback, origin);
    EXPECT_EQ(address, row.expected);
    const bool isRefused = row.expected == refused;
    EXPECT_EQ(platform::endpointRefused(defaults, "brisel.test.exchange", origin), isRefused);
    EXPECT_EQ(capture.lines().size(), isRefused ? 1u : 0u);
    EXPECT_EQ(platform::refusedSettingOf(address),
              isRefused ? std::optional<std::string>("brisel.test.exchange") : std::nullopt);
  }
  // Each form's refusal says which form the setting takes; either stands for its setting under a path.
  EXPECT_EQ(platform::refusedSettingTextOf(refused + "/api/v3/account?timestamp=1"),
            "The setting brisel.test.exchange isn't an https address without a path. Correct it in the "
            "settings file and start Brisel again.");
  EXPECT_EQ(platform::refusedSettingTextOf(platform::refusedEndpoint("brisel.test.endpoint") + "/info"),
            platform::refusedSettingText("brisel.test.endpoint"));
  EXPECT_EQ(platform::refusedSettingTextOf("https://api.example.com/api"), std::nullopt);
  // Several refused settings are each named, in one sentence.
  EXPECT_EQ(platform::refusedSettingsText({"brisel.rpc.base"}), platform::refusedSettingText("brisel.rpc.base"));
  EXPECT_EQ(platform::refusedSettingsText({"brisel.rpc.base", "brisel.rpc.arbitrum", "brisel.rpc.solana"}),
            "The settings brisel.rpc.base, brisel.rpc.arbitrum and brisel.rpc.solana aren't http or https "
            "addresses. Correct them in the settings file and start Brisel again.");
  EXPECT_EQ(platform::refusedSettingsText({"brisel.market.binance", "brisel.test.exchange"},
                                          platform::EndpointForm::httpsOrigin),
            "The settings brisel.market.binance and brisel.test.exchange aren't https addresses without a "
            "path. Correct them in the settings file and start Brisel again.");
  EXPECT_EQ(platform::refusedSettingsText({}), "");
  // A value of the general form is still an http(s) address there.
  defaults.set("brisel.test.exchange", "http://127.0.0.1:9");
  EXPECT_EQ(platform::endpointSetting(defaults, "brisel.test.exchange", fallback), "http://127.0.0.1:9");
}

TEST_F(EndpointSettings, EachNetworkHasItsOwnSetting) {
  for (const auto& chain : Chain::all()) EXPECT_EQ(chain.rpcEndpoint(defaults), chain.rpc) << chain.id;
  defaults.set(Chain::rpcSettingKey("base"), "http://127.0.0.1:9545/");
  EXPECT_EQ(Chain::rpcSettingKey("base"), "brisel.rpc.base");
  EXPECT_EQ(Chain::base().rpcEndpoint(defaults), "http://127.0.0.1:9545");
  EXPECT_EQ(Chain::baseSepolia().rpcEndpoint(defaults), Chain::baseSepolia().rpc);
  EXPECT_EQ(Chain::ethereum().rpcEndpoint(defaults), Chain::ethereum().rpc);
}

// The wallet service reads Ethereum from the local node standing in for it once the setting names it.
class EndpointSettingsOnNode : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    vault = std::make_shared<KeyVault>(std::make_shared<support::MemoryStore>());
  }

  std::unique_ptr<WalletService> service() {
    return std::make_unique<WalletService>(executor, vault, std::make_shared<AddressBook>(defaults),
                                           std::make_shared<SpendLimit>(defaults),
                                           std::make_shared<SendLog>(defaults), defaults, test::testTransport());
  }

  brisel::test::TempHome home;
  std::string url_;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<KeyVault> vault;
};

TEST_F(EndpointSettingsOnNode, TheSettingMovesTheNetworksReadsToTheNode) {
  const char* url = std::getenv("BRISEL_TEST_EVM_MAINNET_RPC");
  ASSERT_NE(url, nullptr) << "BRISEL_TEST_EVM_MAINNET_RPC is not set: run the tests under scripts/with-services";
  url_ = url;
  defaults->set(Chain::rpcSettingKey("ethereum"), url_);
  auto wallets = service();
  EXPECT_EQ(wallets->endpoint(Chain::ethereum()), url_);
  const auto client = wallets->evm(Chain::ethereum());
  EXPECT_EQ(client->chainId(), 1u);

  // A fresh address funded on the node reads its balance through the service's own client.
  platform::Bytes bytes(20);
  platform::secureRandomBytes(bytes);
  const EVMAddress fresh(bytes);
  const EVMClient node(url_, test::testTransport());
  test::NodeLock lock(url_);
  ASSERT_TRUE(lock.held());
  test::sendFromNodeAccount(node, {{"from", test::kFunder}, {"to", fresh.checksummed()}, {"value", "0x2a"}});
  EXPECT_EQ(client->balance(fresh), UInt128(42));
}

TEST_F(EndpointSettingsOnNode, ABadValueIsNotReplacedByTheBuiltInEndpoint) {
  defaults->set(Chain::rpcSettingKey("ethereum"), "localhost 8545");
  platform::Log::Capture capture;
  auto wallets = service();
  EXPECT_EQ(wallets->endpoint(Chain::ethereum()), platform::refusedEndpoint("brisel.rpc.ethereum"));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_NE(capture.lines().back().message.find("brisel.rpc.ethereum"), std::string::npos);
  // Nothing is asked anywhere: the read fails at once with the sentence that names the setting.
  try {
    wallets->evm(Chain::ethereum())->chainId();
    FAIL() << "a refused endpoint was read";
  } catch (const std::exception& e) {
    EXPECT_EQ(platform::refusedSettingSentence(e), platform::refusedSettingText("brisel.rpc.ethereum"));
    EXPECT_EQ(
        std::string(e.what()),
        "The setting brisel.rpc.ethereum isn't an http or https address. Correct it in the settings file "
        "and start Brisel again.");
  }
}

}  // namespace
}  // namespace brisel::wallet
