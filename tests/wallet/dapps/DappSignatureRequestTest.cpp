// A page's "personal_sign" and "eth_signTypedData_v4" through the request router: the parameters
// read, the review built from the header and the decoded message or typed data, approved with the
// wallet password and signed by the wallet service. Documents come from the peers that pages use
// (@opensea/seaport-js, @uniswap/permit2-sdk, siwe), and every signature is recovered by ethers and
// by @metamask/eth-sig-util. Token lookups go to a JSON-RPC node on 127.0.0.1 that knows no token.

#include "DappTestSupport.h"

#include "wallet/EvmNodeProxy.h"
#include "wallet/RpcTestSupport.h"

#include "platform/Hex.h"
#include "platform/MainActor.h"
#include "platform/TaskGroup.h"
#include "platform/Text.h"
#include "support/NodePeer.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/dapps/DappMessage.h"
#include "wallet/dapps/DappProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace brisel::wallet {
namespace {

using test::FakePresenter;
using test::hasRow;
using test::rowValue;
using test::ToOneEndpoint;

using Rows = std::vector<std::vector<std::string>>;

// The signature peers' answer for `input`.
JSON peers(const JSON& input) {
  return JSON::parse(
      brisel::test::runNodePeer("dapp-signatures.mjs", nlohmann::json::parse(input.dump())).dump());
}

std::string describe(const DappAnswer& answer) {
  if (answer.error) return "error " + std::to_string(answer.error->code()) + " " + answer.error->message();
  return "result " + (answer.result ? answer.result->dump() : "(none)");
}

const EVMAddress kUSDC = *EVMAddress::parse("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");
const std::string kSpender = "0xbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kNFT = "0x1111111111111111111111111111111111111111";
const std::string kMax256 = "115792089237316195423570985008687907853269984665640564039457584007913129639935";
constexpr const char* kPlainCheck = "A plain message: it can't send a transaction or approve tokens";
constexpr const char* kMainnetOff = "Mainnet transactions are off in this build.";

// The reference document of typed structured data, with its well-known digest.
constexpr const char* kMail = R"({
  "types": {
    "EIP712Domain": [{"name": "name", "type": "string"}, {"name": "version", "type": "string"},
                     {"name": "chainId", "type": "uint256"}, {"name": "verifyingContract", "type": "address"}],
    "Person": [{"name": "name", "type": "string"}, {"name": "wallet", "type": "address"}],
    "Mail": [{"name": "from", "type": "Person"}, {"name": "to", "type": "Person"}, {"name": "contents", "type": "string"}]
  },
  "primaryType": "Mail",
  "domain": {"name": "Ether Mail", "version": "1", "chainId": 1,
             "verifyingContract": "0xCcCCccccCCCCcCCCCCCcCcCccCcCCCcCcccccccC"},
  "message": {"from": {"name": "Cow", "wallet": "0xCD2a3d9F938E13CD947Ec05AbC7FE734Df8DD826"},
              "to": {"name": "Bob", "wallet": "0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB"},
              "contents": "Hello, Bob!"}
})";

