// The contract-call executor against the local node (ganache, BRISEL_TEST_EVM_RPC), seen through a
// small JSON-RPC proxy that can answer some requests itself: a fixed fee history, a gas estimate for a
// call that will revert, a failing code look-up. An Aave-style deposit (approve, then supply) and a
// withdrawal go through the executor to a test pool; every check before signing, the funds check at
// its boundary, a revert on chain and a paused miner end in their sentences. Each test holds the node
// for itself (as the other node tests do), so no two tests race on a nonce or on the miner.

#include "LocalEvmNode.h"
#include "RpcTestSupport.h"
#include "ServiceHarness.h"

#include "platform/Hex.h"
#include "platform/Random.h"
#include "support/LocalServer.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "support/wallet/MemoryStore.h"
#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/defi/WalletCalls.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/service/WalletService.h"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Wallets are created under this password, so the scripted authenticator has to give the same one
// at each later signature.
constexpr const char* kPassword = "correct horse";
// The made-up node in the arithmetic test reports 0x539, which is this number: 5 x 256 + 3 x 16 +
// 9 = 1337.
constexpr std::uint64_t kChainId = 1337;
using test::contractCode;
using test::kFunder;
using test::NodeLock;
using test::nodeURL;

// Forwards JSON-RPC to the node, unless `answer` gives a result (or an HTTP failure, or as
// {"rpcError": ...} the node's error) of its own.
// Records every method asked and the node's gas estimates.
class Proxy {
 public:
  using Answer = std::function<std::optional<json>(const json& request)>;

  // The handler captures `this`, so a Proxy must stay at one address while its server runs; the
  // fixture keeps it behind a unique_ptr.
  explicit Proxy(std::string node) : node_(std::move(node)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    });
  }
  std::string url() const { return server_->origin() + "/"; }
  // Replaces the current answer function. An empty one, as in answer({}), turns the proxy back
  // into a plain forwarder.
  void answer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  std::vector<std::string> methods() const {
    std::lock_guard lock(mutex_);
    return methods_;
  }
  std::size_t count(const std::string& method) const {
    // methods() takes the lock and returns a copy. Taking the lock here as well would deadlock,
    // because std::mutex is not recursive.
    const auto all = methods();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), method));
  }
  // Holds estimates that came from the node; one made up by the answer function is not recorded
  // here.
  std::vector<std::uint64_t> estimates() const {
    std::lock_guard lock(mutex_);
    return estimates_;
  }

 private:
  void handle(const httplib::Request& req, httplib::Response& res) {
    const json request = json::parse(req.body);
    const std::string method = request.value("method", "");
    Answer answer;
    {
      std::lock_guard lock(mutex_);
      // Recorded before anything is answered, so count() includes requests that the answer
      // function refuses and that never reach the node.
      methods_.push_back(method);
      // The function is copied under the lock but called after its release, so an answer may take
      // its time or read other objects without blocking the accessors.
      answer = answer_;
    }
    if (answer) {
      if (auto own = answer(request)) {
        // A bare integer is read as an HTTP status, so an answer can't give an integer as its
        // JSON-RPC result. The results used here are hex strings or objects.
        if (own->is_number_integer()) {
          res.status = own->get<int>();  // an HTTP failure
          return;
        }
        if (own->is_object() && own->contains("rpcError")) {  // the node's own refusal
          res.set_content(
              json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"error", (*own)["rpcError"]}}.dump(),
              "application/json");
          return;
        }
        res.set_content(json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", *own}}.dump(),
                        "application/json");
        return;
      }
    }
    httplib::Client node(node_);
    auto forwarded = node.Post("/", req.body, "application/json");
    if (!forwarded) {
      // An unreachable node becomes an HTTP failure, so the client under test gets a reply and
      // doesn't hang.
      res.status = 502;
      return;
    }
    if (method == "eth_estimateGas") {
      const json body = json::parse(forwarded->body);
      // A refused estimate carries an error and no result, and is left out of the list.
      if (body.contains("result")) {
        std::lock_guard lock(mutex_);
        // Base 16 lets stoull accept the leading "0x" of a JSON-RPC quantity.
        estimates_.push_back(std::stoull(body["result"].get<std::string>(), nullptr, 16));
      }
    }
    res.status = forwarded->status;
    res.set_content(forwarded->body, "application/json");
  }

  std::string node_;
  mutable std::mutex mutex_;
  Answer answer_;
  std::vector<std::string> methods_;
  std::vector<std::uint64_t> estimates_;
  // Declared last and therefore destroyed first, while the mutex and the lists its handler uses
  // still exist.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// Builds a wallet service whose chain points at the proxy, while the test's own deployments,
