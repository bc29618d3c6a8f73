/*
 * Prepares one deposit from the pool the earn page holds, up to the point where a finished card
 * goes to the approval host. Setters and the wallet list's signals end in a single changed signal,
 * on which the view reads all texts and flags again; these are computed on demand from the pool,
 * the chosen wallet and the typed amount. A review runs in three legs: checks on the main thread,
 * the chain read on a worker, then policy and card back on the main thread. The busy flag spans
 * all three and keeps a second review out. The state may be destroyed between legs, so later legs
 * reach it only through guarded pointers.
 */
#include "app/earn/EarnDepositState.h"

#include "app/appmodel/AppModel.h"
#include "app/earn/EarnDepositCard.h"
#include "app/earn/EarnViewModel.h"
#include "app/kit/AmountText.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/FailureText.h"
#include "app/kit/NumberText.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/TradeFormat.h"
#include "app/kit/UserLocale.h"
#include "app/wallets/ErrorSentence.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/WalletsViewModel.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"

#include <QTimer>
#include <QVariantMap>

namespace brisel::app {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EarnDepositState::EarnDepositState(QObject* parent) : QObject(parent) {}

EarnDepositState::~EarnDepositState() = default;

void EarnDepositState::setEarn(EarnViewModel* earn) {
  if (earn_ == earn) return;
  earn_ = earn;
  emit changed();
}

void EarnDepositState::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  // The old list must stop reporting here, or its changes would keep refreshing a sheet that now
  // reads another list.
  if (wallets_) disconnect(wallets_, nullptr, this, nullptr);
  wallets_ = wallets;
  if (wallets_) {
    // Balances, the loaded flag and the list itself feed the computed texts, so each of these
    // signals is passed on as changed.
    connect(wallets_, &WalletsViewModel::holdingsChanged, this, &EarnDepositState::changed);
    connect(wallets_, &WalletsViewModel::loadedChanged, this, &EarnDepositState::changed);
    connect(wallets_, &WalletsViewModel::walletsChanged, this, &EarnDepositState::changed);
  }
  emit changed();
}

void EarnDepositState::setHost(ApprovalHost* host) {
  if (host_ == host) return;
  host_ = host;
  emit changed();
}

void EarnDepositState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit changed();
}

// QML assigns the declared properties before this call, so the wallet list is already there when
// start picks from it, whatever order the view names them in.
void EarnDepositState::componentComplete() {
  complete_ = true;
  start();
}

void EarnDepositState::start() {
  // Without the earn model the call returns before started_ is set, so a later call can still do
  // the work. Once set, the flag keeps a repeat from taking the pool again and overwriting what
  // the user typed.
  if (started_ || !complete_ || !earn_) return;
  started_ = true;
  pool_ = earn_->deposit();
  amount_ = earn_->takeAmount();
  walletID_.clear();
  if (wallets_) {
    const auto selected = wallets_->source().selectedWallet();
    for (const auto& account : wallets_->wallets())
      if (selected && account.record.id == *selected) walletID_ = account.id();
    // Reached with an empty id both when nothing is selected and when the selected wallet is not
    // in the list.
    if (walletID_.empty() && !wallets_->wallets().empty()) walletID_ = wallets_->wallets().front().id();
  }
  emit changed();
}

void EarnDepositState::setAmount(std::string amount) {
  if (amount_ == amount) return;
  amount_ = std::move(amount);
  emit changed();
}

void EarnDepositState::setWalletID(std::string id) {
  if (walletID_ == id) return;
  walletID_ = std::move(id);
  emit changed();
}

// With an opened wallet its own answer counts; before that the pool alone decides, so the sheet
// can name chain and token early. The review still insists on the wallet.
std::optional<EarnRoute::Route> EarnDepositState::route() const {
  if (!pool_) return std::nullopt;
  if (earn_ && earn_->wallet()) return earn_->wallet()->route(*pool_);
  return EarnRoute::aave(*pool_);
}

// A holding has to match wallet, chain and token symbol together: the same token on another chain
// or in another wallet can't pay for this deposit. None means no such entry, which may also be a
// balance not read yet; heldKnown tells the two apart.
std::optional<Holding> EarnDepositState::held() const {
  const auto r = route();
  if (!r || !wallets_) return std::nullopt;
  for (const auto& holding : wallets_->holdings())
    if (holding.walletID == walletID_ && holding.chain.id == r->chain.id && holding.symbol == r->token.symbol)
      return holding;
  return std::nullopt;
}

// The text is first turned from the user's separator into plain form, then read as en_US: with a
// decimal comma, "1,5" becomes "1.5" and gives 1.5. The double serves comparisons and dollars; the
// units to send are parsed from the text in review.
double EarnDepositState::value() const {
  const auto plain = AmountText::normalize(amount_, decimalSeparator(userLocale()));
  return TradeAmount::value(plain.value_or(""), "en_US").value_or(0);
}

