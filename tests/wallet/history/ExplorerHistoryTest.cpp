// The explorers' histories (Etherscan-style, Blockscout, the VESK explorer) and Hyperliquid's ledger:
// answers of each shape to records, and the outcomes of whole reads against one local server standing
// in for all four.

#include "platform/UserDefaults.h"
#include "support/LocalServer.h"
#include "support/NodePeer.h"
#include "support/TempHome.h"
#include "wallet/history/ChainHistory.h"
#include "wallet/market/MarketError.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <thread>

namespace brisel::wallet {
namespace {

using Kind = HistoryRecord::Kind;
using Event = HistoryRecord::Event;
using Status = HistoryRecord::Status;
using nlohmann::json;
// The fixture's clock is fixed to this, so a record that falls back to the current time can be
// compared exactly.
const platform::Date kNow = platform::Date::fromUnix(1'767'261'600);
// Differs from kMeLower only in letter case. Reads are made with this form while many answers
// carry the other, so telling incoming from outgoing must ignore case.
const std::string kMe = "0x00000000000000000000000000000000000000Aa";
const std::string kMeLower = "0x00000000000000000000000000000000000000aa";
const std::string kOther = "0x1111111111111111111111111111111111111111";
const std::string kHash1 = "0x" + std::string(64, '1');
const std::string kHash2 = "0x" + std::string(64, '2');
const std::string kHash3 = "0x" + std::string(64, '3');

// Every route answers what it is given; requests are counted and the last one kept.
class FakeExplorers {
 public:
  struct Answer {
    int status = 200;
    std::string body = "{}";
  };
  // Turns each request into a route key such as "etherscan:tokentx", "blockscout:transactions",
  // "vesk" or "hyperliquid:0", so a test can answer and count each list on its own.
  FakeExplorers() {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      server.Get(R"(/v2/api)", [this](const httplib::Request& req, httplib::Response& res) {
        serve("etherscan:" + req.get_param_value("action"), req, res);
      });
      server.Get(R"(/api/v2/addresses/([^/]+)/([a-z-]+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   // The second group is the list's name; the address in the first is left out of
                   // the key.
                   serve("blockscout:" + std::string(req.matches[2]), req, res);
                 });
      server.Get(R"(/v1/account/([^/]+)/txns)",
                 [this](const httplib::Request& req, httplib::Response& res) { serve("vesk", req, res); });
      server.Post("/info", [this](const httplib::Request& req, httplib::Response& res) {
        const auto body = json::parse(req.body);
        // Keyed by start time, so successive pages of one ledger can be answered differently. A
        // body without a start time counts as 0.
        serve("hyperliquid:" + std::to_string(body.value("startTime", std::int64_t{0})), req, res);
      });
    });
  }
  std::string origin() const { return server_->origin(); }
  void answer(const std::string& route, Answer a) {
    // Handlers run on the server's threads while the test sets answers and reads counts, so each
    // access to the maps takes this lock.
    std::lock_guard guard(lock_);
    answers_[route] = std::move(a);
  }
  int count(const std::string& route) {
    std::lock_guard guard(lock_);
    // A route that was not asked for reads as zero.
    return counts_[route];
  }
  int total() {
    std::lock_guard guard(lock_);
    int n = 0;
    for (const auto& [route, c] : counts_) n += c;
    return n;
  }
  httplib::Request last(const std::string& route) {
    std::lock_guard guard(lock_);
    // Returned as a copy, so a later request to the same route doesn't change what the test holds.
    return last_[route];
  }
  void reset() {
    std::lock_guard guard(lock_);
    // Clears answers and counts but keeps the last requests, which can still be inspected
    // afterwards.
    answers_.clear();
    counts_.clear();
  }

 private:
  void serve(const std::string& route, const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock_);
    // Counted and kept before the answer is looked up, so a request on a route without an answer
    // still shows in total().
    ++counts_[route];
    last_[route] = req;
    const auto found = answers_.find(route);
    // A route the test did not set up answers 404, so an unexpected request surfaces as an error
    // of the read.
    const Answer a = found == answers_.end() ? Answer{404, "{}"} : found->second;
    res.status = a.status;
    res.set_content(a.body, "application/json");
  }
  std::mutex lock_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> counts_;
  std::map<std::string, httplib::Request> last_;
  // Declared last and so destroyed first, before the lock and maps its handlers use.
  std::unique_ptr<brisel::test::LocalServer> server_;
};

class ExplorerHistory : public ::testing::Test {
 protected:
  // Has to come before history, whose initializer asks it for its address.
  FakeExplorers fake;
  std::vector<double> waits;
  // One local server stands behind the hosts. Waits are written down rather than slept, which
  // keeps the tests fast and lets them check the pause asked for.
  ChainHistory history{{.endpoints = {.etherscan = fake.origin() + "/v2/api",
                                      .veskExplorer = fake.origin(),
                                      .hyperliquidInfo = fake.origin(),
                                      .hyperliquidExplorer = "https://explorer.test"},
                        .ledgerPageSize = 2000,
                        .wait = [this](double s, std::stop_token) { waits.push_back(s); },
                        .now = [] { return kNow; }}};
  const Chain& base = Chain::base();

