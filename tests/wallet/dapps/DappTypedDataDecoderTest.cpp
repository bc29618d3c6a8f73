// What the review shows of typed data a page asks the wallet to sign: permits, Permit2 allowances
// and signature transfers, marketplace orders and any other data field by field, over a JSON-RPC
// node on 127.0.0.1 that answers symbol() and decimals() as a token contract would (or wouldn't).
// Hostile documents (missing members, odd kinds, numbers past every width) get plain fallbacks.

#include "wallet/RpcTestSupport.h"
#include "wallet/dapps/AbiCalls.h"

#include "platform/Hex.h"
#include "support/LocalServer.h"
#include "support/NodePeer.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/evm/BigEndian.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brisel::wallet {
namespace {

using test::FakeNode;
using namespace test::abi;
using test::testTransport;
using Rows = std::vector<std::vector<std::string>>;

// Expected rows pass their addresses through the decoder's own shortening, so a change of that
// format would go unnoticed in most rows here; OtherDataFieldByField writes one out in full as
// first six characters, ellipsis, last four.
std::string S(const EVMAddress& a) { return DappDecoder::shortAddress(a); }

// Its symbol and 6 decimals come from the wallet's table without a read: 1500000 shows as 1.5 USDC
// although the fixture's node has no answer for this contract.
const EVMAddress kUSDC = *EVMAddress::parse("0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48");  // listed
const EVMAddress kOdd = filled(0x11);   // answers "ODD", 18 decimals
const EVMAddress kMute = filled(0x22);  // answers nothing
const EVMAddress kBig = filled(0x33);   // answers "BIG", 18 decimals and a supply of 10^27 (a billion BIG)
const EVMAddress kSpender = filled(0xbb);
const EVMAddress kOwner = filled(0xaa);
// 2^256-1, the largest uint256. Numbers this wide go into the documents as strings, because a JSON
// integer can't hold them exactly.
const std::string kMax256 = "115792089237316195423570985008687907853269984665640564039457584007913129639935";
// The two sides of the Permit2 threshold: an amount of 2^100 reads as unlimited, and one unit less
// is still written out as an amount.
const std::string k2to100 = "1267650600228229401496703205376";
const std::string k2to100less1 = "1267650600228229401496703205375";
const std::string k2to64less1 = "18446744073709551615";

// The order of the fields matters: when a permit is shown field by field, its rows follow this
// declaration and not the order of the message's members.
const JSON kPermitTypes = JSON::parse(R"({
  "EIP712Domain": [{"name": "name", "type": "string"}, {"name": "version", "type": "string"},
                   {"name": "chainId", "type": "uint256"}, {"name": "verifyingContract", "type": "address"}],
  "Permit": [{"name": "owner", "type": "address"}, {"name": "spender", "type": "address"},
             {"name": "value", "type": "uint256"}, {"name": "nonce", "type": "uint256"},
             {"name": "deadline", "type": "uint256"}]
})");

// Builds the decoder's input directly, without the parser that a page's text goes through. An
// empty types object leaves out.types empty, as the Permit2 and order documents here do, so those
// must be recognised by their primary type and message alone.
EIP712 document(const std::string& primary, JSON types, JSON domain, JSON message) {
  EIP712 out;
  for (const auto& [name, fields] : types.items()) {
    // Fields are appended in the order of the JSON array, which is the order the field-by-field
    // rows are expected in.
    for (const auto& field : fields) out.types[name].push_back({field["name"], field["type"]});
  }
  out.primaryType = primary;
  out.domain = std::move(domain);
  out.message = std::move(message);
  return out;
}

// The chain ID is that of the Ethereum chain the tests decode for, and the contract is the token
// itself: a permit names its token only through the domain's verifyingContract.
JSON usdcDomain() {
  return {{"name", "USD Coin"}, {"version", "2"}, {"chainId", 1}, {"verifyingContract", kUSDC.checksummed()}};
}

// The message holds no token, so a test that wants another one, or none at all, passes another
// domain. The default is a listed token and costs no node read.
EIP712 permit(JSON message, JSON domain = usdcDomain()) {
  return document("Permit", kPermitTypes, std::move(domain), std::move(message));
}

// A null value or deadline leaves the member out of the message instead of writing a JSON null.
// Without a value the document no longer counts as a permit; without a deadline it does, and only
// the Valid until row goes.
JSON permitMessage(JSON value, JSON deadline) {
  JSON m = {{"owner", kOwner.checksummed()}, {"spender", kSpender.checksummed()}, {"nonce", 0}};
  if (!value.is_null()) m["value"] = std::move(value);
  if (!deadline.is_null()) m["deadline"] = std::move(deadline);
  return m;
}

// One entry of a Permit2 allowance. Without a token the member is absent, but a null expiration is
// written as a JSON null, unlike the null arguments of permitMessage(); the expected result of
// that is an entry without an Expires row.
JSON detail(std::optional<EVMAddress> token, JSON amount, JSON expiration = 1900000000) {
  JSON d = {{"amount", std::move(amount)}, {"expiration", std::move(expiration)}, {"nonce", 0}};
  if (token) d["token"] = token->checksummed();
  return d;
}

// Wraps details, a single object for PermitSingle or an array for PermitBatch, in a message with
// no declared types. sigDeadline is filled in, yet the expected allowance rows show only each
// entry's own expiration, so this date must not turn up as a Valid until row.
EIP712 permit2(const std::string& primary, JSON details) {
  return document(
      primary, JSON::object(),
      {{"name", "Permit2"},
       {"chainId", 1},
       {"verifyingContract", "0x000000000022D473030F116dDEE9F6B43aC78BA3"}},
      {{"details", std::move(details)}, {"spender", kSpender.checksummed()}, {"sigDeadline", 1900000000}});
}

const std::string kPermit2Contract = S(*EVMAddress::parse("0x000000000022D473030F116dDEE9F6B43aC78BA3"));

// The token argument is the symbol, or the plain word "token" when the contract doesn't answer;
// the short address then stands only in the rows.
std::string unlimitedPermit(const std::string& token) {
  return "This signature is an unlimited token approval: " + S(kSpender) + " could move all of your " +
         token + " without another prompt.";
}
// Here the spender is passed in, because a message whose spender is no address reads "the
// spender". The text carries its own unit, such as "1.5 USDC" or "7 units".
std::string limitedPermit(const std::string& spender, const std::string& text) {
  return "This signature lets " + spender + " move up to " + text + " without another prompt.";
}
// Expected as soon as one entry of a batch is unlimited, whatever the others grant. These
// constants are built at start-up in the order they stand, so this one must stay below kSpender.
const std::string kUnlimitedPermit2 = "Unlimited Permit2 approval: " + S(kSpender) +
                                      " could move these tokens without another prompt until it expires.";
