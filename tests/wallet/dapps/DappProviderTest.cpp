// The request router of one open page, over the real wallet service (a sealed wallet in a temporary
// home, the chain reads on the local node, ganache, whatever chain the site is on) and a presenter
// that plays the browser: it records what it is asked to show and lets the test approve, decline or
// drop each approval. The main executor is a manual loop the test drains.

#include "DappTestSupport.h"

#include "support/ManualExecutor.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/LocalEvmNode.h"
#include "wallet/RpcTestSupport.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappMessage.h"
#include "wallet/dapps/DappProvider.h"
#include "wallet/evm/EVMClient.h"
#include "wallet/rpc/JSONRPCClient.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/Base58.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace brisel::wallet {
namespace {

using test::FakePresenter;
using test::hasRow;
using test::rowValue;
using test::ToOneEndpoint;

using platform::Date;

// Sends page requests into a DappProvider and checks four results: the answer, the events emitted
// to the page, what the presenter was asked to show, and what the site list remembers. The
// DappRouter fixture ties these together: start or call hands in a request, drainUntil runs jobs
// posted to the manual executor, and approve or close plays the user's end of a review. A request
// that needs the user is answered once its review has closed, so those tests start it, drain,
// close and then look at the answer. The fixture's wallet and settings file outlast open, which
// rebuilds the router over them.
constexpr const char* kPassword = "correct horse";

// Every chain's requests go to the local node: the router forwards to whichever chain a site is on.
class ToLocalNode final : public RpcTransport {
 public:
  explicit ToLocalNode(std::string url) : url_(std::move(url)), inner_(test::testTransport()) {}
  // The request is const, so a copy takes the new address and keeps the method, parameters and the
  // rest as the caller built them. The stop token is passed on, so a cancelled read can still end
  // early.
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    RpcRequest copy = request;
    copy.url = url_;
    return inner_->post(copy, stop);
  }

 private:
  std::string url_;
  std::shared_ptr<RpcTransport> inner_;
};

struct Event {
  std::string origin;
  std::string name;
  JSON payload;
  // Whole lists of events are compared at once, so a wrong order, an extra event or a different
  // payload fails as well as an absent one.
  friend bool operator==(const Event&, const Event&) = default;
};

class DappRouter : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so no test goes on with an empty
  // node address or a wallet that was not made.
  void SetUp() override {
    ASSERT_FALSE(test::nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    // Queued before create, which asks the authenticator for the password of the new wallet.
    auth->willAnswer(kPassword);  // the first wallet chooses the wallet password
    wallet = vault->create("Main", 12);
    transport = std::make_shared<ToLocalNode>(test::nodeURL());
    open();
  }
  // Settings, service, sites and router as a new launch builds them over the same files.
  void open() {
    // Taken down from the user to the used: the router was built over the service and the site
    // list by reference, so it has to go before them. The vault, transport and presenter stay as
    // they are.
    provider.reset();
    sites.reset();
    service.reset();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    service = std::make_unique<WalletService>(executor, vault, std::make_shared<AddressBook>(defaults),
                                              std::make_shared<SpendLimit>(defaults),
                                              std::make_shared<SendLog>(defaults), defaults, transport);
    // The clock reads the member at each call, so a test moves time by assigning now, without
    // rebuilding the list.
    sites = std::make_unique<DappPermissions>(defaults, executor, [this] { return now; });
    provider = std::make_unique<DappProvider>(executor, *service, *sites);
    // The router does not keep the presenter alive. Once the fixture lets go of it, further
    // approvals are refused with 4900.
    provider->setPresenter(presenter);
    provider->setEmit([this](const DappOrigin& origin, const std::string& name, const JSON& payload) {
      events.push_back({origin.description(), name, payload});
    });
  }

  // Worker threads post their results to the executor, and nothing runs until this thread drains
  // it. The 60 seconds apply to each wait for a job, not to the whole request. A timeout fails the
  // test but returns only from this helper, so callers must cope with an unfinished request.
  void drainUntil(const std::function<bool()>& finished) {
    executor.drain();
    while (!finished()) {
      ASSERT_TRUE(executor.waitForJob(std::chrono::seconds(60))) << "the request never finished";
      executor.drain();
    }
  }
  // Starts a request; its answer lands in the returned slot.
  std::shared_ptr<std::optional<DappAnswer>> start(const std::string& method, const JSON& params,
                                                   const DappOrigin& origin) {
    // The slot is shared between the test and the callback, so an answer that comes after start
    // has returned, or after the router is gone, still has a place to land.
    auto slot = std::make_shared<std::optional<DappAnswer>>();
    provider->handle(method, params, origin, [slot](DappAnswer answer) {
      // On a second answer the assertion leaves the lambda, so the slot keeps the first one.
      ASSERT_FALSE(slot->has_value()) << "answered twice";
      *slot = std::move(answer);
    });
    return slot;
  }
  DappAnswer call(const std::string& method, const JSON& params, const DappOrigin& origin) {
    auto slot = start(method, params, origin);
    drainUntil([&] { return slot->has_value(); });
    // After a timeout the slot is empty. Code 0 then shows up as a plain mismatch in the caller's
    // comparison instead of a read of an empty optional.
    return slot->value_or(DappAnswer::failure(DappRPCError(0, "no answer")));
  }
  // The approval's own operation run as the approval sheet runs it (on a worker), then the sheet
  // closes. Its error, if it threw.
  std::optional<std::string> approve(std::size_t index) {
    // A copy: presenting the next request while the sheet runs may move the list.
    const auto perform = presenter->shown.at(index).approval.perform;
    // The error belongs to the sheet and is returned to the test. Closing follows even when the
    // operation threw, because it is the close that gives the page its answer.
    const auto error = test::performAsTheSheet(perform, executor);
    close(index);
    return error;
  }
  void close(std::size_t index) {
    // Moved out before it is called: closing presents the next request, which can grow the list
    // and move its entries. The local copy also frees what the callback holds when this function
    // returns.
    auto closed = std::move(presenter->shown.at(index).closed);
    closed();
    executor.drain();
  }
  // The queue is back at rest.
  void expectAtRest(const DappOrigin& origin) {
    // waiting counts one site's requests including the one on screen, while queued counts those of
    // all sites not yet shown. Each way out has to bring both back to zero, or the site would lose
    // a place for good.
    EXPECT_EQ(provider->waiting(origin), 0);
    EXPECT_FALSE(provider->busy());
    EXPECT_EQ(provider->queued(), 0u);
  }
  // A bare review for the queue tests, which look at the title and the operation alone. A null
  // perform is allowed and stands for a review with nothing to run.
  static core::Approval approval(const std::string& title, std::function<std::string()> perform) {
    return core::Approval("Test", title, {}, {}, "Done", std::nullopt, std::nullopt, {}, std::move(perform));
  }
  std::shared_ptr<std::optional<WalletService::Outcome<std::string>>> ask(core::Approval a,
                                                                          const DappOrigin& origin) {
    // Filled when the request ends, in whatever way. An empty slot means it is still waiting,
    // which the queue tests check for as well.
    auto slot = std::make_shared<std::optional<WalletService::Outcome<std::string>>>();
    provider->ask(std::move(a), origin,
                  [slot](WalletService::Outcome<std::string>& outcome) { *slot = outcome; });
    return slot;
  }
  static std::optional<DappRPCError> errorOf(const std::optional<WalletService::Outcome<std::string>>& slot) {
    // Unanswered and successful requests both give nullopt, so a comparison with a particular
    // error also proves that an answer arrived.
    if (!slot || !slot->error) return std::nullopt;
    return DappProvider::answerFor(slot->error);
  }

  static DappOrigin site(const std::string& host, const std::string& scheme = "https") {
    return DappOrigin(scheme, host, std::nullopt);
  }
  // The wallet and the site list keep the mixed-case checksum form, while pages are given the
  // address in lower case.
  std::string lowerAddress() const { return platform::asciiLowercased(wallet.evmAddress); }

  // Members are destroyed in reverse order, so the router goes before the site list and the
  // service it was built over, and these before the executor. The temporary home comes first in
  // the list and so outlasts them all.
  brisel::test::TempHome home;
  support::ManualExecutor executor;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  std::shared_ptr<RpcTransport> transport;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<DappPermissions> sites;
  std::unique_ptr<DappProvider> provider;
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::vector<Event> events;
  Date now{800'000'000};
};

