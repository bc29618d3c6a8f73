/*
 * Backs the view of an exchange account: its balances, its orders and a buy or sell ticket.
 * Getters work values out on request from the store's account, prices_ and the ticket fields, and
 * the one signal changed tells the view to read them again. load runs once there is a store and
 * the view is active. review takes the ticket through a fresh price and the spending policy, then
 * hands an approval to the host. Store callbacks check a weak token, life, before they touch this
 * object.
 */
#include "app/connectors/BinanceAccountState.h"

#include "app/connectors/BinanceOrder.h"
#include "app/connectors/BinanceRules.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/UserLocale.h"
#include "app/stores/ConnectorStore.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/market/TradeData.h"
#include "wallet/service/SpendPolicy.h"

#include <QVariantMap>

#include <algorithm>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Looks the asset up in ASCII upper case but returns it as it came: "btc" matches a listed "BTC"
// and gives back "btc".
std::optional<std::string> logoOf(const std::string& asset) {
  std::string upper = asset;
  for (auto& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const auto& logos = wallet::TradeData::tokenLogos;
  if (std::find(logos.begin(), logos.end(), upper) == logos.end()) return std::nullopt;
  return asset;
}

}  // namespace

BinanceAccountState::BinanceAccountState(QObject* parent) : QObject(parent) {}
BinanceAccountState::~BinanceAccountState() = default;

ConnectorStore* BinanceAccountState::store() const { return store_; }

void BinanceAccountState::setStore(ConnectorStore* store) {
  if (store_ == store) return;
  // Qualified, because this class has its own disconnect(), which hides the QObject overloads of
  // that name.
  QObject::disconnect(accountWatch_);
  QObject::disconnect(errorWatch_);
  store_ = store;
  if (store_) {
    accountWatch_ =
        connect(store_, &ConnectorStore::binanceAccountChanged, this, &BinanceAccountState::changed);
    errorWatch_ = connect(store_, &ConnectorStore::binanceErrorChanged, this, &BinanceAccountState::changed);
  }
  emit changed();
  // The store and the active state can be set in either order; whichever comes second starts the
  // load.
  if (active_) load();
}

WalletsViewModel* BinanceAccountState::wallets() const { return wallets_; }
void BinanceAccountState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  wallets_ = wallets;
  emit changed();
}

ApprovalHost* BinanceAccountState::host() const { return host_; }
void BinanceAccountState::setHost(ApprovalHost* host) {
  if (host_ == host) return;
  host_ = host;
  emit changed();
}

AppModel* BinanceAccountState::model() const { return model_; }
void BinanceAccountState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit changed();
}

void BinanceAccountState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit changed();
  if (active_ && store_) load();
}

void BinanceAccountState::setLocale(std::string locale) {
  locale_ = std::move(locale);
  emit changed();
}

std::string BinanceAccountState::locale() const { return locale_ ? *locale_ : userLocale(); }

bool BinanceAccountState::hasAccount() const { return store_ && store_->binanceAccount().has_value(); }

bool BinanceAccountState::canTrade() const { return hasAccount() && store_->binanceAccount()->canTrade; }

QString BinanceAccountState::subtitle() const {
  return q(BinanceRules::subtitle(store_ ? store_->binanceAccount() : std::nullopt));
}

QString BinanceAccountState::totalText() const {
  return q(MoneyFmt::usd(BinanceRules::total(store_ ? store_->binanceAccount() : std::nullopt, prices_), 2));
}

QString BinanceAccountState::storeError() const {
  return store_ && store_->binanceError() ? q(*store_->binanceError()) : QString();
}

QVariantList BinanceAccountState::balances() const {
  QVariantList out;
  if (!store_) return out;
  const auto rows = BinanceRules::sorted(store_->binanceAccount(), prices_);
  const auto shown = locale();
  // Only the first shownBalances rows of the sorted list are given. The amount counts locked coins
  // too: 1.5 free and 0.5 locked shows as 2.
  for (std::size_t i = 0; i < std::min(rows.size(), BinanceRules::shownBalances); ++i) {
    const auto& b = rows[i];
    QVariantMap row;
    row["asset"] = q(b.asset);
    row["logo"] = q(logoOf(b.asset).value_or(""));
    row["amount"] = q(BinanceRules::fmt(b.free + b.locked, shown));
    row["usd"] = q(MoneyFmt::usd(BinanceRules::usd(b, prices_), 2));
    out.push_back(row);
  }
  return out;
}

