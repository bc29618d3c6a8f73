/*
 * Holds the swap sheet's inputs and turns them into quotes and then into an approval card. A
 * changed input goes through inputsChanged, which restarts the quote race when quoteKey differs:
 * requote checks the inputs and waits a pause, send asks VESK Intents and Relay on workers, and
 * arrive publishes both answers together. A review re-quotes as needed, checks the policy and the
 * price, and passes a card to the approval host. State is changed on the main thread; workers get
 * copies and come back through post. Late answers are dropped by the run's ticket, the quote key
 * or the life_ token.
 */
#include "app/swap/SwapSheetState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/AmountText.h"
#include "app/kit/FailureText.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/NumberText.h"
#include "app/kit/TradeAmount.h"
#include "app/kit/UserLocale.h"
#include "app/shell/ToastCenter.h"
#include "app/swap/IntentsFmt.h"
#include "app/swap/IntentsReview.h"
#include "app/swap/SwapClients.h"
#include "app/wallets/ErrorSentence.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/WalletsPageModel.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/intents/BitcoinAddress.h"
#include "wallet/intents/DrovoError.h"
#include "wallet/intents/IntentsAssets.h"

#include <QMetaObject>
#include <QVariantMap>

#include <algorithm>
#include <charconv>

namespace brisel::app {

using wallet::Chain;
using wallet::IntentsPlace;
namespace Relay = wallet::Relay;

namespace {

// The labels double as keys: tapChip matches the tapped text against them, and chips sends them to
// the view.
constexpr std::pair<const char*, double> kShares[] = {{"25%", 0.25}, {"50%", 0.5}};
constexpr const char* kMax = "Max";

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Compared by id, so a chain counts as listed even if its other fields differ from the list's
// copy.
bool listed(const Chain& chain) {
  const auto& all = SwapSheetState::chains();
  return std::any_of(all.begin(), all.end(), [&](const Chain& c) { return c.id == chain.id; });
}

// A decimal text of a quote as a number; 0 when it does not read in full.
double decimalOrZero(std::string_view text) {
  // The whole text must be consumed: "12.5" gives 12.5, while "12.5x" and an empty text give 0.
  // That makes an unreadable amount lose against a readable positive one when routes are ranked.
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return 0;
  return value;
}

// The shortest text that reads back as `value`, with ".0" on a whole number (1 is "1.0").
std::string shortest(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string out(buffer, error == std::errc() ? end : buffer);
  // An exponent form is left alone, because appending ".0" to something like "1e+30" would spoil
  // it.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::optional<Relay::Place> relayPlace(const IntentsPlace& place) {
  switch (place.kind()) {
    case IntentsPlace::Kind::chain:
      return Relay::Place::chain(*place.chain());
    case IntentsPlace::Kind::hyperliquid:
      return Relay::Place::hyperliquid();
    case IntentsPlace::Kind::bitcoin:
      return std::nullopt;
  }
  // Reached just by a value outside the enumerators. With no default label above, the compiler can
  // still warn about a newly added kind.
  return std::nullopt;
}

}  // namespace

// One quote race: its pause, the stop of its requests, and what it works out before the pause and
// carries to its end.
struct SwapSheetState::Run {
  // Callbacks carry this number instead of a pointer to the run, since run_ may have been replaced
  // by the time they arrive.
  std::uint64_t ticket = 0;
  // Set while the race waits to start. send clears it once the wakeup has fired.
  std::optional<Wakeups::Id> pause;
  std::stop_source stop;
  // True from send to arrive. It tells cancelRace whether quoting_ was raised by this run.
  bool inFlight = false;
  // Requests spawned and not yet answered; arrive publishes nothing until it is back to 0.
  int pending = 0;
  std::optional<wallet::Token> fromToken;
  wallet::UInt128 amount = 0;
  // A copy taken when the race was set up, so the addresses used by send are from the same moment
  // as the amount.
  wallet::WalletRecord record;
  // The answers: a quote or the sentence of why there is none; Relay none when it was not asked.
  std::variant<std::string, wallet::IntentsQuote> intents;
  // Three states matter: none means Relay was not asked, a string means it failed, and a quote
  // means it answered.
  std::optional<std::variant<std::string, Relay::Quote>> relay;
  // What Relay was asked, kept so that a review of an old quote can ask exactly the same again.
  std::optional<RelayAsk> ask;
};

const std::vector<Chain>& SwapSheetState::chains() {
  static const std::vector<Chain> list = [] {
    std::vector<Chain> out;
    for (const auto& chain : Chain::mainnets()) {
      // A mainnet stays in the list when at least one of the two services knows it. The list is
      // built once and returned by reference, so positions in it are stable and can serve as view
      // indexes.
      if (IntentsPlace::chain(chain).blockchain() || Relay::Place::chain(chain).relayID())
        out.push_back(chain);
    }
    return out;
  }();
  return list;
}

const std::vector<IntentsPlace>& SwapSheetState::places() {
  static const std::vector<IntentsPlace> list = [] {
    std::vector<IntentsPlace> out;
    // Chains come first in the order of chains(), then Bitcoin and Hyperliquid. toIndex,
    // setToIndex and placeOptions share these positions.
    for (const auto& chain : chains()) out.push_back(IntentsPlace::chain(chain));
    out.push_back(IntentsPlace::bitcoin());
    out.push_back(IntentsPlace::hyperliquid());
    return out;
  }();
  return list;
}

std::vector<std::string> SwapSheetState::fromSymbols(const Chain& chain) {
  // The native coin comes first, and wVESK is left out of what can be paid with.
  std::vector<std::string> out{chain.nativeSymbol};
  for (const auto& token : chain.tokens()) {
    if (token.symbol != "wVESK") out.push_back(token.symbol);
  }
  return out;
}

// Works out the sheet's starting fields by precedence: an agent's intent wins over a preview's
// fixed choices, then come the caller's token and chain, then the wallet's best holding, and last
// USDC on Base. It reads the view model and changes nothing; start applies the result.
SwapSheetState::Opening SwapSheetState::opening(const WalletsViewModel& vm, const std::string& fromID,
                                                bool bridge, const std::optional<std::string>& token,
                                                const std::optional<Chain>& chain, bool preview,
                                                const std::optional<wallet::SwapIntent>& intent) {
  Opening o{.walletID = "",
            .fromChain = Chain::base(),
            .to = IntentsPlace::chain(Chain::base()),
            .fromSym = "USDC",
            .toSym = "",
            .amount = "",
            .preview = preview,
            .origin = intent ? intent->origin : wallet::ActionOrigin::user};
  const auto& wallets = vm.wallets();
  const auto named =
      std::find_if(wallets.begin(), wallets.end(), [&](const auto& w) { return w.id() == fromID; });
  // An unknown id falls back to the first wallet. With no wallets the id stays empty, and wallet()
  // later finds none.
  if (named != wallets.end()) {
    o.walletID = named->id();
  } else if (!wallets.empty()) {
    o.walletID = wallets.front().id();
  }

  std::optional<Holding> start;
  // A holding is searched for when nothing else fixes the start. A given token or chain switches
  // this off, so a chain given alone starts from USDC.
  if (!intent && !token && !chain && !preview && !o.walletID.empty()) {
    for (const auto& h : vm.holdings(o.walletID, std::nullopt)) {
      // Written as not greater than 0 so that a NaN amount is skipped as well.
      if (h.chain.isTestnet || !(h.amount > 0) || !listed(h.chain)) continue;
      // A token the chain's own table doesn't know couldn't be resolved by symbol afterwards, so
      // it is no starting point.
      if (h.symbol != h.chain.nativeSymbol && !h.chain.token(h.symbol)) continue;
      if (!start) {
        start = h;
        continue;
      }
      // A holding without a price counts as 0. Between two unpriced holdings of 3 and 5 the values
      // tie at 0 and the larger amount, 5, is taken.
      const double value = h.amount * h.price.value_or(0);
      const double best = start->amount * start->price.value_or(0);
      if (value > best || (value == best && h.amount > start->amount)) start = h;
    }
  }

  if (intent) {
    // The intent's chain is taken as it is, while a chain from the caller must be listed or Base
    // stays.
    o.fromChain = intent->from;
  } else if (chain && listed(*chain)) {
    o.fromChain = *chain;
  } else if (start) {
    o.fromChain = start->chain;
  }
  const std::string paid = intent ? intent->fromSymbol : token ? *token : start ? start->symbol : "USDC";
  o.fromSym = paid;
  // A bridge heads for Arbitrum, except from Arbitrum itself, where it heads for Base, so source
  // and destination differ. Without a bridge the target is the source chain.
  const Chain target = !bridge                                  ? o.fromChain
                       : o.fromChain.id == Chain::arbitrum().id ? Chain::base()
                                                                : Chain::arbitrum();
  o.to = intent ? intent->to : preview ? IntentsPlace::chain(Chain::vesk()) : IntentsPlace::chain(target);
  const std::string& native = o.fromChain.nativeSymbol;
  if (intent) {
    o.toSym = intent->toSymbol;
  } else if (preview) {
    o.toSym = "VESK";
  } else if (!bridge) {
    // Keeps the two sides different: paying USDC gets the native coin, and paying the native coin
    // gets USDC.
    o.toSym = paid != native ? native : "USDC";
  } else {
    // A bridged token stays the same token if the target chain knows its symbol; otherwise the
    // target's native coin is offered.
    o.toSym = paid != native && target.token(paid) ? paid : target.nativeSymbol;
  }
  o.amount = intent ? intent->amount : preview ? "10" : "";
  return o;
}

std::optional<SwapSheetState::Route> SwapSheetState::best(const std::optional<wallet::IntentsQuote>& intents,
                                                          const std::optional<Relay::Quote>& relay) {
  if (!intents && !relay) return std::nullopt;
  if (!relay) return Route::intents;
  if (!intents) return Route::relay;
  // Routes are ranked by output amount alone. The comparison is strict, so a tie such as "10.5"
  // against "10.50" goes to VESK Intents.
  return decimalOrZero(relay->amountOut) > decimalOrZero(intents->amountOutFormatted) ? Route::relay
                                                                                      : Route::intents;
}

std::string SwapSheetState::costText(const wallet::IntentsQuote& q) {
  std::string out = "Included";
  // The cost is the dollar value lost between input and output: 100.00 in and 99.40 out cost 0.60.
  // An output worth more than the input shows 0 and not a negative cost. If either value is
  // missing the text stays "Included".
  if (q.amountInUSD && q.amountOutUSD)
    out = MoneyFmt::usd(std::max(0.0, *q.amountInUSD - *q.amountOutUSD), 2);
  // Basis points become a percentage by dividing by 100, so 20 reads "0.2% API fee" and 100 reads
  // "1.0% API fee".
  if (q.appFeeBps >= 1) out += ", incl. " + shortest(static_cast<double>(q.appFeeBps) / 100) + "% API fee";
  return out;
}

SwapSheetState::SwapSheetState(QObject* parent) : QObject(parent) {}

SwapSheetState::~SwapSheetState() {
  // Stops the requests in flight, so that workers waiting on the stop token can finish early.
  cancelRace();
  tokenStop_.request_stop();
}

void SwapSheetState::setClients(SwapClients* clients) {
  if (clients_ == clients) return;
  // Must come before the new pointer is stored: the pending pause was registered with the old
  // clients' wakeups and has to be cancelled there.
  cancelRace();
  clients_ = clients;
  partnerKey_ = clients_ && clients_->routes()->partnerKey();
  // Confidential quotes depend on the partner key, so losing the key turns the choice off before a
  // new race is started.
  if (!partnerKey_) confidential_ = false;
  if (active_) {
    loadTokens();
    restartRace();
  }
  emit changed();
}

void SwapSheetState::setWallets(WalletsViewModel* vm) {
  if (vm_ == vm) return;
  // The null arguments are wildcards: every connection from the old view model to this sheet goes,
  // which prevents double signals if it is set again later.
  if (vm_) disconnect(vm_, nullptr, this, nullptr);
  vm_ = vm;
  if (vm_) {
    // New balances refresh the derived values, such as the shortfall, but don't start a race, as
    // quoteKey holds no balance.
    connect(vm_, &WalletsViewModel::holdingsChanged, this, &SwapSheetState::changed);
    connect(vm_, &WalletsViewModel::walletsChanged, this, &SwapSheetState::changed);
  }
  emit changed();
}

ToastCenter* SwapSheetState::toastCenter() const { return toastCenter_; }

void SwapSheetState::setToasts(ToastCenter* toasts) {
  if (toastCenter_ == toasts) return;
  toastCenter_ = toasts;
  emit changed();
}

AppModel* SwapSheetState::model() const { return model_; }

void SwapSheetState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit changed();
}

