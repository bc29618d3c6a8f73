// Swaps and bridge steps carried out on a real runtime: LiteSVM behind the local JSON-RPC node that
// scripts/with-services starts (BRISEL_TEST_SVM_RPC). The aggregator and the bridge service are local
// stand-ins that answer with transactions the tests build. The aggregator's program is a stand-in too:
// the SPL Token program's code loaded at the aggregator's address, which moves the bought token out of
// a pool account the wallet may spend from. Every hostile variant must be refused before the wallet
// password is asked, with the wallet's balances untouched.

#include "ApiFake.h"
#include "LocalEvmNode.h"
#include "LocalSvmNode.h"
#include "RecordAlongside.h"
#include "RpcTestSupport.h"

#include "platform/Base64.h"
#include "platform/Random.h"
#include "platform/crypto/Ed25519.h"
#include "support/ScriptedAuthenticator.h"
#include "support/TempHome.h"
#include "wallet/WalletError.h"
#include "wallet/defi/JupiterChecks.h"
#include "wallet/defi/JupiterSwap.h"
#include "wallet/defi/Relay.h"
#include "wallet/defi/RelayExecution.h"
#include "wallet/defi/WalletSwaps.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaMessage.h"
#include "wallet/solana/SolanaTransaction.h"
#include "support/LocalServer.h"
#include "support/RefusingDefaults.h"
#include "ServiceHarness.h"
#include "SvmNodeProxy.h"
#include "wallet/service/PendingSends.h"
#include "wallet/service/SendRecorder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using platform::Bytes;
using test::ApiFake;

constexpr const char* kPassword = "correct horse";
constexpr std::uint64_t kAirdrop = 10'000'000'000;
constexpr std::uint64_t kIn = 1'000'000'000;  // 1 SOL
constexpr std::uint64_t kOut = 250'000'000;   // 250 TEST
constexpr std::uint64_t kPool = 1'000'000'000'000;

SolanaPublicKey randomKey() {
  Bytes seed(32);
  platform::secureRandomBytes(seed);
  return SolanaPublicKey(*platform::Ed25519::publicKey(seed));
}

Bytes le64(std::uint8_t tag, std::uint64_t value) {
  Bytes data{tag};
  for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return data;
}

class SwapsOnSVM : public test::LocalSvmTest {
 protected:
  void SetUp() override {
    LocalSvmTest::SetUp();
    if (HasFatalFailure()) return;
    setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
    auth_ = std::make_shared<support::ScriptedAuthenticator>();
    vault_ = std::make_unique<KeyVault>(
        std::make_shared<SecureEnclaveFileStore>(SecureEnclaveFileStore::defaultDirectory(), auth_));
    auth_->willAnswer(kPassword);
    record_ = vault_->create("Swaps", 12);
    wallet_ = *SolanaPublicKey::parse(record_->solanaAddress);
    admin("brisel_airdrop", {wallet_.description(), kAirdrop});

    // The aggregator stand-in, a mint under it, a pool the wallet may spend from, the wallet's account.
    admin("brisel_copyProgram",
          {std::string(Jupiter::aggregatorProgram), "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA"});
    mint_ = randomKey();
    poolOwner_ = randomKey();
    const std::string aggregator(Jupiter::aggregatorProgram);
    admin("brisel_createMint", {mint_.description(), 6, randomKey().description(), aggregator});
    pool_ = *SolanaPublicKey::parse(admin("brisel_mintTo", {poolOwner_.description(), mint_.description(),
                                                            kPool, aggregator, wallet_.description()})
                                        .get<std::string>());
    walletTokens_ = *SolanaPublicKey::parse(
        admin("brisel_mintTo", {wallet_.description(), mint_.description(), 0, aggregator})
            .get<std::string>());
    promptsBefore_ = auth_->prompts().size();
  }

  Jupiter::Token test() const { return {mint_.description(), "TEST", "Test token", 6, true}; }

