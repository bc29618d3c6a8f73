/*
 * Holds the form for a transfer between two wallets: source, destination, network, token and
 * amount. start() fills it with first values, the setters change a field and emit changed(), and
 * the texts, options and canReview() are worked out from the fields and the wallets model when
 * asked. review() passes the form to prepareSend(), whose callback stores an error or gives the
 * approval host a card to ask about. busy_ keeps canReview() false while that is under way.
 */
#include "app/wallets/TransferSheetState.h"

#include "app/wallets/ErrorSentence.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/AddressText.h"
#include "app/kit/AmountInput.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/WalletsPageModel.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <utility>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The wallet's address for a family: EVM address, Solana address or VESK account ("" without one).
std::string addressFor(const WalletAccount& w, wallet::ChainKind kind) {
  switch (kind) {
    case wallet::ChainKind::evm:
      return w.record.evmAddress;
    case wallet::ChainKind::solana:
      return w.record.solanaAddress;
    case wallet::ChainKind::vesk:
      return w.record.veskAccount.value_or("");
  }
  return {};
}

// Without a wallet the id serves as the title and the symbol stays empty.
QVariantMap option(const std::string& id, const std::optional<WalletAccount>& w) {
  return QVariantMap{
      {"id", q(id)}, {"title", q(w ? w->record.name : id)}, {"symbol", w ? "key.horizontal" : ""}};
}

}  // namespace

TransferSheetState::TransferSheetState(QObject* parent) : QObject(parent) {}
TransferSheetState::~TransferSheetState() = default;

void TransferSheetState::setWallets(WalletsViewModel* vm) {
  if (vm_ == vm) return;
  // The two watches are dropped before the model changes, so the old one can no longer trigger
  // changed().
  if (walletsWatch_) disconnect(walletsWatch_);
  if (holdingsWatch_) disconnect(holdingsWatch_);
  vm_ = vm;
  if (vm) {
    // Both model signals are passed straight on as changed(), because the texts and options are
    // read from the model each time and hold no copy to refresh.
    walletsWatch_ = connect(vm, &WalletsViewModel::walletsChanged, this, &TransferSheetState::changed);
    holdingsWatch_ = connect(vm, &WalletsViewModel::holdingsChanged, this, &TransferSheetState::changed);
  }
  emit changed();
}

ApprovalHost* TransferSheetState::host() const { return host_; }

void TransferSheetState::setHost(ApprovalHost* host) {
  if (host_ == host) return;
  host_ = host;
  emit changed();
}

std::optional<WalletAccount> TransferSheetState::find(const std::string& id) const {
  return vm_ ? vm_->wallet(id) : std::nullopt;
}

// Gives the first wallet in the model's order that is not the given one, or "" when there is no
// other.
std::string TransferSheetState::firstOther(const std::string& id) const {
  if (!vm_) return {};
  for (const auto& w : vm_->wallets())
    if (w.id() != id) return w.id();
  return {};
}

void TransferSheetState::start(const std::optional<std::string>& from) {
  if (!vm_) return;
  const auto& all = vm_->wallets();
  // A missing or unknown starting wallet falls back to the first in the list. With wallets A and
  // B, starting from B sets the destination to A; with no wallets both ids stay empty.
  std::optional<WalletAccount> w = vm_->wallet(from);
  if (!w && !all.empty()) w = all.front();
  fromID_ = w ? w->id() : std::string();
  toID_ = firstOther(fromID_);
  chain_ = wallet::Chain::defaultSend();
  // The token follows from the network, so the network has to be set first.
  token_ = chain_.nativeSymbol;
  amount_.clear();
  error_.reset();
  busy_ = false;
  emit changed();
}

void TransferSheetState::startFrom(QObject* object) {
  auto* page = qobject_cast<WalletsPageModel*>(object);
  std::optional<std::string> from;
  if (page) {
    // An open sheet settles the starting wallet, given the page's current one; without a sheet the
    // current wallet is taken directly.
    const std::string id = page->sheet() ? page->sheet()->startingWallet(page->currentWallet())
                                         : page->currentWallet().value_or("");
    // An empty id is left as no value, which lets start() choose the first wallet.
    if (!id.empty()) from = id;
  }
  start(from);
}

