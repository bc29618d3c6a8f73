// The spot screens' Solana token reads: the token accounts of an owner under both programs folded by
// mint (on the local SVM, and odd answers from a local JSON-RPC stand-in), Jupiter's prices in
// batches from a local stand-in, one balance and the arrival poll after a buy.

#include "LocalSvmNode.h"
#include "RpcTestSupport.h"

#include "support/LocalServer.h"
#include "wallet/WalletError.h"
#include "wallet/market/SolanaTokenReads.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <set>

namespace brisel::wallet {
namespace {

using nlohmann::json;
using test::Keypair;

// RpcFake files its answers under these two ids and compares them as plain text with the programId
// of a request, so they have to match what the reader sends character for character.
constexpr std::string_view kToken = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
constexpr std::string_view kToken2022 = "TokenzQdBNbLqP5VEhdkAS6EPFLC1PHnBqCXEpPxuEb";

std::shared_ptr<const MarketHTTP> door() { return std::make_shared<const MarketHTTP>(MarketHTTP::Options{}); }

// The default price base is loopback port 1, where the tests count on no server, so a test that
// passes no base of its own gets no prices by accident.
SolanaTokenReads reads(std::string rpc, std::string priceBase = "http://127.0.0.1:1",
                       SolanaTokenReads::Pause pause = {}) {
  return SolanaTokenReads({.rpc = std::move(rpc),
                           .transport = test::testTransport(),
                           .http = door(),
                           .priceBase = std::move(priceBase),
                           .pause = std::move(pause)});
}

class TokenReadsOnSVM : public test::LocalSvmTest {};

TEST_F(TokenReadsOnSVM, FoldsBothProgramsByMintAndSkipsNativeWrappedAndEmpty) {
  const auto owner = Keypair::random().key.description();
  const auto mint = Keypair::random().key.description();
  const auto frozenMint = Keypair::random().key.description();
  const auto emptyMint = Keypair::random().key.description();
  const auto authority = Keypair::random().key.description();
  admin("brisel_createMint", {mint, 6, authority});
  admin("brisel_createMint", {frozenMint, 2, authority, kToken2022});
  admin("brisel_createMint", {emptyMint, 0, authority});
  admin("brisel_createMint", {std::string(SolanaTokenReads::wsolMint), 9, authority});
  // Two accounts of one mint under the Token program, and a third under Token-2022.
  admin("brisel_mintTo", {owner, mint, 5});
  admin("brisel_tokenAccount", {Keypair::random().key.description(), owner, mint, 7});
  // The mint is the same as in the two accounts above and only the program differs, so a fold
  // keyed by program and mint would give 12 and 30 instead of one sum.
  admin("brisel_mintTo", {owner, mint, 30, kToken2022});
  // A Token-2022 mint held in one frozen and one open account.
  admin("brisel_tokenAccount",
        {Keypair::random().key.description(), owner, frozenMint, 100, kToken2022, "frozen"});
  admin("brisel_tokenAccount", {Keypair::random().key.description(), owner, frozenMint, 1, kToken2022});
  // Left out: an empty account, wrapped SOL, and an account marked native of another mint.
  admin("brisel_tokenAccount", {Keypair::random().key.description(), owner, emptyMint, 0});
  // The amount is 2 SOL at nine decimals, so the rule for empty balances cannot be what keeps this
  // account out.
  admin("brisel_mintTo", {owner, std::string(SolanaTokenReads::wsolMint), 2'000'000'000});
  // The trailing true marks the account native. Its 9 units are of emptyMint, so if the flag were
  // ignored that mint would become a third entry and the size check below would fail.
  admin("brisel_tokenAccount",
        {Keypair::random().key.description(), owner, emptyMint, 9, kToken, "initialized", true});

  const auto accounts = reads(url_).readAccounts(owner);
  ASSERT_EQ(accounts.size(), 2u);
  // 5 + 7 under the Token program and 30 under Token-2022.
  EXPECT_EQ(accounts.at(mint), (SolanaTokenAccount{42, 6, false}));
  // One frozen account is enough to mark the whole sum frozen, though 1 of the 101 units sits in
  // an open account.
  EXPECT_EQ(accounts.at(frozenMint), (SolanaTokenAccount{101, 2, true}));

  // The same node answers one mint's balance, and nothing for an owner that holds none.
  const auto r = reads(url_);
  EXPECT_EQ(r.balance(owner, mint), std::optional<UInt128>(42));
  // Zero is an answer the node gave; a read that fails gives nullopt instead, so a caller can tell
  // an empty holding from an unknown one.
  EXPECT_EQ(r.balance(Keypair::random().key.description(), mint), std::optional<UInt128>(0));
  EXPECT_TRUE(r.readAccounts(Keypair::random().key.description()).empty());
}

// received compares each balance it reads with the one passed in and returns only the increase.
// The injected pause records its seconds instead of sleeping, so the test can count the waits
// without spending them.
TEST_F(TokenReadsOnSVM, ArrivalPollSeesTheIncreaseOrGivesUpAfterThreeReads) {
  const auto owner = Keypair::random().key.description();
  const auto mint = Keypair::random().key.description();
  admin("brisel_createMint", {mint, 6, Keypair::random().key.description()});
  admin("brisel_mintTo", {owner, mint, 10});
  std::vector<double> pauses;
  bool landed = false;
  // The tokens land during the first pause.
  auto r = reads(url_, "http://127.0.0.1:1", [&](double seconds, std::stop_token) {
    pauses.push_back(seconds);
    // std::exchange returns the old value, so the 25 units are minted in the first pause only. The
    // later polls share this callback and must find the balance unchanged at 35.
    if (!std::exchange(landed, true)) admin("brisel_mintTo", {owner, mint, 25});
  });
  // The balance goes from 10 to 35 during the pause, so 35 - 10 = 25 arrived, and no second pause
  // follows once the increase is seen.
  EXPECT_EQ(r.received(owner, mint, UInt128(10)), std::optional<UInt128>(25));
  EXPECT_EQ(pauses, std::vector<double>{1.5});

  pauses.clear();
  // From 35 nothing more arrives. Two pauses lie between three reads, and none follows the last
  // read, as nothing would look at the balance after it.
  EXPECT_EQ(r.received(owner, mint, UInt128(35)), std::nullopt);
  EXPECT_EQ(pauses, (std::vector<double>{1.5, 1.5}));

  pauses.clear();
  // Without a balance from before the buy there is nothing to subtract from, so the poll gives up
  // before its first pause.
  EXPECT_EQ(r.received(owner, mint, std::nullopt), std::nullopt);
  EXPECT_TRUE(pauses.empty());
}

// A JSON-RPC stand-in whose token-account answers the test writes per program; a program it has no
// answer for fails with a node error.
class RpcFake {
 public:
  RpcFake() {
    // The handler runs on the server's side while the test calls set and requests from its own
    // thread, so each of them takes lock_.
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& s) {
      s.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
        const json body = json::parse(req.body);
        std::lock_guard guard(lock_);
        ++requests_;
        // A request whose second parameter has no programId ends in the error answer as well,
        // since no test registers a result for the fallback text.
        const std::string program = body["params"][1].value("programId", "");
        json answer = {{"jsonrpc", "2.0"}, {"id", body["id"]}};
        // Both outcomes leave with the same HTTP status, so a failure shows only in the error
        // member of the body.
        if (const auto found = results_.find(program); found != results_.end())
          answer["result"] = found->second;
        else
          answer["error"] = {{"code", -32000}, {"message", "unavailable"}};
        res.set_content(answer.dump(), "application/json");
      });
    });
  }
  // Replaces an earlier answer for the same program, which lets a test change one program between
  // two reads and keep the other.
  void set(std::string_view program, json result) {
    std::lock_guard guard(lock_);
    results_[std::string(program)] = std::move(result);
  }
  int requests() {
    std::lock_guard guard(lock_);
    return requests_;
  }
  std::string url() const { return server_->origin(); }

