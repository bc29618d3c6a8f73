// A page's "eth_sendTransaction" through the request router, end to end on a local chain node that
// stands in for Ethereum (chain id 1; scripts/with-services starts it): the page's transaction read,
// reviewed with its decoded rows, fee, simulation and policy lines, approved with the wallet password,
// signed, checked and broadcast. Test tokens are compiled by the pinned solc; one is placed at the
// address the token table lists for USDC. The signed bytes are read back by ethers.

#include "DappTestSupport.h"

#include "wallet/EvmNodeProxy.h"
#include "wallet/RecordAlongside.h"
#include "wallet/dapps/AbiCalls.h"
#include "wallet/dapps/SiteTokens.h"

#include "platform/Text.h"
#include "support/NodePeer.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/dapps/DappMessage.h"
#include "wallet/dapps/DappProvider.h"

#include <gtest/gtest.h>

#include <thread>

namespace brisel::wallet {
namespace {

using test::FakePresenter;
using test::hasRow;
using test::rowValue;
using test::ToOneEndpoint;

using test::abiStringHex;
using test::abiWordHex;
using test::bytes32Hex;
using test::siteTokenCode;

// The address mainnet lists for USDC. On the local node a test has to put code there itself before
// it can mint or read balances. Because the token table lists it, reviews write plain "USDC" for
// it, while tokens deployed at fresh addresses get "(unverified)" after their symbol.
const EVMAddress kUSDC = *EVMAddress::parse("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");

// An unset variable becomes an empty string, since building a std::string from a null pointer is
// undefined. SetUp turns the empty string into a failure that says how to start the node.
std::string mainnetURL() {
  const char* url = std::getenv("BRISEL_TEST_EVM_MAINNET_RPC");
  return url ? url : "";
}

// Expected rows and warnings shorten addresses with the decoder's own function, so these tests pin
// which address is shown and where, not the shape of the shortened text.
std::string S(const EVMAddress& a) { return DappDecoder::shortAddress(a); }
// One ABI word for an address: 24 zero digits and the 40 of the address make 64 hex digits, or 32
// bytes. It has no "0x", so words can be joined one after another behind a selector.
std::string addressWord(const EVMAddress& a) { return std::string(24, '0') + platform::hexEncode(a.bytes()); }
// Puts "0x" and the selector in front of words that must already be 64 hex digits each; nothing is
// padded or checked here. An approve with two words comes to 2 + 8 + 128 = 138 characters.
std::string calldata(const platform::Bytes& selector, const std::vector<std::string>& words) {
  std::string out = platform::hexEncode0x(selector);
  for (const auto& w : words) out += w;
  return out;
}

// Builds the whole wallet stack for each test around one local node. The service reaches the node
// through `proxy`, which can break or replace answers, while `node()` talks to it directly, so
// setup and on-chain checks are untouched by what the proxy does. A test starts a request, pumps
// the executor until a review or an answer appears, then approves or declines through the
// presenter's stored call. The reviews stay in `presenter->shown`, so callers compare its size
// with a count taken before the request.
class DappTransactions : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    ASSERT_FALSE(mainnetURL().empty())
        << "BRISEL_TEST_EVM_MAINNET_RPC is not set: run the tests under scripts/with-services";
    // Taken before anything touches the chain and kept until the fixture is destroyed, because the
    // tests compare nonces, balances and contract state that another user of the same node could
    // change.
    lock_.emplace(mainnetURL());
    ASSERT_TRUE(lock_->held());
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    // Goes straight to the node, not through the proxy. A check can therefore read the real chain
    // state while the wallet is being given a failure or a made-up answer.
    node_.emplace(mainnetURL(), test::testTransport());
    proxy = std::make_unique<FaultProxy>(mainnetURL());
    auth = std::make_shared<support::ScriptedAuthenticator>();
    // One store under the temporary home backs the spending limit, the address book, the send log,
    // the service and the site permissions. What one of them records during a test is there for
    // the others, and a new test starts with the full $500 and no earlier payees.
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    limit = std::make_shared<SpendLimit>(defaults);
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    // The password has to be queued before the vault asks for it, so this comes ahead of `create`;
    // `approve` does the same before it runs an operation.
    auth->willAnswer(kPassword);
    wallet = vault->create("Main", 12);
    sender = *EVMAddress::parse(wallet.evmAddress);
    // The service's transport is pointed at the proxy's address whatever chain it asks for, so
    // every broadcast it makes can be counted, kept or broken there.
    service = std::make_unique<WalletService>(executor, vault, std::make_shared<AddressBook>(defaults), limit,
                                              std::make_shared<SendLog>(defaults), defaults,
                                              std::make_shared<ToOneEndpoint>(proxy->url()));
    service->setReceiptWait({std::chrono::seconds(30), std::chrono::milliseconds(50)});
    // The permissions get a fixed clock, so what they record about the connection has the same
    // time on every run. The spending tests read the real clock instead.
    sites = std::make_unique<DappPermissions>(defaults, executor, [] { return platform::Date{800'000'000}; });
    // Connects the test's origin to this wallet on chain 1. Without it a request is answered with
    // 4100 before its transaction is looked at, as the "other.example" case shows.
    sites->connect(origin, wallet.id, wallet.evmAddress, 1);
    provider = std::make_unique<DappProvider>(executor, *service, *sites);
    provider->setPresenter(presenter);
    // ETH is the one priced coin, at $3000, and the dollar figures in the tests follow from it:
    // 0.001 ETH is $3, which leaves $497 of the $500 limit, and 1 ETH is $3000, which is over it.
    // A token such as ODD has no price, so its amount can't be counted.
    provider->setPrices([](std::stop_token) { return DappDecoder::Prices{{"ETH", 3000}}; });
    rows = std::make_unique<test::RecordAlongside>(service->pendingSends());
    // The activity row is written first and the transaction is added to `sent` after it.
    // `this->sent` is needed because the parameter has the same name as the member. `rows` must
    // exist by now, as its hooks are copied in here.
    provider->setSentRecord({[this, ahead = rows->hooks().ahead](const DappSentTransaction& sent) {
                               ahead(sent.hash);
                               this->sent.push_back(sent);
                             },
                             rows->hooks().unsent});
    // Gives the wallet 2 ETH from the node's own account, enough for the small sends and their
    // fees. The test that asks for 5 ETH relies on this figure to run short.
    nodeSend({{"from", kFunder}, {"to", wallet.evmAddress}, {"value", quantityText(UInt128(2) * kEther)}});
  }