void SwapSheetState::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (active_) {
    // Tokens are asked for before the race because requote sends nothing while the list is empty.
    // The list's arrival then restarts the race through the changed key.
    loadTokens();
    restartRace();
  } else {
    // Dismissed: both requests stop and nothing they answer is applied.
    cancelRace();
    tokenStop_.request_stop();
  }
  emit changed();
}

void SwapSheetState::start(const Opening& o) {
  // Fields are set directly and not through the setters, so the opening is taken whole: no
  // half-applied mix corrects a symbol, and at most one race starts.
  cancelRace();
  walletID_ = o.walletID;
  fromChain_ = o.fromChain;
  to_ = o.to;
  fromSym_ = o.fromSym;
  toSym_ = o.toSym;
  amount_ = o.amount;
  btcAddress_.clear();
  confidential_ = false;
  preview_ = o.preview;
  origin_ = o.origin;
  // Forgets the previous inputs' key. On an active sheet restartRace records the new one straight
  // away.
  lastKey_.clear();
  if (active_) restartRace();
  emit changed();
}

void SwapSheetState::startFrom(QObject* page) {
  auto* pageModel = qobject_cast<WalletsPageModel*>(page);
  // Nothing is reset unless the page has a sheet to describe and there are wallets to read.
  if (!pageModel || !vm_ || !pageModel->sheet()) return;
  const WalletSheet& sheet = *pageModel->sheet();
  switch (sheet.kind) {
    case WalletSheet::Case::tryQuote:
      start(opening(*vm_, sheet.wallet.value_or(""), true, std::nullopt, std::nullopt, true, std::nullopt));
      break;
    case WalletSheet::Case::agentSwap:
      // The intent fills the fields itself, so the preview flag passed here, true when there are
      // no funds, affects the wording and the shortfall but not the amounts.
      start(opening(*vm_, pageModel->currentWallet().value_or(""), true, std::nullopt, std::nullopt,
                    !vm_->hasFunds(), sheet.intent));
      break;
    default:
      start(opening(*vm_, sheet.wallet.value_or(""), sheet.bridge, sheet.token, sheet.chain, false,
                    std::nullopt));
      break;
  }
}