// Puts code and message, or the result's JSON, on one line, so a table row can state its expected
// answer as text. A JSON null prints as "result null", distinct from an answer without any result.
std::string describe(const DappAnswer& answer) {
  if (answer.error) return "error " + std::to_string(answer.error->code()) + " " + answer.error->message();
  return "result " + (answer.result ? answer.result->dump() : "(none)");
}

TEST_F(DappRouter, MethodTableAnswersEachMethodAsThePageExpects) {
  const DappOrigin fresh = site("fresh.example");
  const DappOrigin linked = site("linked.example");
  const DappOrigin solanaOnly = site("sol.example");
  // The EVM side and the Solana side are connected separately, so the rows can show that a
  // Solana-only site counts as not connected for EVM methods.
  sites->connect(linked, wallet.id, wallet.evmAddress, 1);
  sites->connectSolana(solanaOnly, wallet.id, wallet.solanaAddress);
  const JSON permission = JSON::parse(R"([{"parentCapability":"eth_accounts"}])");
  const std::string lower = lowerAddress();

  struct Row {
    std::string note;
    DappOrigin origin;
    std::string method;
    JSON params;
    std::string answer;  // describe() of the expected answer
    // Empty by default and still checked: a row that leaves these out demands that the call emits
    // no event and shows no notice.
    std::vector<Event> events = {};
    std::vector<std::string> notices = {};
  };
  // The rows run in order against one router, so later ones depend on earlier ones. The switch to
  // 0x2105 (2 x 4096 + 256 + 5 = 8453) makes the next two rows answer "0x2105" and "8453", and
  // repeating it emits nothing. 0x10000000000000000 is 2 to the power of 64, one more than 64 bits
  // can hold, so it counts as malformed. 0xf423f is a well-formed 999999 and fails later, with
  // 4902.
  const std::vector<Row> rows{
      {"http pages get nothing", site("fresh.example", "http"), "eth_chainId", JSON::array(),
       "error 4100 Connect this site to Brisel first."},
      {"default chain", fresh, "eth_chainId", JSON::array(), R"(result "0x1")"},
      {"params null", fresh, "net_version", JSON(nullptr), R"(result "1")"},
      {"", fresh, "web3_clientVersion", JSON::array(), R"(result "Brisel")"},
      {"not connected", fresh, "eth_accounts", JSON::array(), "result []"},
      {"", fresh, "eth_coinbase", JSON::array(), "result null"},
      {"", fresh, "wallet_getPermissions", JSON::array(), "result []"},
      {"", fresh, "personal_sign", JSON::array({"0x68656c6c6f", lower}),
       "error 4100 Connect this site to Brisel first."},
      {"connected", linked, "eth_accounts", JSON::array(), "result [\"" + lower + "\"]"},
      {"", linked, "eth_coinbase", JSON::array(), "result \"" + lower + "\""},
      {"", linked, "wallet_getPermissions", JSON::array(), "result " + permission.dump()},
      {"Solana only is not EVM", solanaOnly, "eth_accounts", JSON::array(), "result []"},
      {"", solanaOnly, "personal_sign", JSON::array({"hello"}),
       "error 4100 Connect this site to Brisel first."},
      {"names compare exactly", fresh, "ETH_CHAINID", JSON::array(),
       "error 4200 Brisel doesn't support ETH_CHAINID."},
      {"", fresh, "foo_bar", JSON::array(), "error 4200 Brisel doesn't support foo_bar."},
      {"", fresh, "eth_sign", JSON::array(),
       "error 4200 Brisel doesn't support eth_sign (it can sign a transaction blindly); the site should use "
       "personal_sign."},
      {"", fresh, "eth_signTypedData_v3", JSON::array(),
       "error 4200 Brisel doesn't support eth_signTypedData_v3; the site should use eth_signTypedData_v4."},
      {"switch",
       fresh,
       "wallet_switchEthereumChain",
       JSON::parse(R"([{"chainId":"0x2105"}])"),
       "result null",
       {{"https://fresh.example", "chainChanged", "0x2105"}},
       {"fresh.example switched to Base"}},
      {"", fresh, "eth_chainId", JSON::array(), R"(result "0x2105")"},
      {"", fresh, "net_version", JSON::array(), R"(result "8453")"},
      {"the same chain again", fresh, "wallet_switchEthereumChain", JSON::parse(R"([{"chainId":"0x2105"}])"),
       "result null"},
      {"params as one object, no 0x",
       fresh,
       "wallet_switchEthereumChain",
       JSON::parse(R"({"chainId":"1"})"),
       "result null",
       {{"https://fresh.example", "chainChanged", "0x1"}},
       {"fresh.example switched to Ethereum"}},
      {"a number is not a chain id", fresh, "wallet_switchEthereumChain",
       JSON::parse(R"([{"chainId":8453}])"), "error -32602 Expected [{ chainId }]"},
      {"", fresh, "wallet_switchEthereumChain", JSON::array(), "error -32602 Expected [{ chainId }]"},
      {"", fresh, "wallet_switchEthereumChain", JSON(nullptr), "error -32602 Expected [{ chainId }]"},
      {"", fresh, "wallet_switchEthereumChain", JSON::parse("[{}]"), "error -32602 Expected [{ chainId }]"},
      {"", fresh, "wallet_switchEthereumChain", JSON::parse(R"([{"chainId":"0x10000000000000000"}])"),
       "error -32602 Expected [{ chainId }]"},
      {"not in the table", fresh, "wallet_addEthereumChain",
       JSON::parse(R"([{"chainId":"0xf423f","chainName":"Mine","rpcUrls":["https://rpc.example"]}])"),
       "error 4902 Brisel doesn't support chain 999999 yet."},
      {"no chain has id 0", fresh, "wallet_switchEthereumChain", JSON::parse(R"([{"chainId":"0x0"}])"),
       "error 4902 Brisel doesn't support chain 0 yet."},
      {"a Solana method outside the table", fresh, "sol_getBalance", JSON::array(),
       "error 4200 Brisel doesn't support sol_getBalance."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method + " " + row.params.dump() + " from " + row.origin.description() + " " + row.note);
    // Cleared for each row, so an event is charged to the call that caused it.
    events.clear();
    presenter->notices.clear();
    EXPECT_EQ(describe(call(row.method, row.params, row.origin)), row.answer);
    EXPECT_EQ(events, row.events);
    EXPECT_EQ(presenter->notices, row.notices);
  }
  // Chains chosen by a site that is not connected are not remembered; nothing was shown.
  EXPECT_FALSE(sites->site(fresh));
  EXPECT_TRUE(presenter->shown.empty());
  // A switch of a connected site is remembered with it.
  EXPECT_EQ(describe(call("wallet_switchEthereumChain", JSON::parse(R"([{"chainId":"0x89"}])"), linked)),
            "result null");
  // 0x89 is 8 x 16 + 9 = 137. With a connected site the choice goes into the stored list and so
  // outlives this router.
  EXPECT_EQ(sites->site(linked)->chainID, 137u);
}

TEST_F(DappRouter, ReadOnlyMethodsGoToTheSitesChainAndComeBackUnchanged) {
  // Held for the whole test. The balance and the latest block are each read twice, once directly
  // and once through the router, and a block mined between the two reads would make them differ.
  test::NodeLock lock(test::nodeURL());
  ASSERT_TRUE(lock.held());
  EVMClient node(test::nodeURL(), test::testTransport());
  // The value is 10 to the power of 18 wei, one ether, so the balance is not zero and a made-up
  // default answer can't pass.
  test::sendFromNodeAccount(
      node, {{"from", test::kFunder}, {"to", wallet.evmAddress}, {"value", "0xde0b6b3a7640000"}});
  const JSON direct = node.rpc().call("eth_getBalance", {wallet.evmAddress, "latest"});
  EXPECT_EQ(
      describe(call("eth_getBalance", JSON::array({wallet.evmAddress, "latest"}), site("dapp.example"))),
      "result " + direct.dump());
  const JSON block = node.rpc().call("eth_getBlockByNumber", {"latest", false});
  EXPECT_EQ(describe(call("eth_getBlockByNumber", JSON::array({"latest", false}), site("dapp.example"))),
            "result " + block.dump());

  // A node's error reaches the page with the node's own code and message.
  std::optional<WalletError> nodeError;
  // The same bad call goes straight to the node first, so the expected code and message are the
  // node's own and aren't fixed here.
  try {
    node.rpc().call("eth_getBalance", {"0xnot-an-address", "latest"});
  } catch (const WalletError& e) {
    nodeError = e;
  }
  ASSERT_TRUE(nodeError);
  ASSERT_EQ(nodeError->kind(), WalletError::Kind::rpc);
  const DappAnswer refused =
      call("eth_getBalance", JSON::array({"0xnot-an-address", "latest"}), site("dapp.example"));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code(), nodeError->code());
  // -32603 is the router's code for failures that carry no code of their own. If the node used it
  // too, the equality above couldn't tell a forwarded code from that fallback.
  EXPECT_NE(refused.error->code(), -32603);
  EXPECT_EQ(refused.error->message(), nodeError->payload());

  // A router that goes while its read is on the way answers nothing, and nothing breaks.
  auto late = start("eth_blockNumber", JSON::array(), site("dapp.example"));
  // The read may still be running on a worker at this point. Its late result must find the router
  // gone and do nothing, so the slot stays empty.
  provider.reset();
  executor.drain();
  EXPECT_FALSE(late->has_value());
}