JSON permitDocument(const std::string& value, JSON chainId) {
  JSON domain = {{"name", "USD Coin"}, {"version", "2"}, {"verifyingContract", kUSDC.checksummed()}};
  JSON domainType =
      JSON::array({{{"name", "name"}, {"type", "string"}}, {{"name", "version"}, {"type", "string"}}});
  if (!chainId.is_null()) {
    domain["chainId"] = chainId;
    domainType.push_back({{"name", "chainId"}, {"type", "uint256"}});
  }
  domainType.push_back({{"name", "verifyingContract"}, {"type", "address"}});
  return {{"types",
           {{"EIP712Domain", domainType},
            {"Permit", JSON::array({{{"name", "owner"}, {"type", "address"}},
                                    {{"name", "spender"}, {"type", "address"}},
                                    {{"name", "value"}, {"type", "uint256"}},
                                    {{"name", "nonce"}, {"type", "uint256"}},
                                    {{"name", "deadline"}, {"type", "uint256"}}})}}},
          {"primaryType", "Permit"},
          {"domain", domain},
          {"message",
           {{"owner", "0xaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
            {"spender", kSpender},
            {"value", value},
            {"nonce", "0"},
            {"deadline", kMax256}}}};
}

class DappSignatures : public ::testing::Test, protected test::ServiceHarness {
 protected:
  void SetUp() override {
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    node.respondWith([](const JSON&) { return test::FakeNode::error(3, "execution reverted"); });
    auth = std::make_shared<support::ScriptedAuthenticator>();
    defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    auth->willAnswer(kPassword);
    wallet = vault->create("Main", 12);
    lower = platform::asciiLowercased(wallet.evmAddress);
    service = std::make_unique<WalletService>(
        executor, vault, std::make_shared<AddressBook>(defaults), std::make_shared<SpendLimit>(defaults),
        std::make_shared<SendLog>(defaults), defaults, std::make_shared<ToOneEndpoint>(node.url()));
    sites = std::make_unique<DappPermissions>(defaults, executor, [] { return platform::Date{800'000'000}; });
    sites->connect(origin, wallet.id, wallet.evmAddress, 1);
    provider = std::make_unique<DappProvider>(executor, *service, *sites);
    provider->setPresenter(presenter);
  }

  std::shared_ptr<std::optional<DappAnswer>> start(const std::string& method, const JSON& params,
                                                   const DappOrigin& from) {
    auto slot = std::make_shared<std::optional<DappAnswer>>();
    shownBefore = presenter->shown.size();
    provider->handle(method, params, from, [slot](DappAnswer answer) { *slot = std::move(answer); });
    return slot;
  }
  std::shared_ptr<std::optional<DappAnswer>> start(const std::string& method, const JSON& params) {
    return start(method, params, origin);
  }
  // Until the request shows its review (true) or is answered without one (false).
  bool reviewed(const std::shared_ptr<std::optional<DappAnswer>>& slot) {
    runUntil([&] { return slot->has_value() || presenter->shown.size() > shownBefore; });
    return presenter->shown.size() > shownBefore;
  }
  DappAnswer answered(const std::shared_ptr<std::optional<DappAnswer>>& slot) {
    runUntil([&] { return slot->has_value(); });
    return **slot;
  }
  // The approval's operation as the sheet runs it (on a worker), then the sheet closes.
  std::optional<std::string> approve(FakePresenter::Shown& shown) {
    auth->willAnswer(kPassword);
    const auto error = test::performAsTheSheet(shown.approval.perform, executor);
    auto closed = std::move(shown.closed);
    closed();
    return error;
  }
  // Reviews, approves and answers one request: the signature text.
  std::string sign(const std::string& method, const JSON& params) {
    auto slot = start(method, params);
    EXPECT_TRUE(reviewed(slot)) << (slot->has_value() ? describe(**slot) : "");
    if (!slot->has_value() && !presenter->shown.empty()) {
      EXPECT_EQ(approve(presenter->shown.back()), std::nullopt);
    }
    const DappAnswer answer = answered(slot);
    EXPECT_TRUE(answer.result && answer.result->is_string()) << describe(answer);
    return answer.result && answer.result->is_string() ? answer.result->get<std::string>() : "";
  }
  const core::Approval& lastReview() const { return presenter->shown.back().approval; }
  Rows header(const std::string& network = "Ethereum") const {
    const std::string checksum = wallet.evmAddress;
    return {{"Site", "app.example"},
            {"Wallet", "Main, " + checksum.substr(0, 6) + "\u2026" + checksum.substr(checksum.size() - 4)},
            {"Network", network}};
  }

  brisel::test::TempHome home;
  test::FakeNode node;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  std::string lower;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<DappPermissions> sites;
  std::unique_ptr<DappProvider> provider;
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  DappOrigin origin{"https", "app.example", std::nullopt};
  std::size_t shownBefore = 0;
};

TEST_F(DappSignatures, ParametersAreReadBeforeAnyReview) {
  const std::size_t prompts = auth->prompts().size();
  const std::string stranger = EVMAddress(EVMAddress::Bytes20{9}).checksummed();
  JSON badType = permitDocument("1", 1);
  badType["types"]["Permit"][0]["type"] = "uint";
  JSON badValue = permitDocument("1", 1);
  badValue["message"]["value"] = "-1";
  JSON tenOnOne = permitDocument("1", 10);
  JSON hugeChain = permitDocument("1", "0x" + std::string(32, 'f'));
  struct Row {
    std::string method;
    JSON params;
    std::string answer;
  };
  const std::vector<Row> rows{
      {"personal_sign", JSON::array(), "error -32602 Expected [message, address]"},
      {"personal_sign", JSON::array({5, lower}), "error -32602 Expected [message, address]"},
      {"personal_sign", JSON::array({"hello", stranger}),
       "error 4100 The site asked for an account that isn't connected."},
      {"personal_sign", JSON::array({stranger, "hello"}),
       "error 4100 The site asked for an account that isn't connected."},
      {"personal_sign", JSON::array({"hello", "not an address"}),
       "error 4100 The site asked for an account that isn't connected."},
      {"eth_signTypedData_v4", JSON::array({lower}), "error -32602 Expected [address, typedData]"},
      {"eth_signTypedData_v4", JSON::array({stranger, kMail}),
       "error 4100 The site asked for an account that isn't connected."},
      {"eth_signTypedData_v4", JSON::array({lower, "{not json"}),
       "error -32602 Not valid EIP-712 typed data."},
      {"eth_signTypedData_v4", JSON::array({lower, JSON::array({1, 2})}),
       "error -32602 Not valid EIP-712 typed data."},
      {"eth_signTypedData_v4", JSON::array({lower, JSON{{"types", 5}}}),
       "error -32602 Not valid EIP-712 typed data."},
      {"eth_signTypedData_v4", JSON::array({lower, badType}),
       "error -32602 Brisel can't encode this typed data: Unexpected response: Unsupported typed-data type "
       "uint"},
      {"eth_signTypedData_v4", JSON::array({lower, badValue}),
       "error -32602 Brisel can't encode this typed data: Unexpected response: uint256 value is out of "
       "range"},
      {"eth_signTypedData_v4", JSON::array({lower, tenOnOne}),
       "error -32602 The typed data is for chain 10, but the site is on Ethereum (1)."},
      {"eth_signTypedData_v4", JSON::array({lower, hugeChain}),
       "error -32602 The typed data is for chain 340282366920938463463374607431768211455, but the site is on "
       "Ethereum (1)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method + " " + row.params.dump().substr(0, 200));
    EXPECT_EQ(describe(answered(start(row.method, row.params))), row.answer);
  }
  for (const char* method : {"personal_sign", "eth_signTypedData_v4"}) {
    const auto slot =
        start(method, JSON::array({lower, kMail}), DappOrigin("https", "other.example", std::nullopt));
    EXPECT_EQ(describe(answered(slot)), "error 4100 Connect this site to Brisel first.");
  }
  EXPECT_TRUE(presenter->shown.empty());
  EXPECT_EQ(auth->prompts().size(), prompts);
}

TEST_F(DappSignatures, PersonalSignReviewsAndSignsWhatThePageMeant) {
  const std::string other = EVMAddress(EVMAddress::Bytes20{7}).checksummed();
  const std::string hash = "0x" + std::string(64, 'a');
  const std::string zeroWidth = "Pay\u200b me";
  struct Case {
    std::string name;
    JSON params;
    std::string signedHex;  // the bytes the wallet signs
    Rows lines;             // after the header
    std::vector<std::string> warnings;
  };
  const auto hexOf = [](const std::string& text) {
    return platform::hexEncode0x(platform::Bytes(text.begin(), text.end()));
  };
  const std::vector<Case> cases = {
      {"message, then the address",
       JSON::array({"hello", lower}),
       hexOf("hello"),
       {{"Message", "hello"}},
       {}},
      {"only a message", JSON::array({"hello"}), hexOf("hello"), {{"Message", "hello"}}, {}},
      {"the address first",
       JSON::array({wallet.evmAddress, "Sign this"}),
       hexOf("Sign this"),
       {{"Message", "Sign this"}},
       {}},
      {"two addresses: the first is the message, signed as its 20 bytes",
       JSON::array({other, lower}),
       platform::asciiLowercased(other),
       {{"Message", "0x" + platform::asciiLowercased(other.substr(2))}, {"Length", "20 bytes"}},
       {"This message isn't readable text. Only sign it if you trust the site."}},
      {"hex of text",
       JSON::array({hexOf("hi there"), lower}),
       hexOf("hi there"),
       {{"Message", "hi there"}},
       {}},
      {"\"0x\" alone is no bytes",
       JSON::array({"0x", lower}),
       "0x",
       {{"Message", "0x"}, {"Length", "0 bytes"}},
       {"This message isn't readable text. Only sign it if you trust the site."}},
      {"\"0x\" and no hex is text",
       JSON::array({"0xnothex", lower}),
       hexOf("0xnothex"),
       {{"Message", "0xnothex"}},
       {}},
      {"a 32-byte hash",
       JSON::array({hash, lower}),
       hash,
       {{"Message", hash}, {"Length", "32 bytes"}},
       {"The site asks you to sign a raw 32-byte hash. Brisel can't show what it stands for. Only sign it if "
        "you "
        "trust the site completely."}},
      {"a zero-width space",
       JSON::array({zeroWidth, lower}),
       hexOf(zeroWidth),
       {{"Message", hexOf(zeroWidth)}, {"Length", "9 bytes"}},
       {"This message isn't readable text. Only sign it if you trust the site."}},
  };
  JSON messages = JSON::array();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string signature = sign("personal_sign", c.params);
    ASSERT_EQ(signature.size(), 132u);
    const core::Approval& review = lastReview();
    EXPECT_EQ(review.kind, "Signature request from app.example");
    EXPECT_EQ(review.title, "Sign a message");
    Rows lines = header();
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(review.lines, lines);
    EXPECT_EQ(review.checks,
              (std::vector<std::string>{
                  "Asked by app.example, the page itself (HTTPS, not an embedded frame)", kPlainCheck}));
    EXPECT_EQ(review.warnings, c.warnings);
    EXPECT_EQ(review.success, "Signed for app.example");
    EXPECT_EQ(auth->prompts().back(), "Sign a message for app.example");
    messages.push_back({{"message", c.signedHex}, {"signature", signature}});
  }
  const auto recovered = peers({{"verify", {{"messages", messages}}}});
  ASSERT_EQ(recovered["messages"].size(), cases.size());
  for (const auto& recovered : recovered["messages"]) {
    EXPECT_EQ(recovered["ethers"], lower);
    EXPECT_EQ(recovered["ethSigUtil"], lower);
  }
}

TEST_F(DappSignatures, SignInTextsFromTheSiwePackage) {
  struct Case {
    std::string domain;
    std::string scheme;
    std::string host;  // of the asking page
    std::string title;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"app.example", "", "app.example", "Sign in to app.example", false},
      {"app.example:8443", "https", "app.example", "Sign in to app.example", false},
      {"APP.Example:8443", "https", "app.example", "Sign in to app.example", false},
      {"app.example", "", "login.app.example", "Sign in to app.example", true},
      {"login.app.example", "https", "app.example", "Sign in to login.app.example", true},
  };
  JSON inputs = JSON::array();
  for (const auto& c : cases) {
    JSON input = {{"domain", c.domain}, {"address", wallet.evmAddress}, {"uri", "https://app.example/login"},
                  {"chainId", 1},       {"nonce", "k2f9Qm7xLp"},        {"statement", "Sign in to the app."}};
    if (!c.scheme.empty()) input["scheme"] = c.scheme;
    inputs.push_back(input);
  }
  const auto texts = peers({{"make", {{"siwe", inputs}}}})["siwe"];
  ASSERT_EQ(texts.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const std::string text = texts[i];
    SCOPED_TRACE(text);
    const DappIntent intent = DappDecoder::message(platform::Bytes(text.begin(), text.end()), c.host);
    EXPECT_EQ(intent.title, c.title);
    const std::string domain = c.title.substr(std::string("Sign in to ").size());
    EXPECT_EQ(intent.warnings, c.warns
                                   ? std::vector<std::string>{"This sign-in message is for " + domain +
                                                              ", but the page asking is " + c.host +
                                                              ". Phishing sites do this to steal a login."}
                                   : std::vector<std::string>{});
  }

  // Through the router: a sign-in for this page, signed and recovered.
  const std::string text = texts[1];
  const std::string signature = sign("personal_sign", JSON::array({text, lower}));
  EXPECT_EQ(lastReview().title, "Sign in to app.example");
  EXPECT_TRUE(lastReview().warnings.empty());
  const auto recovered =
      peers({{"verify",
              {{"messages",
                JSON::array({{{"message", platform::hexEncode0x(platform::Bytes(text.begin(), text.end()))},
                              {"signature", signature}}})}}}});
  EXPECT_EQ(recovered["messages"][0]["ethers"], lower);
}

