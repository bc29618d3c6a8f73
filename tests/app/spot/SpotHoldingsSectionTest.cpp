// The "Solana tokens" section and its holding sheet: the head for each state of the holdings, the
// row and P&L texts, the toggle and the source note, the sheet's figures and notes, the explorer
// link's refusals, and the section's state over local stand-ins of a Solana node and Jupiter: the
// order of the rows, the poll, a sheet that follows the list (and the mint that leaves it), and a
// sale that starts 0.45 s after the sheet closed.

#include "SpotFixture.h"

#include "app/spot/SpotHoldingsState.h"
#include "app/spot/SpotHoldingsText.h"
#include "wallet/defi/Jupiter.h"
#include "wallet/solana/SolanaClient.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace brisel::app {
namespace {

using nlohmann::json;
using Held = brisel::test::SpotFake::Held;
using brisel::test::spotToken;
using Position = SolanaHoldings::Position;
namespace T = SpotHoldingsText;

constexpr const char* kOwner = "Owner1111111111111111111111111111111111111";
// A real Base58 mint that decodes to 32 bytes, which the explorer link requires; the made-up owner
// and short mints used elsewhere wouldn't do there.
constexpr const char* kBonk = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";
// The minus sign U+2212, not the ASCII hyphen. Expected texts for losses must use it or they won't
// match.
const std::string kMinus = "\u2212";

// Takes the amount in the token's smallest units. With 6 decimals "1234500000" is 1,234.5 tokens.
// The text must be one tokenAmount() can parse, because the result is dereferenced unchecked.
SolanaHoldings::Holding holding(std::string id, std::string symbol, const char* amount,
                                std::optional<double> price, bool verified = true) {
  SolanaHoldings::Holding h;
  h.id = std::move(id);
  h.symbol = symbol;
  // Name and symbol differ on purpose, so a test can see which of the two a text was built from.
  h.name = symbol + " token";
  h.decimals = 6;
  h.amount = *wallet::SolanaClient::tokenAmount(amount);
  h.price = price;
  h.verified = verified;
  return h;
}

// ---- texts ----

TEST(SpotHoldingsText, TheHeadFollowsTheWalletTheListAndItsState) {
  struct Case {
    bool wallet, empty;
    FeedState state;
    T::Head head;
  };
  // The missing wallet wins over everything, even over rows that are there. With a wallet, any row
  // gives the total, whatever the state: a failed or running load doesn't hide what is already
  // known. The state decides only when the list is empty.
  const Case cases[] = {
      {false, true, FeedState::ready, T::Head::noWallet}, {false, false, FeedState::ready, T::Head::noWallet},
      {true, true, FeedState::loading, T::Head::loading}, {true, true, FeedState::failed, T::Head::failed},
      {true, true, FeedState::ready, T::Head::empty},     {true, false, FeedState::failed, T::Head::total},
      {true, false, FeedState::loading, T::Head::total},
  };
  for (const auto& c : cases) EXPECT_EQ(T::head(c.wallet, c.empty, c.state), c.head);
}

TEST(SpotHoldingsText, RowsWriteAmountValueAndProfit) {
  // A position holds, in order, the average cost, the total cost, the profit in dollars and the
  // profit in percent. The last three can be absent.
  struct Case {
    const char* amount;
    std::optional<double> price;
    std::optional<Position> position;
    std::string amountText, value, pnl, tone;
  };
  // First row: 1,234.5 tokens * $0.5 = $617.25, so the value uses the full amount although its
  // text drops the fraction to "1,234". Profits in the hundreds and above are rounded to whole
  // dollars (123.45 gives $123, 1234.56 gives $1,235), smaller ones keep cents, and zero is a
  // green "+$0". Without a percentage the brackets go; without a profit the row says that no cost
  // is recorded. One smallest unit at $3 is $0.000003, written as $0.00.
  const Case cases[] = {
      {"1234500000", 0.5, Position{0.4, 493.8, 123.45, 25}, "1,234 TOK", "$617.25", "+$123 (+25.00%)",
       "green"},
      {"12500000", 2, Position{1.8, 22.5, 2.5, 11.11}, "12.5 TOK", "$25.00", "+$2.50 (+11.11%)", "green"},
      {"1000000", 250, Position{250, 250, 0, 0}, "1 TOK", "$250.00", "+$0 (0.00%)", "green"},
      {"1000000", 237.5, Position{250, 250, -12.5, -5}, "1 TOK", "$237.50",
       kMinus + "$12.50 (" + kMinus + "5.00%)", "red"},
      {"1000000", 2000, Position{765.44, 765.44, 1234.56, 161.3}, "1 TOK", "$2,000.00", "+$1,235 (+161.30%)",
       "green"},
      {"1000000", 1, Position{0, 0, 1, std::nullopt}, "1 TOK", "$1.00", "+$1", "green"},
      {"1000000", 1, Position{2, std::nullopt, std::nullopt, std::nullopt}, "1 TOK", "$1.00",
       "No cost recorded", "hint"},
      {"1000000", 1, std::nullopt, "1 TOK", "$1.00", "No cost recorded", "hint"},
      {"2500000000000", std::nullopt, std::nullopt, "2.5M TOK", "No price", "No cost recorded", "hint"},
      {"1", 3, std::nullopt, "0.000001 TOK", "$0.00", "No cost recorded", "hint"},
      {"0", 3, std::nullopt, "0 TOK", "$0.00", "No cost recorded", "hint"},
  };
  for (const auto& c : cases) {
    // Several cases share an amount text, so the trace adds the P&L to tell which one failed.
    SCOPED_TRACE(c.amountText + " " + c.pnl);
    const auto r = T::row(holding(kBonk, "TOK", c.amount, c.price), c.position);
    EXPECT_EQ(r.amount, c.amountText);
    EXPECT_EQ(r.value, c.value);
    // Priced means that a price exists, not that the value is above zero: the empty balance at $3
    // still counts as priced.
    EXPECT_EQ(r.priced, c.price.has_value());
    EXPECT_EQ(r.pnl, c.pnl);
    EXPECT_EQ(r.tone, c.tone);
  }
  EXPECT_FALSE(T::row(holding(kBonk, "TOK", "1", 1), std::nullopt).unverified);
  EXPECT_TRUE(T::row(holding(kBonk, "TOK", "1", 1, false), std::nullopt).unverified);
}

TEST(SpotHoldingsText, TheToggleAndTheSourceNote) {
  EXPECT_EQ(T::toggle(1, false), "1 more with no price");
  EXPECT_EQ(T::toggle(2, false), "2 more with no price");
  // Once the unpriced rows are open the text no longer carries their number.
  EXPECT_EQ(T::toggle(1, true), "Hide tokens with no price");
  const std::string base = "Balances from Solana, prices from Jupiter. P&L counts what you bought in Brisel.";
  EXPECT_EQ(T::source(false, false), base);
  EXPECT_EQ(T::source(true, false), base + " Couldn't refresh just now.");
  EXPECT_EQ(T::source(false, true), base + " Couldn't refresh prices just now.");
  // When both reads failed, only the general sentence is added, not both.
  EXPECT_EQ(T::source(true, true), base + " Couldn't refresh just now.");
  // A zero total keeps its cents, unlike a zero P&L, which is written "+$0".
  EXPECT_EQ(T::total(0), "$0.00");
  EXPECT_EQ(T::total(1234.5), "$1,234.50");
}

TEST(SpotHoldingsText, TheOrderPutsValueFirstThenSymbolsByCodePoint) {
  // Values are amount times price: X = 1 * 10, Y = 1 * 30, Z = 2 * 5, so X and Z tie at 10. BONK
  // and abc have no price and fall back to their symbols.
  auto list = std::vector{holding("a", "abc", "1000000", std::nullopt),
                          holding("b", "X", "1000000", 10),
                          holding("c", "BONK", "1000000", std::nullopt),
                          holding("d", "Y", "1000000", 30),
                          holding("e", "Z", "2000000", 5),
                          holding("f", "N", "1000000", std::numeric_limits<double>::quiet_NaN())};
  // The sort has to be stable for the tie check below: X and Z compare as equal, and only a stable
  // sort promises to keep them in list order.
  std::stable_sort(list.begin(), list.end(), SolanaHoldings::before);
  std::vector<std::string> order;
  for (const auto& h : list) order.push_back(h.symbol);
  // X and Z are worth $10 each and keep their order; the NaN value never moves ahead of another row.
  EXPECT_EQ(order[0], "Y");
  // Capital letters have lower code points than small ones, so BONK comes before abc. Together
  // with the check on Y this also pins N, the NaN row, between the best value and the unpriced
  // rows.
  EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()),
            (std::vector<std::string>{"BONK", "abc"}));
  EXPECT_LT(std::find(order.begin(), order.end(), "X"), std::find(order.begin(), order.end(), "Z"));
}