// Inputs and their change rules.

void SwapSheetState::setFromChain(const Chain& chain) {
  if (chain.id == fromChain_.id) return;
  fromChain_ = chain;
  // A symbol that the new network also offers survives the change; otherwise its native coin
  // replaces it. This is settled before inputsChanged, so that the key is read from a matching
  // pair.
  if (!contains(fromSymbols(chain), fromSym_)) fromSym_ = chain.nativeSymbol;
  inputsChanged();
}

void SwapSheetState::setTo(const IntentsPlace& place) {
  if (place == to_) return;
  to_ = place;
  // Read after to_ has changed, since toSymbols depends on the destination.
  const auto symbols = toSymbols();
  if (!contains(symbols, toSym_)) toSym_ = symbols.empty() ? "USDC" : symbols.front();
  inputsChanged();
}

void SwapSheetState::setFromSym(std::string symbol) {
  if (symbol == fromSym_) return;
  fromSym_ = std::move(symbol);
  inputsChanged();
}

void SwapSheetState::setToSym(std::string symbol) {
  if (symbol == toSym_) return;
  toSym_ = std::move(symbol);
  inputsChanged();
}

void SwapSheetState::setAmount(std::string amount) {
  if (amount == amount_) return;
  amount_ = std::move(amount);
  inputsChanged();
}

void SwapSheetState::setBtcAddress(std::string address) {
  if (address == btcAddress_) return;
  btcAddress_ = std::move(address);
  inputsChanged();
}

void SwapSheetState::setConfidential(bool on) {
  // A request to switch on without a partner key is treated as off, so it is a no-op when already
  // off.
  if (on && !partnerKey_) on = false;
  if (on == confidential_) return;
  confidential_ = on;
  inputsChanged();
}

int SwapSheetState::fromChainIndex() const {
  const auto& all = chains();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].id == fromChain_.id) return static_cast<int>(i);
  }
  return -1;
}

void SwapSheetState::setFromChainIndex(int index) {
  // An index of -1, which fromChainIndex gives for an unlisted chain, is ignored instead of being
  // used on the list.
  if (index >= 0 && static_cast<std::size_t>(index) < chains().size()) setFromChain(chains()[index]);
}

int SwapSheetState::toIndex() const {
  const auto& all = places();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == to_) return static_cast<int>(i);
  }
  return -1;
}

void SwapSheetState::setToIndex(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < places().size()) setTo(places()[index]);
}

// Derived values.

std::optional<WalletAccount> SwapSheetState::wallet() const {
  if (!vm_) return std::nullopt;
  for (const auto& w : vm_->wallets()) {
    if (w.id() == walletID_) return w;
  }
  return std::nullopt;
}

std::vector<std::string> SwapSheetState::toSymbols() const {
  // The VESK Intents symbols for the place come first. If there are none, the destination chain's
  // own symbols are offered, and a place without a chain gets USDC, so this result is not empty.
  auto listed = wallet::IntentsAssets::symbols(to_, tokens_);
  if (!listed.empty()) return listed;
  if (to_.chain()) return fromSymbols(*to_.chain());
  return {"USDC"};
}

std::optional<Holding> SwapSheetState::held() const {
  if (!vm_) return std::nullopt;
  for (const auto& h : vm_->holdings()) {
    // Wallet, network and symbol must match together, since the same symbol can be held on several
    // networks.
    if (h.walletID == walletID_ && h.chain.id == fromChain_.id && h.symbol == fromSym_) return h;
  }
  return std::nullopt;
}

// Text that can't be read counts as 0, which the callers' "greater than 0" tests refuse like an
// empty field.
double SwapSheetState::value() const { return TradeAmount::value(amount_).value_or(0); }

// A destination without a chain counts as bridging, because it can't be the source network.
bool SwapSheetState::bridging() const { return !(to_.chain() && to_.chain()->id == fromChain_.id); }

bool SwapSheetState::needsVesk() const {
  const bool vesk = fromChain_.kind == wallet::ChainKind::vesk ||
                    (to_.chain() && to_.chain()->kind == wallet::ChainKind::vesk);
  if (!vesk) return false;
  const auto w = wallet();
  // An unknown wallet counts as lacking the account, which keeps requote from going on.
  return !w || !w->record.veskAccount;
}

// Joins what a quote depends on, with separators so that neighbouring fields don't run together.
// The number of tokens is part of it, so a list growing from 0 entries restarts the race. Amounts
// are compared as text: "1" and "1.0" are different keys.
std::string SwapSheetState::quoteKey() const {
  return walletID_ + "|" + fromChain_.id + "|" + fromSym_ + "|" + to_.id() + "|" + toSym_ + "|" + amount_ +
         "|" + btcAddress_ + "|" + (confidential_ ? "true" : "false") + "|" + std::to_string(tokens_.size());
}

