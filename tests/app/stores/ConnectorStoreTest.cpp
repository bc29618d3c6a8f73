// The connector store against a tool server made with the official MCP SDK (over TLS on 127.0.0.1)
// and the session's real keyring, whose entries libsecret's own command-line tool checks after each
// step; the exchange is a scripted account reader.

#include "app/stores/ConnectorStore.h"

#include "core/tools/Secrets.h"
#include "platform/Log.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/OwnKeyring.h"
#include "support/CertFactory.h"
#include "support/FullFolder.h"
#include "support/ManualExecutor.h"
#include "support/NodeServer.h"
#include "support/TempHome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <cstdio>
#include <fstream>
#include <set>

namespace brisel::app {
namespace {

using core::Secrets;
using platform::SecretBytes;

SecretBytes secret(std::string_view text) {
  return SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Runs secret-tool with fixed arguments (no shell quoting beyond plain words) and returns its output.
std::string secretTool(const std::vector<std::string>& args) {
  std::string command = "secret-tool";
  for (const auto& a : args) {
    if (a.find('\'') != std::string::npos) throw std::invalid_argument("quote in test argument");
    command += " '" + a + "'";
  }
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

// The keyring, made to refuse some writes or deletes: counted from 1 since the last reset(), every
// one from `...From` on, or only those listed.
struct RefusalRule {
  int from = 0;  // 0: none
  std::set<int> only = {};
};

class RefusingSecrets final : public ConnectorSecrets {
 public:
  explicit RefusingSecrets(std::shared_ptr<ConnectorSecrets> real) : real_(std::move(real)) {}
  std::optional<SecretBytes> get(std::string_view key) override { return real_->get(key); }
  bool set(const SecretBytes* value, std::string_view key) override {
    const bool write = value && !value->empty();
    const int n = write ? ++writes_ : ++deletes_;
    const auto& rule = write ? writes : deletes;
    if ((rule.from > 0 && n >= rule.from) || rule.only.contains(n)) return false;
    return real_->set(value, key);
  }
  void reset(RefusalRule writeRule = {}, RefusalRule deleteRule = {}) {
    writes = std::move(writeRule);
    deletes = std::move(deleteRule);
    writes_ = deletes_ = 0;
  }
  RefusalRule writes, deletes;

 private:
  std::shared_ptr<ConnectorSecrets> real_;
  int writes_ = 0, deletes_ = 0;
};

class ScriptedExchange final : public ExchangeAccountReader {
 public:
  ExchangeAccount account(const SecretBytes& key, const SecretBytes& secretBytes, std::stop_token) override {
    std::lock_guard guard(lock);
    seen.emplace_back(std::string(reinterpret_cast<const char*>(key.data()), key.size()),
                      std::string(reinterpret_cast<const char*>(secretBytes.data()), secretBytes.size()));
    if (!failure.empty()) throw std::runtime_error(failure);
    return answer;
  }
  std::mutex lock;
  std::vector<std::pair<std::string, std::string>> seen;
  std::string failure;
  ExchangeAccount answer{true, {{"BTC", 0.5, 0.1}, {"USDT", 12, 0}}};
};

class ConnectorStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    appId_ = brisel::test::ownKeyring(*defaults_);
    refusing_ = std::make_shared<RefusingSecrets>(std::make_shared<KeyringSecrets>(defaults_));
  }
  void TearDown() override {
    store_.reset();
    for (const auto& account : accounts()) secretTool({"clear", "service", service(), "account", account});
  }

  std::string service() const { return appId_ + ".connectors"; }
  std::filesystem::path folder() const { return home_.dataHome() / "Brisel"; }

  // The accounts of the connectors service that the keyring holds, as secret-tool lists them.
  std::set<std::string> accounts() const {
    std::set<std::string> out;
    const auto text = secretTool({"search", "--all", "service", service()});
    const std::string marker = "attribute.account = ";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      const auto start = at + marker.size();
      out.insert(text.substr(start, text.find('\n', start) - start));
    }
    return out;
  }
  std::string lookup(const std::string& account) const {
    return secretTool({"lookup", "service", service(), "account", account});
  }

  ConnectorStore& store() {
    if (!store_) {
      store_ = std::make_unique<ConnectorStore>(ConnectorStore::Services{
          .main = main_, .files = files_, .secrets = refusing_, .exchange = exchange_, .http = http_});
    }
    return *store_;
  }
  void restart() { store_.reset(); }

