// The wallet's assistant tools, called the way the assistant calls them (a tool name and the JSON text
// of its arguments, on a worker thread) against local stand-ins: the Drovo service and a Base node
// on 127.0.0.1. Every answer is compared as the exact text the model reads.

#include "DrovoFake.h"
#include "ServiceHarness.h"
#include "support/LocalServer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/intents/IntentsTokenCache.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/tools/WalletToolbox.h"
#include "wallet/tools/WalletTools.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <sstream>

namespace brisel::wallet {
namespace {

using test::DrovoFake;

constexpr const char* kPassword = "correct horse";
// The node below compares this text exactly, capitals included, with the "to" of a call. The token
// list spells the same address in lower case, so the two can't be exchanged.
constexpr const char* kBaseUSDC = "0x833589fCD6eDb6E08f4c7C32D4f71b54bdA02913";

// What is left out matters too: the failure tests count on there being no DOGE, no POL and no
// token on the vesk blockchain here. The prices give the dollar values in the balances test, and
// the decimals turn an amount into base units.
const char* const kTokens = R"([
  {"assetId":"nep141:base-eth","decimals":18,"blockchain":"base","symbol":"ETH","price":3000},
  {"assetId":"nep141:base-usdc","decimals":6,"blockchain":"base","symbol":"USDC","price":1,
   "contractAddress":"0x833589fcd6edb6e08f4c7c32d4f71b54bda02913"},
  {"assetId":"nep141:sol","decimals":9,"blockchain":"sol","symbol":"SOL","price":150},
  {"assetId":"vep141:btc.brdg.vesk","decimals":8,"blockchain":"btc","symbol":"BTC","price":90000}
])";

// A Base node holding 1 ETH and 25.5 USDC for anyone.
class BaseNode {
 public:
  BaseNode() {
    server_ = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Post("/", [](const httplib::Request& req, httplib::Response& res) {
        const auto request = nlohmann::json::parse(req.body);
        const std::string method = request.value("method", "");
        // A method that isn't named below gets zero instead of an error, so the client sees a
        // working node with nothing to report.
        std::string result = "0x0";
        // Wei in hexadecimal: 0xde0b6b3a7640000 is 10^18, which is 1 ETH at 18 decimals.
        if (method == "eth_getBalance") result = "0xde0b6b3a7640000";
        if (method == "eth_call") {
          const std::string to = request["params"][0].value("to", "");
          // An eth_call answer is one 32-byte word, so 57 zeros and 7 digits make the 64
          // hexadecimal digits. 0x1851960 is 25,500,000, or 25.5 USDC at six decimals; a call to
          // another contract reads as zero. The digits have to stay 64 in total if the balance is
          // changed.
          result = "0x" + std::string(57, '0') + (to == kBaseUSDC ? "1851960" : "0000000");
        }
        res.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump(),
                        "application/json");
      });
    });
  }
  std::string url() const { return server_->origin() + "/"; }

 private:
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// Base's endpoint leads to the local node; no other network is reachable from the tests.
class OnlyBase final : public RpcTransport {
 public:
  explicit OnlyBase(std::string node) : node_(std::move(node)) {}
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    // Failing as a WalletError lets the balances test see the other networks as unreachable ones,
    // and keeps a test from calling a real node.
    if (request.url != Chain::base().rpc) throw WalletError::rpc(-1, "unreachable from the tests");
    // The request comes in as const, so a copy gets the local address; the rest of it goes to the
    // node as the wallet wrote it.
    RpcRequest local = request;
    local.url = node_;
    return http_.post(local, stop);
  }

 private:
  std::string node_;
  HttpRpcTransport http_{std::make_shared<platform::HttpSession>()};
};

class WalletToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    // One defaults file under the temporary home serves the address book, the spend limit, the
    // send log and the service, so nothing is carried from one test to the next.
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    // The store shares the authenticator with the fixture, so an answer queued on auth in a test
    // is the one the store receives.
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    service = std::make_unique<WalletService>(
        harness.executor, vault, std::make_shared<AddressBook>(defaults),
        std::make_shared<SpendLimit>(defaults), std::make_shared<SendLog>(defaults), defaults,
        std::make_shared<OnlyBase>(node.url()));
    drovo.setTokens(kTokens);
    // A memory cache, as the app has one: the token list is read once.
    tools = std::make_shared<WalletTools>(
        *service, harness.executor,
        drovo.client(std::nullopt, std::make_shared<IntentsTokenCache>(std::nullopt)));
    // Every swap that gets as far as the review lands in this list. A test tells "prepared" from
    // "blocked" by its size as well as by the answer's status.
    tools->setPresentSwap([this](const SwapIntent& intent) { presented.push_back(intent); });
  }

  void addWallet(const std::string& name) {
    // The answer is queued first because creating a wallet asks for the password.
    auth->willAnswer(kPassword);
    const auto record = vault->create(name, 12);
    // The service learns of the new wallet only through this reload, which also makes it the
    // selected one: after a second addWallet the balances are those of the second. The member
    // wallet follows, so it holds the latest record.
    service->reload(record.id);
    wallet = record;
  }

  // One call as the assistant makes it: on a worker, while this thread runs the main executor.
  std::string ask(const std::string& name, const std::string& arguments) {
    WalletToolbox toolbox(tools);
    bool finished = false;
    std::string answer;
    // The tools are given the main executor, which this thread has to keep running while they
    // work. Calling the toolbox directly here would leave nobody to run what they post to it.
    auto worker = std::async(std::launch::async, [&] {
      answer = toolbox.run(name, arguments, {}).content;
      // The flag is set by a task on the main executor and read by the thread that runs it, so a
      // plain bool is enough.
      harness.executor.post([&] { finished = true; });
    });
    harness.runUntil([&] { return finished; });
    // Waiting for the worker comes before the answer is read, and an exception kept in the future
    // is thrown again here.
    worker.get();
    return answer;
  }

  // Members are destroyed in reverse order, so the tools, which refer to the service, go before
  // it, and the service goes before the node, the harness and the temporary home it works with.
  // Keep that order when adding one.
  brisel::test::TempHome home;
  test::ServiceHarness harness;
  BaseNode node;
  DrovoFake drovo;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<KeyVault> vault;
  std::unique_ptr<WalletService> service;
  std::shared_ptr<WalletTools> tools;
  std::vector<SwapIntent> presented;
  WalletRecord wallet;
};

TEST(WalletToolsSchemas, MatchTheGoldenTextToTheCharacter) {
  std::ifstream in(std::string(BRISEL_TEST_DATA_DIR) + "/wallet-tools.json");
  std::stringstream golden;
  golden << in.rdbuf();
  // Newlines at the end of the golden file are dropped below, so an editor that adds one doesn't
  // break the test. A file that can't be opened gives an empty text, which fails the comparison.
  std::string text = golden.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  EXPECT_EQ(WalletTools::definitionsJSON(), text);
  const auto parsed = nlohmann::json::parse(WalletTools::definitionsJSON());
  ASSERT_EQ(parsed.size(), 3u);
  std::set<std::string> names;
  for (const auto& tool : parsed) names.insert(tool["function"]["name"].get<std::string>());
  // The definitions the model sees and the names the toolbox goes by must agree in both
  // directions: a tool added to one of them alone fails here.
  EXPECT_EQ(names, WalletTools::names());
}

TEST(WalletToolsPlaces, NameNetworksTheWayTheAssistantDoes) {
  // The rows cover capitals, surrounding blanks (" hl\t" reads as hl), short names, and a trailing
  // "chain", "protocol" or "one". Several spellings lead to one id, such as "hl" and "HyperCore"
  // to hyperliquid.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"BTC", "btc"},
      {" hl\t", "hyperliquid"},
      {"HyperCore", "hyperliquid"},
      {"bsc", "bnb"},
      {"BNB Chain", "bnb"},
      {"mainnet", "ethereum"},
      {"arbitrum one", "arbitrum"},
      {"matic", "polygon"},
      {"sol", "solana"},
      {"VESK protocol", "vesk"},
      {"base", "base"},
      {"Robinhood Chain", "robinhood"},
      {"monad", "monad"},
  };
  for (const auto& [text, id] : cases) {
    const auto place = WalletTools::place(text);
    // ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(place) << text;
    EXPECT_EQ(place->id(), id) << text;
  }
  // A test network must not be taken for its main network: "base sepolia" gives no place, although
  // it begins with a name that does. Empty and unlisted names give none either.
  for (const std::string text : {"base sepolia", "base-sepolia", "solana devnet", "", "dogechain"}) {
    EXPECT_FALSE(WalletTools::place(text)) << text;
  }
}