// transfers and reads go straight to the node. The proxy's counts therefore show just what the
// code under test asked for. Each test starts with a new wallet that holds one ether for fees.
class ContractCallsOnNode : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, but TearDown still runs, which is why TearDown
    // checks `node_` before using it.
    ASSERT_FALSE(nodeURL().empty())
        << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
    // Taken before the first request to the node and kept as a member, so it is still held while
    // TearDown restarts the miner.
    lock_.emplace(nodeURL());
    ASSERT_TRUE(lock_->held());
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    node_.emplace(nodeURL(), test::testTransport());
    proxy_ = std::make_unique<Proxy>(nodeURL());
    // The proxy's address becomes the chain's RPC address, so the executor's requests pass through
    // it.
    chain = test::localChain(proxy_->url());

    auth = std::make_shared<support::ScriptedAuthenticator>();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    // Answers are queued before the action that prompts for them. One left over, or one too few,
    // would shift the prompts that follow.
    auth->willAnswer(kPassword);  // the first wallet chooses the wallet password
    wallet = vault->create("Saver", 12);
    service = std::make_unique<WalletService>(
        executor, vault, std::make_shared<AddressBook>(defaults), std::make_shared<SpendLimit>(defaults),
        std::make_shared<SendLog>(defaults), defaults, test::testTransport());
    calls = std::make_unique<WalletCalls>(*service, executor);
    // Half a minute leaves room for a receipt from a running miner; tests that want it to be
    // missing shorten this to one second.
    calls->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    owner = *EVMAddress::parse(wallet.evmAddress);
    // Needed before any call can pass the funds check. It is sent from the node's account, so it
    // adds nothing to the proxy's counts.
    fund(owner, ether(1));
  }

  void TearDown() override {
    // WalletCalls was built on a reference to the service, so it has to go first.
    calls.reset();
    service.reset();
    if (node_) node().rpc().call("miner_start", {});  // a test that paused the miner leaves it running
  }

  // Wei amounts are 128 bits wide because 64 bits end a little above 18 ether.
  static UInt128 ether(int n) { return UInt128(n) * 1000000000000000000ull; }
  const EVMClient& node() const { return *node_; }

  std::string nodeSend(const json& tx) { return test::sendFromNodeAccount(node(), tx); }
  void fund(const EVMAddress& to, UInt128 wei) {
    nodeSend({{"from", kFunder}, {"to", to.checksummed()}, {"value", quantityText(wei)}});
  }
  // `arguments` is ABI-encoded hex without "0x", since it is appended directly to the contract's
  // bytecode.
  EVMAddress deploy(const std::string& name, const std::string& arguments = "") {
    const std::string hash =
        nodeSend({{"from", kFunder}, {"data", "0x" + contractCode(name) + arguments}, {"gas", "0x300000"}});
    // The receipt is read once, with no retry here, so the deployment must already be mined. Tests
    // that stop the miner deploy their contracts first.
    const JSON raw = node().rpc().call("eth_getTransactionReceipt", {hash});
    return *EVMAddress::parse(raw.value("contractAddress", ""));
  }
  // The test token, listed as USDC with six decimals, with `units` of it in the wallet.
  Token deployUSDC(UInt128 units) {
    // The constructor argument is 2^100 as one 32-byte word, encoded without "0x" because it
    // follows the bytecode. kFunder deploys the token and then transfers the wallet's share, so
    // the wallet signs nothing.
    const EVMAddress contract = deploy("TestToken", platform::hexEncode(word256(UInt128(1) << 100)));
    nodeSend({{"from", kFunder},
              {"to", contract.checksummed()},
              {"data", platform::hexEncode0x(ERC20::transfer(owner, units))}});
    return Token{chain.id, "USDC", "USD Coin", contract.checksummed(), 6};
  }
  UInt128 tokenBalance(const EVMAddress& token, const EVMAddress& who) {
    return node().tokenBalance(token, who);
  }
  // Twenty random bytes give an address with no code and no balance, even on a node that keeps its
  // state from one test to the next.
  static EVMAddress freshAddress() {
    platform::Bytes bytes(20);
    platform::secureRandomBytes(bytes);
    return EVMAddress(bytes);
  }
  static ContractCall approve(const Token& token, const EVMAddress& spender, UInt128 amount,
                              std::string label) {
    // The call data is a 4-byte selector followed by two 32-byte words, spender then amount: 68
    // bytes in all.
    platform::Bytes data = ERC20::selector("approve(address,uint256)");
    for (const auto& word : {addressWord(spender), word256(amount)})
      data.insert(data.end(), word.begin(), word.end());
    return {*EVMAddress::parse(token.address), data, 0, std::move(label)};
  }

  // Turns the callback style of executeCalls into a plain call: await returns the hashes, or lets
  // the run's error out for failure() to turn into its sentence.
  std::vector<std::string> execute(const std::vector<ContractCall>& list, const platform::Uuid& id,
                                   const Chain& on) {
    return await<std::vector<std::string>>(
        [&](auto done) { calls->executeCalls(id, on, list, {platform::Uuid::random()}, done); });
  }
  std::vector<std::string> execute(const std::vector<ContractCall>& list) {
    return execute(list, wallet.id, chain);
  }

  // Members are destroyed in reverse order, so the temporary home and the node lock outlast the
  // proxy, vault, service and calls declared below them.
  brisel::test::TempHome home;
  std::optional<NodeLock> lock_;
  std::optional<EVMClient> node_;
  std::unique_ptr<Proxy> proxy_;
  Chain chain;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  // EVMAddress is given a value at construction here; the zero bytes are replaced in SetUp once
  // the wallet exists.
  EVMAddress owner{EVMAddress::Bytes20{}};
  std::unique_ptr<WalletService> service;
  std::unique_ptr<WalletCalls> calls;
};

