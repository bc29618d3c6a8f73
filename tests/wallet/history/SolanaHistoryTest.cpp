// Solana history: one transaction to one record, over transactions built under Node with real keys and
// signatures; then whole loads against a local JSON-RPC server, with the disk cache of final records.

#include "support/LocalServer.h"
#include "support/NodePeer.h"
#include "support/TempHome.h"
#include "wallet/history/ChainHistory.h"
#include "wallet/market/MarketError.h"
#include "wallet/rpc/HttpRpcTransport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace brisel::wallet {
namespace {

using Kind = HistoryRecord::Kind;
using Event = HistoryRecord::Event;
using Status = HistoryRecord::Status;
// The cases expect a change in this mint or the next to be shown under the symbols "USDC" and
// "USDT". A mint outside the chain's list is shown as its first four characters and an ellipsis
// instead.
constexpr const char* kUSDC = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";
constexpr const char* kUSDT = "Es9vMFrzaCERmJfrF4H2FYD4KCoNkY11McCe8BenwNYB";
constexpr const char* kSystem = "11111111111111111111111111111111";
// This and the token program below are put ahead of "alice" in one case to prove that the
// counterparty search passes over them, even though their balances also rise there.
constexpr const char* kCompute = "ComputeBudget111111111111111111111111111111";
constexpr const char* kToken = "TokenkegQfeZyiNwAJbNbGKPFXCWuBvf9Ss623VQ5DA";
// The same instant as the blockTime that listTx writes, so a row dated from its block can be told
// apart from one dated by the fixture's clock, which runs 100 seconds later.
const platform::Date kWhen = platform::Date::fromUnix(1'767'261'600);

TEST(SolanaRecord, EachShapeOfTransactionGivesItsRecord) {
  using Moves = std::vector<HistoryRecord::Move>;
  // The input uses short names such as "me" and "alice" for accounts. The Node peer answers with
  // the address behind each name, so expected texts hold placeholders that are filled in only
  // after it has run.
  struct Case {
    std::string name;
    nlohmann::json input;
    // Passed to solanaRecord as its own argument and also decides the expected status, so a case
    // with an "err" in its input has to set it as well.
    bool failed = false;
    // Expected, with "{alice}" standing for alice's address and "{x}" for x's first 4 characters.
    std::optional<Kind> kind;
    Event event = Event::programCall;
    double quantity = 0;
    // An empty optional is itself an expectation: the record must then have no counterparty. The
    // same holds for the amount below.
    std::optional<std::string> counterparty;
    std::optional<double> amount;
    std::string symbol;
    // Compared in order, and filled only for swaps. Every other kind must leave the record's moves
    // empty, which the size check in the loop enforces.
    Moves moves = {};
  };
  // Builds one token balance with a numeric "ui" amount. The case for a null "uiAmount" writes its
  // entry by hand, because it needs "uiString" in place of the number.
  const auto tok = [](const char* owner, std::string mint, double ui) {
    return nlohmann::json{{"owner", owner}, {"mint", std::move(mint)}, {"ui", ui}};
  };
  // Balances are in lamports, 1,000,000,000 to one SOL. In the first case the wallet goes from
  // 2,000,000,000 to 1,499,995,000, a change of -500,005,000; adding back the 5,000 fee it paid
  // leaves -500,000,000, or -0.5 SOL. When alice pays, the wallet's +500,000,000 is taken as it
  // is. A wallet that lost only the fee ends at zero, so no SOL move appears beside its tokens.
  // Two changed tokens make a swap, headed by the first gain: -5 USDC and +7 USDT gives 7 USDT.
  const std::vector<Case> cases = {
      {"a send of 0.5 SOL, fee added back",
       {{"keys", {"me", "alice", kSystem}},
        {"fee", 5000},
        {"pre", {2'000'000'000, 0, 1}},
        {"post", {1'499'995'000, 500'000'000, 1}}},
       false,
       Kind::sent,
       Event::transfer,
       0.5,
       "{alice}",
       -0.5,
       "SOL"},
      {"0.5 SOL from another payer",
       {{"keys", {"alice", "me"}},
        {"fee", 5000},
        {"pre", {2'000'000'000, 0}},
        {"post", {1'499'995'000, 500'000'000}}},
       false,
       Kind::received,
       Event::transfer,
       0.5,
       "{alice}",
       0.5,
       "SOL"},
      {"the counterparty skips the compute-budget and token programs",
       {{"keys", {"me", kCompute, kToken, "alice"}},
        {"fee", 5000},
        {"pre", {2'000'000'000, 1, 1, 0}},
        {"post", {999'995'000, 2, 2, 1'000'000'000}}},
       false,
       Kind::sent,
       Event::transfer,
       1,
       "{alice}",
       -1,
       "SOL"},
      {"no counterparty left",
       {{"keys", {"me", kCompute}}, {"fee", 5000}, {"pre", {2'000'000'000, 1}}, {"post", {999'995'000, 2}}},
       false,
       Kind::sent,
       Event::transfer,
       1,
       std::nullopt,
       -1,
       "SOL"},
      {"a USDC transfer paid by the wallet",
       {{"keys", {"me", kToken}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 1}},
        {"post", {999'995'000, 1}},
        {"preTokens", {tok("me", kUSDC, 10)}},
        {"postTokens", {tok("me", kUSDC, 7.5)}}},
       false,
       Kind::sent,
       Event::transfer,
       2.5,
       std::nullopt,
       -2.5,
       "USDC"},
      {"a token bought with SOL shows the token only",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {2'000'000'000, 0}},
        {"post", {999'995'000, 1'000'000'000}},
        {"postTokens", {tok("me", kUSDT, 150)}}},
       false,
       Kind::received,
       Event::transfer,
       150,
       std::nullopt,
       150,
       "USDT"},
      {"5 USDC sold for 7 USDT",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 0}},
        {"post", {999'995'000, 0}},
        {"preTokens", {tok("me", kUSDC, 5)}},
        {"postTokens", {tok("me", kUSDT, 7)}}},
       false,
       Kind::swap,
       Event::swap,
       7,
       std::nullopt,
       7,
       "USDT",
       {{"USDC", -5}, {"USDT", 7}}},
      {"two tokens in and none out",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 0}},
        {"post", {999'995'000, 0}},
        {"postTokens", {tok("me", kUSDC, 1), tok("me", kUSDT, 2)}}},
       false,
       Kind::swap,
       Event::swap,
       1,
       std::nullopt,
       1,
       "USDC",
       {{"USDC", 1}, {"USDT", 2}}},
      {"a swap that also moved SOL lists SOL last",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {2'000'000'000, 0}},
        {"post", {1'499'995'000, 500'000'000}},
        {"preTokens", {tok("me", kUSDC, 5)}},
        {"postTokens", {tok("me", kUSDT, 7)}}},
       false,
       Kind::swap,
       Event::swap,
       7,
       std::nullopt,
       7,
       "USDT",
       {{"USDC", -5}, {"USDT", 7}, {"SOL", -0.5}}},
      {"a mint the chain doesn't list",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 0}},
        {"post", {999'995'000, 0}},
        {"postTokens", {tok("me", "x", 3)}}},
       false,
       Kind::received,
       Event::transfer,
       3,
       std::nullopt,
       3,
       "{x}…"},
      {"\"uiAmount\" null reads \"uiAmountString\"",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 0}},
        {"post", {999'995'000, 0}},
        {"postTokens", {{{"owner", "me"}, {"mint", kUSDC}, {"uiString", "12.5"}}}}},
       false,
       Kind::received,
       Event::transfer,
       12.5,
       std::nullopt,
       12.5,
       "USDC"},
      {"a token change below 1e-9 is dropped",
       {{"keys", {"me", "pool"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 0}},
        {"post", {999'995'000, 0}},
        {"preTokens", {tok("me", kUSDC, 1)}},
        {"postTokens", {tok("me", kUSDC, 1.0000000005)}}},
       false,
       Kind::contract,
       Event::programCall,
       0,
       std::nullopt,
       std::nullopt,
       ""},
      {"a failed call that only charged the fee",
       {{"keys", {"me", "program"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 1}},
        {"post", {999'995'000, 1}},
        {"err", {{"InstructionError", {0, {{"Custom", 1}}}}}}},
       true,
       Kind::contract,
       Event::programCall,
       0,
       std::nullopt,
       std::nullopt,
       ""},
      {"a transaction without the wallet",
       {{"keys", {"alice", "bob"}},
        {"fee", 5000},
        {"pre", {1'000'000'000, 0}},
        {"post", {499'995'000, 500'000'000}}},
       false,
       std::nullopt,
       Event::programCall,
       0,
       std::nullopt,
       std::nullopt,
       ""},
  };
  nlohmann::json input = nlohmann::json::array();
  for (const auto& c : cases) input.push_back(c.input);
  // One Node run builds all the transactions, so results are matched to cases by position alone.
  const nlohmann::json built = brisel::test::runNodePeer("solana-history.mjs", input);
  // Has to stop the test on a mismatch, since the loop indexes the results with the case's index.
  ASSERT_EQ(built.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto& names = built[i]["names"];
    // Swaps each "{name}" for that account's address, as in "{alice}". For "x" only four
    // characters are used, so "{x}…" becomes the shortened mint expected as a symbol.
    const auto fill = [&](std::string text) {
      for (const auto& [name, address] : names.items()) {
        const std::string written = address.get<std::string>();
        const std::string shown = name == "x" ? written.substr(0, 4) : written;
        // Repeats until the placeholder is gone. This ends because the inserted address has no
        // braces and so can't form the placeholder again.
        for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;)
          text.replace(at, name.size() + 2, shown);
      }
      return text;
    };
    const std::string sig = built[i]["signature"];
    // The case without the wallet has no "me" among its keys, so a string that matches no account
    // stands in for the address.
    const auto me = names.contains("me") ? names["me"].get<std::string>() : std::string("nobody");
    // The peer's transaction is written out as text and parsed again with readJSON, the same way
    // the hand-written texts in the next test reach solanaRecord.
    const auto record = ChainHistory::solanaRecord(readJSON(built[i]["tx"].dump()), sig, kWhen, c.failed, me,
                                                   Chain::solana());
    // A case without a kind expects no record at all, so its remaining expected fields are only
    // fillers and are not compared.
    if (!c.kind) {
      EXPECT_FALSE(record);
      continue;
    }
    // Stops the test here, because the checks below dereference the record.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, *c.kind);
    EXPECT_EQ(record->event, c.event);
    EXPECT_NEAR(record->quantity, c.quantity, 1e-9);
    EXPECT_EQ(record->counterparty, c.counterparty ? std::optional(fill(*c.counterparty)) : std::nullopt);
    // Presence is compared first, so a record that has an amount where none is expected, or the
    // reverse, fails even though the value check below is skipped.
    EXPECT_EQ(record->amount.has_value(), c.amount.has_value());
    if (record->amount && c.amount) {
      EXPECT_NEAR(*record->amount, *c.amount, 1e-9);
    }
    EXPECT_EQ(record->symbol, fill(c.symbol));
    // Guards the indexing below: moves of different lengths would otherwise be read past the end.
    ASSERT_EQ(record->moves.size(), c.moves.size());
    for (std::size_t k = 0; k < c.moves.size(); ++k) {
      EXPECT_EQ(record->moves[k].symbol, c.moves[k].symbol);
      EXPECT_NEAR(record->moves[k].amount, c.moves[k].amount, 1e-9);
    }
    EXPECT_EQ(record->status, c.failed ? Status::failed : Status::confirmed);
    EXPECT_EQ(record->id, sig);
    EXPECT_EQ(record->tx, sig);
    EXPECT_EQ(record->date, kWhen);
    EXPECT_EQ(record->chainID, "solana");
    EXPECT_EQ(record->link, "https://explorer.solana.com/tx/" + sig);
  }
}

// Unusable account keys give no record: an empty list, a missing one, a string in its place, or a
// top-level value that isn't an object. With a readable key list that holds the wallet, a null
// "meta" still gives one.
TEST(SolanaRecord, WhatCannotBeReadGivesNoRecord) {
  const std::string me = "7QAbdrLeMxP5T7ohCfLwUktmGi3ppVon2f1oPaBYJWKc";
  for (const char* text :
       {R"({"transaction":{"message":{"accountKeys":[]}}})", R"({"meta":{},"transaction":{"message":{}}})",
        R"({"meta":{},"transaction":{"message":{"accountKeys":"no"}}})", R"([])"}) {
    EXPECT_FALSE(ChainHistory::solanaRecord(readJSON(text), "s", kWhen, false, me, Chain::solana())) << text;
  }
  // Plain-string keys and missing balances: nothing moved.
  const auto record = ChainHistory::solanaRecord(
      readJSON(R"({"meta":null,"transaction":{"message":{"accountKeys":[")" + me + R"("]}}})"), "s", kWhen,
      false, me, Chain::solana());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->event, Event::programCall);
}

// A JSON-RPC endpoint with scripted answers, counting what it was asked.
class FakeSolana {
 public:
  // The handler captures this object and runs on the server's threads while the test thread waits
  // in a load. Transactions are read in pairs, so two requests can arrive together; the lock keeps
  // the counters and lists consistent.
  FakeSolana() {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
        const auto request = nlohmann::json::parse(req.body);
        const std::string method = request.value("method", "");
        std::lock_guard guard(lock_);
        // Counted before any answer is chosen, so refused requests count too.
        ++asked[method];
        if (method == "getSignaturesForAddress") {
          if (listStatus != 200) {
            res.status = listStatus;
            res.set_content("{}", "application/json");
            return;
          }
          res.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", list}}.dump(),
                          "application/json");
          return;
        }
        // Whatever isn't a request for the signature list is handled as a transaction read, with
        // the signature as its first parameter.
        const std::string sig = request["params"][0];
        // Noted before the lookup, so a read that fails is still listed. The test of rows that
        // aren't final relies on this to see "lost" and "failed" asked for again.
        read.push_back(sig);
        const auto found = txs.find(sig);
        // A signature without a stored transaction gets a 500. Tests leave one out to make that
        // single read fail while the list request succeeds.
        if (found == txs.end()) {
          res.status = 500;
          return;
        }
        res.set_content(
            nlohmann::json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", found->second}}.dump(),
            "application/json");
      });
    });
  }
  std::string url() const { return server_->origin() + "/"; }
  std::mutex lock_;
  // Kept as JSON and not as a vector, so that a test can also serve something that is not an
  // array.
  nlohmann::json list = nlohmann::json::array();
  int listStatus = 200;
  std::map<std::string, nlohmann::json> txs;
  std::map<std::string, int> asked;
  std::vector<std::string> read;

 private:
  // Declared after the fields the handler uses, so it is destroyed before them.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

class SolanaHistory : public ::testing::Test {
 protected:
  brisel::test::TempHome home;
  FakeSolana fake;
  std::vector<double> waits;
  const std::string me = "7QAbdrLeMxP5T7ohCfLwUktmGi3ppVon2f1oPaBYJWKc";
  const std::string walletID = "00000000-0000-0000-0000-000000000001";
  // Must stay below home, fake and waits, since members are built in order of declaration and this
  // one uses the cache folder and the server's address. The wait hook records the pause without
  // sleeping, and the fixed clock makes the load time predictable.
  ChainHistory history{{.rpc = std::make_shared<HttpRpcTransport>(std::make_shared<platform::HttpSession>()),
                        .cache = MarketDiskCache(home.cacheHome()),
                        .endpoints = {.solanaRPC = fake.url()},
                        .wait = [this](double s, std::stop_token) { waits.push_back(s); },
                        .now = [] { return kWhen.adding(100); }}};

  // The name holds both the wallet's id and its address, and has to match the file that
  // ChainHistory writes, or written() and cached() would find nothing.
  std::filesystem::path cacheFile() const {
    return home.cacheHome() / ("brisel-sol-history-" + walletID + "-" + me + ".json");
  }
  // The file's inode: every write renames a new file into place.
  std::optional<ino_t> written() const {
    // No file gives an empty optional, which tests can tell apart from any inode.
    struct stat info {};
    if (stat(cacheFile().c_str(), &info) != 0) return std::nullopt;
    return info.st_ino;
  }
  // Maps each signature to its stored record. A missing file reads as an empty map.
  std::map<std::string, nlohmann::json> cached() const {
    std::ifstream in(cacheFile());
    if (!in) return {};
    return nlohmann::json::parse(in).get<std::map<std::string, nlohmann::json>>();
  }
  // A signature entry and its transaction: a receipt of `lamports` from a payer.
  void listTx(const std::string& sig, std::string status = "finalized", bool withTx = true) {
    // Entries are appended, so the list keeps the order of the calls.
    fake.list.push_back(
        {{"signature", sig}, {"blockTime", 1'767'261'600}, {"err", nullptr}, {"confirmationStatus", status}});
    if (!withTx) return;
    // The wallet is the second key and goes from 0 to 1,000,000,000 lamports, so the row is 1 SOL
    // received from the payer. It didn't pay the fee, so nothing is added back.
    fake.txs[sig] = {
        {"meta",
         {{"fee", 5000},
          {"preBalances", {2'000'000'000, 0}},
          {"postBalances", {1'000'000'000, 1'000'000'000}}}},
        {"transaction", {{"message", {{"accountKeys", {"payer1111111111111111111111111111111111", me}}}}}}};
  }
  std::vector<HistoryRecord> load() { return history.solana(me, walletID); }
  // Resets only what was asked; the served list, the transactions and the recorded waits stay.
  void clearCounts() {
    fake.asked.clear();
    fake.read.clear();
  }
};

TEST_F(SolanaHistory, FinalRowsAreCachedAndReadOnce) {
  for (int i = 0; i < 15; ++i) listTx("sig" + std::to_string(i));
  EXPECT_EQ(load().size(), 15u);
  EXPECT_EQ(fake.asked["getTransaction"], 15);
  // Fifteen reads in pairs make seven full pairs and one single, with a 0.15 second pause between
  // groups and none after the last.
  EXPECT_EQ(waits, std::vector<double>(7, 0.15)) << "eight pairs, seven pauses";
  const auto first = written();
  ASSERT_TRUE(first);
  EXPECT_EQ(cached().size(), 15u);

  // All 15 cached and final: one request, no write.
  clearCounts();
  const auto rows = load();
  EXPECT_EQ(rows.size(), 15u);
  EXPECT_EQ(fake.asked["getSignaturesForAddress"], 1);
  EXPECT_EQ(fake.asked["getTransaction"], 0);
  EXPECT_EQ(written(), first);
  EXPECT_EQ(rows[0].event, Event::transfer);
  EXPECT_EQ(rows[0].kind, Kind::received);
  EXPECT_EQ(rows[0].quantity, 1);
  EXPECT_EQ(rows[0].counterparty, "payer1111111111111111111111111111111111");

  // One new signature on top: one read, and the file keeps the 14 still listed plus the new one.
  clearCounts();
  // Drops "sig14" from the end as "new" goes in at the front, so the list stays at 15 with 14
  // signatures already cached.
  fake.list.erase(fake.list.end() - 1);
  fake.list.insert(fake.list.begin(), nlohmann::json{{"signature", "new"},
                                                     {"blockTime", 1'767'261'700},
                                                     {"err", nullptr},
                                                     {"confirmationStatus", "finalized"}});
  // The content is the same as that of "sig0"; only the listed signature makes it a new row.
  fake.txs["new"] = fake.txs["sig0"];
  EXPECT_EQ(load().size(), 15u);
  EXPECT_EQ(fake.read, std::vector<std::string>{"new"});
  EXPECT_NE(written(), first);
  const auto kept = cached();
  EXPECT_EQ(kept.size(), 15u);
  EXPECT_TRUE(kept.contains("new"));
  // The cache follows the list: a signature that is no longer listed leaves the file at the next
  // write.
  EXPECT_FALSE(kept.contains("sig14"));
}

TEST_F(SolanaHistory, RowsNotFinalAreReadAgainAndFailedReadsStandInWithAPlaceholder) {
  listTx("final");
  listTx("confirmed", "confirmed");
  listTx("lost", "finalized", false);  // its read fails
  fake.list.push_back(
      {{"signature", "failed"}, {"err", {{"InstructionError", {0, "x"}}}}});  // no time either
  // Caught by hand because the exception carries the rows, and those are what is checked.
  try {
    load();
    FAIL() << "a failed read makes the history partial";
  } catch (const PartialHistory& partial) {
    ASSERT_EQ(partial.records.size(), 4u);  // "failed" has no transaction either: a placeholder too
    std::map<std::string, HistoryRecord> byID;
    // Keyed by signature, so the checks don't depend on row order.
    for (const auto& row : partial.records) byID[row.id] = row;
    // Uses count because operator[] would insert a missing row and hide its absence.
    EXPECT_EQ(byID.count("final") + byID.count("confirmed"), 2u);
    EXPECT_EQ(byID["lost"].event, Event::unread);
    // A placeholder takes its status from the signature list: "lost" has a null "err" there and
    // "failed" has an error.
    EXPECT_EQ(byID["lost"].status, Status::confirmed);
    EXPECT_EQ(byID["failed"].event, Event::unread);
    EXPECT_EQ(byID["failed"].status, Status::failed);
    EXPECT_EQ(byID["failed"].date, kWhen.adding(100)) << "no block time: the time of the load";
  }
  const auto kept = cached();
  // "confirmed" was read but isn't final yet, and placeholders aren't stored even when the list
  // says finalized, as for "lost". Storing one would keep the real transaction from being read
  // later.
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.contains("final"));

  clearCounts();
  EXPECT_THROW(load(), PartialHistory);
  // The two reads of a pair can reach the server in either order.
  std::sort(fake.read.begin(), fake.read.end());
  EXPECT_EQ(fake.read, (std::vector<std::string>{"confirmed", "failed", "lost"}));
}

TEST_F(SolanaHistory, OutcomesOfTheSignatureList) {
  // Fills the cache with one final row first, so that each failure below has a file it could
  // damage.
  listTx("final");
  EXPECT_EQ(load().size(), 1u);
  const auto before = written();
  struct Case {
    std::string name;
    std::function<void()> arrange;
    // "?" accepts any exception except PartialHistory, whatever its text.
    std::string error;  // empty: an empty list comes back
  };
  const std::vector<Case> cases = {
      {"a list that is not an array", [&] { fake.list = "busy"; }, MarketError::shapeText},
      {"a server error", [&] { fake.listStatus = 502; }, "?"},
      {"rate-limited throughout", [&] { fake.listStatus = 429; }, "?"},
      {"an empty list", [&] { fake.list = nlohmann::json::array(); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes the shared server, so the list is saved here and put back after the
    // checks, along with the status.
    const auto list = fake.list;
    c.arrange();
    if (c.error.empty()) {
      EXPECT_TRUE(load().empty());
    } else {
      try {
        load();
        ADD_FAILURE() << "no error";
      } catch (const PartialHistory&) {
        // Handlers are tried in order, so this one must come before the general one. Without a
        // signature list there are no rows to offer, and the failure must not pass for a partial
        // history.
        ADD_FAILURE() << "partial";
      } catch (const std::exception& e) {
        if (c.error != "?") {
          EXPECT_EQ(std::string(e.what()), c.error);
        }
      }
      EXPECT_EQ(written(), before) << "the cache stays as it was";
      EXPECT_EQ(cached().size(), 1u);
    }
    fake.list = list;
    fake.listStatus = 200;
  }
}

}  // namespace
}  // namespace brisel::wallet