  // Wei in one ETH, and also the base units in one token with 18 decimals. In uses such as kEther
  // * 3 / 2 the multiplication comes first, so 1.5 tokens is exact in whole units.
  static constexpr UInt128 kEther = 1000000000000000000ull;
  const EVMClient& node() const { return *node_; }
  std::string nodeSend(const nlohmann::json& tx) { return test::sendFromNodeAccount(node(), tx); }
  // A transaction without "to" creates a contract, and its receipt names the address. The receipt
  // is read once, with no waiting here, so it must exist by the time `nodeSend` returns.
  EVMAddress deploy(const std::string& code) {
    const std::string hash = nodeSend({{"from", kFunder}, {"data", code}, {"gas", "0x400000"}});
    const JSON raw = node().rpc().call("eth_getTransactionReceipt", {hash});
    return *EVMAddress::parse(raw.value("contractAddress", ""));
  }
  // Calls the test token's mint(address,uint256) for the wallet, but from the node's account. The
  // wallet's nonce and ETH don't move, and the proxy sees no broadcast. `amount` is in base units:
  // 100000000 is 100 tokens at 6 decimals.
  void mint(const EVMAddress& token, UInt128 amount) {
    nodeSend({{"from", kFunder},
              {"to", token.checksummed()},
              {"data", "0x40c10f19" + addressWord(sender) + abiWordHex(amount)}});
  }
  // Makes a read-only call and takes the answer as one big-endian number. It has to fit 128 bits,
  // so an allowance of 2^255 can't be read back this way, and that row of the approval table makes
  // no on-chain check.
  UInt128 read(const EVMAddress& contract, const std::string& data) {
    const auto bytes = node().call(contract, *platform::hexDecode(data, platform::HexPrefix::optional));
    return *uint128FromBigEndian(bytes);
  }

  // Starts a request; its answer lands in the returned slot.
  std::shared_ptr<std::optional<DappAnswer>> start(const JSON& tx) {
    // The slot is shared with the callback, since the answer can arrive long after this method has
    // returned, on a later turn of the executor.
    auto slot = std::make_shared<std::optional<DappAnswer>>();
    // The parameters are positional, so the transaction is wrapped in an array of one. Tests that
    // need malformed parameters call `handle` themselves.
    provider->handle("eth_sendTransaction", JSON::array({tx}), origin,
                     [slot](DappAnswer answer) { *slot = std::move(answer); });
    return slot;
  }
  // Until the request shows its review (true) or is answered without one (false).
  bool reviewOrAnswer(const std::shared_ptr<std::optional<DappAnswer>>& slot, std::size_t shownBefore) {
    // `shownBefore` must be the number of reviews shown before the request started. Reviews are
    // kept after they close, so with one already shown the caller passes 1 and this waits for a
    // second. The answer is the other way out, which keeps a refused request from waiting for a
    // review that won't come.
    runUntil([&] { return slot->has_value() || presenter->shown.size() > shownBefore; });
    return presenter->shown.size() > shownBefore;
  }
  // Pumps the executor until the slot is filled and returns a copy. The slot keeps its answer, so
  // asking again returns at once.
  DappAnswer answered(const std::shared_ptr<std::optional<DappAnswer>>& slot) {
    runUntil([&] { return slot->has_value(); });
    return **slot;
  }
  // The approval's operation as the sheet runs it (on a worker), then the sheet closes.
  std::optional<std::string> approve(FakePresenter::Shown& shown) {
    // Queued before the operation starts, because the operation asks for the password on the
    // worker thread while this thread is busy running the executor.
    auth->willAnswer(kPassword);
    const auto error = test::performAsTheSheet(shown.approval.perform, executor);
    // The closing call is moved out and run from a local, so it doesn't depend on the stored entry
    // while it runs, and the entry can't be closed a second time. The sheet closes after a failed
    // operation too, and that is when the page's request is settled.
    auto closed = std::move(shown.closed);
    closed();
    return error;
  }
  // Closes the sheet without running the operation, which is how a person says no. The page then
  // gets error 4001 and nothing is signed.
  void decline(FakePresenter::Shown& shown) {
    auto closed = std::move(shown.closed);
    closed();
  }

  // Members are destroyed in reverse order, so this order matters: the provider goes before the
  // permissions and the service it was built from, the service before the proxy it talks to, and
  // the node lock and the temporary home go last.
  brisel::test::TempHome home;
  std::optional<NodeLock> lock_;
  std::optional<EVMClient> node_;
  std::unique_ptr<FaultProxy> proxy;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<SpendLimit> limit;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  EVMAddress sender{EVMAddress::Bytes20{}};
  std::unique_ptr<WalletService> service;
  std::unique_ptr<DappPermissions> sites;
  std::unique_ptr<DappProvider> provider;
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  // Each sent transaction's record beside the book (the app's activity row), and what it was of.
  std::unique_ptr<test::RecordAlongside> rows;
  std::vector<DappSentTransaction> sent;
  // The host is what a person sees: it is the "Site" row, part of the review's kind, and part of
  // the sent record.
  DappOrigin origin{"https", "app.example", std::nullopt};
};

// Flattens an answer into one line so a single comparison covers both code and message. An error
// wins over a result. The result is dumped as JSON, so a transaction hash keeps its quotes: result
// "0x...".
std::string describe(const DappAnswer& answer) {
  if (answer.error) return "error " + std::to_string(answer.error->code()) + " " + answer.error->message();
  return "result " + (answer.result ? answer.result->dump() : "(none)");
}

// Each malformed request must be answered with its own error, without a review or a broadcast.
// Several rows hold two mistakes at once, so the error that comes back also pins which check runs
// first.
TEST_F(DappTransactions, ThePagesTransactionIsReadBeforeAnythingElse) {
  const std::string to = EVMAddress(EVMAddress::Bytes20{1}).checksummed();
  const JSON stranger = EVMAddress(EVMAddress::Bytes20{9}).checksummed();
  struct Row {
    JSON params;
    std::string answer;
  };
  // A foreign "from" beside a bad "to" gives 4100, so the account is checked before the address.
  // Chain ids in text are read as hex even without "0x": "137" becomes 0x137, which is 311, and
  // "1" passes and fails later on "to". A "data" that is text wins over "input", but with a number
  // in "data" the bad "input" is what gets refused. Thirty-three hex digits make 132 bits, too
  // many for a 128-bit value.
  const std::vector<Row> rows{
      {JSON::array(), "error -32602 Expected [transaction]"},
      {JSON::array({"0x1"}), "error -32602 Expected [transaction]"},
      {JSON::array({{{"from", stranger}, {"to", "nonsense"}}}),
       "error 4100 The site asked for an account that isn't connected."},
      {JSON::array({{{"chainId", "0x2105"}, {"to", to}}}),
       "error -32602 The transaction is for chain 8453, but the site is on Ethereum."},
      {JSON::array({{{"chainId", "1"}, {"to", "x"}}}), "error -32602 Bad 'to' address."},  // "1" read as 0x1
      {JSON::array({{{"chainId", "137"}, {"to", to}}}),
       "error -32602 The transaction is for chain 311, but the site is on Ethereum."},
      {JSON::array({{{"chainId", 8453}, {"to", "x"}}}),
       "error -32602 Bad 'to' address."},  // a number: ignored
      {JSON::array({{{"data", "0x6080"}}}),
       "error 4200 Brisel doesn't support deploying contracts from a web page."},
      {JSON::array({{{"to", ""}}}), "error 4200 Brisel doesn't support deploying contracts from a web page."},
      {JSON::array({{{"to", 5}}}), "error 4200 Brisel doesn't support deploying contracts from a web page."},
      {JSON::array({{{"to", to}, {"value", "0xzz"}}}), "error -32602 Bad 'value'."},
      {JSON::array({{{"to", to}, {"value", "0x" + std::string(33, 'f')}}}), "error -32602 Bad 'value'."},
      {JSON::array({{{"to", to}, {"data", "0xzz"}, {"input", "0x00"}}}), "error -32602 Bad 'data'."},
      {JSON::array({{{"to", to}, {"data", 5}, {"input", "0xqq"}}}), "error -32602 Bad 'data'."},
      {JSON::array({{{"to", to}, {"gas", "much"}}}), "error -32602 Bad 'gas'."},
  };
  // Calls `handle` directly because some rows are wrong in the parameter array itself, which
  // `start` would wrap in another array.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.params.dump());
    auto slot = std::make_shared<std::optional<DappAnswer>>();
    provider->handle("eth_sendTransaction", row.params, origin,
                     [slot](DappAnswer a) { *slot = std::move(a); });
    runUntil([&] { return slot->has_value(); });
    EXPECT_EQ(describe(**slot), row.answer);
  }
  // This transaction is well formed, so the unconnected origin is the one reason left to refuse
  // it.
  auto slot = std::make_shared<std::optional<DappAnswer>>();
  provider->handle("eth_sendTransaction", JSON::array({{{"to", to}}}),
                   DappOrigin("https", "other.example", std::nullopt),
                   [slot](DappAnswer a) { *slot = std::move(a); });
  runUntil([&] { return slot->has_value(); });
  EXPECT_EQ(describe(**slot), "error 4100 Connect this site to Brisel first.");
  // Checked once at the end, for all the requests above together: none reached the presenter and
  // none reached the network.
  EXPECT_TRUE(presenter->shown.empty());
  EXPECT_EQ(proxy->forwardedBroadcasts(), 0);
}