TEST_F(ContractCallsOnNode, AaveDepositAndWithdrawalGoThroughTheExecutor) {
  // With six decimals, 50'000'000 units are 50 USDC.
  const Token usdc = deployUSDC(50'000'000);
  const EVMAddress token = *EVMAddress::parse(usdc.address);
  const EVMAddress pool = deploy("TestPool");

  const UInt128 allowance =
      await<UInt128>([&](auto done) { calls->allowance(chain, token, owner, pool, done); });
  EXPECT_EQ(allowance, 0u);
  // An allowance of 0 doesn't cover 20'000'000 units, so the list has to hold an approval ahead of
  // the supply.
  const auto deposit = AaveV3::supplyCalls(usdc, 20'000'000, owner, pool, allowance);
  ASSERT_EQ(deposit.size(), 2u);

  std::vector<bool> refreshing;
  auto watch = service->refreshing().connect([&](const bool& on) { refreshing.push_back(on); });
  // One answer for each of the two signatures.
  auth->willAnswer(kPassword);
  auth->willAnswer(kPassword);
  const auto hashes = execute(deposit);
  ASSERT_EQ(hashes.size(), 2u);
  // One prompt per call, each showing the call's label.
  const auto prompts = auth->prompts();
  // Only the last two prompts are compared, because creating the wallet had already prompted.
  EXPECT_EQ(std::vector<std::string>(prompts.end() - 2, prompts.end()),
            (std::vector<std::string>{"Allow Aave to use 20 USDC", "Deposit 20 USDC into Aave"}));
  // Each transaction carries the node's estimate plus a fifth.
  const auto estimates = proxy_->estimates();
  ASSERT_EQ(estimates.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const JSON tx = node().rpc().call("eth_getTransactionByHash", {hashes[i]});
    // The fifth is an integer division, rounded down: an estimate of 21000 would give 21000 + 4200
    // = 25200.
    EXPECT_EQ(EVMClient::u64(tx["gas"], "gas"), estimates[i] + estimates[i] / 5);
    EXPECT_EQ(node().receipt(hashes[i])->success, true);
  }
  EXPECT_EQ(proxy_->count("eth_getCode"), 2u);  // the token and the pool, once each
  // 50 USDC less the 20 deposited. The pool's balance below shows the same 20 on the other side.
  EXPECT_EQ(tokenBalance(token, owner), 30'000'000u);
  EXPECT_EQ(tokenBalance(pool, owner), 20'000'000u);  // the pool is its own aToken
  // The approval was for exactly the deposited amount and the supply used it up, so no spending
  // right is left behind.
  EXPECT_EQ(await<UInt128>([&](auto done) { calls->allowance(chain, token, owner, pool, done); }), 0u);
  // The chain's balances were refreshed afterwards, without being waited for.
  executor.drain();
  // The refresh shows up only after the executor has been drained; checking sooner could find the
  // list still empty.
  EXPECT_FALSE(refreshing.empty());
  // The listener writes to a local vector by reference, so it is disconnected before that vector
  // goes out of scope.
  service->refreshing().disconnect(watch);

  const auto reserve = AaveV3::reserve(pool, usdc, node());
  ASSERT_TRUE(reserve);
  EXPECT_EQ(reserve->aToken, pool);
  EXPECT_NEAR(reserve->supplyAPY, 0.05127, 0.00001);

  auth->willAnswer(kPassword);
  // An amount of nullopt asks for the whole balance, as the prompt's "all" shows. A withdrawal is
  // a single call and needs no approval.
  const auto withdrawn = execute({AaveV3::withdrawCall(usdc, std::nullopt, owner, pool)});
  EXPECT_EQ(withdrawn.size(), 1u);
  EXPECT_EQ(auth->prompts().back(), "Withdraw all USDC from Aave");
  EXPECT_EQ(tokenBalance(token, owner), 50'000'000u);
  EXPECT_EQ(tokenBalance(pool, owner), 0u);
}