TEST_F(DappRouter, AForwardedAnswerPassesTheWalletsAnswerReader) {
  // A node whose answer nests past the reader's cap: the page gets an error, not the answer.
  test::FakeNode node;
  // Derived from the reader's own limit, so the answer stays too deep when that limit is changed.
  const std::size_t depth = JSONRPCClient::kMaxAnswerDepth + 8;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  // The reply is a well-formed JSON-RPC answer with status 200, so its nesting is the one reason
  // to refuse it.
  node.respondWith([&](const JSON&) {
    return test::ScriptedAnswer{200, R"({"jsonrpc":"2.0","id":1,"result":)" + deep + "}", {}};
  });
  // The fixture's service is bound to the real node, so the scripted one needs a service of its
  // own. Vault, settings and site list are shared, and the router gets no presenter because a
  // plain read shows nothing.
  WalletService other(executor, vault, std::make_shared<AddressBook>(defaults),
                      std::make_shared<SpendLimit>(defaults), std::make_shared<SendLog>(defaults), defaults,
                      std::make_shared<ToLocalNode>(node.url()));
  DappProvider router(executor, other, *sites);
  std::optional<DappAnswer> answer;
  router.handle("eth_call", JSON::array({JSON::object(), "latest"}), site("a.example"),
                [&](DappAnswer a) { answer = std::move(a); });
  // The callback writes to a local variable, so the test has to wait for it before leaving.
  drainUntil([&] { return answer.has_value(); });
  ASSERT_TRUE(answer->error);
  // The refusal came from the wallet's reader and not from the node, so there is no node code to
  // pass on and the general one is used.
  EXPECT_EQ(answer->error->code(), -32603);
  EXPECT_FALSE(answer->result);
}

