// The send preparation tool over a fixture wallets desk and live prices from a local info endpoint:
// amounts as text and as numbers, the symbol's case, the dollar value the policy sees (stable coins,
// a 1,000-unit contract, no market), block and warn, one and two wallets, and the exact answer.
#include "wallet/tools/SendTool.h"

#include "core/tools/ToolJson.h"
#include "platform/DecimalText.h"
#include "support/LocalServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Plays the wallets' side of a send: a test sets the public fields to decide each answer, and the
// desk records what the tool passes in. Checking valued and prepared shows both the exact
// arguments and whether a step was reached at all.
class FixtureSendDesk final : public SendDesk {
 public:
  std::map<std::string, std::string> held;  // network id to the exact amount of the symbol
  bool hasWallet = true;
  PolicyVerdict policy;
  std::optional<std::string> walletName;
  // One entry per verdict call, where nullopt means the tool found no dollar value. An empty list
  // would mean the policy was not asked.
  std::vector<std::optional<double>> valued;
  std::vector<std::string> prepared;
  std::optional<std::string> refusal;  // what the wallets model says instead of preparing

  ChainHoldings holdings(const std::string&, std::stop_token) override {
    ChainHoldings out;
    out.hasWallet = hasWallet;
    // The lambda reads held when it is called, not when holdings returns, so the desk must outlive
    // the ChainHoldings it hands out. A network missing from the map gives nullopt, not "0".
    out.held = [this](const Chain& chain) -> std::optional<std::string> {
      const auto it = held.find(chain.id);
      return it == held.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    return out;
  }
  // Text with an exponent, such as "1e3", gives nullopt here, and the tool must then ask the
  // policy without a value instead of stopping.
  std::optional<double> amountValue(const std::string& text) override {
    // As the app's amount reader: plain decimals only.
    if (text.find_first_of("eE") != std::string::npos) return std::nullopt;
    return platform::readDouble(text);
  }
  PolicyVerdict verdict(std::optional<double> usd, const SpendPolicy::Payee&, std::stop_token) override {
    valued.push_back(usd);
    return policy;
  }
  Prepared prepare(const Chain& chain, const std::string& to, const std::string& amount,
                   const std::string& token, std::stop_token) override {
    // Recorded before the refusal is thrown, so a refused attempt counts as prepared too. A test
    // that later expects an empty list has to clear it first.
    prepared.push_back(chain.id + " " + to + " " + amount + " " + token);
    if (refusal) throw std::runtime_error(*refusal);
    core::Approval card("Send", "Send " + amount + " " + token, {{"Amount", amount + " " + token}}, {},
                        "Sent");
    // The card carries a warning of its own so that a test can tell whether the policy's warnings
    // are added to it or replace it.
    card.warnings = {"First send to this address"};
    return {card, amount + " " + token, walletName};
  }
};

class SendTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server must be up before ToolMarkets is built, because its origin goes into the options.
    // The handler ignores the request body, so each POST to /info gets the same two markets.
    info_ = brisel::test::LocalServer::plain([](httplib::Server& server) {
      server.Post("/info", [](const httplib::Request&, httplib::Response& response) {
        const json universe =
            json::array({{{"name", "ETH"}, {"maxLeverage", 25}}, {{"name", "kBONK"}, {"maxLeverage", 5}}});
        // Contexts belong to the universe by position: the first gives ETH a mark of 2000, the
        // second gives kBONK 0.02. Reordering one list without the other would swap the prices.
        const json contexts =
            json::array({{{"markPx", "2000"}, {"prevDayPx", "2000"}, {"dayNtlVlm", "1"}, {"funding", "0"}},
                         {{"markPx", "0.02"}, {"prevDayPx", "0.02"}, {"dayNtlVlm", "1"}, {"funding", "0"}}});
        response.set_content(json::array({{{"universe", universe}}, contexts}).dump(), "application/json");
      });
    });
    markets_ = std::make_unique<ToolMarkets>(ToolMarkets::Options{.info = info_->origin()});
    // With a single network holding the symbol, a send that names no chain goes to Base.
    desk.held = {{"base", "50"}};
  }
  // Folds a result and a failure into one string, with "! " before an error's sentence, so one
  // comparison covers both. The outcome's action is dropped; tests that need it call prepareSend
  // directly.
  std::string answer(const json& arguments) {
    try {
      return prepareSend(arguments, *markets_, desk).content;
    } catch (const std::exception& error) {
      return "! " + std::string(error.what());
    }
  }
  // The amount is a json value so that tests can pass text, numbers and wrong types through the
  // same helper.
  static json send(json amount, const std::string& symbol = "USDC") {
    return {{"to_address", "0x1111111111111111111111111111111111111111"},
            {"amount", std::move(amount)},
            {"symbol", symbol}};
  }

  // Members are destroyed in reverse order, so the markets go before the server whose address they
  // use.
  std::unique_ptr<brisel::test::LocalServer> info_;
  std::unique_ptr<ToolMarkets> markets_;
  FixtureSendDesk desk;
};

