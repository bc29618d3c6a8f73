/*
 * Runs an app root whose market reads go to one local server, fake_, and whose account reads and
 * order posts go to another, hl_, which passes each request to answer(). The replies are built
 * from the account fields guarded by mutex_, so a setter only changes what later requests read and
 * pushes nothing to the app. Reduce-only fills and cancels change the same fields, and a later
 * account read shows their effect. The counting methods read hl_'s log of requests instead of
 * these fields.
 */
#include "TradeFixture.h"

#include "app/appmodel/AppModel.h"
#include "app/host/PasswordPrompt.h"
#include "app/trade/TradeTerminalState.h"
#include "app/trade/TradeViewModel.h"
#include "platform/DecimalText.h"
#include "support/ScriptedAuthenticator.h"
#include "wallet/keys/SecureEnclaveFileStore.h"
#include "wallet/market/MarketHTTP.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

using Answer = brisel::wallet::test::HyperliquidFake::Answer;
using nlohmann::json;

constexpr const char* kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// Hyperliquid sends amounts as JSON strings, not JSON numbers, so the replies put their doubles
// through here.
std::string text(double v) { return brisel::platform::fixedDecimal(v, 6); }

}  // namespace

// The handler given to hl_ captures this and reads the account fields. They are declared before
// hl_ in the class, so they exist before it starts and outlive it; keep that order.
TradeFixture::TradeFixture(const Parts& parts, const std::filesystem::path& folder)
    : hl_([this](const std::string& path, const json& body) { return answer(path, body); }) {
  fake_.setMarkets({{"HYPE", 40, 38, 0.0000125, 1e6, 5.2e8, 10},
                    {"BTC", 64000, 65000, -0.00002, 10, 2e9, 40},
                    {"ETH", 3000, 3000, 0, 10, 1e9, 25},
                    {"SOL", 150, 140, 0.00001, 10, 4e8, 20},
                    {"xyz:TSLA", 250, 240, 0.00001, 100, 3e7, 10},
                    {"xyz:GOLD", 2400, 2390, 0.000005, 100, 2e7, 5}});
  // Only the info endpoint is pointed at the market server. The root gets a plain pointer to this
  // object, so the fixture has to keep it alive for as long as the root.
  tradeAPI_ = std::make_unique<const brisel::wallet::TradeAPI>(
      std::make_shared<const brisel::wallet::MarketHTTP>(brisel::wallet::MarketHTTP::Options{}),
      brisel::wallet::TradeAPI::Endpoints{.info = fake_.origin()});

  // The wallet's key goes into a vault folder once, with a scripted password; the root's vault over
  // that folder asks through the password dialog.
  ::setenv("BRISEL_PASSWORD_COST", "256,1,1", 1);
  const auto keys = folder / "keys";
  std::filesystem::create_directories(keys);
  {
    // The scripted authenticator answers the password request of the import without a dialog. The
    // block ends this first vault before another is opened over the same folder.
    auto scripted = std::make_shared<brisel::support::ScriptedAuthenticator>();
    scripted->willAnswer("correct horse");
    brisel::wallet::KeyVault importing(
        std::make_shared<brisel::wallet::SecureEnclaveFileStore>(keys, scripted, true));
    record_ = importing.importPhrase(kPhrase, "Trading");
  }
  // The vault and the root share this one prompt, which is how a password the vault asks for
  // reaches the root's dialog.
  passwords_ = std::make_shared<brisel::app::PasswordPrompt>();
  vault_ = std::make_unique<brisel::wallet::KeyVault>(
      std::make_shared<brisel::wallet::SecureEnclaveFileStore>(keys, passwords_, true));

  // The caller's parts are the base; the assignments below replace the ones that must reach this
  // fixture's servers, vault and wallet list.
  auto p = parts();
  p.hyperliquidAPI = hl_.api();
  p.tradeAPI = tradeAPI_.get();
  p.builderDexName = "XYZ";
  p.wallets = source_;
  p.passwords = passwords_;
  // Lends the vault without giving it away: vault_ is declared before app_, so it is destroyed
  // after the root.
  p.vault = [this] { return vault_.get(); };
  app_ = std::make_unique<brisel::app::AppRoot>(std::move(p));
}

// Held market replies are let go and the password prompt is closed first, so no work of the root
// is left waiting on either when it is destroyed. The servers and the vault still exist at that
// point.
TradeFixture::~TradeFixture() {
  fake_.release();
  passwords_->close();
  app_.reset();
}