TEST_F(DappSignatures, TypedDataFromThePeersIsReviewedAndSigned) {
  const auto made =
      peers({{"make",
              {{"order", {{"offerer", lower}, {"token", kNFT}}},
               {"permit2",
                {{"token", kUSDC.checksummed()},
                 {"amount", "1267650600228229401496703205376"},
                 {"tokens",
                  JSON::array({kUSDC.checksummed(), kNFT, kUSDC.checksummed(), kNFT, kUSDC.checksummed()})},
                 {"spender", kSpender},
                 {"chainId", 1}}}}}});
  const std::string spender = DappDecoder::shortAddress(*EVMAddress::parse(kSpender));
  const std::string expires = DappDecoder::dateText(1900000000);
  struct Case {
    std::string name;
    JSON document;
    std::string title;
    std::vector<std::vector<std::string>> someRows;
    std::string firstWarning;
  };
  const std::vector<Case> cases = {
      {"an unlimited permit on USDC",
       permitDocument(kMax256, 1),
       "Permit unlimited USDC",
       {{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "Unlimited"}},
       "This signature is an unlimited token approval: " + spender +
           " could move all of your USDC without another prompt."},
      {"a Seaport listing",
       made["order"],
       "Marketplace listing (Seaport)",
       {{"Marketplace", "Seaport"}},
       "This signs a marketplace order. Check exactly what you're selling and for how much on the site: "
       "Brisel "
       "doesn't decode orders."},
      {"a Permit2 allowance of 2^100",
       made["permit2"]["single"],
       "Permit2: Unlimited USDC",
       {{"Spender", spender}, {"Allowance", "Unlimited USDC"}, {"Expires", expires}},
       "Unlimited Permit2 approval: " + spender +
           " could move these tokens without another prompt until it expires."},
      {"a batch of five",
       made["permit2"]["batch"],
       "Permit2 token approval",
       {{"Allowance", "1 USDC"},
        {"Allowance", "2000000 units"},
        {"Allowance", "3 USDC"},
        {"Allowance", "4000000 units"}},
       "This signature lets " + spender + " move the amounts above without another prompt."},
      {"a signature transfer",
       made["permit2"]["transfer"],
       "Permit2 transfer",
       {{"Up to", "2.5 USDC"}, {"Valid until", expires}, {"App", "Permit2"}},
       "This signature lets " + spender + " take the tokens above from this wallet once."},
      {"a batch signature transfer",
       made["permit2"]["batchTransfer"],
       "Permit2 transfer",
       {{"Up to", "1 USDC"}, {"Up to", "1000000 units"}},
       "This signature lets " + spender + " take the tokens above from this wallet once."},
      {"the Mail example",
       JSON::parse(kMail),
       "Sign for Ether Mail",
       {{"Type", "Mail"},
        {"from", "Person"},
        {"to", "Person"},
        {"contents", "Hello, Bob!"},
        {"App", "Ether Mail"}},
       ""},
  };
  JSON typed = JSON::array();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same document as an object and as its text: one review, one signature.
    const std::string signature = sign("eth_signTypedData_v4", JSON::array({lower, c.document}));
    const core::Approval first = lastReview();
    const std::string again = sign("eth_signTypedData_v4", JSON::array({lower, c.document.dump()}));
    EXPECT_EQ(again, signature);
    EXPECT_EQ(lastReview().lines, first.lines);
    EXPECT_EQ(first.kind, "Signature request from app.example");
    EXPECT_EQ(first.title, c.title);
    for (const auto& row : c.someRows) {
      EXPECT_NE(std::find(first.lines.begin(), first.lines.end(), row), first.lines.end())
          << row[0] << ": " << row[1];
    }
    const Rows head = header();
    EXPECT_TRUE(std::equal(head.begin(), head.end(), first.lines.begin()));
    EXPECT_EQ(first.checks.back(), "Typed data matches Ethereum");
    if (c.firstWarning.empty()) {
      EXPECT_TRUE(first.warnings.empty());
    } else {
      ASSERT_FALSE(first.warnings.empty());
      EXPECT_EQ(first.warnings.front(), c.firstWarning);
    }
    EXPECT_EQ(auth->prompts().back(), "Sign for app.example");
    typed.push_back({{"document", c.document}, {"signature", signature}});
  }
  const auto recovered = peers({{"verify", {{"typed", typed}}}});
  ASSERT_EQ(recovered["typed"].size(), cases.size());
  for (const auto& recovered : recovered["typed"]) {
    EXPECT_EQ(recovered["ethers"], lower);
    EXPECT_EQ(recovered["ethSigUtil"], lower);
  }
  EXPECT_EQ(platform::hexEncode(EIP712::fromJSON(kMail).digest()),
            "be609aee343fb3c4b28e1df9e632fca64fcfaede20f02e86244efddf30957bd2");
}

