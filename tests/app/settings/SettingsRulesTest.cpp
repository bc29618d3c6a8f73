// The settings' rules without a view: the daily limit's menu values, its change rule (equal, lower,
// and a raise that passes, is cancelled, refused or cannot be checked, judged against the stored
// limit read at the choice), and the profile name's save.

#include "app/settings/DailyLimit.h"
#include "app/settings/ProfileName.h"
#include "app/settings/ProfileSettingsState.h"
#include "app/settings/SettingsPageState.h"
#include "app/wallets/SecurityCardsText.h"
#include "support/TempHome.h"
#include "wallet/service/SpendLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

TEST(DailyLimit, TheMenuOffersTheCurrentLimitAmongItsValues) {
  // 500 is one of the seven fixed values, so nothing is added.
  EXPECT_EQ(daily_limit::options(500), (std::vector<long long>{100, 250, 500, 1000, 2000, 5000, 10000}));
  const auto eight = daily_limit::options(750);
  ASSERT_EQ(eight.size(), 8u);
  // 750 is not a fixed value and is inserted in ascending order: after 100, 250 and 500, so at
  // index 3. A limit above or below all the others goes to the end or the front, so the menu can
  // show any current limit as selected.
  EXPECT_EQ(eight[3], 750);
  EXPECT_EQ(daily_limit::options(20000).back(), 20000);
  EXPECT_EQ(daily_limit::options(0).front(), 0);
  // Cents are cut off, not rounded: 750.9 would otherwise show as 751, more than the limit allows.
  EXPECT_EQ(daily_limit::whole(750.9), 750);
  EXPECT_EQ(daily_limit::money(1000), "$1,000");
  EXPECT_EQ(daily_limit::note(500),
            "Every send, swap and trade asks for your wallet password. Brisel stops at $500 a day, counting "
            "every move it can price.");
}

