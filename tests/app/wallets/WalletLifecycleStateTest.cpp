// The add-wallet and recovery phrase sheets' state over a wallet source whose wallet life happens in
// memory: every step and transition of the add-wallet flow (both Back actions, the start steps,
// Later, a passed and a failed quiz), names, the typed-word counter and the Import rule, quiz
// answers, the vault's sentences passed through, the marking that fails, the reveal's states and
// its generation check, and the typed words' splitting.

#include "app/shell/ToastCenter.h"
#include "app/wallets/AddWalletState.h"
#include "app/wallets/PhraseWords.h"
#include "app/wallets/RecoveryPhraseState.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/text/Names.h"
#include "support/ManualExecutor.h"
#include "support/SecretCopies.h"
#include "ui/fixtures/LifecycleWallets.h"

#include <gtest/gtest.h>

#include <random>

namespace brisel::app::test {
namespace {

using Step = AddWalletState::Step;
using fixtures::LifecycleWallets;

// BIP-39's published vector 9e885d95...: twelve words that are all different.
constexpr const char* kOther = "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic";

// Splits at the plain space alone. The loop runs one past the last character, so the end of the
// phrase closes the last word as a space would, and an empty run is dropped: "a  b" gives "a" and
// "b".
std::vector<std::string> words(const std::string& phrase) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= phrase.size(); ++i) {
    if (i < phrase.size() && phrase[i] != ' ') continue;
    if (i > start) out.push_back(phrase.substr(start, i - start));
    start = i + 1;
  }
  return out;
}

// One add-wallet sheet over a wallets view model on the in-memory source.
struct Flow {
  // Created wallets get kOther, whose twelve words all differ, so a quiz position stands for
  // exactly one word and a word typed for the wrong position can't pass by luck.
  Flow() {
    source->createPhrase = kOther;
    sheet.setWallets(&model);
    sheet.setToasts(&toasts);
    sheet.setRandom([this](std::uint64_t bound) {
      // The distribution includes both its ends while the bound is exclusive, hence bound - 1: a
      // bound of 12 draws 0 to 11. A bound of 0 would wrap round to the largest value. The lambda
      // holds this Flow's address, so a Flow must stay where it was built.
      return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(seeded);
    });
  }
  // Creates through the sheet, from the create step.
  void createWallet(const char* name = "Main") {
    // begin comes first because it fills in a default name, which setName then replaces. The
    // ASSERT below returns from this helper alone, so a test that calls it goes on running after a
    // failure.
    sheet.begin(Step::create);
    sheet.setName(name);
    sheet.create();
    ASSERT_EQ(sheet.step(), Step::backup);
  }
  // The words the quiz asks for, as typed.
  void answerQuiz(const std::vector<std::string>& typed) {
    // The index is the place among the quiz's questions, 0 or 1, not the word's position in the
    // phrase.
    for (std::size_t i = 0; i < typed.size(); ++i)
      sheet.setAnswer(static_cast<int>(i), QString::fromStdString(typed[i]));
  }
  // Looks the quiz's zero-based positions up in kOther: position 0 is "ozone", 11 is "picnic". It
  // is right only while the wallet was made from kOther, and only after startQuiz has drawn the
  // positions. A test that sets another createPhrase has to type its answers itself.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    const auto all = words(kOther);
    for (const auto p : sheet.quiz()) out.push_back(all[p]);
    return out;
  }

  // Declaration order matters here: the source is built with main, the model with the source, and
  // the sheet is pointed at the model and the toasts. Members are destroyed in reverse, so the
  // sheet goes first, while what it points to still exists.
  support::ManualExecutor main;
  // A fixed seed, so two Flows taken through the same steps draw the same quiz pairs.
  std::mt19937_64 seeded{7};
  std::shared_ptr<LifecycleWallets> source = std::make_shared<LifecycleWallets>(main);
  WalletsViewModel model{WalletsViewModel::Services{.source = source, .chains = {}}};
  // The function handed in ignores its delay and drops its callback, so nothing a toast schedules
  // here ever runs and its text stays up for the checks.
  ToastCenter toasts{[](std::chrono::milliseconds, std::function<void()>) {}};
  AddWalletState sheet;
};