TEST_F(SendTool, PreparesTheReviewAndAnswersExactly) {
  // A warning does not stop the send: the card is still prepared and its approval opened.
  desk.policy.decision = PolicyVerdict::Decision::warn;
  desk.policy.warnings = {"Most of today's limit"};
  // The symbol goes in as "usdc" and must come out as "USDC" in the answer and in what reaches the
  // desk.
  const auto outcome = prepareSend(send("25", "usdc"), *markets_, desk);
  EXPECT_EQ(
      outcome.content,
      R"({"amount":"25 USDC","executed":false,"kind":"send","network":"Base",)"
      R"("note":"Waiting for the user to approve with your wallet password.","status":"review_opened"})");
  ASSERT_TRUE(outcome.action && outcome.action->approval);
  EXPECT_EQ(outcome.action->title, "Review send");
  // The policy's warnings follow the card's own.
  EXPECT_EQ(outcome.action->approval->warnings,
            (std::vector<std::string>{"First send to this address", "Most of today's limit"}));
  EXPECT_EQ(desk.prepared,
            (std::vector<std::string>{"base 0x1111111111111111111111111111111111111111 25 USDC"}));
  EXPECT_EQ(desk.valued, (std::vector<std::optional<double>>{25.0}));

  // With two or more wallets the answer names the one it sends from.
  desk.walletName = "Savings";
  EXPECT_EQ(json::parse(answer(send(25)))["wallet"], "Savings");
}

TEST_F(SendTool, ReadsAmountsAndValuesThem) {
  struct Row {
    json arguments;
    std::string prepared;  // what reached the wallets model
    std::optional<double> usd;
  };
  json named = send("1000000", "bonk");
  // Solana is absent from the desk's holdings in the loop below, yet the send is still prepared
  // there: a named chain is used as given.
  named["chain"] = "solana";
  json ethOnBase = send(0.5, "ETH");
  // The dollar value is the amount times the mark: 0.5 ETH at 2000 is 1000, and 1,000,000 BONK is
  // 1,000 contract units at 0.02, so 20. USDC, DAI and USDT0 count one dollar each without a
  // market.
  const std::vector<Row> rows = {
      {send("25"), "base 0x1111111111111111111111111111111111111111 25 USDC", 25},
      {send(25), "base 0x1111111111111111111111111111111111111111 25 USDC", 25},
      {send(0.5, "dai"), "base 0x1111111111111111111111111111111111111111 0.5 DAI", 0.5},
      {send(1e-8), "base 0x1111111111111111111111111111111111111111 0.00000001 USDC", 1e-8},
      {ethOnBase, "base 0x1111111111111111111111111111111111111111 0.5 ETH", 1000},
      // A 1,000-unit contract: a million tokens at the contract's mark per thousand.
      {named, "solana 0x1111111111111111111111111111111111111111 1000000 BONK", 20},
      // No market, no readable amount: the policy decides without a value.
      {send("3", "USDT0"), "base 0x1111111111111111111111111111111111111111 3 USDT0", 3},
      {send("1e3"), "base 0x1111111111111111111111111111111111111111 1e3 USDC", std::nullopt},
      {send("-5"), "base 0x1111111111111111111111111111111111111111 -5 USDC", std::nullopt},
  };
  for (const auto& row : rows) {
    // Both records are cleared for each row, so the comparisons also prove that the policy and the
    // desk were each asked exactly once.
    desk.prepared.clear();
    desk.valued.clear();
    desk.held = {{"base", "50"}, {"ethereum", "1"}};
    auto args = row.arguments;
    if (!args.contains("chain")) args["chain"] = "base";
    // The returned text is ignored, since the rows check what reached the desk.
    answer(args);
    EXPECT_EQ(desk.prepared, (std::vector<std::string>{row.prepared})) << args.dump();
    EXPECT_EQ(desk.valued, (std::vector<std::optional<double>>{row.usd})) << args.dump();
  }
  // A token with no Hyperliquid market is valued at none.
  desk.valued.clear();
  json pol = send(2, "POL");
  pol["chain"] = "polygon";
  answer(pol);
  EXPECT_EQ(desk.valued, (std::vector<std::optional<double>>{std::nullopt}));
}

TEST_F(SendTool, RefusesBadInputAndBlocks) {
  const std::string missing = "! Needs to_address, amount and symbol";
  // A missing field and a field of the wrong type get the same sentence. For the amount, an array,
  // an object, a boolean and null all count as wrong types.
  for (const auto& arguments :
       std::vector<json>{json::object(), send(json::array({25})), send(json::object()), send(true),
                         send(nullptr), json{{"to_address", 5}, {"amount", 1}, {"symbol", "USDC"}},
                         json{{"to_address", "0x1"}, {"amount", 1}, {"symbol", json::array()}}}) {
    EXPECT_EQ(answer(arguments), missing) << arguments.dump();
  }
  // The symbol is upper-cased and repeated in full, so even 10,000 characters come back uncut.
  EXPECT_EQ(answer(send(1, std::string(10000, 'x'))),
            "! " + std::string(10000, 'X') + " can't be used for that on any network Brisel supports");
  json unknown = send(1);
  unknown["chain"] = "dogechain";
  EXPECT_EQ(answer(unknown), "! Unknown chain dogechain");
  desk.hasWallet = false;
  EXPECT_EQ(answer(send(1)), "! No wallet on this computer yet");
  desk.hasWallet = true;

  // The wallets model's refusal reaches the model; nothing is left behind.
  desk.refusal = "Not enough USDC on Base.";
  EXPECT_EQ(answer(send(1e30)), "! Not enough USDC on Base.");
  desk.refusal.reset();

  // The refused send above was recorded before it threw, so without this the final check for an
  // empty list would fail.
  desk.prepared.clear();
  desk.policy.decision = PolicyVerdict::Decision::block;
  desk.policy.blocks = {"Above the assistant's $100 per move"};
  // Called directly instead of through answer, because the missing action has to be checked as
  // well as the text.
  const auto blocked = prepareSend(send(500), *markets_, desk);
  EXPECT_EQ(
      blocked.content,
      R"({"note":"Nothing was prepared. Tell the user why.","reasons":["Above the assistant's $100 per move"],"status":"blocked"})");
  EXPECT_FALSE(blocked.action);
  EXPECT_TRUE(desk.prepared.empty());
}

}  // namespace
}  // namespace brisel::wallet
