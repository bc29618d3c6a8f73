// A Solana site's requests through the request router, over the real wallet service (a sealed wallet
// in a temporary home) and the local SVM, with transactions the site built with @solana/web3.js and
// @solana/spl-token. A JSON-RPC stand-in in front of the SVM changes single answers (a simulation,
// the node's signature) where a real node's answer can't show the case. A presenter plays the
// browser: it records the approvals and notices, and the test approves or declines.

#include "DappTestSupport.h"

#include "platform/Base64.h"
#include "platform/Hex.h"
#include "platform/TaskGroup.h"
#include "platform/crypto/Ed25519.h"
#include "support/ManualExecutor.h"
#include "support/LocalServer.h"
#include "support/NodePeer.h"
#include "support/RefusingDefaults.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/LocalSvmNode.h"
#include "wallet/RecordAlongside.h"
#include "wallet/RpcTestSupport.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappProvider.h"
#include "wallet/defi/SolanaSimResult.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/service/PriceFeed.h"
#include "wallet/service/SendRecorder.h"
#include "wallet/service/ShortAddress.h"
#include "wallet/service/WalletService.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaWireTransaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace brisel::wallet {
namespace {

using test::FakePresenter;
using test::hasRow;
using test::rowValue;
using test::ToOneEndpoint;

constexpr const char* kPassword = "correct horse";
constexpr std::uint64_t kFunds = 2'000'000'000;

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

class DappSolana : public test::LocalSvmTest {
 protected:
  void SetUp() override {
    LocalSvmTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth = std::make_shared<support::ScriptedAuthenticator>();
    auto store = std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth);
    vault = std::make_shared<KeyVault>(store);
    auth->willAnswer(kPassword);
    wallet = vault->create("Main", 12);
    walletKey = *SolanaPublicKey::parse(wallet.solanaAddress);
    // The stand-in passes everything to the SVM unless a test answers a method itself.
    fake.respondWith([this](const JSON& request) {
      const std::string method = request["method"].get<std::string>();
      if (const auto own = answers.find(method); own != answers.end()) return own->second(request);
      try {
        return test::FakeNode::result(JSON(test::svmAdmin(url_, method, request["params"])));
      } catch (const std::exception& e) {
        return test::FakeNode::error(-32002, e.what());
      }
    });
    defaults = brisel::test::refusingDefaults(home.configHome() / "Brisel" / "defaults.json", refuse);
    service = std::make_unique<WalletService>(
        executor, vault, std::make_shared<AddressBook>(defaults), std::make_shared<SpendLimit>(defaults),
        std::make_shared<SendLog>(defaults), defaults, std::make_shared<ToOneEndpoint>(fake.url()));
    sites = std::make_unique<DappPermissions>(defaults, executor);
    provider = std::make_unique<DappProvider>(executor, *service, *sites);
    provider->setPresenter(presenter);
    rows = std::make_unique<test::RecordAlongside>(service->pendingSends());
    provider->setSentRecord({[this, ahead = rows->hooks().ahead](const DappSentTransaction& sent) {
                               ahead(sent.hash);
                               this->sent.push_back(sent);
                             },
                             rows->hooks().unsent});
    sites->connectSolana(origin, wallet.id, wallet.solanaAddress);
    cosigner = test::Keypair::random();
    recipient = test::Keypair::random().key;
    admin("brisel_airdrop", {wallet.solanaAddress, kFunds});
    admin("brisel_airdrop", {cosigner.key.description(), kFunds});
  }
  void TearDown() override {
    provider.reset();
    sites.reset();
    rows.reset();
    service.reset();
  }

  // The site's transactions on the node's current blockhash.
  nlohmann::json built(nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json in = {{"blockhash", Base58::encode(client().latestBlockhash().hash)},
                         {"wallet", wallet.solanaAddress},
                         {"cosignerSeed", platform::hexEncode(cosigner.seed)},
                         {"recipient", recipient.description()}};
    in.update(extra);
    return brisel::test::runNodePeer("dapp-solana.mjs", in);
  }

  void drainUntil(const std::function<bool()>& finished) {
    executor.drain();
    while (!finished()) {
      if (!executor.waitForJob(std::chrono::seconds(60)))
        throw std::runtime_error("the request never finished");
      executor.drain();
    }
  }
  std::shared_ptr<std::optional<DappAnswer>> start(const std::string& method, const JSON& params) {
    auto slot = std::make_shared<std::optional<DappAnswer>>();
    provider->handle(method, JSON::array({params}), origin,
                     [slot](DappAnswer answer) { *slot = std::move(answer); });
    return slot;
  }
  // Runs until the request is answered or shows its review.
  std::shared_ptr<std::optional<DappAnswer>> request(const std::string& method, const JSON& params) {
    const std::size_t before = presenter->shown.size();
    auto slot = start(method, params);
    drainUntil([&] { return slot->has_value() || presenter->shown.size() > before; });
    return slot;
  }
  static JSON txParams(const std::string& transaction, const char* chain = "solana:devnet") {
    return JSON{{"transaction", transaction}, {"chain", chain}};
  }
  DappAnswer answerOf(const std::shared_ptr<std::optional<DappAnswer>>& slot) {
    drainUntil([&] { return slot->has_value(); });
    return **slot;
  }
  static DappRPCError errorOf(const DappAnswer& a) { return a.error.value_or(DappRPCError(0, "no error")); }