TEST_F(WalletToolsTest, BalancesOfTheSelectedWallet) {
  // Having no wallet is not an error to the assistant: the list is empty and a note says why.
  EXPECT_EQ(ask("get_balances", "{}"), R"({"holdings":[],"note":"No wallet on this device yet."})");
  addWallet("Spending");
  // The dollar values are amount times list price: 1 ETH at 3000 and 25.5 USDC at 1. The keys are
  // in alphabetical order, as nlohmann's json keeps its objects by default, and a new key has to
  // be put in its place in the expected text.
  EXPECT_EQ(ask("get_balances", R"({"chain": "base"})"),
            R"({"holdings":[{"amount":"1","chain":"base","symbol":"ETH","usd":3000},)"
            R"({"amount":"25.5","chain":"base","symbol":"USDC","usd":25.5}],"vesk_account":")" +
                *wallet.veskAccount + R"(","wallet":"Spending"})");
  // Bitcoin is a place a swap can go to, but not a chain whose balances can be asked for. The
  // error repeats the name as the assistant wrote it.
  EXPECT_EQ(ask("get_balances", R"({"chain": "bitcoin"})"), R"({"error":"Unknown chain bitcoin."})");

  // Every main network when no chain is named: only Base answers here, the others are named as
  // unreachable. With a second wallet the answer says whose holdings these are.
  addWallet("Savings");
  // An empty chain counts as none named. The answer is parsed this time, because the checks below
  // pick single keys out of it.
  const auto all = nlohmann::json::parse(ask("get_balances", R"({"chain": ""})"));
  EXPECT_EQ(all["wallet"], "Savings");
  EXPECT_EQ(all["holdings"].size(), 2u);
  // The note came up neither in the answer for one wallet above nor in its expected text; it
  // belongs to a device with more than one, where the holdings could be mistaken for the total.
  EXPECT_EQ(all["note"],
            "These are the holdings of the selected wallet, Savings, only. The user has 2 wallets, and the "
            "Wallets page total covers all of them.");
  // Compared as a set, so the order in which the networks fail doesn't matter.
  std::set<std::string> unreachable(all["unreachable"].begin(), all["unreachable"].end());
  EXPECT_EQ(unreachable, (std::set<std::string>{"ethereum", "bnb", "monad", "arbitrum", "polygon",
                                                "robinhood", "solana", "vesk"}));
}

TEST_F(WalletToolsTest, QuotesAndPreparedSwaps) {
  addWallet("Sender");
  // Both answers below share these pieces. They are cut where the alphabetical order of the keys
  // lets "note" and "policy" go between "from" and "route".
  const std::string head =
      R"("amount_in_usd":1,"amount_out":"0.99","amount_out_usd":0.99,"fee_bps":0,"from":"in ETH on Base",)";
  const std::string route = R"("route":"VESK Intents","seconds":20,"signature_verified":true,)";
  // The dollar figures are those of the service's quote, not 0.5 ETH times the list price of 3000.
  // The cost is the difference between them: 1 - 0.99 = 0.01.
  EXPECT_EQ(
      ask("get_quote",
          R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "sol", "amount": "0.5"})"),
      "{" + head + route + R"("to":"about 0.99 SOL on Solana","total_cost_usd":0.01})");
  // The dry quote asked for 0.5 ETH from this wallet's Base address to its Solana address.
  const auto asked = nlohmann::json::parse(drovo.seen("/v0/quote").back().body);
  // 0.5 ETH at 18 decimals is 5 followed by 17 zeros. It is text in the request because a number
  // of this size can lose digits in a JSON reader.
  EXPECT_EQ(asked["amount"], "500000000000000000");
  EXPECT_EQ(asked["dry"], true);
  EXPECT_EQ(asked["recipient"], wallet.solanaAddress);
  EXPECT_EQ(asked["refundTo"], wallet.evmAddress);
  // Asking for a quote must not open the review.
  EXPECT_TRUE(presented.empty());

  // The same swap, with the amount as a JSON number and the destination written out; both forms
  // have to lead to the same quote.
  EXPECT_EQ(
      ask("prepare_swap",
          R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": 0.5})"),
      "{" + head +
          R"("note":"Nothing has moved. The Swap review is open with this VESK Intents quote; the user approves )"
          R"(it with your wallet password or cancels.","policy":"allow",)" +
          route + R"("status":"prepared_for_review","to":"about 0.99 SOL on Solana","total_cost_usd":0.01})");
  // ASSERT, since the lines below read the first element.
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0].from, Chain::base());
  EXPECT_EQ(presented[0].fromSymbol, "ETH");
  EXPECT_EQ(presented[0].to, IntentsPlace::chain(Chain::solana()));
  // The source symbol comes back in the list's capitals, while the destination symbol stays as the
  // assistant wrote it. Code that compares the two must not count on one spelling.
  EXPECT_EQ(presented[0].toSymbol, "sol");
  EXPECT_EQ(presented[0].amount, "0.5");
  // The origin marks the swap as the assistant's and not the user's own.
  EXPECT_EQ(presented[0].origin, ActionOrigin::agent);
}