// Runs a table of page transactions through review, approval and broadcast, and then has ethers
// decode the raw bytes. The rows share one wallet and one chain and run in order, so a row's
// on-chain check can depend on what earlier rows did.
TEST_F(DappTransactions, ReviewedApprovedSentAndCheckedByEthers) {
  // The listed bytes are the first of the address and the rest are zero, so this is 0x5e17
  // followed by zeros.
  const EVMAddress friendAddress(EVMAddress::Bytes20{0x5e, 0x17});
  const EVMAddress spender(EVMAddress::Bytes20{0x5b, 0xe7});
  // Each token drives the symbol and decimals reader into a different case. ODD is an ordinary
  // token that isn't listed, MKR returns its symbol as bytes32, and a symbol of 65 letters is
  // replaced by the word "token". With 36 decimals amounts are still scaled; with 37 the contract
  // is treated as no token and its amount is shown in raw units.
  const EVMAddress odd = deploy(siteTokenCode(abiStringHex("ODD"), abiWordHex(18)));
  const EVMAddress maker = deploy(siteTokenCode(bytes32Hex("MKR"), abiWordHex(18)));
  const EVMAddress lengthy = deploy(siteTokenCode(abiStringHex(std::string(65, 'L')), abiWordHex(18)));
  const EVMAddress d36 = deploy(siteTokenCode(abiStringHex("D36"), abiWordHex(36)));
  const EVMAddress d37 = deploy(siteTokenCode(abiStringHex("D37"), abiWordHex(37)));
  // The listed USDC address gets the test token's code.
  const EVMAddress usdcCode = deploy(siteTokenCode(abiStringHex("USDC"), abiWordHex(6)));
  // This copies the contract's code, not its storage, so balances at the listed address start with
  // the mint below. The order matters too: a call to an address without code succeeds and does
  // nothing, so an earlier mint would be lost silently.
  node().rpc().call("evm_setAccountCode",
                    {kUSDC.checksummed(), platform::hexEncode0x(node().getCode(usdcCode))});
  mint(kUSDC, 100000000);
  mint(odd, UInt128(10) * kEther);

  const auto approveData = [&](const EVMAddress& s, UInt128 amount) {
    return calldata(DappDecoder::approveSel(), {addressWord(s), abiWordHex(amount)});
  };
  // The approval rows sit on both sides of the line where an amount is called unlimited. 2^127-1
  // is unlimited, while 2^127-2 is still shown as a number, cut rather than rounded to six
  // decimals: ...731.687303715 becomes ...731.687303.
  const UInt128 p127 = UInt128(1) << 127;
  // 2^255 written as a 64-digit word by hand, since it doesn't fit the 128-bit type that
  // `abiWordHex` takes here.
  const std::string w2to255 = "8" + std::string(63, '0');
  const std::string unlimitedODD =
      "Unlimited approval: " + S(spender) +
      " could move all of your ODD (unverified), now and later, until you revoke it. "
      "Approve an exact amount on the site if it offers one.";
  struct Row {
    std::string name;
    JSON tx;
    std::string title;
    std::vector<std::vector<std::string>> rows;
    std::optional<std::string> warning;  // one of the review's warnings
    std::function<void()> onChain;       // checks after it was sent; none: declined
  };
  const std::string fresh = friendAddress.checksummed();
  // The order of the rows carries state. "approve 0" clears the allowance that "increaseAllowance"
  // then builds on, and the undecoded mint adds 7 units to the 1 ODD that the transferFrom row
  // moved to the same address.
  const std::vector<Row> table{
      {"a native send",
       {{"to", fresh}, {"value", "0x38d7ea4c68000"}},
       "Send 0.001 ETH",
       {{"Amount", "0.001 ETH"}, {"To", S(friendAddress)}},
       std::nullopt,
       [&] { EXPECT_EQ(node().balance(friendAddress), UInt128(1000000000000000ull)); }},
      {"one of 0",
       {{"to", fresh}},
       "Send 0 ETH",
       {{"Amount", "0 ETH"}, {"To", S(friendAddress)}},
       std::nullopt,
       [] {}},
      {"approve, limited",
       {{"to", odd.checksummed()}, {"data", approveData(spender, kEther * 3 / 2)}},
       "Approve 1.5 ODD (unverified)",
       {{"Token", "ODD (unverified), " + S(odd)},
        {"Spender", S(spender)},
        {"Allowance", "1.5 ODD (unverified)"}},
       S(spender) + " will be able to move up to 1.5 ODD (unverified) from this wallet without asking again.",
       [&] {
         // 0xdd62ed3e is allowance(owner, spender), so this reads from the token itself what the
         // approved transaction granted.
         EXPECT_EQ(read(odd, "0xdd62ed3e" + addressWord(sender) + addressWord(spender)), kEther * 3 / 2);
       }},
      {"approve 2^127-2",
       {{"to", odd.checksummed()}, {"data", approveData(spender, p127 - 2)}},
       "Approve 170141183460469231731.687303 ODD (unverified)",
       {{"Token", "ODD (unverified), " + S(odd)},
        {"Spender", S(spender)},
        {"Allowance", "170141183460469231731.687303 ODD (unverified)"}},
       std::nullopt,
       [] {}},
      {"approve 2^127-1",
       {{"to", odd.checksummed()}, {"data", approveData(spender, p127 - 1)}},
       "Approve unlimited ODD",
       {{"Token", "ODD (unverified), " + S(odd)}, {"Spender", S(spender)}, {"Allowance", "Unlimited"}},
       unlimitedODD,
       [] {}},
      {"approve 2^255",
       {{"to", odd.checksummed()},
        {"data", calldata(DappDecoder::approveSel(), {addressWord(spender), w2to255})}},
       "Approve unlimited ODD",
       {{"Token", "ODD (unverified), " + S(odd)}, {"Spender", S(spender)}, {"Allowance", "Unlimited"}},
       unlimitedODD,
       [] {}},
      {"approve 0",
       {{"to", odd.checksummed()}, {"data", approveData(spender, 0)}},
       "Remove ODD (unverified) permission",
       {{"Token", "ODD (unverified)"}, {"Revokes", S(spender)}},
       std::nullopt,
       [&] { EXPECT_EQ(read(odd, "0xdd62ed3e" + addressWord(sender) + addressWord(spender)), 0u); }},
      {"increaseAllowance",
       {{"to", odd.checksummed()},
        {"data", calldata(DappDecoder::increaseSel(), {addressWord(spender), abiWordHex(kEther * 5 / 2)})}},
       "Approve 2.5 ODD (unverified)",
       {{"Token", "ODD (unverified), " + S(odd)},
        {"Spender", S(spender)},
        {"Allowance", "2.5 ODD (unverified)"}},
       std::nullopt,
       [&] {
         // The review shows the amount being added, 2.5 ODD. It equals the whole allowance here
         // because the row before set it to 0; after any other approval the total would be larger.
         EXPECT_EQ(read(odd, "0xdd62ed3e" + addressWord(sender) + addressWord(spender)), kEther * 5 / 2);
       }},
      {"a listed stablecoin with value",
       {{"to", kUSDC.checksummed()},
        {"value", "0x38d7ea4c68000"},
        {"data", calldata(DappDecoder::transferSel(), {addressWord(friendAddress), abiWordHex(10000000)})}},
       "Send 10 USDC",
       {{"Pays", "0.001 ETH"}, {"Amount", "10 USDC"}, {"To", S(friendAddress)}},
       std::nullopt,
       [&] { EXPECT_EQ(read(kUSDC, "0x70a08231" + addressWord(friendAddress)), 10000000u); }},
      {"transferFrom out of the wallet",
       {{"to", odd.checksummed()},
        {"data", calldata(DappDecoder::transferFromSel(),
                          {addressWord(sender), addressWord(friendAddress), abiWordHex(kEther)})}},
       "Move 1 ODD (unverified)",
       {{"Amount", "1 ODD (unverified)"}, {"From", S(sender)}, {"To", S(friendAddress)}},
       "No price for this token, so it isn't counted toward your $500 daily limit.",
       [&] { EXPECT_EQ(read(odd, "0x70a08231" + addressWord(friendAddress)), kEther); }},
      {"setApprovalForAll, granted",
       {{"to", odd.checksummed()},
        {"data", calldata(DappDecoder::approvalForAllSel(), {addressWord(spender), abiWordHex(1)})}},
       "Approve all items in a collection",
       {{"Collection", S(odd)}, {"Operator", S(spender)}, {"Access", "Every item, now and later"}},
       S(spender) +
           " could move every item you hold in this collection. Scam sites use this to empty NFT wallets.",
       [&] { EXPECT_EQ(read(odd, "0xe985e9c5" + addressWord(sender) + addressWord(spender)), 1u); }},
      // This contract refuses the flag; an older one grants with it, so it is reviewed as the grant.
      {"setApprovalForAll with flag 2 (the contract refuses it)",
       {{"to", odd.checksummed()},
        {"gas", "0x20000"},
        {"data", calldata(DappDecoder::approvalForAllSel(), {addressWord(spender), abiWordHex(2)})}},
       "Approve all items in a collection",
       {{"Collection", S(odd)}, {"Operator", S(spender)}, {"Access", "Every item, now and later"}},
       "The site sent the permission flag 0x02 instead of 1. Many collections read any value other than 0 "
       "as a grant, so Brisel shows it as one.",
       nullptr},
      {"Permit2 at 2^100-1",
       {{"to", odd.checksummed()},
        {"data",
         calldata(DappDecoder::permit2ApproveSel(), {addressWord(kUSDC), addressWord(spender),
                                                     abiWordHex((UInt128(1) << 100) - 1), abiWordHex(99)})}},
       "Approve 1267650600228229401496703.205375 USDC via Permit2",
       {{"Token", "USDC"}, {"Spender", S(spender)}, {"Allowance", "1267650600228229401496703.205375 USDC"}},
       S(spender) + " will be able to move up to 1267650600228229401496703.205375 USDC through Permit2.",
       [] {}},
      {"Permit2 at 2^100",
       {{"to", odd.checksummed()},
        {"data",
         calldata(DappDecoder::permit2ApproveSel(), {addressWord(kUSDC), addressWord(spender),
                                                     abiWordHex(UInt128(1) << 100), abiWordHex(99)})}},
       "Approve unlimited USDC via Permit2",
       {{"Token", "USDC"}, {"Spender", S(spender)}, {"Allowance", "Unlimited"}},
       "Unlimited Permit2 approval: " + S(spender) +
           " could move all of your USDC until it expires or you revoke it.",
       [] {}},
      {"an undecoded call",
       {{"to", odd.checksummed()}, {"data", "0x40c10f19" + addressWord(friendAddress) + abiWordHex(7)}},
       "Contract call",
       {{"Contract", S(odd)}, {"Function", "0x40c10f19 (not decoded)"}},
       "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
       "this site.",
       [&] { EXPECT_EQ(read(odd, "0x70a08231" + addressWord(friendAddress)), kEther + 7); }},
      {"symbol() as bytes32",
       {{"to", maker.checksummed()}, {"data", approveData(spender, kEther)}},
       "Approve 1 MKR (unverified)",
       {{"Token", "MKR (unverified), " + S(maker)},
        {"Spender", S(spender)},
        {"Allowance", "1 MKR (unverified)"}},
       std::nullopt,
       [] {}},
      {"symbol() too long",
       {{"to", lengthy.checksummed()}, {"data", approveData(spender, kEther)}},
       "Approve 1 token (unverified)",
       {{"Token", "token (unverified), " + S(lengthy)},
        {"Spender", S(spender)},
        {"Allowance", "1 token (unverified)"}},
       std::nullopt,
       [] {}},
      {"decimals 36",
       {{"to", d36.checksummed()},
        {"data", approveData(spender, UInt128(1000000000000000000ull) * 1000000000000000000ull)}},
       "Approve 1 D36 (unverified)",
       {{"Token", "D36 (unverified), " + S(d36)},
        {"Spender", S(spender)},
        {"Allowance", "1 D36 (unverified)"}},
       std::nullopt,
       [] {}},
      {"decimals 37",
       {{"to", d37.checksummed()}, {"data", approveData(spender, 5)}},
       "Approve 5 units",
       {{"Token", S(d37)}, {"Spender", S(spender)}, {"Allowance", "5 units"}},
       S(d37) + " didn't answer like a token contract.",
       [] {}},
  };

  // These two grow together, one entry for each transaction sent, so an index into the broadcasts
  // finds both the hash the page was given and the request it made.
  std::vector<std::string> hashes;
  std::vector<JSON> requests;
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    const std::size_t before = presenter->shown.size();
    auto slot = start(row.tx);
    ASSERT_TRUE(reviewOrAnswer(slot, before))
        << describe(slot->value_or(DappAnswer::failure(DappRPCError(0, "?"))));
    // A reference into the presenter's vector. It holds until the next review is added, and that
    // can't happen before this row is finished.
    FakePresenter::Shown& shown = presenter->shown.back();
    const core::Approval& review = shown.approval;
    EXPECT_EQ(review.kind, "Transaction from app.example");
    EXPECT_EQ(review.title, row.title);
    EXPECT_EQ(review.success, "Sent to Ethereum");
    // Four lines frame the decoded rows: three in front, the site first and the network third, and
    // the fee at the end. A native send has 2 rows of its own, so 6 lines, and the slice below
    // takes indexes 3 and 4. Checking the size first keeps that slice inside the vector.
    ASSERT_GE(review.lines.size(), 4u + row.rows.size());
    EXPECT_EQ(review.lines[0], (std::vector<std::string>{"Site", "app.example"}));
    EXPECT_EQ(review.lines[2], (std::vector<std::string>{"Network", "Ethereum"}));
    EXPECT_EQ(std::vector<std::vector<std::string>>(review.lines.begin() + 3, review.lines.end() - 1),
              row.rows);
    EXPECT_EQ(review.lines.back()[0], "Network fee");
    // The fee depends on the node's current gas price, so only the wording around the number is
    // compared.
    EXPECT_TRUE(review.lines.back()[1].starts_with("up to ") && review.lines.back()[1].ends_with(" ETH"));
    EXPECT_NE(std::find(review.checks.begin(), review.checks.end(),
                        "Built transaction matches the site's request, checked again after signing"),
              review.checks.end());
    // Asks that the named warning is present, not that it is the only one. A row without a warning
    // makes no claim that the review had none.
    if (row.warning) {
      EXPECT_NE(std::find(review.warnings.begin(), review.warnings.end(), *row.warning),
                review.warnings.end())
          << testing::PrintToString(review.warnings);
    }
    // A null function marks the row to decline. An empty lambda is different: it still counts as a
    // function, so that row is approved and sent, just without a check of the contract afterwards.
    // In the declined row the contract refuses the call, and the failed simulation has to be the
    // first warning.
    if (!row.onChain) {
      EXPECT_TRUE(review.warnings.at(0).starts_with("Simulation failed: ")) << review.warnings.at(0);
      decline(shown);
      EXPECT_EQ(describe(answered(slot)), "error 4001 User rejected the request.");
      continue;
    }
    EXPECT_NE(std::find(review.checks.begin(), review.checks.end(), "Simulated on Ethereum: it doesn't fail"),
              review.checks.end());
    EXPECT_EQ(approve(shown), std::nullopt);
    const DappAnswer answer = answered(slot);
    ASSERT_TRUE(answer.result) << describe(answer);
    const std::string hash = answer.result->get<std::string>();
    hashes.push_back(hash);
    requests.push_back(row.tx);
    EXPECT_TRUE(node().receipt(hash));
    ASSERT_FALSE(sent.empty());
    // The record must carry the review's title and the hash the page received, so the activity
    // list and the page speak of the same transaction.
    EXPECT_EQ(sent.back(),
              (DappSentTransaction{Chain::ethereum(), hash, row.title, "app.example", wallet.id}));
    row.onChain();
  }
  // Every signed transaction, read back by ethers: its hash is the one answered, its sender the wallet,
  // and it carries exactly what the page asked.
  const auto raws = proxy->broadcasts();
  // The proxy kept only what the wallet broadcast; the setup's deployments and mints went to the
  // node directly. Equal counts therefore also show that the declined row sent nothing.
  ASSERT_EQ(raws.size(), hashes.size());
  const auto peer = brisel::test::runNodePeer("dapp-crosscheck.mjs", {{"raws", raws}});
  for (std::size_t i = 0; i < raws.size(); ++i) {
    SCOPED_TRACE(requests[i].dump());
    const auto& read = peer["raws"][i];
    EXPECT_EQ(read["hash"], hashes[i]);
    EXPECT_EQ(read["from"], wallet.evmAddress);
    EXPECT_EQ(read["chainId"], "1");
    // Compared in lower case because letter case in an address is only a checksum, and the two
    // sides needn't write it alike.
    EXPECT_EQ(platform::asciiLowercased(read["to"].get<std::string>()),
              platform::asciiLowercased(requests[i]["to"].get<std::string>()));
    // A field the page left out is expected as its empty form: "0x" for data and 0 for value.
    // Ethers reports the value in decimal, so the page's 0x38d7ea4c68000 is compared as
    // 1000000000000000.
    EXPECT_EQ(read["data"], requests[i].value("data", "0x"));
    EXPECT_EQ(read["value"], decimalString(*uint128FromQuantity(requests[i].value("value", "0x0"))));
  }
  // One record for each transaction sent, and none for the declined row.
  EXPECT_EQ(sent.size(), hashes.size());
}