// Points to the rows for its amounts, so the same text serves one entry, many, or a batch whose
// details can't be read.
const std::string kLimitedPermit2 =
    "This signature lets " + S(kSpender) + " move the amounts above without another prompt.";

// GoogleTest builds a new fixture for each test, so the node's request count starts at zero in
// each of them and calls() can be compared with 0 at the end of a test.
class DappTypedDataDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Maps a contract to its symbol() answer and its decimals() answer. The keys are compared as
    // text, so the client has to send the checksummed form; an address in lower case would be
    // treated as a contract that reverts. kMute has no entry and kUSDC needs none.
    std::map<std::string, std::pair<JSON, JSON>> contracts{
        {kOdd.checksummed(), {abiText("ODD"), "0x" + hexWord(18)}},
        {kBig.checksummed(), {abiText("BIG"), "0x" + hexWord(18)}},
    };
    // The capture by copy is needed: the responder runs during the test, long after SetUp() has
    // returned and its local map is gone.
    node.respondWith([=](const JSON& request) {
      // Token reads have to come as eth_call. A read through another method gets an error here,
      // and the rows that expect ODD or BIG would fall back to an address or plain units.
      if (request["method"] != "eth_call") return FakeNode::error(-32601, "method not found");
      const JSON& object = request["params"][0];
      const auto found = contracts.find(object["to"].get<std::string>());
      // A contract outside the map reverts for each call, which is how kMute gets its short
      // address as a name and "units" for limited amounts.
      if (found == contracts.end()) return FakeNode::error(3, "execution reverted");
      const std::string data = object["data"];
      // The supply call, answered for kBig alone: 10^27 units at 18 decimals are 10^9 BIG. For
      // kOdd it falls through to the revert at the end, so no share of a supply can be worked out
      // for ODD.
      if (data == "0x18160ddd" && found->first == kBig.checksummed())
        return FakeNode::result("0x" + hexWord(*decimalUInt128("1000000000000000000000000000")));
      if (data == "0x95d89b41") return FakeNode::result(found->second.first);
      if (data == "0x313ce567") return FakeNode::result(found->second.second);
      return FakeNode::error(3, "execution reverted");
    });
  }
  DappIntent decode(const EIP712& data) { return DappDecoder::typedData(data, Chain::ethereum(), client); }
  // Counts the requests of the whole test so far. A test that has decoded something before takes
  // the difference between two readings.
  std::size_t calls() const { return node.requests().size(); }

  // The node must stay declared before the client: the client's initialiser reads node.url(), and
  // members are destroyed in reverse, so the client goes while its node still runs.
  FakeNode node;
  EVMClient client{node.url(), testTransport()};
};

// One document and the review it should give. Rows are compared as a whole, so a missing row, an
// extra one or a changed order fails the case; repeated labels such as Allowance are expected to
// repeat.
struct Case {
  std::string name;
  EIP712 data;
  std::string title;
  Rows lines;
  std::vector<std::string> warnings;
};

// A free function that gets the decoding as a callable, because decode() is a protected member of
// the fixture and each test body hands it over in a lambda. The checks are EXPECT and not ASSERT,
// so one failing case doesn't hide those after it, and the trace names the case.
void expectCases(const std::vector<Case>& cases, const std::function<DappIntent(const EIP712&)>& decode) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DappIntent intent = decode(c.data);
    EXPECT_EQ(intent.title, c.title);
    EXPECT_EQ(intent.lines, c.lines);
    EXPECT_EQ(intent.warnings, c.warnings);
    // Signing moves nothing by itself; the review's checks come from the request.
    EXPECT_TRUE(intent.decoded);
    EXPECT_FALSE(intent.movesFunds);
    EXPECT_FALSE(intent.payee);
    EXPECT_FALSE(intent.outflowUSD);
    EXPECT_TRUE(intent.checks.empty());
  }
}