TEST(DappAnswers, ErrorsMapToThePagesCodes) {
  struct Case {
    std::exception_ptr error;
    DappRPCError answer;
  };
  // The error's type decides. A DappRPCError passes unchanged, a cancelled wallet action becomes
  // 4001, and an rpc error keeps the node's code, positive or negative. Other errors become -32603
  // but keep their own text.
  const std::vector<Case> cases{
      {std::make_exception_ptr(DappRPCError(4902, "chain")), DappRPCError(4902, "chain")},
      {std::make_exception_ptr(WalletError::cancelled()), DappRPCError(4001, "User rejected the request.")},
      {std::make_exception_ptr(WalletError::rpc(-32000, "execution reverted")),
       DappRPCError(-32000, "execution reverted")},
      {std::make_exception_ptr(WalletError::rpc(3, "reverted: no")), DappRPCError(3, "reverted: no")},
      {std::make_exception_ptr(WalletError::blocked("Not today.")), DappRPCError(-32603, "Not today.")},
      {std::make_exception_ptr(std::runtime_error("disk")), DappRPCError(-32603, "disk")},
  };
  for (const auto& c : cases) EXPECT_EQ(DappProvider::answerFor(c.error), c.answer);

  // Reply texts: codes are integers; an answer that cannot be written is the one fixed text.
  EXPECT_EQ(dapp_message::encode(DappAnswer::failure(DappRPCError::rejected())),
            R"({"error":{"code":4001,"message":"User rejected the request."}})");
  EXPECT_EQ(dapp_message::encode(DappAnswer::failure(DappRPCError(-32002, "w"))),
            R"({"error":{"code":-32002,"message":"w"}})");
  EXPECT_EQ(dapp_message::encode(DappAnswer::success(JSON::array({"0xab"}))), R"({"result":["0xab"]})");
  EXPECT_EQ(dapp_message::encode(DappAnswer::success(JSON(nullptr))), R"({"result":null})");
  // The single byte 0xff is not UTF-8, and the JSON library can't write it as a string. The page
  // still gets a readable reply, with an error in place of the result.
  EXPECT_EQ(dapp_message::encode(DappAnswer::success(JSON(std::string("\xff")))),
            R"({"error":{"code":-32603,"message":"encoding"}})");

  // Parameters: bounded before they are read; text that is not JSON is no parameters.
  EXPECT_EQ(dapp_message::readParams(std::string_view(R"([{"chainId":"0x1"}])")),
            JSON::parse(R"([{"chainId":"0x1"}])"));
  // Absent and malformed parameters both read as an empty list, so the method itself decides
  // whether it can do without them. Oversized ones throw instead.
  EXPECT_EQ(dapp_message::readParams(std::nullopt), JSON::array());
  EXPECT_EQ(dapp_message::readParams(std::string_view("{nope")), JSON::array());
  // One level past the limit and otherwise valid JSON, so depth is what gets it refused. The text
  // after it sits exactly on the limit and must be accepted.
  const std::string deep =
      std::string(dapp_message::maxParamsDepth + 1, '[') + std::string(dapp_message::maxParamsDepth + 1, ']');
  const std::string fits =
      std::string(dapp_message::maxParamsDepth, '[') + std::string(dapp_message::maxParamsDepth, ']');
  EXPECT_NO_THROW(dapp_message::readParams(std::string_view(fits)));
  // The letters alone fill the byte limit. The brackets and quotes add 4 more, so the text is over
  // it while nested just one level deep.
  const std::string large = "[\"" + std::string(dapp_message::maxParamsBytes, 'a') + "\"]";
  for (const std::string* text : {&deep, &large}) {
    try {
      dapp_message::readParams(std::string_view(*text));
      // Reached only when nothing was thrown. Without it, a reader that accepted the text would
      // let the test pass.
      ADD_FAILURE() << "accepted";
    } catch (const DappRPCError& e) {
      EXPECT_EQ(e, DappRPCError::params(dapp_message::tooLargeText));
    }
  }
}