TEST(SpotHoldingsText, TheExplorerLinkIsHttpsToAMintOrNothing) {
  struct Case {
    std::string base, mint, expected;
  };
  const std::string page = "https://solscan.io/token/" + std::string(kBonk);
  // The base may have a port, a path and a closing slash, which isn't doubled. It is refused if it
  // isn't https or if it carries a query, a fragment or a user name. The mint must be Base58 for
  // exactly 32 bytes, which also rules out spaces, slashes and dots that would change the path.
  const Case cases[] = {
      {"https://solscan.io", kBonk, page},
      {"https://solscan.io/", kBonk, page},
      {"https://example.org:8443/sol/", kBonk, "https://example.org:8443/sol/token/" + std::string(kBonk)},
      {"http://solscan.io", kBonk, ""},
      {"javascript:alert(1)", kBonk, ""},
      {"file:///etc/passwd", kBonk, ""},
      {"https://solscan.io?next=evil", kBonk, ""},
      {"https://solscan.io#x", kBonk, ""},
      {"https://user@solscan.io", kBonk, ""},
      {"", kBonk, ""},
      {"https://solscan.io", "", ""},
      {"https://solscan.io", " " + std::string(kBonk), ""},
      {"https://solscan.io", std::string(kBonk) + "/../x", ""},
      {"https://solscan.io", "../../account/x", ""},
      {"https://solscan.io", "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7", ""},             // 25 bytes
      {"https://solscan.io", "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263A", ""},  // 34 bytes
      {"https://solscan.io", "0ezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", ""},   // not Base58
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base + " " + c.mint);
    // A refusal is an empty string, the same answer as for an empty base or mint.
    EXPECT_EQ(T::explorerLink(c.base, c.mint), c.expected);
  }
}