// A collection built before Solidity 0.8 reads the approval flag as a whole word: the page's
// setApprovalForAll(operator, 2) grants on chain, and the review says it grants before it is signed.
TEST_F(DappTransactions, AnOddApprovalFlagIsReviewedAsTheGrantTheChainMakes) {
  const EVMAddress collection = deploy("0x" + test::contractCode("OldCollection"));
  const EVMAddress operatorAddress(EVMAddress::Bytes20{0x0b, 0xe7});
  // Asks the collection's isApprovedForAll(owner, operator), which gives 1 for a grant and 0 for
  // none.
  const auto approved = [&] {
    return read(collection, "0xe985e9c5" + addressWord(sender) + addressWord(operatorAddress));
  };
  // The 0 stands between the two grants on purpose: it clears the first, so the last read can't
  // pass on a grant left over from it. 2^100 has its low 64 bits all zero, so code that looked
  // only at the last byte, or cut the word to 64 bits, would take it for a removal.
  for (const UInt128 flag : {UInt128(2), UInt128(0), UInt128(1) << 100}) {
    SCOPED_TRACE(decimalString(flag));
    const std::size_t before = presenter->shown.size();
    auto slot = start({{"to", collection.checksummed()},
                       {"data", calldata(DappDecoder::approvalForAllSel(),
                                         {addressWord(operatorAddress), abiWordHex(flag)})}});
    ASSERT_TRUE(reviewOrAnswer(slot, before));
    const core::Approval& review = presenter->shown.back().approval;
    EXPECT_EQ(review.title, flag ? "Approve all items in a collection" : "Remove collection permission");
    const bool warned = std::any_of(review.warnings.begin(), review.warnings.end(), [](const std::string& w) {
      return w.starts_with("The site sent the permission flag 0x");
    });
    // The extra warning belongs to flags that are neither 0 nor 1. A plain removal must not carry
    // it.
    EXPECT_EQ(warned, flag != 0);
    EXPECT_EQ(approve(presenter->shown.back()), std::nullopt);
    ASSERT_TRUE(answered(slot).result);
    EXPECT_EQ(approved(), flag ? 1u : 0u);
  }
}