bool BinanceAccountState::noBalances() const {
  return hasAccount() && store_->binanceAccount()->balances.empty();
}

QVariantList BinanceAccountState::orderList() const {
  QVariantList out;
  const auto shown = locale();
  for (const auto& order : orders_) {
    QVariantMap row;
    row["symbol"] = q(order.symbol);
    // The symbol and the id go with the text because cancel needs both.
    row["orderId"] = QVariant::fromValue<qint64>(order.orderId);
    row["text"] = q(BinanceRules::orderText(order, shown));
    out.push_back(row);
  }
  return out;
}

QStringList BinanceAccountState::coins() const {
  QStringList out;
  for (const auto coin : BinanceRules::ticketCoins)
    out.push_back(QString::fromLatin1(coin.data(), coin.size()));
  return out;
}

void BinanceAccountState::setSide(const QString& side) {
  if (side_ == side || (side != QStringLiteral("buy") && side != QStringLiteral("sell"))) return;
  side_ = side;
  emit changed();
}

void BinanceAccountState::setAsset(const QString& asset) {
  if (asset_ == asset) return;
  asset_ = asset;
  emit changed();
}

void BinanceAccountState::setAmount(const QString& amount) {
  if (amount_ == amount) return;
  amount_ = amount;
  emit changed();
}

double BinanceAccountState::value() const { return BinanceRules::value(amount_.toStdString(), locale()); }

QString BinanceAccountState::amountLabel() const {
  return q(BinanceRules::amountLabel(buying(), asset_.toStdString()));
}

QString BinanceAccountState::amountTrailing() const {
  const auto account = store_ ? store_->binanceAccount() : std::nullopt;
  return q(BinanceRules::amountTrailing(buying(), asset_.toStdString(), BinanceRules::freeOf(account, "USDT"),
                                        BinanceRules::freeOf(account, asset_.toStdString()), locale()));
}

QString BinanceAccountState::buttonText() const {
  return q(BinanceRules::buttonText(buying(), asset_.toStdString()));
}

bool BinanceAccountState::canReview() const {
  const auto account = store_ ? store_->binanceAccount() : std::nullopt;
  return BinanceRules::canReview(busy_, buying(), value(), BinanceRules::freeOf(account, "USDT"),
                                 BinanceRules::freeOf(account, asset_.toStdString()));
}

void BinanceAccountState::load() {
  if (!store_) return;
  // A count and not a flag, since loads can overlap: with two running, the first to finish takes 2
  // to 1 and the second 1 to 0.
  ++loads_;
  emit changed();
  // The prices and the account at once; the orders once both are in.
  struct Step {
    int left = 2;
  };
  // Shared, because both is copied into two callbacks and the copies must count down the same
  // number. The first to finish takes left from 2 to 1 and returns; the second reaches 0 and asks
  // for the orders.
  auto step = std::make_shared<Step>();
  std::weak_ptr<int> life = life_;
  QPointer<ConnectorStore> store = store_;
  const auto both = [this, life, step, store] {
    if (--step->left > 0) return;
    if (!life.lock() || !store) return;
    store->binanceOrders([this, life](std::optional<std::vector<ExchangeOrder>> orders) {
      if (!life.lock()) return;
      // A missing order list empties orders_, whereas missing prices leave the former prices_ in
      // place.
      orders_ = orders.value_or(std::vector<ExchangeOrder>{});
      finishLoad();
    });
  };
  store_->binancePrices([this, life, both](std::optional<std::map<std::string, double>> prices) {
    if (life.lock() && prices) {
      prices_ = std::move(*prices);
      emit changed();
    }
    // Called with or without prices, or the count would not reach 0 and the orders would not be
    // fetched.
    both();
  });
  store_->refreshBinance(both);
}

