// The swap sheet's state over wallets given up front and routes that answer at once: the opening
// cases, the quote key, the better route, the output and payout texts, the symbol lists, flip and
// the change rules, the share chips, the route rows and cost texts, and the display formats.

#include "SwapTestSupport.h"

#include "app/shell/Toasts.h"
#include "app/swap/IntentsFmt.h"
#include "app/swap/SwapClients.h"
#include "app/swap/SwapSheetState.h"
#include "app/wallets/WalletsViewModel.h"
#include "app/wallets/SendSheetSource.h"
#include "wallet/WalletError.h"
#include "wallet/intents/IntentsAssets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace brisel::app {
// GoogleTest finds this through argument-dependent lookup, so it has to stay in brisel::app, the
// namespace around SwapSheetState. Elsewhere it would not be found, and a failed comparison of Row
// lists would lose the readable "{label, value}" form.
void PrintTo(const SwapSheetState::Row& row, std::ostream* out) {
  *out << "{" << row.label << ", " << row.value << "}";
}
}  // namespace brisel::app

namespace brisel::app::test {
namespace {

using wallet::Chain;
using wallet::IntentsPlace;
using Route = SwapSheetState::Route;
// One whole coin at 18 decimals. The value itself fits in 64 bits, but 100 * kEther is 10^20 and
// does not, so the constant is 128 bits wide and keeps such products exact.
constexpr wallet::UInt128 kEther = 1'000'000'000'000'000'000ULL;

// Builds a wallet whose id is the tag repeated in each byte, so ids are the same on every run and
// differ by tag. The VESK account stays unset unless asked for.
wallet::WalletRecord record(unsigned char tag, std::string name, bool vesk = false) {
  platform::Uuid::Bytes bytes{};
  bytes.fill(tag);
  wallet::WalletRecord out;
  out.id = platform::Uuid(bytes);
  out.name = std::move(name);
  // Only the last digit depends on the tag. Tags 1 and 0xAB (171) both give 1, so the two fixture
  // wallets share this address and are told apart by id.
  out.evmAddress = "0xa11ce0000000000000000000000000000000000" + std::to_string(tag % 10);
  out.solanaAddress = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
  if (vesk) out.veskAccount = std::string(64, 'a');
  return out;
}

// Routes that answer from what the test sets, at once.
class StubRoutes final : public SwapRoutes {
 public:
  std::vector<wallet::IntentsToken> list;
  // While empty, intentsQuote() throws a blocked WalletError, which is how a test plays a route
  // without an offer.
  std::optional<wallet::IntentsQuote> intents;
  std::optional<wallet::Relay::Quote> relay;
  // Guards relay and relayFails. relayQuote() runs off the test's thread, so a test that changes
  // the answer between two presses of review takes this lock first.
  std::mutex relayLock;
  std::optional<std::string> relayFails;
  // Counted before the hold and before any throw, so it shows that a request has begun even when
  // no answer has come back yet.
  std::atomic<int> relayAsked = 0;
  // Set to hold the next Relay answer until it is opened.
  std::atomic<bool> relayHeld = false;
  bool key = false;