TEST(SpotHoldingsText, TheSheetsFiguresNoteAndSellPanel) {
  // Collects only the values, in the sheet's order: current value, total cost, P&L, average cost.
  const auto stats = [](const T::Sheet& s) {
    std::vector<std::string> out;
    for (const auto& stat : s.stats) out.push_back(stat.value);
    return out;
  };
  const std::string dash = "\u2014";
  const auto lots = holding(kBonk, "BONK", "1234500000", 0.5, false);

  // Bought in the app: every figure, no note, the payout choice, the wallet password named.
  auto s = T::sheet(kBonk, lots, &lots, Position{0.4, 493.8, 123.45, 25}, "https://solscan.io", "en_US");
  EXPECT_EQ(s.title, "BONK token");
  EXPECT_EQ(s.subtitle, "BONK");
  EXPECT_EQ(s.amount, "1,234 BONK");
  EXPECT_EQ(s.price, "$0.5000 each");
  // 1,234.5 * 0.5 = 617.25 for the value, and 1,234.5 * 0.4 = 493.80 for the cost; the difference,
  // 123.45, is the P&L and is shown without cents.
  EXPECT_EQ(stats(s), (std::vector<std::string>{"$617.25", "$493.80", "+$123 (+25.00%)", "$0.4000"}));
  EXPECT_EQ(s.stats[2].tone, "green");
  EXPECT_EQ(s.note, "");
  EXPECT_TRUE(s.unverified);
  EXPECT_TRUE(s.sellPanel);
  EXPECT_TRUE(s.payoutChoice);
  EXPECT_FALSE(s.frozen);
  EXPECT_EQ(s.sellLine, "Through Jupiter, with the usual review and your wallet password.");
  EXPECT_EQ(s.sellTone, "hint");
  EXPECT_EQ(s.explorer, "https://solscan.io/token/" + std::string(kBonk));
  // An empty explorer base leaves the sheet without a link but doesn't stop it from being built.
  EXPECT_EQ(T::sheet(kBonk, lots, &lots, Position{0.5, 617.25, 0, 0}, "", "en_US").explorer, "");

  s = T::sheet(kBonk, lots, &lots, Position{0.41, 506.15, -12.5, -4.2}, "https://solscan.io", "en_US");
  EXPECT_EQ(s.stats[2].value, kMinus + "$12.50 (" + kMinus + "4.20%)");
  EXPECT_EQ(s.stats[2].tone, "red");
  s = T::sheet(kBonk, lots, &lots, Position{0.1, 1, 150.7, 15070}, "https://solscan.io", "en_US");
  // 150.7 is rounded to whole dollars, while the percentage keeps two decimals and gets a
  // thousands separator.
  EXPECT_EQ(s.stats[2].value, "+$151 (+15,070.00%)");

  // Never bought here; partly from outside; no price now (even when the book covers all of it).
  s = T::sheet(kBonk, lots, &lots, std::nullopt, "https://solscan.io", "en_US");
  // The value needs only a price, so it stays when there is no position; the three figures that
  // depend on recorded buys become dashes.
  EXPECT_EQ(stats(s), (std::vector<std::string>{"$617.25", dash, dash, dash}));
  EXPECT_EQ(s.stats[2].tone, "text");
  EXPECT_EQ(s.note, "Brisel has no record of buying this, so it can't show a cost or P&L.");
  s = T::sheet(kBonk, lots, &lots, Position{0.4, std::nullopt, std::nullopt, std::nullopt},
               "https://solscan.io", "en_US");
  // The average cost of the recorded buys is still known, but a total cost or P&L for the whole
  // balance isn't.
  EXPECT_EQ(stats(s), (std::vector<std::string>{"$617.25", dash, dash, "$0.4000"}));
  EXPECT_EQ(s.note,
            "Some of it came from outside Brisel, so the P&L can't cover all of it. Average cost is what "
            "Brisel's buys paid.");
  const auto unpriced = holding(kBonk, "BONK", "1234500000", std::nullopt);
  s = T::sheet(kBonk, unpriced, &unpriced, Position{0.4, std::nullopt, std::nullopt, std::nullopt},
               "https://solscan.io", "en_US");
  EXPECT_EQ(stats(s), (std::vector<std::string>{dash, dash, dash, "$0.4000"}));
  EXPECT_EQ(s.price, "No price from Jupiter");
  // The position is the same as in the case above, yet the note is about the price: a missing
  // price takes precedence over tokens from outside.
  EXPECT_EQ(s.note, "Jupiter has no price for this token right now, so Brisel can't show its value or P&L.");

  // A frozen account; USDC itself has no payout choice.
  auto frozen = lots;
  frozen.frozen = true;
  s = T::sheet(kBonk, frozen, &frozen, std::nullopt, "https://solscan.io", "en_US");
  EXPECT_TRUE(s.frozen);
  EXPECT_EQ(s.sellLine, "The token's issuer froze this account, so it can't be sold.");
  EXPECT_EQ(s.sellTone, "red");
  const std::string usdcMint(wallet::Jupiter::usdcMint);
  const auto usdc = holding(usdcMint, "USDC", "42500000", 1);
  s = T::sheet(usdcMint, usdc, &usdc, std::nullopt, "https://solscan.io", "en_US");
  // USDC can still be sold; only the choice to be paid in USDC falls away.
  EXPECT_FALSE(s.payoutChoice);
  EXPECT_TRUE(s.sellPanel);
  EXPECT_EQ(s.logoKey, "USDC");

  // The mint left the list: the tapped row's names, none left, no position, no sell panel.
  s = T::sheet(kBonk, lots, nullptr, Position{0.4, 493.8, 123.45, 25}, "https://solscan.io", "en_US");
  EXPECT_EQ(s.title, "BONK token");
  EXPECT_EQ(s.amount, "None left");
  EXPECT_EQ(stats(s), (std::vector<std::string>{"$0", dash, dash, dash}));
  EXPECT_EQ(s.note, "Brisel has no record of buying this, so it can't show a cost or P&L.");
  EXPECT_FALSE(s.sellPanel);
}