  // The vetted swap: 1 SOL to the pool's owner, 250 TEST from the pool to the wallet.
  std::vector<SolanaInstruction> vettedSwap(std::uint64_t delivered = kOut) const {
    return {
        SolanaInstruction::setComputeUnitLimit(200'000),
        SolanaInstruction::setComputeUnitPrice(1000),
        SolanaInstruction::transfer(wallet_, poolOwner_, kIn),
        SolanaInstruction{*SolanaPublicKey::parse(Jupiter::aggregatorProgram),
                          {{pool_, false, true}, {walletTokens_, false, true}, {wallet_, true, false}},
                          le64(3, delivered)},
    };
  }

  // Jupiter's stand-in: quotes 1 SOL for 250 TEST and answers every swap request with `instructions`
  // as an unsigned transaction of the wallet's.
  void serveJupiter(std::vector<SolanaInstruction> instructions, const SolanaPublicKey* payer = nullptr) {
    const SolanaTransaction tx(
        SolanaMessage(payer ? *payer : wallet_, std::move(instructions), client().latestBlockhash().hash));
    const std::string encoded = platform::base64Encode(tx.serialized());
    const json quote = {{"inputMint", std::string(Jupiter::solMint)},
                        {"inAmount", std::to_string(kIn)},
                        {"outputMint", mint_.description()},
                        {"outAmount", std::to_string(kOut)},
                        {"swapMode", "ExactIn"},
                        {"slippageBps", 50}};
    jupiterAPI_.respondWith([=](const ApiFake::Request& request) {
      if (request.path == "/swap/v1/quote") return ApiFake::Answer{200, quote.dump()};
      return ApiFake::Answer{200, json{{"swapTransaction", encoded}}.dump()};
    });
  }

  std::string swap() {
    const Jupiter::Client jupiter(jupiterAPI_.api(), std::make_shared<platform::HttpSession>());
    const auto quote = jupiter.quote(Jupiter::sol(), test(), kIn, 50);
    return JupiterSwap::execute(quote, record_->id, {true, vault_->wallets()}, jupiter, client(), *vault_,
                                [this] { ++refreshed_; });
  }

  std::string failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const WalletError& e) {
      return e.description();
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
    return "(no error)";
  }

  std::vector<std::string> newPrompts() const {
    const auto all = auth_->prompts();
    return {all.begin() + static_cast<std::ptrdiff_t>(promptsBefore_), all.end()};
  }

  brisel::test::TempHome home_;
  std::shared_ptr<support::ScriptedAuthenticator> auth_;
  std::unique_ptr<KeyVault> vault_;
  std::optional<WalletRecord> record_;
  SolanaPublicKey wallet_{SolanaPublicKey::Bytes32{}};
  SolanaPublicKey mint_{SolanaPublicKey::Bytes32{}};
  SolanaPublicKey poolOwner_{SolanaPublicKey::Bytes32{}};
  SolanaPublicKey pool_{SolanaPublicKey::Bytes32{}};
  SolanaPublicKey walletTokens_{SolanaPublicKey::Bytes32{}};
  std::size_t promptsBefore_ = 0;
  int refreshed_ = 0;
  ApiFake jupiterAPI_;
  ApiFake relayAPI_;
};

TEST_F(SwapsOnSVM, AVettedSwapIsCheckedSimulatedSignedAndConfirmed) {
  serveJupiter(vettedSwap());
  auth_->willAnswer(kPassword);
  const std::string signature = swap();
  EXPECT_FALSE(signature.empty());
  EXPECT_EQ(newPrompts(), std::vector<std::string>{"Buy TEST on Solana"});
  EXPECT_EQ(refreshed_, 1);
  EXPECT_EQ(client().tokenAccountAmount(walletTokens_), UInt128{kOut});
  EXPECT_EQ(client().balance(poolOwner_), kIn);
  EXPECT_EQ(client().balance(wallet_), kAirdrop - kIn - 5000 - 200);  // one signature, 200,000 units at 1000
  const auto status = client().signatureStatus(signature);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success);
}