// Walks the checks with one case per refusal. Most cases differ from a valid run in one respect,
// so the sentence tells which check stopped it.
TEST_F(ContractCallsOnNode, ChecksRefuseBeforeAnythingIsSigned) {
  const Token usdc = deployUSDC(1'000'000);
  const EVMAddress pool = deploy("TestPool");
  const EVMAddress nowhere = freshAddress();
  // Same node and chain id as the test chain; with just the flag changed, the main-network switch
  // is what refuses it.
  Chain mainnet = chain;
  mainnet.isTestnet = false;
  // Claims chain id 1 while the node behind it still reports 1337.
  Chain otherChain = chain;
  otherChain.chainId = 1;
  // This call reverts, so the node won't estimate it. The earlier refusals must come before that
  // estimate is asked for.
  const ContractCall refuse{pool, ERC20::selector("refuse()"), 0, "Deposit 1 USDC into Aave"};

  struct Case {
    std::string name;
    Chain on;
    std::optional<platform::Uuid> walletID;  // none: the test's wallet
    std::vector<ContractCall> calls;
    std::function<void()> before;
    std::string sentence;
  };
  const std::vector<Case> cases{
      {"another chain family", Chain::solana(), {}, {refuse}, {}, "Contract calls are EVM only."},
      {"a main network while they are off",
       mainnet,
       {},
       {refuse},
       [&] { service->setAllowMainnetSends(false); },
       "Mainnet transactions are off in this build."},
      {"a wallet that is gone", chain, platform::Uuid::random(), {refuse}, {}, "That wallet is gone."},
      {"a node on another chain",
       otherChain,
       {},
       {refuse},
       {},
       "Unexpected response: RPC for Local reports chain 1337"},
      {"no code at a target",
       chain,
       {},
       {approve(usdc, pool, 1, "Approve"), ContractCall{nowhere, {1, 2, 3, 4}, 0, "Call"}},
       {},
       "No contract found at " + nowhere.checksummed() + " on Local. Nothing was sent."},
      {"a code look-up that fails",
       chain,
       {},
       {refuse},
       [&] {
         // The integer 500 becomes an HTTP failure in the proxy. Other methods still reach the
         // node, so the chain check passes first.
         proxy_->answer([](const json& r) -> std::optional<json> {
           if (r["method"] == "eth_getCode") return 500;
           return std::nullopt;
         });
       },
       "Simulation failed: Couldn't check the contract at " + pool.checksummed() + " on Local."},
      {"an estimate that fails", chain, {}, {refuse}, {}, "Simulation failed: Deposit 1 USDC into Aave: "},
  };
  // A baseline, since SetUp has already prompted for the new wallet.
  const auto prompts = auth->prompts().size();
  for (const Case& c : cases) {
    // Cases change the switch and the proxy's answers, so both are reset each time. Otherwise the
    // failing code look-up would also stop the next case, before its estimate.
    service->setAllowMainnetSends(true);
    proxy_->answer({});
    if (c.before) c.before();
    const std::string sentence = failure([&] { execute(c.calls, c.walletID.value_or(wallet.id), c.on); });
    // Compared by its beginning, because the estimate's failure ends in text from the node.
    EXPECT_TRUE(sentence.starts_with(c.sentence)) << c.name << ": " << sentence;
  }
  EXPECT_EQ(auth->prompts().size(), prompts);
  // The deployments above went directly to the node, so zero here means that the executor
  // broadcast nothing.
  EXPECT_EQ(proxy_->count("eth_sendRawTransaction"), 0u);
  EXPECT_EQ(proxy_->count("eth_estimateGas"), 1u);  // only the last case got that far

  // An empty list still runs the checks, and sends nothing.
  EXPECT_TRUE(execute({}).empty());
  // The chain id is compared even with no calls to make, so an empty list isn't a way past the
  // checks.
  EXPECT_EQ(failure([&] { execute({}, wallet.id, otherChain); }),
            "Unexpected response: RPC for Local reports chain 1337");
}

TEST_F(ContractCallsOnNode, OnlyPlainContractCallsAreCheckedForCodeAndEachTargetOnce) {
  const Token usdc = deployUSDC(1'000'000);
  const EVMAddress pool = deploy("TestPool");
  const EVMAddress payee = freshAddress(), other = freshAddress();
  const std::vector<ContractCall> list{
      approve(usdc, pool, 1, "First approval"), approve(usdc, pool, 2, "Second approval"),
      ContractCall{payee, {0xde, 0xad}, 1000, "Pay with a note"},  // value and data: not checked
      ContractCall{other, {}, 0, "Touch"},                         // no data: not checked
  };
  // All four calls are signed, including the two whose targets are not checked for code.
  for (std::size_t i = 0; i < list.size(); ++i) auth->willAnswer(kPassword);
  EXPECT_EQ(execute(list).size(), list.size());
  // Both approvals go to the token contract, so one look-up serves them. The two random addresses
  // have no code, and checking them would have stopped the run.
  EXPECT_EQ(proxy_->count("eth_getCode"), 1u);
  EXPECT_EQ(node().balance(payee), 1000u);
  // The second approval replaces the first: the result is 2, not 1 + 2 = 3.
  EXPECT_EQ(await<UInt128>([&](auto done) {
              calls->allowance(chain, *EVMAddress::parse(usdc.address), owner, pool, done);
            }),
            2u);
}

TEST_F(ContractCallsOnNode, FundsCheckAtItsBoundary) {
  // A fixed fee history makes the fee cap known before the run: 2 x 2 gwei + 1 gwei.
  proxy_->answer([](const json& r) -> std::optional<json> {
    // 0x77359400 is 2'000'000'000 wei, the base fee, and 0x3b9aca00 is 1'000'000'000 wei, the tip.
    // Without this history the cap would depend on the node's recent blocks.
    if (r["method"] == "eth_feeHistory") {
      return json{{"oldestBlock", "0x1"},
                  {"baseFeePerGas", json::array({"0x77359400", "0x77359400"})},
                  {"reward", json::array({json::array({"0x3b9aca00"})})}};
    }
    return std::nullopt;
  });
  const UInt128 maxFee = 5'000'000'000;
  const UInt128 value = 1000;
  // 21000 + 4200 = 25200 gas at 5'000'000'000 wei is 126'000'000'000'000 wei; with the 1000 wei
  // sent along, the wallet needs 126'000'000'001'000.
  const UInt128 need = maxFee * 25200 + value;  // 21000 gas plus a fifth
  const ContractCall pay{freshAddress(), {}, value, "Pay"};

  auth->willAnswer(kPassword);
  const WalletRecord exact = vault->create("Exact", 12);
  auth->willAnswer(kPassword);
  const WalletRecord short_ = vault->create("Short", 12);
  // These wallets were created directly in the vault, so the service has to load them before a run
  // can find them by id.
  service->reload();
  fund(*EVMAddress::parse(exact.evmAddress), need);
  // One wei below the need, which makes this wallet the nearest one that must be refused.
  fund(*EVMAddress::parse(short_.evmAddress), need - 1);

  const auto prompts = auth->prompts().size();
  EXPECT_EQ(failure([&] { execute({pay}, short_.id, chain); }),
            "Not enough ETH on Local for the network fee.");
  // The refusal comes before the password is asked for.
  EXPECT_EQ(auth->prompts().size(), prompts);
  auth->willAnswer(kPassword);
  // A balance equal to the need passes, so the comparison must not demand more than the cap allows
  // to be spent.
  EXPECT_EQ(execute({pay}, exact.id, chain).size(), 1u);
  EXPECT_EQ(node().balance(pay.to), value);
}

