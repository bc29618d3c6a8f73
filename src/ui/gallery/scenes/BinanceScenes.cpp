#include "app/connectors/BinanceAccountState.h"
#include "app/connectors/BinanceConnectState.h"
#include "app/connectors/BinanceOrder.h"
#include "app/stores/ConnectorSecrets.h"
#include "app/stores/ExchangeAccount.h"
#include "core/tools/Secrets.h"
#include "ui/gallery/Scenes.h"

#include <stdexcept>

namespace brisel::gallery {

namespace {

// An account read that waits until the picture is taken, or fails with a sentence.
class PictureExchange final : public app::ExchangeAccountReader {
 public:
  explicit PictureExchange(std::string failure) : failure_(std::move(failure)) {}
  app::ExchangeAccount account(const platform::SecretBytes&, const platform::SecretBytes&,
                               std::stop_token) override {
    // A failure text is thrown at once, before the wait. With no text the call blocks in `hold_`,
    // which keeps the sheet in its checking state, and an empty account is returned only after
    // that.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    hold_();
    return {};
  }

 private:
  std::string failure_;
  // Obtained when the reader is constructed, not when `account` is first called.
  std::function<void()> hold_ = heldUntilPicture();
};

// The connect sheet; with `connect`, a pair is typed and Connect pressed, the exchange answering
// with `failure` (or not before the picture when it is empty).
Scene connectSheet(std::string name, bool connect, std::string failure = {}) {
  Scene s{.name = std::move(name), .source = "qrc:/gallery/BinanceScene.qml", .width = 500, .height = 640};
  s.takesState = true;
  s.setUp = [](app::AppModel&, app::ToastCenter&) {};
  // Only the connecting scenes replace the exchange; the idle one never presses Connect.
  if (connect) s.exchange = [failure] { return std::make_shared<PictureExchange>(failure); };
  s.afterLoad = [connect](QQuickItem& root) {
    settle(100);
    if (!connect) return;
    // Fills the visible fields so the picture shows a typed pair. `connect` below gets its own
    // strings and doesn't read the fields, so both use the same 24 characters.
    for (const char* field : {"keyField", "secretField"}) {
      for (auto* item : itemsNamed(&root, field)) item->setProperty("text", QString(24, QChar('x')));
    }
    // Presses Connect by calling the state object directly. `findChild` returns null when the tree
    // has no such object, and then nothing is started.
    if (auto* state = root.findChild<app::BinanceConnectState*>())
      state->connect(QString(24, 'x'), QString(24, 'x'));
    settle(300);
  };
  return s;
}

// A connected account as the exchange would answer it; with `hold`, the account read waits until the
// picture is taken (the sheet still loading).
class PictureAccount final : public app::ExchangeAccountReader {
 public:
  // Without `hold` the function stays empty, which `account` tests before calling it; calling an
  // empty `std::function` would throw.
  PictureAccount(bool canTrade, bool empty, bool orders, bool hold)
      : canTrade_(canTrade), empty_(empty), orders_(orders), hold_(hold ? heldUntilPicture() : nullptr) {}
  app::ExchangeAccount account(const platform::SecretBytes&, const platform::SecretBytes&,
                               std::stop_token) override {
    if (hold_) hold_();
    // An empty account still reports whether it can trade; only the balances are left out.
    if (empty_) return {canTrade_, {}};
    // The balances are deliberately not in order of value: at the prices below, 1200 DOGE come to
    // 381.6 and stand first, while 0.84 ETH come to 2864.82 and stand fifth.
    return {canTrade_,
            {{"DOGE", 1200, 0},
             {"USDT", 842.5, 100},
             {"SOL", 4.2, 0},
             {"BTC", 0.0125, 0.002},
             {"ETH", 0.84, 0},
             {"BNB", 0.35, 0},
             {"XRP", 120, 0},
             {"ADA", 300, 0},
             {"NEWT", 50, 0}}};
  }
  std::map<std::string, double> prices(std::stop_token) override {
    // Keys are the asset's name followed by "USDT". NEWT has a balance but no price here, so the
    // sheet also meets an asset it can't value from this table; USDT itself has no entry either.
    return {{"BTCUSDT", 97250}, {"ETHUSDT", 3410.5}, {"SOLUSDT", 182.4}, {"BNBUSDT", 690},
            {"XRPUSDT", 2.31},  {"DOGEUSDT", 0.318}, {"ADAUSDT", 0.94}};
  }
  std::vector<app::ExchangeOrder> openOrders(const platform::SecretBytes&, const platform::SecretBytes&,
                                             std::stop_token) override {
    // Both orders are on pairs that have a price above; without `orders` the list is empty.
    if (!orders_) return {};
    return {{"BTCUSDT", 1, "BUY", 0.002}, {"ETHUSDT", 2, "SELL", 0.5}};
  }

