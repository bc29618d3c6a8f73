/*
 * Turns a typed recipient, amount and token into the answers the transfer view binds to, and
 * passes a finished transfer on to the wallet. Nothing is cached but the payee chips: the hint,
 * the problems and canReview are worked out again from the three typed strings on each read, so a
 * setter only has to signal the change. Most answers go through address(), which prefers a saved
 * payee over the typed text. Control leaves through review(), which calls payViaWallet().
 */
#include "app/payments/PayTransferForm.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/RecordListModel.h"
#include "app/payments/PayViaWallet.h"
#include "app/stores/PayAmount.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/TextPattern.h"
#include "platform/Text.h"

#include <utility>
#include <vector>

namespace brisel::app {

namespace {

constexpr const char* kNewAddress = "New address, double-check it";
constexpr const char* kEnsName = "ENS name";
constexpr const char* kSolanaNew = "Solana address, new";
constexpr const char* kVeskNew = "VESK account, new";
constexpr const char* kNoRecipient = "Enter an address, an ENS name or a saved payee";
constexpr const char* kSavedPayee = "Saved payee, ";
constexpr const char* kWarn = "exclamationmark.triangle";

}  // namespace

PayTransferForm::PayTransferForm(QObject* parent)
    : QObject(parent),
      chips_(std::make_unique<RecordListModel>(std::vector<QByteArray>{"id", "name", "on"})) {}

PayTransferForm::~PayTransferForm() = default;

// The old store's connection is dropped first, so only the current store can rebuild the chips.
// update() runs for a null store too, which empties them.
void PayTransferForm::setPayments(PaymentsStore* payments) {
  if (payments_ == payments) return;
  QObject::disconnect(payeesWatch_);
  payments_ = payments;
  if (payments_)
    payeesWatch_ = connect(payments_, &PaymentsStore::payeesChanged, this, &PayTransferForm::update);
  emit sourcesChanged();
  update();
}

void PayTransferForm::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit sourcesChanged();
}

void PayTransferForm::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  wallets_ = wallets;
  emit sourcesChanged();
}

// Goes through update() rather than a bare changed(), since each chip's "on" flag compares the
// payee's name with the recipient.
void PayTransferForm::setTo(std::string to) {
  if (to_ == to) return;
  to_ = std::move(to);
  update();
}

void PayTransferForm::setAmount(std::string amount) {
  if (amount_ == amount) return;
  amount_ = std::move(amount);
  emit changed();
}

void PayTransferForm::setToken(std::string token) {
  if (token_ == token) return;
  token_ = std::move(token);
  emit changed();
}

// Builds the whole list of rows again, because both a payee change and a recipient change can move
// the "on" flag. The flag compares the untrimmed text: "Ana " leaves the chip "Ana" off, although
// payee() looks up "Ana".
void PayTransferForm::update() {
  std::vector<RecordListModel::Row> rows;
  if (payments_) {
    rows.reserve(payments_->payees().size());
    for (const auto& p : payments_->payees()) {
      const QString id = QString::fromStdString(p.id.uuidString());
      const QString name = QString::fromStdString(p.name);
      rows.push_back({id, {{"id", id}, {"name", name}, {"on", p.name == to_}}});
    }
  }
  chips_->setRows(std::move(rows));
  emit changed();
}

// Looks up by the name without surrounding spaces and tabs. The store is asked on each call, so an
// edited payee is picked up without being copied here.
std::optional<core::Payee> PayTransferForm::payee() const {
  if (!payments_) return std::nullopt;
  return payments_->payee(platform::trimmingHorizontalWhiteSpace(to_));
}

// A saved payee's address is returned as stored. Typed text is trimmed, then lower-cased for ENS
// names and VESK accounts only: letter case carries meaning in a Solana address, so other kinds
// must keep theirs.
std::string PayTransferForm::address() const {
  if (const auto found = payee()) return found->addr;
  const std::string_view typed = platform::trimmingWhiteSpace(to_);
  const auto kind = PayAddress::kind(typed);
  if (kind == PayAddress::Kind::ens || kind == PayAddress::Kind::vesk) return core::text::lowercased(typed);
  return std::string(typed);
}

// The saved payee is tried before the kind of the text, so a name that is no address itself still
// gets the green line instead of the red one.
std::optional<PayTransferForm::Hint> PayTransferForm::hint() const {
  if (const auto found = payee())
    return Hint{kSavedPayee + found->addr, Tone::green, "checkmark.circle.fill"};
  switch (PayAddress::kind(to_)) {
    case PayAddress::Kind::empty:
      return std::nullopt;
    case PayAddress::Kind::evm:
      return Hint{kNewAddress, Tone::amber, kWarn};
    case PayAddress::Kind::ens:
      return Hint{kEnsName, Tone::muted, "at"};
    case PayAddress::Kind::solana:
      return Hint{kSolanaNew, Tone::amber, kWarn};
    case PayAddress::Kind::vesk:
      return Hint{kVeskNew, Tone::amber, kWarn};
    case PayAddress::Kind::unrecognised:
      return Hint{kNoRecipient, Tone::red, "xmark.circle"};
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets a
  // compiler warn when a kind is added.
  return std::nullopt;
}

// Stays silent while the address is unusable, because the hint already covers that. It speaks up
// only when the address is usable but payChain() finds no network for the token.
std::optional<std::string> PayTransferForm::routeProblem() const {
  const std::string to = address();
  if (!PayAddress::usable(PayAddress::kind(to))) return std::nullopt;
  if (payChain(to, token_)) return std::nullopt;
  return token_ + " can't be sent to this address. Pick another token.";
}

std::optional<std::string> PayTransferForm::problem() const {
  if (auto amountProblem = PayAmount::problem(amount_)) return amountProblem;
  return routeProblem();
}

// The address needs its own test here: an unusable recipient yields no route problem, so problem()
// being empty is not enough to allow Review.
bool PayTransferForm::canReview() const {
  return PayAddress::usable(PayAddress::kind(address())) && PayAmount::exact(amount_).has_value() &&
         !routeProblem().has_value();
}

void PayTransferForm::paste(const QVariant& text) {
  // Returns before setTo(), so a clipboard without text leaves the recipient as it was. Text of
  // white space only does get through and empties it.
  if (text.isNull() || !text.canConvert<QString>()) return;
  setTo(std::string(platform::trimmingWhiteSpace(text.toString().toStdString())));
}

// Passes the exact form of the amount, not the typed text. The route isn't tested here, since
// payViaWallet() refuses an address without one and shows a toast.
void PayTransferForm::review() {
  const auto exact = PayAmount::exact(amount_);
  if (!exact || !model_ || !wallets_) return;
  payViaWallet(*model_, *wallets_, address(), *exact, token_);
}

QString PayTransferForm::hintText() const {
  const auto h = hint();
  return h ? QString::fromStdString(h->text) : QString();
}

QString PayTransferForm::hintTone() const {
  const auto h = hint();
  if (!h) return {};
  switch (h->tone) {
    case Tone::green:
      return QStringLiteral("green");
    case Tone::amber:
      return QStringLiteral("amber");
    case Tone::muted:
      return QStringLiteral("muted");
    case Tone::red:
      return QStringLiteral("red");
  }
  return {};
}

QString PayTransferForm::hintSymbol() const {
  const auto h = hint();
  return h ? QString::fromStdString(h->symbol) : QString();
}

QObject* PayTransferForm::chips() const { return chips_.get(); }

QStringList PayTransferForm::tokens() const {
  QStringList out;
  for (const auto& t : PaymentsData::tokens()) out.append(QString::fromStdString(t));
  return out;
}

}  // namespace brisel::app
