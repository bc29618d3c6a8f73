/*
 * Holds one payee as a draft and writes it to the payments store only on save(). The draft keeps
 * the text as typed, apart from the bound on the name's length; normalised() makes the cleaned
 * copy that is stored. Notes, problems and counts are derived from the draft and the store on each
 * read. start() or startEditing() replaces the whole draft and decides whether the form adds or
 * edits.
 */
#include "app/payments/PayeeForm.h"

#include "app/appmodel/AppModel.h"
#include "app/payments/PayAddress.h"
#include "app/stores/PaymentsStore.h"
#include "core/text/Names.h"
#include "core/text/TextPattern.h"
#include "platform/Text.h"

#include <algorithm>
#include <utility>

namespace brisel::app {

// The draft has an id from the beginning, so the form can be filled and saved without a call to
// start().
PayeeForm::PayeeForm(QObject* parent) : QObject(parent) { p_.id = platform::Uuid::random(); }

PayeeForm::~PayeeForm() = default;

PaymentsStore* PayeeForm::payments() const { return payments_.data(); }

void PayeeForm::setPayments(PaymentsStore* payments) {
  if (payments_ == payments) return;
  QObject::disconnect(storeWatch_);
  payments_ = payments;
  // linkedCount() and linkedNote() read the schedule, so a change there must refresh the bindings
  // even when the draft is untouched.
  if (payments_) storeWatch_ = connect(payments_, &PaymentsStore::scheduleChanged, this, &PayeeForm::changed);
  emit sourcesChanged();
  emit changed();
}

AppModel* PayeeForm::model() const { return model_.data(); }

void PayeeForm::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit sourcesChanged();
}

// A new draft takes a fresh random id, so adding a second payee doesn't overwrite the first. An
// edited one keeps the stored id, which is what scheduled payments refer to.
void PayeeForm::start(const std::optional<Payee>& payee) {
  isNew_ = !payee.has_value();
  p_ = payee ? *payee : Payee{platform::Uuid::random(), {}, {}};
  emit changed();
}

void PayeeForm::startEditing(const QString& payeeID) {
  const auto id = platform::Uuid::parse(payeeID.toStdString());
  start(payments_ ? payments_->payee(id) : std::nullopt);
}

void PayeeForm::setName(std::string name) {
  // Bounded before the comparison, so typing past the limit that ends in the same name counts as
  // no change.
  name = core::names::bounded(name);
  if (p_.name == name) return;
  p_.name = std::move(name);
  emit changed();
}

void PayeeForm::setAddr(std::string addr) {
  if (p_.addr == addr) return;
  p_.addr = std::move(addr);
  emit changed();
}

// A name of spaces and tabs only counts as missing, as normalised() would trim it to nothing.
bool PayeeForm::valid() const {
  return !platform::trimmingHorizontalWhiteSpace(p_.name).empty() &&
         PayAddress::usable(PayAddress::kind(p_.addr));
}

// An empty address gives no message although valid() is false, so a form just opened shows no
// error.
std::optional<std::string> PayeeForm::addressProblem() const {
  if (!p_.addr.empty() && !PayAddress::usable(PayAddress::kind(p_.addr)))
    return std::string("That doesn't look like an address");
  return std::nullopt;
}

// Counts schedule entries by payee id, not by name, so the count holds while the name is being
// edited. A new payee can't be linked yet and answers 0.
int PayeeForm::linkedCount() const {
  if (isNew_ || !payments_) return 0;
  const auto& schedule = payments_->schedule();
  return static_cast<int>(
      std::count_if(schedule.begin(), schedule.end(), [&](const auto& p) { return p.payeeID == p_.id; }));
}

std::optional<std::string> PayeeForm::linkedNote() const {
  const int n = linkedCount();
  if (n < 1) return std::nullopt;
  if (n == 1) return std::string("1 scheduled payment uses this payee and follows your changes.");
  return std::to_string(n) + " scheduled payments use this payee and follow your changes.";
}

// Only ENS names get the short note; the longer one also stands while the address is empty.
std::string PayeeForm::storageNote() const {
  if (PayAddress::kind(p_.addr) == PayAddress::Kind::ens) return "Saved on this device.";
  return "Saved on this device and in your wallet's saved addresses. A new address works in Send 24 hours "
         "after "
         "you add it.";
}

// The kind is taken from the trimmed address, so " Ana.ETH " is recognised as an ENS name and
// stored as "ana.eth". The draft itself stays as typed.
PayeeForm::Payee PayeeForm::normalised() const {
  Payee out = p_;
  out.name = std::string(platform::trimmingHorizontalWhiteSpace(p_.name));
  const std::string_view addr = platform::trimmingWhiteSpace(p_.addr);
  const auto kind = PayAddress::kind(addr);
  out.addr = kind == PayAddress::Kind::ens || kind == PayAddress::Kind::vesk ? core::text::lowercased(addr)
                                                                             : std::string(addr);
  return out;
}

bool PayeeForm::save() {
  if (!payments_ || !valid()) return false;
  const Payee saved = normalised();
  // A payee that wasn't written is told by the save toast, never as added.
  if (!payments_->save(saved)) return false;
  // Only the added toast carries the name, and it uses the trimmed one.
  if (model_) model_->toast(isNew_ ? core::names::inSentence(saved.name) + " added" : std::string("Saved"));
  return true;
}

bool PayeeForm::remove() {
  if (!payments_) return false;
  // The store is asked by the draft's id. When it finds nothing to remove, no toast appears and
  // the answer is false.
  const bool found = payments_->removePayee(p_.id);
  if (found && model_) model_->toast("Payee deleted");
  return found;
}

// When editing, the title reads the draft and so follows the name as it is typed.
QString PayeeForm::titleText() const {
  return isNew_ ? QStringLiteral("Add payee") : QString::fromStdString(p_.name);
}

}  // namespace brisel::app