// ---- the section's state over the stand-ins ----

class Section : public spot_test::SpotTest {
 protected:
  // Two of the four mints are verified and priced. The other two have to be looked up by search
  // and have no price, which gives the section both of its lists.
  void SetUp() override {
    wallets = {wallet(kOwner)};
    {
      std::lock_guard guard(fake.lock);
      fake.verified =
          json::array({spotToken("Tenmint", "TEN", 1, 1e6), spotToken("Thirtymint", "THIRTY", 3, 1e6)});
      fake.holdings[kOwner] = {{"Tenmint", "10000000"},
                               {"abcmint", "5000000"},
                               {"Bonkmint", "7000000"},
                               {"Thirtymint", "10000000"}};
      fake.prices = {{"Tenmint", 1}, {"Thirtymint", 3}};
      // The key names the mints in code point order, "B" before "a", although the holdings list
      // abcmint first.
      fake.search["Bonkmint,abcmint"] = json::array(
          {spotToken("abcmint", "abc", 0, 10, 0, {}, false), spotToken("Bonkmint", "BONK", 0, 10)});
    }
    loadVerified();
    model = holdings();
    state = std::make_unique<SpotHoldingsState>(
        SpotHoldingsState::Services{.holdings = *model,
                                    .wakeups = wakeups,
                                    .sell =
                                        [this](const SolanaHoldings::Holding& h, int percent, bool toUSDC) {
                                          // Writes to the fixture's own list, not to the state, so
                                          // a sale can still be recorded after the state is
                                          // destroyed.
                                          sales.push_back({h.id, percent, toUSDC});
                                        },
                                    .locale = [] { return std::string("en_US"); }});
  }
  void TearDown() override {
    state.reset();
    until([&] { return !model->loading(); });
  }
  std::vector<std::string> symbols(const QVariantList& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.toMap()["symbol"].toString().toStdString());
    return out;
  }
  struct Sale {
    std::string mint;
    int percent;
    bool toUSDC;
    bool operator==(const Sale&) const = default;
  };
  std::unique_ptr<SolanaHoldings> model;
  std::unique_ptr<SpotHoldingsState> state;
  std::vector<Sale> sales;
};