// The page's call has a selector the decoder doesn't know, so the review has to learn what moves
// from the simulation's logs. The proxy supplies those logs, which lets the test choose them
// freely: the real call would only mint 7 units to someone else.
TEST_F(DappTransactions, AnUndecodedCallIsReviewedFromItsSimulation) {
  const EVMAddress friendAddress(EVMAddress::Bytes20{0xf1});
  const EVMAddress spender(EVMAddress::Bytes20{0x5b});
  const EVMAddress odd = deploy(siteTokenCode(abiStringHex("ODD"), abiWordHex(18)));
  const JSON call = {{"to", odd.checksummed()},
                     {"data", "0x40c10f19" + addressWord(friendAddress) + abiWordHex(7)}};
  // Events store an indexed address as a full 32-byte word, so it takes the padded form with "0x"
  // in front.
  const auto topic = [](const EVMAddress& a) { return "0x" + addressWord(a); };
  const auto body = [](const JSON& result) {
    return JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}).dump();
  };
  // Two standard ERC-20 events with the wallet as owner. The Transfer carries 3000000 units, which
  // at 6 decimals becomes "You send 3 USDC"; the Approval of ODD becomes the "Lets spend" row.
  const JSON logs = JSON::array({{{"address", kUSDC.checksummed()},
                                  {"topics",
                                   {"0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef",
                                    topic(sender), topic(friendAddress)}},
                                  {"data", "0x" + abiWordHex(3000000)}},
                                 {{"address", odd.checksummed()},
                                  {"topics",
                                   {"0x8c5be1e5ebec7d5bd14f71427d1e84f3dd0314c0f7b2291e5b200ac8c7c3b925",
                                    topic(sender), topic(spender)}},
                                  {"data", "0x" + abiWordHex(1)}}});
  proxy->answer("eth_simulateV1", body(JSON::array({{{"calls", {{{"status", "0x1"}, {"logs", logs}}}}}})));
  auto traced = start(call);
  ASSERT_TRUE(reviewOrAnswer(traced, 0));
  const core::Approval& review = presenter->shown.back().approval;
  // The simulated rows come after the decoder's own two rows and don't replace them, so the person
  // still sees that the function itself is unknown.
  EXPECT_EQ(std::vector<std::vector<std::string>>(review.lines.begin() + 3, review.lines.end() - 1),
            (std::vector<std::vector<std::string>>{{"Contract", S(odd)},
                                                   {"Function", "0x40c10f19 (not decoded)"},
                                                   {"You send", "3 USDC"},
                                                   {"Lets spend", "ODD (unverified), by " + S(spender)}}));
  const auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has(review.checks, "Simulated on Ethereum: balance changes shown"));
  // The outflow found by the simulation counts toward the limit like a decoded one: $500 less 3
  // USDC leaves $497.
  EXPECT_TRUE(has(review.checks, "Within daily limit ($497 left today)"))
      << testing::PrintToString(review.checks);
  EXPECT_TRUE(has(review.warnings,
                  "This call lets another address take your tokens later. Only approve it if you "
                  "trust this site."));
  EXPECT_TRUE(has(review.warnings,
                  "Brisel can't decode this call. What you send and get comes from a simulation on "
                  "Ethereum, and it can change if the chain does before this lands. Only approve it "
                  "if you trust this site."));
  // Declining and then waiting for the answer finishes this request before the next one starts
  // with a different simulated result.
  decline(presenter->shown.back());
  answered(traced);

  // Hostile answers (too many logs, nesting past the reader's cap, a bad amount): no simulation, and
  // the review goes on with the decoder's warning and an outflow that is not known.
  JSON many = JSON::array();
  // The `<=` makes one log more than the limit, the smallest list that must be turned away.
  for (std::size_t i = 0; i <= EVMClient::maxSimulatedLogs; ++i) many.push_back(JSON::object());
  std::string deep = std::string(300, '[') + std::string(300, ']');
  // A copy, so the good logs stay as they were. Only the first amount changes: 62 digits are 31
  // bytes, one short of the full word a Transfer amount needs.
  JSON badAmount = logs;
  badAmount[0]["data"] = "0x" + std::string(62, '1');
  const std::vector<std::string> hostile{
      body(JSON::array({{{"calls", {{{"status", "0x1"}, {"logs", many}}}}}})),
      R"({"jsonrpc":"2.0","id":1,"result":)" + deep + "}",
      body(JSON::array({{{"calls", {{{"status", "0x1"}, {"logs", badAmount}}}}}})),
  };
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(i);
    proxy->answer("eth_simulateV1", hostile[i]);
    auto slot = start(call);
    // One review was already shown for the good simulation, so the first pass waits for a second
    // one, the next for a third, and so on.
    ASSERT_TRUE(reviewOrAnswer(slot, i + 1));
    const core::Approval& shown = presenter->shown.back().approval;
    EXPECT_FALSE(has(shown.checks, "Simulated on Ethereum: balance changes shown"));
    EXPECT_TRUE(has(shown.warnings,
                    "Brisel can't decode this call, so it can't tell which tokens it moves. Only "
                    "approve it if you trust this site."));
    EXPECT_TRUE(
        has(shown.warnings, "No price for this token, so it isn't counted toward your $500 daily limit."))
        << testing::PrintToString(shown.warnings);
    decline(presenter->shown.back());
    answered(slot);
  }
}