std::string SwapSheetState::outText() const {
  // Without a route the intents branch is taken, and its missing quote gives "0".
  switch (best().value_or(Route::intents)) {
    case Route::relay:
      return IntentsFmt::amount(relay_->amountOut);
    case Route::intents:
      return intents_ ? IntentsFmt::amount(intents_->amountOutFormatted) : "0";
  }
  return "0";
}

std::optional<std::string> SwapSheetState::recipient() const {
  if (!toBitcoin()) return std::nullopt;
  // A valid typed address is preferred even for a preview. The placeholder stands in until then,
  // so a price can be shown before an address is entered.
  if (const auto live = liveRecipient()) return live;
  return std::string(wallet::IntentsAssets::dryQuoteBitcoinRecipient);
}

std::optional<std::string> SwapSheetState::liveRecipient() const {
  if (!toBitcoin() || !wallet::BitcoinAddress::looksValid(btcAddress_)) return std::nullopt;
  // Surrounding white space from a paste is removed, so the request carries the bare address.
  return std::string(platform::trimmingWhiteSpace(btcAddress_));
}

int SwapSheetState::decimalsOut() const {
  const std::optional<wallet::Token> token = to_.chain() ? to_.chain()->token(toSym_) : std::nullopt;
  const auto asset = wallet::IntentsAssets::token(toSym_, to_, tokens_, token);
  // Decides where the decimal point goes in the minimum output: with 6 decimals, 1500000 units
  // read 1.5. Six is also the fallback for an asset that isn't found.
  return asset ? static_cast<int>(asset->decimals) : 6;
}

std::vector<SwapSheetState::Row> SwapSheetState::routeLines(Route route) const {
  std::vector<Row> rows;
  if (route == Route::intents) {
    // Each quote is tested on its own, so the rows stay consistent when just one service has
    // answered.
    if (intents_) {
      const auto& q = *intents_;
      rows.push_back({"Route", "via VESK Intents"});
      rows.push_back(
          {"You get at least",
           IntentsFmt::amount(wallet::Units::format(q.minAmountOut, decimalsOut())) + " " + toSym_});
      rows.push_back({"Cost", costText(q)});
      rows.push_back({"Time", IntentsFmt::seconds(q.seconds)});
    }
    // The losing quote is shown for comparison. If Relay was not asked, neither branch applies and
    // the row is left out.
    if (relay_) {
      rows.push_back({"Also checked", "Relay: " + IntentsFmt::amount(relay_->amountOut) + " " + toSym_});
    } else if (relayError_) {
      rows.push_back({"Also checked", "Relay: no route"});
    }
    return rows;
  }
  if (relay_) {
    const auto& r = *relay_;
    rows.push_back({"Route", "via Relay"});
    // Relay's minimum is already decimal text and optional, so it needs no decimals and may have
    // no row.
    if (r.minAmountOut)
      rows.push_back({"You get at least", IntentsFmt::amount(*r.minAmountOut) + " " + toSym_});
    rows.push_back({"Fees", MoneyFmt::usd(r.feeUSD, 2) + " incl. network"});
    rows.push_back({"Time", IntentsFmt::seconds(r.seconds)});
  }
  if (intents_) {
    rows.push_back(
        {"Also checked", "VESK Intents: " + IntentsFmt::amount(intents_->amountOutFormatted) + " " + toSym_});
  }
  return rows;
}

std::string SwapSheetState::title() const {
  if (preview_) return "Try a quote";
  return bridging() ? "Bridge" : "Swap";
}

std::string SwapSheetState::subtitle() const {
  if (preview_) return "Live VESK Intents prices, no funds needed";
  if (bridging()) return fromChain_.name + " to " + to_.name();
  return "On " + fromChain_.name;
}

std::optional<std::string> SwapSheetState::shortfall() const {
  if (preview_ || !(value() > 0)) return std::nullopt;
  const auto h = held();
  // An amount equal to the holding is enough: holding 5 and paying 5 gives no shortfall. A missing
  // holding reads as "0" in the sentence.
  if (h && !(h->amount < value())) return std::nullopt;
  return "Only " + (h ? h->exact : std::string("0")) + " " + fromSym_ + " on " + fromChain_.name + ".";
}

std::optional<std::string> SwapSheetState::note() const {
  // An error is held back while a route exists or a race is running, so one service failing
  // doesn't show when the other has a quote.
  if (best() || quoting_ || !(value() > 0) || needsVesk()) return std::nullopt;
  // The VESK Intents sentence takes precedence when both services failed.
  if (intentsError_) return intentsError_;
  return relayError_;
}

bool SwapSheetState::canReview() const {
  if (!best() || quoting_ || reviewing_ || !(value() > 0)) return false;
  const auto h = held();
  // The review needs the amount to be held in full; a preview without funds therefore shows prices
  // but can't be reviewed.
  if (!h || h->amount < value()) return false;
  return !toBitcoin() || wallet::BitcoinAddress::looksValid(btcAddress_);
}

bool SwapSheetState::hasFunds() const { return vm_ && vm_->hasFunds(); }

bool SwapSheetState::bitcoinWarning() const {
  // An empty field isn't warned about, although canReview still refuses it.
  return toBitcoin() && !btcAddress_.empty() && !wallet::BitcoinAddress::looksValid(btcAddress_);
}

// Actions.

void SwapSheetState::flip() {
  // Bitcoin and Hyperliquid aren't source networks here, so a swap towards them can't be turned
  // round.
  if (!to_.chain()) return;
  const Chain c = *to_.chain();
  // Worked out before any field is assigned, because toSymbols still has to describe the old
  // destination. The received symbol becomes the paid one if both sides know it; otherwise the new
  // source's native coin is used.
  const std::string next =
      contains(toSymbols(), toSym_) && contains(fromSymbols(c), toSym_) ? toSym_ : c.nativeSymbol;
  const std::string oldFrom = fromSym_;
  const Chain oldChain = fromChain_;
  fromSym_ = next;
  toSym_ = oldFrom;
  // The amount was counted in the old source token and would mean something else in the new one.
  amount_.clear();
  // The network and destination change last, and their rules run as for any change of them.
  fromChain_ = c;
  to_ = IntentsPlace::chain(oldChain);
  if (!contains(fromSymbols(fromChain_), fromSym_)) fromSym_ = fromChain_.nativeSymbol;
  const auto symbols = toSymbols();
  if (!contains(symbols, toSym_)) toSym_ = symbols.empty() ? "USDC" : symbols.front();
  // Called once after the six fields have settled, so no race starts from a half-flipped pair.
  inputsChanged();
}