void BinanceAccountState::finishLoad() {
  --loads_;
  emit changed();
}

void BinanceAccountState::cancel(const QString& symbol, qint64 orderId) {
  if (!store_) return;
  std::weak_ptr<int> life = life_;
  store_->cancelBinanceOrder(symbol.toStdString(), orderId, [this, life] {
    if (life.lock()) load();
  });
}

void BinanceAccountState::disconnect() {
  if (!store_) return;
  const auto failure = store_->disconnectBinance();
  // dismiss goes out whether or not a failure came back; the toast then shows the failure's text
  // or the usual one.
  emit dismiss();
  if (model_) model_->toast(failure.value_or(disconnectedToast));
}

void BinanceAccountState::review() {
  // The negated comparison turns away a NaN amount along with zero and negative ones.
  if (!store_ || !(value() > 0)) return;
  auto pair = store_->binancePair();
  if (!pair) return;
  busy_ = true;
  error_.reset();
  emit changed();
  // A snapshot of the ticket: edits made while the price is on its way do not change what goes to
  // approval. The price stays 0 until the callback fills it in.
  BinanceOrder::Terms terms{buying(), asset_.toStdString(), value(), 0};
  auto key = std::make_shared<const platform::SecretBytes>(std::move(pair->first));
  auto secret = std::make_shared<const platform::SecretBytes>(std::move(pair->second));
  std::weak_ptr<int> life = life_;
  store_->binancePrices(
      [this, life, terms, key, secret](std::optional<std::map<std::string, double>> prices) mutable {
        if (!life.lock()) return;
        // Each way out of the callback past the life check goes through stop, which ends busy_ and
        // sets or clears the error; a return without it would leave the ticket busy.
        const auto stop = [this](std::optional<std::string> error) {
          busy_ = false;
          error_ = std::move(error);
          emit changed();
        };
        std::optional<double> price;
        if (prices) {
          if (const auto found = prices->find(BinanceOrder::symbol(terms.asset)); found != prices->end())
            price = found->second;
        }
        // A missing price list, an unlisted pair and a price that is zero, negative or NaN all end
        // in the same message.
        if (!price || !(*price > 0)) return stop(BinanceOrder::noPriceText(terms.asset));
        terms.price = *price;
        const auto policy = wallets_ ? wallets_->policy() : std::nullopt;
        auto rule = wallets_ ? wallets_->spendRule() : nullptr;
        // Without the spending policy and its rule nothing may be checked, so nothing goes out.
        if (!policy || !rule) return stop(std::string(BinanceOrder::blockedDefault));
        // The policy weighs the order by its dollar value, so terms.price must be set before this.
        // A block ends the review here; any other verdict goes along into the approval.
        const auto verdict = policy->evaluate(BinanceOrder::usdValue(terms), std::nullopt,
                                              wallet::ActionOrigin::user, platform::Date::now());
        if (verdict.decision == wallet::PolicyVerdict::Decision::block)
          return stop(BinanceOrder::blockedText(verdict));
        // Shared between the approval and the toast below, which falls back to successText when
        // the note is empty.
        auto note = std::make_shared<BinanceOrder::Note>();
        WalletsViewModel* owner = wallets_;
        auto approval = BinanceOrder::approval(
            terms, verdict,
            {.exchange = store_ ? store_->exchange() : nullptr,
             .key = key,
             .secret = secret,
             .checkOwner = [owner](std::string_view reason) { return owner->checkOwner(reason); },
             .rule = std::move(rule),
             .note = note,
             .locale = locale()});
        QPointer<AppModel> model = model_;
        if (host_) {
          // The callback holds the model and the note, not this object, so the toast can still
          // appear after this object is gone.
          host_->ask(std::move(approval), [model, note] {
            const auto text = note->text();
            if (model) model->toast(text.empty() ? std::string(BinanceOrder::successText) : text);
          });
        }
        // The ticket stops being busy once ask returns, without waiting for the callback given to
        // it.
        stop(std::nullopt);
      });
}

}  // namespace brisel::app