void TransferSheetState::setFromID(std::string id) {
  if (fromID_ == id) return;
  fromID_ = std::move(id);
  // Choosing the current destination as the source moves the destination on: from A to B, picking
  // B as source makes A the destination. With a single wallet there is no other, and the
  // destination stays.
  if (fromID_ == toID_) {
    if (const std::string other = firstOther(fromID_); !other.empty()) toID_ = other;
  }
  emit changed();
}

void TransferSheetState::setToID(std::string id) {
  if (toID_ == id) return;
  toID_ = std::move(id);
  emit changed();
}

void TransferSheetState::setChain(const wallet::Chain& chain) {
  if (chain_ == chain) return;
  chain_ = chain;
  // The last error stays: only the asset follows the network here.
  if (vm_) {
    // The tokens are those of the network just set. A token that exists there too is kept;
    // otherwise the choice goes back to the network's native one.
    const auto tokens = vm_->tokens(chain_);
    if (std::find(tokens.begin(), tokens.end(), token_) == tokens.end()) token_ = chain_.nativeSymbol;
  }
  emit changed();
}

void TransferSheetState::setToken(std::string token) {
  if (token_ == token) return;
  token_ = std::move(token);
  emit changed();
}

void TransferSheetState::setAmount(std::string amount) {
  if (amount_ == amount) return;
  amount_ = std::move(amount);
  emit changed();
}

// Wallet, network and symbol must all match. No value means only that the model lists no such
// holding; whether the balance was read at all is for balanceKnown() to say.
std::optional<Holding> TransferSheetState::held() const {
  if (!vm_) return std::nullopt;
  for (const auto& h : vm_->holdings())
    if (h.walletID == fromID_ && h.chain.id == chain_.id && h.symbol == token_) return h;
  return std::nullopt;
}

// Text that gives no number counts as 0, which canReview() refuses and lineText() does not
// complain about.
double TransferSheetState::value() const { return TradeAmount::value(amount_).value_or(0); }

bool TransferSheetState::enoughWallets() const { return vm_ && vm_->wallets().size() >= 2; }

bool TransferSheetState::canReview() const {
  if (!enoughWallets() || busy_) return false;
  const double v = value();
  const auto h = held();
  // A token without a holding cannot be reviewed, whatever the amount.
  return v > 0 && h && !exceedsHolding(AmountInput::plain(amount_), v, h);
}

// The result is "" when the wallet is not found, or when it has no VESK account and the network is
// of that family.
std::string TransferSheetState::destination() const {
  const auto to = find(toID_);
  return to ? addressFor(*to, chain_.kind) : std::string();
}

void TransferSheetState::tapChip(const QString& label) {
  // Until the balance is read, a missing holding would be written into the field as "0", so the
  // tap is ignored.
  if (!vm_ || !vm_->balanceKnown(fromID_, chain_.id)) return;
  const auto h = held();
  if (label == "25%") return setAmount(fractionText(h, 0.25));
  if (label == "50%") return setAmount(fractionText(h, 0.5));
  // Max takes the holding's exact text rather than a fraction worked out from it. Any other label
  // does nothing.
  if (label == "Max") return setAmount(h ? h->exact : std::string("0"));
}

void TransferSheetState::review() {
  // canReview() does not look at the destination, so it is checked here that the wallet still
  // exists.
  if (!vm_ || !canReview() || !find(toID_)) return;
  // Set and announced before the preparation starts, this makes a second call stop at canReview().
  busy_ = true;
  error_.reset();
  emit changed();
  // The fields are copied first, so the request describes the form as it stood at this moment.
  const std::string from = fromID_, to = destination(), symbol = token_;
  const wallet::Chain chain = chain_;
  const std::string amountText = AmountInput::plain(amount_);
  // The callback can come after this object is gone; the weak pointer lets it find out before it
  // touches any member.
  std::weak_ptr<int> life = life_;
  vm_->prepareSend(from, chain, to, amountText, symbol,
                   [this, life](WalletsViewModel::Outcome<wallet::PreparedSend>& outcome) {
                     if (life.expired()) return;
                     busy_ = false;
                     if (outcome.error) {
                       error_ = errorSentence(outcome.error);
                       emit changed();
                       return;
                     }
                     // The card stays empty when approval() throws or the model has been taken
                     // away meanwhile, and then nothing is asked.
                     std::optional<core::Approval> card;
                     try {
                       if (vm_) card = vm_->approval(*outcome.value);
                     } catch (...) {
                       error_ = errorSentence(std::current_exception());
                     }
                     // The end of the busy state and any error are announced before the host is
                     // asked.
                     emit changed();
                     if (card && host_) host_->ask(std::move(*card), {});
                   });
}