  std::vector<wallet::IntentsToken> tokens(std::stop_token) override { return list; }
  wallet::IntentsQuote intentsQuote(const wallet::IntentsQuoteRequest&, std::stop_token) override {
    if (!intents) throw wallet::WalletError::blocked("No VESK Intents quote.");
    return *intents;
  }
  wallet::Relay::Quote relayQuote(const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  const wallet::Relay::Place&, const std::optional<wallet::Token>&,
                                  wallet::UInt128, const std::string&, const std::string&,
                                  std::stop_token) override {
    ++relayAsked;
    while (relayHeld) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Taken after the hold has ended, so a held request does not block a test that wants to change
    // the answer meanwhile.
    std::lock_guard guard(relayLock);
    // A set failure wins over a set quote. With both empty, the next line throws too, so a Relay
    // quote comes back only when relay is set and relayFails is not.
    if (relayFails) throw wallet::WalletError::blocked(*relayFails);
    if (!relay) throw wallet::WalletError::blocked("No route right now.");
    return *relay;
  }
  // Returns an empty request, which intentsQuote() above ignores. The tests here therefore say
  // nothing about how a request is filled in.
  wallet::IntentsQuoteRequest intentsRequest(const platform::Uuid&, const Chain&,
                                             const std::optional<wallet::Token>&, const IntentsPlace&,
                                             const std::string&, wallet::UInt128,
                                             const std::optional<std::string>&, bool, std::int64_t, bool,
                                             const std::vector<wallet::IntentsToken>&) override {
    return {};
  }
  bool partnerKey() override { return key; }
  void addVeskAccount(const platform::Uuid&, Done done) override { done(std::nullopt); }
};

// The intents list: every main network's native coin and table tokens, Bitcoin and Hyperliquid USDC.
std::vector<wallet::IntentsToken> intentsList() {
  // Ids are made up as "blockchain:native" or "blockchain:address", while wrapped VESK, Bitcoin
  // and Hyperliquid USDC use the constants from IntentsAssets. The length follows the chain
  // tables, so tests compare against list.size() and not a fixed number.
  std::vector<wallet::IntentsToken> out;
  for (const auto& chain : SwapSheetState::chains()) {
    // Dereferenced without a check: each chain in chains() must have a blockchain name. A new
    // network without one would break this helper before any expectation runs.
    const auto blockchain = *IntentsPlace::chain(chain).blockchain();
    // VESK is listed under its wrapped asset as "wVESK" and gets no native entry, while the sheet
    // is expected to offer the symbol VESK and keep wVESK out of its lists.
    if (chain.kind == wallet::ChainKind::vesk) {
      out.push_back(
          {std::string(wallet::IntentsAssets::wrappedVesk), 24, blockchain, "wVESK", 3.0, "wrap.vesk"});
    } else {
      out.push_back(
          {blockchain + ":native", chain.nativeDecimals, blockchain, chain.nativeSymbol, 100.0, {}});
    }
    for (const auto& token : chain.tokens()) {
      out.push_back(
          {blockchain + ":" + token.address, token.decimals, blockchain, token.symbol, 1.0, token.address});
    }
  }
  // These two places are not in chains(), so the loop can't add them. Both carry 8 decimals, and
  // TheRouteRows relies on that for Bitcoin.
  out.push_back({std::string(wallet::IntentsAssets::bitcoin), 8, "btc", "BTC", 90000.0, {}});
  out.push_back({std::string(wallet::IntentsAssets::hyperliquidUSDC), 8, "hypercore", "USDC", 1.0, {}});
  return out;
}

// Gives each test two loaded wallets and a sheet wired to the stub routes. The records go into the
// source before the first refresh, and the sheet gets the view model after it. Tests then choose
// an opening, run race(), edit, and call settle() before they read quotes.
class SwapSheet : public testing::Test {
 protected:
  SwapSheet() {
    main = record(1, "Main");
    savings = record(0xAB, "Savings", true);
    source->records = {main, savings};
    vm = std::make_unique<WalletsViewModel>(WalletsViewModel::Services{.source = source});
    reload();
    state.setWallets(vm.get());
    state.setClients(&clients);
  }
  // The view model sees changes to records, holdings or prices in the source only after a refresh,
  // so tests call this after such edits. A failed ASSERT leaves this helper alone; the calling
  // test goes on.
  void reload() {
    bool done = false;
    vm->refresh([&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
  }
  // Works out an opening from the loaded wallets without touching the sheet; the fields change
  // when the result is passed to start(). Arguments left out stand for "not given", which is what
  // the fallback cases test.
  SwapSheetState::Opening open(const std::string& fromID, bool bridge, std::optional<std::string> token = {},
                               std::optional<Chain> chain = {}, bool preview = false,
                               std::optional<wallet::SwapIntent> intent = {}) {
    return SwapSheetState::opening(*vm, fromID, bridge, token, chain, preview, intent);
  }
  // Shows the sheet on `o`, lets the token list arrive and runs the race to its end.
  void race(const SwapSheetState::Opening& o) {
    // The opening is in place before the sheet becomes active, so loading starts from the right
    // fields. The wait below also accepts an empty stub list, since tokens() would then stay empty
    // and the wait would run out.
    state.start(o);
    state.setActive(true);
    ASSERT_TRUE(spinUntil([&] { return !state.tokens().empty() || routes->list.empty(); }));
    settle();
  }
  // Runs the pending wakeups first and waits for quoting afterwards. The other way round, the wait
  // could end at once because the quote had not begun. Needed after each edit whose quote a test
  // wants to read.
  void settle() {
    wakeups.runAll();
    ASSERT_TRUE(spinUntil([&] { return !state.quoting(); }));
  }

  // Declared first because the source, and in the Relay tests the sheet too, read it through a
  // lambda that captures the fixture. Moving this value moves time for both without any real
  // waiting.
  platform::Date clock = platform::Date::now();
  std::shared_ptr<SendSheetSource> source = std::make_shared<SendSheetSource>([this] { return clock; });
  wallet::WalletRecord main, savings;
  std::unique_ptr<WalletsViewModel> vm;
  std::shared_ptr<StubRoutes> routes = std::make_shared<StubRoutes>();
  SwapWakeups wakeups;
  SwapClients clients{routes, wakeups};
  // Declared last so that it is destroyed first: it holds plain pointers to vm and clients, which
  // must outlive it.
  SwapSheetState state;
};

// The order is part of the check. The nine networks come first in places(), which puts Bitcoin at
// index 9 and Hyperliquid at index 10, eleven in all.
TEST_F(SwapSheet, TheFixedNetworksAndPlaces) {
  std::vector<std::string> ids;
  for (const auto& c : SwapSheetState::chains()) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"ethereum", "base", "bnb", "monad", "arbitrum", "polygon",
                                           "robinhood", "solana", "vesk"}));
  ASSERT_EQ(SwapSheetState::places().size(), 11u);
  EXPECT_EQ(SwapSheetState::places()[9], IntentsPlace::bitcoin());
  EXPECT_EQ(SwapSheetState::places()[10], IntentsPlace::hyperliquid());
  const auto vesk = SwapSheetState::fromSymbols(Chain::vesk());
  EXPECT_EQ(vesk.front(), Chain::vesk().nativeSymbol);
  EXPECT_EQ(std::count(vesk.begin(), vesk.end(), "wVESK"), 0);
}

// The largest holding is judged by value: 5 SOL at 150 is 750 and 0.1 ETH at 3000 is 300, so
// Solana wins. The 100 Sepolia ETH would be worth 300,000 and would win if testnets counted.
TEST_F(SwapSheet, TheOpeningCases) {
  source->hold(main, Chain::solana(), 5'000'000'000ULL);  // 5 SOL at 150: the largest holding
  source->hold(main, Chain::ethereum(), kEther / 10);     // 0.1 ETH at 3000
  source->hold(main, Chain::sepolia(), 100 * kEther);     // a testnet holding never counts
  source->hold(main, Chain::base(), 0);
  source->prices["SOL"] = {150, std::nullopt};
  source->prices["ETH"] = {3000, std::nullopt};
  reload();
  const wallet::SwapIntent intent(Chain::solana(), "SOL", IntentsPlace::bitcoin(), "BTC", "1.5",
                                  wallet::ActionOrigin::agent, wallet::PolicyVerdict{});
  struct Case {
    const char* name;
    SwapSheetState::Opening got;
    std::string wallet, fromChain, fromSym, to, toSym, amount;
    bool preview = false;
    wallet::ActionOrigin origin = wallet::ActionOrigin::user;
  };
  const std::string m = main.id.uuidString(), s = savings.id.uuidString();
  // The savings id is made of AB bytes, so it contains letters and changing the case gives a
  // different string. The case below expects the main wallet: ids are matched by exact case, and
  // an unknown id falls back to the first wallet.
  std::string lower = s;
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A bridge goes to Arbitrum unless it starts there, in which case it goes to Base, so the two
  // ends differ. An unusable chain, or a token without a chain, opens on Base USDC even though
  // Solana holds more. The intent replaces chain, symbols, amount and origin, but the wallet and
  // the preview flag still come from the arguments.
  const std::vector<Case> cases{
      {"try a quote", open(s, true, {}, {}, true), s, "base", "USDC", "vesk", "VESK", "10", true},
      {"bridge from Base USDC", open(m, true, "USDC", Chain::base()), m, "base", "USDC", "arbitrum", "USDC",
       ""},
      {"bridge from Arbitrum ETH", open(m, true, "ETH", Chain::arbitrum()), m, "arbitrum", "ETH", "base",
       "ETH", ""},
      {"the largest holding", open(m, false), m, "solana", "SOL", "solana", "USDC", ""},
      {"swap from Base USDC", open(m, false, "USDC", Chain::base()), m, "base", "USDC", "base", "ETH", ""},
      {"a token without a chain", open(m, false, "USDC"), m, "base", "USDC", "base", "ETH", ""},
      {"a testnet chain", open(m, false, {}, Chain::sepolia()), m, "base", "USDC", "base", "ETH", ""},
      {"an id in another case", open(lower, false, "USDC", Chain::base()), m, "base", "USDC", "base", "ETH",
       ""},
      {"an intent over every other argument", open(s, true, "USDC", Chain::base(), true, intent), s, "solana",
       "SOL", "btc", "BTC", "1.5", true, wallet::ActionOrigin::agent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got.walletID, c.wallet);
    EXPECT_EQ(c.got.fromChain.id, c.fromChain);
    EXPECT_EQ(c.got.fromSym, c.fromSym);
    EXPECT_EQ(c.got.to.id(), c.to);
    EXPECT_EQ(c.got.toSym, c.toSym);
    EXPECT_EQ(c.got.amount, c.amount);
    EXPECT_EQ(c.got.preview, c.preview);
    EXPECT_EQ(c.got.origin, c.origin);
  }
  // The intent leaves the address empty and the switch off.
  state.start(open(s, true, "USDC", Chain::base(), true, intent));
  EXPECT_EQ(state.btcAddress(), "");
  EXPECT_FALSE(state.confidential());
}

TEST_F(SwapSheet, OpeningWithoutWalletsAndOnTiedHoldings) {
  source->records.clear();
  reload();
  const auto none = open("", false);
  EXPECT_EQ(none.walletID, "");
  EXPECT_EQ(none.fromChain.id, "base");
  EXPECT_EQ(none.fromSym, "USDC");
  EXPECT_EQ(none.toSym, "ETH");
  state.start(open("", false, "USDC", Chain::vesk()));
  EXPECT_FALSE(state.wallet());
  // With no wallet there is no VESK account either, so paying from VESK asks for one.
  EXPECT_TRUE(state.needsVesk());

  // Equal value: the larger amount wins; equal on both, the first listed.
  source->records = {main};
  source->hold(main, Chain::base(), kEther);                                         // 1 ETH at 2
  source->hold(main, Chain::arbitrum(), 2 * kEther);                                 // 2 ETH at 2
  source->hold(main, Chain::polygon(), 4'000'000, *Chain::polygon().token("USDC"));  // 4 USDC at 1
  source->prices["ETH"] = {2, std::nullopt};
  source->prices["USDC"] = {1, std::nullopt};
  reload();
  // Arbitrum and Polygon tie at a value of 4, ahead of Base at 2. Amounts are compared in whole
  // coins: 4 USDC beats 2 ETH, although in raw units 4,000,000 is far below 2 * 10^18.
  const auto tied = open(main.id.uuidString(), false);
  EXPECT_EQ(tied.fromChain.id, "polygon");
  EXPECT_EQ(tied.fromSym, "USDC");
}

// The key joins wallet, source chain and symbol, destination and symbol, amount, Bitcoin address,
// confidential switch and token count. The count is 0 until the list arrives, so the arrival alone
// changes the key. The address goes in as typed, blanks included.
TEST_F(SwapSheet, TheQuoteKeyAndTheTokenList) {
  routes->list = intentsList();
  state.start(open(main.id.uuidString(), true, {}, {}, true));
  const std::string m = main.id.uuidString();
  EXPECT_EQ(state.quoteKey(), m + "|base|USDC|vesk|VESK|10||false|0");
  race(open(m, true, {}, {}, true));
  EXPECT_EQ(state.quoteKey(), m + "|base|USDC|vesk|VESK|10||false|" + std::to_string(routes->list.size()));
  state.setTo(IntentsPlace::bitcoin());
  state.setBtcAddress(" bc1 ");
  EXPECT_EQ(state.quoteKey(), m + "|base|USDC|btc|BTC|10| bc1 |false|" + std::to_string(routes->list.size()));
}

// Amounts count only if the whole text reads as a number. So " 13" loses to "12.5" despite being
// larger, and Relay must be strictly higher to win. With no quote at all the output text is "0".
TEST_F(SwapSheet, TheBetterRouteAndItsOutput) {
  routes->list = intentsList();
  struct Case {
    const char* name;
    std::optional<std::string> intents, relay;
    std::optional<Route> best;
    std::string out;
  };
  const std::vector<Case> cases{
      {"a tie keeps VESK Intents", "12.5", "12.5", Route::intents, "12.5"},
      {"more through Relay", "12.5", "12.51", Route::relay, "12.51"},
      {"an unreadable Relay amount", "12.5", "about 13", Route::intents, "12.5"},
      {"a leading blank does not read", "12.5", " 13", Route::intents, "12.5"},
      {"only Relay", std::nullopt, "3", Route::relay, "3"},
      {"neither", std::nullopt, std::nullopt, std::nullopt, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    routes->intents = c.intents ? std::optional(intentsQuote(*c.intents)) : std::nullopt;
    routes->relay = c.relay ? std::optional(relayQuote(*c.relay)) : std::nullopt;
    state.setActive(false);
    race(open(main.id.uuidString(), true, "ETH", Chain::base()));
    // The opening carries no amount, so the quote under test starts here and needs its own
    // settle().
    state.setAmount("1");
    settle();
    EXPECT_EQ(state.best(), c.best);
    EXPECT_EQ(state.outText(), c.out);
  }
  EXPECT_EQ(SwapSheetState::best(std::nullopt, std::nullopt), std::nullopt);
}

// recipient() falls back to the dry-quote address so that a price can be asked for before a usable
// address is typed, while liveRecipient() stays empty until one passes the check. An empty field
// gives no warning; a non-empty one that fails does. Surrounding blanks and line breaks are
// trimmed first.
TEST_F(SwapSheet, ThePayoutAddress) {
  state.start(open(main.id.uuidString(), true, "USDC", Chain::base()));
  EXPECT_EQ(state.recipient(), std::nullopt);  // a chain: the wallet's own address
  state.setTo(IntentsPlace::bitcoin());
  EXPECT_EQ(state.toSym(), "BTC");
  const std::string placeholder(wallet::IntentsAssets::dryQuoteBitcoinRecipient);
  struct Case {
    std::string typed;
    std::string recipient;
    std::optional<std::string> live;
    bool warning;
  };
  const std::string taproot = "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0";
  const std::vector<Case> cases{
      {"", placeholder, std::nullopt, false},
      {"bc1qnotanaddress", placeholder, std::nullopt, true},
      {"bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5", placeholder, std::nullopt, true},  // checksum
      {"  " + taproot + "\n", taproot, taproot, false},
      {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy",
       "3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    state.setBtcAddress(c.typed);
    EXPECT_EQ(state.recipient(), c.recipient);
    EXPECT_EQ(state.liveRecipient(), c.live);
    EXPECT_EQ(state.bitcoinWarning(), c.warning);
  }
}

// The title follows the two ends as they stand, not the flag the sheet was opened with: opened as
// a swap on Arbitrum, it becomes a bridge once the destination moves. A preview has its own title
// whatever the ends are.
TEST_F(SwapSheet, TitlesSymbolsAndBridging) {
  state.start(open(main.id.uuidString(), false, "ETH", Chain::arbitrum()));
  EXPECT_EQ(state.title(), "Swap");
  EXPECT_EQ(state.subtitle(), "On Arbitrum");
  state.setTo(IntentsPlace::hyperliquid());
  EXPECT_TRUE(state.bridging());
  EXPECT_EQ(state.title(), "Bridge");
  EXPECT_EQ(state.subtitle(), "Arbitrum to Hyperliquid");
  EXPECT_EQ(state.toSymbols(), (std::vector<std::string>{"USDC"}));
  EXPECT_EQ(state.toSym(), "USDC");
  state.setTo(IntentsPlace::chain(Chain::vesk()));
  const auto symbols = state.toSymbols();
  EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "wVESK"), 0);
  state.start(open(main.id.uuidString(), true, {}, {}, true));
  EXPECT_EQ(state.title(), "Try a quote");
  EXPECT_EQ(state.subtitle(), "Live VESK Intents prices, no funds needed");
}

TEST_F(SwapSheet, FlipAndTheChangeRules) {
  // ETH on Base to USDC on Arbitrum flips to USDC on Arbitrum to ETH on Base, with no amount.
  state.start(open(main.id.uuidString(), true, "ETH", Chain::base()));
  state.setTo(IntentsPlace::chain(Chain::arbitrum()));
  state.setToSym("USDC");
  state.setAmount("0.5");
  state.flip();
  EXPECT_EQ(state.fromChain().id, "arbitrum");
  EXPECT_EQ(state.fromSym(), "USDC");
  EXPECT_EQ(state.to().id(), "base");
  EXPECT_EQ(state.toSym(), "ETH");
  EXPECT_EQ(state.amount(), "");
  // A destination off the chains: the flip is off and does nothing.
  state.setTo(IntentsPlace::bitcoin());
  EXPECT_FALSE(state.flipEnabled());
  // The key covers both ends, both symbols, the amount and the address, so an unchanged key shows
  // that flip() left all of them alone.
  const std::string before = state.quoteKey();
  state.flip();
  EXPECT_EQ(state.quoteKey(), before);

  // A network without the paid symbol falls back to its native one.
  state.setFromChain(Chain::solana());
  // The expected symbol is looked up in Solana's token table, so the test holds whether or not
  // that table lists USDC. Choosing SOL next guarantees a symbol that Base lacks.
  EXPECT_EQ(state.fromSym(), Chain::solana().token("USDC") ? "USDC" : "SOL");
  state.setFromSym("SOL");
  state.setFromChain(Chain::base());
  EXPECT_EQ(state.fromSym(), "ETH");
  // A destination whose list lacks the token: its first one.
  state.setTo(IntentsPlace::chain(Chain::solana()));
  EXPECT_EQ(state.toSym(), "SOL");
}

TEST_F(SwapSheet, AnUnlistedSymbolIsReplacedWhenTheListArrives) {
  routes->list = intentsList();
  const wallet::SwapIntent intent(Chain::base(), "USDC", IntentsPlace::chain(Chain::base()), "NOTATOKEN", "5",
                                  wallet::ActionOrigin::agent, wallet::PolicyVerdict{});
  state.start(open(main.id.uuidString(), true, {}, {}, false, intent));
  // Until the list is there the symbol can't be checked, so start() keeps what the intent asked
  // for. Activating the sheet loads the list, and the unknown symbol then gives way to ETH.
  EXPECT_EQ(state.toSym(), "NOTATOKEN");
  state.setActive(true);
  ASSERT_TRUE(spinUntil([&] { return !state.tokens().empty(); }));
  EXPECT_EQ(state.toSym(), "ETH");
}

TEST_F(SwapSheet, TheShareChipsAndTheShortfall) {
  // 2,500,000 units at 6 decimals is 2.5 USDC, so 50% fills in 1.25.
  source->hold(main, Chain::base(), 2'500'000, *Chain::base().token("USDC"));
  reload();
  state.start(open(main.id.uuidString(), false, "USDC", Chain::base()));
  EXPECT_EQ(state.fromTrailing(), "2.5 available");
  // Reads the chip through toMap(), by its label. A label that matches no chip also gives false,
  // so a renamed chip shows up in the EXPECT_TRUE checks and not in the EXPECT_FALSE ones.
  auto on = [&](const char* label) {
    for (const auto& chip : state.chips()) {
      const auto map = chip.toMap();
      if (map["label"].toString() == label) return map["on"].toBool();
    }
    return false;
  };
  state.tapChip("50%");
  EXPECT_EQ(state.amount(), "1.25");
  EXPECT_TRUE(on("50%"));
  EXPECT_FALSE(on("Max"));
  state.tapChip("Max");
  EXPECT_EQ(state.amount(), "2.5");
  EXPECT_TRUE(on("Max"));
  // Paying exactly what is held is no shortfall; the text appears only above that.
  EXPECT_EQ(state.shortfall(), std::nullopt);
  state.setAmount("3");
  EXPECT_EQ(state.shortfall(), "Only 2.5 USDC on Base.");
  EXPECT_FALSE(state.canReview());

  // Nothing held: "0 available", every chip fills in "0" and stays off.
  state.setFromSym("ETH");
  EXPECT_EQ(state.fromTrailing(), "0 available");
  for (const char* label : {"25%", "Max"}) {
    state.tapChip(label);
    EXPECT_EQ(state.amount(), "0");
    EXPECT_FALSE(on(label));
  }
  state.setAmount("1");
  EXPECT_EQ(state.shortfall(), "Only 0 ETH on Base.");
  // A preview has no shortfall and says "Preview".
  state.start(open(main.id.uuidString(), true, {}, {}, true));
  EXPECT_EQ(state.fromTrailing(), "Preview");
  EXPECT_EQ(state.shortfall(), std::nullopt);
}

TEST_F(SwapSheet, TheRouteRows) {
  routes->list = intentsList();
  using Rows = std::vector<SwapSheetState::Row>;
  struct Case {
    const char* name;
    std::optional<wallet::IntentsQuote> intents;
    std::optional<wallet::Relay::Quote> relay;
    std::optional<std::string> relayFails;
    Route route;
    Rows rows;
    bool confidential = false;  // then Relay is not asked
  };
  // 980000 units at 6 decimals gives the "0.98 USDC" minimum, 1.0 in less 0.99 out gives the
  // "$0.01" cost, and 20 seconds reads as "Under a minute".
  const auto q = intentsQuote("0.99", 980000, 1.0, 0.99, 0, 20);
  // "You get at least" is left out when the quote has no minimum, and "Also checked" when the
  // other route was not asked or, for VESK Intents, gave nothing. A Relay failure is shortened to
  // "no route" instead of showing its message. 95 seconds rounds up to 2 minutes.
  const std::vector<Case> cases{
      {"VESK Intents alone: four rows", q, std::nullopt, std::nullopt, Route::intents,
       Rows{{"Route", "via VESK Intents"},
            {"You get at least", "0.98 USDC"},
            {"Cost", "$0.01"},
            {"Time", "Under a minute"}},
       true},
      {"VESK Intents with a Relay failure: five", q, std::nullopt, "No route right now.", Route::intents,
       Rows{{"Route", "via VESK Intents"},
            {"You get at least", "0.98 USDC"},
            {"Cost", "$0.01"},
            {"Time", "Under a minute"},
            {"Also checked", "Relay: no route"}}},
      {"VESK Intents over a smaller Relay quote", q, relayQuote("0.5"), std::nullopt, Route::intents,
       Rows{{"Route", "via VESK Intents"},
            {"You get at least", "0.98 USDC"},
            {"Cost", "$0.01"},
            {"Time", "Under a minute"},
            {"Also checked", "Relay: 0.5 USDC"}}},
      {"Relay without a minimum", q, relayQuote("1.25", std::nullopt, 0.42, 95), std::nullopt, Route::relay,
       Rows{{"Route", "via Relay"},
            {"Fees", "$0.42 incl. network"},
            {"Time", "About 2 min"},
            {"Also checked", "VESK Intents: 0.99 USDC"}}},
      {"Relay alone with a minimum", std::nullopt, relayQuote("1.25", "1.2", 0.42, 30), std::nullopt,
       Route::relay,
       Rows{{"Route", "via Relay"},
            {"You get at least", "1.2 USDC"},
            {"Fees", "$0.42 incl. network"},
            {"Time", "Under a minute"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    routes->intents = c.intents;
    routes->relay = c.relay;
    routes->relayFails = c.relayFails;
    routes->key = true;
    state.setActive(false);
    state.setClients(nullptr);
    state.setClients(&clients);  // the partner key is read with the clients
    race(open(main.id.uuidString(), true, "USDC", Chain::base()));
    // Set while the amount is still empty, so the quote started by the next line already follows
    // the switch and the confidential case gets no Relay row.
    state.setConfidential(c.confidential);
    state.setAmount("1");
    settle();
    ASSERT_EQ(state.best(), c.route);
    EXPECT_EQ(state.routeLines(c.route), c.rows);
  }
  // The decimals of what arrives, from the intents list.
  EXPECT_EQ(state.decimalsOut(), 6);
  state.setTo(IntentsPlace::bitcoin());
  EXPECT_EQ(state.decimalsOut(), 8);
}

// The cost is value in less value out, floored at zero: 100 less 101.5 would be -1.5 and shows
// "$0.00". If a value is missing the text is "Included". The fee is named but not added: 100 less
// 99 stays "$1.00" at 1, 10, 25 or 100 basis points, where 100 reads "1.0%".
TEST(SwapCostText, CostsAndTheApiFee) {
  struct Case {
    std::optional<double> in, out;
    std::int64_t bps;
    std::string text;
  };
  const std::vector<Case> cases{
      {100.0, 101.5, 0, "$0.00"},  // never a negative cost
      {100.0, 99.25, 0, "$0.75"},
      {std::nullopt, 99.0, 0, "Included"},
      {100.0, 99.0, 1, "$1.00, incl. 0.01% API fee"},
      {100.0, 99.0, 10, "$1.00, incl. 0.1% API fee"},
      {100.0, 99.0, 25, "$1.00, incl. 0.25% API fee"},
      {100.0, 99.0, 100, "$1.00, incl. 1.0% API fee"},
      {std::nullopt, std::nullopt, 100, "Included, incl. 1.0% API fee"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwapSheetState::costText(intentsQuote("1", 1, c.in, c.out, c.bps)), c.text) << c.text;
  }
}

// Text that does not read as a number, a leading blank included, comes back as it is. Minutes
// round up (61 seconds is 2 min, 3599 is 60 min) but hours round down (7199 seconds is 1 h), and a
// negative time counts as under a minute. A tracked symbol must follow the number, so "USDC 12.5"
// has none.
TEST(IntentsFmt, AmountsDurationsAndSymbols) {
  EXPECT_EQ(IntentsFmt::amount("12.3456"), "12.35");
  EXPECT_EQ(IntentsFmt::amount("abc", std::string("USDC")), "abc USDC");
  EXPECT_EQ(IntentsFmt::amount(" 12"), " 12");
  EXPECT_EQ(IntentsFmt::amount("1500", std::nullopt), "1,500");
  const std::vector<std::pair<std::int64_t, std::string>> durations{
      {-5, "Under a minute"}, {0, "Under a minute"},  {59, "Under a minute"}, {60, "About 1 min"},
      {61, "About 2 min"},    {3599, "About 60 min"}, {3600, "About 1 h"},    {7199, "About 1 h"}};
  for (const auto& [s, text] : durations) EXPECT_EQ(IntentsFmt::seconds(s), text) << s;
  EXPECT_EQ(IntentsFmt::trackedSymbol("about 12.5 USDC"), "USDC");
  EXPECT_EQ(IntentsFmt::trackedSymbol("  0.5   ETH "), "ETH");
  EXPECT_EQ(IntentsFmt::trackedSymbol("12.5"), std::nullopt);
  EXPECT_EQ(IntentsFmt::trackedSymbol("USDC 12.5"), std::nullopt);
}

TEST_F(SwapSheet, TheReviewButtonsRule) {
  routes->list = intentsList();
  routes->intents = intentsQuote("0.99");
  source->hold(main, Chain::base(), 2'000'000, *Chain::base().token("USDC"));
  reload();
  race(open(main.id.uuidString(), true, "USDC", Chain::base()));
  state.setAmount("1");
  EXPECT_FALSE(state.canReview());  // no quote yet
  settle();
  EXPECT_TRUE(state.canReview());
  QString asked;
  QObject::connect(&state, &SwapSheetState::reviewAsked, [&](const QString& route) { asked = route; });
  state.review();
  // Checked without waiting because the signal arrives within review() itself.
  EXPECT_EQ(asked, "intents");
  ASSERT_TRUE(spinUntil([&] { return !state.reviewing(); }));
  state.setTo(IntentsPlace::bitcoin());
  settle();
  EXPECT_FALSE(state.canReview());  // no address yet
  state.setBtcAddress("bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4");
  settle();
  EXPECT_TRUE(state.canReview());
  // The stub quotes the same whatever the amount, so a quote and a valid address are still there.
  // What turns the button off is paying 5 with 2 held.
  state.setAmount("5");  // more than held
  settle();
  EXPECT_FALSE(state.canReview());
}

TEST_F(SwapSheet, TheRelayReviewAsksAgainOnlyPastTwentySeconds) {
  routes->list = intentsList();
  routes->intents = intentsQuote("0.5");
  routes->relay = relayQuote("0.98");
  // The sheet now reads the fixture's clock, so a quote's age is exactly what the test adds to it.
  state.setClock([this] { return clock; });
  source->hold(main, Chain::base(), 2'000'000, *Chain::base().token("USDC"));
  reload();
  race(open(main.id.uuidString(), true, "USDC", Chain::base()));
  state.setAmount("1");
  settle();
  ASSERT_EQ(state.best(), Route::relay);
  ASSERT_EQ(routes->relayAsked, 1);

  // Exactly 20 s old: used as it is, in the same turn.
  clock = clock.adding(20);
  state.review();
  EXPECT_FALSE(state.reviewing());
  EXPECT_EQ(routes->relayAsked, 1);

  // A moment older: asked again; 1 % below passes and the new quote takes the 20 s clock.
  clock = clock.adding(0.5);
  {
    std::lock_guard guard(routes->relayLock);
    // 0.98 less 1 % is exactly 0.9702, so this sits on the limit and must still pass.
    routes->relay = relayQuote("0.9702");
  }
  state.review();
  EXPECT_TRUE(state.reviewing());
  ASSERT_TRUE(spinUntil([&] { return !state.reviewing(); }));
  EXPECT_EQ(routes->relayAsked, 2);
  EXPECT_EQ(state.relay()->amountOut, "0.9702");
  EXPECT_EQ(state.relayAsk()->at, clock);
  EXPECT_EQ(state.error(), std::nullopt);

  // Lower than that fails, and the sheet shows the new quote with a new date; a second press
  // within 20 s builds from it without a further check.
  clock = clock.adding(25);
  {
    std::lock_guard guard(routes->relayLock);
    // The quote on show is now 0.9702, whose limit is about 0.9605, so 0.9 is refused.
    routes->relay = relayQuote("0.9");
  }
  state.review();
  ASSERT_TRUE(spinUntil([&] { return !state.reviewing(); }));
  EXPECT_EQ(state.error(), std::optional<std::string>(RelayReview::priceMovedText));
  EXPECT_EQ(state.relay()->amountOut, "0.9");
  EXPECT_EQ(state.relayAsk()->at, clock);
  clock = clock.adding(5);
  state.review();
  EXPECT_FALSE(state.reviewing());
  EXPECT_EQ(routes->relayAsked, 3);

  // An answer that doesn't read as a number.
  clock = clock.adding(25);
  {
    std::lock_guard guard(routes->relayLock);
    routes->relay = relayQuote("?");
  }
  state.review();
  ASSERT_TRUE(spinUntil([&] { return !state.reviewing(); }));
  EXPECT_EQ(state.error(), std::optional<std::string>(RelayReview::unreadableText));
}

TEST_F(SwapSheet, AnEditDuringTheRelayRequoteDropsTheReview) {
  routes->list = intentsList();
  routes->intents = intentsQuote("0.5");
  routes->relay = relayQuote("0.98");
  state.setClock([this] { return clock; });
  source->hold(main, Chain::base(), 2'000'000, *Chain::base().token("USDC"));
  reload();
  race(open(main.id.uuidString(), true, "USDC", Chain::base()));
  state.setAmount("1");
  settle();
  ASSERT_EQ(state.best(), Route::relay);
  clock = clock.adding(30);
  // Set before the press so that the second request stops inside the stub. The first request has
  // already been answered and is not affected.
  routes->relayHeld = true;
  state.review();
  // Waits until the request is really under way; an edit made earlier would not test the overlap.
  // The hold is lifted after the edit, and it must be lifted, or the stub would loop forever.
  ASSERT_TRUE(spinUntil([&] { return routes->relayAsked == 2; }));
  state.setAmount("1.5");  // typed while Relay is asked again
  routes->relayHeld = false;
  ASSERT_TRUE(spinUntil([&] { return !state.reviewing(); }));
  EXPECT_EQ(state.error(), std::nullopt);
  // settle() is not called after the edit, so the wakeups have not been run to fetch a quote for
  // 1.5. A quote found here could only be the late answer to the old press.
  EXPECT_FALSE(state.relay());  // the edit cleared it; the old press's answer is not put back
}

}  // namespace
}  // namespace brisel::app::test