TEST_F(Section, ListsByValueThenTheUnpricedBehindTheToggle) {
  // Before the section is active nothing has been read, and the head already shows loading instead
  // of an empty list.
  EXPECT_EQ(state->headMap()["kind"], "loading");
  EXPECT_EQ(state->headMap()["text"], "Reading your Solana tokens");
  EXPECT_EQ(state->sourceNote(), "");
  state->setActive(true);
  until([&] { return model->state() == FeedState::ready && !model->loading(); });
  EXPECT_EQ(state->headMap()["view"], "total");
  // 10 THIRTY at $3 and 10 TEN at $1 make $30 + $10. The unpriced tokens add nothing.
  EXPECT_EQ(state->headMap()["total"], "$40.00");
  EXPECT_EQ(symbols(state->pricedList()), (std::vector<std::string>{"THIRTY", "TEN"}));
  EXPECT_EQ(state->pricedList()[0].toMap()["value"], "$30.00");
  EXPECT_EQ(state->pricedList()[1].toMap()["value"], "$10.00");
  EXPECT_EQ(symbols(state->unpricedList()), (std::vector<std::string>{"BONK", "abc"}));
  EXPECT_EQ(state->unpricedList()[1].toMap()["unverified"], true);
  EXPECT_EQ(state->toggleText(), "2 more with no price");
  // Attached only now, so that signals from the first load aren't counted.
  QSignalSpy toggled(state.get(), &SpotHoldingsState::toggleChanged);
  state->toggleUnpriced();
  EXPECT_TRUE(state->showUnpriced());
  EXPECT_EQ(state->toggleText(), "Hide tokens with no price");
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(state->sourceNote().toStdString(), T::source(false, false));

  // One token left without a price.
  {
    std::lock_guard guard(fake.lock);
    fake.prices["Bonkmint"] = 0.5;
  }
  // Closed again first, because an open list would answer "Hide tokens with no price" and not the
  // count.
  state->setShowUnpriced(false);
  state->refresh();
  // Waits for the new split, not just for the load to end. BONK is now worth 7 * $0.50 = $3.50, so
  // it joins the priced rows in last place.
  until([&] { return !model->loading() && model->unpriced().size() == 1; });
  EXPECT_EQ(state->toggleText(), "1 more with no price");
  EXPECT_EQ(symbols(state->pricedList()), (std::vector<std::string>{"THIRTY", "TEN", "BONK"}));

  // A failed read keeps the rows and ends the note so.
  fake.fail("rpc");
  state->refresh();
  // The feed's state can't be used for this wait, since the rows of the earlier load remain.
  until([&] { return model->lastFailed(); });
  EXPECT_EQ(state->pricedList().size(), 3);
  EXPECT_EQ(state->sourceNote().toStdString(), T::source(true, false));
}