 private:
  bool canTrade_, empty_, orders_;
  std::function<void()> hold_;
};

// The account sheet over a stored pair and that account.
Scene accountSheet(std::string name, bool canTrade, bool empty, bool orders, bool hold,
                   std::function<void(QQuickItem&)> after = {}) {
  Scene s{.name = std::move(name), .source = "qrc:/gallery/BinanceScene.qml", .width = 500, .height = 760};
  s.takesState = true;
  s.properties = {{"sheet", "account"}};
  s.setUp = [](app::AppModel&, app::ToastCenter&) {};
  // Stores a pair before the app is used, so the sheet opens on a connected account instead of
  // asking for keys.
  s.parts = [](app::AppRoot::Parts& parts, const std::filesystem::path&) {
    auto secrets = std::make_shared<app::MemorySecrets>();
    // The spans below point into these strings, so the strings are declared first and outlive
    // them.
    const std::string key(24, 'k'), secret(24, 's');
    const platform::SecretBytes keyBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    const platform::SecretBytes secretBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()));
    secrets->set(&keyBytes, core::Secrets::binanceKey);
    secrets->set(&secretBytes, core::Secrets::binanceSecret);
    parts.connectorSecrets = secrets;
  };
  // Captures the four flags by value, because the factory runs after this function has returned.
  s.exchange = [=] { return std::make_shared<PictureAccount>(canTrade, empty, orders, hold); };
  s.afterLoad = [after](QQuickItem& root) {
    // The sheet gets time to load the account before `after` touches it; `after` is empty by
    // default, hence the test.
    settle(400);
    if (after) after(root);
  };
  return s;
}

// The order's review as the approval sheet shows it.
Scene orderApproval() {
  return {.name = "binance-order-approval",
          .source = "qrc:/gallery/ApprovalScene.qml",
          .width = 520,
          .height = 720,
          .setUp = [](app::AppModel& model, app::ToastCenter&) {
            // The limit line is fixed text, not worked out from the order, so changing the order's
            // amount leaves it as it is.
            wallet::PolicyVerdict verdict;
            verdict.passed = {"Within daily limit ($400 left today)"};
            model.setApproval(
                app::BinanceOrder::approval({true, "BTC", 100, 97250}, verdict, {.locale = "en_US"}));
          }};
}

}  // namespace

std::vector<Scene> binanceScenes() {
  // The four flags of `accountSheet` are, in order, `canTrade`, `empty`, `orders` and `hold`. The
  // trading scene types an amount only after the sheet has settled, then waits again so that the
  // result is in the picture.
  return {
      connectSheet("binance-connect-idle", false),
      connectSheet("binance-connect-checking", true),
      connectSheet("binance-connect-failed", true,
                   "Binance didn't accept this API key. Check the key and secret."),
      accountSheet("binance-account-loading", true, false, false, true),
      accountSheet("binance-account-read-only", false, false, false, false),
      accountSheet("binance-account-trading", true, false, false, false,
                   [](QQuickItem& root) {
                     if (auto* state = root.findChild<app::BinanceAccountState*>()) state->setAmount("100");
                     settle(100);
                   }),
      accountSheet("binance-account-orders", false, false, true, false),
      accountSheet("binance-account-empty", true, true, false, false),
      orderApproval(),
  };
}

}  // namespace brisel::gallery