  // The sheet's approve: the operation on a worker, then the sheet closes. The error it showed.
  std::optional<std::string> approve(std::size_t index = 0) {
    auth->willAnswer(kPassword);
    const auto perform = presenter->shown.at(index).approval.perform;
    const auto error = test::performAsTheSheet(perform, executor);
    auto closed = std::move(presenter->shown.at(index).closed);
    closed();
    executor.drain();
    return error;
  }
  std::uint64_t lamports(const SolanaPublicKey& key) { return client().balance(key); }
  // A price feed whose SOL is $100, for the wallet service while the returned server lives.
  std::unique_ptr<brisel::test::LocalServer> solAt100() {
    auto prices = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Get("/api/v3/simple/price", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"solana":{"usd":100}})", "application/json");
      });
    });
    service->setPriceFeed(
        std::make_shared<PriceFeed>(std::make_shared<platform::HttpSession>(), prices->origin()));
    return prices;
  }
  // The System and Stake instructions of solana-instructions.mjs on the node's blockhash, from the
  // wallet, to `other` and `third`, of `nonce`.
  nlohmann::json instructions(const SolanaPublicKey& other, const SolanaPublicKey& third,
                              const SolanaPublicKey& nonce) {
    return brisel::test::runNodePeer("solana-instructions.mjs",
                                     {{"blockhash", Base58::encode(client().latestBlockhash().hash)},
                                      {"wallet", wallet.solanaAddress},
                                      {"other", other.description()},
                                      {"third", third.description()},
                                      {"nonce", nonce.description()},
                                      {"stake", test::Keypair::random().key.description()},
                                      {"program", recipient.description()}});
  }
  // A look-up of the pending book (as a refresh or the next start runs it) finds `signature` landed:
  // its row hears so first, while the book still holds it, then the book lets it go.
  void expectSettledLanded(const std::string& signature) {
    bool settled = false;
    service->settlePendingSends(std::vector<Chain>{Chain::solanaDevnet()}, [&] { settled = true; });
    drainUntil([&] { return settled; });
    EXPECT_TRUE(service->pendingSends()->entries().empty());
    const auto outcomes = rows->outcomes();
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.front(), (test::RecordAlongside::Outcome{signature, true, true}));
  }

  brisel::test::TempHome home;
  support::ManualExecutor executor;
  // The stand-in's own answers outlive it: its server may still be answering when the test ends.
  std::map<std::string, std::function<test::ScriptedAnswer(const JSON&)>> answers;
  test::FakeNode fake;
  std::shared_ptr<support::ScriptedAuthenticator> auth;
  std::shared_ptr<KeyVault> vault;
  WalletRecord wallet;
  SolanaPublicKey walletKey{SolanaPublicKey::Bytes32{}};
  test::Keypair cosigner;
  SolanaPublicKey recipient{SolanaPublicKey::Bytes32{}};
  // While set, every write of the defaults fails as on a full disk.
  std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<platform::UserDefaults> defaults;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<DappPermissions> sites;
  std::unique_ptr<DappProvider> provider;
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  // Each sent transaction's record beside the book (the app's activity row), and what it was of.
  std::unique_ptr<test::RecordAlongside> rows;
  std::vector<DappSentTransaction> sent;
  DappOrigin origin{"https", "app.example.com", std::nullopt};
};

TEST_F(DappSolana, TheWalletAsFeePayerSendsAndItLands) {
  const auto txs = built();
  auto slot = request("sol_signAndSendTransaction", txParams(txs["transfer"]));
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
  const auto& a = presenter->shown[0].approval;
  EXPECT_EQ(a.kind, "Transaction from app.example.com");
  EXPECT_EQ(a.title, "Send 0.01 SOL");
  EXPECT_EQ(a.success, "Sent to " + Chain::solanaDevnet().name);
  EXPECT_TRUE(hasRow(a, "Format", "Legacy"));
  EXPECT_FALSE(rowValue(a, "Fee payer"));
  EXPECT_TRUE(hasRow(a, "You pay", "\u22120.010005 SOL"));  // the transfer and the fee, as simulated
  EXPECT_TRUE(hasRow(a, "Network fee", "0.000005 SOL"));
  EXPECT_TRUE(contains(a.checks, "Simulated on " + Chain::solanaDevnet().name + ": it succeeds"));
  EXPECT_TRUE(
      contains(a.checks, "Brisel signs the site's bytes exactly as decoded here, in your signer slot only"));
  for (const auto& w : a.warnings) EXPECT_EQ(w.find("Someone else pays the fee"), std::string::npos) << w;

  EXPECT_EQ(approve(), std::nullopt);
  const auto answer = answerOf(slot);
  ASSERT_TRUE(answer.result) << errorOf(answer).message();
  const std::string signature = (*answer.result)["signature"].get<std::string>();
  EXPECT_EQ(*platform::base64Decode((*answer.result)["signatureBytes"].get<std::string>()),
            *Base58::decode(signature));
  EXPECT_EQ(lamports(recipient), 10'000'000u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].hash, signature);
  EXPECT_EQ(sent[0].title, "Send 0.01 SOL");
  EXPECT_EQ(sent[0].host, "app.example.com");
  EXPECT_EQ(sent[0].walletID, wallet.id);
  // On a testnet nothing counts against the daily limit.
  EXPECT_EQ(service->spendLimit()->spentLast24h(platform::Date::now()), Decimal(0));
}