TEST_F(DappSignatures, OnlyAComparedChainIdCountsAsChecked) {
  // A chain id as a number, as decimal text and as hex all name chain 1; other kinds are not read.
  for (const JSON& id : {JSON(1), JSON("1"), JSON("0x1")}) {
    SCOPED_TRACE(id.dump());
    JSON document = JSON::parse(kMail);
    document["domain"]["chainId"] = id;
    auto slot = start("eth_signTypedData_v4", JSON::array({lower, document}));
    ASSERT_TRUE(reviewed(slot)) << describe(**slot);
    EXPECT_EQ(lastReview().checks.back(), "Typed data matches Ethereum");
    EXPECT_TRUE(lastReview().warnings.empty());
    presenter->shown.back().closed();
    EXPECT_EQ(describe(answered(slot)), "error 4001 User rejected the request.");
  }
  const std::string noNetwork =
      "The typed data names no network, so Brisel couldn't check that it is meant for Ethereum.";
  JSON noId = JSON::parse(kMail);
  noId["domain"].erase("chainId");
  noId["types"]["EIP712Domain"].erase(2);
  const std::string signature = sign("eth_signTypedData_v4", JSON::array({lower, noId}));
  for (const auto& check : lastReview().checks)
    EXPECT_EQ(check.find("Typed data matches"), std::string::npos);
  EXPECT_EQ(lastReview().warnings, std::vector<std::string>{noNetwork});
  const auto recovered =
      peers({{"verify", {{"typed", JSON::array({{{"document", noId}, {"signature", signature}}})}}}});
  EXPECT_EQ(recovered["typed"][0]["ethers"], lower);

  // A chain id that is no number is not compared either.
  JSON empty = JSON::parse(kMail);
  empty["domain"]["chainId"] = "";
  EXPECT_NE(
      describe(answered(start("eth_signTypedData_v4", JSON::array({lower, empty})))).find("error -32602"),
      std::string::npos);  // the encoder refuses the empty integer
}