  // Runs main-thread jobs until `done` is set.
  void waitUntil(const bool& done) {
    for (int i = 0; i < 3000 && !done; ++i) {
      main_.waitForJob(std::chrono::milliseconds(10));
      main_.drain();
    }
    ASSERT_TRUE(done) << "the operation did not finish";
  }

  struct Added {
    std::optional<core::MCPServer> server;
    std::optional<std::string> error;
  };
  Added add(const std::string& url, std::string_view token) {
    bool done = false;
    Added out;
    store().addServer(url, secret(token), [&](auto server, auto error) {
      out = {std::move(server), std::move(error)};
      done = true;
    });
    waitUntil(done);
    return out;
  }
  std::optional<std::string> loadTools(const core::MCPServer& server) {
    bool done = false;
    std::optional<std::string> error;
    store().loadTools(server, [&](auto e) {
      error = std::move(e);
      done = true;
    });
    waitUntil(done);
    return error;
  }
  std::optional<std::string> connect(std::string_view key, std::string_view secretText) {
    bool done = false;
    std::optional<std::string> error;
    store().connectBinance(secret(key), secret(secretText), [&](auto e) {
      error = std::move(e);
      done = true;
    });
    waitUntil(done);
    return error;
  }
  void refresh() {
    bool done = false;
    store().refreshBinance([&] { done = true; });
    waitUntil(done);
  }

  // A server from the SDK, with or without a bearer token.
  std::unique_ptr<test::NodeServer> startServer(const std::string& token,
                                                const nlohmann::json& more = nlohmann::json::object()) {
    const auto dir = home_.root() / ("peer-" + std::to_string(servers_++));
    test::writePEMFiles(cert_, dir);
    nlohmann::json config{{"cert", (dir / "cert.pem").string()},
                          {"key", (dir / "key.pem").string()},
                          {"sessions", true},
                          {"json", false},
                          {"token", token},
                          {"pageSize", 4}};
    config.update(more);
    return std::make_unique<test::NodeServer>("mcp-server.mjs", config);
  }
  static std::string url(const test::NodeServer& server) {
    return "https://127.0.0.1:" + std::to_string(server.port()) + "/mcp";
  }
  std::string tokenAccount(const core::MCPServer& server) const {
    return Secrets::mcpToken(server.id.uuidString());
  }

