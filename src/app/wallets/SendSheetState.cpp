/*
 * Holds the state of the send form and decides what it shows and when a send may be reviewed.
 * start() fills the fields from a prefill, the caller's choice or the largest holding; the setters
 * then change one field each and emit changed(), and the derived values are worked out afresh from
 * the fields and the wallets model on each call. review() freezes the form, has the model prepare
 * the send and passes the resulting card to the approval host. Answers that arrive later check
 * `life_` before touching the object. setWallets() has to come before start(), which does nothing
 * without a model.
 */
#include "app/wallets/SendSheetState.h"

#include "app/kit/FailureText.h"
#include "app/wallets/ErrorSentence.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/AddressText.h"
#include "app/kit/AmountInput.h"
#include "app/kit/ApprovalHost.h"
#include "app/kit/MoneyFmt.h"
#include "app/kit/TradeAmount.h"
#include "app/shell/ToastCenter.h"
#include "app/wallets/ChainRules.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/WalletsPageModel.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "platform/Utf8.h"
#include "wallet/WalletError.h"
#include "wallet/evm/ENS.h"
#include "wallet/evm/EVMAddress.h"

#include <algorithm>
#include <utility>

namespace brisel::app {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string trimAll(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Strips spaces only, unlike trimAll(); used for labels, where save() and canSave() must agree on
// what counts as empty.
std::string trimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

bool listed(const std::vector<std::string>& tokens, const std::string& symbol) {
  return std::find(tokens.begin(), tokens.end(), symbol) != tokens.end();
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "0x" and 40 hex digits: the shape of an EVM address, whatever its letter case says.
bool evmShaped(std::string_view text) {
  // The size and prefix tests come first, so stepping two characters in stays within the text. A
  // capital "0X" does not match.
  return text.size() == 42 && text.starts_with("0x") && std::all_of(text.begin() + 2, text.end(), isHexDigit);
}

std::optional<wallet::ChainKind> kindFromText(const QString& text) {
  return wallet::chainKindFromRawValue(text.toStdString());
}

}  // namespace

SendSheetState::SendSheetState(QObject* parent) : QObject(parent) {}

SendSheetState::~SendSheetState() = default;

// Follows another wallets model, or none. The old connections are cut first, so a model that was
// replaced can no longer move this form's network or asset.
void SendSheetState::setWallets(WalletsViewModel* vm) {
  if (vm_ == vm) return;
  for (auto& watch : watches_) disconnect(watch);
  watches_.clear();
  vm_ = vm;
  if (vm) {
    const auto relay = [this] { emit changed(); };
    watches_.push_back(connect(vm, &WalletsViewModel::walletsChanged, this, relay));
    watches_.push_back(connect(vm, &WalletsViewModel::whitelistChanged, this, relay));
    watches_.push_back(connect(vm, &WalletsViewModel::whitelistOnlyChanged, this, relay));
    watches_.push_back(connect(vm, &WalletsViewModel::loadedChanged, this, relay));
    // The pick is updated before the signal, so listeners reading the form on changed() see the
    // new network and asset.
    watches_.push_back(connect(vm, &WalletsViewModel::holdingsChanged, this, [this] {
      holdingsMaybeChanged();
      emit changed();
    }));
    // Holdings already present are the baseline; only a later difference in their number counts as
    // an arrival.
    lastHoldings_ = holdingCount();
  }
  emit changed();
}

ApprovalHost* SendSheetState::host() const { return host_; }
ToastCenter* SendSheetState::toastCenter() const { return toastCenter_; }

void SendSheetState::setHost(ApprovalHost* host) {
  if (host_ == host) return;
  host_ = host;
  emit changed();
}

void SendSheetState::setToasts(ToastCenter* toasts) {
  if (toastCenter_ == toasts) return;
  toastCenter_ = toasts;
  // Messages go through `sink_`, while toastCenter() returns the other pointer, so the two are set
  // together.
  sink_ = toasts;
  emit changed();
}

void SendSheetState::toast(const std::string& text, std::optional<Toasts::Kind> kind) {
  // Without a sink the message is dropped.
  if (sink_) sink_->show(text, kind);
}

// Resets the whole form for a new opening. The network comes from the first source that has one:
// the holding that can pay a prefilled payment, a network whose balance failed to read, the
// prefill's own network, `chain`, the largest holding, then the default. The asset follows a
// similar order and must be listed on the chosen network.
void SendSheetState::start(const std::optional<std::string>& from, const std::optional<wallet::Chain>& chain,
                           const std::optional<std::string>& token) {
  if (!vm_) return;
  const auto& all = vm_->wallets();
  std::optional<WalletAccount> w = vm_->wallet(from);
  // An unknown or absent wallet falls back to the first one; with no wallets at all the sender's
  // id ends up empty.
  if (!w && !all.empty()) w = all.front();

  // A prefilled send is taken only while it is fresh, and never twice.
  std::optional<WalletsViewModel::SendPrefill> prefill = std::exchange(vm_->sendPrefill, std::nullopt);
  // A stale prefill is dropped here, but the exchange above has already taken it from the model,
  // so it cannot come back at the next opening.
  if (prefill && !(vm_->now().secondsSince(prefill->made) < prefillWindow)) prefill.reset();
  // Cleared when there is no prefill, so an ordinary send does not report to, or settle, the
  // payment of an earlier opening.
  onSent_ = prefill ? prefill->onSent : OnSent{};
  pays_ = prefill ? prefill->pays : std::nullopt;
  paysIf_ = prefill ? prefill->paysIf : nullptr;

  // A payment starts where its token is held, so the sheet never opens on a wallet or network that
  // cannot pay it while another can.
  std::optional<Holding> paying;
  // Where no holding that was read pays it in full, a network whose balance couldn't be read may:
  // that one is picked, and the sheet says its balance is unknown, rather than one known to fall short.
  std::optional<wallet::Chain> unread;
  if (prefill && prefill->token && !prefill->chains.empty()) {
    // The starting wallet goes first, so the payment moves to another wallet only when that one
    // can't cover it on one of the allowed networks.
    std::vector<std::string> order;
    if (w) order.push_back(w->id());
    for (const auto& account : all)
      if (!w || account.id() != w->id()) order.push_back(account.id());
    const std::string plain = AmountInput::plain(prefill->amount);
    paying = payingHolding(vm_->holdings(), order, prefill->chains, *prefill->token, plain);
    // payingHolding() can return a holding that falls short, so "found" is not enough and the
    // amount is compared again. An amount that does not parse counts as 0 here.
    if (w && (!paying || exceedsHolding(plain, TradeAmount::value(plain).value_or(0), paying))) {
      for (const auto& candidate : prefill->chains) {
        // A balance that is merely not known yet does not qualify: its read must also have failed.
        if (!vm_->balanceKnown(w->id(), candidate.id) && vm_->balanceFailed(w->id(), candidate.id)) {
          unread = candidate;
          paying.reset();
          break;
        }
      }
    }
    if (paying) {
      // The sender changes together with the network; keeping the old wallet would pair it with a
      // network where it may hold nothing.
      if (auto holder = vm_->wallet(paying->walletID)) w = std::move(holder);
    }
  }

  std::optional<Holding> big;
  bool computed = false;
  // The largest holding is looked up only when the caller asked for nothing particular.
  if (!prefill && !chain && !token) {
    big = biggest(*vm_, w ? std::optional(w->id()) : std::nullopt);
    computed = true;
  }
  // Armed only when that lookup found nothing, so holdings that arrive later can still make the
  // choice in holdingsMaybeChanged().
  autoPick_ = computed && !big;

  if (paying) {
    chain_ = paying->chain;
  } else if (unread) {
    chain_ = *unread;
  } else if (prefill && prefill->chain) {
    chain_ = *prefill->chain;
  } else if (chain) {
    chain_ = *chain;
  } else if (big) {
    chain_ = big->chain;
  } else {
    chain_ = wallet::Chain::defaultSend();
  }
  fromID_ = w ? w->id() : std::string();

  std::optional<std::string> candidate;
  if (prefill && prefill->token) {
    candidate = prefill->token;
  } else if (token) {
    candidate = token;
  } else if (big) {
    candidate = big->symbol;
  }
  const auto tokens = vm_->tokens(chain_);
  // A symbol the network does not list is replaced by the native coin, so the form opens with an
  // asset it can offer.
  token_ = candidate && listed(tokens, *candidate) ? *candidate : chain_.nativeSymbol;

  address_ = prefill ? prefill->address : std::string();
  amount_ = prefill ? prefill->amount : std::string();
  // An amount meant for an asset this network does not have is not kept for another.
  if (prefill && prefill->token && !listed(tokens, *prefill->token)) amount_.clear();

  adding_ = false;
  error_.reset();
  busy_ = false;
  newLabel_.clear();
  newKind_ = wallet::ChainKind::evm;
  newAddress_.clear();
  // Counted after `fromID_` is set, because the count is for that wallet.
  lastHoldings_ = holdingCount();
  emit changed();
}

// Opens the form from the page's current sheet. An object of another type, or null, starts it with
// no wishes; a page without a sheet passes on only its current wallet.
void SendSheetState::startFrom(QObject* object) {
  auto* page = qobject_cast<WalletsPageModel*>(object);
  if (!page) return start(std::nullopt, std::nullopt, std::nullopt);
  const auto& sheet = page->sheet();
  if (!sheet) return start(page->currentWallet(), std::nullopt, std::nullopt);
  const std::string from = sheet->startingWallet(page->currentWallet());
  start(from.empty() ? std::nullopt : std::optional(from), sheet->chain, sheet->token);
}

// The holding worth most in dollars, among those above zero, on a main network and in an asset the
// form lists; `wallet` narrows it to one wallet.
std::optional<Holding> SendSheetState::biggest(const WalletsViewModel& vm,
                                               const std::optional<std::string>& wallet) {
  std::optional<Holding> best;
  double bestUSD = 0;
  for (const auto& h : vm.holdings(wallet, std::nullopt)) {
    if (!(h.amount > 0) || h.chain.isTestnet || !listed(vm.tokens(h.chain), h.symbol)) continue;
    const double usd = h.amount * h.price.value_or(0);
    // Without a price a holding counts as 0 dollars, so 0.5 at $3000 (1500) beats 1000 at $1, and
    // both beat any unpriced amount. Equal values are settled by amount, which still gives a
    // choice when no price is loaded.
    if (!best || usd > bestUSD || (usd == bestUSD && h.amount > best->amount)) {
      best = h;
      bestUSD = usd;
    }
  }
  return best;
}

// ---- fields ----

void SendSheetState::setFromID(std::string id) {
  if (fromID_ == id) return;
  fromID_ = std::move(id);
  // Needs the new id in place, as it counts that wallet's holdings. It may emit changed() itself,
  // so one switch of wallet can signal twice.
  holdingsMaybeChanged();
  emit changed();
}

// Keeps the asset if the new network lists it and otherwise takes its native coin. The last error
// belonged to the old network and is cleared. From here on, arriving balances no longer choose for
// the user.
void SendSheetState::setChain(const wallet::Chain& chain) {
  if (chain_ == chain) return;
  chain_ = chain;
  if (vm_ && !listed(vm_->tokens(chain_), token_)) token_ = chain_.nativeSymbol;
  error_.reset();
  autoPick_ = false;
  emit changed();
}

void SendSheetState::setToken(std::string token) {
  if (token_ == token) return;
  token_ = std::move(token);
  emit changed();
}

void SendSheetState::setAddress(std::string address) {
  if (address_ == address) return;
  address_ = std::move(address);
  emit changed();
}

void SendSheetState::setAmount(std::string amount) {
  if (amount_ == amount) return;
  amount_ = std::move(amount);
  emit changed();
}

void SendSheetState::setNewKind(wallet::ChainKind kind) {
  if (newKind_ == kind) return;
  newKind_ = kind;
  emit changed();
}

void SendSheetState::setNewLabel(std::string label) {
  // Bounded before the comparison, so the stored label and the compared one are in the same form.
  label = core::names::bounded(label);
  if (newLabel_ == label) return;
  newLabel_ = std::move(label);
  emit changed();
}

void SendSheetState::setNewAddress(std::string address) {
  if (newAddress_ == address) return;
  newAddress_ = std::move(address);
  emit changed();
}

void SendSheetState::setError(std::optional<std::string> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  emit changed();
}

void SendSheetState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit changed();
}

std::size_t SendSheetState::holdingCount() const {
  // Counted over all networks, since the automatic pick may land on any of them.
  return vm_ ? vm_->holdings(fromID_, std::nullopt).size() : 0;
}

// Balances that arrive (or another wallet) may choose the network and asset, once, while nothing
// was typed and the user has not picked a network.
void SendSheetState::holdingsMaybeChanged() {
  const std::size_t count = holdingCount();
  // Only the number of holdings is compared; new prices or amounts for the same holdings change
  // nothing here.
  if (count == lastHoldings_) return;
  // Recorded before the checks below, so an arrival that is passed over because an amount was
  // typed is not looked at again later.
  lastHoldings_ = count;
  if (!vm_ || !autoPick_ || !amount_.empty()) return;
  const auto big = biggest(*vm_, fromID_);
  if (!big) return;
  // Cleared at the first successful pick, so further arrivals do not move the form under the user.
  autoPick_ = false;
  token_ = big->symbol;
  // Assigned directly rather than through setChain(), which keeps this to one signal for network
  // and asset together.
  if (!(chain_ == big->chain)) {
    chain_ = big->chain;
    if (!listed(vm_->tokens(chain_), token_)) token_ = chain_.nativeSymbol;
    error_.reset();
  }
  emit changed();
}

// ---- derived ----

std::optional<WalletAccount> SendSheetState::wallet() const {
  if (!vm_) return std::nullopt;
  return vm_->wallet(fromID_);
}

bool SendSheetState::heldKnown() const { return vm_ && vm_->balanceKnown(fromID_, chain_.id); }

// None means either nothing held or nothing read yet; heldKnown() tells the two apart.
std::optional<Holding> SendSheetState::held() const {
  if (!vm_) return std::nullopt;
  for (const auto& h : vm_->holdings())
    if (h.walletID == fromID_ && h.chain.id == chain_.id && h.symbol == token_) return h;
  return std::nullopt;
}

// Text that does not parse is 0, which canReview() refuses.
double SendSheetState::value() const { return TradeAmount::value(amount_).value_or(0); }

// True only when the text is recognised as an address of another family. Text the network accepts,
// or text of no known family, is not a mismatch.
bool SendSheetState::kindMismatch() const {
  if (accepts(chain_, address_)) return false;
  const auto typed = kind(address_);
  return typed && *typed != chain_.kind;
}

// Goes by the family the address was saved under, even if the text itself would be accepted on the
// current network.
bool SendSheetState::wrongNet() const {
  if (!vm_) return false;
  const auto saved = vm_->saved(address_);
  return saved && saved->kind != chain_.kind;
}

bool SendSheetState::blocked() const {
  // With Whitelist only on, the user's own wallets pass without being saved.
  if (!vm_ || !vm_->whitelistOnly() || vm_->ownWallet(address_)) return false;
  const auto saved = vm_->saved(address_);
  // Being saved is not enough: the address must also be past its hold.
  return !saved || saved->hold(vm_->now());
}

// Gates the review. It wants an existing sender, an accepted and unblocked address, no more
// fraction digits than the asset has, and an amount above zero that the holding covers. While a
// review is being prepared it is false, so a second one can't start.
bool SendSheetState::canReview() const {
  if (!vm_ || busy_ || !wallet()) return false;
  if (!accepts(chain_, address_) || blocked() || wrongNet()) return false;
  if (extraDecimals()) return false;
  const double v = value();
  // held() is none for an unread balance, and any amount above zero then counts as too much, so
  // the review waits for the balance.
  return v > 0 && !exceedsHolding(AmountInput::plain(amount_), v, held());
}

std::optional<int> SendSheetState::decimals() const {
  if (token_ == chain_.nativeSymbol) return chain_.nativeDecimals;
  for (const auto& t : chain_.tokens())
    if (t.symbol == token_) return t.decimals;
  return std::nullopt;
}

std::optional<std::string> SendSheetState::extraDecimals() const {
  return extraDecimalsText(token_, decimals(), AmountInput::plain(amount_));
}

// Describes the typed address by the first case that fits, so the order matters: a saved entry, a
// malformed 0x address, another family, an accepted address, and last plain invalid text.
std::optional<SendSheetState::Status> SendSheetState::status() const {
  if (address_.empty() || !vm_) return std::nullopt;
  if (const auto saved = vm_->saved(address_)) {
    // The wrong family is reported before the hold, since waiting would not make the address fit
    // this network.
    if (saved->kind != chain_.kind)
      return Status{"exclamationmark.triangle.fill",
                    core::names::inSentence(saved->label) + " is saved as a " + familyTitle(saved->kind) +
                        " address, not " + chain_.name,
                    "red"};
    if (!saved->hold(vm_->now()))
      return Status{"checkmark.shield.fill", "Saved: " + core::names::inSentence(saved->label), "green"};
    return Status{"clock", "Unlocks 24 hours after it was saved", "amber"};
  }
  // "0x12" gets the length message; 42 characters of the right shape that still do not parse get
  // the checksum message.
  if (address_.starts_with("0x") && !wallet::EVMAddress::parse(trimAll(address_))) {
    // Mixed capitals that aren't the address's checksum: a letter was changed on the way here.
    if (evmShaped(trimAll(address_)))
      return Status{"exclamationmark.circle", std::string(checksumText), "red"};
    return Status{"exclamationmark.circle", "Not a complete EVM address: 42 characters starting with 0x",
                  "red"};
  }
  if (kindMismatch()) {
    // Can be dereferenced because kindMismatch() is true only when a family was recognised.
    const auto typed = *kind(address_);
    const std::string word = familyWord(typed);
    return Status{"exclamationmark.triangle.fill",
                  "That is " + std::string(typed == wallet::ChainKind::evm ? "an" : "a") + " " + word +
                      " address. Pick a " + word + " network or paste " +
                      (chain_.kind == wallet::ChainKind::evm ? "an" : "a") + " " + familyWord(chain_.kind) +
                      " address.",
                  "red"};
  }
  if (accepts(chain_, address_)) {
    // Comes before the Whitelist only message because blocked() lets own wallets through.
    if (const auto own = vm_->ownWallet(address_))
      return Status{"person.crop.circle.badge.checkmark",
                    "Your own wallet: " + core::names::inSentence(own->record.name), "green"};
    if (vm_->whitelistOnly())
      return Status{"lock.fill", "Not saved. Add it first, or turn off Whitelist only.", "red"};
    if (wallet::ENS::looksLikeName(address_))
      return Status{"info.circle", "ENS name: resolved on Ethereum at Review.", "muted"};
    return Status{"info.circle", "New address. Double-check before sending.", "muted"};
  }
  return Status{"exclamationmark.circle", "Not a valid " + chain_.name + " address", "red"};
}

// Picks the one line shown for the amount, most decisive first: a locked network, too many
// decimals, a shortfall, then the last error. An error from an earlier review is therefore hidden
// while the amount itself is at fault.
SendSheetState::Line SendSheetState::line() const {
  if (sendLocked(chain_)) return {"locked", kLockedNoteText};
  if (auto extra = extraDecimals()) return {"error", std::move(*extra)};
  const double v = value();
  const auto h = held();
  if (v > 0 && exceedsHolding(AmountInput::plain(amount_), v, h)) {
    // A balance no read reached is unknown, not 0: the line says why it can't be checked.
    if (auto unread = vm_ ? vm_->unreadBalance(fromID_, chain_, token_) : std::nullopt)
      return {"shortfall", std::move(*unread)};
    // A shortfall is stated as fact only once the wallets are loaded and this balance was read;
    // before that the line says the balances are still loading.
    if (vm_ && vm_->loaded() && heldKnown()) {
      const auto w = wallet();
      // Uses the exact text of the balance, so the user sees the figure the amount was compared
      // with and not a rounded one.
      return {"shortfall", "Only " + (h ? h->exact : std::string("0")) + " " + token_ + " in " +
                               (w ? core::names::inSentence(w->record.name) : std::string("this wallet")) +
                               " on " + chain_.name + "."};
    }
    return {"shortfall", "Balances are still loading."};
  }
  if (error_) return {"error", *error_};
  return {};
}

// Saved addresses of the current network's family, in the model's order. The row numbers taken by
// pick() and removeSaved() index this list, as do the rows of savedRows(), so all of them must go
// on using the same filter.
std::vector<SavedAddress> SendSheetState::visibleSaved() const {
  std::vector<SavedAddress> out;
  if (!vm_) return out;
  for (const auto& entry : vm_->whitelist())
    if (entry.kind == chain_.kind) out.push_back(entry);
  return out;
}

std::string SendSheetState::addErrorLine() const {
  // An empty field is not an error yet; canSave() still refuses it.
  if (newAddress_.empty() || EVMOrSolana::valid(newAddress_, newKind_)) return {};
  const auto k = kind(newAddress_);
  // Unrecognised text is called invalid for the chosen family. A Solana address typed while EVM is
  // chosen is named as a Solana one instead, which points to the family menu.
  if (!k || *k == newKind_) return "Not a valid " + familyWord(newKind_) + " address";
  return "This looks like a " + familyWord(*k) + " address";
}

// ---- operations ----

void SendSheetState::paste(const QString& pasteboard) {
  const std::string text = trimAll(pasteboard.toStdString());
  // The limit counts decoded characters, not bytes. Empty or overlong text leaves the typed
  // address as it was.
  if (text.empty() || platform::utf8::decode(text).size() > pasteLimit) return toast(nothingToPaste, Toasts::Kind::error);
  setAddress(text);
}

void SendSheetState::pick(const SavedAddress& saved) {
  // A held address is refused only where Whitelist only refuses it when typed; otherwise it is
  // picked like any other, and its review says it is on hold.
  if (vm_ && vm_->whitelistOnly() && saved.hold(vm_->now())) return toast(holdToast, Toasts::Kind::error);
  setAddress(saved.address);
  // A saved EVM address keeps whichever EVM network is chosen; only another family moves the form.
  if (saved.kind == chain_.kind) return;
  switch (saved.kind) {
    case wallet::ChainKind::vesk:
      return setChain(wallet::Chain::vesk());
    case wallet::ChainKind::solana:
      // A main network's saved Solana address goes to Solana; the devnet only from a test network.
      return setChain(chain_.isTestnet ? wallet::Chain::solanaDevnet() : wallet::Chain::solana());
    case wallet::ChainKind::evm:
      // One EVM address serves many networks and the entry does not say which, so the default send
      // network is taken.
      return setChain(wallet::Chain::defaultSend());
  }
}

void SendSheetState::pick(int savedRow) {
  const auto rows = visibleSaved();
  if (savedRow < 0 || static_cast<std::size_t>(savedRow) >= rows.size()) return;
  // `rows` is a local copy, so the entry stays intact while pick() changes the network and with it
  // the visible list.
  pick(rows[static_cast<std::size_t>(savedRow)]);
}

void SendSheetState::tapChip(const QString& label) {
  // A share of a balance nobody read would be a guess.
  if (!heldKnown()) return;
  const auto h = held();
  if (label == "25%") return setAmount(fractionText(h, 0.25));
  if (label == "50%") return setAmount(fractionText(h, 0.5));
  // Max fills in the exact text. fractionText() cuts to 8 fraction digits, which would leave a
  // remainder of an 18-decimal coin behind. A label other than these three does nothing.
  if (label == "Max") return setAmount(h ? h->exact : std::string("0"));
}

// Prepares the send and asks for approval. The work finishes in a callback, which may find the
// form edited or gone, so it uses the values captured here for the address, amount and asset.
void SendSheetState::review() {
  if (!vm_ || !canReview()) return;
  // Makes canReview() false until the answer arrives.
  setBusy(true);
  setError(std::nullopt);
  // The form as it is now; later edits do not reach this review.
  const std::string from = fromID_, to = address_, symbol = token_;
  const wallet::Chain chain = chain_;
  const std::string amountText = AmountInput::plain(amount_);
  // Only a weak reference is captured: once this object is destroyed it expires, and the callback
  // returns before using `this`.
  std::weak_ptr<int> life = life_;
  vm_->prepareSend(
      from, chain, to, amountText, symbol,
      [this, life, to, amountText, symbol](WalletsViewModel::Outcome<wallet::PreparedSend>& outcome) {
        if (life.expired()) return;
        // Cleared before the outcome is looked at, so a failed preparation leaves the form usable
        // again.
        setBusy(false);
        if (outcome.error) return setError(errorSentence(outcome.error));
        // Copied so that the approval callback below needs nothing from this object.
        const OnSent onSent = onSent_;
        // The payment it pays goes with the send only while the form is still exactly that payment.
        if (pays_ && paysIf_ && paysIf_(to, amountText, symbol)) outcome.value->pays = pays_;
        std::optional<core::Approval> card;
        try {
          // Building the card can throw; the catch turns that into the form's error line and no
          // approval is asked for.
          card = vm_ ? std::optional(vm_->approval(*outcome.value)) : std::nullopt;
        } catch (...) {
          return setError(errorSentence(std::current_exception()));
        }
        if (!card || !host_) return;
        // However the address was entered, a saved one still on hold says so in the review itself.
        if (const auto saved = vm_->saved(to); saved && saved->hold(vm_->now()))
          card->warnings.push_back(holdLine(core::names::inSentence(saved->label)));
        // Captures copies and not `this`, so it can still report the send after the form has
        // closed.
        host_->ask(std::move(*card), [onSent, to, amountText, symbol] {
          if (onSent) onSent(to, amountText, symbol);
        });
      });
}

void SendSheetState::openAdd() {
  // Starts with the family of the chosen network, the one whose saved addresses are listed.
  newKind_ = chain_.kind;
  adding_ = true;
  emit changed();
}

void SendSheetState::back() {
  if (!adding_) return;
  // The typed label and address are kept, so opening the form again shows them; save() and start()
  // clear them.
  adding_ = false;
  emit changed();
}

// Stores the new address and closes the add form. The fields are cleared only after addAddress()
// has returned without throwing.
void SendSheetState::save() {
  if (!vm_ || !canSave()) return;
  const std::string label = trimSpaces(newLabel_);
  // Line breaks go too: a saved address must match the address it was checked as.
  const std::string address = trimAll(newAddress_);
  try {
    vm_->addAddress(label, address, newKind_);
  } catch (const std::exception& e) {
    // Not saved: the form stays, and says why.
    return toast(failureText(e, "wallet"), Toasts::Kind::error);
  }
  toast(core::names::inSentence(label) + " saved. Usable in 24 hours.");
  newLabel_.clear();
  newAddress_.clear();
  adding_ = false;
  emit changed();
}

void SendSheetState::removeSaved(int savedRow) {
  // The row is resolved before the removal, against the list as it stands now; a row out of range
  // is ignored.
  const auto rows = visibleSaved();
  if (!vm_ || savedRow < 0 || static_cast<std::size_t>(savedRow) >= rows.size()) return;
  vm_->removeAddress(rows[static_cast<std::size_t>(savedRow)]);
}

// Turning the guard on takes effect at once. Turning it off waits for the owner check, and further
// requests are ignored until that check is answered.
void SendSheetState::requestWhitelistOnly(bool on) {
  if (!vm_ || checkingOwner_) return;
  if (on) return vm_->setWhitelistOnly(true);
  if (!vm_->whitelistOnly()) return;
  // Turning the guard off is the owner's decision: the wallet password first.
  checkingOwner_ = true;
  emit changed();
  std::weak_ptr<int> life = life_;
  vm_->checkOwner(ownerReason, [this, life](wallet::OwnerCheck check) {
    if (!life.expired()) ownerAnswered(check);
  });
}

// Each answer ends the check, but only `passed` turns the guard off. A cancelled check is silent,
// as the user has just chosen it.
void SendSheetState::ownerAnswered(wallet::OwnerCheck check) {
  checkingOwner_ = false;
  switch (check) {
    case wallet::OwnerCheck::passed:
      if (vm_) vm_->setWhitelistOnly(false);
      break;
    case wallet::OwnerCheck::refused:
      toast(ownerRefused, Toasts::Kind::error);
      break;
    case wallet::OwnerCheck::notEvaluable:
      toast(ownerUnavailable, Toasts::Kind::error);
      break;
    case wallet::OwnerCheck::cancelled:
      break;
  }
  // Sent even when the guard stays on, so a switch the user already moved can read the real value
  // again.
  emit changed();
}

// ---- property adapters ----

int SendSheetState::chainIndex() const {
  const auto& chains = sendPickerChains();
  for (std::size_t i = 0; i < chains.size(); ++i)
    if (chains[i] == chain_) return static_cast<int>(i);
  // The current network is not in the menu, so no row is marked.
  return -1;
}

void SendSheetState::setChainIndex(int index) {
  // The same list as in chainOptions() and chainIndex(), so a menu row and an index mean the same
  // network.
  const auto& chains = sendPickerChains();
  if (index < 0 || static_cast<std::size_t>(index) >= chains.size()) return;
  setChain(chains[static_cast<std::size_t>(index)]);
}

// data() carries no length, so the raw values have to be zero-terminated text.
QString SendSheetState::newKindText() const { return QString::fromUtf8(wallet::rawValue(newKind_).data()); }

void SendSheetState::setNewKindText(const QString& kind) {
  // Text that names no family leaves the choice unchanged.
  if (const auto k = kindFromText(kind)) setNewKind(*k);
}

QVariantList SendSheetState::walletOptions() const {
  QVariantList out;
  if (!vm_) return out;
  for (const auto& w : vm_->wallets())
    out.append(QVariantMap{{"id", q(w.id())}, {"title", q(w.record.name)}, {"symbol", "key.horizontal"}});
  return out;
}

QString SendSheetState::fromTitle() const {
  const auto w = wallet();
  // A wallet that can't be found is shown by its raw id.
  return w ? q(w->record.name) : q(fromID_);
}

QVariantList SendSheetState::chainOptions() const {
  QVariantList out;
  for (const auto& chain : sendPickerChains())
    out.append(QVariantMap{{"title", q(sendChainTitle(chain))}, {"logo", q(chain.logo)}});
  return out;
}

QStringList SendSheetState::tokenOptions() const {
  QStringList out;
  if (!vm_) return out;
  for (const auto& symbol : vm_->tokens(chain_)) out << q(symbol);
  return out;
}

QString SendSheetState::addressPlaceholder() const {
  switch (chain_.kind) {
    case wallet::ChainKind::evm:
      return QStringLiteral("0x… address or ENS name");
    case wallet::ChainKind::solana:
      return QStringLiteral("Solana address");
    case wallet::ChainKind::vesk:
      return QStringLiteral("alice.vesk or 64-character account");
  }
  return {};
}

QString SendSheetState::statusSymbol() const {
  const auto s = status();
  return s ? q(s->symbol) : QString();
}

QString SendSheetState::statusText() const {
  const auto s = status();
  return s ? q(s->text) : QString();
}

QString SendSheetState::statusTone() const {
  const auto s = status();
  return s ? q(s->tone) : QString();
}

QVariantList SendSheetState::savedRows() const {
  QVariantList out;
  if (!vm_) return out;
  // Read once, so all rows are judged at the same moment.
  const auto now = vm_->now();
  for (const auto& entry : visibleSaved()) {
    out.append(QVariantMap{{"label", q(entry.label)},
                           {"address", q(entry.address)},
                           {"subtitle", q(shortAddr(entry.address) + ", " + familyTitle(entry.kind))},
                           {"on", entry.address == address_},
                           {"hold", entry.hold(now)},
                           {"logo", q(familyLogo(entry.kind))}});
  }
  return out;
}

QString SendSheetState::savedEmptyText() const {
  return q("No saved " + familyWord(chain_.kind) + " addresses yet.");
}

bool SendSheetState::whitelistOnly() const { return vm_ && vm_->whitelistOnly(); }

QString SendSheetState::availableText() const {
  // Qualified because the member of the same name hides the free function.
  return q(brisel::app::availableText(held(), heldKnown()));
}

QVariantList SendSheetState::chips() const {
  const auto h = held();
  // With nothing held, all three shares come out as "0"; this keeps a typed "0" from lighting them
  // all.
  const bool any = h && h->amount > 0;
  // A chip is lit by comparing text with what tapChip() would fill in, so editing the amount by
  // hand puts it out.
  return {QVariantMap{{"label", "25%"}, {"on", any && amount_ == fractionText(h, 0.25)}},
          QVariantMap{{"label", "50%"}, {"on", any && amount_ == fractionText(h, 0.5)}},
          QVariantMap{{"label", "Max"}, {"on", any && amount_ == h->exact}}};
}

QString SendSheetState::addPlaceholder() const {
  switch (newKind_) {
    case wallet::ChainKind::evm:
      return QStringLiteral("0x…");
    case wallet::ChainKind::solana:
      return QStringLiteral("Solana address");
    case wallet::ChainKind::vesk:
      return QStringLiteral("alice.vesk");
  }
  return {};
}

bool SendSheetState::canSave() const {
  // save() tests this again itself, so it does not depend on the button being disabled.
  return !trimSpaces(newLabel_).empty() && EVMOrSolana::valid(newAddress_, newKind_);
}

}  // namespace brisel::app