TEST_F(DappSolana, TheWalletAsSecondSigner) {
  const auto txs = built();
  const auto before =
      SolanaWireTransaction::parse(*platform::base64Decode(txs["cosigned"].get<std::string>()));
  // Sign only: the page gets the whole transaction back, the co-signer's slot as it sent it.
  auto slot = request("sol_signTransaction", txParams(txs["cosigned"]));
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
  const auto& a = presenter->shown[0].approval;
  const std::string payer = SolanaDecoder::shortened(cosigner.key.description());
  // Directly after the header rows (site, wallet, network).
  ASSERT_GE(a.lines.size(), 4u);
  EXPECT_EQ(a.lines[3], (std::vector<std::string>{"Fee payer", payer}));
  EXPECT_TRUE(contains(a.warnings, "Someone else pays the fee: " + payer +
                                       " is the fee payer, and your wallet signs as an extra signer."));
  EXPECT_TRUE(hasRow(a, "Network fee", "0.00001 SOL (paid by the fee payer)"));
  EXPECT_TRUE(hasRow(a, "You pay", "\u22120.01 SOL"));
  EXPECT_EQ(a.success, "Signed for app.example.com");
  EXPECT_EQ(approve(), std::nullopt);
  const auto answer = answerOf(slot);
  ASSERT_TRUE(answer.result) << errorOf(answer).message();
  const std::string text = (*answer.result)["signedTransaction"].get<std::string>();
  const auto after = SolanaWireTransaction::parse(*platform::base64Decode(text));
  EXPECT_EQ(after.message.bytes(), before.message.bytes());
  EXPECT_EQ(after.signatures[0], before.signatures[0]);
  EXPECT_TRUE(platform::Ed25519::verify(walletKey.bytes(), after.message.bytes(), after.signatures[1]));
  // Both signatures check out with an independent implementation.
  const auto checked = built({{"verify", {text}}});
  EXPECT_EQ(checked["verified"][0], nlohmann::json::array({true, true}));
  EXPECT_EQ(lamports(recipient), 0u);  // signing only sends nothing
  EXPECT_TRUE(sent.empty());

  // Sent: it lands, the co-signer paying the fee.
  slot = request("sol_signAndSendTransaction", txParams(txs["cosigned"]));
  ASSERT_EQ(presenter->shown.size(), 2u);
  EXPECT_EQ(approve(1), std::nullopt);
  ASSERT_TRUE(answerOf(slot).result);
  EXPECT_EQ(lamports(recipient), 10'000'000u);
  EXPECT_EQ(lamports(walletKey), kFunds - 10'000'000);
}