TEST_F(Section, StatesBeforeTheRows) {
  fake.fail("rpc");
  state->setActive(true);
  until([&] { return model->state() == FeedState::failed; });
  // Compares the whole map, so an extra or missing key fails too.
  EXPECT_EQ(state->headMap(),
            (QVariantMap{
                {"view", "status"}, {"kind", "failed"}, {"text", "Couldn't reach Solana"}, {"retry", true}}));
  fake.fail("rpc", false);
  {
    std::lock_guard guard(fake.lock);
    fake.holdings[kOwner].clear();
  }
  state->refresh();
  until([&] { return model->state() == FeedState::ready && !model->loading(); });
  EXPECT_EQ(state->headMap()["view"], "empty");
  EXPECT_EQ(state->headMap()["title"], "No Solana tokens");
  // The note about sources belongs to the rows, so an empty list has none, just like a list not
  // read yet.
  EXPECT_EQ(state->sourceNote(), "");
  EXPECT_EQ(state->toggleText(), "");
  wallets.clear();
  // The model reads wallets through a function and can't notice the change by itself; this call
  // tells it. The head is checked right after, without draining the main loop.
  model->walletsChanged();
  EXPECT_EQ(state->headMap()["text"], "Create a wallet to hold Solana tokens.");
  EXPECT_EQ(state->headMap()["retry"], false);
}

TEST_F(Section, PollsEvery30SecondsWithoutBackingOffWhileActive) {
  state->setActive(true);
  // Not loading is also true before the first read begins, so the wait asks for at least one
  // request as well.
  until([&] { return !model->loading() && fake.count("rpc") > 0; });
  EXPECT_EQ(state->poll().pendingWait(), 30);
  fake.fail("rpc");
  // The second failed pass is the telling one: if failures lengthened the wait, it would show
  // here.
  for (int pass = 0; pass < 2; ++pass) {
    // Remembering the count lets the wait below tell this pass's request from earlier ones.
    const int before = fake.count("rpc");
    // The date is moved along with the wakeups so that the last load looks 30 s old to the model;
    // otherwise the pass would fall within the 10 s in which nothing is read again.
    now = now.adding(30);
    wakeups.advance(30);
    until([&] { return !model->loading() && fake.count("rpc") > before; });
    EXPECT_TRUE(model->lastFailed());
    EXPECT_EQ(state->poll().pendingWait(), 30);
  }
  // Shown again: a pass at once, which reads nothing within 10 s of the last load.
  state->setActive(false);
  EXPECT_EQ(state->poll().pendingWait(), std::nullopt);
  const int before = fake.count("rpc");
  state->setActive(true);
  // Waits on the poll and not on a request, because no request is expected. The date hasn't moved
  // since the last pass.
  until([&] { return !state->poll().working(); });
  EXPECT_EQ(fake.count("rpc"), before);
  EXPECT_EQ(state->poll().pendingWait(), 30);
}