void SwapSheetState::tapChip(const QString& label) {
  const auto h = held();
  if (label == kMax) {
    // Uses the holding's exact text, not a number turned back into text, so that no digits are
    // lost to rounding.
    setAmount(h ? h->exact : "0");
    return;
  }
  for (const auto& [title, share] : kShares) {
    if (label == title) setAmount(fractionText(h, share));
  }
}

void SwapSheetState::addVesk() {
  const auto w = wallet();
  if (!w || addingVesk_ || !clients_) return;
  // Raised before the call, so a second tap is refused until the answer arrives.
  addingVesk_ = true;
  emit changed();
  std::weak_ptr<int> life = life_;
  clients_->routes()->addVeskAccount(w->record.id, [this, life](std::optional<std::string> error) {
    // The password prompt may outlast the sheet, so life is checked before any member is touched.
    if (!life.lock()) return;
    addingVesk_ = false;
    if (error) {
      error_ = std::move(error);
    } else {
      // Reads the wallets again so that needsVesk can see the new account.
      if (vm_) vm_->reloadLocal();
      toast(veskAdded);
    }
    emit changed();
  });
}

ApprovalHost* SwapSheetState::host() const { return host_; }

void SwapSheetState::setHost(ApprovalHost* host) {
  if (host_ == host) return;
  host_ = host;
  emit changed();
}

void SwapSheetState::review() {
  const auto route = best();
  const auto w = wallet();
  // Checked again here because the wallet or the quotes may have gone since the button was drawn.
  if (!route || !w) return;
  emit reviewAsked(bestText());
  // A Relay route without a Relay quote falls through to VESK Intents.
  if (*route == Route::relay && relay_) return reviewRelayFresh(*relay_, *w);
  reviewIntents(*w);
}

void SwapSheetState::reviewRelayFresh(const Relay::Quote& quote, const WalletAccount& w) {
  // The card shows what was on screen at the press, whatever is typed during a re-quote.
  const RelayReview::Snapshot snap{.walletID = w.record.id,
                                   .amountText = amount_,
                                   .fromSym = fromSym_,
                                   .toSym = toSym_,
                                   .fromChain = fromChain_,
                                   .to = to_,
                                   .origin = origin_,
                                   .bridging = bridging()};
  // A quote young enough goes straight to the card. An older one is asked for again with the
  // request stored beside it.
  if (!relayAsk_ || !RelayReview::stale(relayAsk_->at, now_())) return reviewRelay(quote, snap);
  if (!clients_) return;
  reviewing_ = true;
  error_.reset();
  emit changed();
  const auto routes = clients_->routes();
  // Remembers the inputs at the press; the answer below compares it with the key as it is then.
  const std::string key = quoteKey();
  std::weak_ptr<int> life = life_;
  // The worker gets copies of everything it reads, because the sheet's fields may change on the
  // main thread meanwhile.
  tasks_.spawn([this, life, routes, key, snap, ask = *relayAsk_, old = quote](std::stop_token stop) {
    std::optional<Relay::Quote> fresh;
    std::exception_ptr failure;
    try {
      fresh = routes->relayQuote(Relay::Place::chain(ask.from), ask.fromToken, ask.to, ask.toToken,
                                 ask.amount, ask.user, ask.recipient, stop);
    } catch (...) {
      failure = std::current_exception();
    }
    post([this, life, key, snap, ask, old, fresh = std::move(fresh), failure]() mutable {
      if (life.expired()) return;
      // An input changed while Relay was asked: that quote is not the one on screen any more.
      if (quoteKey() != key) {
        // The review ends without an error: the changed input has already set off its own race,
        // whose quote is the one to press next.
        reviewing_ = false;
        emit changed();
        return;
      }
      if (failure) return reviewFailed(failure);
      const auto holds = RelayReview::priceHolds(old.amountOut, fresh->amountOut);
      // Returns before relay_ is replaced, so an unreadable answer doesn't take the place of the
      // quote on screen.
      if (!holds)
        return reviewFailed(
            std::make_exception_ptr(wallet::WalletError::blocked(RelayReview::unreadableText)));
      // The new quote is stored before the price check on purpose. With 100 shown and 98 answered,
      // the review stops with the price sentence but the sheet shows 98, and a press within 20 s
      // goes to the card for 98.
      relay_ = *fresh;
      relayAsk_ = ask;
      relayAsk_->at = now_();
      if (!*holds)
        return reviewFailed(
            std::make_exception_ptr(wallet::WalletError::blocked(RelayReview::priceMovedText)));
      reviewing_ = false;
      reviewRelay(*fresh, snap);
      emit changed();
    });
  });
}

void SwapSheetState::reviewRelay(const Relay::Quote& quote, const RelayReview::Snapshot& snap) {
  if (!clients_) return;
  wallet::PolicyVerdict verdict;
  // The policy weighs the dollar value when it is known, and the origin tells it whether a person
  // or an agent asked. Without a policy the default verdict is used.
  if (const auto policy = vm_ ? vm_->policy() : std::nullopt)
    verdict = policy->evaluate(RelayReview::value(quote), std::nullopt, snap.origin, now_());
  // A block ends the review before anything is prepared, with the reasons joined by spaces into
  // one sentence line.
  if (verdict.decision == wallet::PolicyVerdict::Decision::block) {
    std::string text;
    for (const auto& block : verdict.blocks) text += (text.empty() ? "" : " ") + block;
    error_ = text;
    emit changed();
    return;
  }
  const auto routes = clients_->routes();
  try {
    // Done before the card is shown, so a failure to get ready appears on the sheet and not after
    // the approval.
    routes->prepareRelay();
  } catch (...) {
    return reviewFailed(std::current_exception());
  }
  auto card = RelayReview::card(snap, quote, verdict, clients_->relayOperation(quote, snap.walletID));
  if (!host_) return;
  QPointer<SwapClients> clients = clients_;
  QPointer<WalletsViewModel> vm = vm_;
  // The follow-up runs through the clients and captures no sheet, since the sheet may be closed by
  // the time the move is approved.
  host_->ask(std::move(card), [clients, vm, place = snap.to.name(), id = quote.requestID] {
    if (clients) clients->relaySent(place, id, vm);
  });
}

