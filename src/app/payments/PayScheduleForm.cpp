/*
 * Keeps the draft of one scheduled payment, checks it as it is edited, and saves, pauses, deletes
 * or pays it. The draft is f_ plus the amount as typed in amount_, which becomes a number only on
 * saving. The start functions fill both, the setters change them and emit changed(), and every
 * check and text is worked out from them on demand. Paying goes by the stored payment, so the
 * draft must equal it first; payStored() pays a stored one without a form.
 */
#include "app/payments/PayScheduleForm.h"

#include "app/appmodel/AppModel.h"
#include "app/payments/PayViaWallet.h"
#include "app/stores/PayAmount.h"
#include "app/stores/PaymentsStore.h"
#include "app/wallets/SendRules.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "core/text/TextPattern.h"
#include "platform/Text.h"

#include <QDate>
#include <QTimer>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <utility>

namespace brisel::app {

namespace {

constexpr const char* kNotAnAddress = "That doesn't look like an address";
// Begins with a space because the token's symbol is put in front of it.
constexpr const char* kNoRoute = " can't be sent to this address. Pick another token.";
// The wallet's own sentence for a send that went out and may still land.
constexpr const char* sendingText = "Sent, still confirming. It may still go through, so don't send it again.";

std::string trimmedName(std::string_view name) {
  return std::string(platform::trimmingHorizontalWhiteSpace(name));
}

// Uses Unicode case folding, so names with letters outside ASCII also match whatever their case.
bool sameName(std::string_view a, std::string_view b) {
  const auto fold = [](std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded();
  };
  return fold(a) == fold(b);
}

// Only ENS names and VESK accounts are lower-cased. Case is part of a Solana address and carries
// an EVM address's checksum, so those are just trimmed, as is text of no known kind.
std::string normalised(std::string_view addr) {
  const std::string_view trimmed = platform::trimmingWhiteSpace(addr);
  const auto kind = PayAddress::kind(trimmed);
  if (kind == PayAddress::Kind::ens || kind == PayAddress::Kind::vesk) return core::text::lowercased(trimmed);
  return std::string(trimmed);
}

std::optional<platform::Uuid> parseID(const QString& text) {
  return platform::Uuid::parse(text.toStdString());
}

}  // namespace

std::string repeatLabel(core::PayRepeat repeats) {
  switch (repeats) {
    case core::PayRepeat::once:
      return "Once";
    case core::PayRepeat::weekly:
      return "Every week";
    case core::PayRepeat::monthly:
      return "Every month";
  }
  return "Once";
}

std::string scheduleAmountText(double amount, const std::string& token) {
  // 1200 gets no fraction digits; 12.5 and 0.5 get two, and so does 0.
  const int digits = amount < 1 || amount != std::floor(amount) ? 2 : 0;
  std::string text = PayFormat::usd(amount, digits);
  // The dollar format is reused for its digits only, as the token's symbol names the unit.
  std::erase(text, '$');
  return text + " " + token;
}

std::string scheduleDetailText(const std::string& note, core::PayRepeat repeats) {
  return note.empty() ? repeatLabel(repeats) : note + ", " + repeatLabel(repeats);
}

bool schedulePayable(const std::string& addr, double amount) {
  return PayAddress::usable(PayAddress::kind(addr)) && amount > 0;
}

// Looks the payment up by id, so it pays what is stored and not what a form shows. False when it
// is gone, not payable or still being sent; otherwise the result is that of payViaWallet().
bool payStored(AppModel& model, WalletsViewModel& wallets, PaymentsStore& payments,
               const platform::Uuid& id) {
  const auto stored = payments.payment(id);
  if (!stored || !schedulePayable(stored->addr, stored->amount)) return false;
  // A send of this date that may still land is never followed by a second one.
  if (payments.sending(*stored)) {
    model.toast(sendingText);
    return false;
  }
  // The exact decimal text wins over the double, which can't hold an amount such as 0.1 exactly.
  const std::string amount = stored->exact.value_or(PayAmount::plain(stored->amount));
  // The callback may run after the store is gone, hence the guarded pointer. `pays` is taken now,
  // so that markPaid() gets the value that belonged to the payment when the send began, even if
  // the schedule is edited meanwhile.
  QPointer<PaymentsStore> store(&payments);
  const std::string pays = PaymentsStore::paysOf(*stored);
  return payViaWallet(
      model, wallets, stored->addr, amount, stored->token,
      [store, id, pays] {
        if (store) store->markPaid(id, pays);
      },
      platform::Date::now(), pays);
}

// No store is set yet, so the first draft's date comes from the form's own calendar; setting a
// store later doesn't change that draft.
PayScheduleForm::PayScheduleForm(QObject* parent) : QObject(parent) { f_ = fresh(); }

PayScheduleForm::~PayScheduleForm() = default;

PaymentsStore* PayScheduleForm::payments() const { return payments_.data(); }

void PayScheduleForm::setPayments(PaymentsStore* payments) {
  if (payments_ == payments) return;
  // Without these the previous store would go on triggering changed().
  QObject::disconnect(storeWatch_);
  QObject::disconnect(payeesWatch_);
  payments_ = payments;
  if (payments_) {
    cal_ = payments_->calendar();
    // Both signals matter: the payee link, the note and the match with the stored payment all
    // depend on the store's contents.
    storeWatch_ = connect(payments_, &PaymentsStore::scheduleChanged, this, &PayScheduleForm::changed);
    payeesWatch_ = connect(payments_, &PaymentsStore::payeesChanged, this, &PayScheduleForm::changed);
  }
  emit sourcesChanged();
  emit changed();
}

AppModel* PayScheduleForm::model() const { return model_.data(); }

void PayScheduleForm::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit sourcesChanged();
}