 private:
  std::mutex lock_;
  std::map<std::string, json> results_;
  int requests_ = 0;
  // Declared last, so it is destroyed first, while the lock, the answers and the counter its
  // handler uses still exist.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// amount is json rather than a string so that a test can also send a bare number. update replaces
// members of info whole and does not merge them, so an extra tokenAmount has to bring both its
// amount and its decimals.
json account(const std::string& mint, json amount, json extra = json::object()) {
  json info = {{"mint", mint}, {"tokenAmount", {{"amount", amount}, {"decimals", 6}}}};
  info.update(extra);
  return {{"pubkey", "x"}, {"account", {{"data", {{"parsed", {{"info", info}}}}}}}};
}

// Two of the ten entries are kept. A zero balance, a minus sign, a fraction, a bare number, an
// empty text, decimals of 1.5 and entries that are no account are passed over without failing the
// read, while "+15" counts as 15.
TEST(TokenReads, AmountTextsAndShapesOfAnswers) {
  RpcFake fake;
  fake.set(kToken, {{"value",
                     {account("Zero", "0"), account("Plus", "+15"), account("Minus", "-1"),
                      account("Frac", "1.5"), account("Num", 15), account("Empty", ""),
                      account("Dec", "3", {{"tokenAmount", {{"amount", "3"}, {"decimals", 1.5}}}}),
                      account("State", "4", {{"state", "Frozen"}}), json::object(), json(7)}}});
  // The answer still has to be set: with none for this program the fake would return an error and
  // the whole read would throw.
  fake.set(kToken2022, json::object());  // no "value": no accounts
  const auto accounts = reads(fake.url()).readAccounts("owner");
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts.at("Plus"), (SolanaTokenAccount{15, 6, false}));
  EXPECT_EQ(accounts.at("State"), (SolanaTokenAccount{4, 6, false}));  // only "frozen" freezes
}