TEST_F(DappRouter, QueueAdmitsThreePerSiteAndServesOneAtATimeInOrder) {
  const DappOrigin a = site("a.example");
  const DappOrigin b = site("b.example");
  std::vector<std::shared_ptr<std::optional<WalletService::Outcome<std::string>>>> asks;
  // The four requests come from one site before anything is drained, so the limit is tested
  // against requests that are still open.
  for (int i = 0; i < 4; ++i)
    asks.push_back(ask(approval("a" + std::to_string(i), [i] { return "ok" + std::to_string(i); }), a));
  auto fromB = ask(approval("b0", [] { return std::string("okB"); }), b);
  executor.drain();

  // The first is shown, two wait, the fourth is refused at once and not counted.
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(presenter->shown[0].approval.title, "a0");
  EXPECT_EQ(errorOf(*asks[3]), DappRPCError(-32002, "Requests are already waiting for the user."));
  // The one on screen counts towards the site's three places. queued leaves it out: two from the
  // first site and one from the second make 3.
  EXPECT_EQ(provider->waiting(a), 3);
  EXPECT_EQ(provider->waiting(b), 1);
  EXPECT_EQ(provider->queued(), 3u);
  EXPECT_TRUE(provider->busy());

  // Each closes in turn and the next one is shown; the other site's request waits its turn.
  for (int i = 0; i < 3; ++i) {
    // The presenter's list keeps closed reviews, so the index grows from test step to test step.
    // After closing number 0 it holds 2 entries, the old one and the next, hence i + 2.
    EXPECT_EQ(approve(i), std::nullopt);
    ASSERT_TRUE(asks[i]->has_value());
    EXPECT_EQ(*(*asks[i])->value, "ok" + std::to_string(i));
    ASSERT_EQ(presenter->shown.size(), static_cast<std::size_t>(i + 2));
  }
  // The second site asked after the first had filled its places, so its review comes fourth. The
  // order is that of arrival over all sites, without turns per site.
  EXPECT_EQ(presenter->shown[3].approval.title, "b0");
  EXPECT_EQ(provider->waiting(a), 0);
  // On screen but not yet closed, so it has no answer.
  EXPECT_FALSE(fromB->has_value());
  EXPECT_EQ(approve(3), std::nullopt);
  EXPECT_EQ(*(*fromB)->value, "okB");
  expectAtRest(a);

  // Room again for the site.
  auto again = ask(approval("a4", [] { return std::string("ok4"); }), a);
  executor.drain();
  EXPECT_EQ(presenter->shown.size(), 5u);
  // Index 4 is the fifth review shown. The refused request never reached the presenter and takes
  // no index.
  EXPECT_EQ(approve(4), std::nullopt);
  EXPECT_EQ(*(*again)->value, "ok4");
  expectAtRest(a);
}