  static std::string results(const json& list) {
    // The envelope of a successful Etherscan-style answer around the given rows.
    return json{{"status", "1"}, {"message", "OK"}, {"result", list}}.dump();
  }
};

// What a whole read ends as, per source: its rows, or the error the feed lists it under.
struct Outcome {
  std::vector<std::string> ids;
  std::string error;  // "partial", a sentence, or empty
};
template <class Read>
Outcome outcomeOf(Read read) {
  Outcome out;
  try {
    // Ids are added after read() has returned, so a read that throws leaves the list empty.
    for (const auto& row : read()) out.ids.push_back(row.id);
  } catch (const PartialHistory& partial) {
    // This handler stands before the general one so that a partial result keeps its rows and isn't
    // reduced to an error text.
    for (const auto& row : partial.records) out.ids.push_back(row.id);
    out.error = "partial";
  } catch (const std::exception& e) {
    out.error = e.what();
    // An exception with an empty text would look like success, so it gets a mark. In the expected
    // values the same mark means some error whose wording is not fixed.
    if (out.error.empty()) out.error = "?";
  }
  return out;
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class ExplorerHistoryInLocale : public brisel::test::InLocale<ExplorerHistory> {};
INSTANTIATE_TEST_SUITE_P(Locales, ExplorerHistoryInLocale, brisel::test::everyLocale(),
                         brisel::test::ProcessLocale::testName);

// Quantities are divided down from integer texts and must come out the same whichever decimal sign
// the process locale uses.
TEST_P(ExplorerHistoryInLocale, EtherscanStyleRecordsFromBothLists) {
  // The first row gives 2500000 / 10^6 = 2.5 USDC. The second names neither decimals nor symbol,
  // so 18 decimals and the name "token" are assumed, making 10^18 units one token.
  const json tokens = json::array({
      {{"hash", kHash1},
       {"timeStamp", "1767261600"},
       {"from", kOther},
       {"to", kMeLower},
       {"value", "2500000"},
       {"tokenDecimal", "6"},
       {"tokenSymbol", "USDC"}},
      {{"hash", kHash2},
       {"timeStamp", "1767261500"},
       {"from", kMeLower},
       {"to", kOther},
       {"value", "1000000000000000000"}},
      {{"hash", kHash3},
       {"timeStamp", "soon"},
       {"from", kOther},
       {"to", kMeLower},
       {"value", "1"}},               // no time: skipped
      {{"timeStamp", "1767261500"}},  // no hash: skipped
  });
  // Native transfers and calls. A function name is cut at its parenthesis to give the method, and
  // a call that sends value keeps both: 2 * 10^16 wei is 0.02 ETH leaving with "deposit".
  const json txs = json::array({
      // The same hash as the token row: shown once, as the token row.
      {{"hash", kHash2},
       {"timeStamp", "1767261500"},
       {"from", kMeLower},
       {"to", kOther},
       {"value", "0"},
       {"functionName", "swap(uint256 amount)"}},
      {{"hash", "0x" + std::string(64, '4')},
       {"timeStamp", "1767261400"},
       {"from", kOther},
       {"to", kMeLower},
       {"value", "500000000000000000"},
       {"isError", "0"},
       {"functionName", ""}},
      {{"hash", "0x" + std::string(64, '5')},
       {"timeStamp", "1767261300"},
       {"from", kMeLower},
       {"to", kOther},
       {"value", "0"},
       {"isError", "1"},
       {"functionName", "approve(address spender, uint256 value)"}},
      {{"hash", "0x" + std::string(64, '6')},
       {"timeStamp", "1767261200"},
       {"from", kMeLower},
       {"to", kOther},
       {"value", "20000000000000000"},
       {"functionName", "deposit()"}},
      {{"hash", "0x" + std::string(64, '7')},
       {"timeStamp", "1767261100"},
       {"from", kOther},
       {"to", kMeLower},
       {"value", "0"},
       {"functionName", "transfer(address _to, uint256 _value)"}},  // incoming call: none
      {{"hash", "0x" + std::string(64, '8')},
       {"timeStamp", "1767261000"},
       {"from", kMeLower},
       {"to", kOther},
       {"value", "0"}},  // nothing sent, no method: none
  });
  // Written out and read again by the wallet's own JSON reader, so the records are built from the
  // type a real answer yields. The two values are named because the iterators below point into
  // them.
  const JSON tokenJSON = readJSON(tokens.dump()), txJSON = readJSON(txs.dump());
  const auto rows = ChainHistory::etherscanRecords({tokenJSON.begin(), tokenJSON.end()},
                                                   {txJSON.begin(), txJSON.end()}, base, kMe);
  // The quantity is a plain size, while the amount carries the direction's sign and is absent when
  // nothing moved.
  struct Expected {
    std::string id;
    Kind kind;
    Event event;
    double quantity;
    std::string counterparty, method;
    std::optional<double> amount;
    std::string symbol;
    Status status;
  };
  // Ten entries leave five rows. Two token rows are skipped, and of the transactions the repeated
  // hash, the incoming call and the empty one go. Token rows append the symbol to the hash in
  // their id, so different tokens of one transaction stay apart.
  const std::vector<Expected> expected = {
      {kHash1 + ":USDC", Kind::received, Event::transfer, 2.5, kOther, "", 2.5, "USDC", Status::confirmed},
      {kHash2 + ":token", Kind::sent, Event::transfer, 1, kOther, "", -1, "token", Status::confirmed},
      {"0x" + std::string(64, '4'), Kind::received, Event::transfer, 0.5, kOther, "", 0.5, "ETH",
       Status::confirmed},
      {"0x" + std::string(64, '5'), Kind::contract, Event::call, 0, kOther, "approve", std::nullopt, "ETH",
       Status::failed},
      {"0x" + std::string(64, '6'), Kind::contract, Event::call, 0.02, kOther, "deposit", -0.02, "ETH",
       Status::confirmed},
  };
  // Stops the test on a wrong count, since the loop indexes both lists by the same number.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].event, expected[i].event);
    EXPECT_DOUBLE_EQ(rows[i].quantity, expected[i].quantity);
    EXPECT_EQ(rows[i].counterparty, expected[i].counterparty);
    EXPECT_EQ(rows[i].method, expected[i].method);
    EXPECT_EQ(rows[i].amount, expected[i].amount);
    EXPECT_EQ(rows[i].symbol, expected[i].symbol);
    EXPECT_EQ(rows[i].status, expected[i].status);
    EXPECT_EQ(rows[i].chainID, "base");
    // value_or turns a missing hash into a failed comparison instead of a bad access.
    EXPECT_EQ(rows[i].link, "https://basescan.org/tx/" + rows[i].tx.value_or(""));
  }
}