TEST_F(DappSolana, RefusalsBeforeAnyReview) {
  const auto txs = built({{"tables", nlohmann::json::array()}});
  const std::string payer = SolanaDecoder::shortened(cosigner.key.description());
  const std::string needs =
      "This transaction needs another signature (fee payer " + payer + ") before it can be sent.";
  const std::string notSigner =
      "This transaction uses your wallet but doesn't ask for its signature. Brisel won't sign it.";
  struct Case {
    const char* name;
    const char* method;
    JSON params;
    std::int64_t code;
    std::string message;
    bool notice;
  } cases[] = {
      {"missing co-signature, sent", "sol_signAndSendTransaction", txParams(txs["unsigned"]), 4100, needs,
       true},
      {"foreign co-signature, sent", "sol_signAndSendTransaction", txParams(txs["foreign"]), 4100, needs,
       true},
      {"only as a non-signer", "sol_signTransaction", txParams(txs["nonSigner"]), 4100, notSigner, true},
      {"an unknown chain", "sol_signTransaction", txParams(txs["transfer"], "solana:testnet"), 4100,
       "Brisel doesn't support solana:testnet.", false},
      {"not Base64", "sol_signTransaction", JSON{{"transaction", "AAA A"}}, -32602,
       "Expected base64 'transaction'.", false},
      {"no transaction", "sol_signAndSendTransaction", JSON::object(), -32602,
       "Expected base64 'transaction'.", false},
      {"not a transaction", "sol_signTransaction", txParams(platform::base64Encode(platform::Bytes{1, 2, 3})),
       -32602, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter->notices.clear();
    const auto answer = answerOf(request(c.method, c.params));
    const auto error = errorOf(answer);
    EXPECT_EQ(error.code(), c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(presenter->notices,
              c.notice ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  EXPECT_TRUE(presenter->shown.empty());

  // Signing only goes on without the co-signer, and with another's signature in its slot.
  for (const char* kind : {"unsigned", "foreign"}) {
    SCOPED_TRACE(kind);
    auto slot = request("sol_signTransaction", txParams(txs[kind]));
    ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
    EXPECT_EQ(approve(), std::nullopt);
    ASSERT_TRUE(answerOf(slot).result);
    presenter->shown.clear();
  }
}

TEST_F(DappSolana, LookupTablesAndFormats) {
  std::vector<std::pair<SolanaPublicKey, SolanaPublicKey>> tables;
  for (int i = 0; i < 3; ++i) tables.emplace_back(test::Keypair::random().key, test::Keypair::random().key);
  tables[0].second = walletKey;  // the first table reaches the wallet
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [table, address] : tables) {
    admin("brisel_lookupTable", {table.description(), {address.description()}});
    list.push_back({table.description(), {address.description()}});
  }
  const auto txs = built({{"tables", list}});
  auto answer = answerOf(request("sol_signTransaction", txParams(txs["lookupOnly"])));
  EXPECT_EQ(errorOf(answer),
            DappRPCError(4100, "This transaction doesn't involve your wallet, so Brisel won't sign it."));

  struct Case {
    const char* kind;
    std::string format;
    std::string title;  // every recipient counted
  } cases[] = {{"v0None", "v0", "Send 0.01 SOL"},
               {"v0One", "v0, 1 lookup table", "Send 0.01 SOL"},
               {"v0Two", "v0, 2 lookup tables", "Send 0.02 SOL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    presenter->shown.clear();
    auto slot = request("sol_signTransaction", txParams(txs[c.kind]));
    ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
    EXPECT_TRUE(hasRow(presenter->shown[0].approval, "Format", c.format));
    EXPECT_EQ(presenter->shown[0].approval.title, c.title);
    presenter->shown[0].closed();  // declined
    EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
  }

  // A table the node doesn't have: its address now holds a token account.
  admin("brisel_tokenAccount",
        {tables[1].first.description(), cosigner.key.description(), recipient.description(), 1});
  answer = answerOf(request("sol_signTransaction", txParams(txs["v0One"])));
  EXPECT_EQ(errorOf(answer).code(), -32603);
  EXPECT_EQ(errorOf(answer).message().rfind("Couldn't load the transaction's lookup tables: ", 0), 0u);
}

TEST_F(DappSolana, SimulationOutcomes) {
  const auto txs = built();
  const auto simulate = [this](JSON value) {
    answers["simulateTransaction"] = [value](const JSON&) {
      return test::FakeNode::result(JSON{{"context", {{"slot", 1}}}, {"value", value}});
    };
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<std::string> firstWarning;
    std::optional<std::string> check;
    bool balanceRows;
    std::string fee;
  } cases[] = {
      {"expired blockhash (the SVM's own answer)", [] {}, std::nullopt, std::nullopt, false, ""},
      {"no balances reported",
       [&] {
         simulate(JSON{{"err", nullptr}, {"logs", JSON::array()}});
       },
       std::nullopt, "Simulated on " + Chain::solanaDevnet().name + ": it succeeds", false, "0.000005 SOL"},
      {"no SOL to pay",
       [&] {
         simulate(JSON{{"err", {{"InstructionError", {0, "AccountNotFound"}}}}, {"logs", JSON::array()}});
       },
       "Simulation failed: this wallet has no SOL on this network to pay the fee. It will probably fail and "
       "may "
       "still cost a fee.",
       std::nullopt, false, "0.000005 SOL"},
      {"insufficient funds",
       [&] {
         simulate(JSON{{"err", "x"}, {"logs", {"Transfer: insufficient lamports 1, need 2"}}, {"fee", 7000}});
       },
       "Simulation failed: Not enough balance for the amount and fee. It will probably fail and may still "
       "cost a fee.",
       std::nullopt, false, "0.000007 SOL"},
      {"another error",
       [&] {
         simulate(JSON{{"err", "Custom(6001)"}, {"logs", JSON::array()}});
       },
       "Simulation failed: The network rejected it: Custom(6001). It will probably fail and may still cost a "
       "fee.",
       std::nullopt, false, "0.000005 SOL"},
      {"the simulation call fails",
       [&] {
         answers["simulateTransaction"] = [](const JSON&) { return test::FakeNode::error(-32000, "down"); };
       },
       "Brisel couldn't simulate this transaction, so it can't show its balance changes.", std::nullopt,
       false, "about 0.000005 SOL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    presenter->shown.clear();
    c.arrange();
    const bool expired = std::string(c.name).starts_with("expired");
    auto slot = request("sol_signAndSendTransaction", txParams(txs[expired ? "expired" : "transfer"]));
    ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
    const auto& a = presenter->shown[0].approval;
    if (expired) {
      ASSERT_FALSE(a.warnings.empty());
      EXPECT_EQ(a.warnings[0],
                "Simulation failed: the site's transaction has expired; ask it to try again. It will "
                "probably fail and may still cost a fee.");
    } else if (c.firstWarning) {
      ASSERT_FALSE(a.warnings.empty());
      EXPECT_EQ(a.warnings[0], *c.firstWarning);
    }
    if (c.check) {
      EXPECT_TRUE(contains(a.checks, *c.check));
      EXPECT_TRUE(contains(
          a.warnings,
          "This network didn't report balance changes, so Brisel can't show what you send or receive."));
    }
    EXPECT_EQ(rowValue(a, "You pay").has_value() || rowValue(a, "You get").has_value(), c.balanceRows);
    if (!c.fee.empty()) {
      EXPECT_EQ(rowValue(a, "Network fee"), c.fee);
    }
    presenter->shown[0].closed();
    EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
  }

  // Numbers no node sends refuse the request before any review.
  answers.clear();
  presenter->shown.clear();
  simulate(JSON{{"err", nullptr}, {"preBalances", {-1}}, {"postBalances", {1}}});
  const auto error = errorOf(answerOf(request("sol_signTransaction", txParams(txs["transfer"]))));
  EXPECT_EQ(error.code(), -32602);
  EXPECT_TRUE(presenter->shown.empty());
}

TEST_F(DappSolana, TheNodesOtherSignatureStillBooksWhatWentOut) {
  const auto txs = built();
  answers["sendTransaction"] = [this](const JSON& request) {
    test::svmAdmin(url_, "sendTransaction", request["params"]);  // it really goes out
    return test::FakeNode::result(JSON(Base58::encode(platform::Bytes(64, 7))));
  };
  auto slot = request("sol_signAndSendTransaction", txParams(txs["transfer"]));
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(approve(), std::nullopt);
  const auto answer = answerOf(slot);
  ASSERT_TRUE(answer.result) << errorOf(answer).message();
  const std::string signature = (*answer.result)["signature"].get<std::string>();
  EXPECT_NE(signature, Base58::encode(platform::Bytes(64, 7)));
  EXPECT_TRUE(client().signatureStatus(signature).has_value());  // the transaction's own name
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].hash, signature);
  EXPECT_EQ(lamports(recipient), 10'000'000u);
}

// A site's sent transaction is on the pending book under its first signature, with the wallet that
// signs it and a last valid height from our node's newest blockhash plus the lead a site's node may
// have, from before its broadcast until its outcome, and so is its activity row beside it. One whose
// entry or row can't be written is never sent; one the node refused is taken off again, row and all;
// one whose answer is lost stays for the next look-up, which settles it. The row hears each outcome
// while the book still holds the entry.
TEST_F(DappSolana, ASentTransactionIsOnRecordBeforeItsBroadcast) {
  const std::uint64_t nodeLastValid = 900;
  answers["getLatestBlockhash"] = [nodeLastValid](const JSON&) {
    return test::FakeNode::result(JSON{
        {"context", {{"slot", 1}}},
        {"value",
         {{"blockhash", Base58::encode(platform::Bytes(32, 7))}, {"lastValidBlockHeight", nodeLastValid}}}});
  };
  // The local runtime keeps no block height: the stand-in tells one still short of that height.
  answers["getBlockHeight"] = [](const JSON&) { return test::FakeNode::result(JSON(10)); };
  enum class Outcome { landed, refused, unrecorded, rowUnrecorded, lost };
  const struct Case {
    const char* name;
    Outcome outcome;
  } cases[] = {{"it lands", Outcome::landed},
               {"the node refuses it", Outcome::refused},
               {"the book can't be written", Outcome::unrecorded},
               {"its activity row can't be written", Outcome::rowUnrecorded},
               {"the node's answer is lost", Outcome::lost}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter->shown.clear();
    sent.clear();
    rows->clear();
    const SolanaPublicKey payee = test::Keypair::random().key;  // a transaction of its own each time
    const auto tx = SolanaWireTransaction::parse(
        *platform::base64Decode(built({{"recipient", payee.description()}})["transfer"].get<std::string>()));
    // What the stand-in saw when the transaction arrived (on the server's thread).
    struct Broadcast {
      std::mutex lock;
      int count = 0;
      std::vector<PendingSends::Entry> book;
      std::vector<std::string> rows;
      std::optional<std::string> own;  // the first signature of what arrived
    };
    auto seen = std::make_shared<Broadcast>();
    answers["sendTransaction"] = [this, seen, outcome = c.outcome](const JSON& request) {
      const auto bytes = platform::base64Decode(request["params"][0].get<std::string>());
      const std::string own = Base58::encode(SolanaWireTransaction::parse(*bytes).signatures.at(0));
      {
        std::lock_guard guard(seen->lock);
        ++seen->count;
        seen->book = service->pendingSends()->entries();
        seen->rows = rows->kept();
        seen->own = own;
      }
      if (outcome == Outcome::refused) return test::FakeNode::error(-32002, "Transaction simulation failed");
      try {
        test::svmAdmin(url_, "sendTransaction", request["params"]);
      } catch (const std::exception&) {}  // a retry of one already taken
      if (outcome == Outcome::lost) return test::ScriptedAnswer{502, "cut off", {}};
      return test::FakeNode::result(JSON(own));
    };

    auto slot = request("sol_signAndSendTransaction", txParams(platform::base64Encode(tx.serialized())));
    ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
    refuse->store(c.outcome == Outcome::unrecorded);
    rows->refuse(c.outcome == Outcome::rowUnrecorded);
    const auto error = approve();
    refuse->store(false);
    rows->refuse(false);
    const auto answer = answerOf(slot);
    std::unique_lock guard(seen->lock);
    const int broadcasts = seen->count;
    const std::vector<PendingSends::Entry> atBroadcast = seen->book;
    const std::vector<std::string> rowsAtBroadcast = seen->rows;
    const std::optional<std::string> arrived = seen->own;
    guard.unlock();

    if (c.outcome == Outcome::unrecorded || c.outcome == Outcome::rowUnrecorded) {
      EXPECT_EQ(error, std::string(SendRecorder::notRecordedText) +
                           (c.outcome == Outcome::unrecorded ? " (No space left on device)"
                                                             : " (the record couldn't be written)"));
      EXPECT_EQ(errorOf(answer), DappRPCError::rejected());
      EXPECT_EQ(broadcasts, 0);
      EXPECT_TRUE(service->pendingSends()->entries().empty());
      EXPECT_EQ(lamports(payee), 0u);
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(rows->kept().empty());
      continue;
    }
    ASSERT_TRUE(arrived);
    const std::string own = *arrived;
    ASSERT_EQ(atBroadcast.size(), 1u);  // on record while the node took it
    EXPECT_EQ(rowsAtBroadcast, std::vector<std::string>{own});
    EXPECT_TRUE(rows->bookedFirst());
    const auto& entry = atBroadcast[0];
    EXPECT_EQ(entry.hash, own);
    EXPECT_EQ(entry.chainID, Chain::solanaDevnet().id);
    EXPECT_EQ(entry.walletID, wallet.id);
    EXPECT_EQ(entry.signer, wallet.solanaAddress);
    EXPECT_EQ(entry.recipient, "");
    EXPECT_EQ(entry.lastValidBlockHeight, nodeLastValid + SendRecorder::foreignLeadBlocks);
    switch (c.outcome) {
      case Outcome::landed: {
        ASSERT_TRUE(answer.result) << errorOf(answer).message();
        EXPECT_EQ((*answer.result)["signature"], own);
        // Its confirmation takes it off again, once its row heard it landed.
        drainUntil([&] { return service->pendingSends()->entries().empty(); });
        EXPECT_EQ(lamports(payee), 10'000'000u);
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(rows->kept(), std::vector<std::string>{own});
        EXPECT_EQ(rows->outcomes(), (std::vector<test::RecordAlongside::Outcome>{{own, true, true}}));
        break;
      }
      case Outcome::refused:
        EXPECT_EQ(error, "Network error: Transaction simulation failed");
        EXPECT_EQ(errorOf(answer), DappRPCError::rejected());
        EXPECT_TRUE(service->pendingSends()->entries().empty());
        EXPECT_EQ(lamports(payee), 0u);
        EXPECT_TRUE(rows->kept().empty());
        EXPECT_EQ(rows->takenBack(), std::vector<std::string>{own});
        break;
      case Outcome::lost: {
        EXPECT_NE(error, std::nullopt);
        // The page hears its signature: it may be on the chain.
        ASSERT_TRUE(answer.result) << errorOf(answer).message();
        EXPECT_EQ((*answer.result)["signature"], own);
        EXPECT_EQ(service->pendingSends()->entries(), atBroadcast);
        EXPECT_EQ(lamports(payee), 10'000'000u);
        // Its row stays as the book entry does, pending.
        EXPECT_EQ(rows->kept(), std::vector<std::string>{own});
        EXPECT_TRUE(rows->takenBack().empty());
        // The next refresh finds it landed and settles it, its row first.
        expectSettledLanded(own);
        break;
      }
      case Outcome::unrecorded:
      case Outcome::rowUnrecorded:
        break;
    }
  }
}

// Quitting while the node holds a site's transaction's answer: the sheet's worker is asked to stop
// once the node took it. The broadcast still hears its answer (a moment after the stop); the jobs
// the main thread would have run after it never run, as when the app's loop has ended. The
// transaction stays on the pending book with its row beside it, and the next start's look-up settles
// both, the row first.
TEST_F(DappSolana, ASentTransactionStoppedDuringItsBroadcastStaysOnRecord) {
  struct Held {
    std::mutex lock;
    std::condition_variable_any changed;
    bool taken = false;
    bool stopped = false;
  };
  auto held = std::make_shared<Held>();
  // The local runtime keeps no block height: the stand-in tells one, for the look-up.
  answers["getBlockHeight"] = [](const JSON&) { return test::FakeNode::result(JSON(10)); };
  answers["sendTransaction"] = [this, held](const JSON& request) {
    const JSON signature = test::svmAdmin(url_, "sendTransaction", request["params"]);
    std::unique_lock lock(held->lock);
    held->taken = true;
    held->changed.notify_all();
    held->changed.wait_for(lock, std::chrono::seconds(20), [&] { return held->stopped; });
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return test::FakeNode::result(signature);
  };
  const SolanaPublicKey payee = test::Keypair::random().key;
  auto slot = request("sol_signAndSendTransaction",
                      txParams(built({{"recipient", payee.description()}})["transfer"].get<std::string>()));
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");

  auth->willAnswer(kPassword);
  const auto perform = presenter->shown[0].approval.perform;
  std::atomic<bool> ran = false;
  std::optional<std::string> error;
  platform::TaskGroup sheet;
  sheet.spawn([&](std::stop_token) {
    try {
      (*perform)();
    } catch (const std::exception& e) {
      error = e.what();
    }
    ran = true;
  });
  // The main thread signs; then the node takes the transaction and holds its answer.
  const auto taken = [&] {
    std::lock_guard lock(held->lock);
    return held->taken;
  };
  while (!taken()) {
    executor.waitForJob(std::chrono::milliseconds(50));
    executor.drain();
  }
  sheet.requestStop();  // the app quits
  {
    std::lock_guard lock(held->lock);
    held->stopped = true;
  }
  held->changed.notify_all();
  sheet.wait();  // the loop has ended: nothing posted after the broadcast runs
  ASSERT_TRUE(ran);
  EXPECT_EQ(error, std::nullopt);  // its answer came within the broadcast's grace

  const auto entries = service->pendingSends()->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(rows->kept(), std::vector<std::string>{entries[0].hash});
  EXPECT_TRUE(rows->takenBack().empty());
  EXPECT_TRUE(rows->outcomes().empty());
  EXPECT_EQ(lamports(payee), 10'000'000u);

  // The next start looks it up.
  expectSettledLanded(entries[0].hash);
  auto closed = std::move(presenter->shown[0].closed);
  closed();
  answerOf(slot);
}

TEST_F(DappSolana, AFeeAddedBackLeavesNothingSpent) {
  const auto mint = test::Keypair::random().key;
  admin("brisel_createMint", {mint.description(), 6, cosigner.key.description()});
  admin("brisel_mintTo", {cosigner.key.description(), mint.description(), 1'000'000});
  admin("brisel_mintTo", {wallet.solanaAddress, mint.description(), 0});
  const auto txs = built({{"mint", mint.description()}});
  auto slot = request("sol_signAndSendTransaction", txParams(txs["tokenIn"]));
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
  const auto& a = presenter->shown[0].approval;
  EXPECT_TRUE(hasRow(a, "You pay", "\u22120.00001 SOL"));
  EXPECT_TRUE(hasRow(a, "You get", "+0.000005 token " + SolanaDecoder::shortened(mint.description())));
  // Nothing but the fee leaves the wallet, so the spending policy is not asked.
  for (const auto& check : a.checks) EXPECT_EQ(check.find("limit"), std::string::npos) << check;
  EXPECT_EQ(approve(), std::nullopt);
  ASSERT_TRUE(answerOf(slot).result);
}

TEST_F(DappSolana, MainnetSwitchCoversSigningOnly) {
  const auto txs = built();
  service->setAllowMainnetSends(false);
  for (const char* method : {"sol_signTransaction", "sol_signAndSendTransaction"}) {
    SCOPED_TRACE(method);
    const auto answer = answerOf(request(method, txParams(txs["transfer"], "solana:mainnet")));
    EXPECT_EQ(errorOf(answer), DappRPCError(4100, "Mainnet transactions are off in this build."));
  }
  // Testnets are not affected.
  auto slot = request("sol_signTransaction", txParams(txs["transfer"]));
  ASSERT_EQ(presenter->shown.size(), 1u);
  auto closed = std::move(presenter->shown[0].closed);
  closed();
  EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
}

TEST_F(DappSolana, ARejectedReviewAnswers4001AndSignsNothing) {
  const auto txs = built();
  auto slot = request("sol_signAndSendTransaction", txParams(txs["transfer"]));
  ASSERT_EQ(presenter->shown.size(), 1u);
  presenter->shown[0].closed();
  EXPECT_EQ(errorOf(answerOf(slot)), DappRPCError::rejected());
  EXPECT_EQ(lamports(walletKey), kFunds);
  EXPECT_TRUE(sent.empty());
}

TEST_F(DappSolana, AccountsConnectAndDisconnect) {
  auto answer = answerOf(start("sol_accounts", JSON::object()));
  ASSERT_TRUE(answer.result);
  EXPECT_EQ(*answer.result, (JSON{{"address", wallet.solanaAddress},
                                  {"publicKey", platform::base64Encode(walletKey.bytes())}}));
  answer = answerOf(start("sol_connect", JSON{{"silent", true}}));
  EXPECT_EQ((*answer.result)["address"], wallet.solanaAddress);
  answer = answerOf(start("sol_disconnect", JSON::object()));
  EXPECT_EQ(*answer.result, JSON(nullptr));
  EXPECT_EQ(*answerOf(start("sol_accounts", JSON::object())).result, JSON(nullptr));
  EXPECT_EQ(*answerOf(start("sol_connect", JSON{{"silent", true}})).result, JSON(nullptr));
  EXPECT_TRUE(presenter->shown.empty());
  // Not silent (a text is no Boolean): the user is asked.
  auto slot = request("sol_connect", JSON{{"silent", "true"}});
  ASSERT_EQ(presenter->shown.size(), 1u);
  EXPECT_EQ(approve(), std::nullopt);
  EXPECT_EQ((*answerOf(slot).result)["address"], wallet.solanaAddress);
  // Signing needs the connection.
  sites->disconnectSolana(origin);
  EXPECT_EQ(errorOf(answerOf(start("sol_signTransaction", txParams(built()["transfer"])))),
            DappRPCError::unauthorized());
  EXPECT_EQ(errorOf(answerOf(start("sol_getBalance", JSON::object()))),
            DappRPCError(4200, "Brisel doesn't support sol_getBalance."));
}

TEST_F(DappSolana, Token2022MintsOfTheWalletAreWarnedOfOnce) {
  const auto made = brisel::test::runNodePeer(
      "token2022-mints.mjs", {{"hook", recipient.description()}, {"delegate", recipient.description()}});
  const std::string mint = test::Keypair::random().key.description();
  const std::string foreign = test::Keypair::random().key.description();
  const auto entry = [](int index, const std::string& mint, const std::string& owner) {
    return JSON{{"accountIndex", index},
                {"mint", mint},
                {"owner", owner},
                {"programId", "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb"},
                {"uiTokenAmount", {{"amount", "5"}, {"decimals", 6}}}};
  };
  const JSON list = JSON::array({entry(1, mint, wallet.solanaAddress), entry(2, mint, wallet.solanaAddress),
                                 entry(3, foreign, recipient.description())});
  answers["simulateTransaction"] = [list](const JSON&) {
    return test::FakeNode::result(
        JSON{{"context", {{"slot", 1}}},
             {"value", {{"err", nullptr}, {"preTokenBalances", list}, {"postTokenBalances", list}}}});
  };
  JSON asked;
  answers["getMultipleAccounts"] = [&asked, made](const JSON& request) {
    asked = request["params"][0];
    return test::FakeNode::result(
        JSON{{"context", {{"slot", 1}}},
             {"value", {{{"data", {made["pausable"].get<std::string>(), "base64"}}}}}});
  };
  auto slot = request("sol_signTransaction", txParams(built()["transfer"]));
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
  EXPECT_EQ(asked, JSON::array({mint}));  // the wallet's mints only
  const auto& warnings = presenter->shown[0].approval.warnings;
  const std::string pausable =
      "token " + SolanaDecoder::shortened(mint) + " is pausable: its issuer can freeze all transfers.";
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), pausable), 1);
  presenter->shown[0].closed();
  answerOf(slot);
}