TEST_F(DappRouter, EveryWayOutOfTheQueueLeavesItInBalance) {
  const DappOrigin a = site("a.example");
  const DappRPCError rejected = DappRPCError::rejected();

  // Declined: the sheet closes without running the operation.
  auto declined = ask(approval("declined", [] { return std::string("x"); }), a);
  executor.drain();
  // Closing without running the operation is how a decline looks to the router.
  close(0);
  EXPECT_EQ(errorOf(*declined), rejected);
  expectAtRest(a);

  // The operation fails: its error stays with the sheet; the page hears 4001.
  auto failing = ask(
      approval("fails", []() -> std::string { throw WalletError::vault("The key could not be opened."); }),
      a);
  executor.drain();
  // The user sees the real reason on the sheet. The page is told just that the request was
  // rejected and learns nothing about the vault.
  EXPECT_EQ(approve(1), "The key could not be opened.");
  EXPECT_EQ(errorOf(*failing), rejected);
  expectAtRest(a);

  // No operation at all.
  auto none = ask(approval("no operation", nullptr), a);
  executor.drain();
  // There is nothing to run, so the sheet reports no error, and with no result to hand over the
  // page gets a rejection.
  EXPECT_EQ(approve(2), std::nullopt);
  EXPECT_EQ(errorOf(*none), rejected);
  expectAtRest(a);

  // Never shown, and dropped by the presenter without a word.
  for (auto mode : {FakePresenter::Mode::closeAtOnce, FakePresenter::Mode::drop}) {
    presenter->mode = mode;
    auto lost = ask(approval("lost", [] { return std::string("x"); }), a);
    executor.drain();
    EXPECT_EQ(errorOf(*lost), rejected);
    expectAtRest(a);
  }

  // The page closes while a request waits: it still takes its turn, is not shown, and ends 4001.
  presenter->mode = FakePresenter::Mode::hold;
  auto shown = ask(approval("shown", [] { return std::string("x"); }), a);
  auto waiting = ask(approval("waits", [] { return std::string("y"); }), a);
  executor.drain();
  // Earlier steps left entries in the list, so the position of the review on screen comes from the
  // size.
  const std::size_t count = presenter->shown.size();
  // Set before the close, because closing hands the next request to the presenter at once, and
  // that one has to meet the closed page.
  presenter->mode = FakePresenter::Mode::closeAtOnce;
  close(count - 1);
  EXPECT_EQ(errorOf(*shown), rejected);
  EXPECT_EQ(errorOf(*waiting), rejected);
  EXPECT_EQ(presenter->shown.size(), count);
  expectAtRest(a);

  // No presenter: 4900, nothing counted or queued.
  presenter.reset();
  auto orphan = ask(approval("orphan", [] { return std::string("x"); }), a);
  // Checked without draining: with no presenter the refusal is given inside ask, before anything
  // is queued.
  EXPECT_EQ(errorOf(*orphan), DappRPCError(4900, "Brisel isn't showing this page."));
  expectAtRest(a);
}

// A presenter may keep the call that closes a review and never make it (the page just goes away).
// Each request, with all that its answer holds (a transaction, a session), goes with the page then:
// the waiting one with the router, the shown one with the presenter that kept its call.
TEST_F(DappRouter, APresenterThatKeepsItsCallbacksLetsTheRequestsGoWithThePage) {
  const DappOrigin a = site("a.example");
  // The numbers don't matter. They are markers whose lifetime shows when the router or the
  // presenter lets go of a callback and all it captured.
  auto shownHeld = std::make_shared<int>(1);
  auto waitingHeld = std::make_shared<int>(2);
  const std::weak_ptr<int> shown = shownHeld;
  const std::weak_ptr<int> waiting = waitingHeld;
  // The marker is moved into the callback, so the test keeps no owner of its own and the weak
  // pointer expires exactly when the callback is destroyed.
  provider->ask(approval("shown", [] { return std::string("x"); }), a,
                [held = std::move(shownHeld)](WalletService::Outcome<std::string>&) {});
  provider->ask(approval("waits", [] { return std::string("y"); }), a,
                [held = std::move(waitingHeld)](WalletService::Outcome<std::string>&) {});
  executor.drain();
  ASSERT_EQ(presenter->shown.size(), 1u);
  ASSERT_TRUE(presenter->shown[0].closed);
  EXPECT_FALSE(shown.expired());  // on screen: it lives as long as its review
  EXPECT_FALSE(waiting.expired());

  provider.reset();
  // A request that was not shown is owned by the router alone, so it ends with it. The shown one
  // is now held by the presenter's copy of the closing call.
  EXPECT_TRUE(waiting.expired());
  EXPECT_FALSE(shown.expired());
  presenter.reset();
  EXPECT_TRUE(shown.expired());
}