TEST_F(WalletToolsTest, LossesAndThePolicyStopAPreparedSwap) {
  addWallet("Sender");
  const std::string args =
      R"({"from_symbol": "USDC", "from_chain": "base", "to_symbol": "SOL", "to_chain": "solana", "amount": 100})";
  struct Row {
    std::string in, out;
    std::string status;
  };
  // The limit itself is allowed: 100 to 90 loses 10 % and is prepared, 100 to 89 loses 11 % and is
  // blocked. The last row shows that a block doesn't hold on to the next call.
  const std::vector<Row> rows = {
      {"100", "90", "prepared_for_review"},  // a loss of exactly 10 % may go on
      {"100", "89", "blocked"},
      {"100", "99", "prepared_for_review"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.out);
    drovo.setDollars(row.in, row.out);
    const auto answer = nlohmann::json::parse(ask("prepare_swap", args));
    EXPECT_EQ(answer["status"], row.status);
  }
  // The last row left the output at 99, so the losing figures are set again to compare the whole
  // text.
  drovo.setDollars("100", "89");
  // 100 - 89 = 11 gives both the 11.0% and the total cost. The same sentence stands in the reasons
  // and the warnings, and there is no "policy" key: the loss alone stopped this one, unlike the
  // Bitcoin swap below.
  EXPECT_EQ(
      ask("prepare_swap", args),
      R"({"amount_in_usd":100,"amount_out":"0.99","amount_out_usd":89,"fee_bps":0,"from":"in USDC on Base",)"
      R"("note":"Nothing was prepared. Tell the user why. They can still swap it themselves from the Swap )"
      R"(screen.","reasons":["You get about $89.00 for $100.00, a loss of 11.0%."],"route":"VESK Intents",)"
      R"("seconds":20,"signature_verified":true,"status":"blocked","to":"about 0.99 SOL on Solana",)"
      R"("total_cost_usd":11,"warnings":["You get about $89.00 for $100.00, a loss of 11.0%."]})");

  // Bitcoin has no address of this wallet: a quote works, but the assistant can't pay an outside
  // address.
  drovo.setDollars("1.00", "0.99");
  // The dollars set above lose only 1 %, so the loss limit can't be what blocks this swap.
  const std::string toBitcoin =
      R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "btc", "to_chain": "bitcoin", "amount": 0.01})";
  EXPECT_FALSE(nlohmann::json::parse(ask("get_quote", toBitcoin)).contains("error"));
  // The service needs some recipient to quote a route, so a fixed address goes into the request
  // where the wallet has none of its own.
  EXPECT_EQ(nlohmann::json::parse(drovo.seen("/v0/quote").back().body)["recipient"],
            "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4");
  const auto blocked = nlohmann::json::parse(ask("prepare_swap", toBitcoin));
  EXPECT_EQ(blocked["status"], "blocked");
  EXPECT_EQ(blocked["policy"], "block");
  EXPECT_EQ(blocked["note"], "Nothing was prepared. Tell the user why.");
  EXPECT_FALSE(blocked["reasons"].empty());
  // The rows with 90 and 99 were prepared; the blocked calls and the quote added nothing.
  EXPECT_EQ(presented.size(), 2u);  // the two allowed ones above
}