// Gives -1 when the current network is not among the picker's.
int TransferSheetState::chainIndex() const {
  const auto& chains = sendPickerChains();
  for (std::size_t i = 0; i < chains.size(); ++i)
    if (chains[i] == chain_) return static_cast<int>(i);
  return -1;
}

void TransferSheetState::setChainIndex(int index) {
  const auto& chains = sendPickerChains();
  // An index outside the list, such as the -1 from chainIndex(), leaves the network as it is.
  if (index < 0 || static_cast<std::size_t>(index) >= chains.size()) return;
  setChain(chains[static_cast<std::size_t>(index)]);
}

QVariantList TransferSheetState::fromOptions() const {
  QVariantList out;
  if (!vm_) return out;
  for (const auto& w : vm_->wallets()) out.append(option(w.id(), w));
  return out;
}

// The source is left out, so the picker does not offer a transfer from a wallet to itself.
QVariantList TransferSheetState::toOptions() const {
  QVariantList out;
  if (!vm_) return out;
  for (const auto& w : vm_->wallets())
    if (w.id() != fromID_) out.append(option(w.id(), w));
  return out;
}

QString TransferSheetState::fromTitle() const {
  const auto w = find(fromID_);
  return q(w ? w->record.name : fromID_);
}

QString TransferSheetState::toTitle() const {
  const auto w = find(toID_);
  return q(w ? w->record.name : toID_);
}

QVariantList TransferSheetState::chainOptions() const {
  QVariantList out;
  for (const auto& chain : sendPickerChains())
    out.append(QVariantMap{{"title", q(sendChainTitle(chain))}, {"logo", q(chain.logo)}});
  return out;
}

QStringList TransferSheetState::tokenOptions() const {
  QStringList out;
  if (!vm_) return out;
  for (const auto& symbol : vm_->tokens(chain_)) out << q(symbol);
  return out;
}

QString TransferSheetState::availableText() const {
  // The full name is needed because this method hides the free function of the same name.
  return q(brisel::app::availableText(held(), vm_ && vm_->balanceKnown(fromID_, chain_.id)));
}

QString TransferSheetState::lineText() const {
  // The order sets which text wins: the locked network's note, then an amount above the holding,
  // then the last error. A stored error therefore shows again once the amount fits.
  if (sendLocked(chain_)) return q(kLockedNoteText);
  const double v = value();
  const auto h = held();
  if (v > 0 && exceedsHolding(AmountInput::plain(amount_), v, h)) {
    // A balance no read reached is unknown, not 0.
    if (auto unread = vm_ ? vm_->unreadBalance(fromID_, chain_, token_) : std::nullopt) return q(*unread);
    // With 0.5 ETH held on Base and 2 typed, this reads "Only 0.5 ETH on Base."; without a holding
    // the figure is 0.
    return q("Only " + (h ? h->exact : std::string("0")) + " " + token_ + " on " + chain_.name + ".");
  }
  return q(error_.value_or(""));
}

QString TransferSheetState::arrival() const {
  const auto to = find(toID_);
  if (!to) return {};
  // The address is picked by the network's family, as in destination(), so the line names the same
  // address that review() sends to.
  return q("Arrives at " + core::names::inSentence(to->record.name) + ", " +
           shortAddr(addressFor(*to, chain_.kind)) + " on " + chain_.name + ".");
}

}  // namespace brisel::app