TEST_F(DappSolana, OnAMainnetTheOutflowMeetsTheSpendingPolicy) {
  const auto prices = solAt100();
  const auto txs = built();

  // 0.01 SOL at $100 is $1: over a limit of 50 cents.
  service->spendLimit()->setDailyLimitUSD(*Decimal::parse("0.5"));
  const auto blocked =
      errorOf(answerOf(request("sol_signAndSendTransaction", txParams(txs["transfer"], "solana:mainnet"))));
  EXPECT_EQ(blocked.code(), 4001);
  EXPECT_EQ(blocked.message().rfind("Blocked by Brisel's spending policy: ", 0), 0u) << blocked.message();
  ASSERT_EQ(presenter->notices.size(), 1u);
  EXPECT_TRUE(presenter->shown.empty());

  // Within the limit, signing only counts the dollar when the wallet signs: the page may send it.
  service->spendLimit()->setDailyLimitUSD(Decimal(500));
  auto slot = request("sol_signTransaction", txParams(txs["transfer"], "solana:mainnet"));
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
  EXPECT_EQ(service->spendLimit()->spentLast24h(platform::Date::now()), Decimal(0));
  EXPECT_EQ(approve(), std::nullopt);
  ASSERT_TRUE(answerOf(slot).result);
  EXPECT_EQ(service->spendLimit()->spentLast24h(platform::Date::now()), Decimal(1));
}