TEST_F(DappRouter, AnEvmConnectAsksOnceThenAnswersFromTheStoredSite) {
  const DappOrigin origin = site("app.uniswap.org");
  provider->setKnownHosts({"app.uniswap.org"});
  auto first = start("eth_requestAccounts", JSON::array(), origin);
  executor.drain();
  ASSERT_EQ(presenter->shown.size(), 1u);
  // A reference into the presenter's list. It is good only until another review is presented, as
  // that may move the entries.
  const core::Approval& review = presenter->shown[0].approval;
  const std::string& checksum = wallet.evmAddress;
  EXPECT_EQ(review.kind, "Connect a site");
  EXPECT_EQ(review.title, "Connect to app.uniswap.org");
  EXPECT_EQ(review.success, "Connected to app.uniswap.org");
  // An EVM address has 42 characters with its 0x, so the row shows the first 6 and, from position
  // 38, the last 4.
  EXPECT_EQ(review.lines, (std::vector<std::vector<std::string>>{
                              {"Site", "app.uniswap.org"},
                              {"Wallet", "Main, " + checksum.substr(0, 6) + "\u2026" + checksum.substr(38)},
                              {"Network", "Ethereum"},
                              {"Shares", "This address and its balances"}}));
  EXPECT_EQ(review.checks, (std::vector<std::string>{
                               "Asked by app.uniswap.org, the page itself (HTTPS, not an embedded frame)",
                               "app.uniswap.org is in Brisel's Explore directory",
                               "Connecting can't move funds: every signature asks you again"}));
  EXPECT_TRUE(review.warnings.empty());
  EXPECT_FALSE(review.receipt);
  EXPECT_FALSE(review.live);
  EXPECT_TRUE(events.empty());  // nothing before the approval

  // The operation returns and stores the checksum text; the page gets it in lower case.
  std::optional<std::string> performed;
  {
    auto op = review.perform;
    // The operation runs on its own thread while this one drains the executor, so an operation
    // that waits for a job on the main loop can go on.
    std::thread sheet([&] {
      const std::string text = (*op)();
      // The result is posted back and not assigned here, so performed is read and written on the
      // main thread alone and needs no lock.
      executor.post([&performed, text] { performed = text; });
    });
    while (!performed) {
      executor.waitForJob(std::chrono::seconds(5));
      executor.drain();
    }
    sheet.join();
    // Closed after the result has arrived. Closing earlier would count as a decline.
    close(0);
  }
  EXPECT_EQ(performed, checksum);
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ(describe(**first), "result [\"" + lowerAddress() + "\"]");
  EXPECT_EQ(sites->site(origin)->address, checksum);
  EXPECT_EQ(sites->site(origin)->chainID, 1u);
  EXPECT_EQ(
      events,
      (std::vector<Event>{{"https://app.uniswap.org", "accountsChanged", JSON::array({lowerAddress()})}}));

  // Connected: at once, no review, no event, the last use refreshed.
  events.clear();
  // Time moves on so that a refreshed last use differs from the moment of connecting.
  now = now.adding(60);
  EXPECT_EQ(describe(call("eth_requestAccounts", JSON::array(), origin)),
            "result [\"" + lowerAddress() + "\"]");
  EXPECT_EQ(describe(call("wallet_requestPermissions", JSON::parse(R"([{"eth_accounts":{}}])"), origin)),
            R"(result [{"parentCapability":"eth_accounts"}])");
  // Still the single review from the first connect: both calls were answered from the stored site.
  EXPECT_EQ(presenter->shown.size(), 1u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(sites->site(origin)->lastUsed, now);

  // The next launch answers from the stored site.
  open();
  EXPECT_EQ(describe(call("eth_accounts", JSON::array(), origin)), "result [\"" + lowerAddress() + "\"]");

  // A site whose stored address is not its wallet's is not connected.
  sites->connect(origin, wallet.id, "0x0000000000000000000000000000000000000001", 1);
  EXPECT_EQ(describe(call("eth_accounts", JSON::array(), origin)), "result []");
}

TEST_F(DappRouter, ADeclinedConnectStoresNothingAndSendsNoEvent) {
  // The letters r and n side by side read like an m, which makes this host look like the known
  // moon.fi.
  const DappOrigin origin = site("rnoon.fi");
  provider->setKnownHosts({"moon.fi"});
  auto answer = start("eth_requestAccounts", JSON::array(), origin);
  executor.drain();
  ASSERT_EQ(presenter->shown.size(), 1u);
  // A look-alike host: the review warns and does not claim the directory.
  EXPECT_EQ(presenter->shown[0].approval.warnings,
            (std::vector<std::string>{
                "This looks like moon.fi, but it's rnoon.fi. Check the address before connecting."}));
  // Two checks instead of the three a listed site gets: the line about the directory is left out.
  EXPECT_EQ(presenter->shown[0].approval.checks.size(), 2u);
  close(0);
  ASSERT_TRUE(answer->has_value());
  EXPECT_EQ(describe(**answer), "error 4001 User rejected the request.");
  EXPECT_FALSE(sites->site(origin));
  EXPECT_TRUE(events.empty());
  expectAtRest(origin);
}

TEST_F(DappRouter, ASolanaConnectShowsSolanaAndAnnouncesTheAccount) {
  const DappOrigin origin = site("jup.example");
  std::optional<WalletService::Outcome<SolanaPublicKey>> result;
  provider->connectSolana(origin,
                          [&](WalletService::Outcome<SolanaPublicKey>& outcome) { result = outcome; });
  executor.drain();
  ASSERT_EQ(presenter->shown.size(), 1u);
  const std::string& key = wallet.solanaAddress;
  // A Solana address is shortened to its first 4 and last 4 characters, where an EVM one keeps 6
  // in front for the 0x.
  EXPECT_EQ(presenter->shown[0].approval.lines,
            (std::vector<std::vector<std::string>>{
                {"Site", "jup.example"},
                {"Wallet", "Main, " + key.substr(0, 4) + "\u2026" + key.substr(key.size() - 4)},
                {"Network", "Solana"},
                {"Shares", "This address and its balances"}}));
  EXPECT_EQ(approve(0), std::nullopt);
  ASSERT_TRUE(result && result->value);
  EXPECT_EQ(result->value->description(), key);
  EXPECT_EQ(sites->site(origin)->solana, key);
  // The EVM side stays empty, which is why eth_accounts still answers with no account at the end
  // of this test.
  EXPECT_EQ(sites->site(origin)->address, "");
  const auto bytes = Base58::decode(key);
  ASSERT_TRUE(bytes);
  JSON account = JSON::object();
  account["address"] = key;
  // The event carries the key twice: as Base58 text for display and as Base64 of the decoded
  // bytes, so the expected value is built by decoding the address first.
  account["publicKey"] = platform::base64Encode(*bytes);
  EXPECT_EQ(events, (std::vector<Event>{{"https://jup.example", "solana:accounts", JSON::array({account})}}));
  // Solana-only: still not connected for EVM.
  EXPECT_EQ(describe(call("eth_accounts", JSON::array(), origin)), "result []");
}

TEST_F(DappRouter, WithoutAWalletAConnectSaysSoAndFails) {
  service->deleteWallet(wallet.id);
  EXPECT_EQ(describe(call("eth_requestAccounts", JSON::array(), site("a.example"))),
            "error 4100 No wallet in Brisel yet.");
  std::optional<WalletService::Outcome<SolanaPublicKey>> result;
  provider->connectSolana(site("a.example"),
                          [&](WalletService::Outcome<SolanaPublicKey>& outcome) { result = outcome; });
  // Not drained first: without a wallet the failure is handed over before connectSolana returns,
  // and nothing enters the queue.
  ASSERT_TRUE(result && result->error);
  EXPECT_EQ(DappProvider::answerFor(result->error), DappRPCError(4100, "No wallet in Brisel yet."));
  // One notice for each of the two attempts, EVM and Solana, with the same text.
  EXPECT_EQ(presenter->notices,
            (std::vector<std::string>(2, "Create a wallet in Wallets first, then connect.")));
  EXPECT_TRUE(presenter->shown.empty());
  expectAtRest(site("a.example"));
}

TEST_F(DappRouter, DisconnectingTellsEveryLiveRouterItsPageLostItsAccounts) {
  const DappOrigin origin = site("a.example");
  sites->connect(origin, wallet.id, wallet.evmAddress, 1);
  // A second router over the same site list stands for another open page. It has no presenter,
  // since it has only to hear about the disconnect.
  DappProvider second(executor, *service, *sites);
  std::vector<std::string> secondEvents;
  second.setEmit([&](const DappOrigin& o, const std::string& name, const JSON&) {
    secondEvents.push_back(o.description() + " " + name);
  });

  EXPECT_EQ(describe(call("wallet_revokePermissions", JSON::parse(R"([{"eth_accounts":{}}])"), origin)),
            "result null");
  EXPECT_FALSE(sites->site(origin));
  // The site list announces a disconnect through the executor, so neither router has emitted
  // anything for it until the drain.
  executor.drain();
  // Both account lists are emptied, although the site had only an EVM side. A page is told the
  // same whatever it was connected with.
  EXPECT_EQ(events, (std::vector<Event>{{"https://a.example", "accountsChanged", JSON::array()},
                                        {"https://a.example", "solana:accounts", JSON::array()}}));
  EXPECT_EQ(secondEvents, (std::vector<std::string>{"https://a.example accountsChanged",
                                                    "https://a.example solana:accounts"}));

  // The wallet's removal disconnects its sites, and a notice that names no URL is ignored.
  events.clear();
  sites->connect(site("b.example"), wallet.id, wallet.evmAddress, 1);
  sites->disconnect(wallet.id);
  // The text can't be read as an origin, so there is no page to tell. The list announces it all
  // the same, and the router has to ignore it.
  sites->disconnect("no origin here");
  executor.drain();
  EXPECT_EQ(events, (std::vector<Event>{{"https://b.example", "accountsChanged", JSON::array()},
                                        {"https://b.example", "solana:accounts", JSON::array()}}));
}

TEST_F(DappRouter, HeaderNamesTestnetsAndShowsShortSolanaAddressesWhole) {
  WalletRecord shortKey = wallet;
  // 12 characters are shown whole, and the 13 below are the shortest that get cut, to 4, an
  // ellipsis and 4.
  shortKey.solanaAddress = "ABCDEFGHIJKL";
  const auto solana = provider->header(site("a.example"), shortKey, std::nullopt, Chain::solanaDevnet());
  EXPECT_EQ(solana.lines, (std::vector<std::vector<std::string>>{{"Site", "a.example"},
                                                                 {"Wallet", "Main, ABCDEFGHIJKL"},
                                                                 {"Network", "Solana Devnet (testnet)"}}));
  shortKey.solanaAddress = "ABCDEFGHIJKLM";
  EXPECT_EQ(provider->header(site("a.example"), shortKey, std::nullopt, Chain::solana()).lines[1][1],
            "Main, ABCD\u2026JKLM");
  // Without a wallet the Wallet row is left out instead of being shown empty, so code that reads
  // rows by position has to allow for that.
  const auto none = provider->header(site("192.168.0.1"), std::nullopt, std::nullopt, Chain::sepolia());
  EXPECT_EQ(none.lines, (std::vector<std::vector<std::string>>{{"Site", "192.168.0.1"},
                                                               {"Network", "Ethereum Sepolia (testnet)"}}));
  EXPECT_EQ(none.warnings, (std::vector<std::string>{"This page is a bare IP address, not a named site."}));
}

}  // namespace
}  // namespace brisel::wallet