TEST_F(ExplorerHistory, EtherscanStyleOutcomes) {
  const std::string good = results(json::array({{{"hash", kHash1},
                                                 {"timeStamp", "1767261600"},
                                                 {"from", kOther},
                                                 {"to", kMeLower},
                                                 {"value", "1"},
                                                 {"tokenSymbol", "X"}}}));
  // Status "0" is not an error by itself: this is how an address without transactions is reported,
  // and it must read as an empty history.
  const std::string none = R"({"status":"0","message":"No transactions found","result":[]})";
  // Also status "0", but the result is a text instead of a list, and that makes it a failure.
  const std::string limited = R"({"status":"0","message":"NOTOK","result":"Max rate limit reached"})";
  struct Case {
    std::string name;
    FakeExplorers::Answer tokens, txs;
    Outcome expected;
  };
  // The two lists stand or fall together: when the second is rate limited or answers 502, the good
  // token row is dropped as well and only the error remains.
  const std::vector<Case> cases = {
      {"good", {200, good}, {200, none}, {{kHash1 + ":X"}, ""}},
      {"both empty", {200, none}, {200, none}, {{}, ""}},
      {"a rate-limit notice", {200, good}, {200, limited}, {{}, MarketError::shapeText}},
      {"429", {429, "{}"}, {200, none}, {{}, "The server answered 429"}},
      {"502 on the second", {200, good}, {502, "{}"}, {{}, "The server answered 502"}},
      {"not JSON", {200, "<html>"}, {200, none}, {{}, "?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's answers, so a case can't pass on leftovers.
    fake.reset();
    fake.answer("etherscan:tokentx", c.tokens);
    fake.answer("etherscan:txlist", c.txs);
    // The key holds & and =, which would split into a second query parameter if it were pasted in
    // unencoded.
    const auto got = outcomeOf([&] { return history.etherscan(base, kMe, "k&y=1"); });
    EXPECT_EQ(got.ids, c.expected.ids);
    if (c.expected.error == "?") {
      EXPECT_FALSE(got.error.empty());
      EXPECT_NE(got.error, "partial");
    } else {
      EXPECT_EQ(got.error, c.expected.error);
    }
  }
  // The request: the key is one encoded query value, the address as given, 20 newest first; 0.25 s
  // between the two.
  const auto request = fake.last("etherscan:tokentx");
  EXPECT_EQ(request.get_param_value("apikey"), "k&y=1");
  // Checks the raw target as well, because the decoded value above doesn't show how the key was
  // written on the wire.
  EXPECT_NE(request.target.find("apikey=k%26y%3D1"), std::string::npos) << request.target;
  EXPECT_EQ(request.get_param_value("chainid"), "8453");
  EXPECT_EQ(request.get_param_value("address"), kMe);
  EXPECT_EQ(request.get_param_value("offset"), "20");
  EXPECT_EQ(request.get_param_value("sort"), "desc");
  EXPECT_EQ(waits.front(), 0.25);

  // A network without an EVM chain id asks nothing.
  fake.reset();
  EXPECT_TRUE(history.etherscan(Chain::solana(), kMe, "k").empty());
  // The total also counts requests on unanswered routes, so zero means that nothing was sent.
  EXPECT_EQ(fake.total(), 0);
}

TEST_F(ExplorerHistory, BlockscoutRecordsAndOutcomes) {
  // More transfers than the 25 that are used. Their hashes repeat after ten, yet the repeats stay
  // as separate rows. The first has an empty token object to exercise the fallbacks.
  json transfers = json::array();
  for (int i = 0; i < 30; ++i) {
    transfers.push_back({{"transaction_hash", "0x" + std::string(63, 'a') + std::to_string(i % 10)},
                         {"timestamp", "2024-05-01T12:30:45.123Z"},
                         {"from", {{"hash", kOther}}},
                         {"to", {{"hash", kMe}}},
                         {"total", {{"value", "2500000"}, {"decimals", "6"}}},
                         {"token", i == 0 ? json::object() : json{{"symbol", "USDC"}, {"decimals", "6"}}}});
  }
  // The three differ in status and time: mined with a null method, failed with an empty timestamp,
  // and a null status with no timestamp at all.
  const json txs = json::array({
      {{"hash", kHash1},
       {"timestamp", "2024-05-01T12:30:45Z"},
       {"from", {{"hash", kMe}}},
       {"to", {{"hash", kOther}}},
       {"value", "0"},
       {"status", "ok"},
       {"method", nullptr}},
      {{"hash", kHash2},
       {"timestamp", ""},
       {"from", {{"hash", kOther}}},
       {"to", {{"hash", kMe}}},
       {"value", "1000000000000000000"},
       {"status", "error"}},
      {{"hash", kHash3},
       {"from", {{"hash", kMe}}},
       {"to", {{"hash", kOther}}},
       {"value", "1000000000000000000"},
       {"status", nullptr}},
  });
  const JSON transferJSON = readJSON(transfers.dump());
  const std::vector<JSON> tokensList(transferJSON.begin(), transferJSON.end());
  const JSON txJSON = readJSON(txs.dump());
  const std::vector<JSON> txList(txJSON.begin(), txJSON.end());
  const auto& ethereum = Chain::ethereum();
  // The current time is passed in, which makes the fallback for a missing timestamp testable.
  const auto rows = ChainHistory::blockscoutRecords(&tokensList, &txList, ethereum, kMe, kNow);
  // The transactions follow the transfers, so they are rows 25 to 27 in the checks below.
  ASSERT_EQ(rows.size(), 28u) << "25 transfers, then 3 transactions";
  EXPECT_EQ(rows[0].symbol, "token");
  // The decimals are read from the token and not from the total, which does say 6 here: 2500000 /
  // 10^18 = 2.5e-12.
  EXPECT_NEAR(*rows[0].amount, 2.5e-12, 1e-18) << "no decimals: 18";
  EXPECT_EQ(rows[1].kind, Kind::received);
  EXPECT_EQ(rows[1].event, Event::transfer);
  EXPECT_EQ(rows[1].quantity, 2.5);
  EXPECT_EQ(rows[1].symbol, "USDC");
  EXPECT_EQ(rows[1].counterparty, kOther);
  EXPECT_EQ(rows[1].date, platform::Date::fromUnix(1714566645.123));
  // Zero value and no method still makes a row here, whereas the Etherscan-style reader drops such
  // a transaction.
  EXPECT_EQ(rows[25].event, Event::call);
  EXPECT_EQ(rows[25].method, "") << "no method named";
  EXPECT_EQ(rows[25].counterparty, kOther);
  EXPECT_FALSE(rows[25].amount);
  EXPECT_EQ(rows[25].status, Status::confirmed);
  EXPECT_EQ(rows[25].date, platform::Date::fromUnix(1714566645));
  EXPECT_EQ(rows[26].status, Status::failed);
  EXPECT_EQ(rows[26].date, kNow) << "an empty timestamp: now";
  EXPECT_EQ(rows[26].kind, Kind::received);
  EXPECT_EQ(rows[26].quantity, 1);
  EXPECT_EQ(rows[26].symbol, "ETH");
  EXPECT_EQ(rows[27].status, Status::pending) << "a null status is not mined yet";
  EXPECT_EQ(rows[27].kind, Kind::sent);
  // Outgoing, so the amount is negative although the quantity is a plain size.
  EXPECT_EQ(rows[27].amount, -1);
  EXPECT_EQ(rows[27].counterparty, kOther);
  EXPECT_EQ(rows[27].link, "https://etherscan.io/tx/" + kHash3);

  // A transaction's id is its bare hash, without the symbol that token rows carry.
  const std::string good = json{{"items", json::array({txs[0]})}}.dump();
  const std::string empty = R"({"items":[]})";
  struct Case {
    std::string name;
    FakeExplorers::Answer tokens, txs;
    Outcome expected;
  };
  // Unlike the Etherscan-style read, one failed list keeps the other's rows and reports the result
  // as partial, even if no rows are left. When both fail, the error is the one from the
  // transactions, not the 502 of the transfers.
  const std::vector<Case> cases = {
      {"good", {200, empty}, {200, good}, {{kHash1}, ""}},
      {"both empty", {200, empty}, {200, empty}, {{}, ""}},
      {"transfers 502", {502, "{}"}, {200, good}, {{kHash1}, "partial"}},
      {"transactions not JSON", {200, empty}, {200, "<html>"}, {{}, "partial"}},
      {"both fail", {502, "{}"}, {200, R"({"items":"x"})"}, {{}, MarketError::shapeText}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reset();
    fake.answer("blockscout:token-transfers", c.tokens);
    fake.answer("blockscout:transactions", c.txs);
    const auto got = outcomeOf([&] { return history.blockscout(ethereum, fake.origin(), kMe); });
    EXPECT_EQ(got.ids, c.expected.ids);
    EXPECT_EQ(got.error, c.expected.error);
    // Both lists are asked for once in each case, so a failure of the first doesn't stop the
    // second.
    EXPECT_EQ(fake.count("blockscout:token-transfers") + fake.count("blockscout:transactions"), 2);
  }
}

TEST_F(ExplorerHistory, VeskRecordsAndOutcomes) {
  const std::string me = "wallet.vesk";
  // Deposits are in units of 10^-24 VESK and come as numbers or as texts. HASH4 names no signer,
  // so its predecessor is the other party. HASH6 has two deposits that add up to 0.5 + 0.25 =
  // 0.75.
  const json txns = json::array({
      {{"transaction_hash", "HASH1"},
       {"block_timestamp", "1767261600000000000"},
       {"signer_account_id", "alice"},
       {"receiver_account_id", me},
       {"actions", {{{"action", "TRANSFER"}, {"deposit", 1.5e24}}}}},
      {{"transaction_hash", "HASH2"},
       {"signer_account_id", me},
       {"receiver_account_id", "app.vesk"},
       {"actions", {{{"method", "stake"}, {"deposit", "1000000000000000000000000"}}}}},
      {{"transaction_hash", "HASH3"},
       {"signer_account_id", me},
       {"receiver_account_id", "app.vesk"},
       {"actions", {{{"method", "claim"}, {"deposit", 0}}}},
       {"outcomes", {{"status", false}}}},
      {{"transaction_hash", "HASH4"},
       {"predecessor_account_id", "bob"},
       {"receiver_account_id", me},
       {"actions", {{{"method", "ping"}}}},
       {"outcomes", {{"status", nullptr}}}},
      {{"transaction_hash", "HASH5"}, {"signer_account_id", "carol"}, {"receiver_account_id", me}},
      {{"transaction_hash", "HASH6"},
       {"signer_account_id", me},
       {"receiver_account_id", "dave"},
       {"actions", {{{"deposit", "500000000000000000000000"}}, {{"deposit", 2.5e23}}}}},
      {{"block_timestamp", 1}},  // no hash: skipped
  });
  fake.answer("vesk", {200, json{{"txns", txns}}.dump()});
  const auto rows = history.vesk(me);
  const auto request = fake.last("vesk");
  EXPECT_EQ(request.path, "/v1/account/wallet.vesk/txns");
  EXPECT_EQ(request.get_param_value("per_page"), "15");
  struct Expected {
    Kind kind;
    Event event;
    double quantity;
    std::optional<std::string> counterparty;
    std::string method;
    std::optional<double> amount;
    Status status;
  };
  // A method makes a call, outgoing or incoming by who signed. A deposit without a method is a
  // transfer, and no actions at all is a bare interaction. A status of false means failed, but
  // null counts as confirmed, whereas Blockscout's null means pending.
  const std::vector<Expected> expected = {
      {Kind::received, Event::transfer, 1.5, "alice", "", 1.5, Status::confirmed},
      {Kind::contract, Event::call, 1, "app.vesk", "stake", -1, Status::confirmed},
      {Kind::contract, Event::call, 0, "app.vesk", "claim", std::nullopt, Status::failed},
      {Kind::contract, Event::callIn, 0, "bob", "ping", std::nullopt, Status::confirmed},
      {Kind::contract, Event::interaction, 0, "carol", "", std::nullopt, Status::confirmed},
      {Kind::sent, Event::transfer, 0.75, "dave", "", -0.75, Status::confirmed},
  };
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].event, expected[i].event);
    // Compared with a tolerance, since scaling by 10^24 and adding deposits happen in floating
    // point.
    EXPECT_NEAR(rows[i].quantity, expected[i].quantity, 1e-12);
    EXPECT_EQ(rows[i].counterparty, expected[i].counterparty);
    EXPECT_EQ(rows[i].method, expected[i].method);
    // Presence is compared first, so the value check below runs just when both sides have an
    // amount.
    EXPECT_EQ(rows[i].amount.has_value(), expected[i].amount.has_value());
    if (rows[i].amount && expected[i].amount) {
      EXPECT_NEAR(*rows[i].amount, *expected[i].amount, 1e-12);
    }
    EXPECT_EQ(rows[i].status, expected[i].status);
    EXPECT_EQ(rows[i].symbol, "VESK");
    EXPECT_EQ(rows[i].chainID, "vesk");
  }
  // Block times are nanoseconds: 1767261600000000000 / 10^9 = 1767261600.
  EXPECT_EQ(rows[0].date, platform::Date::fromUnix(1767261600));
  // A missing block time becomes the epoch here, not the current time as with Blockscout.
  EXPECT_EQ(rows[1].date, platform::Date::fromUnix(0));
  // A hash of another shape goes into the link as one encoded segment.
  EXPECT_EQ(rows[0].link, "https://explorer.vesk.org/txns/HASH1");
  EXPECT_EQ(ChainHistory::link(Chain::vesk(), "a/../b?c"), "https://explorer.vesk.org/txns/a%2F..%2Fb%3Fc");

  // An object where the list belongs, a bare array as the whole answer, and a server error. The
  // first two are well-formed JSON and are refused for their shape.
  for (const auto& [answer, error] : std::vector<std::pair<FakeExplorers::Answer, std::string>>{
           {{200, R"({"txns":{}})"}, MarketError::shapeText},
           {{200, R"([1])"}, MarketError::shapeText},
           {{502, "{}"}, "The server answered 502"}}) {
    fake.answer("vesk", answer);
    EXPECT_EQ(outcomeOf([&] { return history.vesk(me); }).error, error) << answer.body;
  }
}