// A swap's own record (the app's activity row) goes on record beside its book entry before its
// broadcast: one confirmed tells its row so while the book still holds it, then leaves the book; one
// the node refused takes its row back; one whose row can't be written is never signed into a
// broadcast, and nothing moves.
TEST_F(SwapsOnSVM, ASwapsRowIsOnRecordFromBeforeItsBroadcastUntilItsOutcome) {
  enum class Outcome { confirmed, refused, unrecorded };
  std::atomic<Outcome> mode = Outcome::confirmed;
  std::atomic<int> broadcasts = 0;
  // Between the swap and the node: passes everything on, and refuses the broadcast when asked to.
  const auto proxy = brisel::test::LocalServer::plain([&](httplib::Server& server) {
    server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
      const json request = json::parse(req.body);
      if (request.value("method", "") == "sendTransaction") {
        ++broadcasts;
        if (mode == Outcome::refused) {
          res.set_content(json{{"jsonrpc", "2.0"},
                               {"id", request["id"]},
                               {"error", {{"code", -32002}, {"message", "Transaction simulation failed"}}}}
                              .dump(),
                          "application/json");
          return;
        }
      }
      httplib::Client node(url_);
      const auto answer = node.Post("/", req.body, "application/json");
      res.status = answer ? answer->status : 502;
      if (answer) res.set_content(answer->body, "application/json");
    });
  });
  const SolanaClient through(proxy->origin() + "/", test::testTransport());
  const auto defaults =
      std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
  const auto book = std::make_shared<PendingSends>(defaults);
  test::RecordAlongside rows(book);
  const SendRecorder onRecord =
      SendRecorder(book, Chain::solana().id, record_->id, record_->solanaAddress).alongside(rows.hooks());
  const Jupiter::Client jupiter(jupiterAPI_.api(), std::make_shared<platform::HttpSession>());
  const struct Case {
    const char* name;
    Outcome outcome;
    const char* error;  // none: the swap's signature
  } cases[] = {
      {"confirmed", Outcome::confirmed, nullptr},
      {"the node refused it", Outcome::refused, "Network error: Transaction simulation failed"},
      {"its row can't be written", Outcome::unrecorded,
       "Couldn't put this send on record, so nothing was sent. (the record couldn't be written)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rows.clear();
    mode = c.outcome;
    rows.refuse(c.outcome == Outcome::unrecorded);
    const int broadcastsBefore = broadcasts;
    const UInt128 tokensBefore = client().tokenAccountAmount(walletTokens_).value_or(0);
    serveJupiter(vettedSwap());
    const auto quote = jupiter.quote(Jupiter::sol(), test(), kIn, 50);
    auth_->willAnswer(kPassword);
    std::string signature;
    const std::string error = failure([&] {
      signature = JupiterSwap::execute(quote, record_->id, {true, vault_->wallets()}, jupiter, through,
                                       *vault_, {}, JupiterSwap::confirmationWait, {}, onRecord);
    });
    rows.refuse(false);
    EXPECT_TRUE(book->entries().empty());
    switch (c.outcome) {
      case Outcome::confirmed:
        EXPECT_EQ(error, "(no error)");
        EXPECT_EQ(rows.kept(), std::vector<std::string>{signature});
        EXPECT_TRUE(rows.bookedFirst());
        EXPECT_EQ(rows.outcomes(), (std::vector<test::RecordAlongside::Outcome>{{signature, true, true}}));
        EXPECT_EQ(client().tokenAccountAmount(walletTokens_), tokensBefore + kOut);
        break;
      case Outcome::refused:
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(rows.kept().empty());
        EXPECT_EQ(rows.takenBack().size(), 1u);
        EXPECT_TRUE(rows.outcomes().empty());
        EXPECT_EQ(client().tokenAccountAmount(walletTokens_), tokensBefore);
        break;
      case Outcome::unrecorded:
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(broadcasts, broadcastsBefore);
        EXPECT_TRUE(rows.kept().empty());
        EXPECT_EQ(client().tokenAccountAmount(walletTokens_), tokensBefore);
        break;
    }
  }
}

// Quitting while the node holds the swap's answer: the swap's worker is asked to stop once its
// transaction went out. The broadcast still hears its answer, the swap ends as sent and not yet
// confirmed (never as failed), and it stays on the pending book under its signature for a look-up,
// its row beside it.
TEST_F(SwapsOnSVM, ASwapStoppedDuringItsBroadcastStaysOnRecord) {
  std::mutex m;
  std::condition_variable_any cv;
  bool taken = false;
  bool stopped = false;
  // Between the swap and the node: the broadcast goes on to the node, and its answer waits for the
  // stop, then comes a moment after it.
  const auto proxy = brisel::test::LocalServer::plain([&](httplib::Server& server) {
    server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
      httplib::Client node(url_);
      const auto answer = node.Post("/", req.body, "application/json");
      if (!answer) {
        res.status = 502;
        return;
      }
      if (json::parse(req.body).value("method", "") == "sendTransaction") {
        std::unique_lock lock(m);
        taken = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return stopped; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      res.status = answer->status;
      res.set_content(answer->body, "application/json");
    });
  });
  const SolanaClient held(proxy->origin() + "/", test::testTransport());
  serveJupiter(vettedSwap());
  const auto defaults = std::make_shared<platform::UserDefaults>(home_.configHome() / "Brisel" / "defaults.json");
  const auto book = std::make_shared<PendingSends>(defaults);
  test::RecordAlongside rows(book);
  const SendRecorder onRecord =
      SendRecorder(book, Chain::solana().id, record_->id, record_->solanaAddress).alongside(rows.hooks());
  const Jupiter::Client jupiter(jupiterAPI_.api(), std::make_shared<platform::HttpSession>());
  const auto quote = jupiter.quote(Jupiter::sol(), test(), kIn, 50);

  auth_->willAnswer(kPassword);
  std::stop_source quit;
  std::string error;
  std::thread worker([&] {
    error = failure([&] {
      JupiterSwap::execute(quote, record_->id, {true, vault_->wallets()}, jupiter, held, *vault_, {},
                           JupiterSwap::confirmationWait, quit.get_token(), onRecord);
    });
  });
  {
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return taken; }));
  }
  quit.request_stop();  // the app quits
  {
    std::lock_guard lock(m);
    stopped = true;
  }
  cv.notify_all();
  worker.join();

  EXPECT_TRUE(error.starts_with("Sent, still confirming.")) << error;
  const auto entries = book->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].lastValidBlockHeight);
  EXPECT_EQ(entries[0].signer, record_->solanaAddress);
  EXPECT_EQ(rows.kept(), std::vector<std::string>{entries[0].hash});
  EXPECT_TRUE(rows.takenBack().empty());
  EXPECT_TRUE(rows.outcomes().empty());  // for the next start's look-up to tell
  // It landed, once.
  const auto status = client().signatureStatus(entries[0].hash);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success);
  EXPECT_EQ(client().tokenAccountAmount(walletTokens_), UInt128{kOut});
  EXPECT_EQ(client().balance(poolOwner_), kIn);
}