// On a mainnet a site's sent transaction counts its review's dollars before it goes out: one whose
// answer is lost after the node took it keeps counting, reads as sent, not failed, and the page is
// told its signature; one the node refused counts nothing and the page hears a rejection.
TEST_F(DappSolana, OnAMainnetASentTransactionCountsOnceTheNodeMayHaveIt) {
  const auto prices = solAt100();
  const struct Case {
    const char* name;
    bool taken;
  } cases[] = {{"the node took it and its answer was lost", true}, {"the node refused it", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter->shown.clear();
    const SolanaPublicKey payee = test::Keypair::random().key;
    const std::string tx = built({{"recipient", payee.description()}})["transfer"].get<std::string>();
    answers["sendTransaction"] = [this, taken = c.taken](const JSON& request) {
      if (!taken) return test::FakeNode::error(-32002, "Transaction simulation failed");
      test::svmAdmin(url_, "sendTransaction", request["params"]);
      return test::ScriptedAnswer{502, "bad gateway", {}};
    };
    const Decimal before = *service->spendLimit()->spentLast24h(platform::Date::now());
    auto slot = request("sol_signAndSendTransaction", txParams(tx, "solana:mainnet"));
    ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
    const auto error = approve();
    ASSERT_TRUE(error);
    const Decimal spent = *service->spendLimit()->spentLast24h(platform::Date::now()) - before;
    if (c.taken) {
      EXPECT_TRUE(error->starts_with("Sent, still confirming.")) << *error;
      EXPECT_EQ(spent, Decimal(1)) << spent.text();
      EXPECT_EQ(lamports(payee), 10'000'000u);
    } else {
      EXPECT_EQ(*error, "Network error: Transaction simulation failed");
      EXPECT_EQ(spent, Decimal(0)) << spent.text();
      EXPECT_TRUE(service->pendingSends()->entries().empty());
      EXPECT_EQ(lamports(payee), 0u);
    }
    const auto answer = answerOf(slot);
    if (c.taken) {
      ASSERT_TRUE(answer.result) << errorOf(answer).message();
      EXPECT_TRUE((*answer.result)["signature"].is_string());
    } else {
      EXPECT_EQ(errorOf(answer), DappRPCError::rejected());
    }
  }
}

// A site's transaction that pays several recipients is titled by all it sends, and each recipient
// new to the wallet is warned of, as on EVM; a recipient paid twice is counted once, with both
// amounts.
TEST_F(DappSolana, EveryRecipientIsCountedAndEachNewOneWarnedOf) {
  admin("brisel_airdrop", {wallet.solanaAddress, 20'000'000'000ull});
  const SolanaPublicKey a = test::Keypair::random().key, b = test::Keypair::random().key;
  const auto made = instructions(a, b, test::Keypair::random().key);
  const auto firstPayment = [](const SolanaPublicKey& to) {
    return "First payment to " + shortAddress(to.description()) + ". Check it character by character.";
  };
  struct Case {
    const char* kind;
    std::string title;
    std::vector<SolanaPublicKey> warned;
    std::uint64_t toA, toB;
  } cases[] = {
      {"twoPayees", "Send 5.001 SOL", {a, b}, 5'000'000'000, 1'000'000},
      {"payTwice", "Send 5 SOL", {a}, 5'000'000'000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    presenter->shown.clear();
    const std::uint64_t beforeA = lamports(a), beforeB = lamports(b);
    auto slot = request("sol_signAndSendTransaction", txParams(made[c.kind]));
    ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
    const core::Approval& shown = presenter->shown[0].approval;
    EXPECT_EQ(shown.title, c.title);
    EXPECT_TRUE(contains(shown.checks, "Simulated on " + Chain::solanaDevnet().name + ": it succeeds"))
        << shown.checks.front();
    std::vector<std::string> warned;
    for (const auto& w : shown.warnings)
      if (w.starts_with("First payment to ")) warned.push_back(w);
    std::vector<std::string> expected;
    for (const auto& to : c.warned) expected.push_back(firstPayment(to));
    EXPECT_EQ(warned, expected);
    EXPECT_EQ(approve(), std::nullopt);
    ASSERT_TRUE(answerOf(slot).result);
    EXPECT_EQ(lamports(a) - beforeA, c.toA);
    EXPECT_EQ(lamports(b) - beforeB, c.toB);
  }
}

// What leaves a nonce account the wallet controls counts toward the daily limit on top of the
// wallet's own balance changes, which don't show it: the node's simulation succeeds and shows the
// wallet paying only its fee, while 50 SOL go to the recipient.
TEST_F(DappSolana, ANonceAccountsWithdrawalCountsTowardTheLimit) {
  const auto prices = solAt100();
  const SolanaPublicKey nonce = test::Keypair::random().key;
  admin("brisel_nonceAccount", {nonce.description(), wallet.solanaAddress, 51'000'000'000ull});
  const auto made = instructions(recipient, cosigner.key, nonce);
  const JSON params = txParams(made["nonceWithdraw"], "solana:mainnet");

  service->spendLimit()->setDailyLimitUSD(Decimal(4999));
  const auto blocked = errorOf(answerOf(request("sol_signTransaction", params)));
  EXPECT_EQ(blocked.code(), 4001);
  EXPECT_NE(blocked.message().find("Over your daily limit"), std::string::npos) << blocked.message();

  service->spendLimit()->setDailyLimitUSD(Decimal(6000));
  auto slot = request("sol_signTransaction", params);
  ASSERT_EQ(presenter->shown.size(), 1u) << (slot->has_value() ? errorOf(**slot).message() : "");
  const core::Approval& shown = presenter->shown[0].approval;
  EXPECT_EQ(shown.title, "Send 50 SOL");
  EXPECT_TRUE(hasRow(shown, "Withdraw nonce account",
                     "50 SOL from " + SolanaDecoder::shortened(nonce.description()) + " to " +
                         SolanaDecoder::shortened(recipient.description())));
  EXPECT_TRUE(contains(shown.checks, "Simulated on " + Chain::solana().name + ": it succeeds"));
  EXPECT_TRUE(contains(shown.warnings, "First payment to " + shortAddress(recipient.description()) +
                                           ". Check it character by character."));
  EXPECT_EQ(approve(), std::nullopt);
  ASSERT_TRUE(answerOf(slot).result);
  EXPECT_EQ(service->spendLimit()->spentLast24h(platform::Date::now()), Decimal(5000));
}

}  // namespace
}  // namespace brisel::wallet
