/*
 * Builds the gallery's wallet scenes, some as the whole window on the wallets page and others as a
 * single card, list or sheet in its own QML page. A fill function first puts records, balances and
 * prices into a FixedWalletSource, with balances keyed by wallet id and then chain id and amounts
 * in the coin's smallest unit. After loading, a callback waits, finds a state object through a
 * named property of an item, then sets its fields and invokes its methods by name. Those names are
 * plain strings, so a rename in the QML or the state classes alters a picture without a compile
 * error.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/activity/ActivityLedger.h"
#include "app/workspace/WorkspaceRecords.h"

#include <QQuickWindow>

#include <cstdlib>

namespace brisel::gallery {

namespace {

// Gives Main 3 ETH on Ethereum and Savings 1.2 ETH on Base, which at 3000 come to 9000 and 3600.
// `count` sets how many records are listed, while both balances stay in the source.
void wallets(app::FixedWalletSource& source, int count) {
  using wallet::Chain;
  const auto main = walletRecord("Main", 1);
  const auto savings = walletRecord("Savings", 2);
  source.records = {main, savings};
  // Cuts or pads the list: 1 keeps Main alone, 2 keeps both, and anything above would repeat
  // Main's record with the same id.
  source.records.resize(static_cast<std::size_t>(count), main);
  // No token means the chain's own coin. ETH has 18 decimals, so 3 ETH is 3 times 10^18.
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(3) * 1'000'000'000'000'000'000ULL}};
  source.balances[savings.id.uuidString()][Chain::base().id] = {
      {Chain::base(), std::nullopt, wallet::UInt128(1'200'000'000'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
}

// The overview's wallets: Main holds ETH on Ethereum and Base and a little test ETH; Savings holds
// USDC on Base and SOL; each of `extra` more symbols adds a priced token on Base to Main.
void portfolio(app::FixedWalletSource& source, int extra = 0) {
  using wallet::Chain;
  using wallet::UInt128;
  // Each wallet gets a fixed address so that the pictures do not change from run to run.
  auto main = walletRecord("Main", 1);
  main.evmAddress = "0xa11ce00000000000000000000000000000000001";
  auto savings = walletRecord("Savings", 2);
  savings.evmAddress = "0x2222222222222222222222222222222222222222";
  savings.backedUp = true;
  source.records = {main, savings};
  const auto ether = UInt128(1'000'000'000'000'000'000ULL);
  // This reference is used again in the loop below, after Savings' entry has been added, so the
  // container must keep references valid on insertion, as the standard maps do.
  auto& mine = source.balances[main.id.uuidString()];
  // Multiplied before dividing, because these are integers: ether * 12 / 10 is 1.2 ETH, while 12 /
  // 10 on its own would be 1.
  mine[Chain::ethereum().id] = {{Chain::ethereum(), std::nullopt, ether * 12 / 10}};
  mine[Chain::base().id] = {{Chain::base(), std::nullopt, ether * 4 / 10}};
  mine[Chain::sepolia().id] = {{Chain::sepolia(), std::nullopt, ether / 2}};
  auto& theirs = source.balances[savings.id.uuidString()];
  // USDC has 6 decimals, so 2'500'000'000 is 2,500 USDC. SOL below has 9, so 12'000'000'000 is 12
  // SOL.
  theirs[Chain::base().id] = {
      {Chain::base(),
       wallet::Token{Chain::base().id, "USDC", "USD Coin", "0x833589fcd6edb6e08f4c7c32d4f71b54bda02913", 6},
       UInt128(2'500'000'000ULL)}};
  theirs[Chain::solana().id] = {{Chain::solana(), std::nullopt, UInt128(12'000'000'000ULL)}};
  // With these prices the holdings outside the test network are worth 4800 in ETH (1.6 at 3000),
  // 2500 in USDC and 1800 in SOL.
  source.prices["ETH"] = {3000, 1.2};
  source.prices["USDC"] = {1, 0.0};
  source.prices["SOL"] = {150, -2.3};
  const char* more[] = {"LINK", "UNI", "AAVE", "ARB"};
  // The second bound keeps `i` inside `more`, so an `extra` above 4 adds no more than the four
  // symbols.
  for (int i = 0; i < extra && i < 4; ++i) {
    // Token i gets an address of one repeated hex letter, a to d, and an amount of 10 + i. Priced
    // at 40 - 8i, the four are worth 400, 352, 288 and 208, each smaller than the one before, so
    // their order by value is fixed.
    mine[Chain::base().id].push_back(
        {Chain::base(),
         wallet::Token{Chain::base().id, more[i], more[i], "0x" + std::string(40, char('a' + i)), 18},
         ether * static_cast<unsigned>(10 + i)});
    source.prices[more[i]] = {40.0 - 8 * i, 0.5};
  }
}

// The page's state and the app root of a window scene, once the page is up.
QObject* pageModel(QQuickItem& root) {
  // The page is built during this wait. Without it the walk could run before any item has its
  // state.
  settle(300);
  // Goes depth first through the visual children and stops at the first item whose "pageModel"
  // holds an object. It is a std::function because a lambda cannot name itself in order to
  // recurse.
  std::function<QObject*(QQuickItem*)> walk = [&](QQuickItem* item) -> QObject* {
    if (auto* found = item->property("pageModel").value<QObject*>()) return found;
    for (auto* child : item->childItems())
      if (auto* found = walk(child)) return found;
    return nullptr;
  };
  return walk(&root);
}

// Three rows of the activity ledger: a confirmed send on Base with its hash and explorer page, a
// pending receive on Ethereum, a failed deposit on Solana with neither.
void recordActivity(QQuickItem& root) {
  auto* app = root.property("app").value<app::AppRoot*>();
  // The rows below point at wallets 0 and 1, so with fewer than two nothing is recorded.
  if (!app || app->wallets()->wallets().size() < 2) return;
  const auto& wallets = app->wallets()->wallets();
  const auto now = platform::Date::now();
  // `ago` is in seconds before one shared `now`: 600 is ten minutes, 4000 a little over an hour
  // and 90000 is 25 hours.
  const auto row = [&](std::string id, app::ActivityItem::Kind kind, std::string chain, std::size_t wallet,
                       std::string what, double amount, std::string symbol, std::string status, double ago,
                       std::optional<std::string> tx) {
    app::ActivityItem item;
    item.id = std::move(id);
    item.kind = kind;
    item.chainID = std::move(chain);
    item.walletID = wallets[wallet].id();
    item.what = std::move(what);
    item.detail = "Sent from Brisel";
    item.amount = amount;
    item.symbol = std::move(symbol);
    item.date = now.adding(-ago);
    // Copied rather than moved, because the next line still reads the hash. The link is fixed to
    // Base's explorer, which fits as the one row with a hash is on Base.
    item.tx = tx;
    if (tx) item.link = "https://basescan.org/tx/" + *tx;
    item.status = std::move(status);
    app->activityLedger().record(item);
  };
  // The ids are used again further down: the history and activity detail scenes open rows by
  // "send-base", "recv-eth" and "dep-sol". An outgoing amount is given as a negative number.
  row("send-base", app::ActivityItem::Kind::sent, "base", 0, "Sent USDC", -25, "USDC", "Confirmed", 600,
      std::string("0x5c504ed432cb51138bcf09aa5e8a410dd4a1e204ef84bfed1be16dfba1b22060"));
  row("recv-eth", app::ActivityItem::Kind::received, "ethereum", 1, "Received ETH", 0.2, "ETH", "Pending",
      4000, std::nullopt);
  row("dep-sol", app::ActivityItem::Kind::deposit, "solana", 0, "Deposit SOL", 3, "SOL", "Failed", 90000,
      std::nullopt);
  // Lets the views take in the new rows before the caller opens a sheet on them.
  settle(100);
}

// Only one symbol, ETH, for the closed ring.
void oneSymbol(app::FixedWalletSource& source) {
  using wallet::Chain;
  // A single holding of 2 ETH at 3000 is the whole total of 6000, so one slice has to close on
  // itself.
  const auto main = walletRecord("Main", 1);
  source.records = {main};
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(2'000'000'000'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
}

// Opens the toolbar picker's menu once the page is up.
void openPicker(QQuickItem& root) {
  // The picker exists only after this wait. Items of that name without a state object are passed
  // over.
  settle(300);
  for (auto* picker : itemsNamed(&root, "walletPicker"))
    if (auto* state = picker->property("pickerState").value<QObject*>()) state->setProperty("open", true);
}

// The send sheet's pictures: two wallets with addresses (Main holds 3 ETH and 5 SOL), saved
// addresses paid, on hold and Solana, and the sheet's state set once it is up.
constexpr const char* kPaidAddress = "0xba1d00000000000000000000000000000000ba1d";
constexpr const char* kHeldAddress = "0xf00d00000000000000000000000000000000f00d";
// Must stay a Solana address: scenes use it both as a valid recipient and as one of the wrong
// family for an EVM chain.
constexpr const char* kSolanaKey = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";

// Main holds 3 ETH and 5 SOL, and the amounts typed in the send scenes are chosen against these.
// With a `count` of 1 Savings is dropped, which leaves no second wallet to transfer to.
void sendWallets(app::FixedWalletSource& source, int count, bool holdSends) {
  using wallet::Chain;
  auto main = walletRecord("Main", 1);
  main.evmAddress = "0xa11ce00000000000000000000000000000000001";
  auto savings = walletRecord("Savings", 2);
  // The own-wallet scene types this address as a literal, so the two have to change together.
  savings.evmAddress = "0x2222222222222222222222222222222222222222";
  savings.solanaAddress = "9xQeWvG816bUx9EPjHmaT23yvVM2ZWbrrpZb9PusVFin";
  source.records = {main, savings};
  source.records.resize(static_cast<std::size_t>(count), main);
  source.balances[main.id.uuidString()][Chain::ethereum().id] = {
      {Chain::ethereum(), std::nullopt, wallet::UInt128(3) * 1'000'000'000'000'000'000ULL}};
  source.balances[main.id.uuidString()][Chain::solana().id] = {
      {Chain::solana(), std::nullopt, wallet::UInt128(5'000'000'000ULL)}};
  source.prices["ETH"] = {3000, std::nullopt};
  source.prices["SOL"] = {150, std::nullopt};
  const auto now = platform::Date::now();
  // Dates are counted back from now, so their ages stay the same whenever the scene runs. The held
  // entry stands out by its last date, one hour back, where the other two have 30 and 9 days.
  source.book = {
      {kPaidAddress, wallet::ChainKind::evm, "Landlord", 2, now.adding(-86400 * 3), now.adding(-86400 * 30)},
      {kHeldAddress, wallet::ChainKind::evm, "Exchange deposit", 0, std::nullopt, now.adding(-3600)},
      {kSolanaKey, wallet::ChainKind::solana, "Sol friend", 1, std::nullopt, now.adding(-86400 * 9)}};
  source.holdSends = holdSends;
}

// The state of the sheet the page shows (its item is named `name`), once it is up.
QObject* sheetState(QQuickItem& root, const QString& name) {
  settle(300);
  // Searches from the window's content item, so a sheet placed outside the page's own item is
  // found too. An item in no window falls back to the root.
  QQuickItem* top = root.window() ? root.window()->contentItem() : &root;
  // A QQuickItem has a built-in "state" property that is a string, for which this conversion gives
  // null. So an item matches only if it holds an object under that name.
  for (auto* item : itemsNamed(top, name))
    if (auto* state = item->property("state").value<QObject*>()) return state;
  return nullptr;
}

// Sets the send sheet's fields, in order, and then runs its operations.
std::function<void(QQuickItem&)> sendWith(std::vector<std::pair<const char*, QVariant>> fields,
                                          std::vector<const char*> calls = {}) {
  // The names are kept as bare pointers and read long after this function returns, so callers must
  // pass string literals.
  return [fields, calls](QQuickItem& root) {
    auto* state = sheetState(root, "sendSheet");
    if (!state) return;
    // Set in the order given. Callers put chainIndex ahead of address, so the address is entered
    // with its chain already chosen.
    for (const auto& [name, value] : fields) {
      // This one field belongs to the wallets model behind the sheet's state and is set there. The
      // string_view makes this a comparison of text, where two bare pointers would be compared by
      // address.
      if (std::string_view(name) == "whitelistOnly") {
        if (auto* vm = state->property("wallets").value<QObject*>()) vm->setProperty(name, value);
        continue;
      }
      // Setting a name the object does not declare merely adds a dynamic property, so a misspelled
      // field goes by silently.
      state->setProperty(name, value);
    }
    // Run after the fields are in, so an operation such as "review" sees the finished form.
    for (const char* call : calls) QMetaObject::invokeMethod(state, call);
  };
}

}  // namespace

std::vector<Scene> walletsScenes() {
  const QString root = rootView;
  using app::Route;
  // Returns the set-up step of a window scene, which signs in a user and opens the wallets page.
  // The word, if there is one, goes along with the route and selects a tab or sheet, such as "gas"
  // or "send".
  const auto onWallets = [](std::optional<std::string> word) {
    return [word](app::AppModel& model, app::ToastCenter&) {
      model.setUser("Ada");
      model.open(Route::wallets, word);
    };
  };
  std::vector<Scene> scenes;
  const auto scene = [&](std::string name, int count, std::optional<std::string> word, bool open,
                         bool longNames = false) {
    Scene s{std::move(name), root, 1320, 822, onWallets(word)};
    s.wallets = [count, longNames](app::FixedWalletSource& source) {
      // With a count of 0 the source is left untouched, with no records, balances or prices. Names
      // are lengthened last because the records must exist by then.
      if (count > 0) wallets(source, count);
      if (longNames) fixtures::lengthenNames(source);
    };
    if (open) s.afterLoad = openPicker;
    scenes.push_back(std::move(s));
  };
  scene("wallets-page-empty", 0, std::nullopt, false);
  scene("wallets-page-all", 2, std::nullopt, false);
  scene("wallets-page-all-gas", 2, std::string("gas"), false);
  scene("wallets-page-one", 1, std::nullopt, false);
  scene("wallets-picker-open-none", 0, std::nullopt, true);
  scene("wallets-picker-open-one", 1, std::nullopt, true);
  scene("wallets-picker-open-two", 2, std::nullopt, true);
  scene("wallets-sheet-history", 2, std::string("history"), false);
  // The word asks for the send sheet, but there is no wallet to send from. The scene pictures what
  // opens in its place.
  scene("wallets-sheet-create", 0, std::string("send"), false);
  scene("wallets-page-all-long-names", 2, std::nullopt, false, true);
  scene("wallets-page-one-long-name", 1, std::nullopt, false, true);
  scene("wallets-picker-open-long-names", 2, std::nullopt, true, true);
  // A wallet named at 10,000 characters, as a record from before names were bounded can be.
  for (const bool open : {false, true}) {
    Scene s{open ? "wallets-picker-open-huge-name" : "wallets-page-one-huge-name", root, 1320, 822,
            onWallets(std::nullopt)};
    s.wallets = [open](app::FixedWalletSource& source) {
      // The open picker gets two wallets, so that the huge name is seen next to another row. The
      // page gets one.
      wallets(source, open ? 2 : 1);
      fixtures::hugeNames(source);
    };
    if (open) s.afterLoad = openPicker;
    scenes.push_back(std::move(s));
  }

  // The builder for both the send and the transfer sheets: `word` picks the sheet and `after` may
  // be empty, which leaves it as it opened.
  const auto sendScene = [&](std::string name, std::string word, int count, bool holdSends,
                             std::function<void(QQuickItem&)> after, bool longNames = false) {
    Scene s{std::move(name), root, 1320, 822, onWallets(word)};
    s.wallets = [count, holdSends, longNames](app::FixedWalletSource& source) {
      sendWallets(source, count, holdSends);
      if (longNames) fixtures::lengthenNames(source);
    };
    s.afterLoad = std::move(after);
    scenes.push_back(std::move(s));
  };
  // Shorthand for the common case: the send sheet over two wallets, with "wallets-send-" put
  // before the name.
  const auto send = [&](std::string name, std::vector<std::pair<const char*, QVariant>> fields,
                        std::vector<const char*> calls = {}, bool holdSends = false) {
    sendScene("wallets-send-" + name, "send", 2, holdSends, sendWith(std::move(fields), std::move(calls)));
  };
  send("opened", {});
  send("status-saved", {{"address", kPaidAddress}, {"amount", "0.25"}});
  send("status-hold", {{"address", kHeldAddress}});
  // Four hex digits where an EVM address has 40, so it is a beginning and not yet an address.
  send("status-incomplete", {{"address", "0x12ab"}});
  send("status-other-family", {{"address", kSolanaKey}});
  // chainIndex is a bare position. If the sheet's chains are reordered, 7, 14 and 15 pick other
  // ones and the pictures change without an error.
  send("status-saved-elsewhere", {{"chainIndex", 14}, {"address", kPaidAddress}});
  send("status-own-wallet", {{"address", "0x2222222222222222222222222222222222222222"}});
  // The restriction is switched on first, so the address, which is neither saved nor one of the
  // wallets' own, is entered under it.
  send("status-whitelist",
       {{"whitelistOnly", true}, {"address", "0x5555555555555555555555555555555555555555"}});
  send("status-ens", {{"address", "vitalik.eth"}});
  send("status-new", {{"address", "0x5555555555555555555555555555555555555555"}, {"amount", "1.5"}});
  send("status-invalid", {{"chainIndex", 15}, {"address", "not an account!"}});
  // Main has 3 ETH, so an amount of 4 is one more than it holds.
  send("shortfall", {{"address", kPaidAddress}, {"amount", "4"}});
  send("error", {{"address", kPaidAddress}, {"amount", "1"}}, {"review"});
  // The same form and the same call as the error scene. Holding sends is the one difference, and
  // it keeps the sheet at work while the picture is taken.
  send("busy", {{"address", kPaidAddress}, {"amount", "1"}}, {"review"}, true);
  // The form is opened after its two fields are set, so they show only as long as openAdd leaves
  // them alone.
  send("save-form", {{"newLabel", "Cold storage"}, {"newAddress", kSolanaKey}}, {"openAdd"});
  send("solana", {{"chainIndex", 14}, {"address", kSolanaKey}, {"amount", "2"}});
  // Ethereum's balance not read: unknown, never "0 available".
  {
    Scene s{"wallets-send-balance-unknown", root, 1320, 822, onWallets(std::string("send"))};
    // The balance stays in the source but its chain is listed as failing, so the read fails
    // although 3 ETH are there.
    s.wallets = [](app::FixedWalletSource& source) {
      sendWallets(source, 2, false);
      source.failing = {wallet::Chain::ethereum().id};
    };
    s.afterLoad = sendWith({{"chainIndex", 7}, {"address", kPaidAddress}, {"amount", "1"}}, {});
    scenes.push_back(std::move(s));
  }
  sendScene("wallets-transfer", "transfer", 2, false, [](QQuickItem& root) {
    if (auto* state = sheetState(root, "transferSheet")) {
      state->setProperty("chainIndex", 7);
      state->setProperty("amount", "5");
    }
  });
  // With one wallet there is nowhere to transfer to, and no fields are set.
  sendScene("wallets-transfer-one-wallet", "transfer", 1, false, {});
  // The amount of 4 is again over Main's 3 ETH, so the long name and the shortfall are seen
  // together.
  sendScene("wallets-send-long-names", "send", 2, false,
            sendWith({{"address", kPaidAddress}, {"amount", "4"}}, {}), true);
  sendScene("wallets-transfer-long-names", "transfer", 2, false, {}, true);
  {
    // Built by hand because sendScene can lengthen names but cannot make them huge.
    Scene s{"wallets-send-huge-names", root, 1320, 822, onWallets(std::string("send"))};
    s.wallets = [](app::FixedWalletSource& source) {
      sendWallets(source, 2, false);
      fixtures::hugeNames(source);
    };
    s.afterLoad = sendWith({{"address", kPaidAddress}, {"amount", "4"}}, {});
    scenes.push_back(std::move(s));
  }
  // The activity list in its looks, from plain values.
  for (const char* look : {"before", "loading", "empty", "filled", "filled-one", "failed", "filter-open"}) {
    // Each look is only a word passed to the QML page, with no wallets behind it. The open filter
    // gets 100 more in height for its menu.
    scenes.push_back({.name = std::string("activity-") + look,
                      .source = "qrc:/gallery/ActivityScene.qml",
                      .width = 640,
                      .height = std::string(look) == "filter-open" ? 720 : 620,
                      .takesState = true,
                      .properties = {{"look", QString::fromLatin1(look)}}});
  }
  // The explorer links over two wallets.
  Scene links{.name = "explorer-links",
              .source = "qrc:/gallery/ExplorerLinksScene.qml",
              .width = 560,
              .height = 300,
              .takesState = true};
  links.wallets = [](app::FixedWalletSource& source) { wallets(source, 2); };
  scenes.push_back(std::move(links));
  // The gas list on the main and the test networks.
  Scene gas{.name = "gas-list",
            .source = "qrc:/gallery/GasListScene.qml",
            .width = 940,
            .height = 700,
            .takesState = true};
  gas.wallets = [](app::FixedWalletSource& source) { wallets(source, 2); };
  gas.afterLoad = [](QQuickItem&) { settle(300); };
  scenes.push_back(std::move(gas));
  scenes.push_back({"wallet-placeholders", "qrc:/gallery/PlaceholdersScene.qml", 940, 300});

  // The all-wallets overview in its looks, and on each tab.
  const auto overview = [&](std::string name, int width, std::function<void(app::FixedWalletSource&)> fill,
                            QString tab = "tokens", bool loads = true) {
    Scene s{.name = "overview-" + name,
            .source = "qrc:/gallery/OverviewScene.qml",
            .width = width,
            .height = 1180,
            .takesState = true,
            .properties = {{"tab", tab}}};
    // The choice is between two hooks: `wallets` fills a source that the gallery goes on to load,
    // while `walletSource` hands over a ready one that stays as it is.
    if (loads) {
      s.wallets = std::move(fill);
    } else {
      // Listed but never refreshed: before any load.
      s.walletSource = [fill](platform::MainExecutor&) {
        auto source = std::make_shared<app::FixedWalletSource>();
        fill(*source);
        return std::shared_ptr<app::WalletsViewModel::Source>(source);
      };
    }
    s.afterLoad = [](QQuickItem&) { settle(400); };
    scenes.push_back(std::move(s));
  };
  const auto filled = [](app::FixedWalletSource& source) { portfolio(source); };
  overview("before-load", 1100, filled, "tokens", false);
  // Unlike before-load, the refresh does start here, but its balances are held back, so the page
  // is seen waiting.
  overview("first-load", 1100, [](app::FixedWalletSource& source) {
    portfolio(source);
    source.holdBalances = true;
  });
  overview("wide", 1100, filled);
  overview("long-names", 1100, [](app::FixedWalletSource& source) {
    portfolio(source);
    fixtures::lengthenNames(source);
  });
  overview("narrow", 700, filled);
  // With Ethereum and Solana failing, what can still be read is on Base and Sepolia: Main's 0.4
  // ETH, its test ETH and Savings' USDC.
  overview("unreachable", 1100, [](app::FixedWalletSource& source) {
    portfolio(source);
    source.failing = {wallet::Chain::ethereum().id, wallet::Chain::solana().id};
  });
  // Three networks refused by their settings: the card names each.
  scenes.push_back(refusingNetworks(
      Scene{.name = "overview-refused",
            .source = "qrc:/gallery/OverviewScene.qml",
            .width = 1100,
            .height = 1180,
            .wallets = filled,
            .afterLoad = [](QQuickItem&) { settle(400); },
            .takesState = true,
            .properties = {{"tab", "tokens"}}},
      {"base", "arbitrum", "polygon"}));
  overview("stale-prices", 1100, [](app::FixedWalletSource& source) {
    portfolio(source);
    source.stale = true;
    // Seven minutes back, counted from now, so the age shown does not depend on when the scene
    // runs.
    source.pricesAt = platform::Date::now().adding(-7 * 60);
  });
  // ETH is priced, so the page is empty because the wallets hold nothing and not because a price
  // is missing.
  overview("no-funds", 1100, [](app::FixedWalletSource& source) {
    source.records = {walletRecord("Main", 1), walletRecord("Savings", 2)};
    source.prices["ETH"] = {3000, std::nullopt};
  });
  // "tokens" is left out because it is the default tab, which the scenes above already show.
  for (const char* tab : {"gas", "activity", "dapps", "accounts"})
    overview(std::string("tab-") + tab, 1100, filled, tab);
  // The allocation ring with one, three and six slices.
  const auto allocation = [&](std::string name, std::function<void(app::FixedWalletSource&)> fill) {
    Scene s{.name = "allocation-" + name,
            .source = "qrc:/gallery/AllocationScene.qml",
            .width = 520,
            .height = 300,
            .takesState = true};
    s.wallets = std::move(fill);
    s.afterLoad = [](QQuickItem&) { settle(200); };
    scenes.push_back(std::move(s));
  };
  allocation("one", oneSymbol);
  allocation("three", filled);
  // Four extras on top of ETH, USDC and SOL make seven priced symbols, so the ring meets more of
  // them than the six slices in the scene's name.
  allocation("six", [](app::FixedWalletSource& source) { portfolio(source, 4); });

  // The wallet sheets over the overview's wallets, opened through the page.
  const auto sheetScene = [&](std::string name, std::function<void(app::FixedWalletSource&)> fill,
                              std::function<void(QObject&, QQuickItem&)> open) {
    Scene s{name, root, 1320, 822, onWallets(std::string("tokens"))};
    s.wallets = std::move(fill);
    // `open` gets the page's state to call and the view to search. If no page state is found, the
    // picture is of the plain page without a sheet.
    s.afterLoad = [open](QQuickItem& view) {
      if (auto* page = pageModel(view)) open(*page, view);
      settle(400);
    };
    scenes.push_back(std::move(s));
  };
  // `group` is the key of the token to open, such as "ETH". The method is looked up at run time by
  // name and argument types, so a changed signature of openToken is not caught by the compiler.
  const auto token = [](const char* group) {
    return [group](QObject& page, QQuickItem&) {
      QMetaObject::invokeMethod(&page, "openToken", Q_ARG(QString, QString()), Q_ARG(QString, QString()),
                                Q_ARG(QString, QString::fromLatin1(group)));
    };
  };
  const auto extraTokens = [](app::FixedWalletSource& source) {
    portfolio(source);
    // Index 1 is Savings, by the order in which portfolio lists its records. Its Base entry
    // already has USDC, and the two tokens are added after it.
    const auto savings = source.records[1];
    auto& base = source.balances[savings.id.uuidString()][wallet::Chain::base().id];
    // 2.5 million tokens of 18 decimals make 2.5 times 10^24 units, far beyond 64 bits, so the
    // product has to start from a UInt128. At 0.004 each they are worth 10,000.
    base.push_back({wallet::Chain::base(),
                    wallet::Token{wallet::Chain::base().id, "PEPE", "Pepe", "0x" + std::string(40, '9'), 18},
                    wallet::UInt128(2'500'000) * 1'000'000'000'000'000'000ULL});
    base.push_back(
        {wallet::Chain::base(),
         wallet::Token{wallet::Chain::base().id, "ZRO", "LayerZero", "0x" + std::string(40, '8'), 18},
         wallet::UInt128(40) * 1'000'000'000'000'000'000ULL});
    // PEPE gets a price and ZRO is left without one, which is what the no-price scene shows.
    source.prices["PEPE"] = {0.004, -3.1};
  };
  sheetScene("wallets-token-sheet", filled, token("ETH"));
  // The test network's ETH has a group of its own, apart from "ETH". It opens on Main's 0.5 ETH on
  // Sepolia.
  sheetScene("wallets-token-sheet-testnet", filled, token("ETH-test"));
  sheetScene("wallets-token-sheet-tiny-price", extraTokens, token("PEPE"));
  sheetScene("wallets-token-sheet-no-price", extraTokens, token("ZRO"));
  const auto history = [](QString chain, bool detail) {
    return [chain, detail](QObject& page, QQuickItem& view) {
      // The rows go in before the sheet is asked for, so it opens with them. The wait after the
      // call gives the sheet time to appear, since the search below would otherwise find nothing.
      recordActivity(view);
      QMetaObject::invokeMethod(&page, "ask", Q_ARG(QString, "history"), Q_ARG(QString, QString()));
      settle(300);
      QQuickItem* top = view.window() ? view.window()->contentItem() : &view;
      for (auto* sheet : itemsNamed(top, "historySheet")) {
        auto* state = sheet->property("history").value<QObject*>();
        if (!state) continue;
        // The network is set first and the open row second. The detail scene passes "base", the
        // network of the "send-base" row, so the filter does not exclude that row.
        state->setProperty("chainID", chain);
        if (detail) state->setProperty("detailID", "send-base");
      }
    };
  };
  sheetScene("wallets-history-sheet", filled, history("", false));
  // None of the three recorded rows is on Polygon, so the filter leaves an empty list although the
  // ledger has entries.
  sheetScene("wallets-history-sheet-empty-network", filled, history("polygon", false));
  sheetScene("wallets-history-sheet-detail", filled, history("base", true));
  // Skips recordActivity, so the ledger itself is empty, unlike the case of an empty network
  // above.
  sheetScene("wallets-history-sheet-no-rows", filled, [](QObject& page, QQuickItem&) {
    QMetaObject::invokeMethod(&page, "ask", Q_ARG(QString, "history"), Q_ARG(QString, QString()));
  });
  // Opens one row straight from the page, without the history sheet. `id` must be one of those
  // recorded by recordActivity.
  const auto detail = [](const char* id) {
    return [id](QObject& page, QQuickItem& view) {
      recordActivity(view);
      QMetaObject::invokeMethod(&page, "openActivity", Q_ARG(QString, QString::fromLatin1(id)));
    };
  };
  sheetScene("wallets-activity-detail", filled, detail("send-base"));
  sheetScene("wallets-activity-detail-failed", filled, detail("dep-sol"));
  sheetScene("wallets-activity-detail-pending", filled, detail("recv-eth"));

  // The receive sheet on each family, with and without a VESK account, with one wallet and none.
  const auto receive = [&](std::string name, QString chain, int wallets, bool vesk) {
    Scene s{.name = "wallets-receive-" + name,
            .source = "qrc:/gallery/ReceiveScene.qml",
            .width = 520,
            .height = 820,
            .takesState = true,
            .properties = {{"chain", chain}}};
    s.walletSource = [wallets, vesk](platform::MainExecutor&) {
      auto source = std::make_shared<app::FixedWalletSource>();
      // With no wallets the portfolio is not filled in at all, so neither balances nor prices are
      // left behind.
      if (wallets != 0) portfolio(*source);
      // A negative count: that many wallets, named at length.
      source->records.resize(static_cast<std::size_t>(std::abs(wallets)));
      // For -2 both wallets get long names. For -3 the list grows to three, the third a default
      // record because portfolio makes two, and the names are then made huge as well.
      if (wallets < 0) fixtures::lengthenNames(*source);
      if (wallets < -2) fixtures::hugeNames(*source);
      for (auto& r : source->records) r.solanaAddress = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";
      // Asking for a positive count ensures that record 0 exists before it is written to.
      if (vesk && wallets > 0) source->records[0].veskAccount = "ada-main.vesk";
      return std::shared_ptr<app::WalletsViewModel::Source>(source);
    };
    s.afterLoad = [](QQuickItem&) { settle(300); };
    scenes.push_back(std::move(s));
  };
  receive("evm", "base", 2, true);
  receive("solana", "solana", 2, true);
  receive("vesk", "vesk", 2, true);
  receive("vesk-no-account", "vesk", 2, false);
  receive("one-wallet", "ethereum", 1, false);
  receive("no-wallet", "base", 0, false);
  receive("long-names", "base", -2, false);
  receive("huge-name", "base", -3, false);

  // One wallet's networks card: its values, an unreachable network's dash, and nothing held.
  const auto networks = [&](std::string name, std::function<void(app::FixedWalletSource&)> fill) {
    Scene s{.name = "networks-card-" + name,
            .source = "qrc:/gallery/NetworksScene.qml",
            .width = 520,
            .height = 420,
            .takesState = true};
    s.wallets = std::move(fill);
    s.afterLoad = [](QQuickItem&) { settle(200); };
    scenes.push_back(std::move(s));
  };
  networks("filled", filled);
  // Main holds nothing on Arbitrum, yet a failed read must show as unknown and not as zero.
  networks("unreachable", [](app::FixedWalletSource& source) {
    portfolio(source);
    source.failing = {wallet::Chain::arbitrum().id};
  });
  networks("empty", [](app::FixedWalletSource& source) { source.records = {walletRecord("Main", 1)}; });

  // One wallet's own page, its cards and the removal dialog, on the scene's first wallet (Main, which
  // holds ETH and is not backed up unless the scene says so).
  const auto oneWallet = [&](std::string name, int width, int height, QVariantMap properties,
                             std::function<void(app::FixedWalletSource&)> fill,
                             std::function<void(QQuickItem&)> after = {}) {
    Scene s{.name = std::move(name),
            .source = "qrc:/gallery/OneWalletScene.qml",
            .width = width,
            .height = height,
            .takesState = true,
            .properties = std::move(properties)};
    s.wallets = std::move(fill);
    // `after` may be empty, either by default or passed as nullptr. The second wait lets its
    // changes be drawn.
    s.afterLoad = [after](QQuickItem& root) {
      settle(300);
      if (after) after(root);
      settle(200);
    };
    scenes.push_back(std::move(s));
  };
  const std::string account(64, 'a');
  // Covers three cases: a state means the account exists, nullopt with `known` means it was looked
  // up and is not there, and `known` false leaves no entry, which the unreachable scene uses.
  const auto withVesk = [account](std::optional<wallet::VeskClient::AccountState> state, bool known = true) {
    return [account, state, known](app::FixedWalletSource& source) {
      portfolio(source);
      source.records[0].veskAccount = account;
      source.records[0].solanaAddress = "7EcDhSYGxXyscszYEp35KHN8vvw3svAuLKTzXwCFLtV";
      if (known) source.veskStates[account] = state;
    };
  };
  // One VESK is 10^24 units. No 64-bit literal can hold that, so it is the product of two of
  // 10^12, with the first widened before multiplying.
  const wallet::UInt128 vesk = static_cast<wallet::UInt128>(1'000'000'000'000ULL) * 1'000'000'000'000ULL;
  const auto backedUp = [](app::FixedWalletSource& source) {
    portfolio(source);
    source.records[0].backedUp = true;
  };
  oneWallet("one-wallet-not-backed-up", 1060, 1400, {{"part", "page"}},
            [](app::FixedWalletSource& source) { portfolio(source); });
  oneWallet("one-wallet-backed-up-vesk", 1060, 1400, {{"part", "page"}},
            [withVesk, vesk](app::FixedWalletSource& source) {
              // The filler is called at once and backedUp is set afterwards, because it runs
              // portfolio, which replaces the records and would undo the flag.
              withVesk(wallet::VeskClient::AccountState{3 * vesk, 0, 200})(source);
              source.records[0].backedUp = true;
            });
  oneWallet("one-wallet-narrow", 660, 1700, {{"part", "page"}, {"wide", false}},
            [](app::FixedWalletSource& source) { portfolio(source); });
  oneWallet("one-wallet-long-name-narrow", 660, 1700, {{"part", "page"}, {"wide", false}},
            [](app::FixedWalletSource& source) {
              portfolio(source);
              fixtures::lengthenNames(source);
            });
  // The security tab is given 2000 in height instead of 1400. For the activity tab the ledger is
  // filled after loading, while the other two need no further step.
  for (const char* tab : {"gas", "activity", "security"})
    oneWallet(std::string("one-wallet-tab-") + tab, 1060, std::string(tab) == "security" ? 2000 : 1400,
              {{"part", "page"}, {"tab", tab}}, backedUp,
              std::string(tab) == "activity" ? recordActivity : nullptr);
  oneWallet("vesk-card-missing", 560, 200, {{"part", "vesk"}},
            [](app::FixedWalletSource& source) { portfolio(source); });
  // The account is set but its answer is held back, so the card stays at checking. Without the
  // hold, the nullopt would give the inactive card.
  oneWallet("vesk-card-checking", 560, 200, {{"part", "vesk"}}, [withVesk](app::FixedWalletSource& source) {
    withVesk(std::nullopt)(source);
    source.holdVesk = true;
  });
  oneWallet("vesk-card-inactive", 560, 300, {{"part", "vesk"}}, withVesk(std::nullopt));
  // The first value is 3.25 VESK, since vesk / 4 divides exactly, and the second is 1 VESK.
  oneWallet("vesk-card-active", 560, 200, {{"part", "vesk"}},
            withVesk(wallet::VeskClient::AccountState{3 * vesk + vesk / 4, vesk, 100'000}));
  oneWallet("vesk-card-unreachable", 560, 200, {{"part", "vesk"}}, withVesk(std::nullopt, false));
  // "Add" where the wallet cannot add an account: its sentence under the card.
  oneWallet(
      "vesk-card-add-failed", 560, 220, {{"part", "vesk"}},
      [](app::FixedWalletSource& source) { portfolio(source); },
      [](QQuickItem& root) {
        // portfolio gives the wallet no VESK account, so the card offers to add one. Calling "add"
        // here brings up the failure.
        for (auto* card : itemsNamed(&root, "veskCard"))
          if (auto* state = card->property("vesk").value<QObject*>()) QMetaObject::invokeMethod(state, "add");
      });
  oneWallet("security-cards-no-key", 560, 560, {{"part", "security"}}, backedUp);
  // The same wallets and size as the scene without a key. Saving one through the card's own state
  // is the only difference.
  oneWallet("security-cards-key", 560, 560, {{"part", "security"}}, backedUp, [](QQuickItem& root) {
    for (auto* card : itemsNamed(&root, "partnerKey"))
      if (auto* state = card->property("keyState").value<QObject*>())
        QMetaObject::invokeMethod(state, "save", Q_ARG(QString, QStringLiteral("gallery-partner-key")));
  });
  oneWallet("remove-dialog-not-backed-up", 480, 360, {{"part", "remove"}},
            [](app::FixedWalletSource& source) { portfolio(source); });
  oneWallet("remove-dialog-backed-up", 480, 320, {{"part", "remove"}}, backedUp);
  // Two networks not read: what it holds there is named as unknown, the rest as a floor.
  oneWallet("remove-dialog-unknown", 480, 380, {{"part", "remove"}}, [](app::FixedWalletSource& source) {
    portfolio(source);
    // Main's 1.2 ETH on Ethereum can still be read, so the known floor is 3600 at a price of 3000.
    // Its 0.4 ETH on Base cannot, and has to be named as unknown.
    source.failing = {wallet::Chain::base().id, wallet::Chain::solana().id};
  });
  oneWallet("remove-dialog-huge-name", 480, 360, {{"part", "remove"}}, [](app::FixedWalletSource& source) {
    portfolio(source);
    fixtures::hugeNames(source);
  });
  oneWallet("one-wallet-huge-name-narrow", 660, 1700, {{"part", "page"}, {"wide", false}},
            [](app::FixedWalletSource& source) {
              portfolio(source);
              fixtures::hugeNames(source);
            });
  // No fill function is given, so there are no wallets. `online` is passed to the page as a
  // property and the app's network is not touched.
  oneWallet("no-wallet-online", 760, 520, {{"part", "nowallet"}, {"online", true}}, {});
  oneWallet("no-wallet-offline", 760, 520, {{"part", "nowallet"}, {"online", false}}, {});
  return scenes;
}

}  // namespace brisel::gallery