TEST_F(ContractCallsOnNode, RevertOnChainStopsTheRunAndKeepsTheApproval) {
  const Token usdc = deployUSDC(5'000'000);
  const EVMAddress pool = deploy("TestPool");
  const platform::Bytes refuseSelector = ERC20::selector("refuse()");
  // The node would refuse to estimate a call that reverts; this one is priced anyway, so it reaches
  // the chain and fails there.
  proxy_->answer([&](const json& r) -> std::optional<json> {
    // Matches on the call data, so the approvals still get the node's own estimate. The data of
    // refuse() is its selector alone, as it takes no arguments.
    if (r["method"] == "eth_estimateGas" &&
        r["params"][0].value("data", "") == platform::hexEncode0x(refuseSelector)) {
      // 0x15f90 is 90000 gas.
      return "0x15f90";
    }
    return std::nullopt;
  });
  const std::vector<ContractCall> list{approve(usdc, pool, 5'000'000, "Allow Aave to use 5 USDC"),
                                       ContractCall{pool, refuseSelector, 0, "Deposit 5 USDC into Aave"},
                                       approve(usdc, pool, 7, "Never sent")};
  // Two answers for three calls: the run has to stop before the third one prompts.
  auth->willAnswer(kPassword);
  auth->willAnswer(kPassword);
  const std::string sentence = failure([&] { execute(list); });
  // The hash isn't known beforehand, so the sentence is checked at its beginning and its end.
  EXPECT_TRUE(sentence.starts_with("Deposit 5 USDC into Aave failed on chain (0x")) << sentence;
  EXPECT_TRUE(sentence.ends_with(").")) << sentence;
  EXPECT_EQ(proxy_->count("eth_sendRawTransaction"), 2u);
  // The approval was a transaction of its own and had already been mined, so the later revert
  // doesn't undo it.
  EXPECT_EQ(await<UInt128>([&](auto done) {
              calls->allowance(chain, *EVMAddress::parse(usdc.address), owner, pool, done);
            }),
            5'000'000u);
}

TEST_F(ContractCallsOnNode, APausedMinerLeavesTheCallPending) {
  const Token usdc = deployUSDC(5'000'000);
  const EVMAddress pool = deploy("TestPool");
  // The receipt will never come while the miner stands still, and a shorter wait keeps the test
  // quick.
  calls->setReceiptWait({std::chrono::seconds(1), std::chrono::milliseconds(50)});
  // Stopped only after the deployments, which need mining themselves. TearDown starts the miner
  // again.
  node().rpc().call("miner_stop", {});
  auth->willAnswer(kPassword);
  // Caught by hand because the test needs the error's kind, payload and explorer link, not just
  // its sentence.
  try {
    execute({approve(usdc, pool, 1, "First"), approve(usdc, pool, 2, "Second")});
    FAIL() << "the run did not stop";
  } catch (const WalletError& e) {
    ASSERT_EQ(e.kind(), WalletError::Kind::pending);
    // The payload is the transaction hash, so the link and the sentence can both be checked
    // against it.
    EXPECT_EQ(e.explorer(), "https://explorer.test/tx/" + e.payload());
    EXPECT_TRUE(e.description().starts_with(
        "Sent, still confirming. It may still go through, so don't send it again. Hash: " + e.payload()));
  }
  // Sending the second approval on top of one whose outcome is unknown would break the order of
  // the run.
  EXPECT_EQ(proxy_->count("eth_sendRawTransaction"), 1u);  // the second call was never sent
}

