// The spot screen's state over local stand-ins of Jupiter and a Solana node: the first token picked,
// the live search with its debounce and its rows after the verified ones, the quote 0.45 s after the
// last change, the held tokens' chips and their selection, and the texts of the status lines and the
// footnote.

#include "SpotFixture.h"

#include "app/spot/SolanaSwapState.h"
#include "wallet/defi/Jupiter.h"
#include "platform/EndpointSetting.h"
#include "support/LibraryText.h"
#include "support/ProcessLocale.h"

#include <QCoreApplication>

namespace brisel::app {
namespace {

using brisel::test::spotToken;
using nlohmann::json;

constexpr const char* kOwner = "Owner1111111111111111111111111111111111111";
// A mint of 44 Base58 characters. The tests derive their near misses from it: one character
// appended makes it too long, and a leading "0" keeps the length but is outside the Base58
// alphabet.
const std::string kMint44 = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";

class Screen : public spot_test::SpotTest {
 protected:
  // The verified list is deliberately out of volume order: 500, 900 and 800 put JUP first once
  // sorted, so a screen that took the first entry as given would pick BONK. BONK is also the one
  // token tagged as a meme, which separates the two kinds of screen.
  void SetUp() override {
    wallets = {wallet(kOwner)};
    std::lock_guard guard(fake.lock);
    fake.verified =
        json::array({spotToken("Bonk1", "BONK", 0.00002, 2e6, 500, {"meme"}),
                     spotToken("Jup1", "JUP", 0.9, 5e6, 900), spotToken("Ray1", "RAY", 2, 3e6, 800)});
    // Each row settles one rule of the merge. Bonk1 repeats a verified token and must appear once,
    // Low1 is sent before High1 although it has less liquidity (60000 against 90000), and Ver1 has
    // the least of all at 10000 but must still come ahead of both because it is verified.
    fake.search["bon"] = json::array({spotToken("Bonk1", "BONK", 0.00002, 2e6),
                                      spotToken("Low1", "BONL", 1, 60000, 0, {}, false),
                                      spotToken("High1", "BONH", 1, 90000, 0, {}, false),
                                      spotToken("Ver1", "BONV", 1, 10000, 0, {}, true)});
  }
  // Built with the fixture, so before SetUp fills in the wallet. It stays without holdings until a
  // test refreshes it.
  std::unique_ptr<SolanaHoldings> model = holdings();
  wallet::Jupiter::Client quotes{fake.origin(), std::make_shared<platform::HttpSession>()};