TEST_F(Section, TheSheetFollowsTheListAndTheMintThatLeavesIt) {
  state->setActive(true);
  until([&] { return model->count() == 4 && !model->loading(); });
  // A mint that isn't in the list is ignored and opens no sheet.
  state->open("Nothing");
  EXPECT_EQ(state->openMint(), "");
  QSignalSpy sheetMoved(state.get(), &SpotHoldingsState::sheetChanged);
  state->open("Tenmint");
  EXPECT_EQ(state->openMint(), "Tenmint");
  EXPECT_EQ(state->sheetMap()["amount"], "10 TEN");
  EXPECT_EQ(state->sheetMap()["sellPanel"], true);
  EXPECT_EQ(sheetMoved.count(), 1);

  // A buy recorded in the book: the open sheet shows its cost.
  book.record(
      {wallets.front().id.uuidString(), "Tenmint", "TEN", "10000000", 6, 8, false, platform::Date{1}, "b"});
  // The book entry alone doesn't announce itself, so the model is told of the finished trade. The
  // open sheet must then pick up the new cost without being opened again.
  model->finished(std::nullopt, SolanaHoldings::Done{platform::Uuid::random(), "Tenmint", "TEN", 10, "TEN",
                                                     false, "", now});
  until([&] { return !model->loading(); });
  ASSERT_TRUE(state->sheet());
  EXPECT_EQ(state->sheet()->stats[1].value, "$8.00");

  {
    std::lock_guard guard(fake.lock);
    // The first entry is Tenmint, as SetUp() lists it.
    fake.holdings[kOwner].erase(fake.holdings[kOwner].begin());
  }
  state->refresh();
  until([&] { return !model->loading() && model->count() == 3; });
  const auto sheet = state->sheet();
  ASSERT_TRUE(sheet);
  // The title still comes from the row that was tapped, as the list no longer has one.
  EXPECT_EQ(sheet->title, "TEN token");
  EXPECT_EQ(sheet->amount, "None left");
  EXPECT_EQ(sheet->stats[0].value, "$0");
  // The book still holds the $8 buy, but with none left the sheet shows no cost.
  EXPECT_EQ(sheet->stats[1].value, "\u2014");
  EXPECT_EQ(sheet->note, T::noRecordNote);
  EXPECT_FALSE(sheet->sellPanel);
  // Selling a mint that has left the list does nothing: the sheet stays open, and no sale arrives
  // even after 1 s, well past the 0.45 s delay.
  state->sell(50);
  EXPECT_EQ(state->openMint(), "Tenmint");
  wakeups.advance(1);
  EXPECT_TRUE(sales.empty());
  state->close();
  EXPECT_EQ(state->sheetMap(), QVariantMap{});
}

TEST_F(Section, ASaleClosesTheSheetAndStarts045SecondsLaterWithThePayoutOfTheTap) {
  state->setActive(true);
  until([&] { return model->count() == 4 && !model->loading(); });
  state->open("Thirtymint");
  EXPECT_TRUE(state->toUSDC());
  state->setToUSDC(false);
  state->sell(50);
  // The sheet closes at the tap itself; only the sale waits.
  EXPECT_EQ(state->openMint(), "");
  state->setToUSDC(true);  // after the tap: the sale keeps what was chosen then
  // 0.44 s and then 0.46 s in all lie on either side of the 0.45 s delay.
  wakeups.advance(0.44);
  EXPECT_TRUE(sales.empty());
  wakeups.advance(0.02);
  EXPECT_EQ(sales, (std::vector<Sale>{{"Thirtymint", 50, false}}));

  // Each opening starts with USDC; the sale outlives the section's state.
  state->open("Tenmint");
  EXPECT_TRUE(state->toUSDC());
  state->sell(100);
  state.reset();
  // The test's wakeups also run a job due exactly at the end of the span, so 0.45 s is enough. The
  // sale arrives although the state that started it is gone.
  wakeups.advance(0.45);
  EXPECT_EQ(sales.back(), (Sale{"Tenmint", 100, true}));
}

}  // namespace
}  // namespace brisel::app