// A batch a page sends as one transaction, paying several addresses: every payee meets the check a
// single one would, and the daily limit judges what they get together. The listed USDT address gets
// OpenZeppelin's ERC-20 with its multicall.
TEST_F(DappTransactions, EveryPayeeOfABatchMeetsTheSpendingPolicy) {
  const EVMAddress usdt = *EVMAddress::parse("0xdAC17F958D2ee523a2206206994597C13D831ec7");
  const EVMAddress usdtCode = deploy("0x" + test::contractCode("SiteCoin"));
  node().rpc().call("evm_setAccountCode",
                    {usdt.checksummed(), platform::hexEncode0x(node().getCode(usdtCode))});
  mint(usdt, 1000000000);                                                 // 1,000 USDT
  const EVMAddress coin = deploy("0x" + test::contractCode("SiteCoin"));  // COIN: listed nowhere, no price
  mint(coin, 10 * kEther);
  const EVMAddress a(EVMAddress::Bytes20{0xa1, 0x0a}), b(EVMAddress::Bytes20{0xb2, 0x0b});
  const EVMAddress c(EVMAddress::Bytes20{0xc3, 0x0c}), d(EVMAddress::Bytes20{0xd4, 0x0d});
  // Makes `c` a known payee through the address book alone. No transaction is sent and no dollars
  // are counted, so the limit figures below aren't affected by it.
  service->addressBook()->recordPayment(c.checksummed(), ChainKind::evm, std::nullopt, platform::Date::now());

  // The "0x" is cut off because each transfer is packed inside the multicall, where the bytes have
  // to follow on directly.
  const auto pay = [](const EVMAddress& to, UInt128 units) {
    return calldata(DappDecoder::transferSel(), {addressWord(to), abiWordHex(units)}).substr(2);
  };
  const auto first = [](const EVMAddress& to) {
    return "First payment to " + S(to) + ". Check it character by character.";
  };
  const auto balanceOf = [&](const EVMAddress& token, const EVMAddress& who) {
    return read(token, "0x70a08231" + addressWord(who));
  };
  // One USDT in base units, and the policy counts it as one dollar, so the amounts in the table
  // read as dollars.
  constexpr UInt128 kDollar = 1000000;  // of USDT
  struct Row {
    std::string name;
    EVMAddress token;
    std::vector<std::string> calls;
    std::optional<std::string> blocked;  // the page's answer when the policy refuses it
    std::vector<std::string> checks;     // among the review's
    std::vector<std::string> warnings;   // among the review's, each once
    std::vector<std::string> unwarned;
    std::vector<std::pair<EVMAddress, UInt128>> balances;  // of `token` once sent; none: declined
  };
  // The rows run in order and share the daily limit. The refused $600 uses none of it; then $30,
  // $3 and $2 leave 470, 467 and 465. `d` gets 2 and then 1 + 1, so its balance ends at 4. `d` is
  // still a first payment in the fourth row: having been paid by the batch before did not make it
  // a known payee.
  const std::vector<Row> rows{
      {"the sum over the daily limit is refused, though each part fits",
       usdt,
       {pay(a, 300 * kDollar), pay(b, 300 * kDollar)},
       "error 4001 Blocked by Brisel's spending policy: Over your daily limit: $500 of $500 left today.",
       {},
       {},
       {},
       {}},
      {"two new payees: each is a first payment",
       usdt,
       {pay(a, 10 * kDollar), pay(b, 20 * kDollar)},
       std::nullopt,
       {"Within daily limit ($470 left today)"},
       {first(a), first(b)},
       {},
       {{a, 10 * kDollar}, {b, 20 * kDollar}}},
      {"one paid before and a new one after it",
       usdt,
       {pay(c, 1 * kDollar), pay(d, 2 * kDollar)},
       std::nullopt,
       {"Within daily limit ($467 left today)", "Paid " + S(c) + " 1 time before"},
       {first(d)},
       {first(c)},
       {{c, 1 * kDollar}, {d, 2 * kDollar}}},
      {"one payee twice is one payee, paid both amounts",
       usdt,
       {pay(d, 1 * kDollar), pay(d, 1 * kDollar)},
       std::nullopt,
       {"Within daily limit ($465 left today)"},
       {first(d)},
       {},
       {{d, 4 * kDollar}}},
      {"a token without a price leaves the total unknown, and every payee is still judged",
       coin,
       {pay(a, kEther), pay(b, kEther)},
       std::nullopt,
       {},
       {"No price for this token, so it isn't counted toward your $500 daily limit.", first(a), first(b)},
       {},
       {}},
  };
  // Counts the reviews so far. The refused row shows none and leaves it alone, so the next row
  // waits for the right one.
  std::size_t shown = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto slot = start(
        {{"to", row.token.checksummed()}, {"data", platform::hexEncode0x(test::abi::multicall(row.calls))}});
    if (row.blocked) {
      EXPECT_FALSE(reviewOrAnswer(slot, shown));
      EXPECT_EQ(describe(**slot), *row.blocked);
      continue;
    }
    ASSERT_TRUE(reviewOrAnswer(slot, shown)) << describe(**slot);
    ++shown;
    FakePresenter::Shown& review = presenter->shown.back();
    EXPECT_EQ(review.approval.title, "2 calls in one transaction");
    const auto& checks = review.approval.checks;
    const auto& warnings = review.approval.warnings;
    for (const auto& check : row.checks)
      EXPECT_NE(std::find(checks.begin(), checks.end(), check), checks.end())
          << check << testing::PrintToString(checks);
    // Counted rather than just found, because a payee that appears twice in a batch must be warned
    // about once.
    for (const auto& warning : row.warnings)
      EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1)
          << warning << testing::PrintToString(warnings);
    for (const auto& warning : row.unwarned)
      EXPECT_EQ(std::find(warnings.begin(), warnings.end(), warning), warnings.end()) << warning;
    EXPECT_EQ(std::find(checks.begin(), checks.end(), "Pays out to your own address"), checks.end());
    // Without balances to check, the COIN row is declined after its warnings are compared. The
    // refused row has none either, but it has already left the loop above.
    if (row.balances.empty()) {
      decline(review);
      EXPECT_EQ(describe(answered(slot)), "error 4001 User rejected the request.");
      continue;
    }
    EXPECT_EQ(approve(review), std::nullopt);
    ASSERT_TRUE(answered(slot).result);
    // These are whole balances, not the change made by this row, so they include what earlier rows
    // paid.
    for (const auto& [who, units] : row.balances) EXPECT_EQ(balanceOf(row.token, who), units) << S(who);
  }
}