WalletsViewModel* PayScheduleForm::wallets() const { return wallets_.data(); }

void PayScheduleForm::setWallets(WalletsViewModel* wallets) {
  if (wallets_ == wallets) return;
  wallets_ = wallets;
  emit sourcesChanged();
}

PayScheduleForm::ScheduledPayment PayScheduleForm::fresh() const {
  ScheduledPayment p;
  p.id = platform::Uuid::random();
  p.amount = 0;
  p.token = "USDC";
  p.next = cal_.day(1);
  p.repeats = core::PayRepeat::monthly;
  return p;
}

// Zero gives the empty text, so a fresh draft opens with an empty amount field.
std::string PayScheduleForm::amountFor(const ScheduledPayment& p) {
  if (p.exact) return *p.exact;
  return p.amount > 0 ? PayAmount::plain(p.amount) : std::string();
}

// An item normally means an existing payment; startForPayee() passes true because its item is
// filled in but not stored. Taking the amount from amountFor() lets matchesStored() hold right
// after a stored payment is loaded.
void PayScheduleForm::start(const std::optional<ScheduledPayment>& item, std::optional<bool> isNew) {
  f_ = item ? *item : fresh();
  amount_ = amountFor(f_);
  isNew_ = isNew.value_or(!item.has_value());
  emit changed();
}

// An id that can't be parsed or isn't found starts a fresh payment instead.
void PayScheduleForm::startEditing(const QString& paymentID) {
  const auto id = parseID(paymentID);
  const auto stored = id && payments_ ? payments_->payment(*id) : std::nullopt;
  start(stored);
}

void PayScheduleForm::startForPayee(const QString& payeeID) {
  const auto id = parseID(payeeID);
  const auto payee = payments_ ? payments_->payee(id) : std::nullopt;
  if (!payee) {
    start(std::nullopt);
    return;
  }
  ScheduledPayment p;
  p.id = platform::Uuid::random();
  p.payee = payee->name;
  p.addr = payee->addr;
  p.amount = 0;
  p.token = "USDC";
  p.next = cal_.day(1);
  p.repeats = core::PayRepeat::once;
  p.payeeID = payee->id;
  start(p, true);
}

void PayScheduleForm::edit() { emit changed(); }