// A stored limit past the wallet's bound (a hand-edited settings file) reads as the bound for the
// wallet's own checks, the settings pane and the security card alike, and both views say so.
TEST(DailyLimit, OneBoundForTheWalletTheSettingsAndTheCard) {
  using wallet::Decimal;
  test::TempHome home;
  auto defaults = std::make_shared<platform::UserDefaults>(home.configHome() / "defaults.json");
  wallet::SpendLimit limit(defaults);
  const auto now = platform::Date::fromUnix(1'800'000'000);
  // Spent once, before the cases, and counted in each of them: 2500 - 330.5 leaves 2169.5, and the
  // bound of 1000000000 leaves 999999669.5.
  limit.record(*Decimal::parse("330.5"), now);
  struct Case {
    std::string stored;
    long long shown;
    std::string cardLimit, left;
    bool above;
  };
  // The first value does not even fit a 64-bit integer. The second equals the bound exactly and
  // does not count as above it, so the card adds no remark there.
  const Case cases[] = {
      {"99999999999999999999", 1'000'000'000, "$1000000000, the highest limit that counts", "$999999669.5",
       true},
      {"1000000000", 1'000'000'000, "$1000000000", "$999999669.5", false},
      {"2500", 2500, "$2500", "$2169.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written as raw text under the key the limit is read from. One SpendLimit serves all cases
    // because it reads the stored value again each time.
    defaults->set(wallet::SpendLimit::limitKey, c.stored);
    const Decimal read = limit.dailyLimitUSD();
    EXPECT_EQ(limit.storedAboveMax(), c.above);
    EXPECT_EQ(daily_limit::whole(read.toDouble()), c.shown);
    const auto lines =
        SpendPolicyText::lines(read, SpendPolicyText::leftToday(read, limit.spentLast24h(now)), Decimal(100),
                               limit.storedAboveMax());
    EXPECT_EQ(lines[0].second, c.cardLimit);
    EXPECT_EQ(lines[1].second, c.left);
    // What the wallet itself would still allow has to equal what the card promises; otherwise a
    // send could be refused although the card shows room for it.
    EXPECT_EQ(limit.remaining(now), SpendPolicyText::leftToday(read, limit.spentLast24h(now)));
  }
  // whole() has to apply the bound by itself too: 1e20 is beyond long long, and converting it
  // unbounded is undefined.
  EXPECT_EQ(daily_limit::whole(1e20), 1'000'000'000);
  EXPECT_EQ(daily_limit::note(1'000'000'000, true),
            "Every send, swap and trade asks for your wallet password. Brisel stops at $1,000,000,000 a day, "
            "counting every move it can price. The stored limit is higher than $1,000,000,000, the highest "
            "that counts, so Brisel stops there.");
}

// Stands in for the settings around a Chooser. stored is the limit it reads and writes; the lists
// record, in order, what it asked, said, applied and wrote.
struct Attempt {
  long long stored = 500;
  std::vector<std::string> reasons;
  std::vector<std::pair<std::string, bool>> toasts;
  std::vector<long long> applied;
  std::vector<long long> writes;
};

// The callbacks hold run by reference, so it must outlive the Chooser, while answer is copied.
// Without an answer done is never called, which is the state of a password prompt still open.
daily_limit::Chooser chooser(Attempt& run, std::optional<wallet::OwnerCheck> answer) {
  return {.stored = [&run] { return run.stored; },
          .store =
              [&run](long long usd) {
                run.stored = usd;
                // Logged apart from stored, so that writing the same value again would be noticed
                // too.
                run.writes.push_back(usd);
              },
          .applied = [&run](long long usd) { run.applied.push_back(usd); },
          .toast = [&run](const std::string& text, bool error) { run.toasts.emplace_back(text, error); },
          .checkOwner =
              [&run, answer](std::string reason, std::function<void(wallet::OwnerCheck)> done) {
                run.reasons.push_back(reason);
                if (answer) done(*answer);  // else: still asking
              }};
}

TEST(DailyLimit, AChoiceLowersAtOnceAndRaisesOnlyWithTheOwnersPassword) {
  using wallet::OwnerCheck;
  struct Case {
    const char* name;
    long long stored;
    long long chosen;
    std::optional<OwnerCheck> answer;
    long long storedAfter;
    std::vector<std::string> reasons;
    std::vector<std::pair<std::string, bool>> toasts;
  };
  const std::string raise = "Raise your daily limit to $1,000";
  // "lower" expects no reasons although the check would pass: going down must not ask for the
  // password at all. A cancelled and a refused check give the same text, while notEvaluable tells
  // the user what is missing.
  const std::vector<Case> cases{
      {"equal", 500, 500, OwnerCheck::passed, 500, {}, {}},
      {"lower", 1000, 250, OwnerCheck::passed, 250, {}, {{"Daily limit $250", false}}},
      {"raise, passed", 500, 1000, OwnerCheck::passed, 1000, {raise}, {{"Daily limit $1,000", false}}},
      {"raise, cancelled",
       500,
       1000,
       OwnerCheck::cancelled,
       500,
       {raise},
       {{"Not confirmed, so the limit stays $500", true}}},
      {"raise, wrong password",
       500,
       1000,
       OwnerCheck::refused,
       500,
       {raise},
       {{"Not confirmed, so the limit stays $500", true}}},
      {"raise, no device key",
       500,
       1000,
       OwnerCheck::notEvaluable,
       500,
       {raise},
       {{"Add a wallet first: raising the limit asks for your wallet password", true}}},
      {"raise, still asking", 500, 1000, std::nullopt, 500, {raise}, {}},
      // The pane still shows 2000, but the limit was lowered to 250 elsewhere: 1000 is a raise.
      {"lowered elsewhere",
       250,
       1000,
       OwnerCheck::cancelled,
       250,
       {raise},
       {{"Not confirmed, so the limit stays $250", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attempt run;
    run.stored = c.stored;
    // The Chooser is a temporary. That is enough here because the owner check either answers
    // within choose() or does not answer at all.
    chooser(run, c.answer).choose(c.chosen);
    EXPECT_EQ(run.stored, c.storedAfter);
    // A write happens exactly when the limit changes: equal, cancelled, refused and unanswered
    // choices must not even write the old value back.
    EXPECT_EQ(run.writes.empty(), c.storedAfter == c.stored);
    EXPECT_EQ(run.reasons, c.reasons);
    EXPECT_EQ(run.toasts, c.toasts);
    if (c.storedAfter != c.stored) {
      EXPECT_EQ(run.applied, std::vector<long long>{c.storedAfter});
    }
  }
}

TEST(ProfileName, ASaveStoresTheTrimmedNameCutToFortyCharacters) {
  struct Case {
    const char* name;
    std::string draft;
    std::string stored;
    std::optional<std::string> saved;
  };
  // 50 characters, the emoji among them one each (a family of four is one character).
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  // Each round adds one family and nine letters, ten characters in all, so five rounds make 50.
  // The family alone is seven code points and 25 bytes in UTF-8, so a cut by bytes or code points
  // would land elsewhere.
  std::string fifty;
  for (int i = 0; i < 5; ++i) fifty += family + "Adaline12";
  std::string forty;
  // Exactly the first four rounds of fifty: the cut falls just before the fifth family and leaves
  // no emoji split.
  for (int i = 0; i < 4; ++i) forty += family + "Adaline12";
  // The trimmed draft is compared with the stored name as it stands. That makes " Ada" against a
  // typed "Ada" a change worth saving, while "  Ada\n" against "Ada" is none, and a blank draft
  // never replaces a name.
  const std::vector<Case> cases{
      {"blank", " \n\t ", "Ada", std::nullopt},
      {"empty", "", "", std::nullopt},
      {"equal", "Ada", "Ada", std::nullopt},
      {"equal once trimmed", "  Ada\n", "Ada", std::nullopt},
      {"spaces around", "  Grace Hopper ", "Ada", "Grace Hopper"},
      {"stored with spaces, typed without", "Ada", " Ada", "Ada"},
      {"fifty characters", fifty, "Ada", forty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both functions must agree, or the field would offer a save that stores nothing.
    EXPECT_EQ(profile_name::dirty(c.draft, c.stored), c.saved.has_value());
    EXPECT_EQ(profile_name::saved(c.draft, c.stored), c.saved);
  }
  EXPECT_EQ(profile_name::savedToast("Grace Hopper"), "Brisel will call you Grace Hopper");
}

TEST(ProfileName, TheFieldsStateFollowsTheDraftAndTheStoredName) {
  ProfileSettingsState state;
  state.setStored("Ada");
  state.setDraft("  Ada ");
  EXPECT_FALSE(state.dirty());
  // Nothing to save reads as an empty string here, where profile_name::saved gives no value.
  EXPECT_EQ(state.savedName(), "");
  state.setDraft(" Grace ");
  // No new call to setStored is needed: the state judges each draft against the name it already
  // has.
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.savedName(), "Grace");
  EXPECT_EQ(ProfileSettingsState::savedToast("Grace"), "Brisel will call you Grace");
}

TEST(SettingsPage, SevenTabsAndTheHomeSwitchesSentences) {
  // Every tab is itself a list, with its id at index 0 and its title at index 1.
  const QVariantList tabs = SettingsPageState::tabs();
  ASSERT_EQ(tabs.size(), 7);
  EXPECT_EQ(tabs[1].toList().value(1).toString(), "Safety");
  EXPECT_EQ(tabs[6].toList().value(0).toString(), "home");
  EXPECT_TRUE(SettingsPageState::isTab("cloud"));
  EXPECT_FALSE(SettingsPageState::isTab("wallets"));
  EXPECT_FALSE(SettingsPageState::isTab("Cloud"));
  // An id that is no tab falls back to the profile pane, so an outdated or mistyped request still
  // opens something.
  EXPECT_EQ(SettingsPageState::pane("wallets"), "profile");
  EXPECT_EQ(SettingsPageState::pane("sites"), "sites");
  EXPECT_EQ(SettingsPageState::switchToast("balance", true), "Balance shown on Home");
  EXPECT_EQ(SettingsPageState::switchToast("markets", false), "Markets hidden on Home");
  EXPECT_EQ(SettingsPageState::switchToast("today", true), "Today shown on Home");
  // An unknown switch gives an empty text instead of a sentence with a gap in it.
  EXPECT_EQ(SettingsPageState::switchToast("other", true), "");
}

}  // namespace
}  // namespace brisel::app