// A fee that can't be computed must end the request with an error, not reach the person as a
// wrapped and much smaller number.
TEST_F(DappTransactions, AFeeTooLargeToWorkOutIsRefusedBeforeAnyReview) {
  // A node whose fees make gas limit x max fee pass 128 bits.
  proxy->answer("eth_feeHistory", R"({"jsonrpc":"2.0","id":1,"result":{"baseFeePerGas":["0x1)" +
                                      std::string(31, '0') + R"("],"reward":[["0x1"]]}})");
  // The base fee is 1 followed by 31 hex zeros, which is 2^124 wei. The smallest transfer needs
  // 21000 gas, more than 2^14, so the product is above 2^138 and can't fit in 128 bits.
  auto slot = start({{"to", EVMAddress(EVMAddress::Bytes20{0xf2}).checksummed()}, {"value", "0x1"}});
  EXPECT_FALSE(reviewOrAnswer(slot, 0));
  EXPECT_EQ(describe(**slot), std::string("error -32602 ") + WalletService::dappFeeTooLargeText);
  EXPECT_TRUE(presenter->shown.empty());
}

// Walks one wallet through a blocked send, a normal review, a send it can't afford, and approvals
// that succeed and fail. The number given to `reviewOrAnswer` rises from 0 to 3 with the reviews
// shown; the blocked send adds none.
TEST_F(DappTransactions, PolicyBlocksAndTheReviewsWarnings) {
  const EVMAddress friendAddress(EVMAddress::Bytes20{0xf0});
  // Over the daily limit: no review, the first block as a notice, the page gets them all.
  auto blocked = start({{"to", friendAddress.checksummed()}, {"value", quantityText(kEther)}});
  // 1 ETH at $3000 is over the $500 limit, so the request is answered without a review. The notice
  // holds the bare reason, while the page's error puts the policy's name in front of it.
  EXPECT_FALSE(reviewOrAnswer(blocked, 0));
  EXPECT_EQ(
      describe(**blocked),
      "error 4001 Blocked by Brisel's spending policy: Over your daily limit: $500 of $500 left today.");
  EXPECT_EQ(presenter->notices, std::vector<std::string>{"Over your daily limit: $500 of $500 left today."});

  // A testnet-free send within the limit shows the policy's passed lines; paying another address
  // leaves out "Pays out to your own address".
  auto small = start({{"to", friendAddress.checksummed()}, {"value", quantityText(kEther / 1000)}});
  ASSERT_TRUE(reviewOrAnswer(small, 0));
  // 0.001 ETH is $3, so $497 is left. The blocked send before it used up nothing.
  const auto& checks = presenter->shown.back().approval.checks;
  EXPECT_NE(std::find(checks.begin(), checks.end(), "Within daily limit ($497 left today)"), checks.end())
      << testing::PrintToString(checks);
  EXPECT_EQ(std::find(checks.begin(), checks.end(), "Pays out to your own address"), checks.end());
  EXPECT_NE(std::find(checks.begin(), checks.end(), "Enough ETH for the network fee"), checks.end());
  decline(presenter->shown.back());
  EXPECT_EQ(describe(answered(small)), "error 4001 User rejected the request.");

  // More than the wallet holds, with the page's gas: both warnings in front, the fee's first.
  limit->setDailyLimitUSD(Decimal(100000));
  // With the limit raised to $100,000, the 5 ETH ($15,000) gets past the policy, so a review
  // appears and can warn about the balance. Under the old limit the request would have ended as a
  // block.
  const EVMAddress refusing = deploy(siteTokenCode(abiStringHex("ST"), abiWordHex(6)));
  auto broke = start({{"to", refusing.checksummed()},
                      {"value", quantityText(kEther * 5)},
                      {"gas", "0x30000"},
                      {"data", "0xdeadbeef"}});
  ASSERT_TRUE(reviewOrAnswer(broke, 1));
  const auto& warnings = presenter->shown.back().approval.warnings;
  ASSERT_GE(warnings.size(), 2u);
  // Both earlier requests in this test were blocked or declined, so the wallet still has the 2 ETH
  // it was given, and the text can be matched up to that figure.
  EXPECT_TRUE(warnings[0].starts_with("Not enough ETH on Ethereum for this and its network fee (have 2"))
      << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("). The network will refuse it."));
  EXPECT_TRUE(warnings[1].starts_with("Simulation failed: ")) << warnings[1];
  EXPECT_TRUE(warnings[1].ends_with(" It will probably fail and still cost a fee."));
  decline(presenter->shown.back());
  answered(broke);

  // Without a sent record the page still gets its hash; a failed send after approval answers 4001.
  provider->setSentRecord({});
  auto quiet = start({{"to", friendAddress.checksummed()}, {"value", "0x1"}});
  ASSERT_TRUE(reviewOrAnswer(quiet, 2));
  EXPECT_EQ(approve(presenter->shown.back()), std::nullopt);
  EXPECT_TRUE(answered(quiet).result);
  // Still empty because the hooks were taken away before this send and the earlier requests in
  // this test sent nothing.
  EXPECT_TRUE(sent.empty());

  auto refused = start({{"to", friendAddress.checksummed()}, {"value", "0x1"}});
  ASSERT_TRUE(reviewOrAnswer(refused, 3));
  // Set only once the review is up, so that its fee, balance and simulation were read normally and
  // the failure hits the approval's own requests. It is cleared again as soon as the operation
  // returns.
  proxy->set(Fault::refused);
  const auto error = approve(presenter->shown.back());
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("insufficient funds for gas * price + value"), std::string::npos) << *error;
  proxy->set(Fault::none);
  // The node's reason goes to the person at the sheet. The page learns only that the request was
  // rejected.
  EXPECT_EQ(describe(answered(refused)), "error 4001 User rejected the request.");
}