// Each call is on the pending list from before its broadcast (so a process that dies meanwhile leaves
// it to be settled), with what a look-up needs, and off it once its receipt came; one whose receipt
// doesn't come stays until a look-up finds it mined. A refused broadcast takes its record back.
TEST_F(ContractCallsOnNode, EachCallIsOnThePendingListWhileItsOutcomeIsOpen) {
  const Token usdc = deployUSDC(5'000'000);
  const EVMAddress pool = deploy("TestPool");
  std::vector<std::vector<PendingSends::Entry>> atBroadcast;
  bool refuse = false;
  proxy_->answer([&](const json& request) -> std::optional<json> {
    if (request.value("method", "") != "eth_sendRawTransaction") return std::nullopt;
    // Runs inside the broadcast request, before it is forwarded, so it captures the pending list
    // as it stood when the node had not yet seen the transaction.
    atBroadcast.push_back(service->pendingSends()->entries());
    // With the switch on, the proxy gives the node's refusal itself and the transaction never
    // reaches the node.
    if (refuse)
      return json{
          {"rpcError", {{"code", -32000}, {"message", "insufficient funds for gas * price + value"}}}};
    return std::nullopt;
  });
  auth->willAnswer(kPassword);
  auth->willAnswer(kPassword);
  const auto hashes = execute({approve(usdc, pool, 1, "First"), approve(usdc, pool, 2, "Second")});
  ASSERT_EQ(hashes.size(), 2u);
  ASSERT_EQ(atBroadcast.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // One entry, not two, at the second broadcast: the first call left the list when its receipt
    // came.
    ASSERT_EQ(atBroadcast[i].size(), 1u) << "call " << i;
    EXPECT_EQ(atBroadcast[i][0].hash, hashes[i]);
    EXPECT_EQ(atBroadcast[i][0].chainID, chain.id);
    EXPECT_EQ(atBroadcast[i][0].walletID, wallet.id);
    EXPECT_EQ(atBroadcast[i][0].signer, wallet.evmAddress);
    // The wallet is new, so its first two transactions carry the nonces 0 and 1.
    EXPECT_EQ(atBroadcast[i][0].nonce, i);
    EXPECT_EQ(atBroadcast[i][0].recipient, "");  // a contract called is no payee
  }
  EXPECT_TRUE(service->pendingSends()->entries().empty());

  // Turned away unread: nothing went out, and nothing stays on record.
  refuse = true;
  auth->willAnswer(kPassword);
  // The node's own message is passed on inside the sentence.
  EXPECT_EQ(failure([&] { execute({approve(usdc, pool, 3, "Third")}); }),
            "Network error: insufficient funds for gas * price + value");
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  refuse = false;

  // No receipt in time: it stays on record until a look-up finds it mined.
  calls->setReceiptWait({std::chrono::seconds(1), std::chrono::milliseconds(50)});
  node().rpc().call("miner_stop", {});
  auth->willAnswer(kPassword);
  EXPECT_TRUE(
      failure([&] { execute({approve(usdc, pool, 4, "Fourth")}); }).starts_with("Sent, still confirming."));
  // What remains is the fourth call: the first two were settled by their receipts and the third
  // was taken back.
  ASSERT_EQ(service->pendingSends()->entries().size(), 1u);
  node().rpc().call("miner_start", {});
  // Mines a block explicitly, so the look-up below doesn't depend on when the restarted miner gets
  // to it.
  node().rpc().call("evm_mine", {});
  bool settled = false;
  // Settling reports through a callback, so runUntil keeps the executor going until the flag is
  // set.
  service->settlePendingSends(std::vector<Chain>{chain}, [&] { settled = true; });
  runUntil([&] { return settled; });
  EXPECT_TRUE(service->pendingSends()->entries().empty());
}

// What a run tells beside the pending book: each call's own record right before its broadcast
// (taken back when the node refused it), each receipt's verdict to the book's listener, and the
// hand-over only for the last call, once it is on the network; a run that stops earlier never
// hands over.
TEST_F(ContractCallsOnNode, EachCallIsRecordedAndSettledAndOnlyTheLastOneIsHandedOver) {
  const Token usdc = deployUSDC(5'000'000);
  const EVMAddress pool = deploy("TestPool");
  const platform::Bytes refuseSelector = ERC20::selector("refuse()");
  bool refuse = false;
  // Two separate switches: the made-up estimate is always on, while the refused broadcast waits
  // for `refuse`.
  proxy_->answer([&](const json& r) -> std::optional<json> {
    // A call that reverts is priced anyway, so that it reaches the chain and fails there.
    if (r["method"] == "eth_estimateGas" && r["params"][0].value("data", "") == platform::hexEncode0x(refuseSelector))
      return "0x15f90";
    if (refuse && r["method"] == "eth_sendRawTransaction")
      return json{{"rpcError", {{"code", -32000}, {"message", "insufficient funds for gas * price + value"}}}};
    return std::nullopt;
  });
  // Guards the four lists, which the callbacks fill and the test reads; the test takes it in short
  // scopes so that it is free during a run.
  std::mutex lock;
  std::vector<std::string> recorded, takenBack, handed;
  std::vector<std::pair<std::string, bool>> settled;
  calls->setSentRecord({.ahead =
                            [&](const Chain& on, const platform::Uuid& id, const ContractCall& call,
                                const std::string& hash) {
                              std::lock_guard guard(lock);
                              EXPECT_EQ(on.id, chain.id);
                              EXPECT_EQ(id, wallet.id);
                              // The hash goes last, so a record can later be matched to its
                              // verdict with ends_with.
                              recorded.push_back(call.label + " " + hash);
                            },
                        .unsent =
                            [&](const std::string& hash) {
                              std::lock_guard guard(lock);
                              takenBack.push_back(hash);
                            }});
  service->pendingSends()->setSettled([&](const std::string& hash, bool landed) {
    std::lock_guard guard(lock);
    settled.emplace_back(hash, landed);
  });
  // Taken off again before what it fills goes, however the test ends.
  const std::shared_ptr<void> unset(nullptr, [&](void*) { service->pendingSends()->setSettled({}); });
  // The execute helpers pass no hand-over callback and raise a run's error. This one passes it and
  // returns the whole outcome, so a failed run can be examined as well.
  const auto run = [&](const std::vector<ContractCall>& list) {
    std::optional<WalletService::Outcome<std::vector<std::string>>> outcome;
    calls->executeCalls(
        wallet.id, chain, list, {platform::Uuid::random()},
        [&](WalletService::Outcome<std::vector<std::string>>& o) { outcome = o; },
        [&](const std::string& hash) {
          std::lock_guard guard(lock);
          handed.push_back(hash);
        });
    runUntil([&] { return outcome.has_value(); });
    return *outcome;
  };

  auth->willAnswer(kPassword);
  auth->willAnswer(kPassword);
  const auto landed = run({approve(usdc, pool, 1, "First"), approve(usdc, pool, 2, "Second")});
  ASSERT_FALSE(landed.error);
  // Read only after the check that there is no error, since a failed run gives no hashes to rely
  // on.
  const auto& hashes = *landed.value;
  ASSERT_EQ(hashes.size(), 2u);
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(recorded, (std::vector<std::string>{"First " + hashes[0], "Second " + hashes[1]}));
    // The first hash is missing on purpose: more calls were still to come when it went out.
    EXPECT_EQ(handed, std::vector<std::string>{hashes[1]});
    EXPECT_EQ(settled, (std::vector<std::pair<std::string, bool>>{{hashes[0], true}, {hashes[1], true}}));
    // Emptied so that the next run's counts start at zero.
    recorded.clear(), handed.clear(), settled.clear();
  }

  // The second of three reverts: its failure is heard, and the move never reached its last call.
  auth->willAnswer(kPassword);
  // Two answers again, because the third call is never signed.
  auth->willAnswer(kPassword);
  const auto reverted = run({approve(usdc, pool, 3, "Allow"), ContractCall{pool, refuseSelector, 0, "Deposit"},
                             approve(usdc, pool, 7, "Never sent")});
  ASSERT_TRUE(reverted.error);
  {
    std::lock_guard guard(lock);
    // Two of the three calls were recorded, and both got a verdict: the approval landed and the
    // deposit failed.
    ASSERT_EQ(recorded.size(), 2u);
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_TRUE(settled[0].second);
    EXPECT_FALSE(settled[1].second) << "failed on chain";
    EXPECT_TRUE(recorded[1].ends_with(settled[1].first));
    // The run ended before its last call, so the caller isn't told that the whole move is on the
    // network.
    EXPECT_TRUE(handed.empty());
    recorded.clear(), settled.clear();
  }

  // Refused at the broadcast: its record goes back, and nothing is handed over or settled.
  refuse = true;
  auth->willAnswer(kPassword);
  ASSERT_TRUE(run({approve(usdc, pool, 4, "Refused")}).error);
  {
    std::lock_guard guard(lock);
    ASSERT_EQ(recorded.size(), 1u);
    // The record was made just before the broadcast, so a refusal has to withdraw that same hash.
    ASSERT_EQ(takenBack.size(), 1u);
    EXPECT_TRUE(recorded[0].ends_with(takenBack[0]));
    EXPECT_TRUE(handed.empty());
    // A transaction the node refused has no receipt, hence no verdict to report.
    EXPECT_TRUE(settled.empty());
  }
  EXPECT_TRUE(service->pendingSends()->entries().empty());
}