TEST_F(SwapsOnSVM, HostileSwapsAndBridgesAreRefusedBeforeSigning) {
  const SolanaPublicKey stranger = randomKey();
  const SolanaPublicKey memo = *SolanaPublicKey::parse("MemoSq4gqABAXKb96qnH8TysNcWxMyWCqXgDLGmfcHr");
  const std::string memoShort = "Memo\u2026fcHr";
  const auto with = [&](std::function<void(std::vector<SolanaInstruction>&)> change) {
    auto list = vettedSwap();
    change(list);
    return list;
  };
  const std::string swapPrefix = "Jupiter's transaction doesn't match this swap: ";
  const std::string signedNothing = ". Nothing was signed.";
  const std::string relayPrefix = "Relay returned a transaction that doesn't match this swap: ";
  const std::string router = "0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB";
  const Token usdc = *Chain::base().token("USDC");

  // A Relay quote for 25 USDC from Base whose one step is `calls`.
  const auto relayQuote = [&](const json& items) {
    relayAPI_.respondWith([=](const ApiFake::Request&) {
      return ApiFake::Answer{200, json{{"steps", {{{"id", "deposit"}, {"items", items}}}}}.dump()};
    });
    Relay::Client(relayAPI_.api("/"), std::make_shared<platform::HttpSession>())
        .quote(Relay::Place::chain(Chain::base()), usdc, Relay::Place::hyperliquid(), std::nullopt,
               25'000'000, "0xaAaAaAaaAaAaAaaAaAAAAAAAAaaaAaAaAaaAaaAa",
               "0xaAaAaAaaAaAaAaaAaAAAAAAAAaaaAaAaAaaAaaAa");
  };
  const auto evmItem = [&](const std::string& to, const std::string& data, const std::string& value = "0") {
    return json{{"data", {{"to", to}, {"data", data}, {"value", value}, {"chainId", 8453}}}};
  };
  const std::string wordAmount = std::string(56, '0') + "017d7841";  // 25,000,001

  const struct Case {
    const char* name;
    std::function<void()> run;
    std::string refusal;        // a whole sentence, or the start of one that ends in signedNothing
    std::string mentions = {};  // when set, the sentence starts with `refusal` and names this chain error
  } cases[] = {
      {"an unknown program",
       [&] {
         serveJupiter(with([&](auto& l) { l.push_back({memo, {}, {'h', 'i'}}); }));
         swap();
       },
       swapPrefix + "it calls a program a swap doesn't use (" + memoShort + ")" + signedNothing},
      {"SOL to a stranger beyond the swap",
       [&] {
         serveJupiter(
             with([&](auto& l) { l.push_back(SolanaInstruction::transfer(wallet_, stranger, 10'000'001)); }));
         swap();
       },
       swapPrefix + "it sends more SOL than the swap needs" + signedNothing},
      {"tokens to a stranger",
       [&] {
         serveJupiter(with([&](auto& l) {
           l.push_back({SolanaPublicKey::tokenProgram(),
                        {{walletTokens_, false, true}, {stranger, false, true}, {wallet_, true, false}},
                        le64(3, 1)});
         }));
         swap();
       },
       swapPrefix + "it does more than a swap (SPL Token instruction 3)" + signedNothing},
      {"another fee payer",
       [&] {
         serveJupiter(vettedSwap(), &stranger);
         swap();
       },
       swapPrefix + "another account pays its fee" + signedNothing},
      {"a priority fee above the cap",
       [&] {
         serveJupiter(with([&](auto& l) { l[1] = SolanaInstruction::setComputeUnitPrice(50'000'001); }));
         swap();
       },
       swapPrefix + "its priority fee is over 0.01 SOL" + signedNothing},
      {"less output than quoted",
       [&] {
         serveJupiter(vettedSwap(kOut * 995 / 1000 - 1));
         swap();
       },
       "A test run of Jupiter's transaction doesn't match the quote: you'd get less TEST than quoted" +
           signedNothing},
      {"duplicate compute-budget instructions",
       [&] {
         serveJupiter(
             with([&](auto& l) { l.insert(l.begin(), SolanaInstruction::setComputeUnitLimit(1000)); }));
         swap();
       },
       "The swap would fail on Solana: ", "DuplicateInstruction"},
      {"a bridge step on another network",
       [&] {
         relayQuote(json::array({evmItem(router, "0x12345678"),
                                 {{"data", {{"to", router}, {"data", "0x"}, {"chainId", 42161}}}}}));
       },
       relayPrefix + "it runs on another network" + signedNothing},
      {"a bridge approving more than asked",
       [&] {
         relayQuote(
             {evmItem(usdc.address, "0x095ea7b3000000000000000000000000" + router.substr(2) + wordAmount),
              evmItem(router, "0x12345678")});
       },
       relayPrefix + "it uses your USDC in a way a swap doesn't" + signedNothing},
      {"a bridge handing token rights to a stranger",
       [&] {
         relayQuote(
             json::array({evmItem(usdc.address, "0x095ea7b3000000000000000000000000" + std::string(40, 'c') +
                                                    std::string(56, '0') + "017d7840")}));
       },
       relayPrefix + "it lets an unknown address spend your USDC" + signedNothing},
      {"a bridge pulling tokens through another contract",
       [&] { relayQuote(json::array({evmItem(router, "0x23b872dd" + std::string(192, '0'))})); },
       relayPrefix + "it moves or unlocks tokens it shouldn't" + signedNothing},
      {"a bridge sending ETH from a USDC quote",
       [&] { relayQuote(json::array({evmItem(router, "0x12345678", "1")})); },
       relayPrefix + "it sends more than you asked" + signedNothing},
  };
  const std::uint64_t lamportsBefore = client().balance(wallet_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = failure(c.run);
    if (c.mentions.empty()) {
      EXPECT_EQ(got, c.refusal);
    } else {
      EXPECT_TRUE(got.starts_with(c.refusal) && got.ends_with(signedNothing) &&
                  got.find(c.mentions) != std::string::npos)
          << got;
    }
    EXPECT_TRUE(newPrompts().empty()) << "the wallet password was asked";
  }
  EXPECT_EQ(client().balance(wallet_), lamportsBefore);
  EXPECT_EQ(client().tokenAccountAmount(walletTokens_), UInt128{0});
  EXPECT_EQ(refreshed_, 0);
}