bool EarnDepositState::holds() const {
  const auto h = held();
  return h && h->amount != 0;
}

// A missing holding counts as 0, and since the amount must be above 0 the button stays off. With
// 100 held, 100 passes and 100.01 does not.
bool EarnDepositState::canReview() const {
  const auto h = held();
  const double v = value();
  return v > 0 && v <= (h ? h->amount : 0) && !busy_ && route().has_value();
}

// Max copies the holding's exact text instead of formatting its double, so no digit is lost to
// rounding. An unknown label changes nothing.
void EarnDepositState::chip(const QString& label) {
  const auto h = held();
  if (label == "25%") return setAmount(fractionText(h, 0.25));
  if (label == "50%") return setAmount(fractionText(h, 0.5));
  if (label == "Max") return setAmount(h ? h->exact : std::string("0"));
}

// Clears busy before the signal, so the view gets the sentence and a usable button in one update.
void EarnDepositState::fail(const std::string& sentence) {
  error_ = sentence;
  busy_ = false;
  emit changed();
}

// The early returns all come before busy is set; one placed after it would have to go through
// fail, or the sheet would stay locked.
void EarnDepositState::review() {
  if (busy_ || !earn_ || !earn_->wallet() || !wallets_) return;
  const auto r = route();
  if (!r || !pool_) return;
  const auto account = wallets_->wallet(walletID_);
  if (!account || account->id() != walletID_) return;
  EarnWallet& wallet = *earn_->wallet();
  const auto aavePool = wallet.aavePool(r->chain);
  if (!aavePool) return;
  const auto owner = wallet::EVMAddress::parse(account->record.evmAddress);
  if (!owner) return;

  busy_ = true;
  error_.reset();
  emit changed();

  // Parsed from the text, not from value(), so the base units are exact: "1.5" of a token with 6
  // decimals is 1500000. Text that doesn't parse ends the review with a sentence.
  wallet::UInt128 units = 0;
  try {
    const auto plain = AmountText::normalize(amount_, decimalSeparator(userLocale()));
    units = wallet::Units::parse(plain.value_or(""), r->token.decimals);
  } catch (const std::exception& error) {
    return fail(failureText(error, "earn"));
  }

  const auto read = wallet.reader(r->chain, r->token, *aavePool, *owner);
  // The allowance of 0 and the empty rate only hold the place until the worker's read fills them
  // in.
  EarnDepositCard::Input input{*pool_,    r->chain, r->token,           units,       *owner,
                               *aavePool, 0,        account->record.id, std::nullopt};
  // Amount and price are fixed here, together with the input, so typing during the read can't make
  // the policy judge a different deposit from the one on the card.
  const double typed = value();
  const std::optional<double> price = [&]() -> std::optional<double> {
    // A listed stablecoin counts as one dollar even when the holding carries another price. Other
    // tokens take the holding's price, and without one the dollars stay unknown rather than zero.
    if (wallet::TokenTable::stableSymbols().contains(r->token.symbol)) return 1.0;
    if (const auto h = held()) return h->price;
    return std::nullopt;
  }();
  // The deposit books the dollars its review is judged by.
  if (price) input.unitUSD = wallet::Decimal::fromDouble(*price);
  // The worker only carries these guards along and never looks through them; they are tested on
  // the main thread, where the state lives.
  std::weak_ptr<int> life = life_;
  QPointer<EarnDepositState> self(this);
  QPointer<EarnViewModel> earn(earn_);
  earn_->workers().spawn(
      [read, input, typed, price, life, self, earn, &main = earn_->main()](std::stop_token stop) mutable {
        // An exception can't cross to the main thread by itself, so it travels as a pointer and
        // becomes a sentence there.
        std::exception_ptr failure;
        try {
          const auto reading = read(stop);
          input.liveAPY = reading.supplyAPY;
          input.allowance = reading.allowance;
        } catch (...) {
          failure = std::current_exception();
        }
        main.post([input, typed, price, life, self, earn, failure] {
          // A sheet closed during the read drops the result: no card is made and nothing is
          // reported.
          if (life.expired() || !self) return;
          if (failure) return self->fail(errorSentence(failure));
          if (!earn || !earn->wallet()) return self->fail("The wallet couldn't be opened.");
          // Every outflow meets the spending policy, a deposit the user started included.
          const auto policy = earn->wallet()->policy();
          if (!policy) return self->fail("The wallet couldn't be opened.");
          // For example 2 tokens at 1500 dollars are judged as 3000. Without a price the policy is
          // handed no figure.
          const std::optional<double> usd = price ? std::optional(typed * *price) : std::nullopt;
          const auto verdict =
              policy->evaluate(usd, std::nullopt, wallet::ActionOrigin::user, platform::Date::now());
          // One block is enough to stop, and the first is the one shown. Warnings don't stop the
          // review; they are added to the card's own.
          if (!verdict.blocks.empty()) return self->fail(verdict.blocks.front());
          auto card = EarnDepositCard::approval(input, earn->sharedWallet(), earn->main(), userLocale());
          card.warnings.insert(card.warnings.end(), verdict.warnings.begin(), verdict.warnings.end());
          // The host closes the sheet as it takes the card, which may end this state: done first.
          QPointer<ApprovalHost> host(self->host_);
          // The callback may run after this state is gone, so it holds the wallet list directly
          // and not through self.
          QPointer<WalletsViewModel> wallets(self->wallets_);
          self->busy_ = false;
          emit self->changed();
          if (host) {
            host->ask(std::move(card), [wallets] {
              if (wallets) wallets->refresh();
            });
          }
        });
      });
}