void SwapSheetState::reviewFailed(const std::exception_ptr& error) {
  // Ends the review state too, so the button can be pressed again after any failure.
  reviewing_ = false;
  error_ = errorSentence(error);
  emit changed();
}

void SwapSheetState::reviewIntents(const WalletAccount& w) {
  if (!intents_ || !clients_) return;
  // Taken at the press and used to the end of the review, so later typing can't change the card.
  // previewOut is the amount the live quote is measured against.
  IntentsReview::Snapshot snap{.walletID = w.record.id,
                               .fromChain = fromChain_,
                               .fromToken = fromToken(),
                               .to = to_,
                               .toSym = toSym_,
                               .amountText = amount_,
                               .fromSym = fromSym_,
                               .recipient = std::nullopt,
                               .confidential = confidential_,
                               .tokens = tokens_,
                               .previewOut = intents_->amountOut,
                               .origin = origin_,
                               .bridging = bridging()};
  try {
    // The typed text follows the user's locale, so its decimal separator is normalised first. The
    // token's decimals then scale it: 1.5 with 6 decimals is 1500000 units.
    const std::string plain = AmountText::normalize(amount_, decimalSeparator(userLocale())).value_or("");
    snap.amount =
        wallet::Units::parse(plain, snap.fromToken ? snap.fromToken->decimals : fromChain_.nativeDecimals);
  } catch (const std::exception&) {
    // Nothing has been raised yet, so text that doesn't parse leaves the sheet as it was.
    return;
  }
  reviewing_ = true;
  error_.reset();
  emit changed();
  // A live request pays out only to the Bitcoin address the person typed and that checks out; the
  // placeholder that prices a preview never reaches a live quote.
  if (toBitcoin()) {
    snap.recipient = liveRecipient();
    if (!snap.recipient) {
      return reviewFailed(std::make_exception_ptr(wallet::WalletError::blocked(bitcoinAddressText)));
    }
  }
  const auto routes = clients_->routes();
  wallet::IntentsQuoteRequest request;
  try {
    // The false argument is the dry flag: unlike the race's request, this one asks for a live
    // quote that can be deposited to.
    request = routes->intentsRequest(snap.walletID, snap.fromChain, snap.fromToken, snap.to, snap.toSym,
                                     snap.amount, snap.recipient, false, slippageBps, snap.confidential,
                                     snap.tokens);
  } catch (...) {
    return reviewFailed(std::current_exception());
  }
  std::weak_ptr<int> life = life_;
  // Asking blocks on the network, so it happens on a worker, and its result or exception is
  // carried back as a value.
  tasks_.spawn([this, life, routes, request = std::move(request), snap](std::stop_token stop) mutable {
    std::optional<wallet::IntentsQuote> fresh;
    std::exception_ptr failure;
    try {
      fresh = routes->intentsQuote(request, stop);
    } catch (...) {
      failure = std::current_exception();
    }
    post([this, life, routes, snap = std::move(snap), fresh = std::move(fresh), failure]() mutable {
      if (life.expired()) return;
      if (failure) return reviewFailed(failure);
      // The live amount is checked against the preview before a deposit is prepared, so a moved
      // price stops the review early.
      if (!IntentsReview::priceHolds(snap.previewOut, fresh->amountOut)) {
        return reviewFailed(
            std::make_exception_ptr(wallet::WalletError::blocked(IntentsReview::priceMovedText)));
      }
      std::optional<wallet::SpendPolicy::Payee> payee;
      if (snap.to.kind() == IntentsPlace::Kind::bitcoin)
        payee = wallet::SpendPolicy::Payee{fresh->request.recipient, wallet::ChainKind::evm};
      // The deposit is prepared on the main thread and answers through a callback, which checks
      // life again because the sheet may have closed in between.
      routes->prepareIntentsDeposit(
          snap.walletID, snap.fromChain, snap.fromToken, *fresh, payee, snap.origin,
          [this, life, snap,
           fresh = *fresh](wallet::WalletService::Outcome<wallet::WalletService::IntentsDeposit>& out) {
            if (life.expired()) return;
            if (out.error) return reviewFailed(out.error);
            std::optional<core::Approval> card;
            // Building the card can throw, and an exception must end as a sentence on the sheet
            // instead of leaving the callback.
            try {
              const auto& send = out.value->send;
              card = IntentsReview::card(
                  snap, fresh, *out.value,
                  clients_ ? clients_->intentsDeposit(send, fresh, IntentsReview::fromText(snap),
                                                      IntentsReview::toText(snap, fresh), snap.to)
                           : core::Approval::Operation{});
            } catch (...) {
              return reviewFailed(std::current_exception());
            }
            // Lowered before the host asks: from here the card has its own life, and the sheet is
            // free again.
            reviewing_ = false;
            emit changed();
            if (!host_) return;
            QPointer<SwapClients> clients = clients_;
            QPointer<WalletsViewModel> vm = vm_;
            // Captures the clients and the view model weakly and no sheet, so tracking the deposit
            // works after the sheet is gone.
            host_->ask(std::move(*card), [clients, vm, address = fresh.depositAddress.value_or("")] {
              if (clients) clients->depositSent(address, vm);
            });
          });
    });
  });
}

void SwapSheetState::previewAction() {
  if (!model_) return;
  // With funds the preview leads on to a real swap; without them it leads to funding a wallet.
  if (hasFunds()) {
    model_->openPage("wallets", "swap");
  } else {
    model_->setFundGoal(AppModel::FundGoal::wallet);
  }
}

void SwapSheetState::toast(const std::string& text) {
  // A sink, when set, takes the message instead of the toast centre, so it isn't shown twice.
  if (sink_) {
    sink_->show(text, std::nullopt);
  } else if (toastCenter_) {
    toastCenter_->show(text, std::nullopt);
  }
}

// The quote race.

void SwapSheetState::inputsChanged() {
  // An unchanged key keeps the running race or its quotes, and the view is told either way because
  // derived values may differ.
  if (quoteKey() != lastKey_) restartRace();
  emit changed();
}

void SwapSheetState::cancelRace() {
  if (!run_) return;
  // Set just while the race waits, so a wakeup that has already fired isn't cancelled.
  if (run_->pause && clients_) clients_->wakeups().cancel(*run_->pause);
  run_->stop.request_stop();
  // quoting_ is lowered here because the dropped run won't reach arrive. A run still in its pause
  // had not raised it.
  if (run_->inFlight) quoting_ = false;
  // Without the run, answers already queued fail their ticket check and are thrown away.
  run_.reset();
}