TEST_F(ContractCallsOnNode, ASignatureThatIsNotTheSendersNeverLeaves) {
  // A record whose address is not the one its key signs for: the signed bytes recover to another
  // sender, so the self-check stops the call before the broadcast.
  WalletRecord mismatched = wallet;
  // The vault still signs with the wallet's own key, so the recovered sender is the old address
  // and not this one. kFunder's account holds ether, so the funds check doesn't stop the call
  // sooner.
  mismatched.evmAddress = kFunder;
  // Connected through the proxy, so a broadcast would be counted.
  const EVMClient client(proxy_->url(), test::testTransport());
  auth->willAnswer(kPassword);
  EXPECT_EQ(failure([&] {
              // Called directly, without WalletCalls or its look-up by id, which would have
              // supplied the matching record.
              ContractCalls::execute(chain, mismatched, true, client, *vault,
                                     {ContractCall{freshAddress(), {}, 1, "Pay"}}, {});
            }),
            "Signed transaction failed its self-check. Nothing was sent.");
  // The prompt was shown, which places the refusal after the signature and before the broadcast.
  EXPECT_EQ(auth->prompts().back(), "Pay");
  EXPECT_EQ(proxy_->count("eth_sendRawTransaction"), 0u);
}

TEST_F(ContractCallsOnNode, TwoRunsOfOneWalletGoOutOneAfterTheOther) {
  const Token usdc = deployUSDC(1'000'000);
  const EVMAddress pool = deploy("TestPool");
  for (int i = 0; i < 4; ++i) auth->willAnswer(kPassword);
  // Sized up front: the callbacks write into these slots, and a growing vector could move them.
  std::vector<std::optional<WalletService::Outcome<std::vector<std::string>>>> outcomes(2);
  for (std::size_t i = 0; i < 2; ++i) {
    // Both runs are started before either is waited for, so they would compete for the same nonces
    // if nothing kept them apart.
    calls->executeCalls(
        wallet.id, chain,
        {approve(usdc, pool, 10 + i, "First of run " + std::to_string(i)),
         approve(usdc, pool, 20 + i, "Second of run " + std::to_string(i))},
        {platform::Uuid::random()},
        [&, i](WalletService::Outcome<std::vector<std::string>>& outcome) { outcomes[i] = outcome; });
  }
  // Jobs hand their results back through the executor, so each wait is followed by a drain; the
  // limit turns a stuck run into a failure.
  while (!outcomes[0] || !outcomes[1]) {
    ASSERT_TRUE(executor.waitForJob(std::chrono::seconds(90))) << "the runs never completed";
    executor.drain();
  }
  std::vector<std::uint64_t> nonces;
  for (auto& outcome : outcomes) {
    ASSERT_FALSE(outcome->error);
    for (const std::string& hash : *outcome->value) {
      nonces.push_back(
          EVMClient::u64(node().rpc().call("eth_getTransactionByHash", {hash})["nonce"], "nonce"));
    }
  }
  // Either run may have gone first, so the nonces are sorted before they are compared.
  std::sort(nonces.begin(), nonces.end());
  // Four consecutive numbers with no gap and no repeat; two calls that shared a nonce could not
  // both have been mined.
  EXPECT_EQ(nonces, (std::vector<std::uint64_t>{nonces[0], nonces[0] + 1, nonces[0] + 2, nonces[0] + 3}));
}

