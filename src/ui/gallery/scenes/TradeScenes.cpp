/*
 * Builds the scenes for the trading pages: the terminal and its parts, the spot screen with its
 * list, panel, card and holdings, and the positions tab. Small builders above tradeScenes turn a
 * few arguments into a scene, mostly as a property map for a QML page. Where the app has its own
 * code for wording and figures, the builders run sample data through it, so a change in that code
 * shows up in the pictures. This happens while the list is built. The exceptions are spotScreen
 * and page, which store functions that act on the app later.
 */
#include "ui/gallery/Scenes.h"

#include "app/spot/SolanaSwapState.h"
#include "app/kit/TradeFormat.h"
#include "app/spot/SpotHoldingsState.h"
#include "app/spot/SpotPanel.h"
#include "app/trade/TradePositionsState.h"

#include "wallet/market/JupiterTokenAPI.h"
#include "wallet/market/MarketDiskCache.h"

namespace brisel::gallery {

namespace {

// Set up when the program starts, like spot below. The builders that use them must not be called
// from the static set-up of another source file, where the order isn't fixed.
const QString scene = "qrc:/gallery/TradeTerminalScene.qml";

// Scenes of the trade terminal share one QML page, so the properties alone decide what a picture
// shows. Keys left out fall to the page's own defaults, as trade-book-live does with bookCase.
Scene of(std::string name, int width, int height, QVariantMap properties) {
  return {.name = std::move(name),
          .source = scene,
          .width = width,
          .height = height,
          .takesState = true,
          .properties = std::move(properties)};
}

// The Trade route in the window, on `tab`.
Scene page(std::string name, QString tab) {
  // Loads the real window instead of a gallery page, so the route has to be opened through the
  // model. The tab is captured by value because set-up runs after this function returns.
  return {.name = std::move(name),
          .source = rootView,
          .width = 1280,
          .height = 900,
          .setUp = [tab](app::AppModel& model, app::ToastCenter& toasts) {
            // The user is named first, as in the other window scenes, and then the page is opened.
            namedAda(model, toasts);
            model.openPage("trade", tab);
          }};
}

const QString spot = "qrc:/gallery/SpotScene.qml";

// The list without the screen around it. listCase names the state to draw, so loading and failure
// need no real request.
Scene spotList(std::string name, int height, QString listCase, bool memes = false) {
  return {.name = std::move(name),
          .source = spot,
          .width = 560,
          .height = height,
          .takesState = true,
          .properties = {{"view", "list"}, {"listCase", listCase}, {"memes", memes}}};
}

// The whole screen over a root whose verified list is the cached copy of a few tokens (nothing else
// loads: searches fail and the holdings stay empty).
Scene spotScreen(std::string name, int width, bool memes) {
  // The rows reach the screen by way of the disk cache: they are written to a folder given by the
  // caller, and the app then gets a cache over that same folder. Nothing is set on the screen
  // itself except the view and the memes flag.
  return {.name = std::move(name),
          .source = spot,
          .width = width,
          .height = 700,
          .takesState = true,
          .properties = {{"view", "screen"}, {"memes", memes}},
          .parts = [](app::AppRoot::Parts& parts, const std::filesystem::path& folder) {
            const auto caches = folder / "spot-cache";
            // The cache needs its folder to exist before anything is saved. If it is already
            // there, this call does nothing.
            std::filesystem::create_directories(caches);
            // Derives the other figures from the volume, to keep the table short. JUP with 900
            // gets a liquidity of 54,000,000 and a change of 2.4.
            const auto row = [](std::string id, std::string symbol, double price, double volume,
                                std::vector<std::string> tags) {
              wallet::JupiterTokenRow r;
              r.id = std::move(id);
              r.symbol = symbol;
              // The symbol is copied above, not moved, because it is read again here. An unlisted
              // symbol gets the name Raydium, so a new row needs its own case.
              r.name = symbol == "JUP"    ? "Jupiter"
                       : symbol == "BONK" ? "Bonk"
                       : symbol == "WIF"  ? "dogwifhat"
                                          : "Raydium";
              r.decimals = 6;
              r.price = price;
              // The test is strict: BONK at 800 rises, while RAY at exactly 700 falls, as does WIF
              // at 600. The list thus has two of each.
              r.change24h = volume > 700 ? 2.4 : -1.3;
              r.liquidity = volume * 60000;
              r.volume24h = volume;
              r.tags = std::move(tags);
              return r;
            };
            const std::vector<wallet::JupiterTokenRow> rows = {
                row("JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "JUP", 0.9012, 900, {"verified"}),
                row("4k3Dyjzvzp8eMZWUXbBCjEvwSkkk59S5iCNLY3QrkX6R", "RAY", 2.31, 700, {"verified"}),
                row("DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "BONK", 0.0000212, 800, {"meme"}),
                row("EKpQGSJtjMFqKZ9KQanSqYXRcF8fBopzLHYxdM65zcjm", "WIF", 1.82, 600, {"meme"})};
            const wallet::MarketDiskCache cache(caches);
            // Saved before the cache is handed over, so the rows are there at the first read. The
            // key must be the one under which the app looks for its verified list, or the screen
            // would find nothing.
            cache.save("jupiter-verified", rows);
            parts.marketCache = cache;
          }};
}

// The trading panel with plain values, as the screen's state would give them for `box`.
wallet::JupiterTokenRow bonk(std::optional<wallet::TokenCheck> check = std::nullopt) {
  wallet::JupiterTokenRow r;
  r.id = "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";
  r.symbol = "BONK";
  r.name = "Bonk";
  r.decimals = 5;
  r.price = 0.0000212;
  // With no check given, spotPanel doesn't ask for a refusal and the box stays as the caller set
  // it.
  r.check = std::move(check);
  return r;
}

// Completes the box and lets the app's own boxFor work out the panel. The box comes by value
// because it is changed here. The amount text is separate from box.amount, so callers must keep
// the two in step: the default "10" fits an amount of 10, and a box with 60 also passes "60".
Scene spotPanel(std::string name, int height, const wallet::JupiterTokenRow& row, app::SpotPanel::Box box,
                std::optional<double> impact, QVariantMap card = {}, std::string amount = "10") {
  std::optional<wallet::Jupiter::Quote> quote;
  // The impact decides whether there is a quote at all. Without it the quote stays empty and the
  // box is not marked as having one, as in spot-box-quoting.
  if (impact) {
    quote.emplace();
    quote->output = {row.id, row.symbol, row.name, static_cast<int>(row.decimals), true};
    quote->outAmount = 47'169'811'32;
    // The quote holds the impact as a fraction, and the box below holds it as a percentage. 0.149
    // becomes 14.9 and 0.151 becomes 15.1, so the amber and red scenes lie on either side of 15.
    quote->priceImpactPct = *impact;
    // 50 basis points are half a percent.
    quote->slippageBps = 50;
    quote->route = {"Meteora DLMM", "Raydium CLMM"};
    box.hasQuote = true;
    box.impact = *impact * 100;
  }
  // refusal gives a reason or nothing, and the box needs just the fact that there is one. The
  // function passed in formats the dollar amounts inside that reason.
  if (row.check)
    box.refused = row.check->refusal([](double v) { return app::tradeCompactUSD(v, "en_US"); }).has_value();
  const auto when = platform::Date::now();
  // A USDC amount is taken as dollars, and a SOL amount is counted at 150 dollars, so 0.995 SOL is
  // 149.25. A missing amount counts as zero.
  const double usd = box.payUSDC ? box.amount.value_or(0) : box.amount.value_or(0) * 150;
  const QVariantMap selected{{"id", QString::fromStdString(row.id)},
                             {"symbol", QString::fromStdString(row.symbol)},
                             {"name", QString::fromStdString(row.name)},
                             {"icon", ""},
                             {"logoKey", ""}};
  // quoting and payUSDC are passed again beside the panel because QML reads them as properties of
  // their own.
  return {.name = std::move(name),
          .source = spot,
          .width = 360,
          .height = height,
          .takesState = true,
          .properties = {{"view", "panel"},
                         {"selected", selected},
                         {"panel", app::SolanaSwapState::boxFor(row, box, quote, usd, "en_US", when)},
                         {"card", card},
                         {"quoting", box.quoting},
                         {"payUSDC", box.payUSDC},
                         {"amtText", QString::fromStdString(amount)}}};
}

// A BONK holding, or a USDC one when usdc is set. The flag has to switch mint, symbol, decimals
// and amount together, because an amount means nothing without its decimals.
QVariantMap spotCard(std::optional<double> price, std::optional<app::SolanaHoldings::Position> position,
                     bool frozen = false, bool usdc = false) {
  app::SolanaHoldings::Holding h;
  h.id = usdc ? std::string(wallet::Jupiter::usdcMint) : "DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263";
  h.symbol = usdc ? "USDC" : "BONK";
  h.decimals = usdc ? 6 : 5;
  // Smallest units. 42,500,000 at six decimals is 42.5 USDC. The BONK figure is 47,169,811,320,
  // which at five decimals is 471,698.1132 tokens, worth about $10 at 0.0000212.
  h.amount = usdc ? 42'500'000 : 471'698'113'20;
  h.price = price;
  h.frozen = frozen;
  // Two steps of the app's code: card works out the figures and texts, and cardFor turns them into
  // the map QML reads.
  return app::SolanaSwapState::cardFor(app::SpotPanel::card(h, position, true, "en_US"));
}

Scene spotCardScene(std::string name, QVariantMap card) {
  return {.name = std::move(name),
          .source = spot,
          .width = 360,
          .height = 190,
          .takesState = true,
          .properties = {{"view", "card"}, {"card", std::move(card)}}};
}

// The figures are given ready-made and have to agree with each other by hand. The sell scene, for
// example, gets 25 USDC for 1,179,245 BONK, which is that number times 0.0000212.
Scene spotDone(std::string name, double got, std::string symbol, bool sell, std::string detail) {
  return {.name = std::move(name),
          .source = spot,
          .width = 360,
          .height = 300,
          .takesState = true,
          .properties = {{"view", "done"},
                         {"done", QVariantMap{{"id", "1"},
                                              {"got", got},
                                              {"gotSymbol", QString::fromStdString(symbol)},
                                              {"sell", sell},
                                              {"detail", QString::fromStdString(detail)}}}}};
}

// The Solana tokens section with plain values.
app::SolanaHoldings::Holding held(std::string id, std::string symbol, std::string name, int decimals,
                                  wallet::UInt128 amount, std::optional<double> price, bool verified = true) {
  // Frozen isn't a parameter, so a caller that needs a frozen token sets the flag on the result.
  app::SolanaHoldings::Holding h;
  h.id = std::move(id);
  h.symbol = std::move(symbol);
  h.name = std::move(name);
  h.decimals = decimals;
  h.amount = amount;
  h.price = price;
  h.verified = verified;
  return h;
}

// Draws the head by itself or, with rows set, the head over both token lists. Priced and unpriced
// tokens are kept apart because the unpriced ones can be folded away, with showUnpriced telling
// whether they are open.
Scene holdingsScene(std::string name, int height, app::SpotHoldingsText::Head head, bool rows = false,
                    bool showUnpriced = false, bool lastFailed = false) {
  using Position = app::SolanaHoldings::Position;
  const auto jup =
      held("JUPyiwrYJFskUPiHa7hkeR8VUtAeFoSYbKedZNsDvCN", "JUP", "Jupiter", 6, 42'000'000, 0.9012);
  const auto bonk =
      held("DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "BONK", "Bonk", 5, 471'698'113'20, 0.0000212);
  const auto wif =
      held("EKpQGSJtjMFqKZ9KQanSqYXRcF8fBopzLHYxdM65zcjm", "WIF", "dogwifhat", 6, 5'500'000, 1.82);
  // Neither this token nor the next has a price, so neither has a value to add to the total. Both
  // are also unverified.
  const auto odd = held("Odd1111111111111111111111111111111111111111", "ODD", "Odd token", 6, 12'000'000,
                        std::nullopt, false);
  const auto abc = held("abc1111111111111111111111111111111111111111", "abc", "abc", 9, 3'000'000'000,
                        std::nullopt, false);
  // A position reads as cost per token, total cost, gain and gain in percent. For JUP, 42 tokens
  // at 0.75 cost 31.5, they are now worth 37.85 at 0.9012, and the gain of 6.35 is 20.16 percent.
  // BONK shows a loss, and WIF has no known cost.
  const std::vector<app::SpotHoldingsText::Row> priced = {
      app::SpotHoldingsText::row(jup, Position{0.75, 31.5, 6.35, 20.16}),
      app::SpotHoldingsText::row(bonk, Position{0.0000231, 10.9, -0.9, -8.23}),
      app::SpotHoldingsText::row(wif, std::nullopt)};
  const std::vector<app::SpotHoldingsText::Row> unpriced = {app::SpotHoldingsText::row(odd, std::nullopt),
                                                            app::SpotHoldingsText::row(abc, std::nullopt)};
  // Adds up the priced holdings: about 37.85 for JUP, 10.00 for BONK and 10.01 for WIF, together
  // 57.86. A token added to the priced rows must be added here too, or the head and the list
  // disagree.
  const double total =
      app::SolanaHoldings::value(jup) + app::SolanaHoldings::value(bonk) + app::SolanaHoldings::value(wif);
  // The total is passed with each kind of head, also those for no wallet, loading, failed and
  // empty.
  QVariantMap properties{{"view", "holdings"}, {"head", app::SpotHoldingsState::headFor(head, total)}};
  // Without rows these keys are left out of the map altogether, so QML uses its own defaults and
  // not an empty list from here.
  if (rows) {
    properties["priced"] = app::SpotHoldingsState::listOf(priced);
    properties["unpriced"] = app::SpotHoldingsState::listOf(unpriced);
    properties["showUnpriced"] = showUnpriced;
    // The toggle's text takes its count from the list itself, here two, so it can't drift from the
    // rows below it.
    properties["toggleText"] =
        QString::fromStdString(app::SpotHoldingsText::toggle(unpriced.size(), showUnpriced));
    // The stale scene differs from the plain list in this note: the rows stay and lastFailed
    // changes the wording.
    properties["sourceNote"] = QString::fromStdString(app::SpotHoldingsText::source(lastFailed, false));
  }
  return {.name = std::move(name),
          .source = spot,
          .width = 520,
          .height = height,
          .takesState = true,
          .properties = std::move(properties)};
}

Scene holdingSheet(std::string name, int height, const app::SolanaHoldings::Holding& h,
                   std::optional<app::SolanaHoldings::Position> position, bool live = true) {
  // The holding goes in twice: as the token the sheet is about, and as a pointer to what the
  // wallet holds now. With live false the pointer is null, which is how the sheet shows a token
  // with none left.
  const auto sheet = app::SpotHoldingsText::sheet(h.id, h, live ? &h : nullptr, position,
                                                  app::SpotHoldingsText::explorerBase, "en_US");
  return {.name = std::move(name),
          .source = spot,
          .width = 500,
          .height = height,
          .takesState = true,
          .properties = {{"view", "holdingSheet"}, {"figures", app::SpotHoldingsState::sheetFor(sheet)}}};
}

// The holdings section in its states, followed by the sheet of a single holding. The first four
// sections have no rows, since there is nothing to list while loading, after a failure, or with no
// wallet or tokens.
std::vector<Scene> holdingScenes() {
  using Head = app::SpotHoldingsText::Head;
  using Position = app::SolanaHoldings::Position;
  const auto bonk =
      held("DezXAZ8z7PnrnRJjz3wXBoRgixCa6xjnB7YaB1pPB263", "BONK", "Bonk", 5, 471'698'113'20, 0.0000212);
  auto unpricedBonk = bonk;
  // Done on a copy, because bonk with its price is still used by other scenes below.
  unpricedBonk.price.reset();
  auto frozen =
      held("Frz1111111111111111111111111111111111111111", "FRZ", "Frozen token", 6, 250'000'000, 0.12, false);
  // held leaves this flag at its default, so it is set here, before the holding is copied into the
  // scene.
  frozen.frozen = true;
  const auto usdc = held(std::string(wallet::Jupiter::usdcMint), "USDC", "USD Coin", 6, 42'500'000, 1);
  // A position with a cost per token but no totals is the outside case: part of the holding came
  // from elsewhere, so no gain can be given. For the cost scene, 471,698 BONK at 0.0000184 cost
  // 8.68, which leaves a gain of 1.32 on a value of 10.
  return {
      holdingsScene("spot-holdings-no-wallet", 90, Head::noWallet),
      holdingsScene("spot-holdings-loading", 90, Head::loading),
      holdingsScene("spot-holdings-failed", 90, Head::failed),
      holdingsScene("spot-holdings-empty", 200, Head::empty),
      holdingsScene("spot-holdings-list", 330, Head::total, true),
      holdingsScene("spot-holdings-unpriced-open", 460, Head::total, true, true),
      holdingsScene("spot-holdings-stale", 350, Head::total, true, false, true),
      holdingSheet("spot-holding-sheet-cost", 540, bonk, Position{0.0000184, 8.68, 1.32, 15.22}),
      holdingSheet("spot-holding-sheet-outside", 570, bonk,
                   Position{0.0000184, std::nullopt, std::nullopt, std::nullopt}),
      holdingSheet("spot-holding-sheet-no-price", 570, unpricedBonk,
                   Position{0.0000184, std::nullopt, std::nullopt, std::nullopt}),
      holdingSheet("spot-holding-sheet-frozen", 570, frozen, std::nullopt),
      holdingSheet("spot-holding-sheet-usdc", 570, usdc, std::nullopt),
      holdingSheet("spot-holding-sheet-none-left", 430, bonk, std::nullopt, false),
  };
}

// The positions tab over `account` as the store holds it, from the tab state's own values.
namespace HL = wallet::Hyperliquid;

HL::Position heldPosition(std::string coin, double size, double entry, double value, double pnl,
                          double margin, std::int64_t leverage, std::optional<double> liquidation) {
  HL::Position p;
  p.coin = std::move(coin);
  p.size = size;
  p.entry = entry;
  p.value = value;
  p.pnl = pnl;
  p.margin = margin;
  p.leverage = leverage;
  p.liquidation = liquidation;
  return p;
}

// One price serves as both limit and trigger price, and it is stored as the trigger price even for
// a plain limit order, where isTrigger is false. The trigger flag also ties the order to a
// position, so this helper can't make a trigger order that stands alone.
HL::OpenOrder restingOrder(std::int64_t oid, std::string coin, bool buy, double price, double size,
                           std::string type = "Limit", bool trigger = false) {
  HL::OpenOrder o;
  o.oid = oid;
  o.coin = std::move(coin);
  o.isBuy = buy;
  o.price = price;
  o.size = size;
  o.orderType = std::move(type);
  o.isTrigger = trigger;
  o.triggerPx = price;
  o.isPositionTpsl = trigger;
  return o;
}

HL::Account heldAccount(double value, std::vector<HL::Position> positions = {},
                        std::vector<HL::OpenOrder> orders = {}) {
  HL::Account a;
  a.accountValue = value;
  // A fixed share of the value counts as free: 1250 gives 775. It doesn't depend on the margins of
  // the positions passed in.
  a.withdrawable = value * 0.62;
  a.positions = std::move(positions);
  a.orders = std::move(orders);
  return a;
}

// An absent account means that no answer has arrived, and the feed state tells whether it is still
// loading or has failed. An account with nothing in it is a different case, with its own texts.
// The tab's own static functions get the same account and state, so the properties can't
// contradict each other.
Scene positionsTab(std::string name, int height, std::optional<HL::Account> account,
                   app::FeedState state = app::FeedState::ready, bool wallet = true,
                   QVariantList cancelling = {}, QString error = {}) {
  using S = app::TradePositionsState;
  // A fixed locale keeps the figures the same on machines with other settings.
  const std::string locale = "en_US";
  // ordersEmpty tests for an account before looking into it, so with no account it is false and
  // the empty orders text isn't asked for. cancelling holds order ids: 21 in the filled scene is
  // the id of its BTC order.
  return {.name = std::move(name),
          .source = "qrc:/gallery/PositionsScene.qml",
          .width = 900,
          .height = height,
          .takesState = true,
          .properties = {
              {"hasWallet", wallet},
              {"summary", S::summaryFor(account, false, locale)},
              {"explorerLink",
               "https://app.hyperliquid.xyz/explorer/address/0x9858EfFD232B4033E47d90003D41EC34EcaEda94"},
              {"empty", S::emptyFor(account, state)},
              {"emptyBlock", S::emptyBlockFor(account, state, true)},
              {"noWalletBlock", S::noWalletBlock()},
              {"statusText", S::statusFor(account, state)},
              {"positions", S::positionsFor(account, locale)},
              {"orders", S::ordersFor(account, locale)},
              {"ordersEmpty", account.has_value() && account->orders.empty()},
              {"noOrdersText", S::noOrdersText()},
              {"cancelling", cancelling},
              {"error", error}}};
}

}  // namespace

// Gathers the scenes in the order of the pages: terminal, spot, positions, then the holdings. The
// funding scenes are set by their numbers: 0.004 SOL held is little for the fee, paying 0.995 of 1
// SOL leaves 0.005, and 60 USDC is more than the 50 held. The box without a wallet leaves the held
// amounts out instead of setting them to zero. Of the two accounts with no positions, one has less
// than a cent and the other 1250, which separates having nothing from having nothing open.
std::vector<Scene> tradeScenes() {
  std::vector<Scene> scenes = {
      // The terminal at 760 points and just below (the scene's margins are 20 on each side).
      of("trade-terminal-wide", 800, 1000, {{"view", "terminal"}}),
      of("trade-terminal-narrow", 799, 1500, {{"view", "terminal"}}),
      of("trade-chart-loading", 720, 360, {{"view", "chart"}, {"chartState", "loading"}}),
      of("trade-chart-failed", 720, 360, {{"view", "chart"}, {"chartState", "failed"}}),
      of("trade-chart-ready", 720, 360, {{"view", "chart"}}),
      of("trade-book-loading", 560, 200, {{"view", "book"}, {"bookCase", "loading"}}),
      of("trade-book-failed", 560, 200, {{"view", "book"}, {"bookCase", "failed"}}),
      of("trade-book-live", 560, 480, {{"view", "book"}}),
      of("trade-book-stale", 560, 480, {{"view", "book"}, {"bookCase", "stale"}}),
      of("trade-trades-empty", 560, 200, {{"view", "book"}, {"panel", "trades"}, {"noTrades", true}}),
      of("trade-trades-filled", 560, 480, {{"view", "book"}, {"panel", "trades"}}),
      of("trade-header-wide", 800, 110, {{"view", "header"}}),
      of("trade-header-narrow", 799, 200, {{"view", "header"}}),
      of("trade-menu-featured", 420, 380, {{"view", "menu"}}),
      of("trade-menu-search", 420, 300, {{"view", "menu"}, {"menuCase", "search"}}),
      of("trade-menu-no-match", 420, 200, {{"view", "menu"}, {"menuCase", "none"}}),
      of("trade-menu-loading", 420, 200, {{"view", "menu"}, {"menuCase", "loading"}}),
      of("trade-menu-failed", 420, 200, {{"view", "menu"}, {"menuCase", "failed"}}),
      of("trade-bar-range-on", 560, 90, {{"view", "bar"}}),
      of("trade-bar-range-off", 560, 90, {{"view", "bar"}, {"rangeOn", false}}),
      of("trade-bar-disabled", 560, 90, {{"view", "bar"}, {"rangeOn", false}, {"disabled", true}}),
      of("trade-done", 360, 80, {{"view", "done"}}),
      of("trade-done-note", 360, 100,
         {{"view", "done"}, {"note", "Filled 0.0075 at $64,012. Take profit and Stop loss set"}}),
      of("trade-spot-tags", 520, 60, {{"view", "tags"}}),
      of("trade-ticket-market", 340, 620, {{"view", "ticket"}}),
      of("trade-ticket-limit", 340, 700, {{"view", "ticket"}, {"ticketCase", "limit"}}),
      of("trade-ticket-notice", 340, 660, {{"view", "ticket"}, {"ticketCase", "notice"}}),
      of("trade-ticket-warning", 340, 700, {{"view", "ticket"}, {"ticketCase", "warning"}}),
      of("trade-submit-no-wallet", 340, 90, {{"view", "submit"}, {"face", "wallet"}}),
      of("trade-submit-checking", 340, 90, {{"view", "submit"}, {"face", "checking"}}),
      of("trade-submit-unreachable", 340, 130, {{"view", "submit"}, {"face", "unreachable"}}),
      of("trade-submit-deposit-held", 340, 150,
         {{"view", "submit"}, {"face", "deposit"}, {"noteCase", "held"}}),
      of("trade-submit-deposit-some", 340, 130,
         {{"view", "submit"}, {"face", "deposit"}, {"noteCase", "some"}}),
      of("trade-submit-deposit-none", 340, 130, {{"view", "submit"}, {"face", "deposit"}}),
      of("trade-submit-ready", 340, 110, {{"view", "submit"}}),
      of("trade-submit-placing", 340, 110, {{"view", "submit"}, {"placing", true}}),
      of("trade-submit-error", 340, 140,
         {{"view", "submit"}, {"orderError", "The stop loss has to be below the price for a long."}}),
      of("trade-submit-done", 340, 110, {{"view", "submit"}, {"face", "done"}}),
      of("trade-card-long", 340, 400, {{"view", "card"}}),
      of("trade-card-short", 340, 380, {{"view", "card"}, {"cardCase", "short"}}),
      of("trade-card-bare", 340, 360, {{"view", "card"}, {"cardCase", "bare"}}),
      of("trade-card-busy", 340, 400, {{"view", "card"}, {"cardCase", "busy"}}),
      of("trade-order-rows", 420, 210, {{"view", "rows"}}),
      of("trade-position-panel", 340, 560, {{"view", "panel"}}),
      {.name = "trade-position-sheet",
       .source = "qrc:/gallery/PerpSheetScene.qml",
       .width = 540,
       .height = 900,
       .takesState = true,
       .properties = {{"view", "position"}}},
      {.name = "trade-position-sheet-error",
       .source = "qrc:/gallery/PerpSheetScene.qml",
       .width = 540,
       .height = 860,
       .takesState = true,
       .properties = {{"view", "position"}, {"sheetCase", "error"}}},
      {.name = "trade-position-sheet-closed",
       .source = "qrc:/gallery/PerpSheetScene.qml",
       .width = 540,
       .height = 680,
       .takesState = true,
       .properties = {{"view", "closed"}}},
      spotList("spot-list-loading", 200, "loading"),
      spotList("spot-list-failed", 200, "failed"),
      spotList("spot-list-ready", 420, "ready"),
      spotList("memes-list-ready", 420, "ready", true),
      spotList("spot-search-loading", 220, "search-loading"),
      spotList("spot-search-none", 220, "search-none"),
      spotList("spot-search-failed", 300, "search-failed"),
      spotList("spot-search-failed-empty", 220, "search-failed-empty"),
      spotList("spot-search-ready", 360, "search-ready"),
      {.name = "spot-pick-prompt",
       .source = spot,
       .width = 360,
       .height = 80,
       .takesState = true,
       .properties = {{"view", "pick"}}},
      spotScreen("spot-screen-wide", 720, false),
      spotScreen("spot-screen-narrow", 719, false),
      spotScreen("memes-screen-wide", 900, true),
      spotPanel("spot-box-quoting", 440, bonk(),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1, .quoting = true}, std::nullopt),
      spotPanel("spot-box-quoted", 440, bonk(), {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1},
                0.004),
      spotPanel("spot-box-impact-amber", 440, bonk(),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1}, 0.149),
      spotPanel("spot-box-impact-red", 460, bonk(),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1}, 0.151),
      spotPanel("spot-box-refused", 620,
                bonk(wallet::TokenCheck{.verified = false,
                                        .mintAuthority = true,
                                        .freezeAuthority = true,
                                        .topHolders = 62,
                                        .created = std::nullopt,
                                        .liquidity = 3000}),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1}, 0.012),
      spotPanel("spot-box-warnings", 600,
                bonk(wallet::TokenCheck{.verified = false,
                                        .mintAuthority = false,
                                        .freezeAuthority = true,
                                        .topHolders = 55,
                                        .created = std::nullopt,
                                        .liquidity = 30000}),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1}, 0.012),
      spotPanel("spot-box-fund-fee", 470, bonk(),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 0.004}, 0.004),
      spotPanel("spot-box-fund-keep", 470, bonk(), {.payUSDC = false, .amount = 0.995, .solHeld = 1.0}, 0.004,
                {}, "0.995"),
      spotPanel("spot-box-fund-short", 470, bonk(),
                {.payUSDC = true, .amount = 60, .usdcHeld = 50, .solHeld = 1}, 0.004, {}, "60"),
      spotPanel("spot-box-no-wallet", 470, bonk(), {.payUSDC = true, .amount = 10}, 0.004),
      spotPanel("spot-box-with-card", 560, bonk(),
                {.payUSDC = true, .amount = 10, .usdcHeld = 50, .solHeld = 1}, 0.004,
                spotCard(0.0000212, app::SolanaHoldings::Position{0.0000180, 8.49, 1.51, 17.78})),
      spotCardScene("spot-card-cost",
                    spotCard(0.0000212, app::SolanaHoldings::Position{0.0000180, 8.49, 1.51, 17.78})),
      spotCardScene("spot-card-outside", spotCard(0.0000212, std::nullopt)),
      spotCardScene("spot-card-partly-outside",
                    spotCard(0.0000212, app::SolanaHoldings::Position{0.0000180, std::nullopt, std::nullopt,
                                                                      std::nullopt})),
      spotCardScene("spot-card-frozen", spotCard(std::nullopt, std::nullopt, true)),
      spotCardScene("spot-card-usdc", spotCard(1, std::nullopt, false, true)),
      spotDone("spot-done-buy", 471698.11, "BONK", false, "\u2248 $10.00 in USDC"),
      spotDone("spot-done-sell", 25, "USDC", true, "Sold 1,179,245 BONK"),
      positionsTab("trade-positions-no-wallet", 260, std::nullopt, app::FeedState::loading, false),
      positionsTab("trade-positions-loading", 420, std::nullopt, app::FeedState::loading),
      positionsTab("trade-positions-failed", 420, std::nullopt, app::FeedState::failed),
      positionsTab("trade-positions-nothing", 560, heldAccount(0.0099)),
      positionsTab("trade-positions-none-open", 560, heldAccount(1250)),
      positionsTab(
          "trade-positions-filled", 720,
          heldAccount(2480.35,
                      {heldPosition("HYPE", 10, 38.5, 401.2, 12.5, 80.24, 5, 31.4),
                       heldPosition("xyz:TSLA", -2.5, 251.2, 612.5, -18.75, 0, 3, std::nullopt),
                       heldPosition("BTC", 0, 64000, 0, -4.1, 0, 10, std::nullopt)},
                      {restingOrder(13, "HYPE", true, 37.5, 10), restingOrder(21, "BTC", false, 66500, 0.002),
                       restingOrder(12, "HYPE", false, 38, 0, "Stop Market", true)}),
          app::FeedState::ready, true, {QVariant::fromValue<qint64>(21)},
          "Couldn't find TSLA on Hyperliquid. Try again."),
      page("trade-page-markets", "markets"),
      page("trade-page-positions", "positions"),
  };
  const auto holdings = holdingScenes();
  // Appended as copies, which works because a scene's functions can be copied along with its data.
  scenes.insert(scenes.end(), holdings.begin(), holdings.end());
  return scenes;
}

}  // namespace brisel::gallery