  test::TempHome home_;
  std::shared_ptr<platform::UserDefaults> defaults_ =
      std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
  std::string appId_;
  support::ManualExecutor main_;
  NoToasts toasts_;
  LocalJSON files_{home_.dataHome() / "Brisel", toasts_, main_};
  test::TestCertificate cert_ = test::makeCertificate(
      {.commonName = "connectors", .basicConstraintsCA = true, .ipAddresses = {"127.0.0.1"}},
      test::TestKey::p256());
  std::shared_ptr<platform::HttpSession> http_ =
      std::make_shared<platform::HttpSession>(platform::HttpSession::Options{.trustedRootsPEM = cert_.pem()});
  std::shared_ptr<RefusingSecrets> refusing_;
  std::shared_ptr<ScriptedExchange> exchange_ = std::make_shared<ScriptedExchange>();
  std::unique_ptr<ConnectorStore> store_;
  int servers_ = 0;
};

TEST_F(ConnectorStoreTest, ServersAreAddedReAddedAndRemovedWithTheirTokens) {
  platform::Log::Capture log;
  const auto guarded = startServer("Sdk-Token-1");
  const auto open = startServer("");
  const std::set<std::string> none;

  // Addresses: https only, after trimming; nothing is contacted or stored otherwise.
  for (const auto& bad : {"http://127.0.0.1:" + std::to_string(guarded->port()) + "/mcp",
                          std::string("no address"), std::string("")}) {
    const auto added = add(bad, "Sdk-Token-1");
    EXPECT_EQ(added.error, "Enter the server's https:// address.") << bad;
    EXPECT_FALSE(added.server);
  }
  EXPECT_EQ(add(url(*guarded), "").error, "The server wants a sign-in. Add an access token for it.");
  EXPECT_EQ(add(url(*guarded), "wrong").error, "The server wants a sign-in. Add an access token for it.");
  EXPECT_TRUE(store().servers().empty());
  EXPECT_EQ(accounts(), none);

  QSignalSpy serversChanged(&store(), &ConnectorStore::serversChanged);
  const auto a = add("  " + url(*guarded) + "\n", "Sdk-Token-1");
  ASSERT_FALSE(a.error) << *a.error;
  EXPECT_EQ(a.server->name, "peer-tools");
  EXPECT_EQ(a.server->url, url(*guarded));
  EXPECT_TRUE(a.server->hasToken);
  EXPECT_EQ(lookup(tokenAccount(*a.server)), "Sdk-Token-1");
  EXPECT_EQ(accounts(), std::set{tokenAccount(*a.server)});
  ASSERT_NE(store().toolsOf(a.server->id), nullptr);
  EXPECT_EQ(store().toolsOf(a.server->id)->size(), 6u);
  EXPECT_EQ(serversChanged.count(), 1);

  const auto b = add(url(*open), "");
  ASSERT_FALSE(b.error) << *b.error;
  EXPECT_FALSE(b.server->hasToken);
  EXPECT_EQ(accounts(), std::set{tokenAccount(*a.server)});  // no entry for a server without a token

  // Re-adding keeps the id, moves the entry to the end and replaces the token.
  const auto again = add(url(*guarded), "Sdk-Token-1");
  ASSERT_FALSE(again.error);
  EXPECT_EQ(again.server->id, a.server->id);
  ASSERT_EQ(store().servers().size(), 2u);
  EXPECT_EQ(store().servers()[0].id, b.server->id);
  EXPECT_EQ(store().servers()[1].id, a.server->id);
  EXPECT_EQ(accounts(), std::set{tokenAccount(*a.server)});

  // The stored list survives a restart; tools do not.
  restart();
  ASSERT_EQ(store().servers().size(), 2u);
  EXPECT_EQ(store().servers()[1], *again.server);
  EXPECT_TRUE(store().tools().empty());
  EXPECT_EQ(loadTools(store().servers()[1]), std::nullopt);
  EXPECT_EQ(store().toolsOf(a.server->id)->size(), 6u);
  // The server's token is read from the keyring for its client: without it the listing fails.
  auto tokenless = *again.server;
  tokenless.hasToken = false;
  EXPECT_EQ(loadTools(tokenless), "The server wants a sign-in. Add an access token for it.");

  // An address edited in the file to one that no longer parses: nothing happens.
  auto broken = *b.server;
  broken.url = "not a url";
  EXPECT_EQ(loadTools(broken), std::nullopt);
  EXPECT_EQ(store().client(broken), nullptr);

  // An empty token deletes the old one (the open server accepts any request).
  const auto openAgain = add(url(*open), "Sdk-Token-Unused");
  ASSERT_FALSE(openAgain.error);
  EXPECT_EQ(accounts(), (std::set{tokenAccount(*a.server), tokenAccount(*b.server)}));
  ASSERT_FALSE(add(url(*open), "").error);
  EXPECT_EQ(accounts(), std::set{tokenAccount(*a.server)});
  EXPECT_FALSE(store().servers().back().hasToken);

  // Removing deletes the token, the tools and the entry in the file.
  EXPECT_EQ(store().removeServer(*a.server), std::nullopt);
  EXPECT_EQ(accounts(), none);
  EXPECT_EQ(store().toolsOf(a.server->id), nullptr);
  ASSERT_EQ(store().servers().size(), 1u);
  restart();
  ASSERT_EQ(store().servers().size(), 1u);
  EXPECT_EQ(store().servers()[0].id, b.server->id);

  EXPECT_EQ(log.text().find("Sdk-Token"), std::string::npos) << log.text();
}

// A server is added only when the list that names it was written: on a full data folder nothing is
// added and no token is left in the keyring without a server to remove it by. Removing it there
// keeps the server and its token. With room again both work.
TEST_F(ConnectorStoreTest, AFullDataFolderAddsNoServerAndLeavesNoToken) {
  test::FullFolder disk(folder());
  if (!disk.ready()) GTEST_SKIP() << "no way to make a folder refuse writes here";
  const auto guarded = startServer("Sdk-Token-1");
  const std::set<std::string> none;
  disk.fill();
  const auto refused = add(url(*guarded), "Sdk-Token-1");
  EXPECT_EQ(refused.error, std::string(LocalJSON::saveFailedText));
  EXPECT_FALSE(refused.server);
  EXPECT_TRUE(store().servers().empty());
  EXPECT_TRUE(store().tools().empty());
  EXPECT_EQ(accounts(), none);

  disk.drain();
  const auto added = add(url(*guarded), "Sdk-Token-1");
  ASSERT_FALSE(added.error) << *added.error;
  EXPECT_EQ(accounts(), std::set{tokenAccount(*added.server)});

  disk.fill();
  EXPECT_EQ(store().removeServer(*added.server), std::string(LocalJSON::saveFailedText));
  ASSERT_EQ(store().servers().size(), 1u);
  EXPECT_EQ(accounts(), std::set{tokenAccount(*added.server)});  // Remove can still reach it
  disk.drain();
  restart();
  ASSERT_EQ(store().servers().size(), 1u);
  EXPECT_EQ(store().removeServer(store().servers()[0]), std::nullopt);
  EXPECT_EQ(accounts(), none);
  restart();
  EXPECT_TRUE(store().servers().empty());
}

// A keyring that will not take the token after the list was written: the list goes back to what it
// was, on disk too.
TEST_F(ConnectorStoreTest, ATokenTheKeyringRefusesTakesTheNewListBack) {
  const auto guarded = startServer("Sdk-Token-1");
  refusing_->reset({.from = 1});
  const auto refused = add(url(*guarded), "Sdk-Token-1");
  EXPECT_TRUE(refused.error);
  EXPECT_TRUE(store().servers().empty());
  restart();
  EXPECT_TRUE(store().servers().empty());
  EXPECT_EQ(accounts(), std::set<std::string>{});
}

// A tool list that breaks off half-way is the server's error, not a server without tools.
TEST_F(ConnectorStoreTest, AListingThatBreaksOffAddsNothing) {
  const auto broken = startServer("", {{"failListingAt", 4}});
  const auto added = add(url(*broken), "");
  EXPECT_FALSE(added.server);
  ASSERT_TRUE(added.error);
  EXPECT_NE(*added.error, "");
  EXPECT_TRUE(store().servers().empty());
  EXPECT_TRUE(store().tools().empty());
  restart();
  EXPECT_TRUE(store().servers().empty());
}

TEST_F(ConnectorStoreTest, TheExchangePairIsCheckedStoredAndRemoved) {
  platform::Log::Capture log;
  EXPECT_FALSE(store().binanceConnected());

  // A rejected pair stores nothing.
  exchange_->failure = "Invalid API-key, IP, or permissions for action.";
  EXPECT_EQ(connect("Exch-Key-0", "Exch-Secret-0"), "Invalid API-key, IP, or permissions for action.");
  EXPECT_EQ(accounts(), std::set<std::string>{});
  EXPECT_FALSE(store().binanceConnected());

  // Padded values are checked and stored trimmed.
  exchange_->failure.clear();
  EXPECT_EQ(connect("  Exch-Key-1\n", "\tExch-Secret-1  "), std::nullopt);
  EXPECT_EQ(exchange_->seen.back(), (std::pair<std::string, std::string>{"Exch-Key-1", "Exch-Secret-1"}));
  EXPECT_EQ(lookup("binance.key"), "Exch-Key-1");
  EXPECT_EQ(lookup("binance.secret"), "Exch-Secret-1");
  EXPECT_TRUE(store().binanceConnected());
  EXPECT_EQ(store().binanceAccount(), exchange_->answer);

  // A failed refresh keeps the account and says why.
  exchange_->failure = "Timestamp for this request is outside of the recvWindow.";
  refresh();
  EXPECT_EQ(store().binanceError(), "Timestamp for this request is outside of the recvWindow.");
  EXPECT_EQ(store().binanceAccount(), exchange_->answer);
  restart();
  EXPECT_TRUE(store().binanceConnected());  // read from the keyring at start

  // Disconnecting deletes the pair; an earlier error stays.
  refresh();
  ASSERT_TRUE(store().binanceError());
  EXPECT_EQ(store().disconnectBinance(), std::nullopt);
  EXPECT_EQ(accounts(), std::set<std::string>{});
  EXPECT_FALSE(store().binanceConnected());
  EXPECT_FALSE(store().binanceAccount());
  EXPECT_EQ(store().binanceError(), "Timestamp for this request is outside of the recvWindow.");

  // Without a pair a refresh does nothing at all.
  const auto asked = exchange_->seen.size();
  refresh();
  EXPECT_EQ(exchange_->seen.size(), asked);
  EXPECT_EQ(store().binanceError(), "Timestamp for this request is outside of the recvWindow.");

  const auto text = log.text();
  for (const char* value : {"Exch-Key", "Exch-Secret"})
    EXPECT_EQ(text.find(value), std::string::npos) << text;
}

TEST_F(ConnectorStoreTest, ARefusingKeyringLeavesNoHalfPairOrOrphanedToken) {
  platform::Log::Capture log;
  const auto guarded = startServer("Sdk-Token-2");

  // Writes refused: the server is not added and the pair is not stored.
  refusing_->reset({.from = 1});
  EXPECT_EQ(add(url(*guarded), "Sdk-Token-2").error,
            "Couldn't save the access token in the keyring. Try again.");
  EXPECT_TRUE(store().servers().empty());
  EXPECT_EQ(connect("Exch-Key-2", "Exch-Secret-2"), "Couldn't save the key in the keyring. Try again.");
  EXPECT_EQ(accounts(), std::set<std::string>{});
  EXPECT_FALSE(store().binanceConnected());

  // The second write refused: the first is taken back.
  refusing_->reset({.only = {2}});
  EXPECT_EQ(connect("Exch-Key-2", "Exch-Secret-2"), "Couldn't save the key in the keyring. Try again.");
  EXPECT_EQ(accounts(), std::set<std::string>{});
  EXPECT_FALSE(store().binanceConnected());
  EXPECT_FALSE(store().binanceAccount());

  // Over an earlier pair, the earlier key comes back, so that pair stays whole ...
  refusing_->reset();
  ASSERT_EQ(connect("Exch-Key-3", "Exch-Secret-3"), std::nullopt);
  refusing_->reset({.only = {2}});
  EXPECT_EQ(connect("Exch-Key-4", "Exch-Secret-4"), "Couldn't save the key in the keyring. Try again.");
  EXPECT_EQ(lookup("binance.key"), "Exch-Key-3");
  EXPECT_EQ(lookup("binance.secret"), "Exch-Secret-3");
  EXPECT_TRUE(store().binanceConnected());
  // ... and when it cannot come back, neither half stays.
  refusing_->reset({.from = 2});
  EXPECT_EQ(connect("Exch-Key-5", "Exch-Secret-5"), "Couldn't save the key in the keyring. Try again.");
  EXPECT_EQ(accounts(), std::set<std::string>{});
  EXPECT_FALSE(store().binanceConnected());

  // Deletes refused: the server and the pair stay, with their entries, and the store says so.
  refusing_->reset();
  ASSERT_EQ(connect("Exch-Key-3", "Exch-Secret-3"), std::nullopt);
  const auto a = add(url(*guarded), "Sdk-Token-2");
  ASSERT_FALSE(a.error);
  refusing_->reset({}, {.from = 1});
  EXPECT_EQ(store().removeServer(*a.server), "Couldn't remove the access token from the keyring. Try again.");
  ASSERT_EQ(store().servers().size(), 1u);
  EXPECT_NE(store().toolsOf(a.server->id), nullptr);
  EXPECT_EQ(store().disconnectBinance(), "Couldn't remove the key from the keyring. Try again.");
  EXPECT_TRUE(store().binanceConnected());
  EXPECT_EQ(accounts(), (std::set<std::string>{"binance.key", "binance.secret", tokenAccount(*a.server)}));

  // Only the second delete refused: the first entry is put back.
  refusing_->reset({}, {.only = {2}});
  EXPECT_EQ(store().disconnectBinance(), "Couldn't remove the key from the keyring. Try again.");
  EXPECT_EQ(lookup("binance.key"), "Exch-Key-3");
  EXPECT_EQ(lookup("binance.secret"), "Exch-Secret-3");
  EXPECT_TRUE(store().binanceConnected());

  refusing_->reset();
  EXPECT_EQ(store().disconnectBinance(), std::nullopt);
  EXPECT_EQ(store().removeServer(*a.server), std::nullopt);
  EXPECT_EQ(accounts(), std::set<std::string>{});

  const auto text = log.text();
  for (const char* value : {"Sdk-Token", "Exch-Key", "Exch-Secret"})
    EXPECT_EQ(text.find(value), std::string::npos) << text;
}

TEST_F(ConnectorStoreTest, ADamagedServerListIsKeptAsideAndTheStoreStartsEmpty) {
  std::filesystem::create_directories(folder());
  for (const char* damaged :
       {"{not json", R"([{"id":"x","name":"n","url":"https://a","hasToken":false}])",
        R"([{"id":"9C1E2D4A-6B0F-4C55-9A8B-1F2E3D4C5B6A","name":"n","url":"https://a"}])"}) {
    std::ofstream(folder() / "mcp-servers.json") << damaged;
    restart();
    EXPECT_TRUE(store().servers().empty()) << damaged;
    EXPECT_FALSE(std::filesystem::exists(folder() / "mcp-servers.json")) << damaged;
  }
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    aside += entry.path().filename().string().starts_with("mcp-servers.json.corrupt-");
  EXPECT_GE(aside, 1);

  std::ofstream(folder() / "mcp-servers.json")
      << R"([{"id":"9C1E2D4A-6B0F-4C55-9A8B-1F2E3D4C5B6A","name":"n","url":"https://a.example/mcp","hasToken":false}])";
  restart();
  ASSERT_EQ(store().servers().size(), 1u);
  EXPECT_EQ(store().servers()[0].id.uuidString(), "9C1E2D4A-6B0F-4C55-9A8B-1F2E3D4C5B6A");
}

TEST(ConnectorStoreRules, ListingsAreBoundedBeforeTheyAreKept) {
  std::vector<core::MCPTool> tools(1500, core::MCPTool{"t", std::string(3000, 'd'), {}});
  tools[0].description = std::string(1999, 'x') + "\xC3\xA9";  // a two-byte character across the limit
  tools[0].params.assign(150, core::MCPTool::Param{"p", "string", std::string(2500, 'q'), false});
  const auto kept = ConnectorStore::bounded(std::move(tools));
  ASSERT_EQ(kept.size(), ConnectorStore::maxTools);
  EXPECT_EQ(*kept[0].description, std::string(1999, 'x'));
  EXPECT_EQ(kept[1].description->size(), ConnectorStore::maxDescriptionBytes);
  EXPECT_EQ(kept[0].params.size(), ConnectorStore::maxParams);
  EXPECT_EQ(kept[0].params[0].description->size(), ConnectorStore::maxDescriptionBytes);
}

}  // namespace
}  // namespace brisel::app