// Times are in milliseconds, so the deposit at 2'000 is dated two seconds after the epoch.
json ledgerEntry(std::int64_t time, const std::string& hash, json delta) {
  return {{"time", time}, {"hash", hash}, {"delta", std::move(delta)}};
}

TEST_F(ExplorerHistory, HyperliquidRecordsAndOutcomes) {
  json ledger = json::array();
  // Old filler that pushes the ledger past the 30 entries that are kept, so the cut at the old end
  // can be seen.
  for (int i = 0; i < 39; ++i) {
    ledger.push_back(
        ledgerEntry(1'000 + i, "0xold" + std::to_string(i), {{"type", "deposit"}, {"usdc", "1"}}));
  }
  ledger.push_back(ledgerEntry(2'000, "0xd", {{"type", "deposit"}, {"usdc", "250.5"}}));
  ledger.push_back(
      ledgerEntry(2'001, "0xw", {{"type", "withdraw"}, {"usdc", "10"}, {"nonce", 17}, {"fee", "1"}}));
  // The destination is the wallet in capitals, prefix included, and must still be recognized as
  // incoming.
  ledger.push_back(ledgerEntry(2'002, "0xab12",
                               {{"type", "internalTransfer"},
                                {"usdc", "5"},
                                {"user", kOther},
                                {"destination", "0X00000000000000000000000000000000000000AA"},
                                {"fee", "0"}}));
  ledger.push_back(ledgerEntry(2'003, "0xs",
                               {{"type", "send"},
                                {"user", kMe},
                                {"destination", kOther},
                                {"sourceDex", ""},
                                {"destinationDex", ""},
                                {"token", "USDC"},
                                {"amount", "3"},
                                {"usdcValue", "3"},
                                {"fee", "0"},
                                {"nativeTokenFee", "0"},
                                {"nonce", 9},
                                {"feeToken", ""}}));
  ledger.push_back(
      ledgerEntry(2'004, "0xc", {{"type", "accountClassTransfer"}, {"usdc", "7"}, {"toPerp", true}}));
  // A type that gives no record. Its hash is empty like that of the last entry, so the lookup of
  // "hl-" below works because this one is left out.
  ledger.push_back(ledgerEntry(2'005, "", {{"type", "vaultDeposit"}, {"vault", kOther}, {"usdc", "1"}}));
  ledger.push_back({{"hash", "0xnotime"}, {"delta", {{"type", "deposit"}, {"usdc", "1"}}}});
  // An unreadable amount doesn't drop the entry: it becomes a record with amount 0.
  ledger.push_back(ledgerEntry(2'007, "", {{"type", "deposit"}, {"usdc", "x"}}));
  // Guards the arithmetic below: 47 entries less the last 30 start at index 17, which is why
  // "0xold17" comes first.
  ASSERT_EQ(ledger.size(), 47u);
  fake.answer("hyperliquid:0", {200, ledger.dump()});
  const auto rows = history.hyperliquid(kMe);
  // Compared as text, so the order of the fields counts too. A start time of 0 asks for the ledger
  // from its beginning.
  EXPECT_EQ(fake.last("hyperliquid:0").body,
            R"({"type":"userNonFundingLedgerUpdates","user":")" + kMe + R"(","startTime":0})");
  ASSERT_EQ(rows.size(), 28u) << "the last 30 entries, two of which give no record";
  const auto at = [&](const std::string& id) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    // Reports a missing id without ending the test. An empty record is then returned, so the end
    // iterator is not dereferenced.
    EXPECT_NE(found, rows.end()) << id;
    return found == rows.end() ? HistoryRecord{} : *found;
  };
  EXPECT_EQ(rows.front().id, "hl-0xold17");
  const auto deposit = at("hl-0xd");
  EXPECT_EQ(deposit.event, Event::exchangeDeposit);
  EXPECT_EQ(deposit.quantity, 250.5);
  EXPECT_EQ(deposit.kind, Kind::deposit);
  EXPECT_EQ(deposit.amount, 250.5);
  EXPECT_EQ(deposit.date, platform::Date::fromUnix(2));
  EXPECT_EQ(deposit.link, "https://explorer.test/explorer/address/" + kMe);
  EXPECT_EQ(deposit.chainID, "hyperliquid");
  const auto withdrawal = at("hl-0xw");
  // The amount alone, without the separate fee of 1.
  EXPECT_EQ(withdrawal.amount, -10);
  EXPECT_EQ(withdrawal.kind, Kind::sent);
  EXPECT_EQ(withdrawal.event, Event::exchangeWithdrawal);
  // Deposits and withdrawals use the bare hash as their id, while other types append their name to
  // it.
  const auto in = at("hl-0xab12internalTransfer");
  EXPECT_EQ(in.kind, Kind::received);
  EXPECT_EQ(in.event, Event::exchangeTransfer);
  EXPECT_EQ(in.quantity, 5);
  EXPECT_EQ(in.amount, 5);
  const auto out = at("hl-0xssend");
  EXPECT_EQ(out.kind, Kind::sent);
  EXPECT_EQ(out.event, Event::exchangeTransfer);
  EXPECT_EQ(out.quantity, 3);
  EXPECT_EQ(out.amount, -3);
  // Between the user's own balances: neither in nor out.
  const auto moved = at("hl-0xcaccountClassTransfer");
  EXPECT_EQ(moved.kind, Kind::contract);
  EXPECT_EQ(moved.event, Event::exchangeMove);
  EXPECT_EQ(moved.quantity, 7);
  EXPECT_FALSE(moved.amount);
  const auto noHash = at("hl-");
  // An empty hash is treated as no transaction, not as an empty one.
  EXPECT_FALSE(noHash.tx);
  EXPECT_EQ(noHash.amount, 0);

  // An error object sent with status 200 reads as an empty ledger without an error, while text
  // that isn't JSON and a failed status are reported.
  for (const auto& [answer, error] :
       std::vector<std::pair<FakeExplorers::Answer, std::string>>{{{200, R"({"error":"bad user"})"}, ""},
                                                                  {{200, R"([])"}, ""},
                                                                  {{200, "<html>"}, "?"},
                                                                  {{502, "{}"}, "The server answered 502"}}) {
    fake.answer("hyperliquid:0", answer);
    const auto got = outcomeOf([&] { return history.hyperliquid(kMe); });
    EXPECT_TRUE(got.ids.empty());
    if (error == "?") {
      EXPECT_FALSE(got.error.empty());
    } else {
      EXPECT_EQ(got.error, error) << answer.body;
    }
  }
}

TEST_F(ExplorerHistory, ALedgerLongerThanOnePageIsFollowedToItsNewestRows) {
  // Small pages let 50 entries span several requests, and the limit of ten pages is well above the
  // three needed.
  ChainHistory paged{
      {.endpoints = {.hyperliquidInfo = fake.origin()}, .ledgerPageSize = 20, .ledgerPages = 10}};
  // 50 entries oldest first, served 20 at a time from the start time asked for; two share time 1019.
  std::vector<json> all;
  for (int i = 0; i < 50; ++i) {
    // Entry 20 shares its time with entry 19, the last of the first page. Asking next from 1020
    // would lose it, so the next page has to start at 1019 again.
    all.push_back(ledgerEntry(i == 20 ? 1'019 : 1'000 + i, "0x" + std::to_string(i),
                              {{"type", "deposit"}, {"usdc", "1"}}));
  }
  // Page one holds entries 0 to 19 and ends at 1019, page two holds 19 to 38 and ends at 1038, and
  // page three holds 38 to 49. With 12 entries it isn't full, which ends the reading. Another
  // start time would get a 404.
  for (const std::int64_t start : {0, 1'019, 1'038}) {
    json page = json::array();
    for (const auto& entry : all) {
      if (entry["time"].get<std::int64_t>() >= start && page.size() < 20) page.push_back(entry);
    }
    fake.answer("hyperliquid:" + std::to_string(start), {200, page.dump()});
  }
  const auto rows = paged.hyperliquid(kMe);
  // Entries 19 and 38 arrive twice and must count once: 50 distinct entries cut to the newest 30
  // leave 20 to 49.
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows.front().id, "hl-0x20");
  EXPECT_EQ(rows.back().id, "hl-0x49");
  EXPECT_EQ(fake.count("hyperliquid:0"), 1);
  EXPECT_EQ(fake.count("hyperliquid:1019"), 1);
  EXPECT_EQ(fake.count("hyperliquid:1038"), 1);
  // Every page's request is one the exchange's published SDK accepts.
  const json checked = brisel::test::runNodePeer(
      "hyperliquid-ledger-request.mjs",
      json::array({fake.last("hyperliquid:0").body, fake.last("hyperliquid:1019").body,
                   fake.last("hyperliquid:1038").body}));
  for (const auto& verdict : checked) EXPECT_TRUE(verdict["ok"].get<bool>()) << verdict.dump();
}

TEST(HistoryHosts, RequestsInFlightToOneHostAreCapped) {
  std::mutex lock;
  // The current and the highest number of requests inside the handler, both changed under the lock
  // because the server runs handlers in parallel.
  int inFlight = 0, most = 0;
  auto server = brisel::test::LocalServer::plain([&](httplib::Server& s) {
    s.Get("/v2/api", [&](const httplib::Request&, httplib::Response& res) {
      {
        std::lock_guard guard(lock);
        // Raised on entry and compared at once, so the peak includes the request just arrived.
        most = std::max(most, ++inFlight);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // long enough for the others to pile up
      {
        // Lowered before the response is sent, so a client that starts its next request on
        // receiving this one isn't counted twice.
        std::lock_guard guard(lock);
        --inFlight;
      }
      res.set_content(R"({"message":"No transactions found","result":[]})", "application/json");
    });
  });
  // The pause between the two lists does nothing here, so the limit of two per host is what holds
  // the requests back.
  ChainHistory history{{.endpoints = {.etherscan = server->origin() + "/v2/api"},
                        .perHost = 2,
                        .wait = [](double, std::stop_token) {}}};
  std::vector<std::jthread> wallets;
  for (const auto& chain : Chain::mainnets()) {
    if (chain.kind != ChainKind::evm) continue;
    // One thread per EVM network, all sharing one history and one host. The chain is captured by
    // copy because the thread may run after the loop has moved on.
    wallets.emplace_back([&history, chain] { EXPECT_TRUE(history.etherscan(chain, kMe, "k").empty()); });
  }
  // Destroying the threads joins them, so the reads are finished before the peak is checked.
  wallets.clear();
  // Equal and not just at most: fewer would mean that requests were needlessly sent one by one.
  EXPECT_EQ(most, 2);
}

TEST(HistoryDates, IsoTextsWithTheirOffsets) {
  // Offsets are taken off to reach UTC: 14:30:45+02:00 is 12:30:45, and 07:00:45.5-05:30 is
  // 12:30:45.5. A space for the T, a missing offset or month 13 gives no date, so a time without a
  // zone is not assumed to be UTC.
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"2024-05-01T12:30:45.123Z", 1714566645.123},
      {"2024-05-01T12:30:45Z", 1714566645},
      {"2024-05-01T14:30:45+02:00", 1714566645},
      {"2024-05-01T07:00:45.5-05:30", 1714566645.5},
      {"2024-05-01 12:30:45Z", std::nullopt},
      {"2024-05-01T12:30:45", std::nullopt},
      {"", std::nullopt},
      {"2024-13-01T12:30:45Z", std::nullopt},
  };
  for (const auto& [text, unix] : cases) {
    const auto date = ChainHistory::isoDate(text);
    // Ends the test on a mismatch, so the expected value is known to exist when it is read below.
    ASSERT_EQ(date.has_value(), unix.has_value()) << text;
    if (date) {
      // A double near 1.7 * 10^9 resolves about a quarter of a microsecond, so the fraction is
      // compared with a tolerance.
      EXPECT_NEAR(date->unixSeconds(), *unix, 1e-6) << text;
    }
  }
}

TEST(HistoryHosts, EveryHostIsASetting) {
  brisel::test::TempHome home;
  platform::UserDefaults settings(home.configHome() / "Brisel" / "defaults.json");
  // Default-constructed endpoints serve as the reference, so the checks on unset hosts don't
  // repeat their addresses.
  const ChainHistory::Endpoints defaults;
  EXPECT_EQ(ChainHistory::Endpoints::fromSettings(settings).blockscout, "eth.blockscout.com");
  settings.set("brisel.history.blockscout", std::string("https://blockscout.test"));
  settings.set("brisel.history.veskExplorer", std::string("https://vesk.test"));
  settings.set("brisel.history.etherscan", std::string());  // empty: the default
  const auto read = ChainHistory::Endpoints::fromSettings(settings);
  EXPECT_EQ(read.blockscout, "https://blockscout.test");
  EXPECT_EQ(read.veskExplorer, "https://vesk.test");
  EXPECT_EQ(read.etherscan, defaults.etherscan);
  // A setting that was not touched keeps its default while others are replaced.
  EXPECT_EQ(read.solanaRPC, defaults.solanaRPC);
}

}  // namespace
}  // namespace brisel::wallet
