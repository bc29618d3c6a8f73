// A load of the activity feed through the chain readers, against one local server standing in for
// every source, with the Etherscan-style key an earlier build left in the settings: the rows of every
// source arrive, the one failing network is named, and the key ends up in the keyring alone, in no
// settings file, log line or cache file.

#include "ActivityFixtures.h"
#include "app/activity/ActivityFeed.h"
#include "app/activity/history/ChainHistorySource.h"
#include "app/activity/history/EtherscanKey.h"
#include "app/stores/LocalJSON.h"
#include "core/tools/Secrets.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/OwnKeyring.h"
#include "support/LocalServer.h"
#include "support/ManualExecutor.h"
#include "support/TempHome.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace brisel::app {
namespace {

using nlohmann::json;
// The + and the / are there on purpose: a URL query percent-encodes them, so the key has a second
// spelling that the checks at the end must look for too.
constexpr const char* kKey = "k3y-Secret+Value/42";

// The settings store below needs somewhere to send its messages; this one drops them, as the test
// reads none.
class NoToasts : public Toasts {
 public:
  void show(const std::string&, std::optional<Kind>) override {}
};

// Reads the bytes unchanged, so a search sees just what is on disk. A file that can't be opened
// gives an empty text.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HistoryFeed, ALoadThroughEverySourceFillsTheListAndKeepsTheKeyInTheKeyringAlone) {
  // Declared first and so destroyed last: the settings file and the cache of the objects below lie
  // inside this folder.
  brisel::test::TempHome home;
  // A key in the environment beats the stored one, so a variable set on the developer's machine
  // would send the server the wrong key.
  unsetenv(EtherscanKey::environment);
  auto defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  brisel::test::ownKeyring(*defaults);
  // Puts the key where the earlier build kept it. This has to come before the EtherscanKey is made
  // further down, which is what finds and moves it.
  defaults->set(EtherscanKey::settingsKey, kKey);
  const auto record = testing::wallet("Main", 1, true, true);