void SwapSheetState::restartRace() {
  cancelRace();
  // Recorded even while the sheet is inactive, so the key matches the inputs last considered.
  lastKey_ = quoteKey();
  if (!active_) return;
  requote();
}

std::optional<wallet::Token> SwapSheetState::fromToken() const {
  // None stands for the native coin, whose decimals and symbol callers take from the chain itself.
  if (fromSym_ == fromChain_.nativeSymbol) return std::nullopt;
  return fromChain_.token(fromSym_);
}

std::string SwapSheetState::ownAddress(const wallet::WalletRecord& record, const IntentsPlace& place) const {
  // A place without a chain, such as Hyperliquid, is reached under the wallet's EVM address.
  if (!place.chain()) return record.evmAddress;
  switch (place.chain()->kind) {
    case wallet::ChainKind::evm:
      return record.evmAddress;
    case wallet::ChainKind::solana:
      return record.solanaAddress;
    case wallet::ChainKind::vesk:
      // Empty text when there is no account; requote has already returned through needsVesk in
      // that case.
      return record.veskAccount.value_or("");
  }
  return record.evmAddress;
}

void SwapSheetState::requote() {
  // The old answers go first, so that each early return below leaves an empty result and not a
  // quote for other inputs.
  intents_.reset();
  relay_.reset();
  relayAsk_.reset();
  intentsError_.reset();
  relayError_.reset();
  error_.reset();

  const auto token = fromToken();
  if (!(value() > 0) || tokens_.empty()) return;
  // The same symbol on the same network is no trade, so no service is asked.
  if (to_.chain() && to_.chain()->id == fromChain_.id && fromSym_ == toSym_) return;
  const auto w = wallet();
  if (!w || needsVesk() || !clients_) return;
  wallet::UInt128 amount = 0;
  try {
    const std::string plain = AmountText::normalize(amount_, decimalSeparator(userLocale())).value_or("");
    amount = wallet::Units::parse(plain, token ? token->decimals : fromChain_.nativeDecimals);
  } catch (const std::exception&) {
    return;
  }
  // Zero units can't be quoted, whatever the text looked like.
  if (amount == 0) return;

  run_ = std::make_unique<Run>();
  // A fresh number per race is what lets late callbacks of earlier races be told apart.
  run_->ticket = ++tickets_;
  run_->fromToken = token;
  run_->amount = amount;
  run_->record = w->record;
  std::weak_ptr<int> life = life_;
  const std::uint64_t ticket = run_->ticket;
  // The pause gathers quick typing: entering "1", "12", "125" cancels the first two wakeups, and
  // just the last is sent. The callback carries the ticket because run_ may belong to another race
  // by then.
  run_->pause = clients_->wakeups().after(pause, [this, life, ticket] {
    if (life.lock()) send(ticket);
  });
}

// Queues a job for this object's thread. Results from workers go through here, which lets the
// sheet's fields do without a lock.
template <class Job>
void SwapSheetState::post(Job job) {
  QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
}

void SwapSheetState::send(std::uint64_t ticket) {
  if (!run_ || run_->ticket != ticket || !clients_) return;
  // The wakeup has fired, so its id is dropped and cancelRace won't try to cancel it.
  run_->pause.reset();
  Run& run = *run_;
  run.inFlight = true;
  quoting_ = true;
  const auto routes = clients_->routes();

  // VESK Intents: the request is built here, and a request that can't be built is the answer.
  std::optional<wallet::IntentsQuoteRequest> request;
  try {
    // The true argument asks for a dry quote, which is why recipient() may pass the Bitcoin
    // placeholder here.
    request = routes->intentsRequest(run.record.id, fromChain_, run.fromToken, to_, toSym_, run.amount,
                                     recipient(), true, slippageBps, confidential_, tokens_);
  } catch (const std::exception& e) {
    // The sentence is stored as the VESK Intents answer, and Relay can still be asked below.
    run.intents = failureText(e, "swap");
  }

  // Relay: only where it goes, and only for a currency it can name.
  const std::string user = ownAddress(run.record, IntentsPlace::chain(fromChain_));
  const std::string relayRecipient = ownAddress(run.record, to_);
  std::optional<wallet::Token> toToken;
  if (to_.chain() && to_.chain()->nativeSymbol != toSym_) toToken = to_.chain()->token(toSym_);
  // False when the destination chain can't resolve the chosen symbol, as Relay would have no token
  // to name. The native coin and places without a chain pass.
  const bool currencyKnown = !(to_.chain() && to_.chain()->nativeSymbol != toSym_ && !toToken);
  std::optional<Relay::Place> destination;
  // Relay is left out for confidential swaps, for Bitcoin, and when it has no id for the source or
  // the destination chain.
  if (!confidential_ && !toBitcoin() && Relay::Place::chain(fromChain_).relayID()) {
    destination = relayPlace(to_);
    if (destination && !destination->relayID()) destination.reset();
  }

  const int decimals = run.fromToken ? run.fromToken->decimals : fromChain_.nativeDecimals;
  const std::string symbol = run.fromToken ? run.fromToken->symbol : fromChain_.nativeSymbol;
  // Copies of a stop source share one state, so a stop requested on the run reaches both workers
  // even after the run is destroyed.
  std::stop_source stop = run.stop;
  if (request) {
    // Counted before the spawn. The answer is posted to this thread's queue, so it can't be
    // subtracted until send has returned.
    ++run.pending;
    tasks_.spawn(
        [this, routes, stop, ticket, decimals, symbol, request = *request](std::stop_token group) mutable {
          // Links the two ways to stop: the task group's shutdown also stops this race's token,
          // which is the one the request watches.
          std::stop_callback link(group, [stop]() mutable { stop.request_stop(); });
          std::variant<std::string, wallet::IntentsQuote> answer;
          try {
            answer = routes->intentsQuote(request, stop.get_token());
          } catch (const wallet::DrovoError& e) {
            // When the service reports a minimum, it is worded in the source token's units;
            // otherwise the error's own description is used.
            answer = e.minimumText(decimals, symbol).value_or(e.errorDescription());
          } catch (const std::exception& e) {
            answer = failureText(e, "swap");
          }
          post([this, ticket, answer = std::move(answer)]() mutable {
            // An answer of a replaced race is dropped here, before it can lower the new run's
            // count.
            if (!run_ || run_->ticket != ticket) return;
            run_->intents = std::move(answer);
            --run_->pending;
            arrive(ticket);
          });
        });
  }
  if (destination && currencyKnown) {
    ++run.pending;
    // The last field, the time, stays empty until the quote is accepted in arrive.
    run.ask =
        RelayAsk{fromChain_, run.fromToken, *destination, toToken, run.amount, user, relayRecipient, {}};
    tasks_.spawn([this, routes, stop, ticket, ask = *run.ask](std::stop_token group) mutable {
      std::stop_callback link(group, [stop]() mutable { stop.request_stop(); });
      std::variant<std::string, Relay::Quote> answer;
      try {
        answer = routes->relayQuote(Relay::Place::chain(ask.from), ask.fromToken, ask.to, ask.toToken,
                                    ask.amount, ask.user, ask.recipient, stop.get_token());
      } catch (const std::exception& e) {
        answer = failureText(e, "swap");
      }
      post([this, ticket, answer = std::move(answer)]() mutable {
        if (!run_ || run_->ticket != ticket) return;
        run_->relay = std::move(answer);
        --run_->pending;
        arrive(ticket);
      });
    });
  }
  emit changed();
  // Covers the case where no request was sent: the count is 0 and the race ends at once with the
  // stored sentence. Otherwise this returns, and the last answer finishes the race.
  arrive(ticket);
}