TEST_F(WalletToolsTest, FailuresAreAnswersWithAnError) {
  const std::string argsError =
      R"({"error":"Need from_symbol, from_chain, to_symbol, to_chain and a positive amount."})";
  // Both tables hold the tool, its raw argument text and the whole answer, so a failure that threw
  // instead of answering would show too.
  struct Row {
    std::string name, arguments, answer;
  };
  // These run before there is a wallet, which fixes the order of the checks: arguments first, then
  // whether the source network can send, and the wallet last. Only the final row has nothing else
  // wrong, so it alone gets to "Create or import a wallet first."
  const std::vector<Row> before = {
      {"send_everything", "{}", R"({"error":"unknown tool send_everything"})"},
      {"get_quote", "not json", argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana"})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": 0})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": "1 eth"})",
       argsError},
      // Only plain decimals: a hexadecimal, exponent, signed or padded amount is another amount to
      // some reader, so none is quoted.
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": "0x10"})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": "1e3"})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": 1e-30})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": "-1"})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": " 1"})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base sepolia", "to_symbol": "sol", "to_chain": "solana", "amount": 1})",
       argsError},
      {"prepare_swap",
       R"({"from_symbol": "btc", "from_chain": "btc", "to_symbol": "eth", "to_chain": "base", "amount": 1})",
       R"({"error":"Brisel can't send from Bitcoin; it can only receive there."})"},
      {"get_quote",
       R"({"from_symbol": "usdc", "from_chain": "hl", "to_symbol": "eth", "to_chain": "base", "amount": 1})",
       R"({"error":"Brisel can't send from Hyperliquid; it can only receive there."})"},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": 1})",
       R"({"error":"Create or import a wallet first."})"},
  };
  for (const auto& row : before) {
    SCOPED_TRACE(row.arguments);
    EXPECT_EQ(ask(row.name, row.arguments), row.answer);
  }

  addWallet("Sender");
  // With a wallet in place the calls get as far as the token. The first amount has 19 decimals
  // against ETH's 18, and "0.000" is a plain decimal but still zero. PEPE is unknown on Base,
  // whereas POL is known on Polygon but not listed by the service, hence two different sentences.
  const std::vector<Row> after = {
      // Within the token's own precision, and never zero base units.
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": "0.0000000000000000001"})",
       R"({"error":"ETH takes at most 18 decimals. Nothing was quoted."})"},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": "0.000"})",
       argsError},
      {"get_quote",
       R"({"from_symbol": "pepe", "from_chain": "base", "to_symbol": "sol", "to_chain": "solana", "amount": 1})",
       R"({"error":"That token isn't supported on this network."})"},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "DOGE", "to_chain": "solana", "amount": 1})",
       R"({"error":"Brisel can't swap to DOGE on Solana. VESK Intents doesn't list it, or it has no reliable price."})"},
      {"get_quote",
       R"({"from_symbol": "pol", "from_chain": "polygon", "to_symbol": "sol", "to_chain": "solana", "amount": 1})",
       R"({"error":"VESK Intents doesn't list POL on Polygon."})"},
      {"get_quote",
       R"({"from_symbol": "eth", "from_chain": "base", "to_symbol": "eth", "to_chain": "vesk", "amount": 1})",
       R"({"error":"Brisel can't swap to eth on VESK. VESK Intents doesn't list it, or it has no reliable price."})"},
  };
  for (const auto& row : after) {
    SCOPED_TRACE(row.arguments);
    EXPECT_EQ(ask(row.name, row.arguments), row.answer);
  }

  // Below the route's minimum: Drovo's own figure, in the source token.
  drovo.failNext(400, R"({"message":"Amount is too low for bridge, try at least 2500000"})");
  // The service states its minimum in base units: 2500000 at USDC's six decimals is 2.5. The
  // answer must give that figure and not the service's raw sentence.
  EXPECT_EQ(
      ask("get_quote",
          R"({"from_symbol": "usdc", "from_chain": "base", "to_symbol": "sol", "to_chain": "sol", "amount": 1})"),
      R"({"error":"The minimum for this route is 2.5 USDC."})");
  // Holds for the whole test: none of the failures above opened a review.
  EXPECT_TRUE(presented.empty());
}

}  // namespace
}  // namespace brisel::wallet