  // Builds a spot or a meme screen on the fixture's services. The callbacks capture the fixture,
  // so a screen must not outlive it. The time is read at each call, which lets a test move now
  // under a living screen, and the locale is fixed because the tests compare formatted texts
  // exactly.
  std::unique_ptr<SolanaSwapState> screen(bool memes = false) {
    return std::make_unique<SolanaSwapState>(
        memes,
        SolanaSwapState::Services{
            .main = main,
            .wakeups = wakeups,
            .tokens = tokens,
            .holdings = *model,
            .toasts = toasts,
            .search = [this](const std::string& text,
                             std::stop_token stop) { return api->search(text, stop); },
            .quote = [this](const wallet::Jupiter::Token& from, const wallet::Jupiter::Token& to,
                            std::uint64_t amount, int bps,
                            std::stop_token stop) { return quotes.quote(from, to, amount, bps, stop); },
            .now = [this] { return now; },
            .locale = [] { return std::string("en_US"); }});
  }
  static std::vector<std::string> ids(const std::vector<SolanaSwapState::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  }
};

// The first pick has to wait for the list, and a later load must leave the user's choice alone.
TEST_F(Screen, PicksTheFirstTokenOnceTheListArrivesAndNeverReplacesAChoice) {
  // Held before the screen becomes active, so that the state without a list can be observed rather
  // than raced.
  fake.hold("verified");
  auto s = screen();
  s->setActive(true);
  EXPECT_FALSE(s->sel());
  EXPECT_EQ(s->lead().value("text").toString(), "Loading Solana tokens from Jupiter");
  fake.release();
  until([&] { return s->sel().has_value(); });
  EXPECT_EQ(s->sel()->id, "Jup1");  // the spot list by volume; memes are not in it
  // Ray1 is second by volume (800 against 900), so if the reload below picked again, the selection
  // would go back to Jup1.
  s->choose("Ray1");
  loadVerified();
  EXPECT_EQ(s->sel()->id, "Ray1");

  auto memes = screen(true);
  // Set before activation, so the text already filters the rows when the screen would pick its
  // first token.
  memes->setSearch("zzz");
  memes->setActive(true);
  until([&] { return !tokens.loading(); });
  EXPECT_FALSE(memes->sel()) << "nothing matches the typed text";
}

// Three quick keys must cost one request, sent 0.35 s after the last of them. The steps 0.34 and
// 0.01 land on both sides of that limit.
TEST_F(Screen, SearchWaitsForQuietThenListsRemoteRowsAfterTheVerifiedOnes) {
  loadVerified();
  auto s = screen();
  s->setActive(true);
  s->setSearch("b");
  s->setSearch("bo");
  s->setSearch("bon");
  EXPECT_EQ(fake.count("search"), 0);
  EXPECT_EQ(s->lead(), QVariantMap()) << "BONK matches locally";
  wakeups.advance(0.34);
  EXPECT_EQ(fake.count("search"), 0);
  wakeups.advance(0.01);
  until([&] { return !s->remoteLoading(); });
  EXPECT_EQ(fake.count("search"), 1);
  EXPECT_EQ(s->remoteFor(), "bon");
  // Verified first, then unverified by falling liquidity; BONK once, at its place in the list.
  EXPECT_EQ(ids(s->shownRows()), (std::vector<std::string>{"Bonk1", "Ver1", "High1", "Low1"}));
  // Index 2 is High1, the first unverified row after Bonk1 and Ver1.
  const auto rows = s->rowList();
  EXPECT_FALSE(rows[2].toMap()["tags"].toList().isEmpty()) << "unverified rows carry their audit";
  EXPECT_EQ(s->footnote().substr(0, 26), "Verified tokens first, the");

  // "$bon" asks for "bon" and still answers the trimmed text.
  s->setSearch("  $bon ");
  wakeups.advance(0.35);
  until([&] { return !s->remoteLoading(); });
  EXPECT_EQ(s->remoteFor(), "$bon");
  EXPECT_EQ(fake.queries.back(), "bon");
  EXPECT_EQ(s->shownRows().size(), 4u);

  // A pasted mint is searched at once; 45 characters, or one with "0", wait.
  s->setSearch(kMint44);
  // The clock is not advanced here: if a full mint waited for the debounce like other text, this
  // would never finish.
  until([&] { return !s->remoteLoading() && s->remoteFor() == kMint44; });
  EXPECT_EQ(fake.queries.back(), kMint44);
  const int asked = fake.count("search");
  s->setSearch(kMint44 + "A");
  s->setSearch("0" + kMint44.substr(1));
  EXPECT_EQ(fake.count("search"), asked);

  // One character: no request, the search's rows gone.
  s->setSearch("b");
  // Well past the 0.35 s delay, so this also shows that the waiting searches for the two malformed
  // mints were dropped when the text changed.
  wakeups.advance(1);
  EXPECT_TRUE(s->remote().empty());
  EXPECT_EQ(s->remoteFor(), "");
  EXPECT_EQ(fake.count("search"), asked);
}

// Walks one meme screen through the failures of the list and of the search. The retry value in a
// status line tells which of the two its button repeats: "list" or "search".
TEST_F(Screen, StatusLinesAndFootnoteFollowTheListAndTheSearch) {
  auto s = screen(true);
  fake.fail("verified");
  s->setActive(true);
  until([&] { return tokens.state() == FeedState::failed; });
  EXPECT_EQ(s->lead(),
            (QVariantMap{{"kind", "failed"}, {"text", "Couldn't reach Jupiter"}, {"retry", "list"}}));
  EXPECT_EQ(s->footnote(), "");
  fake.fail("verified", false);
  s->retryList();
  until([&] { return tokens.state() == FeedState::ready; });
  EXPECT_EQ(s->footnote(),
            "Jupiter's verified list, meme coins, by 24h volume. Prices from Jupiter, updated now.");
  // The 300 seconds become the "5 minutes ago" below. The failed reload keeps the earlier list and
  // its time, and only adds the last sentence.
  now = now.adding(300);
  fake.fail("verified");
  loadVerified();
  EXPECT_EQ(s->footnote(),
            "Jupiter's verified list, meme coins, by 24h volume. Prices from Jupiter, updated 5 minutes ago. "
            "Couldn't refresh just now.");

  // A search that fails: with rows, the trailing line; without, the leading one; Retry asks again.
  fake.fail("search");
  // "bon" matches BONK in the loaded list, so there are rows to show and the search reports in the
  // trailing line. "xyz" further down matches nothing locally, which moves the same failure to the
  // leading line.
  s->setSearch("bon");
  EXPECT_EQ(s->trail().value("text").toString(), "");
  wakeups.advance(0.35);
  // Read straight after the clock moves, before until lets the answer in.
  EXPECT_EQ(s->trail().value("text").toString(), "Searching the rest of Solana");
  until([&] { return !s->remoteLoading(); });
  EXPECT_EQ(s->trail(),
            (QVariantMap{{"kind", "failed"},
                         {"text", "Only verified tokens shown. Couldn't search the rest just now."},
                         {"retry", "search"}}));
  s->setSearch("xyz");
  wakeups.advance(0.35);
  until([&] { return !s->remoteLoading(); });
  EXPECT_EQ(s->lead().value("text").toString(), "Couldn't search Jupiter just now");
  fake.fail("search", false);
  s->retrySearch();
  // A retried search goes through the same 0.35 s delay as a typed one.
  wakeups.advance(0.35);
  until([&] { return !s->remoteLoading(); });
  // Counts the retry alone: the searches typed before it have not raised it.
  EXPECT_EQ(s->searchTick(), 1);
  EXPECT_EQ(s->lead(), (QVariantMap{{"kind", "empty"}, {"text", "No Solana token matches"}, {"retry", ""}}));
  // One letter is too short for a remote search, so the sentence speaks of the verified tokens
  // only.
  s->setSearch("q");
  EXPECT_EQ(s->lead().value("text").toString(), "No verified token with enough liquidity matches");
}

// Jupiter answering a proxy's error page in place of JSON: every line the screen shows is one of the
// program's sentences, never the JSON reader's words.
TEST_F(Screen, AnAnswerThatIsNotJSONShowsTheProgramsSentence) {
  // One row per route: which answer is garbled, how to read the line that reports it, and the
  // sentence expected there.
  struct Case {
    const char* route;
    std::function<std::string(SolanaSwapState&)> shown;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // The list first: once it has loaded, a failed refresh keeps it.
      {"verified", [](SolanaSwapState& s) { return s.lead().value("text").toString().toStdString(); },
       "Couldn't reach Jupiter"},
      {"quote", [](SolanaSwapState& s) { return s.quoteError().value_or(""); },
       "The server's answer couldn't be read."},
      {"search", [](SolanaSwapState& s) { return s.lead().value("text").toString().toStdString(); },
       "Couldn't search Jupiter just now"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.route);
    // The quote and search cases need a good list first, for a token to be selected and for the
    // list's own failure not to take the leading line.
    if (std::string(row.route) != "verified") loadVerified();
    fake.garble(row.route);
    auto s = screen();
    s->setActive(true);
    if (std::string(row.route) == "verified") {
      until([&] { return tokens.state() == FeedState::failed; });
    } else if (std::string(row.route) == "quote") {
      // A quote needs a token to buy, so the amount is entered only after the first pick.
      until([&] { return s->sel().has_value(); });
      s->setAmount("12");
      wakeups.advance(0.45);
      until([&] { return !s->quoting(); });
    } else {
      s->setSearch("xyz");
      wakeups.advance(0.35);
      until([&] { return !s->remoteLoading(); });
    }
    const std::string shown = row.shown(*s);
    EXPECT_EQ(shown, row.expected);
    EXPECT_FALSE(test::hasLibraryText(shown)) << shown;
    EXPECT_FALSE(test::hasLibraryText(s->footnote()));
    // Restored before the next case, whose loadVerified needs the list route to answer properly
    // again.
    fake.garble(row.route, false);
  }
}

TEST_F(Screen, ARefusedSettingIsWhatTheFailedListSays) {
  // A token list whose API was given a refused setting in place of an address. It is declared
  // before the screen that uses it, so it is destroyed after it.
  JupiterTokens refused{{.main = main,
                         .api = std::make_shared<wallet::JupiterTokenAPI>(
                             http, platform::refusedEndpoint("brisel.jupiter.api")),
                         .cache = std::nullopt,
                         .now = [this] { return now; }}};
  // Search and quote are left empty because this test types neither a search nor an amount.
  auto s = std::make_unique<SolanaSwapState>(
      false, SolanaSwapState::Services{.main = main,
                                       .wakeups = wakeups,
                                       .tokens = refused,
                                       .holdings = *model,
                                       .toasts = toasts,
                                       .search = {},
                                       .quote = {},
                                       .now = [this] { return now; },
                                       .locale = [] { return std::string("en_US"); }});
  s->setActive(true);
  until([&] { return refused.state() == FeedState::failed; });
  EXPECT_EQ(
      s->lead().value("text").toString().toStdString(),
      "The setting brisel.jupiter.api isn't an http or https address. Correct it in the settings file and "
      "start Brisel again.");
  EXPECT_EQ(fake.count("verified"), 0);
}

// The manual clock stops at 0.44 s and then at 0.45 s, on both sides of the delay.
TEST_F(Screen, QuotesOnce045SecondsAfterTheLastKey) {
  loadVerified();
  auto s = screen();
  s->setActive(true);
  until([&] { return s->sel().has_value(); });
  s->setAmount("1");
  s->setAmount("12");
  s->setAmount("125");
  wakeups.advance(0.44);
  EXPECT_FALSE(s->quoting());
  wakeups.advance(0.01);
  EXPECT_TRUE(s->quoting());
  until([&] { return !s->quoting(); });
  ASSERT_TRUE(s->quote());
  // 125 USDC at 6 decimals is 125 x 1,000,000 base units. The single entry in quoteAmounts below
  // proves that "1" and "12" were never asked for.
  EXPECT_EQ(s->quote()->inAmount, 125'000'000u);
  EXPECT_EQ(fake.quoteAmounts, std::vector<std::string>{"125000000"});
  EXPECT_EQ(s->quoteText().toStdString(), "\u2248 250 JUP");

  // A newer key while a quote is in flight: the old answer is dropped, and only the new task holds
  // `quoting`.
  fake.hold("quote");
  s->setAmount("10");
  wakeups.advance(0.45);
  until([&] { return fake.count("quote") == 2; });
  s->setAmount("11");
  // The change ends the running quote at once, without waiting for the held answer. quoting turns
  // true again only when the new delay has passed.
  EXPECT_FALSE(s->quoting());
  wakeups.advance(0.45);
  EXPECT_TRUE(s->quoting());
  fake.release();
  until([&] { return !s->quoting(); });
  // 11 USDC, so the answer for 10, let go by the same release, did not win.
  EXPECT_EQ(s->quote()->inAmount, 11'000'000u);

  // Zero, text that is no number and an empty field count as no amount yet: neither a quote nor an
  // error, even after the delay.
  for (const char* amount : {"0", "abc", ""}) {
    s->setAmount(amount);
    wakeups.advance(1);
    EXPECT_FALSE(s->quote()) << amount;
    EXPECT_FALSE(s->quoteError()) << amount;
  }
  s->setPayUSDC(false);
  // Ten decimals, one more than SOL has. The error is there at once, with no advance of the clock.
  s->setAmount("0.0000000001");
  EXPECT_EQ(s->quoteError(), "Check the amount: up to 9 decimals for SOL.");
  EXPECT_EQ(s->usd(), 0) << "no SOL price known";
  EXPECT_EQ(s->usdcHeld(), 0);
}

// Covers the strip of chips first (which tokens, their order, their values), then what choosing a
// held token does when its row has to be fetched.
TEST_F(Screen, ChipsOfHeldTokensSelectTheirToken) {
  std::vector<brisel::test::SpotFake::Held> held;
  {
    std::lock_guard guard(fake.lock);
    // Each is held as 1000000 units at 6 decimals, one whole token, so the price is also the
    // chip's value. The order is mixed on purpose, to show that the strip sorts by value.
    const std::vector<std::pair<std::string, double>> worth = {{"C1", 12},   {"C2", 12.5}, {"C3", 150.7},
                                                               {"C4", 0.01}, {"C5", 5},    {"C6", 6},
                                                               {"C7", 7},    {"C8", 8},    {"C9", 9}};
    for (const auto& [mint, value] : worth) {
      held.push_back({mint, "1000000"});
      fake.prices[mint] = value;
    }
    held.push_back({"Cheap", "9"});
    fake.prices["Cheap"] = 1000;  // $0.009
    held.push_back({"NoPrice", "1000000"});
    // Worth $50, which would make it the second chip. The second one is C2 at $12.50, so USDC is
    // left out of the strip.
    held.push_back({std::string(wallet::Jupiter::usdcMint), "50000000"});
    fake.prices[std::string(wallet::Jupiter::usdcMint)] = 1;
    fake.holdings[kOwner] = held;
    fake.search["C9"] = json::array({spotToken("Other", "OTH", 1, 1e6)});
    fake.search["C8"] = json::array({spotToken("C8", "CEE", 8, 1e6, 0, {}, false)});
  }
  loadVerified();
  refresh(*model, true);
  auto s = screen();
  s->setActive(true);
  const auto chips = s->chipList();
  // C3, C2, C1, C9, C8, C7, C6 and C5 fill the eight places. C4 at $0.01 would be the ninth, and
  // Cheap and NoPrice are missing too.
  ASSERT_EQ(chips.size(), 8);
  EXPECT_EQ(chips[0].toMap()["id"], "C3");
  // 150.7 is shown in whole dollars, 12.5 with two decimals and an even 12 with none.
  EXPECT_EQ(chips[0].toMap()["value"], "$151");
  EXPECT_EQ(chips[1].toMap()["value"], "$12.50");
  EXPECT_EQ(chips[2].toMap()["value"], "$12");
  EXPECT_EQ(chips[7].toMap()["value"], "$5");
  EXPECT_EQ(SolanaSwapState::chipValue(0.01), "$0.01");
  s->setSearch(" ");
  EXPECT_TRUE(s->chipList().isEmpty()) << "any search text hides the strip";
  s->setSearch("");

  // C8 has no row here: it is looked up by its mint, and its row is chosen.
  s->chooseHolding("C8");
  until([&] { return s->sel() && s->sel()->id == "C8"; });
  // C9's search finds other mints only: a toast, and the selection stays.
  s->chooseHolding("C9");
  until([&] { return !toasts.shown.empty(); });
  EXPECT_EQ(toasts.shown.back(), "Jupiter has no price for C9\u2026 right now");
  EXPECT_EQ(s->sel()->id, "C8");
  // A late answer after the user chose another token is dropped.
  fake.hold("search");
  s->chooseHolding("C1");
  // The fourth search is the one for C1, after the names asked by the model's refresh, C8 and C9.
  // Waiting for it makes sure the request is under way before the user chooses Jup1.
  until([&] { return fake.count("search") >= 4; });
  s->choose("Jup1");
  fake.release();
  wakeups.advance(0.5);
  // Nothing is expected to change, so there is no condition to wait for. Twenty rounds of up to 10
  // ms give the late answer time to arrive and be run.
  for (int i = 0; i < 20; ++i) {
    main.waitForJob(std::chrono::milliseconds(10));
    main.drain();
  }
  EXPECT_EQ(s->sel()->id, "Jup1");
  // Still the toast for C9 alone: the dropped look-up of C1 must not report a missing price
  // either.
  EXPECT_EQ(toasts.shown.size(), 1u);
  // A held token among the screen's rows is chosen at once, with no request.
  const int asked = fake.count("search");
  s->chooseHolding("Ray1");
  EXPECT_EQ(s->sel()->id, "Ray1");
  EXPECT_EQ(fake.count("search"), asked);
}

// Run once in the C locale and once after the desktop's locale switched the process to a decimal comma.
class SpotTextsInLocale : public test::InLocale<::testing::Test> {};
INSTANTIATE_TEST_SUITE_P(Locales, SpotTextsInLocale, test::everyLocale(), test::ProcessLocale::testName);

TEST_P(SpotTextsInLocale, ChangeMintLikeAndTrimming) {
  // Zero carries a plus sign, and the decimal separator stays a point even when the process locale
  // uses a comma.
  EXPECT_EQ(SolanaSwapState::changeText(0), "+0.0%");
  EXPECT_EQ(SolanaSwapState::changeText(-2.34), "-2.3%");
  EXPECT_EQ(SolanaSwapState::trimmed(" \tab \t"), "ab");
  // Only spaces and tabs are trimmed, so a leading line break stays.
  EXPECT_EQ(SolanaSwapState::trimmed("\nab"), "\nab");
  EXPECT_TRUE(SolanaSwapState::mintLike(kMint44));
  EXPECT_FALSE(SolanaSwapState::mintLike(kMint44 + "A"));
  EXPECT_FALSE(SolanaSwapState::mintLike(std::string(31, 'A')));
  // 41 characters are within the accepted length, so the last one alone decides. These four are
  // the letters and digits Base58 leaves out because they look alike.
  for (const char c : std::string("0OIl")) EXPECT_FALSE(SolanaSwapState::mintLike(std::string(40, 'A') + c));
}

}  // namespace
}  // namespace brisel::app
