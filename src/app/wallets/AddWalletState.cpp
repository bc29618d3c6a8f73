/*
 * Drives the add-wallet sheet as a small state machine: pick leads to create or import, create
 * goes on through backup and an optional quiz to done, and import goes straight to done. Methods
 * check the current step before acting, and the setters emit a signal just when a value changes.
 * Creating and importing answer through callbacks, which a shared generation token cancels once
 * the sheet closes. Secret words stay in members until finish or close wipes them, and the display
 * copies are made and dropped by showGrid.
 */
#include "app/wallets/AddWalletState.h"

#include "app/wallets/ErrorSentence.h"

#include "app/shell/ToastCenter.h"
#include "app/wallets/PhraseWords.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "platform/Random.h"
#include "wallet/Chain.h"
#include "wallet/WalletError.h"

#include <algorithm>
#include <numeric>

namespace brisel::app {

AddWalletState::AddWalletState(QObject* parent)
    : QObject(parent), random_([](std::uint64_t bound) { return platform::secureRandomBelow(bound); }) {}

// Closing here wipes the words and drops pending answers even when the view never called close.
AddWalletState::~AddWalletState() { close(); }

void AddWalletState::setWallets(WalletsViewModel* wallets) {
  if (wallets == wallets_) return;
  // The old list must stop driving createdChanged before the pointer changes. On the first call
  // the connection is empty and this does nothing.
  disconnect(listWatch_);
  wallets_ = wallets;
  // The done step's note follows the wallet list: a wallet marked elsewhere loses it.
  if (wallets_)
    listWatch_ = connect(wallets_, &WalletsViewModel::walletsChanged, this, &AddWalletState::createdChanged);
  emit walletsChanged();
}

void AddWalletState::setToasts(ToastCenter* toasts) {
  if (toasts == toasts_) return;
  toasts_ = toasts;
  emit toastsChanged();
}

// Counts wallets rather than reading their names: two wallets give "Wallet 3", and no view model
// gives "Wallet 1".
std::string AddWalletState::defaultName() const {
  return "Wallet " + std::to_string((wallets_ ? wallets_->wallets().size() : 0) + 1);
}

void AddWalletState::begin(const QString& start) {
  if (start == "create") return begin(Step::create);
  if (start == "importPhrase") return begin(Step::importPhrase);
  begin(std::nullopt);
}

void AddWalletState::begin(std::optional<Step> start) {
  // An empty start compares unequal to importPhrase, so the pick step gets the numbered name too.
  setName(QString::fromStdString(start == Step::importPhrase ? std::string("Imported") : defaultName()));
  setStep(start.value_or(Step::pick));
}

void AddWalletState::chooseCreate() {
  setName(QString::fromStdString(defaultName()));
  setStep(Step::create);
}

void AddWalletState::chooseImport() {
  setName(QStringLiteral("Imported"));
  setStep(Step::importPhrase);
}

void AddWalletState::back() {
  // Once a wallet exists the flow only goes forward.
  if (step_ != Step::create && step_ != Step::importPhrase) return;
  setError({});
  setStep(Step::pick);
}

void AddWalletState::backToWords() {
  if (step_ != Step::quiz) return;
  // The error stays: the backup step does not show it, and the next quiz clears it.
  setStep(Step::backup);
  showGrid(true);
}

void AddWalletState::create() {
  if (step_ != Step::create || busy_ || !wallets_) return;
  // Set before the request, so a second click is refused, and an answer that arrives during the
  // call can still clear it.
  setBusy(true);
  std::weak_ptr<int> generation = generation_;
  wallets_->createWallet(trimmedName(name_, "Wallet"), [this, generation](auto& outcome) {
    // Must come before any use of this, which may be destroyed by the time the answer arrives.
    if (generation.expired()) return;  // the sheet closed: the wallet stays, its words go
    setBusy(false);
    // The step stays at create, so the user can try again.
    if (outcome.error) return setError(QString::fromStdString(errorSentence(outcome.error)));
    created_ = outcome.value->wallet;
    // Moved rather than copied, so the words end up in this sheet's buffers. They must be in place
    // before showGrid reads them below.
    newWords_ = std::move(outcome.value->words);
    setError({});
    emit createdChanged();
    emit walletCreated(QString::fromStdString(created_->id()));
    setStep(Step::backup);
    showGrid(true);
  });
}

void AddWalletState::importPhrase() {
  // canImport is tested again here because the views can call this method directly, whatever state
  // their button is in.
  if (step_ != Step::importPhrase || busy_ || !wallets_ || !canImport()) return;
  setBusy(true);
  const auto words = phrase_words::split(phrase_);
  std::weak_ptr<int> generation = generation_;
  wallets_->importWallet(words, trimmedName(name_, "Imported"), [this, generation](auto& outcome) {
    if (generation.expired()) return;
    setBusy(false);
    // The typed phrase stays in the editor, to be corrected.
    if (outcome.error) return setError(QString::fromStdString(errorSentence(outcome.error)));
    // The typed phrase is dropped once the import has succeeded. With the count at 0, canImport
    // turns false as well.
    phrase_ = platform::SecretBytes();
    wordCount_ = 0;
    emit phraseChanged();
    created_ = *outcome.value;
    setError({});
    emit createdChanged();
    emit walletCreated(QString::fromStdString(created_->id()));
    toast(core::names::inSentence(created_->record.name) + importedSuffix);
    setStep(Step::done);
  });
}

void AddWalletState::setPhrase(const QString& text) {
  // Doubles as the mark of this method's own error: a later text that fits clears this sentence,
  // but leaves a different error showing.
  const QString tooLong = QString::fromStdString(wallet::WalletError::invalidMnemonic().description());
  auto bytes = phrase_words::fromText(text, phrase_words::maxPhraseBytes);
  if (!bytes) {
    // Not a phrase: nothing of it is kept, and nothing can be imported from it.
    phrase_ = platform::SecretBytes();
    wordCount_ = 0;
    setError(tooLong);
  } else {
    phrase_ = std::move(*bytes);
    wordCount_ = phrase_words::count(phrase_);
    if (error_ == tooLong) setError({});
  }
  emit phraseChanged();
}

bool AddWalletState::canImport() const {
  // The five phrase lengths of BIP-39. Just the count is judged, so 13 words are refused here,
  // while 12 words that form no valid phrase get through to importWallet.
  switch (wordCount_) {
    case 12:
    case 15:
    case 18:
    case 21:
    case 24:
      return true;
    default:
      return false;
  }
}

void AddWalletState::startQuiz() {
  if (step_ != Step::backup) return;
  std::vector<std::size_t> positions(newWords_.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  // Fisher-Yates over the injected generator, so each pair of positions is as likely as any other.
  for (std::size_t i = positions.size(); i > 1; --i)
    std::swap(positions[i - 1], positions[static_cast<std::size_t>(random_(i))]);
  // Keeps the first two shuffled positions, or fewer when there are fewer words. If the shuffle
  // leaves 7 and 2 in front, sorting gives 2 and 7, and the quiz asks for "Word 3" and "Word 8" in
  // phrase order.
  positions.resize(std::min<std::size_t>(2, positions.size()));
  std::sort(positions.begin(), positions.end());
  quiz_ = std::move(positions);
  answers_ = std::vector<platform::SecretBytes>(2);
  setError({});
  emit quizChanged();
  emit answersChanged();
  // The words leave the views before the quiz appears, so the answers cannot be read off the grid.
  showGrid(false);
  setStep(Step::quiz);
}

void AddWalletState::setAnswer(int index, const QString& text) {
  // The index comes from the views, so a negative or too large one is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= answers_.size()) return;
  auto typed = phrase_words::answer(text);
  // A text that answer() refuses is stored as an empty answer, which keeps canConfirm false.
  answers_[static_cast<std::size_t>(index)] = typed ? std::move(*typed) : platform::SecretBytes();
  emit answersChanged();
}

bool AddWalletState::canConfirm() const {
  for (std::size_t i = 0; i < quiz_.size() && i < answers_.size(); ++i)
    if (answers_[i].empty()) return false;
  return true;
}

void AddWalletState::confirm() {
  if (step_ != Step::quiz || !canConfirm()) return;
  for (std::size_t i = 0; i < quiz_.size(); ++i) {
    // Answers follow the quiz order, not the phrase order: with quiz 2 and 7, answers_[0] is
    // checked against newWords_[2]. A mismatch leaves the step and the typed answers alone, so
    // they can be corrected.
    const auto& word = newWords_[quiz_[i]];
    if (i >= answers_.size() || !answers_[i].equals(word.span())) return setError(mismatchText);
  }
  finish(true);
}

void AddWalletState::later() {
  if (step_ != Step::backup) return;
  finish(false);
}

// Common end of confirm and later. The words are wiped and the done step is shown even if marking
// the backup fails, since the wallet already exists. The "created" toast waits until here, whereas
// an import shows its own at once.
void AddWalletState::finish(bool backedUp) {
  QString failure;
  if (backedUp && created_ && wallets_) {
    try {
      wallets_->markBackedUp(created_->id());
    } catch (...) {
      // Said on the done step, whose not-backed-up note then stays too.
      failure = QString::fromStdString(errorSentence(std::current_exception()));
    }
  }
  wipeWords();
  if (created_) toast(core::names::inSentence(created_->record.name) + createdSuffix);
  // With no failure this is empty and clears a mismatch left over from the quiz.
  setError(failure);
  emit createdChanged();
  setStep(Step::done);
}

void AddWalletState::close() {
  // This pointer holds the one strong reference, so replacing it expires the weak copies held by
  // pending callbacks.
  generation_ = std::make_shared<int>(0);
  wipeWords();
  if (!phrase_.empty() || wordCount_ != 0) {
    phrase_ = platform::SecretBytes();
    wordCount_ = 0;
    emit phraseChanged();
  }
  // A dropped callback returns before its own setBusy(false), so the flag is cleared here.
  setBusy(false);
}

void AddWalletState::wipeWords() {
  // The display copies go first, then the buffers they were made from.
  showGrid(false);
  newWords_.clear();  // each buffer wipes itself
  const bool hadAnswers =
      std::any_of(answers_.begin(), answers_.end(), [](const auto& a) { return !a.empty(); });
  // Two empty entries remain, so setAnswer still has slots to write to.
  answers_ = std::vector<platform::SecretBytes>(2);
  if (hadAnswers) emit answersChanged();
}

void AddWalletState::showGrid(bool shown) {
  if (shown) {
    QStringList words;
    words.reserve(static_cast<qsizetype>(newWords_.size()));
    for (const auto& word : newWords_) words.append(phrase_words::display(word));
    gridWords_ = std::move(words);
    emit gridWordsChanged();
    return;
  }
  if (gridWords_.isEmpty()) return;
  // The views let go of their copies first; then the last copies, ours, are wiped.
  QStringList old = std::move(gridWords_);
  // Emptied before the signal, because views read the property again when it fires.
  gridWords_ = QStringList();
  emit gridWordsChanged();
  phrase_words::wipe(old);
}

QString AddWalletState::stepText() const {
  switch (step_) {
    case Step::pick:
      return QStringLiteral("pick");
    case Step::create:
      return QStringLiteral("create");
    case Step::importPhrase:
      return QStringLiteral("importPhrase");
    case Step::backup:
      return QStringLiteral("backup");
    case Step::quiz:
      return QStringLiteral("quiz");
    case Step::done:
      return QStringLiteral("done");
  }
  return {};
}

void AddWalletState::setStep(Step step) {
  if (step == step_) return;
  step_ = step;
  emit stepChanged();
}

void AddWalletState::setName(const QString& typed) {
  const QString name = QString::fromStdString(core::names::bounded(typed.toStdString()));
  if (name == name_) return;
  name_ = name;
  emit nameChanged();
}

void AddWalletState::setError(QString error) {
  if (error == error_) return;
  error_ = std::move(error);
  emit errorChanged();
}

void AddWalletState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

void AddWalletState::toast(const std::string& text) {
  if (toasts_) toasts_->show(text);
}

QStringList AddWalletState::quizLabels() const {
  QStringList out;
  // Positions count from 0 and labels from 1, so position 2 reads "Word 3".
  for (const auto p : quiz_) out.append(QStringLiteral("Word %1").arg(p + 1));
  return out;
}

QStringList AddWalletState::quizHints() const {
  QStringList out;
  for (const auto p : quiz_) out.append(QStringLiteral("word %1").arg(p + 1));
  return out;
}

QString AddWalletState::createdName() const {
  return QString::fromStdString(created_ ? created_->record.name : std::string("Wallet"));
}

QString AddWalletState::createdEvm() const {
  return created_ ? QString::fromStdString(shortened(created_->record.evmAddress)) : QString();
}

QString AddWalletState::createdSolana() const {
  return created_ ? QString::fromStdString(shortened(created_->record.solanaAddress)) : QString();
}

// created_ is a copy taken when the wallet was made, so its flag does not follow a later
// markBackedUp. The live list is therefore asked by id, and a wallet it does not have counts as
// not backed up.
bool AddWalletState::notBackedUp() const {
  if (!created_ || created_->record.backedUp) return false;
  if (wallets_) {
    for (const auto& account : wallets_->wallets())
      if (account.record.id == created_->record.id) return !account.record.backedUp;
  }
  return true;
}

QStringList AddWalletState::mainnetLogos() const {
  QStringList out;
  for (const auto& chain : wallet::Chain::mainnets()) out.append(QString::fromStdString(chain.logo));
  return out;
}

// Blanks inside the name are kept: "  My wallet " gives "My wallet", and a name of spaces alone
// gives the fallback.
std::string AddWalletState::trimmedName(const QString& name, const std::string& fallback) {
  qsizetype from = 0, to = name.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && blank(name[from])) ++from;
  while (to > from && blank(name[to - 1])) --to;
  const std::string trimmed = name.mid(from, to - from).toStdString();
  return trimmed.empty() ? fallback : trimmed;
}

std::string AddWalletState::shortened(const std::string& value) {
  if (value.size() < 15) return value;
  // "abcdefghijklmno", 15 characters, becomes "abcdef…lmno"; 14 characters stay whole.
  return value.substr(0, 6) + "…" + value.substr(value.size() - 4);
}

}  // namespace brisel::app