void PayScheduleForm::setPayee(std::string payee) {
  // Bounded before the comparison, so typing past the bound counts as no change. The payee id
  // stays as it is; linked() decides whether it still applies.
  payee = core::names::bounded(payee);
  if (f_.payee == payee) return;
  f_.payee = std::move(payee);
  edit();
}
// Kept as typed, so the field doesn't change under the user; normalisedAddress() gives the form
// used for checks and saving.
void PayScheduleForm::setAddr(std::string addr) {
  if (f_.addr == addr) return;
  f_.addr = std::move(addr);
  edit();
}
void PayScheduleForm::setAmount(std::string amount) {
  if (amount_ == amount) return;
  amount_ = std::move(amount);
  edit();
}
void PayScheduleForm::setToken(std::string token) {
  if (f_.token == token) return;
  f_.token = std::move(token);
  edit();
}
void PayScheduleForm::setNote(std::string note) {
  if (f_.note == note) return;
  f_.note = std::move(note);
  edit();
}
void PayScheduleForm::setRepeats(core::PayRepeat repeats) {
  if (f_.repeats == repeats) return;
  f_.repeats = repeats;
  edit();
}
void PayScheduleForm::setNext(platform::Date next) {
  if (f_.next == next) return;
  f_.next = next;
  edit();
}

std::string PayScheduleForm::normalisedAddress() const { return normalised(f_.addr); }

bool PayScheduleForm::usableAddress() const { return PayAddress::usable(PayAddress::kind(f_.addr)); }

bool PayScheduleForm::routable() const { return payChain(normalisedAddress(), f_.token).has_value(); }

bool PayScheduleForm::valid() const {
  return !trimmedName(f_.payee).empty() && usableAddress() && PayAmount::exact(amount_).has_value() &&
         routable() && !extraDecimals();
}

// The link needs both a known id and a matching name. Typing another name suspends it, and typing
// the old one back restores it, because f_.payeeID isn't cleared.
std::optional<PayScheduleForm::Payee> PayScheduleForm::linked() const {
  if (!payments_) return std::nullopt;
  auto found = payments_->payee(f_.payeeID);
  if (!found || !sameName(found->name, trimmedName(f_.payee))) return std::nullopt;
  return found;
}

// Tells beforehand what save() will do to the payee. A linked payee takes over the new address, so
// the note is muted; a payee that merely shares the name is left alone, so the note is amber.
std::optional<PayScheduleForm::Note> PayScheduleForm::payeeNote() const {
  const std::string name = trimmedName(f_.payee);
  if (!usableAddress() || name.empty()) return std::nullopt;
  const std::string a = normalisedAddress();
  if (const auto l = linked()) {
    if (l->addr == a) return std::nullopt;
    return Note{"Saving also updates " + core::names::inSentence(l->name) + " in Payees", Tone::muted};
  }
  // The string_view picks the lookup by name rather than the one by id.
  const auto named = payments_ ? payments_->payee(std::string_view(name)) : std::nullopt;
  if (!named || named->addr == a) return std::nullopt;
  return Note{"Not the address saved for " + core::names::inSentence(named->name), Tone::amber};
}

// An empty address is no problem to report, though valid() still refuses it.
std::optional<std::string> PayScheduleForm::addressProblem() const {
  if (!f_.addr.empty() && !usableAddress()) return std::string(kNotAnAddress);
  return std::nullopt;
}

std::optional<std::string> PayScheduleForm::extraDecimals() const {
  const auto exact = PayAmount::exact(amount_);
  if (!exact) return std::nullopt;
  // The fewest decimals among the networks the payment can go over (every main network that lists
  // the token while no address says which), so the amount can be sent from any of them.
  std::vector<wallet::Chain> chains = usableAddress() ? payChains(normalisedAddress(), f_.token)
                                                      : std::vector<wallet::Chain>(wallet::Chain::mainnets());
  // Networks with 6 and 18 decimals give 6. A network with no known count is skipped, and with
  // none known `places` stays empty.
  std::optional<int> places;
  for (const auto& chain : chains)
    if (const auto known = decimalsOf(chain, f_.token); known && (!places || *known < *places))
      places = known;
  return extraDecimalsText(f_.token, places, *exact);
}