TEST_F(DappTypedDataDecoder, Permits) {
  // The rows that the domain adds close the list: App from its name and Contract from its
  // verifyingContract. A case whose domain differs spells its rows out instead.
  const Rows tail = {{"App", "USD Coin"}, {"Contract", S(kUSDC)}};
  // Takes the head by value so that the shared tail can be appended to the copy.
  const auto rows = [&](Rows head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::string spender = S(kSpender);
  // USDC has 6 decimals, so 1500000 is 1.5 and 0x5f5e100, which is 100000000, is 100. The two
  // numbers fail differently: an unreadable or too large value (12abc, 2^128) counts as unlimited,
  // the wider reading, while an unreadable or negative deadline only loses its row. A deadline up
  // to 4000000000 is a date and one second more reads Never, however many digits it has; -0 reads
  // as plain 0.
  const std::vector<Case> cases = {
      {"2^256-1 on a listed token, deadline 2^256-1 reads never",
       permit(permitMessage(kMax256, kMax256)),
       "Permit unlimited USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "Unlimited"}, {"Valid until", "Never"}}),
       {unlimitedPermit("USDC")}},
      {"a limited value, a deadline past 4,000,000,000",
       permit(permitMessage("1500000", 4000000001LL)),
       "Permit 1.5 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "1.5 USDC"}, {"Valid until", "Never"}}),
       {limitedPermit(spender, "1.5 USDC")}},
      {"a deadline of exactly 4,000,000,000 is a date",
       permit(permitMessage(2500000, "4000000000")),
       "Permit 2.5 USDC",
       rows({{"Token", "USDC"},
             {"Spender", spender},
             {"Allowance", "2.5 USDC"},
             {"Valid until", DappDecoder::dateText(4000000000)}}),
       {limitedPermit(spender, "2.5 USDC")}},
      {"a deadline of 2^64-1 reads never",
       permit(permitMessage("0x5f5e100", k2to64less1)),
       "Permit 100 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "100 USDC"}, {"Valid until", "Never"}}),
       {limitedPermit(spender, "100 USDC")}},
      {"2^64-1 in hex, after zeros",
       permit(permitMessage("0x5f5e100", "0x0000ffffffffffffffff")),
       "Permit 100 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "100 USDC"}, {"Valid until", "Never"}}),
       {limitedPermit(spender, "100 USDC")}},
      {"2^256-1 in hex",
       permit(permitMessage("0x5f5e100", "0x" + std::string(64, 'f'))),
       "Permit 100 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "100 USDC"}, {"Valid until", "Never"}}),
       {limitedPermit(spender, "100 USDC")}},
      {"a number past every width, written with a plus",
       permit(permitMessage("0x5f5e100", "+" + kMax256 + "0")),
       "Permit 100 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "100 USDC"}, {"Valid until", "Never"}}),
       {limitedPermit(spender, "100 USDC")}},
      {"a negative or broken huge number has no row",
       permit(permitMessage("0x5f5e100", "-" + kMax256)),
       "Permit 100 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "100 USDC"}}),
       {limitedPermit(spender, "100 USDC")}},
      {"digits with a letter in them have no row",
       permit(permitMessage("0x5f5e100", kMax256 + "x")),
       "Permit 100 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "100 USDC"}}),
       {limitedPermit(spender, "100 USDC")}},
      {"a deadline of 0 is the date it names",
       permit(permitMessage("0x5f5e100", 0)),
       "Permit 100 USDC",
       rows({{"Token", "USDC"},
             {"Spender", spender},
             {"Allowance", "100 USDC"},
             {"Valid until", DappDecoder::dateText(0)}}),
       {limitedPermit(spender, "100 USDC")}},
      {"2^64-2 is far enough to be never",
       permit(permitMessage("-0", "18446744073709551614")),
       "Permit 0 USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "0 USDC"}, {"Valid until", "Never"}}),
       {limitedPermit(spender, "0 USDC")}},
      {"a value that is no number counts as unlimited",
       permit(permitMessage("12abc", "soon")),
       "Permit unlimited USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "Unlimited"}}),
       {unlimitedPermit("USDC")}},
      {"2^128 is past the reader: unlimited",
       permit(permitMessage("340282366920938463463374607431768211456", true)),
       "Permit unlimited USDC",
       rows({{"Token", "USDC"}, {"Spender", spender}, {"Allowance", "Unlimited"}}),
       {unlimitedPermit("USDC")}},
      {"an unlisted contract that answers",
       permit(permitMessage("2000000000000000000", nullptr),
              {{"name", "Odd"}, {"verifyingContract", kOdd.checksummed()}}),
       "Permit 2 ODD (unverified)",
       {{"Token", "ODD (unverified)"},
        {"Spender", spender},
        {"Allowance", "2 ODD (unverified)"},
        {"App", "Odd"},
        {"Contract", S(kOdd)}},
       {limitedPermit(spender, "2 ODD (unverified)")}},
      {"a contract that is no token",
       permit(permitMessage(kMax256, nullptr), {{"verifyingContract", kMute.checksummed()}}),
       "Permit unlimited tokens",
       {{"Token", S(kMute)}, {"Spender", spender}, {"Allowance", "Unlimited"}, {"Contract", S(kMute)}},
       {unlimitedPermit("token")}},
      {"no contract, and a spender that is no address",
       permit({{"spender", "0x1234"}, {"value", 7}}, {{"name", 1234}}),
       "Permit 7 units",
       {{"Token", "Unknown"}, {"Spender", "Unknown"}, {"Allowance", "7 units"}, {"App", "1234"}},
       {limitedPermit("the spender", "7 units")}},
  };
  expectCases(cases, [&](const EIP712& d) { return decode(d); });
}

// A document named Permit is treated as one only if its message has a value. Otherwise it falls
// back to the plain listing, where the deadline stays the raw number 1900000000 and the declared
// but absent value gets no row.
TEST_F(DappTypedDataDecoder, APermitWithoutItsValueIsShownFieldByField) {
  const DappIntent intent = decode(permit(permitMessage(nullptr, 1900000000)));
  EXPECT_EQ(intent.title, "Sign for USD Coin");
  EXPECT_EQ(intent.lines, (Rows{{"Type", "Permit"},
                                {"owner", S(kOwner)},
                                {"spender", S(kSpender)},
                                {"nonce", "0"},
                                {"deadline", "1900000000"},
                                {"App", "USD Coin"},
                                {"Contract", S(kUSDC)}}));
  EXPECT_TRUE(intent.warnings.empty());
  // The kind is decided the same way when asked for directly, so callers of typedDataKind() agree
  // with the review on what counts as a permit.
  EXPECT_EQ(DappDecoder::typedDataKind(permit(permitMessage(nullptr, 1))), DappDecoder::TypedDataKind::other);
  // The fallback names no token and so must not ask the node for one.
  EXPECT_EQ(calls(), 0u);
}

// Checks the threshold, the expirations, the order of entries and the fallbacks for odd details,
// then how often the node is asked.
TEST_F(DappTypedDataDecoder, Permit2Allowances) {
  const std::string spender = S(kSpender);
  const std::string date = DappDecoder::dateText(1900000000);
  // Puts the entries between the Spender row and the two domain rows, which is where they stand
  // whatever their number, none included.
  const auto rows = [&](Rows middle) {
    Rows out{{"Spender", spender}};
    out.insert(out.end(), middle.begin(), middle.end());
    out.push_back({"App", "Permit2"});
    out.push_back({"Contract", kPermit2Contract});
    return out;
  };
  // 2^100-1 units at 18 decimals are 1267650600228.229401496703205375 ODD, of which six decimals
  // are shown.
  const std::string justUnder = "1267650600228.229401 ODD (unverified)";
  // Amounts of 1000000 to 5000000 units, or 1 to 5 USDC, differ from each other so that a swapped
  // or lost entry would show.
  JSON five = JSON::array();
  for (int i = 1; i <= 5; ++i) five.push_back(detail(kUSDC, std::to_string(i) + "000000"));
  // Unlimited starts at 2^100 here, well below the 2^128 of a plain permit. An unlimited entry
  // moves to the front with its own expiration, and the others keep their order. The title names
  // the amount if exactly one entry is readable: a batch of "x", 5, one detail and an empty array
  // gives "Permit2: 1 USDC". An expiration of 0 has wording of its own and is not shown as a date
  // in 1970. A missing or non-numeric amount counts as unlimited.
  const std::vector<Case> cases = {
      {"2^100-1 is limited",
       permit2("PermitSingle", detail(kOdd, k2to100less1)),
       "Permit2: " + justUnder,
       rows({{"Allowance", justUnder}, {"Expires", date}}),
       {kLimitedPermit2}},
      {"2^100 is unlimited",
       permit2("PermitSingle", detail(kOdd, k2to100)),
       "Permit2: Unlimited ODD (unverified)",
       rows({{"Allowance", "Unlimited ODD (unverified)"}, {"Expires", date}}),
       {kUnlimitedPermit2}},
      {"2^160-1 is unlimited",
       permit2("PermitSingle", detail(kUSDC, "1461501637330902918203684832716283019655932542975")),
       "Permit2: Unlimited USDC",
       rows({{"Allowance", "Unlimited USDC"}, {"Expires", date}}),
       {kUnlimitedPermit2}},
      {"no token and a huge amount keep the blank",
       permit2("PermitSingle", detail(std::nullopt, kMax256, k2to64less1)),
       "Permit2: Unlimited ",
       rows({{"Allowance", "Unlimited "}, {"Expires", "Never"}}),
       {kUnlimitedPermit2}},
      {"a token that doesn't answer, expiring never",
       permit2("PermitSingle", detail(kMute, "0xffffffffffffffffffffffffffffffffffffffff", 4000000001LL)),
       "Permit2: Unlimited " + S(kMute),
       rows({{"Allowance", "Unlimited " + S(kMute)}, {"Expires", "Never"}}),
       {kUnlimitedPermit2}},
      {"five details show five",
       permit2("PermitBatch", five),
       "Permit2 token approval",
       rows({{"Allowance", "1 USDC"},
             {"Expires", date},
             {"Allowance", "2 USDC"},
             {"Expires", date},
             {"Allowance", "3 USDC"},
             {"Expires", date},
             {"Allowance", "4 USDC"},
             {"Expires", date},
             {"Allowance", "5 USDC"},
             {"Expires", date}}),
       {kLimitedPermit2}},
      {"an expiration of 0 lasts as long as its use, 2^48-1 never expires",
       permit2("PermitBatch", JSON::array({detail(kUSDC, 1000000, 0), detail(kUSDC, 2000000, "281474976710655")})),
       "Permit2 token approval",
       rows({{"Allowance", "1 USDC"},
             {"Expires", "As soon as it is used"},
             {"Allowance", "2 USDC"},
             {"Expires", "Never"}}),
       {kLimitedPermit2}},
      {"the unlimited entry comes first, wherever it stands",
       permit2("PermitBatch", JSON::array({detail(kUSDC, 1000000), detail(kOdd, "2000000000000000000"),
                                           detail(kUSDC, k2to100, 0), detail(kMute, 3)})),
       "Permit2 token approval",
       rows({{"Allowance", "Unlimited USDC"},
             {"Expires", "As soon as it is used"},
             {"Allowance", "1 USDC"},
             {"Expires", date},
             {"Allowance", "2 ODD (unverified)"},
             {"Expires", date},
             {"Allowance", "3 units"},
             {"Expires", date}}),
       {kUnlimitedPermit2}},
      {"one detail in a batch, among things that are no detail",
       permit2("PermitBatch", JSON::array({"x", 5, detail(kUSDC, 1000000, nullptr), JSON::array()})),
       "Permit2: 1 USDC",
       rows({{"Allowance", "1 USDC"}}),
       {kLimitedPermit2}},
      {"details of another kind",
       permit2("PermitBatch", "everything"),
       "Permit2 token approval",
       rows({}),
       {kLimitedPermit2}},
      {"an amount of another kind is unlimited",
       permit2("PermitSingle", detail(kUSDC, JSON::object())),
       "Permit2: Unlimited USDC",
       rows({{"Allowance", "Unlimited USDC"}, {"Expires", date}}),
       {kUnlimitedPermit2}},
  };
  expectCases(cases, [&](const EIP712& d) { return decode(d); });

  // A token is looked up once, however many details name it: two reads for a contract that the
  // table doesn't list.
  JSON odd = JSON::array();
  for (int i = 0; i < 6; ++i) odd.push_back(detail(kOdd, 1));
  // The cases above have already asked the node, kOdd included, so only the difference counts.
  const std::size_t before = calls();
  decode(permit2("PermitBatch", odd));
  // One symbol() and one decimals() for six entries. It also shows that nothing is kept between
  // two decodes: a result remembered from the cases above would make this 0.
  EXPECT_EQ(calls() - before, 2u);
}

// A list longer than the review shows: 16 entries one by one, those that grant the most first, and
// the rest summed up by their tokens and the largest of them; a list of 17 is shown whole.
TEST_F(DappTypedDataDecoder, Permit2ListsLongerThanTheReviewShows) {
  // The addresses differ in their last byte only, which the short form keeps at its end, so each
  // token can be told apart in the rows.
  const auto other = [](int i) {
    EVMAddress::Bytes20 bytes{};
    bytes.fill(0x40);
    bytes[19] = static_cast<std::uint8_t>(i);
    return EVMAddress(bytes);
  };
  // 20 unlisted tokens that don't answer, 18 of them unlimited: 16 unlimited ones shown, the rest
  // named.
  JSON details = JSON::array();
  // The same tokens as a signature transfer, with 2^256-1 in place of 2^100, to show that both
  // kinds of list are ordered and summed up alike.
  JSON permitted = JSON::array();
  for (int i = 0; i < 20; ++i) {
    // Entries 0 and 1 are limited and stand first in the list, so an unsorted review would show
    // them at the top and fail.
    const bool unlimited = i >= 2;
    details.push_back(detail(other(i), unlimited ? k2to100 : "5"));
    permitted.push_back({{"token", other(i).checksummed()}, {"amount", unlimited ? kMax256 : "5"}});
  }
  // Sorted, the list runs 2 to 19 and then 0 and 1. The rows take 2 to 17, which leaves 18, 19, 0
  // and 1: four entries, two of them unlimited. Entries 18 and 19 tie for the largest and the
  // earlier one is named.
  const std::string rest = "And 4 more, 2 of them unlimited: " + S(other(18)) + ", " + S(other(19)) + ", " +
                           S(other(0)) + ", " + S(other(1)) + "; the largest is Unlimited " + S(other(18));
  std::size_t before = calls();
  const DappIntent allowances = decode(permit2("PermitBatch", details));
  // 20 tokens at two reads each: the tokens that are only summed up are looked up as well.
  EXPECT_EQ(calls() - before, 40u);  // symbol() and decimals() of each
  // Spender, 16 pairs of Allowance and Expires, the summary, then App and Contract: 36 rows. This
  // is an ASSERT because the checks below index into the rows.
  ASSERT_EQ(allowances.lines.size(), 1u + 2 * 16 + 1 + 2);
  for (int i = 0; i < 16; ++i) {
    // Entry i of the sorted list has its Allowance at row 1 + 2i, after Spender and the pairs
    // before it, and holds token i + 2 because the two limited ones moved to the end.
    EXPECT_EQ(allowances.lines[1 + 2 * static_cast<std::size_t>(i)],
              (std::vector<std::string>{"Allowance", "Unlimited " + S(other(i + 2))}));
  }
  // Row 33 follows Spender and the 32 rows of the 16 pairs. The summary has no Expires row of its
  // own.
  EXPECT_EQ(allowances.lines[33], (std::vector<std::string>{"Allowance", rest}));
  EXPECT_EQ(allowances.warnings, std::vector<std::string>{kUnlimitedPermit2});

  const DappIntent transfers = decode(document("PermitBatchTransferFrom", JSON::object(), JSON::object(),
                                               {{"permitted", permitted},
                                                {"spender", kSpender.checksummed()},
                                                {"nonce", 1},
                                                {"deadline", 1900000000}}));
  // The domain is empty, so there is no App or Contract row: Spender, 16 amounts, the summary and
  // Valid until.
  ASSERT_EQ(transfers.lines.size(), 1u + 16 + 1 + 1);
  // An unlimited transfer entry doesn't name its token in its own row, unlike an allowance, while
  // the summary below names tokens in both.
  EXPECT_EQ(transfers.lines[1], (std::vector<std::string>{"Up to", "Unlimited"}));
  EXPECT_EQ(transfers.lines[17], (std::vector<std::string>{"Up to", rest}));

  // 17 entries are all shown, one more than the rows of a summed-up list.
  JSON limited = JSON::array();
  for (int i = 0; i < 17; ++i) limited.push_back(detail(kUSDC, 1000000));
  const DappIntent whole = decode(permit2("PermitBatch", limited));
  // Summing up a single leftover entry would save no entry from the list, so 17 stay whole: 1 + 34
  // + 2 rows.
  ASSERT_EQ(whole.lines.size(), 1u + 2 * 17 + 2);
  // Row 33 is the Allowance of the 17th entry, the place where a summary would stand if the list
  // were cut at 16.
  EXPECT_EQ(whole.lines.at(33), (std::vector<std::string>{"Allowance", "1 USDC"}));
  EXPECT_EQ(whole.warnings, std::vector<std::string>{kLimitedPermit2});
}

// Lists of 17 to 40 entries of 1 USDC with one entry that moves everything (10^29 units, below the
// thresholds that make an amount unlimited) at each position: that entry is shown first, judged by
// its dollars for a listed stablecoin and by its share of the supply for a token the contract
// answers for; the rest names its token and its largest amount. The token read from its contract
// takes a few of the positions, to keep the node's reads few.
TEST_F(DappTypedDataDecoder, AHugeEntryIsShownWhereverItStands) {
  // 10^29 is below 2^100, which is about 1.27 times 10^30, so the order can't come from the
  // unlimited rule and has to come from the amount's worth.
  const std::string huge = "100000000000000000000000000000";  // 10^29
  struct Token {
    EVMAddress address;
    std::string text;
  };
  // At 6 decimals 10^29 units are 10^23 USDC. At 18 decimals they are 10^11 BIG, a hundred times
  // the supply of 10^9 that the node reports.
  const Token tokens[] = {{kUSDC, "100000000000000000000000 USDC"}, {kBig, "100000000000 BIG (unverified)"}};
  const std::string date = DappDecoder::dateText(1900000000);
  // 17 is the longest list shown whole and 18 the shortest one summed up, so the two sides of the
  // limit are both covered.
  for (const std::size_t n : {std::size_t{17}, std::size_t{18}, std::size_t{29}, std::size_t{40}}) {
    for (const Token& token : tokens) {
      for (std::size_t at = 0; at < n; ++at) {
        // USDC is tried at each position of each length. BIG is tried for 18 and 40 entries only,
        // at the first, middle and last position, since each of its decodes needs the node.
        if (token.address == kBig && (n % 2 == 1 || (at != 0 && at != n / 2 && at != n - 1))) continue;
        SCOPED_TRACE(std::to_string(n) + " entries, " + token.text + " at " + std::to_string(at));
        JSON details = JSON::array(), permitted = JSON::array();
        for (std::size_t i = 0; i < n; ++i) {
          const bool big = i == at;
          // The other entries are 1 USDC each, also when the big one is BIG, so the summary text
          // is the same for both tokens.
          details.push_back(detail(big ? token.address : kUSDC, big ? huge : "1000000"));
          permitted.push_back(
              {{"token", (big ? token.address : kUSDC).checksummed()}, {"amount", big ? huge : "1000000"}});
        }
        const DappIntent allowances = decode(permit2("PermitBatch", details));
        const DappIntent transfers =
            decode(document("PermitBatchTransferFrom", JSON::object(), JSON::object(),
                            {{"permitted", permitted}, {"spender", kSpender.checksummed()}}));
        // With 18 entries this is "And 2 more: USDC; the largest is 1 USDC". It names neither BIG
        // nor the huge amount, because the huge entry must be among the 16 shown. For 17 entries
        // the text isn't used.
        const std::string rest = "And " + std::to_string(n - 16) + " more: USDC; the largest is 1 USDC";
        // A list shown whole isn't reordered, so the entry is looked for at its own position: two
        // rows per allowance, one per transfer.
        if (n == 17) {
          // Whole, in the list's order.
          EXPECT_EQ(allowances.lines.at(1 + 2 * at), (std::vector<std::string>{"Allowance", token.text}));
          EXPECT_EQ(transfers.lines.at(1 + at), (std::vector<std::string>{"Up to", token.text}));
          EXPECT_EQ(allowances.lines.size(), 1u + 2 * 17 + 2);
          continue;
        }
        EXPECT_EQ(allowances.lines.at(1), (std::vector<std::string>{"Allowance", token.text}));
        // The expiration has to move to the front together with its amount.
        EXPECT_EQ(allowances.lines.at(2), (std::vector<std::string>{"Expires", date}));
        ASSERT_EQ(allowances.lines.size(), 1u + 2 * 16 + 1 + 2);
        EXPECT_EQ(allowances.lines.at(33), (std::vector<std::string>{"Allowance", rest}));
        EXPECT_EQ(transfers.lines.at(1), (std::vector<std::string>{"Up to", token.text}));
        // These transfers have neither a domain nor a deadline, so nothing follows the summary: 1
        // + 16 + 1 rows.
        ASSERT_EQ(transfers.lines.size(), 1u + 16 + 1);
        EXPECT_EQ(transfers.lines.at(17), (std::vector<std::string>{"Up to", rest}));
      }
    }
  }
}

// Permit2 batches as its own package builds them, of 1 to 8 entries with its largest amount at each
// position in turn, read as Permit2 reads them: every entry grants (or lets the spender take) its
// amount, so every entry is listed, the unlimited one first; an expiration of 0 is stored as the time
// of the block the permit lands in, and the package's largest expiration and signature deadline
// never come.
TEST_F(DappTypedDataDecoder, Permit2BatchesFromThePackageListEveryEntry) {
  const EVMAddress usdt = *EVMAddress::parse("0xdAC17F958D2ee523a2206206994597C13D831ec7");
  // Tokens alternate by position, even entries USDC and odd ones USDT, matching the order in which
  // they are passed to the script.
  const std::vector<std::string> symbols{"USDC", "USDT"};
  // The documents come from a Node.js script and not from this test's own helpers, so the decoder
  // is checked against data it would get from a page using the package.
  const JSON made = brisel::test::runNodePeer(
      "dapp-signatures.mjs", {{"make",
                               {{"permit2Lists",
                                 {{"tokens", {kUSDC.checksummed(), usdt.checksummed()}},
                                  {"spender", kSpender.checksummed()},
                                  {"chainId", 1},
                                  {"most", 8}}}}}});
  // One list for each length and position: 1 + 2 + ... + 8 = 36. An ASSERT, because the next line
  // reads the first of them.
  ASSERT_EQ(made["permit2Lists"].size(), 36u);
  // The address is taken from the generated domain, so the Contract row is checked against the
  // package's own. Within this test the name hides the permit2() helper.
  const std::string permit2 = made["permit2Lists"][0]["batch"]["domain"]["verifyingContract"];
  const Rows tail{{"App", "Permit2"}, {"Contract", S(*EVMAddress::parse(permit2))}};
  for (const JSON& list : made["permit2Lists"]) {
    const std::size_t n = list["n"], at = list["at"];
    SCOPED_TRACE(std::to_string(n) + " entries, unlimited at " + std::to_string(at));
    // The order the review should have: the unlimited entry first, then the rest as listed. With 4
    // entries and the unlimited one at 2 that is 2, 0, 1, 3.
    std::vector<std::size_t> order{at};
    for (std::size_t i = 0; i < n; ++i)
      if (i != at) order.push_back(i);
    // The script's expirations repeat with a period of three. One that is neither 0 nor 2^48-1 is
    // expected to be 1900000000.
    const auto expires = [&](std::size_t i) -> std::string {
      const std::string e = list["expirations"][i % 3];
      return e == "0" ? "As soon as it is used" : e == "281474976710655" ? "Never" : DappDecoder::dateText(1900000000);
    };
    // Entry i grants i + 1 whole tokens, so entry 0 is 1 USDC and entry 1 is 2 USDT, and a row put
    // in the wrong place is noticed.
    const auto limited = [&](std::size_t i) { return std::to_string(i + 1) + " " + symbols[i % 2]; };

    Rows allowances{{"Spender", S(kSpender)}};
    Rows transfers{{"Spender", S(kSpender)}};
    // Both expectations are built from the same order, since a list is sorted alike whether it
    // grants allowances or transfers. A transfer has no expiration per entry, only the deadline
    // after the list.
    for (const std::size_t i : order) {
      allowances.push_back({"Allowance", i == at ? "Unlimited " + symbols[i % 2] : limited(i)});
      allowances.push_back({"Expires", expires(i)});
      transfers.push_back({"Up to", i == at ? "Unlimited" : limited(i)});
    }
    transfers.push_back({"Valid until", "Never"});
    allowances.insert(allowances.end(), tail.begin(), tail.end());
    transfers.insert(transfers.end(), tail.begin(), tail.end());

    // Goes through text and EIP712::fromJSON(), so the parsing of a page's request is covered too,
    // which document() skips.
    const DappIntent batch = decode(EIP712::fromJSON(list["batch"].dump()));
    // A batch of one is titled by its amount. Its only entry is at position 0, so the token is
    // USDC.
    EXPECT_EQ(batch.title, n == 1 ? "Permit2: Unlimited USDC" : "Permit2 token approval");
    EXPECT_EQ(batch.lines, allowances);
    EXPECT_EQ(batch.warnings, std::vector<std::string>{kUnlimitedPermit2});
    const DappIntent transfer = decode(EIP712::fromJSON(list["transfer"].dump()));
    EXPECT_EQ(transfer.title, "Permit2 transfer");
    EXPECT_EQ(transfer.lines, transfers);
  }
  EXPECT_EQ(calls(), 0u);  // both tokens are in the table
}

TEST_F(DappTypedDataDecoder, Permit2TransfersAndOrders) {
  const std::string spender = S(kSpender);
  // The domain has a name but no contract, so an App row is expected without a Contract row. The
  // deadline belongs to the whole message and gives a single Valid until row after the amounts.
  const auto transfer = [&](const std::string& primary, JSON permitted, JSON deadline) {
    return document(primary, JSON::object(), {{"name", "Permit2"}},
                    {{"permitted", std::move(permitted)},
                     {"spender", kSpender.checksummed()},
                     {"nonce", 1},
                     {"deadline", std::move(deadline)}});
  };
  // Unlike an allowance, a transfer is described as a single use, and the sentence stays the same
  // for an unlimited amount.
  const std::string once = "This signature lets " + spender + " take the tokens above from this wallet once.";
  // An entry without an amount counts as unlimited and goes first, while the 7, which is no entry
  // at all, is dropped. With an empty list only the Spender row is left. An order shows no terms:
  // the domain's name stands as Marketplace in place of App, and Seaport is used when the domain
  // has none.
  const std::vector<Case> cases = {
      {"one token",
       transfer("PermitTransferFrom", {{"token", kUSDC.checksummed()}, {"amount", "1000000"}}, 1900000000),
       "Permit2 transfer",
       {{"Spender", spender},
        {"Up to", "1 USDC"},
        {"Valid until", DappDecoder::dateText(1900000000)},
        {"App", "Permit2"}},
       {once}},
      {"a witness batch with a missing amount, listed first as unlimited, and an entry of another kind",
       transfer(
           "PermitBatchWitnessTransferFrom",
           JSON::array(
               {{{"token", kUSDC.checksummed()}, {"amount", 250000}}, 7, {{"token", kOdd.checksummed()}}}),
           kMax256),
       "Permit2 transfer",
       {{"Spender", spender}, {"Up to", "Unlimited"}, {"Up to", "0.25 USDC"}, {"Valid until", "Never"}, {"App", "Permit2"}},
       {once}},
      {"no spender",
       document("PermitWitnessTransferFrom", JSON::object(), JSON::object(), {{"permitted", JSON::array()}}),
       "Permit2 transfer",
       {{"Spender", "Unknown"}},
       {"This signature lets the spender take the tokens above from this wallet once."}},
      {"an order names its marketplace, without an App row",
       document("OrderComponents", JSON::object(),
                {{"name", "Seaport"}, {"version", "1.6"}, {"verifyingContract", kOdd.checksummed()}},
                {{"offerer", kOwner.checksummed()}}),
       "Marketplace listing (Seaport)",
       {{"Marketplace", "Seaport"}, {"Contract", S(kOdd)}},
       {"This signs a marketplace order. Check exactly what you're selling and for how much on the site: "
        "Brisel "
        "doesn't decode orders."}},
      {"an order without a domain name",
       document("OrderComponents", JSON::object(), JSON::object(), JSON::object()),
       "Marketplace listing (Seaport)",
       {{"Marketplace", "Seaport"}},
       {"This signs a marketplace order. Check exactly what you're selling and for how much on the site: "
        "Brisel "
        "doesn't decode orders."}},
  };
  expectCases(cases, [&](const EIP712& d) { return decode(d); });
}

TEST_F(DappTypedDataDecoder, OtherDataFieldByField) {
  // Rows follow the declared fields, and only the first six are looked at. Order has seven: the
  // absent one still takes a place among the six but gives no row, so from, to, note, tags and
  // paid are shown and seventh is not.
  const JSON types = JSON::parse(R"({
    "Person": [{"name": "name", "type": "string"}, {"name": "wallet", "type": "address"}],
    "Order": [{"name": "from", "type": "Person"}, {"name": "to", "type": "address"},
              {"name": "missing", "type": "string"}, {"name": "note", "type": "string"},
              {"name": "tags", "type": "string[]"}, {"name": "paid", "type": "bool"},
              {"name": "seventh", "type": "uint256"}],
    "Flags": [{"name": "on", "type": "bool"}, {"name": "none", "type": "string"}, {"name": "count", "type": "uint8"},
              {"name": "shortAddress", "type": "address"}, {"name": "ratio", "type": "uint256"}]
  })");
  // 46 characters, the last of them outside ASCII. The title keeps the whole name, while the App
  // row is cut to 40.
  const std::string longName = std::string(45, 'n') + "\u00e9";
  // Each round adds an e and a combining accent, two code points that a reader sees as one
  // character.
  std::string note;
  for (int i = 0; i < 50; ++i) note += "e\u0301";
  std::string noteCut;
  // 40 characters as seen by a reader, or 80 code points. A cut by code points would keep only 20
  // of them, and a cut by bytes could fall between a letter and its accent.
  for (int i = 0; i < 40; ++i) noteCut += "e\u0301";
  // Structs and arrays show their type's name in place of their content. A null gives an empty
  // value, 2.5 loses its fraction, and a short text in an address field is left as it is. Type
  // names are matched exactly, so "permit" in lower case isn't reviewed as a permit, and with no
  // type of that name declared it has only its Type row.
  const std::vector<Case> cases = {
      {"a nested struct, an address, a cut text, the seventh field never",
       document("Order", types, {{"name", longName}},
                {{"from", {{"name", "Ann"}, {"wallet", kOwner.checksummed()}}},
                 {"to", "0x1234567890123456789012345678901234abcd"},
                 {"note", note},
                 {"tags", JSON::array({"a", "b"})},
                 {"paid", false},
                 {"seventh", 7}}),
       "Sign for " + longName,
       {{"Type", "Order"},
        {"from", "Person"},
        {"to", "0x1234\u2026abcd"},
        {"note", noteCut},
        {"tags", "string[]"},
        {"paid", "false"},
        {"App", std::string(40, 'n')}},
       {}},
      {"scalars of each kind, no domain name",
       document("Flags", types, JSON::object(),
                {{"on", true}, {"none", nullptr}, {"count", 3}, {"shortAddress", "0x1234"}, {"ratio", 2.5}}),
       "Sign typed data",
       {{"Type", "Flags"},
        {"on", "true"},
        {"none", ""},
        {"count", "3"},
        {"shortAddress", "0x1234"},
        {"ratio", "2"}},
       {}},
      {"a primary type that no type declares",
       document("Nothing", types, {{"name", "Site"}}, {{"a", 1}}),
       "Sign for Site",
       {{"Type", "Nothing"}, {"App", "Site"}},
       {}},
      {"names compare with letter case",
       document("permit", kPermitTypes, JSON::object(), permitMessage(1, 1)),
       "Sign typed data",
       {{"Type", "permit"}},
       {}},
  };
  expectCases(cases, [&](const EIP712& d) { return decode(d); });
  // The plain listing reads no token, even where a field's type is address.
  EXPECT_EQ(calls(), 0u);
}