Answer TradeFixture::answer(const std::string& path, const json& body) {
  std::lock_guard lock(mutex_);
  if (path == "exchange") {
    // The checks come first because value() throws on JSON that is not an object, and [] on a
    // const object needs the key to be there.
    const std::string type =
        body.is_object() && body.contains("action") ? body["action"].value("type", "") : "";
    if (type == "cancel") {
      // The fallback of -1 differs from the 0 used for a listed order without an id, so a cancel
      // that names no id removes nothing. The reply is a success whether or not an order matched.
      const auto oid = body["action"]["cancels"][0].value("o", std::int64_t{-1});
      auto& list = orders_;
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->value("oid", std::int64_t{0}) == oid) {
          // Erasing invalidates the iterator, so the loop has to end here.
          list.erase(it);
          break;
        }
      return Answer::json(
          {{"status", "ok"},
           {"response", {{"type", "cancel"}, {"data", {{"statuses", json::array({"success"})}}}}}});
    }
    if (type == "order") {
      // A fill is of the whole size asked.
      const auto& placed = body["action"]["orders"][0];
      const std::string size = placed.contains("s") ? placed["s"].get<std::string>() : "0";
      // Only a filled reduce-only order moves the position. Other fills are reported to the app
      // but leave size_ alone, so a test that wants a position calls setPosition.
      if (order_ != "resting" && placed.value("r", false)) {
        const double filled = brisel::platform::readDouble(size).value_or(0);
        // With size_ at 10, a sell of "4" leaves 6; with a short of -10, a buy of "4" leaves -6.
        // positionValue_ stays as it was set.
        size_ += placed.value("b", false) ? filled : -filled;
        // Repeated subtraction of doubles can miss zero: 0.3 less 0.1 three times leaves about
        // -2.8e-17. Without this, a closed position would still be listed.
        if (std::abs(size_) < 1e-9) size_ = 0;
      }
      const json status = order_ == "resting"
                              ? json{{"resting", {{"oid", 7}}}}
                              : json{{"filled", {{"totalSz", size}, {"avgPx", "40.1"}, {"oid", 9}}}};
      return Answer::json(
          {{"status", "ok"},
           {"response", {{"type", "order"}, {"data", {{"statuses", json::array({status})}}}}}});
    }
    return Answer::json({{"status", "ok"}, {"response", {{"type", "default"}}}});
  }
  const std::string type = body.is_object() ? body.value("type", "") : "";
  // The presence of the key alone marks a builder dex request; its name is not looked at.
  const bool dex = body.is_object() && body.contains("dex");
  if (type == "meta")
    return dex ? Answer{500, "none"}
               : Answer::json({{"universe",
                                json::array({{{"name", "HYPE"}, {"szDecimals", 2}, {"maxLeverage", 10}}})}});
  // The null entry stands for the main dex, so this list names no builder dex.
  if (type == "perpDexs") return Answer::json(json::array({nullptr}));
  if (type == "clearinghouseState") {
    // Only this request type fails while the account is down; open orders and spot balances still
    // answer.
    if (accountDown_) return {500, "down"};
    json positions = json::array();
    if (size_ != 0 && !dex) {
      // Entry price, profit and liquidation price are fixed whatever the size. Margin follows the
      // value at the leverage of 5 given below: a value of 400 gives 80.
      json position = {{"coin", "HYPE"},
                       {"szi", text(size_)},
                       {"entryPx", "38.5"},
                       {"positionValue", text(positionValue_)},
                       {"unrealizedPnl", "12.5"},
                       {"returnOnEquity", "0.1"},
                       {"marginUsed", text(positionValue_ / 5)},
                       {"liquidationPx", "31.4"},
                       {"leverage", {{"type", "cross"}, {"value", 5}}}};
      if (funding_) position["cumFunding"] = {{"sinceOpen", text(*funding_)}, {"allTime", text(*funding_)}};
      positions.push_back(json{{"position", position}});
    }
    // The builder dex's group holds nothing.
    return Answer::json(
        {{"marginSummary", {{"accountValue", text(dex ? 0 : value_)}, {"totalMarginUsed", "0"}}},
         {"withdrawable", text(dex ? 0 : free_)},
         {"assetPositions", positions}});
  }
  if (type == "frontendOpenOrders") return Answer::json(dex ? json::array() : orders_);
  if (type == "spotClearinghouseState") return Answer::json({{"balances", json::array()}});
  if (type == "userAbstraction") return Answer::json("default");
  // A request type not handled above ends here, so a new kind of account read needs its own
  // branch.
  return {404, "not here"};
}