TEST_F(DappSignatures, SpendingSignaturesObeyTheMainnetSwitch) {
  const auto made = peers({{"make",
                            {{"order", {{"offerer", lower}, {"token", kNFT}}},
                             {"permit2",
                              {{"token", kUSDC.checksummed()},
                               {"amount", "1"},
                               {"tokens", JSON::array({kUSDC.checksummed()})},
                               {"spender", kSpender},
                               {"chainId", 1}}}}}});
  service->setAllowMainnetSends(false);
  for (const JSON& document : {permitDocument("1", 1), made["permit2"]["single"], made["permit2"]["batch"],
                               made["permit2"]["transfer"], made["permit2"]["batchTransfer"]}) {
    SCOPED_TRACE(document["primaryType"].dump());
    EXPECT_EQ(describe(answered(start("eth_signTypedData_v4", JSON::array({lower, document})))),
              std::string("error 4100 ") + kMainnetOff);
  }
  EXPECT_TRUE(presenter->shown.empty());
  // Signatures that give no spender the wallet's tokens are still reviewed.
  for (const JSON& document : {made["order"], JSON::parse(kMail)}) {
    auto slot = start("eth_signTypedData_v4", JSON::array({lower, document}));
    ASSERT_TRUE(reviewed(slot));
    presenter->shown.back().closed();
    answered(slot);
  }
  // Test networks are not affected.
  provider->switchChain(origin, Chain::sepolia());
  auto slot =
      start("eth_signTypedData_v4",
            JSON::array({lower, permitDocument("1", static_cast<std::int64_t>(*Chain::sepolia().chainId))}));
  ASSERT_TRUE(reviewed(slot)) << describe(**slot);
  EXPECT_EQ(lastReview().checks.back(), "Typed data matches " + Chain::sepolia().name);
  presenter->shown.back().closed();
  answered(slot);
}