// Reports one problem at a time: the amount's own text first, then the missing route, then the
// decimals. The route is left out while the address is unusable, as addressProblem() speaks for
// that.
std::optional<std::string> PayScheduleForm::amountProblem() const {
  if (auto problem = PayAmount::problem(amount_)) return problem;
  if (usableAddress() && !routable()) return f_.token + kNoRoute;
  return extraDecimals();
}

bool PayScheduleForm::matchesStored() const {
  if (isNew_ || !payments_) return false;
  const auto stored = payments_->payment(f_.id);
  // The amount is compared as text: "5.0" against a stored "5" counts as an edit, though the
  // values are equal.
  return stored && *stored == f_ && amount_ == amountFor(*stored);
}

// Matching the store isn't enough, since a stored payment may itself have no route or too many
// decimals.
bool PayScheduleForm::canPayNow() const {
  return !isNew_ && matchesStored() && usableAddress() && PayAmount::exact(amount_).has_value() &&
         routable() && !extraDecimals();
}

bool PayScheduleForm::save() {
  if (!payments_ || !valid()) return false;
  const auto ex = PayAmount::exact(amount_);
  if (!ex) return false;
  double parsed = 0;
  // from_chars ignores the process's locale, and the end check refuses a text that is read only in
  // part.
  const auto [end, ec] = std::from_chars(ex->data(), ex->data() + ex->size(), parsed);
  if (ec != std::errc() || end != ex->data() + ex->size()) return false;

  // Both are worked out before the store is touched, so the saves below can't alter them.
  const std::string a = normalisedAddress();
  const auto link = linked();
  // A copy is changed and stored; the draft and isNew_ keep their values.
  ScheduledPayment p = f_;
  p.payee = trimmedName(f_.payee);
  p.addr = a;
  p.amount = parsed;
  p.exact = *ex;
  p.next = cal_.startOfDay(f_.next);

  // A linked payee keeps its saved name and gets the new address. An unlinked payee of the same
  // name is linked only if the address agrees; otherwise the payment is stored without a link. A
  // name nobody has creates a payee.
  if (link) {
    if (link->addr != a) payments_->save(Payee{link->id, link->name, a});
    p.payeeID = link->id;
  } else if (const auto named = payments_->payee(std::string_view(p.payee))) {
    p.payeeID = named->addr == a ? std::optional(named->id) : std::nullopt;
  } else {
    const Payee created{platform::Uuid::random(), p.payee, a};
    payments_->save(created);
    p.payeeID = created.id;
  }
  // Comes after the payee is saved, so the payment never points to a payee that isn't stored yet.
  payments_->save(p);
  if (model_) model_->toast(isNew_ ? "Scheduled for " + cal_.format(p.next, "MMM d") : std::string("Saved"));
  return true;
}

bool PayScheduleForm::remove() {
  if (!payments_) return false;
  const bool found = payments_->removePayment(f_.id);
  if (found && model_) model_->toast("Payment deleted");
  return found;
}

// The store is changed first, and the draft's flag follows only on success, so that pausing
// doesn't by itself make the draft differ from the stored payment.
void PayScheduleForm::togglePause() {
  if (!payments_ || !payments_->togglePause(f_.id)) return;
  f_.paused = !f_.paused;
  if (model_) model_->toast(f_.paused ? "Paused" : "Resumed");
  emit changed();
}