TEST_F(SwapsOnSVM, AVettedBridgeFromSolanaCarriesOneComputeBudget) {
  // Relay's stand-in: 0.5 SOL to a deposit address with the request id in a memo, and the service's
  // own compute-budget settings, which must not reach the runtime next to the wallet's.
  const SolanaPublicKey depositAddress = randomKey();
  const std::uint64_t amount = 500'000'000;
  const auto hexOf = [](const Bytes& bytes) {
    std::string out;
    for (auto b : bytes) {
      static const char* digits = "0123456789abcdef";
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  };
  const auto instruction = [&](const SolanaInstruction& i) {
    json keys = json::array();
    for (const auto& a : i.accounts) {
      keys.push_back(
          {{"pubkey", a.key.description()}, {"isSigner", a.isSigner}, {"isWritable", a.isWritable}});
    }
    return json{{"programId", i.program.description()}, {"keys", keys}, {"data", hexOf(i.data)}};
  };
  const json answer = {
      {"steps",
       {{{"id", "deposit"},
         {"requestId", "0xfeed"},
         {"items",
          {{{"data",
             {{"instructions",
               {instruction(SolanaInstruction::setComputeUnitLimit(120'000)),
                instruction(SolanaInstruction::setComputeUnitPrice(900'000'000)),
                instruction(SolanaInstruction::transfer(wallet_, depositAddress, amount)),
                instruction({*SolanaPublicKey::parse("MemoSq4gqABAXKb96qnH8TysNcWxMyWCqXgDLGmfcHr"),
                             {{wallet_, true, false}},
                             {'0', 'x', 'f', 'e', 'e', 'd'}})}}}}}}}}}},
      {"details", {{"currencyIn", {{"amountUsd", "70.5"}}}, {"currencyOut", {{"amountFormatted", "70.1"}}}}}};
  relayAPI_.respondWith([&](const ApiFake::Request&) { return ApiFake::Answer{200, answer.dump()}; });
  const Relay::Client relay(relayAPI_.api("/"), std::make_shared<platform::HttpSession>());
  const Relay::Quote quote =
      relay.quote(Relay::Place::chain(Chain::solana()), std::nullopt, Relay::Place::chain(Chain::base()),
                  std::nullopt, amount, wallet_.description(), "0xaAaAaAaaAaAaAaaAaAAAAAAAAaaaAaAaAaaAaaAa");
  ASSERT_EQ(quote.steps.size(), 1u);
  EXPECT_EQ(quote.requestID, "0xfeed");

  std::vector<std::string> refreshed;
  auth_->willAnswer(kPassword);
  const std::string signature = RelayExecution::execute(
      quote, record_->id, {true, vault_->wallets()},
      [](const Chain&, const std::vector<ContractCall>&) -> std::vector<std::string> {
        throw std::logic_error("no EVM step here");
      },
      [&](const Chain&) -> const SolanaClient& { return client(); }, *vault_,
      [&](const Chain& chain) { refreshed.push_back(chain.id); });
  EXPECT_EQ(newPrompts(), std::vector<std::string>{"Move funds with Relay"});
  EXPECT_EQ(quote.spendUSD(), 70.5);
  EXPECT_EQ(refreshed, std::vector<std::string>{"solana"});
  EXPECT_EQ(client().balance(depositAddress), amount);
  // The wallet's price of 50,000 micro-lamports over the service's limit of 120,000 units, never the
  // service's price.
  EXPECT_EQ(client().balance(wallet_), kAirdrop - amount - 5000 - 6000);
  const auto status = client().signatureStatus(signature);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success);
}

// The wallet service's own swap path (WalletSwaps over a service on the local node), with a stand-in
// between the service and the node that refuses the swap's broadcast or holds its answer until the
// app quits, and notes what a process killed as the broadcast arrived would leave on disk.
class ServiceSwapsOnSVM : public SwapsOnSVM, protected test::ServiceHarness {
 protected:
  using Broadcast = test::SvmNodeProxy::Broadcast;

  void SetUp() override {
    SwapsOnSVM::SetUp();
    if (HasFatalFailure()) return;
    proxy_ = std::make_unique<test::SvmNodeProxy>(url_, &executor, [this] {
      std::lock_guard guard(lock_);
      atBroadcast_ = onDisk();
    });
    start();
  }
  void TearDown() override {
    // A swap a failed check left running ends first: its held answer goes, and the executor runs.
    if (proxy_) proxy_->quit();
    while (running_ > 0) {
      if (executor.waitForJob(std::chrono::milliseconds(20))) executor.drain();
    }
    workers_.clear();
    swaps.reset();
    service.reset();
    proxy_.reset();  // before what its broadcasts note
  }

  // A start of the app: settings, spend ledger and service read again from the files, the service's
  // Solana node behind the stand-in.
  void start() {
    swaps.reset();
    service.reset();
    defaults = brisel::test::refusingDefaults(settingsFile(), refuse);
    defaults->set(Chain::rpcSettingKey(Chain::solana().id), proxy_->origin());
    limit = std::make_shared<SpendLimit>(defaults);
    service = std::make_unique<WalletService>(
        executor, std::shared_ptr<KeyVault>(std::shared_ptr<void>(), vault_.get()),
        std::make_shared<AddressBook>(defaults), limit, std::make_shared<SendLog>(defaults), defaults,
        test::testTransport());
    swaps = std::make_unique<WalletSwaps>(
        executor, *service, Jupiter::Client(jupiterAPI_.api(), std::make_shared<platform::HttpSession>()));
  }
  std::filesystem::path settingsFile() const { return home_.configHome() / "Brisel" / "defaults.json"; }

  // A swap of 1 SOL for 250 TEST under `spend`, on a worker: its signature, or its failure's sentence.
  std::future<std::string> begin(const ReviewedSpend& spend, std::stop_token stop = {},
                                 SendRecorder::Alongside alongside = {}) {
    serveJupiter(vettedSwap());
    const Jupiter::Client jupiter(jupiterAPI_.api(), std::make_shared<platform::HttpSession>());
    const auto quote = jupiter.quote(Jupiter::sol(), test(), kIn, 50);
    auth_->willAnswer(kPassword);
    ++running_;
    std::packaged_task<std::string()> task([this, quote, spend, stop, alongside] {
      std::string outcome;
      try {
        outcome = swaps->executeJupiter(quote, record_->id, spend, stop, alongside);
      } catch (const WalletError& e) {
        outcome = e.description();
      }
      --running_;
      return outcome;
    });
    auto result = task.get_future();
    workers_.emplace_back([task = std::move(task)]() mutable { task(); });
    return result;
  }
  // Runs the executor here until the swap ended.
  std::string finish(std::future<std::string>& swap) {
    while (swap.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (executor.waitForJob(std::chrono::milliseconds(20))) executor.drain();
    }
    executor.drain();
    return swap.get();
  }
  std::string swap(const ReviewedSpend& spend, SendRecorder::Alongside alongside = {}) {
    auto running = begin(spend, {}, std::move(alongside));
    return finish(running);
  }

  // What the files hold: the spend ledger's dollars today and the pending book, as a start reads them.
  struct OnDisk {
    std::optional<Decimal> spent;
    std::vector<PendingSends::Entry> pending;
  };
  OnDisk onDisk() const {
    const auto settings = std::make_shared<platform::UserDefaults>(settingsFile());
    return {SpendLimit(settings).spentLast24h(platform::Date::now()), PendingSends(settings).entries()};
  }
  std::optional<Decimal> spent() const { return limit->spentLast24h(platform::Date::now()); }

  // What the files held as the last broadcast arrived.
  std::optional<OnDisk> atBroadcast() {
    std::lock_guard guard(lock_);
    return atBroadcast_;
  }
  void resetAtBroadcast() {
    std::lock_guard guard(lock_);
    atBroadcast_.reset();
  }

  std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<SpendLimit> limit;
  std::unique_ptr<WalletService> service;
  std::unique_ptr<WalletSwaps> swaps;
  std::unique_ptr<test::SvmNodeProxy> proxy_;

 private:
  std::mutex lock_;
  std::optional<OnDisk> atBroadcast_;
  std::atomic<int> running_{0};
  std::vector<std::jthread> workers_;
};

// Two page transactions (on the local EVM node, standing in for a main network) and a swap, each
// reviewed while $500 of the daily limit was left and each under it alone: the ones approved first
// fit, and the one that would pass the limit together with them is refused at its approval, before
// the wallet password is asked, with nothing sent.
TEST_F(ServiceSwapsOnSVM, PagesAndASwapReviewedTogetherCannotPassTheLimitTogether) {
  ASSERT_FALSE(test::nodeURL().empty())
      << "BRISEL_TEST_EVM_RPC is not set: run the tests under scripts/with-services";
  const test::NodeLock held(test::nodeURL());
  ASSERT_TRUE(held.held());
  const EVMClient node(test::nodeURL(), test::testTransport());
  Chain network = test::localChain(test::nodeURL());
  network.id = "ganache-main";
  network.isTestnet = false;
  const EVMAddress from = *EVMAddress::parse(record_->evmAddress);
  test::sendFromNodeAccount(node, {{"from", test::kFunder},
                                   {"to", from.checksummed()},
                                   {"value", quantityText(UInt128(1'000'000'000'000'000'000ull))}});
  limit->setDailyLimitUSD(Decimal(500));

  const auto preparePage = [&] {
    Bytes address(20);
    platform::secureRandomBytes(address);
    const DappTransactionRequest request{
        from, EVMAddress(address), 1'000'000'000'000'000ull, {}, std::nullopt};
    return await<PreparedDappTransaction>(
        [&](auto done) { service->prepareDappTransaction(request, record_->id, network, done); });
  };
  const auto approvePage = [&](const PreparedDappTransaction& page) {
    auth_->willAnswer(kPassword);
    return test::ServiceHarness::failure([&] {
      await<std::string>(
          [&](auto done) { service->executeDappTransaction(page, "Pay on site.test", Decimal(200), done); });
    });
  };
  const PreparedDappTransaction first = preparePage();
  const PreparedDappTransaction second = preparePage();
  // Every review passes on its own: $200 of the $500 left.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(
        service->policy().evaluate(200.0, std::nullopt, ActionOrigin::user, platform::Date::now()).decision,
        PolicyVerdict::Decision::block);
  }

  EXPECT_EQ(approvePage(first), "(no error)");
  const std::string swapped = swap({platform::Uuid::random(), Decimal(200)});
  EXPECT_TRUE(client().signatureStatus(swapped)) << swapped;
  EXPECT_EQ(spent(), Decimal(400));

  const std::size_t prompts = newPrompts().size();
  const std::uint64_t nonce = node.nonce(from);
  EXPECT_EQ(approvePage(second), "Only $100 of your $500 daily limit is left.");
  EXPECT_EQ(newPrompts().size(), prompts) << "refused before the wallet password";
  EXPECT_EQ(node.nonce(from), nonce) << "nothing sent";
  EXPECT_EQ(spent(), Decimal(400));

  // The same the other way round: with a page's $200 and $100 left, a swap of $150 is refused too.
  EXPECT_EQ(swap({platform::Uuid::random(), Decimal(150)}), "Only $100 of your $500 daily limit is left.");
  EXPECT_EQ(newPrompts().size(), prompts);
  while (service->refreshing().get()) {
    if (executor.waitForJob(std::chrono::milliseconds(20))) executor.drain();
  }
}

// A swap's dollars count toward the daily limit from before its broadcast, under its review: a
// process killed as the broadcast arrives leaves them counted beside the swap's book entry. They go
// again only when the swap certainly stayed unsent, and a review counts once.
TEST_F(ServiceSwapsOnSVM, ASwapsSpendIsBookedBeforeItsBroadcastAndTakenBackOnlyWhenItStayedUnsent) {
  test::RecordAlongside rows(service->pendingSends());
  const platform::Uuid confirmed = platform::Uuid::random();
  const struct Case {
    const char* name;
    Broadcast broadcast;
    bool rowRefused = false;
    bool settingsRefused = false;
    std::optional<platform::Uuid> review = std::nullopt;  // none: a new one
    std::string error = "";                               // none: it lands
    bool broadcasted = true;
    bool counted = false;  // its dollars count once it ended
    bool keyOpened = true;
  } cases[] = {
      {.name = "confirmed", .broadcast = Broadcast::passes, .review = confirmed, .counted = true},
      {.name = "the node refused it",
       .broadcast = Broadcast::refused,
       .error = "Network error: Transaction simulation failed"},
      {.name = "its row can't be written",
       .broadcast = Broadcast::passes,
       .rowRefused = true,
       .error = std::string(SendRecorder::notRecordedText) + " (the record couldn't be written)",
       .broadcasted = false},
      {.name = "its spend can't be written",
       .broadcast = Broadcast::passes,
       .settingsRefused = true,
       .error = std::string(WalletService::spendNotRecordedText) + " (No space left on device)",
       .broadcasted = false,
       .keyOpened = false},
      {.name = "its review was carried out already",
       .broadcast = Broadcast::passes,
       .review = confirmed,
       .error = WalletService::reviewUsedText,
       .broadcasted = false,
       .keyOpened = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    proxy_->set(c.broadcast);
    resetAtBroadcast();
    rows.clear();
    rows.refuse(c.rowRefused);
    const platform::Uuid review = c.review.value_or(platform::Uuid::random());
    const Decimal before = *spent();
    const int broadcastsBefore = proxy_->broadcasts();
    const auto promptsBefore = newPrompts().size();
    const UInt128 tokensBefore = client().tokenAccountAmount(walletTokens_).value_or(0);
    *refuse = c.settingsRefused;
    const std::string outcome = swap({review, Decimal(42)}, rows.hooks());
    *refuse = false;
    rows.refuse(false);
    if (c.error.empty()) {
      EXPECT_TRUE(client().signatureStatus(outcome)) << outcome;
      EXPECT_EQ(client().tokenAccountAmount(walletTokens_), tokensBefore + kOut);
    } else {
      EXPECT_EQ(outcome, c.error);
      EXPECT_EQ(client().tokenAccountAmount(walletTokens_), tokensBefore);
    }
    EXPECT_EQ(newPrompts().size() - promptsBefore, c.keyOpened ? 1u : 0u);
    EXPECT_EQ(proxy_->broadcasts() - broadcastsBefore, c.broadcasted ? 1 : 0);
    if (c.broadcasted) {
      const auto atBroadcast = this->atBroadcast();
      ASSERT_TRUE(atBroadcast);
      EXPECT_EQ(atBroadcast->spent, before + Decimal(42)) << "on disk as the broadcast arrived";
      ASSERT_EQ(atBroadcast->pending.size(), 1u);
      EXPECT_EQ(atBroadcast->pending[0].review, review);
    }
    EXPECT_EQ(spent(), before + Decimal(c.counted ? 42 : 0));
    EXPECT_EQ(onDisk().spent, spent());
    EXPECT_TRUE(service->pendingSends()->entries().empty());
  }
}

// Quitting while the node holds the swap's answer, then the next start: the swap landed once, and
// its spend, its book entry (under its review) and its row were on disk from before the broadcast;
// the next start's look-up settles the entry, and the review still counts once.
TEST_F(ServiceSwapsOnSVM, ASwapQuitDuringItsBroadcastStaysCountedOnceThroughTheNextStart) {
  proxy_->set(Broadcast::heldUntilQuit);
  test::RecordAlongside rows(service->pendingSends());
  const ReviewedSpend spend{platform::Uuid::random(), Decimal(42)};
  std::stop_source quitting;
  auto running = begin(spend, quitting.get_token(), rows.hooks());
  runUntil([&] { return proxy_->taken(); });
  const auto atBroadcast = this->atBroadcast();
  ASSERT_TRUE(atBroadcast);
  EXPECT_EQ(atBroadcast->spent, Decimal(42));
  ASSERT_EQ(atBroadcast->pending.size(), 1u);
  const std::string signature = atBroadcast->pending[0].hash;
  EXPECT_EQ(atBroadcast->pending[0].review, spend.review);
  EXPECT_EQ(rows.kept(), std::vector<std::string>{signature});
  quitting.request_stop();  // the app quits
  proxy_->quit();
  const std::string outcome = finish(running);
  EXPECT_TRUE(outcome.starts_with("Sent, still confirming.")) << outcome;
  const OnDisk left = onDisk();
  EXPECT_EQ(left.spent, Decimal(42));
  ASSERT_EQ(left.pending.size(), 1u);
  EXPECT_EQ(left.pending[0].hash, signature);
  EXPECT_TRUE(rows.takenBack().empty());

  // The next start looks the swap up and settles its entry; the spend stays, once.
  start();
  test::RecordAlongside settled(service->pendingSends());
  bool done = false;
  service->settlePendingSends(std::vector<Chain>{Chain::solana()}, [&] { done = true; });
  runUntil([&] { return done; });
  EXPECT_EQ(settled.outcomes(), (std::vector<test::RecordAlongside::Outcome>{{signature, true, true}}));
  EXPECT_TRUE(service->pendingSends()->entries().empty());
  EXPECT_EQ(spent(), Decimal(42));
  EXPECT_EQ(client().tokenAccountAmount(walletTokens_), UInt128{kOut}) << "landed once";
  proxy_->set(Broadcast::passes);
  EXPECT_EQ(swap(spend), WalletService::reviewUsedText);
  EXPECT_EQ(spent(), Decimal(42));
  EXPECT_EQ(client().tokenAccountAmount(walletTokens_), UInt128{kOut});
}

}  // namespace
}  // namespace brisel::wallet