TEST(ContractCallsArithmetic, LimitsThatWouldOverflowRefuseInsteadOfWrapping) {
  brisel::test::TempHome home;
  // An in-memory store and a small HTTP server per case are enough here, so this test needs
  // neither the local node nor its lock.
  KeyVault vault(std::make_shared<support::MemoryStore>());
  const WalletRecord wallet = vault.create("Edge", 12);
  struct Case {
    std::string estimate;
    std::string maxFee;  // the fee history's base fee; the cap is twice it plus the tip
    std::string sentence;
  };
  // 0xd555555555555556 is the smallest estimate that overflows: it plus its fifth is exactly 2^64,
  // while one less gives 2^64 - 1 and still fits. In the third case the cap is 2 x (2^127 - 1) + 1
  // = 2^128 - 1, which fits by itself but not once multiplied by the gas limit.
  const std::vector<Case> cases{
      {"0xffffffffffffffff", "0x1", "Simulation failed: Pay: Unexpected response: estimateGas"},
      {"0xd555555555555556", "0x1", "Simulation failed: Pay: Unexpected response: estimateGas"},
      {"0x5208", "0x7fffffffffffffffffffffffffffffff", "Not enough ETH on Local for the network fee."},
      {"0x5208", "0x100000000000000000000000000000", "Not enough ETH on Local for the network fee."},
  };
  for (const Case& c : cases) {
    auto server = brisel::test::LocalServer::plain([&](httplib::Server& s) {
      s.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
        const json request = json::parse(req.body);
        const std::string method = request["method"];
        // Zero serves for whatever the cases don't set, such as the wallet's nonce.
        json result = "0x0";
        // Has to equal kChainId, or the run would stop at the chain check before any arithmetic.
        if (method == "eth_chainId") result = "0x539";
        if (method == "eth_estimateGas") result = c.estimate;
        if (method == "eth_feeHistory") {
          result = {{"baseFeePerGas", json::array({c.maxFee})},
                    {"reward", json::array({json::array({"0x1"})})}};
        }
        // The largest 128-bit balance. A fee that wrapped around would come out small enough for
        // it, so the refusal shows that the overflow itself was noticed.
        if (method == "eth_getBalance") result = "0xffffffffffffffffffffffffffffffff";
        res.set_content(json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump(),
                        "application/json");
      });
    });
    const Chain chain{"local", "Local", ChainKind::evm, kChainId, "ETH", 18, "", server->origin() + "/",
                      "",      true,    std::nullopt};
    const EVMClient client(chain.rpc, test::testTransport());
    EXPECT_EQ(test::ServiceHarness::failure([&] {
                ContractCalls::execute(chain, wallet, true, client, vault,
                                       {ContractCall{EVMAddress(EVMAddress::Bytes20{7}), {}, 1, "Pay"}}, {});
              }),
              c.sentence)
        << c.estimate << " " << c.maxFee;
  }
}

TEST(ContractCallsAllowance, ReadFromTheAnswersLastWord) {
  struct Case {
    std::string answer;
    std::string outcome;
  };
  // 64 hex digits make 32 bytes, one ABI word.
  const std::string ff(64, 'f');
  // A word above 128 bits gives the largest UInt128 instead of an error or its low half, so an
  // unlimited approval still reads as a huge one. Short or empty answers count as their value or
  // as 0; text that isn't hex is an error.
  const std::vector<Case> cases{
      {"0x" + ff, decimalString(~UInt128(0))},
      {"0x" + std::string(62, '0') + "2a", "42"},
      {"0x" + std::string(60, '0'), "0"},  // fewer than 32 bytes
      {"0x", "0"},
      {"0x" + std::string(64, '0') + ff, decimalString(~UInt128(0))},  // 64 bytes: the last 32
      {"0x" + ff + std::string(62, '0') + "07", "7"},
      {"0xzz", "Unexpected response: eth_call"},
  };
  for (const Case& c : cases) {
    auto server = brisel::test::LocalServer::plain([&](httplib::Server& s) {
      // Any request gets the same answer, as the test is about how the result is read and not
      // about the call that was sent.
      s.Post("/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", c.answer}}.dump(), "application/json");
      });
    });
    EVMClient client(server->origin() + "/", test::testTransport());
    // Holds either the decimal amount or the error's sentence, so that one column of the table
    // covers both endings.
    std::string outcome;
    try {
      outcome = decimalString(ContractCalls::allowance(client, EVMAddress(EVMAddress::Bytes20{1}),
                                                       EVMAddress(EVMAddress::Bytes20{2}),
                                                       EVMAddress(EVMAddress::Bytes20{3})));
    } catch (const WalletError& e) {
      outcome = e.description();
    }
    EXPECT_EQ(outcome, c.outcome) << c.answer;
  }
}

}  // namespace
}  // namespace brisel::wallet