// Each fake answers just one of the two programs, so a failure on either side is covered. A
// partial result would look like a smaller but complete holding, which is why the read throws.
TEST(TokenReads, AnyFailedProgramReadFailsTheWholeRead) {
  RpcFake fake;
  fake.set(kToken, {{"value", json::array({account("Mint", "5")})}});
  EXPECT_THROW(reads(fake.url()).readAccounts("owner"), WalletError);  // Token-2022 fails
  RpcFake other;
  other.set(kToken2022, {{"value", json::array({account("Mint", "5")})}});
  EXPECT_THROW(reads(other.url()).readAccounts("owner"), WalletError);
}

TEST(TokenReads, AmountsOfOneMintThatPass128BitsFailTheRead) {
  RpcFake fake;
  const std::string top = "340282366920938463463374607431768211455";  // 2^128 - 1
  // This account alone fills 128 bits, so the 1 unit from the other program would wrap the sum to
  // 0.
  fake.set(kToken, {{"value", json::array({account("Mint", top)})}});
  fake.set(kToken2022, {{"value", json::array({account("Mint", "1")})}});
  EXPECT_THROW(reads(fake.url()).readAccounts("owner"), WalletError);
  // Adding 0 keeps the sum at the maximum, which is still a valid amount, and the unit of Other
  // goes to a sum of its own.
  fake.set(kToken2022, {{"value", json::array({account("Mint", "0"), account("Other", "1")})}});
  EXPECT_EQ(reads(fake.url()).readAccounts("owner").at("Mint").amount, ~UInt128(0));
}

TEST(TokenReads, BalanceOfTextsThatAreNoKeysAsksNothing) {
  RpcFake fake;
  const auto r = reads(fake.url());
  EXPECT_EQ(r.balance("not a key", std::string(SolanaTokenReads::wsolMint)), std::nullopt);
  EXPECT_EQ(r.balance(std::string(SolanaTokenReads::wsolMint), "0OIl"), std::nullopt);
  EXPECT_EQ(fake.requests(), 0);
  // A node that fails gives none too.
  EXPECT_EQ(r.balance(std::string(SolanaTokenReads::wsolMint), std::string(SolanaTokenReads::wsolMint)),
            std::nullopt);
}