// A page that passes its typed data as an object sends it as JSON text over the bridge: its integers,
// however large and however written, are signed and reviewed as the page wrote them, the same as when
// the page sends them as decimal text; an integer too long to be a number at all is refused.
TEST_F(DappSignatures, TypedDataNumbersFromThePageStayExact) {
  const std::string value = "18446744073709551621";     // past 64 bits
  const std::string nonce = "9007199254740993";         // 2^53 + 1
  const std::string deadline = "1000000000000000000000";  // written 1e21 by the page
  JSON asText = permitDocument(value, 1);
  asText["message"]["nonce"] = nonce;
  asText["message"]["deadline"] = deadline;
  std::string page = JSON::array({lower, asText}).dump();
  const auto literal = [&](const std::string& quoted, const std::string& number) {
    const auto at = page.find("\"" + quoted + "\"");
    ASSERT_NE(at, std::string::npos) << quoted;
    page.replace(at, quoted.size() + 2, number);
  };
  literal(value, value);
  literal(nonce, nonce);
  literal(deadline, "1e21");
  ASSERT_NE(page.find(":1e21"), std::string::npos);

  const JSON params = dapp_message::readParams(page, "eth_signTypedData_v4");
  const std::string signature = sign("eth_signTypedData_v4", params);
  const Rows fromNumbers = lastReview().lines;
  EXPECT_EQ(sign("eth_signTypedData_v4", JSON::array({lower, asText})), signature);
  EXPECT_EQ(lastReview().lines, fromNumbers);
  EXPECT_TRUE(hasRow(lastReview(), "Allowance", "18446744073709.551621 USDC"));
  const auto recovered =
      peers({{"verify", {{"typed", JSON::array({{{"document", asText}, {"signature", signature}}})}}}});
  EXPECT_EQ(recovered["typed"][0]["ethers"], lower);

  // Other methods read numbers as before; an integer longer than any number is refused.
  EXPECT_TRUE(dapp_message::readParams(std::string_view("[18446744073709551621]"))[0].is_number_float());
  try {
    dapp_message::readParams("[" + std::string(200, '7') + "]", "eth_signTypedData_v4");
    ADD_FAILURE() << "accepted";
  } catch (const DappRPCError& e) {
    EXPECT_EQ(e, DappRPCError::params(dapp_message::tooLargeText));
  }
}