void EarnDepositState::addFunds() {
  const auto r = route();
  const auto goal = r ? AppModel::FundGoal::token(r->chain.id, r->token.symbol) : AppModel::FundGoal::wallet;
  // Closing the sheet may end this state: everything needed later is taken first.
  QPointer<AppModel> model(model_);
  QPointer<EarnViewModel> earn(earn_);
  if (model) {
    // The timer's context is the model, not this state, so it still fires after the sheet is gone
    // and is dropped if the model goes first.
    QTimer::singleShot(400, model.data(), [model, goal] {
      if (model) model->setFundGoal(goal);
    });
  }
  if (earn) earn->closeDeposit();
}

// MARK: - Texts

QString EarnDepositState::title() const { return qt("Deposit " + symbol()); }

QString EarnDepositState::subtitle() const {
  if (!pool_) return {};
  return qt(EarnData::name(*pool_) + " on " + EarnData::chainName(pool_->chain) + ", " +
            EarnPoolRow::pct(EarnRates::base(*pool_)) + " APY");
}

bool EarnDepositState::showFrom() const { return wallets_ && wallets_->wallets().size() >= 2; }

QVariantList EarnDepositState::walletOptions() const {
  QVariantList out;
  if (!wallets_) return out;
  for (const auto& account : wallets_->wallets())
    out.push_back(QVariantMap{
        {"value", qt(account.id())}, {"title", qt(account.record.name)}, {"symbol", "key.horizontal"}});
  return out;
}

// Tells an unread balance from an empty one; the sheet's "you have none" note relies on it.
bool EarnDepositState::heldKnown() const {
  const auto r = route();
  if (!r || !wallets_) return false;
  // Without a wallet there is nothing to read: nothing is held.
  if (walletID_.empty()) return true;
  return wallets_->balanceKnown(walletID_, r->chain.id);
}

QString EarnDepositState::heldText() const {
  // A balance no read has reached is unknown, not zero.
  if (!heldKnown()) return qt("Couldn't read your " + symbol() + " balance yet.");
  const auto h = held();
  return qt((h ? h->exact : std::string("0")) + " " + symbol() + " in your wallet");
}

// A chip lights when the amount's text equals what it would fill in, so typing that text by hand
// lights it too. The any test must stay in front, since it keeps h->exact from being read without
// a holding.
QVariantList EarnDepositState::chips() const {
  const auto h = held();
  const bool any = h && h->amount > 0;
  return {QVariantMap{{"label", "25%"}, {"on", any && amount_ == fractionText(h, 0.25)}},
          QVariantMap{{"label", "50%"}, {"on", any && amount_ == fractionText(h, 0.5)}},
          QVariantMap{{"label", "Max"}, {"on", any && amount_ == h->exact}}};
}

// Silent for a zero or missing balance, which emptyNote covers, so the two notes never show
// together.
QString EarnDepositState::overNote() const {
  const auto h = held();
  if (!h || h->amount == 0 || value() <= h->amount) return {};
  return qt("Only " + h->exact + " " + symbol() + " in this wallet.");
}

QString EarnDepositState::emptyNote() const {
  if (holds() || !pool_ || !heldKnown()) return {};
  return qt("You have no " + symbol() + " on " + EarnData::chainName(pool_->chain) +
            " yet. Add some from Wallets first.");
}

QString EarnDepositState::explainer() const {
  if (!pool_) return {};
  std::string text =
      "Aave is a lending protocol: your " + symbol() +
      " is lent out and earns the variable rate. Withdraw from Earn, Positions whenever the pool "
      "has spare cash";
  // A pool without a positive size gets the sentence without the figure in brackets.
  if (pool_->tvlUsd > 0) text += " (" + tradeCompactUSD(pool_->tvlUsd) + " right now)";
  return qt(text + ". Smart-contract risk applies.");
}

QString EarnDepositState::rewardsNote() const {
  if (!pool_ || !EarnRates::hasRewards(*pool_)) return {};
  return qt(
      "DefiLlama also lists " + EarnPoolRow::pct(pool_->apyReward) +
      " in reward tokens for this pool. Brisel doesn't collect them, so the rate above leaves them out.");
}

QString EarnDepositState::addTitle() const { return qt("Add " + symbol()); }

}  // namespace brisel::app