namespace brisel::app {
namespace {

// A client (and so a tool run) only for an https address that parses, as the client itself insists.
TEST_F(ConnectorStoreTest, ToolsRunOnlyOnAnHttpsAddress) {
  const auto open = startServer("");
  const auto added = add(url(*open), "");
  ASSERT_TRUE(added.server) << added.error.value_or("");
  EXPECT_NE(store().client(*added.server), nullptr);
  for (const std::string& bad :
       {"http://127.0.0.1:" + std::to_string(open->port()) + "/mcp", std::string("no address")}) {
    auto entry = *added.server;
    entry.url = bad;
    EXPECT_EQ(store().client(entry), nullptr) << bad;
    EXPECT_FALSE(store().runTool(entry, "echo", nlohmann::json::object(), [](auto, auto) { FAIL(); })) << bad;
  }

  std::optional<core::MCPClient::CallResult> result;
  std::optional<std::string> error;
  bool done = false;
  ASSERT_TRUE(store().runTool(*added.server, "echo", {{"text", "hi"}, {"times", 2}}, [&](auto r, auto e) {
    result = std::move(r);
    error = std::move(e);
    done = true;
  }));
  waitUntil(done);
  ASSERT_TRUE(result) << error.value_or("");
  EXPECT_EQ(result->text, "hi\nhi");
  EXPECT_FALSE(result->isError);

  // A value without a JSON form fails as the client's sentence.
  done = false;
  ASSERT_TRUE(store().runTool(*added.server, "echo", {{"text", std::numeric_limits<double>::infinity()}},
                              [&](auto r, auto e) {
                                result = std::move(r);
                                error = std::move(e);
                                done = true;
                              }));
  waitUntil(done);
  EXPECT_FALSE(result);
  EXPECT_EQ(error, "Couldn't encode the request.");
}

}  // namespace
}  // namespace brisel::app