  // The handlers count on the server's threads while the test reads on its own, hence the atomic.
  // Counter and wallet stand above the server because its handlers hold references to both.
  std::atomic<int> requests{0};
  auto server = brisel::test::LocalServer::plain([&](httplib::Server& s) {
    s.Post("/", [&](const httplib::Request& req, httplib::Response& res) {  // Solana JSON-RPC
      ++requests;
      const auto call = json::parse(req.body);
      json result;
      // The Solana read takes two calls, first the list of signatures and then the one
      // transaction, and both count as requests.
      if (call["method"] == "getSignaturesForAddress") {
        result = json::array({{{"signature", "5olSig"},
                               {"blockTime", 1'767'261'600},
                               {"err", nullptr},
                               {"confirmationStatus", "finalized"}}});
      } else {
        // Balances and account keys are matched by position. The wallet is at index 1 and goes
        // from 0 to 1,000,000,000 lamports, so it received 1 SOL.
        result = {
            {"meta",
             {{"fee", 5000},
              {"preBalances", {2'000'000'000, 0}},
              {"postBalances", {1'000'000'000, 1'000'000'000}}}},
            {"transaction",
             {{"message",
               {{"accountKeys", {"Payer111111111111111111111111111111111111", record.solanaAddress}}}}}}};
      }
      // JSON-RPC pairs an answer with its call by the id, so the id is sent back as it came.
      res.set_content(json{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", result}}.dump(),
                      "application/json");
    });
    // One address serves all the EVM networks, told apart by the chainid parameter.
    s.Get("/v2/api", [&](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      const std::string chain = req.get_param_value("chainid");
      // The parameter arrives already decoded, so it is compared with the plain key. A load that
      // lost or garbled the key would get 403 here, and the EVM rows expected below would be
      // missing.
      if (req.get_param_value("apikey") != kKey) {
        res.status = 403;
        return;
      }
      // The refusal comes with HTTP 200 and shows only in the body, so the reader has to look
      // there to count the network as failed.
      if (chain == "137") {  // this network's free quota is spent
        res.set_content(R"({"status":"0","message":"NOTOK","result":"Max rate limit reached"})",
                        "application/json");
        return;
      }
      // This answer has status 0 as well, yet it means an empty list and no failure: the networks
      // that get it must not appear in failed().
      if (req.get_param_value("action") == "tokentx") {
        res.set_content(R"({"status":"0","message":"No transactions found","result":[]})",
                        "application/json");
        return;
      }
      // The hash is the chain number padded with zeros to 64 digits, such as 60 zeros and then
      // 8453. Each network needs its own hash, since rows with the same id would be merged into
      // one.
      std::string hash = "0x" + std::string(64 - chain.size(), '0') + chain;
      res.set_content(json{{"status", "1"},
                           {"message", "OK"},
                           {"result", json::array({{{"hash", hash},
                                                    {"timeStamp", "1767261600"},
                                                    {"from", "0x1111111111111111111111111111111111111111"},
                                                    {"to", record.evmAddress},
                                                    {"value", "1000000000000000000"}}})}}
                          .dump(),
                      "application/json");
    });
    // The signer is someone else and the receiver is the wallet, so the row is worded as coming
    // from alice.
    s.Get(R"(/v1/account/([^/]+)/txns)", [&](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(json{{"txns", json::array({{{"transaction_hash", "VeskHash1"},
                                                  {"signer_account_id", "alice"},
                                                  {"receiver_account_id", *record.veskAccount},
                                                  {"actions", {{{"deposit", 1e24}}}}}})}}
                          .dump(),
                      "application/json");
    });
    // The time is in milliseconds here and in seconds in the other answers that carry one; both
    // name the same moment.
    s.Post("/info", [&](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(R"([{"time":1767261600000,"hash":"0xdd","delta":{"type":"deposit","usdc":"25"}}])",
                      "application/json");
    });
  });

  // Capturing starts before the load, so that lines written during it are searched for the key as
  // well.
  platform::Log::Capture logged;
  support::ManualExecutor main;
  NoToasts toasts;
  LocalJSON files{std::nullopt, toasts, main};
  ActivityLedger ledger{files, nullptr};
  // The sources that are read all point at the local server, and the wait between requests does
  // nothing, so the test spends no time on pauses.
  auto chains = std::make_shared<const wallet::ChainHistory>(wallet::ChainHistory::Options{
      .rpc = std::make_shared<wallet::HttpRpcTransport>(std::make_shared<platform::HttpSession>()),
      .cache = wallet::MarketDiskCache(home.cacheHome()),
      .endpoints = {.solanaRPC = server->origin() + "/",
                    .etherscan = server->origin() + "/v2/api",
                    .veskExplorer = server->origin(),
                    .hyperliquidInfo = server->origin(),
                    .hyperliquidExplorer = "https://explorer.test"},
      .wait = [](double, std::stop_token) {}});
  ActivityFeed feed{{.main = main,
                     .ledger = ledger,
                     .wallets = [&] { return std::vector<wallet::WalletRecord>{record}; },
                     .history = std::make_shared<ChainHistorySource>(chains),
                     .etherscanKey = EtherscanKey(defaults)}};
  bool done = false;
  feed.refresh(true, [&] { done = true; });
  // Runs the work queued for the main executor until the callback has set the flag.
  testing::pump(main, [&] { return done; });

  // A set, because order isn't the point here: the answers share one moment wherever they give a
  // time.
  std::set<std::string> ids;
  for (const auto& row : feed.items()) ids.insert(row.id);
  std::set<std::string> expected{"5olSig", "VeskHash1", "hl-0xdd"};
  for (const auto& chain : wallet::Chain::mainnets()) {
    // Polygon's read fails, so it adds no row, and no row is expected for Robinhood either. The
    // kind is tested first because the chain number is optional and is read just below.
    if (chain.kind != wallet::ChainKind::evm || chain.id == "robinhood" || chain.id == "polygon") continue;
    const std::string number = std::to_string(*chain.chainId);
    expected.insert("0x" + std::string(64 - number.size(), '0') + number);
  }
  EXPECT_EQ(ids, expected);
  // Worded by the app, each row of the wallet it was read for.
  for (const auto& row : feed.items()) {
    EXPECT_EQ(row.walletID, record.id.uuidString()) << row.id;
    if (row.id == "hl-0xdd") {
      EXPECT_EQ(row.what, "Deposited 25 USDC to Hyperliquid");
    }
    if (row.id == "VeskHash1") {
      EXPECT_EQ(row.detail, "From alice");
    }
  }
  EXPECT_EQ(feed.failed(), std::vector<std::string>{"Polygon"});
  // Two for Solana, one for VESK, one for Hyperliquid and two for each of six EVM networks, less
  // the second one Polygon never gets to: 15. The expected ids follow the list of networks by
  // themselves, but this 6 has to be changed by hand.
  EXPECT_EQ(requests, 2 + 1 + 1 + 6 * 2 - 1) << "Polygon's first answer ends its read";

  // The key moved into the keyring, and shows up nowhere else.
  EXPECT_EQ(core::Secrets::get(*defaults, EtherscanKey::secretName), kKey);
  EXPECT_FALSE(defaults->string(EtherscanKey::settingsKey));
  // Looks at the file and not just at the object, since a value dropped in memory could still be
  // on disk.
  EXPECT_EQ(fileText(home.configHome() / "Brisel" / "defaults.json").find(kKey), std::string::npos);
  EXPECT_EQ(logged.text().find(kKey), std::string::npos) << logged.text();
  // The encoded spelling, as it would stand in a logged URL. The search text ends before the
  // slash, so it matches whether or not that was encoded.
  EXPECT_EQ(logged.text().find("k3y-Secret%2BValue"), std::string::npos);
  // Walks the whole temporary home, so a file added later by any of the stores is searched without
  // being named here.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.root())) {
    if (!entry.is_regular_file()) continue;
    const auto text = fileText(entry.path());
    EXPECT_EQ(text.find(kKey), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("k3y-Secret%2BValue"), std::string::npos) << entry.path();
  }
  // Shows that the load did write a cache file, so the search above had one to go through.
  EXPECT_TRUE(std::filesystem::exists(home.cacheHome() / ("brisel-sol-history-" + record.id.uuidString() +
                                                          "-" + record.solanaAddress + ".json")));

  // The environment wins, even empty; the keyring item is left alone.
  setenv(EtherscanKey::environment, "", 1);
  // A variable that is set but empty switches the key off; it doesn't fall back to the keyring.
  EXPECT_FALSE(EtherscanKey(defaults)());
  setenv(EtherscanKey::environment, "other", 1);
  EXPECT_EQ(EtherscanKey(defaults)(), "other");
  unsetenv(EtherscanKey::environment);
  // With the variable gone the stored key is back, which shows that neither override wrote to the
  // keyring.
  EXPECT_EQ(EtherscanKey(defaults)(), kKey);
  core::Secrets::set(*defaults, std::nullopt, EtherscanKey::secretName);
}

}  // namespace
}  // namespace brisel::app
