// The home markets card's looks as stored: the catalogue, the reading of a stored text, and the one
// live settings object that the picker writes and the card reads.

#include "app/kit/MarketCardStyle.h"
#include "app/stores/HomeSettings.h"
#include "app/shell/Toasts.h"
#include "platform/UserDefaults.h"
#include "support/FullFolder.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app::test {
namespace {

namespace style = market_card_style;

// Order is checked along with content: the loop compares position by position, so moving a look
// fails here even when none is added or lost.
TEST(MarketCardStyle, TheCatalogueInItsOrder) {
  const std::vector<std::vector<std::string_view>> expected{
      {"holo", "Holo", "sparkles"},
      {"stocks", "Stocks", "list.bullet"},
      {"swipe", "Swipe", "rectangle.split.3x1"},
      {"heatmap", "Heatmap", "square.grid.2x2"},
      {"spotlight", "Spotlight", "chart.xyaxis.line"},
      {"headline", "Headline", "text.quote"},
      {"rings", "Rings", "circle.circle"},
      {"moodBar", "Mood bar", "chart.bar"},
      {"dial", "Dial", "gauge.with.needle"},
  };
  // This asserts rather than expects because the loop indexes style::all up to the expected size,
  // and a shorter catalogue would be read past its end.
  ASSERT_EQ(style::all.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(style::raw(style::all[i]), expected[i][0]);
    EXPECT_EQ(style::title(style::all[i]), expected[i][1]);
    EXPECT_EQ(style::icon(style::all[i]), expected[i][2]);
    // The way back matters as much: the raw text is what gets stored, so it must lead to the look
    // it came from.
    EXPECT_EQ(style::fromRaw(expected[i][0]), style::all[i]);
  }
}

// The two readers differ on a text that matches nothing: fromRaw reports no look, while shown
// falls back to holo. Case and spaces count, so "moodbar" is not "moodBar", and a title such as
// "Holo" is not a raw value.
TEST(MarketCardStyle, OnlyAnExactRawValueNamesALook) {
  for (const char* text : {"Holo", "Stocks", "moodbar", "mood bar", "", " holo", "holo "}) {
    EXPECT_EQ(style::fromRaw(text), std::nullopt) << '"' << text << '"';
    EXPECT_EQ(style::shown(text), MarketCardStyle::holo) << '"' << text << '"';
  }
  // A look other than the fallback, so a shown that answered holo to everything would fail.
  EXPECT_EQ(style::shown("moodBar"), MarketCardStyle::moodBar);
}

class HomeSettingsTest : public testing::Test {
 protected:
  // Each call builds a new object over the same file, so a second call sees only what reached the
  // disk. The tests use that to play the next start of the app.
  std::shared_ptr<platform::UserDefaults> defaults() {
    return std::make_shared<platform::UserDefaults>(home.configHome() / "Brisel" / "defaults.json");
  }
  brisel::test::TempHome home;
};

TEST_F(HomeSettingsTest, AbsentMeansHoloAndAPickIsStoredAndShownToEveryReader) {
  auto stored = defaults();
  HomeSettings settings(stored);
  EXPECT_EQ(settings.marketStyle(), "holo");
  EXPECT_EQ(settings.marketLook(), "holo");
  EXPECT_FALSE(stored->value(style::key));  // reading writes nothing
  int card = 0;
  int picker = 0;
  // Two connections to one object stand for the card and the picker; both must hear of a change,
  // whichever of them made it.
  QObject::connect(&settings, &HomeSettings::marketStyleChanged, [&] { ++card; });
  QObject::connect(&settings, &HomeSettings::marketStyleChanged, [&] { ++picker; });
  settings.setMarketStyle("stocks");
  EXPECT_EQ(settings.marketLook(), "stocks");
  EXPECT_EQ(stored->string(style::key), "stocks");
  EXPECT_EQ(card, 1);
  EXPECT_EQ(picker, 1);
  // The tile already selected writes the same value again; nothing changes.
  settings.setMarketStyle("stocks");
  EXPECT_EQ(card, 1);
  // The next start reads it back.
  EXPECT_EQ(HomeSettings(defaults()).marketStyle(), "stocks");
}

TEST_F(HomeSettingsTest, AStoredTextThatNamesNoLookDrawsHoloAndStaysStored) {
  auto stored = defaults();
  // A title, not a raw value. marketStyle hands back the stored text as it is, while marketLook
  // resolves it to a look that can be drawn.
  stored->set(style::key, "Holo");
  HomeSettings settings(stored);
  EXPECT_EQ(settings.marketStyle(), "Holo");
  EXPECT_EQ(settings.marketLook(), "holo");
  EXPECT_EQ(stored->string(style::key), "Holo");
  stored->set(style::key, 12);  // not text: the default
  // Unlike "Holo" above, which marketStyle passes through, a number never counts as a stored
  // choice, so marketStyle itself gives the default.
  EXPECT_EQ(HomeSettings(stored).marketStyle(), "holo");
  // Without defaults the choice lives in memory only.
  HomeSettings memory(nullptr);
  memory.setMarketStyle("dial");
  EXPECT_EQ(memory.marketLook(), "dial");
}

TEST_F(HomeSettingsTest, TheCardSwitchesReadTheirDefaultsAndStoreWhatIsSet) {
  auto stored = defaults();
  stored->set(HomeSettings::todayKey, "yes");  // not a truth value: the default
  HomeSettings settings(stored);
  EXPECT_FALSE(settings.showBalance());
  EXPECT_TRUE(settings.showMarkets());
  EXPECT_TRUE(settings.showToday());
  int markets = 0;
  QObject::connect(&settings, &HomeSettings::showMarketsChanged, [&] { ++markets; });
  settings.setShowMarkets(false);
  settings.setShowMarkets(false);
  settings.setShowBalance(true);
  // Two identical calls, one notice: only the first moved the switch from its default of true.
  EXPECT_EQ(markets, 1);
  EXPECT_EQ(stored->boolean(HomeSettings::marketsKey), false);
  EXPECT_EQ(stored->boolean(HomeSettings::balanceKey), true);
  const HomeSettings again(defaults());
  EXPECT_FALSE(again.showMarkets());
  EXPECT_TRUE(again.showBalance());
  EXPECT_TRUE(again.showToday());
}

// On a disk that takes no more bytes, a switch or look does not change: the save toast shows, the
// notice goes out so a switch that moved reads the stored value again, and nothing is thrown.
TEST(HomeSettingsOnAFullDisk, AChoiceThatCannotBeStoredStaysAsStored) {
  brisel::test::TempHome home;
  brisel::test::FullFolder disk(home.configHome() / "Brisel");
  if (!disk.ready()) GTEST_SKIP() << "no way to make a folder refuse writes here";
  auto stored = std::make_shared<platform::UserDefaults>(disk.path() / "defaults.json");
  // Keeps each toast's text and kind in the order shown, so the test can count them as well as
  // read them.
  struct Shown : Toasts {
    void show(const std::string& text, std::optional<Kind> kind) override { shown.emplace_back(text, kind); }
    std::vector<std::pair<std::string, std::optional<Kind>>> shown;
  } toasts;
  HomeSettings settings(stored, &toasts);
  int balance = 0, style = 0;
  QObject::connect(&settings, &HomeSettings::showBalanceChanged, [&] { ++balance; });
  QObject::connect(&settings, &HomeSettings::marketStyleChanged, [&] { ++style; });
  // Filled only after the settings exist, so the refusal meets the two setters and not the first
  // reading.
  disk.fill();
  settings.setShowBalance(true);
  settings.setMarketStyle("dial");
  EXPECT_FALSE(settings.showBalance());
  EXPECT_EQ(settings.marketStyle(), "holo");
  // One notice each although neither value moved, in contrast to a repeated pick on a working
  // disk, which sends none.
  EXPECT_EQ(balance, 1);
  EXPECT_EQ(style, 1);
  ASSERT_EQ(toasts.shown.size(), 2u);
  EXPECT_EQ(toasts.shown[0].first, "Couldn't save your changes. Check free space on this device.");
  EXPECT_EQ(toasts.shown[0].second, Toasts::Kind::error);
  disk.drain();
  // The same object accepts the choice once there is room, so an earlier refusal leaves nothing
  // blocked. The toast count stays at two because a save that works shows none.
  settings.setShowBalance(true);
  EXPECT_TRUE(settings.showBalance());
  EXPECT_EQ(HomeSettings(std::make_shared<platform::UserDefaults>(disk.path() / "defaults.json")).showBalance(),
            true);
  EXPECT_EQ(toasts.shown.size(), 2u);
}

TEST_F(HomeSettingsTest, ThePickerIsOfferedTheNineLooks) {
  const QVariantList styles = HomeSettings::marketStyles();
  ASSERT_EQ(styles.size(), 9);
  // Index 7 is the eighth look, whose raw value and title differ by more than a capital, so
  // swapped fields would show.
  EXPECT_EQ(styles[7].toMap().value("raw").toString(), "moodBar");
  EXPECT_EQ(styles[7].toMap().value("title").toString(), "Mood bar");
  EXPECT_EQ(styles[7].toMap().value("icon").toString(), "chart.bar");
}

}  // namespace
}  // namespace brisel::app::test