// True means that a send was queued, not that it went out: the transfer starts after payDelayMs.
bool PayScheduleForm::payNow() {
  if (!canPayNow() || !model_ || !wallets_ || !payments_) return false;
  const auto stored = payments_->payment(f_.id);
  // canPayNow() has already matched this text to the stored amount, so it is the stored payment
  // that gets paid.
  const auto ex = PayAmount::exact(amount_);
  if (!stored || !ex) return false;
  if (payments_->sending(*stored)) {
    model_->toast(sendingText);
    return false;
  }
  // The wait belongs to the app model, not to the sheet that is closing: it holds only values.
  QPointer<AppModel> model(model_);
  QPointer<WalletsViewModel> wallets(wallets_);
  QPointer<PaymentsStore> store(payments_);
  // As the timer's context object, the model cancels the call if it is destroyed first. The values
  // are copied now, so edits during the delay don't change what is sent.
  QTimer::singleShot(payDelayMs, model_.data(),
                     [model, wallets, store, id = stored->id, addr = normalised(stored->addr), amount = *ex,
                      token = stored->token, pays = PaymentsStore::paysOf(*stored)] {
                       // A missing model or wallet stops the send. A missing store doesn't; the
                       // payment then just isn't marked as paid.
                       if (!model || !wallets) return;
                       payViaWallet(
                           *model, *wallets, addr, amount, token,
                           [store, id, pays] {
                             if (store) store->markPaid(id, pays);
                           },
                           platform::Date::now(), pays);
                     });
  return true;
}

// Sets name, address and id together and emits once; setters would emit in between, with the new
// name still beside the old address and id.
void PayScheduleForm::choosePayee(const QString& payeeID) {
  const auto payee = payments_ ? payments_->payee(parseID(payeeID)) : std::nullopt;
  if (!payee) return;
  f_.payee = payee->name;
  f_.addr = payee->addr;
  f_.payeeID = payee->id;
  edit();
}

// Moves the date by the days between the two calendar dates: from 28 January to 2 February is 5.
// An impossible date such as 31 February changes nothing.
void PayScheduleForm::pickDay(int y, int m, int d) {
  const QDate target(y, m, d);
  const QDate current(year(), month(), day());
  if (!target.isValid() || !current.isValid()) return;
  const auto moved = cal_.addingDays(f_.next, static_cast<int>(current.daysTo(target)));
  if (moved) setNext(*moved);
}

QString PayScheduleForm::titleText() const {
  return isNew_ ? QStringLiteral("Schedule a payment") : QString::fromStdString(f_.payee);
}

// The enum's value is the index, so the name table must keep the enum's order.
QString PayScheduleForm::repeatsText() const {
  return QString::fromUtf8(
      core::EnumNames<core::PayRepeat>::names[static_cast<int>(f_.repeats)].second.data());
}

// A text that matches no name leaves the repeat as it is.
void PayScheduleForm::setRepeatsText(const QString& v) {
  for (const auto& [value, name] : core::EnumNames<core::PayRepeat>::names)
    if (v.toStdString() == name) setRepeats(value);
}

QString PayScheduleForm::dateText() const {
  return QString::fromStdString(cal_.format(f_.next, "EEE, MMM d"));
}

int PayScheduleForm::year() const { return std::stoi(cal_.format(f_.next, "y")); }
int PayScheduleForm::month() const { return cal_.month(f_.next); }
int PayScheduleForm::day() const { return cal_.dayOfMonth(f_.next); }

QString PayScheduleForm::linkedName() const {
  const auto l = linked();
  return l ? QString::fromStdString(l->name) : QString();
}

QString PayScheduleForm::payeeNoteText() const {
  const auto n = payeeNote();
  return n ? QString::fromStdString(n->text) : QString();
}

QString PayScheduleForm::payeeNoteTone() const {
  const auto n = payeeNote();
  if (!n) return {};
  return n->tone == Tone::amber ? QStringLiteral("amber") : QStringLiteral("muted");
}

// The id goes to the view as text and comes back through choosePayee(), which parses it again.
QVariantList PayScheduleForm::payeeChoices() const {
  QVariantList out;
  if (!payments_) return out;
  for (const auto& p : payments_->payees())
    out.push_back(QVariantMap{{"id", QString::fromStdString(p.id.uuidString())},
                              {"name", QString::fromStdString(p.name)}});
  return out;
}

QStringList PayScheduleForm::tokens() const {
  QStringList out;
  for (const auto& t : PaymentsData::tokens()) out.append(QString::fromStdString(t));
  return out;
}

}  // namespace brisel::app
