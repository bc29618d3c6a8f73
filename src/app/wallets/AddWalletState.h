#pragma once

#ifndef Q_MOC_RUN
#include "app/shell/ToastCenter.h"
#include "app/wallets/WalletAccount.h"
#include "app/wallets/WalletSheet.h"
#include "platform/crypto/SecretBytes.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

namespace brisel::app {

class WalletsViewModel;

// The add-wallet sheet's state: the step shown, the name and phrase fields, the new wallet's words
// for the backup and the two-word quiz, and the wallet this sheet made. Creating makes a wallet with
// twelve new words, shown once and then checked; importing takes a typed phrase. Everything lasting
// happens in the wallet layer (the wallet, its sealed secret, its backed-up flag); the sheet keeps
// nothing once it closes.
//
// Words live here only in secret buffers: the new wallet's words, the typed phrase (turned into a
// buffer as it arrives, capped at phrase_words::maxPhraseBytes) and the quiz answers. The views get
// display texts of the words only while the backup step shows them (gridWords), made when that step
// is entered and dropped when it is left or the sheet closes. Lives on the main thread.
class AddWalletState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::WalletsViewModel* wallets READ wallets WRITE setWallets NOTIFY walletsChanged)
  Q_PROPERTY(brisel::app::ToastCenter* toasts READ toasts WRITE setToasts NOTIFY toastsChanged)
  // "pick", "create", "importPhrase", "backup", "quiz" or "done".
  Q_PROPERTY(QString step READ stepText NOTIFY stepChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(int wordCount READ wordCount NOTIFY phraseChanged)
  Q_PROPERTY(bool canImport READ canImport NOTIFY phraseChanged)
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  // A create or import is under way (the vault may be asking for the wallet password).
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QStringList gridWords READ gridWords NOTIFY gridWordsChanged)
  // Per quiz entry: the field's label ("Word 3") and placeholder ("word 3").
  Q_PROPERTY(QStringList quizLabels READ quizLabels NOTIFY quizChanged)
  Q_PROPERTY(QStringList quizHints READ quizHints NOTIFY quizChanged)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY answersChanged)
  Q_PROPERTY(bool hasCreated READ hasCreated NOTIFY createdChanged)
  Q_PROPERTY(QString createdName READ createdName NOTIFY createdChanged)
  Q_PROPERTY(QString createdEvm READ createdEvm NOTIFY createdChanged)
  Q_PROPERTY(QString createdSolana READ createdSolana NOTIFY createdChanged)
  // The done step's not-backed-up note.
  Q_PROPERTY(bool notBackedUp READ notBackedUp NOTIFY createdChanged)
  Q_PROPERTY(QStringList mainnetLogos READ mainnetLogos CONSTANT)

 public:
  using Step = WalletSheet::Step;
  // A uniform value below the bound (> 0): the quiz's positions are drawn with it.
  using Random = std::function<std::uint64_t(std::uint64_t bound)>;

  static constexpr const char* mismatchText = "That doesn't match. Check the words and try again.";
  static constexpr const char* createdSuffix = " created";
  static constexpr const char* importedSuffix = " imported";

  // With the system's secure generator for the quiz.
  explicit AddWalletState(QObject* parent = nullptr);
  ~AddWalletState() override;

  WalletsViewModel* wallets() const { return wallets_; }
  void setWallets(WalletsViewModel* wallets);
  ToastCenter* toasts() const { return toasts_; }
  void setToasts(ToastCenter* toasts);
  void setRandom(Random random) { random_ = std::move(random); }

  // The sheet opened on `start` ("create", "importPhrase", or anything else for the pick step): the
  // step and the name field's first text ("Imported", or "Wallet " and the wallet count plus one).
  Q_INVOKABLE void begin(const QString& start);
  void begin(std::optional<Step> start);

  // The pick step's choices.
  Q_INVOKABLE void chooseCreate();
  Q_INVOKABLE void chooseImport();
  // Back of the create and import steps (to pick, error cleared), and of the quiz (to the words).
  Q_INVOKABLE void back();
  Q_INVOKABLE void backToWords();
  // "Create wallet" and "Import".
  Q_INVOKABLE void create();
  Q_INVOKABLE void importPhrase();
  // The import editor's text, each time it changes. A text over the cap is refused whole: the
  // phrase empties and the vault's sentence for a phrase that is not one shows.
  Q_INVOKABLE void setPhrase(const QString& text);
  // "I wrote it down": a new pair of positions, answers emptied, error cleared.
  Q_INVOKABLE void startQuiz();
  Q_INVOKABLE void setAnswer(int index, const QString& text);
  // "Confirm" and "Later".
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void later();
  // The sheet went away, for whatever reason: every word it held is wiped, and an answer of the
  // vault that comes after this changes nothing here.
  Q_INVOKABLE void close();

  Step step() const { return step_; }
  QString stepText() const;
  QString name() const { return name_; }
  void setName(const QString& name);
  int wordCount() const { return static_cast<int>(wordCount_); }
  bool canImport() const;
  QString error() const { return error_; }
  bool busy() const { return busy_; }
  QStringList gridWords() const { return gridWords_; }
  // The quiz's 0-based word positions, ascending.
  const std::vector<std::size_t>& quiz() const { return quiz_; }
  QStringList quizLabels() const;
  QStringList quizHints() const;
  bool canConfirm() const;
  bool hasCreated() const { return created_.has_value(); }
  const std::optional<WalletAccount>& created() const { return created_; }
  QString createdName() const;
  QString createdEvm() const;
  QString createdSolana() const;
  bool notBackedUp() const;
  QStringList mainnetLogos() const;
  // How many words of the new wallet the sheet holds (0 once they are wiped).
  std::size_t heldWords() const { return newWords_.size(); }

  // A name trimmed of spaces and tabs at both ends, or `fallback` when nothing is left.
  static std::string trimmedName(const QString& name, const std::string& fallback);
  // A value of 15 characters or more as its first 6, "…" and its last 4.
  static std::string shortened(const std::string& value);

 signals:
  void walletsChanged();
  void toastsChanged();
  void stepChanged();
  void nameChanged();
  void phraseChanged();
  void errorChanged();
  void busyChanged();
  void gridWordsChanged();
  void quizChanged();
  void answersChanged();
  void createdChanged();
  // A wallet came into being through this sheet (its id text): the page selects it.
  void walletCreated(const QString& walletID);

 private:
  void setStep(Step step);
  void setError(QString error);
  void setBusy(bool busy);
  void toast(const std::string& text);
  void finish(bool backedUp);
  void showGrid(bool shown);
  void wipeWords();
  std::string defaultName() const;

  QPointer<WalletsViewModel> wallets_;
  QPointer<ToastCenter> toasts_;
  QMetaObject::Connection listWatch_;
  Random random_;
  Step step_ = Step::pick;
  QString name_;
  platform::SecretBytes phrase_;
  std::size_t wordCount_ = 0;
  std::optional<WalletAccount> created_;
  std::vector<platform::SecretBytes> newWords_;
  std::vector<std::size_t> quiz_;
  std::vector<platform::SecretBytes> answers_ = std::vector<platform::SecretBytes>(2);
  QString error_;
  bool busy_ = false;
  QStringList gridWords_;
  // Each close starts a new generation: answers of the vault to an older one are dropped.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace brisel::app