void TradeFixture::setMode(const QString& kind, const QString& mode) {
  using Mode = brisel::test::PerpInfoFake::Mode;
  // Any word other than these three selects ok, a misspelt one included.
  const Mode m = mode == "fail"        ? Mode::fail
                 : mode == "malformed" ? Mode::malformed
                 : mode == "held"      ? Mode::held
                                       : Mode::ok;
  fake_.setMode(kind.toStdString(), m);
}

QStringList TradeFixture::intervals() const {
  QStringList out;
  for (const auto& i : fake_.intervals()) out << QString::fromStdString(i);
  return out;
}

void TradeFixture::setBusy(bool busy) { app_->model()->setBusy(busy); }

// The key stays in the vault either way; only the listing changes, and the refresh makes the root
// read it again.
void TradeFixture::setWallet(bool present) {
  source_->records.clear();
  if (present) source_->records.push_back(record_);
  app_->wallets()->refresh();
}

void TradeFixture::setAccount(double value, double free) {
  std::lock_guard lock(mutex_);
  value_ = value;
  free_ = free;
}

void TradeFixture::setAccountDown(bool down) {
  std::lock_guard lock(mutex_);
  accountDown_ = down;
}

void TradeFixture::setOrderAnswer(const QString& answer) {
  std::lock_guard lock(mutex_);
  order_ = answer.toStdString();
}

// Builder dex reads are left out, so a refresh that asks for both groups counts once.
int TradeFixture::accountReads() const {
  int n = 0;
  for (const auto& r : hl_.requests("info"))
    if (r.body.is_object() && r.body.value("type", "") == "clearinghouseState" && !r.body.contains("dex"))
      ++n;
  return n;
}

int TradeFixture::ordersPosted() const {
  int n = 0;
  for (const auto& r : hl_.requests("exchange"))
    if (r.body.is_object() && r.body.contains("action") && r.body["action"].value("type", "") == "order") ++n;
  return n;
}

QString TradeFixture::fundGoal() const {
  const auto& goal = app_->model()->fundGoal();
  if (!goal) return {};
  return goal->kind == brisel::app::AppModel::FundGoal::Kind::hyperliquid ? QStringLiteral("hyperliquid")
                                                                          : QStringLiteral("other");
}

void TradeFixture::resetOrders() {
  app_->model()->setFundGoal(std::nullopt);
  app_->model()->setApproval(std::nullopt);
  app_->model()->setTabRequest(std::nullopt);
  auto* terminal = app_->tradePage()->terminal();
  // With no result showing, the map has no id and an empty string is passed.
  terminal->clearDone(terminal->doneMap().value("id").toString());
}

// A negative size is a short and is listed with its sign; only exactly 0 leaves the position out.
void TradeFixture::setPosition(double size, double value) {
  std::lock_guard lock(mutex_);
  size_ = size;
  positionValue_ = value;
}

void TradeFixture::setFunding(const QVariant& sinceOpen) {
  std::lock_guard lock(mutex_);
  // Both undefined and null from QML mean no figure, while 0 is kept and sent as a real one.
  funding_ = sinceOpen.isValid() && !sinceOpen.isNull() ? std::optional(sinceOpen.toDouble()) : std::nullopt;
}

void TradeFixture::setOrders(bool present) {
  std::lock_guard lock(mutex_);
  // The list is rebuilt from empty, so orders cancelled earlier come back and repeated calls add
  // no duplicates.
  orders_ = json::array();
  if (!present) return;
  // The trigger flag decides the rest: a trigger is a reduce-only sell ("A") tied to the position
  // with size "0", and the other kind is a buy ("B") of 10.
  const auto order = [](std::int64_t oid, const std::string& type, bool trigger, const std::string& px) {
    return json{{"coin", "HYPE"},
                {"oid", oid},
                {"side", trigger ? "A" : "B"},
                {"limitPx", px},
                {"sz", trigger ? "0" : "10"},
                {"reduceOnly", trigger},
                {"orderType", type},
                {"isTrigger", trigger},
                {"triggerPx", px},
                {"isPositionTpsl", trigger},
                {"timestamp", 0}};
  };
  // These prices suit a long: the take profit lies above the position's fixed entry of 38.5 and
  // the stop below it.
  orders_.push_back(order(11, "Take Profit Market", true, "43.2"));
  orders_.push_back(order(12, "Stop Market", true, "38"));
  orders_.push_back(order(13, "Limit", false, "37.5"));
}

// Counts posts, so a cancel whose id matched no order is included.
int TradeFixture::cancelsPosted() const {
  int n = 0;
  for (const auto& r : hl_.requests("exchange"))
    if (r.body.is_object() && r.body.contains("action") && r.body["action"].value("type", "") == "cancel")
      ++n;
  return n;
}