// The other tests build their dates with dateText() itself and leave the locale and time zone to
// its defaults, so they hold on any machine but can't notice a changed format. This test writes
// the texts out.
TEST(DappTypedDataDates, AbbreviatedDateAndShortTimeInTheLocale) {
  // ICU writes a narrow no-break space before the day period in English.
  EXPECT_EQ(DappDecoder::dateText(4000000000, "en_US", "UTC"), "Oct 2, 2096, 7:06\u202fAM");
  // The same moment as above, two hours later on the clock because Berlin is still on summer time
  // on 2 October.
  EXPECT_EQ(DappDecoder::dateText(4000000000, "de_DE", "Europe/Berlin"), "02.10.2096, 09:06");
  EXPECT_EQ(DappDecoder::dateText(0, "en_GB", "UTC"), "1 Jan 1970, 00:00");
}

// A node whose answers wait until `together` requests are in flight at once (or every one of `total`
// has arrived), so the most it sees at once is what its client sends side by side. A request still
// held after `patience` is answered anyway; stop() answers every one at once.
class GatheringNode {
 public:
  // together is the number of requests in flight that opens the gate, and total the number of
  // arrivals after which nothing more is waited for. answer is called from the server's threads,
  // several at a time and without the lock, so it must not change shared state.
  GatheringNode(std::size_t together, std::size_t total, std::function<JSON(const JSON&)> answer)
      : together_(together), total_(total), answer_(std::move(answer)) {
    server_ = brisel::test::LocalServer::plain([this](httplib::Server& server) {
      // A held request keeps its thread, so the pool must have more threads than requests held
      // together. With fewer, the gate could not fill and each group would wait out its patience.
      // The server takes ownership of the queue.
      server.new_task_queue = [] { return new httplib::ThreadPool(40); };
      server.Post("/.*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
      });
    });
  }
  // Lets waiting handlers go before the server is taken down; otherwise the teardown could last as
  // long as their patience. Resetting the server here keeps the mutex and the condition alive for
  // handlers that are still finishing.
  ~GatheringNode() {
    release();
    server_.reset();
  }
  std::string url() const { return server_->url("/rpc"); }
  // Handler threads write these counters while the test reads them, hence the lock.
  std::size_t most() const {
    std::lock_guard lock(mutex_);
    return most_;
  }
  std::size_t arrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  // Returns false if the count isn't reached within 30 seconds. Requests leave the count once they
  // are let go, so this is meant for a gate that stays shut.
  bool waitForInFlight(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return inFlight_ >= count; });
  }
  // The flag stays set, so requests that arrive later pass without waiting too.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  void handle(const httplib::Request& request, httplib::Response& response) {
    const JSON body = JSON::parse(request.body);
    {
      std::unique_lock lock(mutex_);
      // Arrivals are numbered from 0, and the gate lets through the numbers below opened_.
      const std::size_t mine = arrived_++;
      most_ = std::max(most_, ++inFlight_);
      // Opens the gate for all that have arrived so far. With together at 8, the eighth request
      // sets opened_ to 8 and requests 0 to 7 go on, while number 8 waits for the next full group.
      // The test against total_ lets the last ones through when too few are left to fill a group.
      if (inFlight_ >= together_ || arrived_ >= total_) opened_ = arrived_;
      changed_.notify_all();
      // The lock is given up while waiting, so that others can arrive and be counted. When the
      // patience runs out the request goes on as if let through: a client that sends too few at
      // once gets slow answers and a low most(), not a hang.
      changed_.wait_for(lock, patience_, [&] { return released_ || mine < opened_; });
      --inFlight_;
    }
    // Sent after the lock is released, so building an answer holds up no other request. The id is
    // returned as it came, so the client can match the answer to its call.
    response.set_content(
        JSON::object({{"jsonrpc", "2.0"}, {"id", body["id"]}, {"result", answer_(body)}}).dump(),
        "application/json");
  }

  const std::size_t together_;
  const std::size_t total_;
  const std::function<JSON(const JSON&)> answer_;
  const std::chrono::seconds patience_{10};
  // Guards the counters and the released flag below; mutable because the const readers lock it as
  // well.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t arrived_ = 0;
  // How many arrivals, counted from the first, may be answered.
  std::size_t opened_ = 0;
  std::size_t inFlight_ = 0;
  std::size_t most_ = 0;
  bool released_ = false;
  std::unique_ptr<brisel::test::LocalServer> server_;
};