void SwapSheetState::arrive(std::uint64_t ticket) {
  // Waits for both services, so the best route is chosen once and doesn't flip while the second
  // answer is on its way.
  if (!run_ || run_->ticket != ticket || run_->pending > 0) return;
  Run& run = *run_;
  if (auto* quote = std::get_if<wallet::IntentsQuote>(&run.intents)) {
    intents_ = std::move(*quote);
  } else {
    // The variant holds either a quote or a sentence, so this read can't fail after the test
    // above.
    intentsError_ = std::get<std::string>(run.intents);
  }
  if (run.relay) {
    if (auto* quote = std::get_if<Relay::Quote>(&*run.relay)) {
      relay_ = std::move(*quote);
      relayAsk_ = run.ask;
      // The age that RelayReview::stale measures is counted from here.
      relayAsk_->at = now_();
    } else {
      relayError_ = std::get<std::string>(*run.relay);
    }
  }
  quoting_ = false;
  // The run stays in place with inFlight lowered, so a later cancelRace leaves quoting_ alone.
  run.inFlight = false;
  emit changed();
}

// The token list, once per sheet.

void SwapSheetState::loadTokens() {
  if (tokensAsked_ || !clients_) return;
  tokensAsked_ = true;
  // A stop source can't be reset once stopped, so a load begins with a new one.
  tokenStop_ = std::stop_source();
  const auto routes = clients_->routes();
  std::stop_source stop = tokenStop_;
  tasks_.spawn([this, routes, stop](std::stop_token group) mutable {
    std::stop_callback link(group, [stop]() mutable { stop.request_stop(); });
    try {
      auto list = routes->tokens(stop.get_token());
      post([this, stop, list = std::move(list)]() mutable {
        // Tested on the main thread, so a list that arrives after the sheet was dismissed isn't
        // applied.
        if (!stop.stop_requested()) tokensArrived(std::move(list));
      });
    } catch (const std::exception& e) {
      // An exception with an empty message gets the general sentence, since there is nothing to
      // word it from.
      std::string text = *e.what() ? failureText(e, "swap") : std::string(tokensFailed);
      post([this, stop, text = std::move(text)]() mutable {
        if (!stop.stop_requested()) tokenListFailed(std::move(text));
      });
    }
  });
}

void SwapSheetState::tokensArrived(std::vector<wallet::IntentsToken> list) {
  // The chosen symbol is looked at again when the list's size changed, which is also what the
  // quote key notices.
  const bool counted = list.size() != tokens_.size();
  tokens_ = std::move(list);
  if (counted) {
    const auto symbols = toSymbols();
    if (!contains(symbols, toSym_) && !symbols.empty()) toSym_ = symbols.front();
  }
  // Going from 0 tokens to some changes the key, so an amount typed before the list came is quoted
  // now.
  inputsChanged();
}

void SwapSheetState::tokenListFailed(std::string text) {
  // Kept in the VESK Intents error, from where note() can show it.
  intentsError_ = std::move(text);
  emit changed();
}

// Property adapters.

QString SwapSheetState::fromTrailing() const {
  if (preview_) return "Preview";
  const auto h = held();
  return QString::fromStdString((h ? MoneyFmt::amount(h->amount) : std::string("0")) + " available");
}

QStringList SwapSheetState::fromSymbolList() const {
  QStringList out;
  for (const auto& s : fromSymbols(fromChain_)) out << QString::fromStdString(s);
  return out;
}

QStringList SwapSheetState::toSymbolList() const {
  QStringList out;
  for (const auto& s : toSymbols()) out << QString::fromStdString(s);
  return out;
}

QVariantList SwapSheetState::chainOptions() const {
  QVariantList out;
  // Same order as chains(), so the row picked in the view can go straight to setFromChainIndex.
  for (const auto& chain : chains()) {
    out << QVariantMap{{"title", QString::fromStdString(chain.name)},
                       {"logo", QString::fromStdString(chain.logo)}};
  }
  return out;
}

QVariantList SwapSheetState::placeOptions() const {
  QVariantList out;
  for (const auto& place : places()) {
    out << QVariantMap{{"title", QString::fromStdString(place.name())},
                       {"logo", QString::fromStdString(place.logo())}};
  }
  return out;
}

QVariantList SwapSheetState::chips() const {
  QVariantList out;
  const auto h = held();
  // Guards the reads of h below and keeps the chips unlit for an empty holding.
  const bool some = h && h->amount > 0;
  for (const auto& [title, share] : kShares) {
    // Lit by comparing texts, so typing the same amount by hand lights the chip as a tap does.
    out << QVariantMap{{"label", title}, {"on", some && amount_ == fractionText(h, share)}};
  }
  out << QVariantMap{{"label", kMax}, {"on", some && amount_ == h->exact}};
  return out;
}

QString SwapSheetState::bestText() const {
  const auto route = best();
  if (!route) return {};
  // Empty text means no route. The same words are sent with reviewAsked.
  return *route == Route::relay ? "relay" : "intents";
}

QVariantList SwapSheetState::routeRows() const {
  QVariantList out;
  const auto route = best();
  if (!route) return out;
  for (const auto& row : routeLines(*route)) {
    out << QVariantMap{{"label", QString::fromStdString(row.label)},
                       {"value", QString::fromStdString(row.value)}};
  }
  return out;
}

}  // namespace brisel::app
