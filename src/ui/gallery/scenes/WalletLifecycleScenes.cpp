/*
 * Builds the gallery scenes for adding a wallet, showing a recovery phrase and the online badge.
 * They share one QML page, whose "sheet" property picks what is shown. For the add and phrase
 * scenes, `walletSource` makes a fresh in-memory LifecycleWallets, and once the page is up
 * `afterLoad` finds the sheet's state object under the root and calls its operations. The waits
 * between steps matter, because a step works on what the one before it put on screen.
 */
#include "ui/gallery/Scenes.h"

#include "app/AppRoot.h"
#include "app/wallets/AddWalletState.h"
#include "app/wallets/RecoveryPhraseState.h"
#include "ui/fixtures/LifecycleWallets.h"

#include <QQmlProperty>

namespace brisel::gallery {

namespace {

using fixtures::LifecycleWallets;

// BIP-39's published 24-word vector 00000000...: the longest grid.
constexpr const char* kPhrase24 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon art";
// The quiz scenes type its first two words, "ozone" and "drill", as literals, so a new phrase here
// needs new words there.
constexpr const char* kPhrase12 =
    "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic";

// Null when the root has no "app" property of this type, so it suits scenes whose root carries
// one.
app::AppRoot* appOf(QQuickItem& root) { return root.property("app").value<app::AppRoot*>(); }

// Searches the root's QObject children at any depth and gives the first T, or null while the sheet
// has not made its state.
template <class T>
T* stateIn(QQuickItem& root) {
  return root.findChild<T*>();
}

// Sets the text of the first item of that name that has a "text" property.
void typeInto(QQuickItem& root, const QString& name, const QString& text, int which = 0) {
  // The item set is number `which`, counted from zero. With too few matches nothing is typed and
  // nothing fails, so a renamed field shows up as an empty one in the picture.
  const auto items = itemsNamed(&root, name);
  if (static_cast<int>(items.size()) > which)
    items[static_cast<std::size_t>(which)]->setProperty("text", text);
}

}  // namespace

std::vector<Scene> walletLifecycleScenes() {
  // The builders below hold this by reference, so they run only inside this function. The
  // callbacks stored in a scene run later and capture by value.
  std::vector<Scene> scenes;
  // A scene of the add-wallet sheet (over wallets in memory with one already there when `existing`),
  // driven by `drive` once it is up.
  const auto add = [&](std::string name, QString start, int height, std::function<void(QQuickItem&)> drive,
                       bool existing = false) {
    Scene s{.name = std::move(name),
            .source = "qrc:/gallery/WalletSheetScene.qml",
            .width = 500,
            .height = height};
    s.takesState = true;
    s.properties = {{"sheet", "add"}, {"start", start}};
    s.walletSource = [existing](platform::MainExecutor& main) {
      auto source = std::make_shared<LifecycleWallets>(main);
      source->createPhrase = kPhrase12;
      // The duplicate scene imports this same phrase, so the wallet has to be there before the
      // page loads.
      if (existing) source->add(LifecycleWallets::samplePhrase, "Main", true);
      return source;
    };
    s.setUp = [](app::AppModel&, app::ToastCenter&) {};
    // The first wait lets the sheet make its state before `drive` looks for it, the second lets
    // the result be drawn. `drive` is empty for scenes that show the sheet as it opens.
    s.afterLoad = [drive](QQuickItem& root) {
      settle(100);
      if (drive) drive(root);
      settle(200);
    };
    scenes.push_back(std::move(s));
  };
  // Looked up again at each call, since the state does not exist yet when the scenes are built.
  const auto flow = [](QQuickItem& root) { return stateIn<app::AddWalletState>(root); };
  const auto created = [flow](QQuickItem& root) {
    flow(root)->create();
    settle(50);
  };

  add("wallet-add-pick", "", 520, {});
  add("wallet-add-pick-offline", "", 520, [](QQuickItem& root) { appOf(root)->network()->setOnline(false); });
  add("wallet-add-create", "create", 640, {});
  // Ten words, short of BIP-39's smallest phrase of 12, and no import is run: a phrase still being
  // typed.
  add("wallet-add-import", "importPhrase", 700, [](QQuickItem& root) {
    typeInto(root, "phraseEditor", "legal winner thank year wave sausage worth useful legal winner");
  });
  add(
      "wallet-add-import-duplicate", "importPhrase", 720,
      [flow](QQuickItem& root) {
        typeInto(root, "phraseEditor", LifecycleWallets::samplePhrase);
        flow(root)->importPhrase();
      },
      true);
  add("wallet-add-backup", "create", 620, created);
  // One answer is filled in and confirm is not called, so the quiz is seen halfway.
  add("wallet-add-quiz", "create", 520, [flow, created](QQuickItem& root) {
    created(root);
    flow(root)->startQuiz();
    settle(50);
    typeInto(root, "answerField", "ozone", 0);
  });
  add("wallet-add-quiz-mismatch", "create", 540, [flow, created](QQuickItem& root) {
    created(root);
    flow(root)->startQuiz();
    settle(50);
    typeInto(root, "answerField", "ozone", 0);
    typeInto(root, "answerField", "drill", 1);
    flow(root)->confirm();
  });
  add("wallet-add-done-not-backed-up", "create", 560, [flow, created](QQuickItem& root) {
    created(root);
    flow(root)->later();
  });
  // The phrase of the duplicate scene again, but over a source with no wallet in it, so the import
  // goes through.
  add("wallet-add-done-imported", "importPhrase", 480, [flow](QQuickItem& root) {
    typeInto(root, "phraseEditor", LifecycleWallets::samplePhrase);
    flow(root)->importPhrase();
  });

  // The recovery phrase sheet of a wallet of `phrase` (its key gone when `lost`), revealed or not.
  const auto phrase = [&](std::string name, const char* words, bool backedUp, bool lost, bool reveal,
                          int height) {
    // The wallet's id is known only once `walletSource` has run. The two callbacks share this
    // string: the source writes it, `afterLoad` reads it.
    auto id = std::make_shared<std::string>();
    Scene s{.name = std::move(name),
            .source = "qrc:/gallery/WalletSheetScene.qml",
            .width = 500,
            .height = height};
    s.takesState = true;
    s.properties = {{"sheet", "phrase"}};
    s.walletSource = [id, words, backedUp, lost](platform::MainExecutor& main) {
      auto source = std::make_shared<LifecycleWallets>(main);
      const auto record = source->add(words, "Main", backedUp);
      *id = record.id.uuidString();
      // Cleared after the add, so the wallet stays listed while its words are gone and a reveal
      // has nothing to read.
      if (lost) source->phrases.clear();
      return source;
    };
    s.setUp = [](app::AppModel&, app::ToastCenter&) {};
    s.afterLoad = [id, reveal](QQuickItem& root) {
      // The scene's properties were set before the source made its wallet: the id comes now.
      root.setProperty("walletID", QString::fromStdString(*id));
      settle(100);
      if (reveal) {
        if (auto* state = stateIn<app::RecoveryPhraseState>(root)) state->reveal();
      }
      settle(200);
    };
    scenes.push_back(std::move(s));
  };
  // The three flags are backed up, lost and reveal, in that order.
  phrase("wallet-phrase-hidden", kPhrase12, false, false, false, 300);
  phrase("wallet-phrase-error", kPhrase12, false, true, true, 320);
  phrase("wallet-phrase-12", kPhrase12, false, false, true, 480);
  phrase("wallet-phrase-24", kPhrase24, true, false, true, 640);

  Scene badge{.name = "wallet-badge-online-offline",
              .source = "qrc:/gallery/WalletSheetScene.qml",
              .width = 460,
              .height = 200};
  badge.takesState = true;
  badge.properties = {{"sheet", "badge"}};
  scenes.push_back(std::move(badge));
  return scenes;
}

}  // namespace brisel::gallery