// The tokens of a long list are looked up side by side, a few at a time, and its rows still come in
// the list's order (the unlimited entry first). The client's session has no connection limit of its
// own here, so the bound seen is the decoder's.
TEST(DappTypedDataLookups, ALongListLooksItsTokensUpSideBySideInItsOrder) {
  // 16 entries are few enough to be shown whole, so each token has rows of its own to check.
  constexpr std::size_t kTokens = 16;
  const auto tokenAt = [](std::size_t i) { return filled(static_cast<std::uint8_t>(0x40 + i)); };
  const std::size_t atOnce = 2 * DappDecoder::tokenLookupsAtOnce;  // symbol() and decimals() of each
  // The gate opens at exactly the expected bound. A decoder that sends fewer at once never fills
  // it and most() stays lower; one that sends more is seen above it.
  GatheringNode node(atOnce, 2 * kTokens, [&](const JSON& request) -> JSON {
    const JSON& call = request["params"][0];
    for (std::size_t i = 0; i < kTokens; ++i) {
      // Finds the token by its address, so each answer carries the number of its place in the list
      // whatever order the calls come in.
      if (*EVMAddress::parse(call["to"].get<std::string>()) != tokenAt(i)) continue;
      if (call["data"] == "0x95d89b41") return abiText("T" + std::to_string(i));
      return "0x" + hexWord(18);
    }
    return "0x";
  });
  // With a limit in the session, most() could show the session's bound and say nothing about the
  // decoder's.
  const EVMClient client(node.url(),
                         std::make_shared<HttpRpcTransport>(std::make_shared<platform::HttpSession>(
                             platform::HttpSession::Options{.maxConnectionsPerHost = 0})));
  // Entry 9 is unlimited and the others grant i + 1 tokens at 18 decimals, so a name paired with
  // the wrong amount is noticed: T0 goes with 1, T1 with 2.
  JSON details = JSON::array();
  for (std::size_t i = 0; i < kTokens; ++i)
    details.push_back(
        detail(tokenAt(i), i == 9 ? JSON(k2to100) : JSON(std::to_string(i + 1) + "000000000000000000")));

  const DappIntent intent =
      DappDecoder::typedData(permit2("PermitBatch", details), Chain::ethereum(), client);
  // Two reads for each token and no more: a list of this length is shown without asking for a
  // supply.
  EXPECT_EQ(node.arrived(), 2 * kTokens);
  EXPECT_EQ(node.most(), atOnce);
  const std::string date = DappDecoder::dateText(1900000000);
  // T9 moves to the front because it is unlimited, and the loop below skips it so that it isn't
  // expected twice.
  Rows expected{{"Spender", S(kSpender)}, {"Allowance", "Unlimited T9 (unverified)"}, {"Expires", date}};
  for (std::size_t i = 0; i < kTokens; ++i) {
    if (i == 9) continue;
    expected.push_back({"Allowance", std::to_string(i + 1) + " T" + std::to_string(i) + " (unverified)"});
    expected.push_back({"Expires", date});
  }
  // App and Contract rows follow, so only the start of the list is compared. The size has to be
  // checked first, since an iterator past the end would be undefined behaviour.
  ASSERT_GE(intent.lines.size(), expected.size());
  EXPECT_EQ(Rows(intent.lines.begin(), intent.lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
}

// Stopping a review ends its lookups at once, those still to come included: the stopped tokens read
// as contracts that didn't answer.
TEST(DappTypedDataLookups, AStopEndsTheLookupsStillRunning) {
  // This has to be more than the decoder looks up at once, or there would be no lookup left for
  // the stop to prevent and the last check would prove nothing.
  constexpr std::size_t kTokens = 8;
  const auto tokenAt = [](std::size_t i) { return filled(static_cast<std::uint8_t>(0x60 + i)); };
  // Held until the test lets them go: never enough of them arrive.
  GatheringNode node(1000, 1000, [](const JSON&) -> JSON { return "0x" + hexWord(18); });
  const EVMClient client(node.url(), testTransport());
  std::vector<EVMAddress> contracts;
  for (std::size_t i = 0; i < kTokens; ++i) contracts.push_back(tokenAt(i));
  std::stop_source stop;
  // tokens() blocks until its lookups end, so it runs on its own thread. If an ASSERT below leaves
  // the test early, the future's destructor waits for that thread before the stop source, client
  // and node it uses are destroyed.
  auto looked = std::async(std::launch::async, [&] {
    return DappDecoder::tokens(contracts, Chain::ethereum(), client, stop.get_token());
  });
  // Waits for a full group of held requests, so the stop meets lookups that are already under way
  // and not a call that hasn't begun.
  ASSERT_TRUE(node.waitForInFlight(2 * DappDecoder::tokenLookupsAtOnce));
  stop.request_stop();
  // Judged before the node lets go, so a lookup can't have ended because of release(). Held
  // requests are answered after 10 seconds anyway, which is why the two checks at the end are
  // needed as well: a lookup that ignored the stop would go on to ask for the remaining tokens.
  const bool ended = looked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Comes before the ASSERT, so that a failed test doesn't leave requests waiting at the node.
  node.release();
  ASSERT_TRUE(ended);
  // One empty result for each contract: a stopped lookup keeps the length of the list, so callers
  // can still match results to contracts by position.
  EXPECT_EQ(looked.get(), std::vector<std::optional<DappToken>>(kTokens));
  // The first group is all that reached the node; the remaining tokens were given up without a
  // request.
  EXPECT_EQ(node.arrived(), 2 * DappDecoder::tokenLookupsAtOnce);
}

}  // namespace
}  // namespace brisel::wallet