class Lifecycle : public testing::Test, protected Flow {};

TEST_F(Lifecycle, EveryStepAndTransitionOfTheAddWalletFlow) {
  struct Case {
    const char* name;
    std::optional<Step> start;
    std::function<void(Flow&)> act;
    Step step;
    std::string error;
  };
  // The answers are looked up after startQuiz, since the positions aren't drawn before it.
  const auto passQuiz = [](Flow& t) {
    t.sheet.startQuiz();
    t.answerQuiz(t.asked());
    t.sheet.confirm();
  };
  const std::vector<Case> cases{
      {"no start step", std::nullopt, [](Flow&) {}, Step::pick, ""},
      {"start create", Step::create, [](Flow&) {}, Step::create, ""},
      {"start import", Step::importPhrase, [](Flow&) {}, Step::importPhrase, ""},
      {"pick, create", std::nullopt, [](Flow& t) { t.sheet.chooseCreate(); }, Step::create, ""},
      {"pick, import", std::nullopt, [](Flow& t) { t.sheet.chooseImport(); }, Step::importPhrase, ""},
      {"create, Back", Step::create, [](Flow& t) { t.sheet.back(); }, Step::pick, ""},
      {"import, Back", Step::importPhrase, [](Flow& t) { t.sheet.back(); }, Step::pick, ""},
      {"import error, Back clears it", Step::importPhrase,
       [](Flow& t) {
         // 5000 one-byte letters are over the phrase cap, so the error is set by the typing
         // itself, with no import tried. The row's empty expected error then shows that Back
         // removed it.
         t.sheet.setPhrase(QString(5000, u'a'));
         t.sheet.back();
       },
       Step::pick, ""},
      {"created", Step::create, [](Flow& t) { t.sheet.create(); }, Step::backup, ""},
      {"created, Later", Step::create,
       [](Flow& t) {
         t.sheet.create();
         t.sheet.later();
       },
       Step::done, ""},
      {"created, quiz", Step::create,
       [](Flow& t) {
         t.sheet.create();
         t.sheet.startQuiz();
       },
       Step::quiz, ""},
      {"quiz, Back keeps the error", Step::create,
       [](Flow& t) {
         t.sheet.create();
         t.sheet.startQuiz();
         // Neither word occurs in kOther, so the quiz fails whichever positions it drew.
         t.answerQuiz({"wrong", "words"});
         t.sheet.confirm();
         t.sheet.backToWords();
       },
       Step::backup, AddWalletState::mismatchText},
      {"quiz failed", Step::create,
       [](Flow& t) {
         t.sheet.create();
         t.sheet.startQuiz();
         // One right answer isn't enough: the first word is the one asked for and the second is
         // wrong, and the sheet stays on the quiz.
         t.answerQuiz({t.asked()[0], "nope"});
         t.sheet.confirm();
       },
       Step::quiz, AddWalletState::mismatchText},
      {"quiz passed", Step::create,
       [&](Flow& t) {
         t.sheet.create();
         passQuiz(t);
       },
       Step::done, ""},
      {"imported", Step::importPhrase,
       [](Flow& t) {
         // An import goes straight to the done step, with no backup step or quiz, as the user
         // already has the words.
         t.sheet.setPhrase(LifecycleWallets::samplePhrase);
         t.sheet.importPhrase();
       },
       Step::done, ""},
      {"no way back once a wallet exists", Step::create,
       [](Flow& t) {
         // The first Back is pressed on the backup step and the second on the done step. Were the
         // last one obeyed, the row would end on pick instead of done.
         t.sheet.create();
         t.sheet.back();
         t.sheet.later();
         t.sheet.back();
       },
       Step::done, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a sheet, source and model of its own, so a wallet created by one row can't
    // change the start of the next. The fixture's own sheet isn't used here.
    Flow t;
    t.sheet.begin(c.start);
    c.act(t);
    EXPECT_EQ(t.sheet.step(), c.step);
    EXPECT_EQ(t.sheet.error().toStdString(), c.error);
  }
}

TEST_F(Lifecycle, NamesAreTrimmedAndBlankOnesGetTheDefaults) {
  // The start names: "Wallet " and the count plus one, or "Imported".
  source->add(LifecycleWallets::samplePhrase, "First", true);
  // add writes to the source behind the model's back. Without this reload the model would still
  // count no wallets, and the default below would not be "Wallet 2".
  model.reloadLocal();
  sheet.begin(Step::create);
  EXPECT_EQ(sheet.name(), "Wallet 2");
  // Going back and choosing again fills the name in afresh, so "Imported" doesn't stay behind when
  // the user turns from import to create.
  sheet.back();
  sheet.chooseImport();
  EXPECT_EQ(sheet.name(), "Imported");
  sheet.back();
  sheet.chooseCreate();
  EXPECT_EQ(sheet.name(), "Wallet 2");

  const std::vector<std::pair<QString, std::string>> names{
      {"  \t Savings \t ", "Savings"}, {"   ", "Wallet"}, {"\t", "Wallet"}, {"Two  words", "Two  words"}};
  for (const auto& [typed, kept] : names) {
    // Blanks and tabs go from the two ends only: the double space inside "Two  words" is kept. The
    // second argument is used when nothing is left.
    EXPECT_EQ(AddWalletState::trimmedName(typed, "Wallet"), kept);
  }
  EXPECT_EQ(AddWalletState::trimmedName("  ", "Imported"), "Imported");

  sheet.setName("   ");
  sheet.create();
  ASSERT_TRUE(sheet.created());
  // A name blanked by the user falls back to plain "Wallet", not to the numbered "Wallet 2" that
  // the field started with.
  EXPECT_EQ(sheet.created()->record.name, "Wallet");

  // A second sheet on the same model. Its phrase differs from samplePhrase, held by "First", and
  // from kOther, which create has just used, because a wallet that is already there is refused.
  AddWalletState import;
  import.setWallets(&model);
  import.begin(Step::importPhrase);
  import.setName(" \t ");
  import.setPhrase("legal winner thank year wave sausage worth useful legal winner thank yellow");
  import.importPhrase();
  ASSERT_TRUE(import.created());
  EXPECT_EQ(import.created()->record.name, "Imported");
}

// A name typed (or pasted) past the bound keeps its first characters; its toast names it short.
TEST_F(Lifecycle, ALongNameIsBoundedAndShortInItsToast) {
  source->createPhrase = LifecycleWallets::samplePhrase;
  sheet.begin(Step::create);
  sheet.setName(QString(10'000, QChar('n')));
  // The cut happens as the name is set, so the field itself shows the bounded name before anything
  // is created.
  EXPECT_EQ(sheet.name().size(), static_cast<qsizetype>(core::names::maxLength));
  sheet.create();
  ASSERT_TRUE(sheet.created());
  EXPECT_EQ(sheet.created()->record.name, std::string(core::names::maxLength, 'n'));
  sheet.later();
  // The record keeps the whole bounded name and only the toast shortens it. The ellipsis counts
  // towards the limit: inSentenceLength - 1 letters and the one sign make inSentenceLength
  // characters before the suffix.
  EXPECT_EQ(toasts.text(), QString::fromStdString(std::string(core::names::inSentenceLength - 1, 'n') +
                                                  "\u2026" + AddWalletState::createdSuffix));
}

TEST_F(Lifecycle, TheWordCounterAndTheImportRule) {
  sheet.begin(Step::importPhrase);
  EXPECT_EQ(sheet.wordCount(), 0);
  EXPECT_FALSE(sheet.canImport());
  // Runs one past 24, the longest phrase length, to show that a count above it is refused like
  // those in between.
  for (int n = 1; n <= 25; ++n) {
    QString typed;
    for (int i = 0; i < n; ++i) typed += (i ? " " : "") + QStringLiteral("word");
    sheet.setPhrase(typed);
    EXPECT_EQ(sheet.wordCount(), n);
    // The rule goes by the count alone: the same word repeated twelve times may be sent to import.
    // Whether the words form a valid phrase is found out only by the import itself.
    EXPECT_EQ(sheet.canImport(), n == 12 || n == 15 || n == 18 || n == 21 || n == 24) << n;
  }
  // Capitals, commas, tabs, line breaks and other Unicode white space between the words.
  const QString messy = QStringLiteral(
      "  Legal,winner\tTHANK\n\nyear\u3000wave\u00A0sausage,, worth\u2028useful\r\nlegal winner , thank "
      "yellow ");
  // Neighbouring separators count as one: ",, " after "sausage" and " , " after "winner" add no
  // empty words, so the count is 12.
  sheet.setPhrase(messy);
  EXPECT_EQ(sheet.wordCount(), 12);
  sheet.importPhrase();
  ASSERT_EQ(sheet.step(), Step::done);
  EXPECT_EQ(sheet.wordCount(), 0);  // the phrase went with the import
  // What reaches the source is the cleaned phrase, in lower case with single spaces, not the text
  // as it was pasted.
  EXPECT_EQ(source->phrases.at(sheet.created()->id()),
            "legal winner thank year wave sausage worth useful legal winner thank yellow");
  // The first word is the default name, the second the toast's suffix.
  EXPECT_EQ(toasts.text(), "Imported imported");
}

TEST_F(Lifecycle, APasteOverTheCapIsRefusedWithTheVaultsSentence) {
  sheet.begin(Step::importPhrase);
  // One byte over the cap. The text is a single unbroken word, yet the count is 0 rather than 1,
  // so refused text isn't kept and counted. The sentence appears without Import being pressed.
  sheet.setPhrase(QString(phrase_words::maxPhraseBytes + 1, u'a'));
  EXPECT_EQ(sheet.wordCount(), 0);
  EXPECT_FALSE(sheet.canImport());
  EXPECT_EQ(sheet.error(), "That recovery phrase isn't valid.");
  // Back under the cap, the sentence goes.
  sheet.setPhrase(LifecycleWallets::samplePhrase);
  EXPECT_EQ(sheet.wordCount(), 12);
  EXPECT_EQ(sheet.error(), "");
  // The cap counts UTF-8 bytes: 1366 three-byte characters are over it.
  sheet.setPhrase(QString(1366, QChar(0x3042)));
  EXPECT_EQ(sheet.error(), "That recovery phrase isn't valid.");
}

TEST_F(Lifecycle, TheVaultsSentencesArePassedThrough) {
  source->add(LifecycleWallets::samplePhrase, "Main", true);
  model.reloadLocal();
  struct Case {
    const char* typed;
    std::string sentence;
  };
  // Both rows have twelve words from the list. Twelve times "abandon" fails BIP-39's checksum,
  // while "about" in the last place makes it right. That second phrase is the one stored as
  // "Main", and it is recognised despite its capitals.
  const std::vector<Case> cases{
      {"abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon",
       "That recovery phrase isn't valid."},
      {"ABANDON abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon About",
       "This wallet is already here as \u201cMain\u201d."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The same sheet serves both rows, so begin starts it over before each phrase is typed.
    sheet.begin(Step::importPhrase);
    sheet.setPhrase(c.typed);
    sheet.importPhrase();
    EXPECT_EQ(sheet.step(), Step::importPhrase);
    EXPECT_EQ(sheet.error().toStdString(), c.sentence);
    EXPECT_EQ(sheet.wordCount(), 12);  // the typed phrase stays
  }
}

TEST_F(Lifecycle, QuizAnswersIgnoreCaseAndSurroundingBlanksButNotInnerOnes) {
  createWallet();
  // Each form is applied to the first answer only, and the second is typed exactly, so the form
  // alone decides whether the quiz passes. The inner blank turns "ozone" into "o zone", which
  // fails.
  const std::vector<std::pair<std::function<std::string(const std::string&)>, bool>> forms{
      {[](const std::string& w) { return w; }, true},
      {[](const std::string& w) { return " \t" + w + "  "; }, true},
      {[](const std::string& w) { return QString::fromStdString(w).toUpper().toStdString(); }, true},
      {[](const std::string& w) { return w.substr(0, 1) + " " + w.substr(1); }, false},
      {[](const std::string& w) { return w + "s"; }, false},
  };
  for (const auto& [form, passes] : forms) {
    Flow t;
    t.createWallet();
    t.sheet.startQuiz();
    const auto asked = t.asked();
    ASSERT_EQ(asked.size(), 2u);
    // The pair is in rising order and never the same position twice, so the user is asked for the
    // words in the order they were written down.
    EXPECT_LT(t.sheet.quiz()[0], t.sheet.quiz()[1]);
    EXPECT_FALSE(t.sheet.canConfirm());
    t.sheet.setAnswer(0, QString::fromStdString(form(asked[0])));
    EXPECT_FALSE(t.sheet.canConfirm());
    t.sheet.setAnswer(1, " \t ");
    EXPECT_FALSE(t.sheet.canConfirm());  // blanks only are no answer
    t.sheet.setAnswer(1, QString::fromStdString(asked[1]));
    EXPECT_TRUE(t.sheet.canConfirm());
    t.sheet.confirm();
    EXPECT_EQ(t.sheet.step(), passes ? Step::done : Step::quiz);
  }
}

TEST_F(Lifecycle, EachQuizDrawsItsPairFromTheRandomSourceAndClearsTheAnswers) {
  createWallet();
  std::set<std::pair<std::size_t, std::size_t>> seen;
  for (int i = 0; i < 200; ++i) {
    // A failed confirm leaves the sheet on the quiz, so from the second round on it has to return
    // to the words before another quiz can start. The first round starts from the backup step.
    if (sheet.step() == Step::quiz) sheet.backToWords();
    sheet.startQuiz();
    ASSERT_EQ(sheet.quiz().size(), 2u);
    seen.insert({sheet.quiz()[0], sheet.quiz()[1]});
    // From the second round on, this shows the clearing: "x" and "y" were typed in the round
    // before, and had they stayed, confirm would be allowed at once.
    EXPECT_FALSE(sheet.canConfirm());
    sheet.setAnswer(0, "x");
    sheet.setAnswer(1, "y");
    sheet.confirm();
    EXPECT_EQ(sheet.error(), AddWalletState::mismatchText);
  }
  // Twelve words give 12 * 11 / 2 = 66 rising pairs. 200 even draws would be expected to meet
  // about 63 of them, so 40 leaves wide room for chance yet catches a source that is stuck or
  // badly skewed.
  EXPECT_GT(seen.size(), 40u);  // of 66 pairs
  // The same seed gives the same pairs.
  Flow a, b;
  // The two Flows are compared with each other rather than with fixed numbers, because the
  // standard leaves the distribution's algorithm to each library, and the same seed may give other
  // pairs elsewhere.
  a.createWallet();
  b.createWallet();
  a.sheet.startQuiz();
  b.sheet.startQuiz();
  EXPECT_EQ(a.sheet.quiz(), b.sheet.quiz());
  EXPECT_EQ(a.sheet.quizLabels(), b.sheet.quizLabels());
  // Positions start at 0 and the labels at 1: position 0 is "Word 1" and position 11 "Word 12".
  // The hint says the same in lower case.
  EXPECT_EQ(a.sheet.quizLabels()[0], QString("Word %1").arg(a.sheet.quiz()[0] + 1));
  EXPECT_EQ(a.sheet.quizHints()[1], QString("word %1").arg(a.sheet.quiz()[1] + 1));
}

TEST_F(Lifecycle, LaterAndAPassedQuizEndOnTheDoneStepWithTheirNoteAndToast) {
  QStringList created;
  QObject::connect(&sheet, &AddWalletState::walletCreated, &sheet, [&](const QString& id) { created << id; });
  createWallet("Main");
  // The signal comes once the wallet is stored, while the backup step still shows its words. The
  // toast waits until that step is left.
  ASSERT_EQ(created.size(), 1);
  EXPECT_EQ(created[0].toStdString(), sheet.created()->id());
  EXPECT_EQ(sheet.gridWords().size(), 12);
  EXPECT_EQ(sheet.gridWords()[0], "ozone");
  EXPECT_FALSE(toasts.hasToast());
  sheet.later();
  EXPECT_EQ(toasts.text(), "Main created");
  EXPECT_TRUE(sheet.notBackedUp());
  EXPECT_TRUE(sheet.gridWords().isEmpty());
  EXPECT_EQ(sheet.heldWords(), 0u);
  EXPECT_EQ(sheet.createdEvm().size(), 11);  // 6, "…", 4
  EXPECT_TRUE(sheet.createdEvm().startsWith("0x"));

  // asked() can't serve this wallet, since it reads kOther. samplePhrase is "abandon" eleven times
  // and then "about", so the answers can be typed without looking them up.
  Flow t;
  t.source->createPhrase = LifecycleWallets::samplePhrase;
  t.sheet.begin(Step::create);
  t.sheet.setName("Savings");
  t.sheet.create();
  t.sheet.startQuiz();
  t.answerQuiz({"abandon", "ABANDON"});
  // As the pair rises, only its second position can be 11, the place of "about". A quiz of 3 and 7
  // takes "abandon" twice; one of 3 and 11 needs its second answer replaced.
  const bool aboutAsked = t.sheet.quiz()[1] == 11;
  if (aboutAsked) t.sheet.setAnswer(1, "about");
  t.sheet.confirm();
  EXPECT_EQ(t.sheet.step(), Step::done);
  EXPECT_FALSE(t.sheet.notBackedUp());
  EXPECT_TRUE(t.model.wallets().front().record.backedUp);
  EXPECT_EQ(t.toasts.text(), "Savings created");
}

TEST_F(Lifecycle, AFailedMarkIsSaidOnTheDoneStep) {
  source->failMarking = true;
  createWallet("Main");
  sheet.startQuiz();
  answerQuiz(asked());
  sheet.confirm();
  // The wallet was stored at create and the answers were right, so a mark that can't be saved
  // doesn't hold the user on the quiz. The error and the note that it isn't backed up go along to
  // the done step.
  EXPECT_EQ(sheet.step(), Step::done);
  EXPECT_EQ(sheet.error(), "Couldn't save the wallet list. Check free space on this computer.");
  EXPECT_TRUE(sheet.notBackedUp());
  EXPECT_FALSE(model.wallets().front().record.backedUp);
}

TEST_F(Lifecycle, ClosingWipesTheWordsAndKeepsTheWallet) {
  createWallet("Main");
  // Closes on the backup step. The wallet is already in the source, so only the sheet's copy of
  // the words goes, and unlike Later this shows no toast.
  sheet.close();
  EXPECT_EQ(sheet.heldWords(), 0u);
  EXPECT_TRUE(sheet.gridWords().isEmpty());
  EXPECT_FALSE(toasts.hasToast());
  ASSERT_EQ(model.wallets().size(), 1u);
  EXPECT_FALSE(model.wallets().front().record.backedUp);
}

TEST(PhraseWords, SplitAtWhiteSpaceAndCommasThenLowerCase) {
  // The text mixes an em space, a next-line control and a no-break space, which all separate
  // words, with a doubled comma that must not yield an empty one. The capital umlaut shows that
  // lower-casing goes beyond ASCII.
  const auto phrase = phrase_words::fromText(QStringLiteral("\u2003Ärger,,ZEBRA\u0085b\u00A0c\u200Bd"), 4096);
  ASSERT_TRUE(phrase);
  const auto split = phrase_words::split(*phrase);
  std::vector<std::string> texts;
  for (const auto& w : split) texts.push_back(support::textOf(w));
  // U+200B (zero width space) is not White_Space: it stays inside its word.
  EXPECT_EQ(texts, (std::vector<std::string>{"\u00e4rger", "zebra", "b", "c\u200bd"}));
  EXPECT_EQ(phrase_words::count(*phrase), 4u);
  // No word's buffer has spare room beyond its text.
  for (const auto& w : split) EXPECT_EQ(w.capacity(), w.size());
  const auto typed = phrase_words::answer(QStringLiteral(" \tHeLLo \t"));
  ASSERT_TRUE(typed);
  EXPECT_EQ(support::textOf(*typed), "hello");
  // An answer has a length bound of its own, below 300 letters; past it there is no result at all
  // rather than a shortened word.
  EXPECT_FALSE(phrase_words::answer(QString(300, u'a')));
}

// The recovery phrase sheet.
class Phrase : public Lifecycle {
 protected:
  // The wallet is added as not yet backed up, and the model is reloaded before the state is given
  // its id, so that the state can find the record.
  Phrase() {
    record = source->add(kOther, "Main", false);
    model.reloadLocal();
    state.setWallets(&model);
    state.setToasts(&toasts);
    state.setWalletID(QString::fromStdString(record.id.uuidString()));
  }
  // A copy taken when the wallet was added. It doesn't follow later marks, so the tests read
  // backedUp from the model and use this for the id.
  wallet::WalletRecord record;
  RecoveryPhraseState state;
};

TEST_F(Phrase, RevealThenIWroteItDownMarksAndCloses) {
  int dismissed = 0;
  QObject::connect(&state, &RecoveryPhraseState::dismiss, &state, [&] { ++dismissed; });
  EXPECT_EQ(state.walletName(), "Main");
  EXPECT_EQ(state.action(), "reveal");
  EXPECT_FALSE(state.revealed());
  // This source has no prompt to wait for, so the reveal has finished when the call returns and
  // its result can be checked without draining the executor.
  state.reveal();
  EXPECT_TRUE(state.revealed());
  EXPECT_EQ(state.gridWords().size(), 12);
  EXPECT_EQ(state.gridWords()[11], "picnic");
  EXPECT_EQ(state.action(), "wroteItDown");
  state.wroteItDown();
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(state.revealed());
  EXPECT_EQ(toasts.text(), "Marked as backed up");
  EXPECT_EQ(toasts.kindName(), "success");
  EXPECT_TRUE(model.wallets().front().record.backedUp);

  // Backed up: "Done" wipes and closes without a toast.
  toasts.dismiss();
  state.reveal();
  EXPECT_EQ(state.action(), "done");
  state.done();
  EXPECT_EQ(dismissed, 2);
  EXPECT_FALSE(toasts.hasToast());
  EXPECT_EQ(state.heldWords(), 0u);
}

TEST_F(Phrase, AFailedMarkIsShownAndTheWordsStay) {
  int dismissed = 0;
  QObject::connect(&state, &RecoveryPhraseState::dismiss, &state, [&] { ++dismissed; });
  source->failMarking = true;
  state.reveal();
  state.wroteItDown();
  EXPECT_EQ(dismissed, 0);
  // The words stay in sight after a failed save, so the user can press the same button again
  // without another reveal.
  EXPECT_TRUE(state.revealed());
  EXPECT_EQ(state.error(), "Couldn't save the wallet list. Check free space on this computer.");
  EXPECT_FALSE(toasts.hasToast());
  EXPECT_EQ(state.action(), "wroteItDown");
  // Saved on the next try: the sentence goes and the sheet closes.
  source->failMarking = false;
  state.wroteItDown();
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(state.error(), "");
  EXPECT_EQ(toasts.text(), "Marked as backed up");
}

TEST_F(Phrase, MissingKeysUnknownIdsAndVanishedWallets) {
  // The record stays while its phrase goes, so the wallet is still listed but has nothing to
  // reveal.
  source->phrases.clear();
  state.reveal();
  EXPECT_EQ(state.error(), "This wallet's key is missing. Restore it from the recovery phrase.");
  EXPECT_FALSE(state.busy());
  EXPECT_EQ(state.action(), "reveal");

  RecoveryPhraseState unknown;
  unknown.setWallets(&model);
  unknown.setWalletID("not a wallet id");
  // An id that matches no wallet makes reveal do nothing: no words, and no error either.
  unknown.reveal();
  EXPECT_FALSE(unknown.revealed());
  EXPECT_EQ(unknown.error(), "");
  EXPECT_EQ(unknown.walletName(), "");

  // The wallet goes while its words show: no name, and "Done".
  source->phrases[record.id.uuidString()] = kOther;
  state.reveal();
  ASSERT_TRUE(state.revealed());
  source->records.clear();
  model.reloadLocal();
  EXPECT_EQ(state.walletName(), "");
  // With its record gone there is nothing left to mark, so the button only closes, although this
  // wallet was never backed up.
  EXPECT_EQ(state.action(), "done");
}

TEST_F(Phrase, AnAnswerAfterCloseOrAfterANewerRevealWritesNothing) {
  // Held answers: the source asks a prompt that the test answers later.
  struct HeldPrompt final : platform::DeviceAuthenticator {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<bool> answers;  // true: the right password; false: cancel
    int asked = 0;
    // Runs on the source's worker thread and holds it there until the test answers. The count is
    // raised before the wait, so waitAsked can tell that the prompt is up. An answer queued
    // earlier is taken at once.
    Answer requestPassword(std::string_view) override {
      std::unique_lock guard(lock);
      ++asked;
      // One condition variable serves both directions, the test waiting for a question and the
      // worker waiting for an answer, so every waiter is woken and checks its own condition.
      cv.notify_all();
      cv.wait(guard, [&] { return !answers.empty(); });
      const bool right = answers.front();
      answers.pop_front();
      Answer a;
      a.status = right ? Status::success : Status::cancelled;
      // 13 is the length of "correct horse" without its closing null. A cancelled answer carries
      // no password.
      if (right)
        a.password =
            platform::SecretBytes(std::span(reinterpret_cast<const std::uint8_t*>("correct horse"), 13));
      return a;
    }
    Answer choosePassword(std::string_view r) override { return requestPassword(r); }
    void answer(bool right) {
      std::lock_guard guard(lock);
      answers.push_back(right);
      cv.notify_all();
    }
    // The count covers all prompts so far, so each further reveal in the test waits for the next
    // number.
    void waitAsked(int n) {
      std::unique_lock guard(lock);
      cv.wait(guard, [&] { return asked >= n; });
    }
  };
  // Declared before the source that keeps a pointer to it, so it is destroyed after that source.
  HeldPrompt prompt;
  auto held = std::make_shared<LifecycleWallets>(main, &prompt);
  const auto wallet = held->add(kOther, "Main", false);
  WalletsViewModel heldModel{WalletsViewModel::Services{.source = held, .chains = {}}};
  RecoveryPhraseState sheetState;
  sheetState.setWallets(&heldModel);
  sheetState.setWalletID(QString::fromStdString(wallet.id.uuidString()));

  // The worker's results arrive as jobs that run on this thread when drained. It gives up after
  // 500 rounds of up to 10 ms, about five seconds, without failing, so the check after each call
  // is what reports a missing result.
  const auto drainUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      main.waitForJob(std::chrono::milliseconds(10));
      main.drain();
    }
  };
  // Cancelled: the vault's sentence, and Reveal again.
  sheetState.reveal();
  EXPECT_TRUE(sheetState.busy());
  sheetState.reveal();  // while busy: nothing more is asked
  prompt.waitAsked(1);
  prompt.answer(false);
  drainUntil([&] { return !sheetState.busy(); });
  EXPECT_EQ(sheetState.error(), "Cancelled.");

  // Closed while the prompt is up, then answered with the right password: nothing reaches the sheet.
  sheetState.reveal();
  EXPECT_EQ(sheetState.error(), "");
  // Waits until the worker is really inside the prompt. Without this, close could come before the
  // question and the late answer would not be tested.
  prompt.waitAsked(2);
  sheetState.close();
  // close frees the sheet at once, although the worker is still held in the prompt.
  EXPECT_FALSE(sheetState.busy());
  prompt.answer(true);
  // The job must be seen to arrive before the checks below, or they would pass merely because the
  // answer hadn't come yet.
  ASSERT_TRUE(main.waitForJob(std::chrono::seconds(10)));  // the worker's one answer
  main.drain();
  EXPECT_FALSE(sheetState.revealed());
  EXPECT_EQ(sheetState.heldWords(), 0u);
  EXPECT_EQ(sheetState.action(), "reveal");

  // Opened again: it starts hidden and reveals on its own reveal.
  sheetState.reveal();
  prompt.waitAsked(3);
  prompt.answer(true);
  drainUntil([&] { return sheetState.revealed(); });
  EXPECT_EQ(sheetState.gridWords().size(), 12);
}

}  // namespace
}  // namespace brisel::app::test