// The node took a page's transaction but its answer was lost (a gateway's 502 or 503, or a connection
// cut mid-answer): the dollars its review showed count against the daily limit, its activity row
// stays beside its book entry, the review reads as sent, not failed, and the page is answered with
// the transaction's hash, as it may be on the chain; approving it again is refused before the
// password is asked. One the node refused counts nothing, its row is taken back, and the page hears
// a rejection.
TEST_F(DappTransactions, APagesSpendCountsOnceTheNodeMayHaveItsTransaction) {
  const EVMAddress friendAddress(EVMAddress::Bytes20{0xf1});
  // `taken` says whether the node really has the transaction, whatever answer the wallet got.
  // Every expectation below turns on it, not on the kind of failure.
  struct Case {
    const char* name;
    Fault fault;
    bool taken;
  };
  const Case cases[] = {
      {"the node took it and its answer was lost", Fault::lostAfterTake, true},
      {"the node took it and a gateway answered 503", Fault::unavailableAfterTake, true},
      {"the node took it and the connection was cut", Fault::resetAfterTake, true},
      {"the node refused it", Fault::refused, false},
  };
  std::size_t shown = 0;
  for (const auto& c : cases) {
    // Spending and nonces add up across the cases, three of which spend $3 each, so each case is
    // measured from where it began. The rows are cleared for the same reason.
    const Decimal before = *limit->spentLast24h(platform::Date::now());
    const std::uint64_t nonce = node().nonce(sender);
    rows->clear();
    auto slot = start({{"to", friendAddress.checksummed()}, {"value", quantityText(kEther / 1000)}});
    ASSERT_TRUE(reviewOrAnswer(slot, shown)) << c.name;
    ++shown;
    auto& review = presenter->shown.back();
    proxy->set(c.fault);
    // Runs the operation without `approve`, which would close the sheet at once. The sheet has to
    // stay open so the same approval can be tried a second time before the page is answered.
    auth->willAnswer(kPassword);
    const auto error = test::performAsTheSheet(review.approval.perform, executor);
    // The proxy must work again before the receipt is awaited, since the service looks for it
    // through the proxy.
    proxy->set(Fault::none);
    // The operation throws in every case, even when the node has the transaction; the text is what
    // tells "sent, still confirming" from a real failure.
    ASSERT_TRUE(error) << c.name;
    const Decimal spent = *limit->spentLast24h(platform::Date::now()) - before;
    if (c.taken) {
      EXPECT_TRUE(error->starts_with("Sent, still confirming.")) << *error;
      // 0.001 ETH at $3000 is $3, the amount the review showed.
      EXPECT_EQ(spent, Decimal(3)) << c.name << ": " << spent.text();
      // Read straight from the node: the nonce went up by one, so the transaction was really
      // accepted although the wallet heard an error.
      EXPECT_EQ(node().nonce(sender), nonce + 1) << c.name;
      // Its row stays, under the hash the node has it by; its receipt settles it, row first.
      const auto kept = rows->kept();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(node().receipt(kept[0]));
      EXPECT_TRUE(rows->bookedFirst());
      EXPECT_TRUE(rows->takenBack().empty());
      runUntil([&] { return !rows->outcomes().empty(); });
      EXPECT_EQ(rows->outcomes().front(), (test::RecordAlongside::Outcome{kept[0], true, true}));
      // No password is queued for the second attempt. The number of prompts must stay the same,
      // which shows the used approval is refused before anyone is asked.
      const std::size_t prompts = auth->prompts().size();
      EXPECT_EQ(test::performAsTheSheet(review.approval.perform, executor), WalletService::reviewUsedText);
      EXPECT_EQ(auth->prompts().size(), prompts);
      // The same $3 and the same nonce as before: the second attempt neither counted the spend
      // again nor sent another transaction.
      EXPECT_EQ(*limit->spentLast24h(platform::Date::now()) - before, Decimal(3));
      EXPECT_EQ(node().nonce(sender), nonce + 1) << c.name;
    } else {
      EXPECT_NE(error->find("insufficient funds for gas * price + value"), std::string::npos) << *error;
      EXPECT_EQ(spent, Decimal(0)) << c.name << ": " << spent.text();
      // After a clear refusal nothing is left pending, so the wallet won't wait for a receipt that
      // can't come, and the nonce is free for the next send.
      EXPECT_TRUE(service->pendingSends()->entries().empty()) << c.name;
      EXPECT_EQ(node().nonce(sender), nonce) << c.name;
      EXPECT_TRUE(rows->kept().empty());
      EXPECT_EQ(rows->takenBack().size(), 1u);
    }
    // Copied before the sheet closes, so the page's answer is compared with the hash that was on
    // record while the sheet was still open.
    const std::vector<std::string> kept = rows->kept();
    auto closed = std::move(review.closed);
    closed();
    if (c.taken) {
      ASSERT_EQ(kept.size(), 1u);
      // The page gets a result although the operation threw. Told of a rejection, it might ask for
      // the same payment again while the first is on the chain.
      EXPECT_EQ(describe(answered(slot)), "result \"" + kept[0] + "\"") << c.name;
    } else {
      EXPECT_EQ(describe(answered(slot)), "error 4001 User rejected the request.") << c.name;
    }
  }
}

}  // namespace
}  // namespace brisel::wallet