TEST_F(DappSignatures, HostileTypedDataIsRefusedOrFallsBack) {
  // Huge numbers, missing members and members of other kinds: a plain review or -32602, never more.
  JSON hugeDeadline = permitDocument(kMax256, 1);
  hugeDeadline["message"]["deadline"] = std::string(78, '9');
  JSON noSpender = permitDocument("5", 1);
  noSpender["message"].erase("spender");
  JSON wide = {{"types", {{"EIP712Domain", JSON::array()}, {"Wide", JSON::array()}}},
               {"primaryType", "Wide"},
               {"domain", JSON::object()},
               {"message", JSON::object()}};
  for (int i = 0; i < 40; ++i) {
    wide["types"]["Wide"].push_back({{"name", "f" + std::to_string(i)}, {"type", "string"}});
    wide["message"]["f" + std::to_string(i)] = std::string(5000, 'x');
  }
  JSON deep = {
      {"types",
       {{"EIP712Domain", JSON::array()}, {"Node", JSON::array({{{"name", "next"}, {"type", "Node"}}})}}},
      {"primaryType", "Node"},
      {"domain", JSON::object()},
      {"message", JSON::object()}};
  JSON* at = &deep["message"];
  for (int i = 0; i < 60; ++i) {
    (*at)["next"] = JSON::object();
    at = &(*at)["next"];
  }
  struct Row {
    std::string name;
    JSON document;
    bool reviewed;
  };
  const std::vector<Row> rows = {
      {"a deadline past 256 bits", hugeDeadline, false},
      {"a permit without a spender is shown field by field", noSpender, false},
      {"forty long fields", wide, true},
      {"a struct that holds itself", deep, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto slot = start("eth_signTypedData_v4", JSON::array({lower, row.document}));
    if (reviewed(slot)) {
      EXPECT_TRUE(row.reviewed);
      const auto& review = lastReview();
      // The review shows the type and the first six fields, each cut to 40 characters.
      EXPECT_EQ(review.lines.size(), header().size() + 7);
      EXPECT_EQ(review.lines.back(), (std::vector<std::string>{"f5", std::string(40, 'x')}));
      presenter->shown.back().closed();
      answered(slot);
    } else {
      EXPECT_FALSE(row.reviewed);
      const DappAnswer answer = answered(slot);
      ASSERT_TRUE(answer.error);
      EXPECT_EQ(answer.error->code(), -32602) << answer.error->message();
    }
  }
}

// Quitting while a page's signature waits: the window goes while the main thread no longer runs the
// signing job, and the sheet's worker is stopped and joined instead of waiting forever. The page is
// answered with a refusal; nothing was signed for it.
TEST_F(DappSignatures, ASignatureWhoseSheetGoesWhileItWaitsEndsCancelledAndSignsNothing) {
  auto slot = start("personal_sign", JSON::array({"hello", lower}));
  ASSERT_TRUE(reviewed(slot));
  const auto perform = presenter->shown.back().approval.perform;
  ASSERT_TRUE(perform);
  std::promise<std::string> ended;
  auto result = ended.get_future();
  auto gone = std::async(std::launch::async, [&] {
    platform::TaskGroup sheet;
    sheet.spawn([&](std::stop_token) {
      try {
        (*perform)();
        ended.set_value("signed");
      } catch (const platform::MainWaitCancelled& cancelled) {
        ended.set_value(std::string("cancelled: ") + cancelled.what());
      } catch (const std::exception& error) {
        ended.set_value(std::string("another error: ") + error.what());
      }
    });
    // The signing job reaches the main thread, which runs nothing more.
    ASSERT_TRUE(executor.waitForJob(std::chrono::seconds(30)));
  });
  ASSERT_EQ(gone.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the sheet's worker was joined while it waited for the main thread";
  EXPECT_EQ(result.get(), "cancelled: Cancelled. Nothing was signed or sent.");
  // The sheet closes; the page hears a refusal and never a signature.
  auto closed = std::move(presenter->shown.back().closed);
  closed();
  const DappAnswer answer = answered(slot);
  ASSERT_TRUE(answer.error) << describe(answer);
  EXPECT_EQ(answer.error->code(), 4001) << describe(answer);
}

}  // namespace
}  // namespace brisel::wallet