// Jupiter's price API: each mint priced at its index + 1, except those the test names; batches the
// test names fail.
class PriceFake {
 public:
  PriceFake() {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& s) {
      s.Get("/price/v3", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard guard(lock_);
        const std::string ids = req.get_param_value("ids");
        batches_.push_back(ids);
        // The batch was recorded just above, so batches are numbered from 1 over the life of the
        // fake. A test that fails a later one has to count the requests made before it.
        if (failing_.count(batches_.size())) {
          res.status = failStatus_;
          res.set_content(failBody_, "application/json");
          return;
        }
        json answer = json::object();
        std::size_t at = 0;
        while (at <= ids.size()) {
          const auto comma = ids.find(',', at);
          const std::string mint =
              ids.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
          // The price is the length of the mint's text: m0 gets 2 and m119 gets 4. Three names get
          // values that the reader has to leave out.
          answer[mint] = {{"usdPrice", mint == "zero"   ? json(0)
                                       : mint == "neg"  ? json(-1)
                                       : mint == "text" ? json("2")
                                                        : json(mint.size())}};
          // The last mint has no comma after it, and this is where the loop ends.
          if (comma == std::string::npos) break;
          at = comma + 1;
        }
        answer["extra"] = 3;  // a member that is no object
        res.set_content(answer.dump(), "application/json");
      });
    });
  }
  std::vector<std::string> batches() {
    std::lock_guard guard(lock_);
    return batches_;
  }
  // Each call replaces the whole plan: batches, status and body from an earlier call do not carry
  // over.
  void fail(std::set<std::size_t> batches, int status = 500, std::string body = "{}") {
    std::lock_guard guard(lock_);
    failing_ = std::move(batches);
    failStatus_ = status;
    failBody_ = std::move(body);
  }
  std::string origin() const { return server_->origin(); }

 private:
  std::mutex lock_;
  std::vector<std::string> batches_;
  std::set<std::size_t> failing_;
  int failStatus_ = 500;
  std::string failBody_;
  // Last here too, so the server goes before the state its handler reads.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

TEST(TokenPrices, BatchesOfFiftyInOrderAndAFailedBatchLeavesOnlyItsMints) {
  PriceFake fake;
  std::vector<std::string> mints;
  for (int i = 0; i < 120; ++i) mints.push_back("m" + std::to_string(i));
  // 120 mints make batches of 50, 50 and 20. Losing the second takes m50 to m99 with it and leaves
  // 70 prices.
  fake.fail({2});
  const auto r = reads("http://127.0.0.1:1", fake.origin());
  const auto prices = r.prices(mints);
  const auto batches = fake.batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].substr(0, 6), "m0,m1,");
  // A batch of n mints has n - 1 commas.
  EXPECT_EQ(std::count(batches[0].begin(), batches[0].end(), ','), 49);
  EXPECT_EQ(std::count(batches[2].begin(), batches[2].end(), ','), 19);
  EXPECT_TRUE(batches[2].starts_with("m100,"));
  ASSERT_TRUE(prices);
  EXPECT_EQ(prices->size(), 70u);
  EXPECT_EQ(prices->at("m0"), 2);
  EXPECT_FALSE(prices->count("m50"));
  EXPECT_EQ(prices->at("m119"), 4);
  // Each answered batch carried this member, but it was not asked for and is no object.
  EXPECT_FALSE(prices->count("extra"));
  EXPECT_EQ(r.priceURL({"a", "b"}), fake.origin() + "/price/v3?ids=a,b");
}

TEST(TokenPrices, NoneOnlyWhenNoBatchAnsweredAnObject) {
  PriceFake fake;
  const auto r = reads("http://127.0.0.1:1", fake.origin());
  // An empty list is answered with an empty map, not nullopt, and costs no request, so the next
  // call is the fake's first.
  EXPECT_EQ(r.prices({}), (std::optional<std::map<std::string, double>>(std::map<std::string, double>{})));
  EXPECT_TRUE(fake.batches().empty());
  // Prices of 0, below 0 or in text are left out; an answer of only those is still an answer.
  EXPECT_EQ(r.prices({"zero", "neg", "text"}),
            (std::optional<std::map<std::string, double>>(std::map<std::string, double>{})));
  // The call above was request 1, so the three failing calls are requests 2, 3 and 4. The last two
  // answer with status 200, and it is the body alone that makes them fail.
  fake.fail({2});
  EXPECT_EQ(r.prices({"a"}), std::nullopt);  // HTTP 500
  fake.fail({3}, 200, "[1, 2]");
  EXPECT_EQ(r.prices({"a"}), std::nullopt);  // no object
  fake.fail({4}, 200, "not json");
  EXPECT_EQ(r.prices({"a"}), std::nullopt);
  EXPECT_EQ(reads("http://127.0.0.1:1", "http://127.0.0.1:1").prices({"a"}), std::nullopt);  // no server
}

}  // namespace
}  // namespace brisel::wallet
