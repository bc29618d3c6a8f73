// The chat cards' measuring rules and the one adapter that hands a card's fields to its view.
#include "app/chat/CardValue.h"
#include "app/kit/CardKit.h"
#include "app/kit/WrapLayout.h"
#include "core/RecordsFixtures.h"
#include "core/records/Card.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

using namespace brisel::app;
using brisel::core::BarRow;
using brisel::core::Card;

// Runs WrapLayout::flow with gaps of 8 across and 6 down and compares the total size, each child's
// origin and each child's width after clamping. Sums are left written out in some rows so the gaps
// can be followed.
TEST(CardKit, FlowWrapsClampsAndReportsItsWidth) {
  using Size = WrapLayout::Size;
  using Point = WrapLayout::Point;
  struct Case {
    const char* name;
    std::vector<Size> items;
    // Empty means nothing limits the row, so nothing wraps and the size is that of the children; a
    // given width is reported back as it is.
    std::optional<double> width;
    Size size;
    std::vector<Point> origins;
    std::vector<double> widths;
  };
  // The limit is inclusive: 46 + 8 + 46 = 100 stays on one row, while 46 + 8 + 47 = 101 wraps. The
  // second row then starts at 10 + 6 = 16, and the height is 16 + 14 = 30. In the clamped case the
  // 500 wide child becomes 100, still doesn't fit after the first, and pushes the third to 16 + 24
  // + 6 = 46.
  const Case cases[] = {
      {"no width: one row, the last child's right edge",
       {{40, 10}, {50, 20}, {30, 12}},
       std::nullopt,
       {40 + 8 + 50 + 8 + 30, 20},
       {{0, 0}, {48, 0}, {106, 0}},
       {40, 50, 30}},
      {"exact fit stays on its row", {{46, 10}, {46, 10}}, 100, {100, 10}, {{0, 0}, {54, 0}}, {46, 46}},
      {"one point over wraps, rows 6 apart",
       {{46, 10}, {47, 14}},
       100,
       {100, 30},
       {{0, 0}, {0, 16}},
       {46, 47}},
      {"a wide child is clamped to the row and starts its own",
       {{30, 10}, {500, 24}, {20, 10}},
       100,
       {100, 10 + 6 + 24 + 6 + 10},
       {{0, 0}, {0, 16}, {0, 46}},
       {30, 100, 20}},
      {"reports the proposed width even when the rows are narrower",
       {{10, 5}},
       300,
       {300, 5},
       {{0, 0}},
       {10}},
      {"no children, a width", {}, 120, {120, 0}, {}, {}},
      {"no children, no width", {}, std::nullopt, {0, 0}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto flowed = WrapLayout::flow(c.items, c.width, 8, 6, true);
    EXPECT_EQ(flowed.placed.size, c.size);
    EXPECT_EQ(flowed.placed.origins, c.origins);
    std::vector<double> widths;
    // Placement holds only origins and the total, so the clamped widths are read from the sizes
    // returned beside it.
    for (const auto& size : flowed.sizes) widths.push_back(size.width);
    EXPECT_EQ(widths, c.widths);
  }
  // Without clamping (the older wrap row), a wide first child keeps its width.
  EXPECT_EQ(WrapLayout::flow({{500, 10}}, 100, 8, 8, false).sizes[0].width, 500);
}

// A column needs at least 92, with 12 between columns: two need 2 * 92 + 12 = 196 and three need
// 300. At 720 seven fit, taking 716. There is one column even at width 0, so a caller never
// divides by zero columns.
TEST(CardKit, GridColumnsFollowTheWidth) {
  const std::pair<double, int> cases[] = {{0, 1},   {50, 1},  {92, 1},  {195, 1},
                                          {196, 2}, {299, 2}, {300, 3}, {720, 7}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(CardKit::gridColumns(width), columns) << width;
  EXPECT_DOUBLE_EQ(CardKit::gridColumnWidth(196), 92);
  // One short of two columns, the single column takes the full width rather than staying at 92.
  EXPECT_DOUBLE_EQ(CardKit::gridColumnWidth(195), 195);
}

// The scale is the largest value, and a bar gets value / scale of the track: 5 / 10 of 200 is 100.
// Zero, negative and tiny values still get 4, so their rows show a stub; before growing, the width
// is 0 for all of them, which gives the bar a start to grow from.
TEST(CardKit, BarsFillTheirShareOfTheTrackOnceGrown) {
  const double scale = CardKit::barScale({10, 5, 0});
  EXPECT_DOUBLE_EQ(scale, 10);
  const std::pair<double, double> cases[] = {{10, 200}, {5, 100}, {0, 4}, {-3, 4}, {0.001, 4}};
  for (const auto& [value, width] : cases) {
    EXPECT_DOUBLE_EQ(CardKit::barWidth(200, value, scale, true), width) << value;
    EXPECT_DOUBLE_EQ(CardKit::barWidth(200, value, scale, false), 0) << value;
  }
  // No bars give a scale of 1, and values that are zero or below give 0.0001, so the scale stays
  // above zero and can be divided by.
  EXPECT_DOUBLE_EQ(CardKit::barScale({}), 1);
  EXPECT_DOUBLE_EQ(CardKit::barScale({0, 0}), 0.0001);
  EXPECT_DOUBLE_EQ(CardKit::barScale({-2}), 0.0001);
}

// Colours may come with or without an alpha byte, and both forms must end as the same RGB value.
// Shares are each value over the sum, 30 / 40 = 0.75, and a sum of zero gives zeros instead of a
// division by zero.
TEST(CardKit, SliceColoursAndRingShares) {
  EXPECT_EQ(CardKit::sliceRgb(0x15803D), 0x15803Du);
  EXPECT_EQ(CardKit::sliceRgb(0xFF15803D), 0x15803Du);
  EXPECT_EQ(CardKit::fractions({30, 10}), (std::vector<double>{0.75, 0.25}));
  EXPECT_EQ(CardKit::fractions({0, 0}), (std::vector<double>{0, 0}));
  EXPECT_TRUE(CardKit::fractions({}).empty());
}

// Columns of 40 count as 96 each and one of 120 counts as 130, so narrow content is raised to a
// minimum and wide content gets 10 more. An exact fit at 288 goes across, half a point less does
// not.
TEST(CardKit, FlowCardGoesAcrossOnlyWhenItsColumnsFit) {
  EXPECT_DOUBLE_EQ(CardKit::flowAcrossWidth({40, 40, 40}), 3 * 96);
  EXPECT_DOUBLE_EQ(CardKit::flowAcrossWidth({120}), 130);
  EXPECT_TRUE(CardKit::flowAcross({40, 40, 40}, 288));
  EXPECT_FALSE(CardKit::flowAcross({40, 40, 40}, 287.5));
  EXPECT_TRUE(CardKit::flowAcross({}, 0));
}

// Each sample's view must be "notice" or carry the same name as its kind; batchSend alone may
// leave it empty. Notices are gathered in a set, so they count distinct kinds, while live counts
// samples. A new kind of card changes one of the two totals.
TEST(CardValue, EveryKindGoesToItsViewWithItsFieldsReadable) {
  std::set<QString> notices;
  int live = 0;
  for (const auto& sample : brisel::core::testing::everyKindOfCard()) {
    const auto value = CardValue::from(sample.card, "en_US");
    EXPECT_EQ(value.kind.toStdString(), sample.name);
    if (value.view == "notice") {
      notices.insert(value.kind);
    } else {
      ++live;
      EXPECT_TRUE(value.view == value.kind || (value.kind == "batchSend" && value.view.isEmpty()))
          << value.kind.toStdString();
    }
  }
  EXPECT_EQ(notices.size(), 18u);
  EXPECT_EQ(live, 8);
}

// A line of a result or receipt becomes a key and a value from its first and last parts: {"a",
// "b", "c"} drops b, one part serves as both, and an empty line gives two empty strings.
TEST(CardValue, ReceiptLinesSlicesBarsAndChipsAreWorkedOut) {
  const auto result = CardValue::from(Card::result({"Done",
                                                    {{"a", "b", "c"}, {"one"}, {}},
                                                    {{"Rate"}},
                                                    {{"ETH", 30, 0xFF15803D}, {"USDC", -50, 0x8E73CF}},
                                                    std::nullopt}),
                                      "en_US");
  EXPECT_EQ(result.rows, (QVariantList{QVariantMap{{"key", "a"}, {"value", "c"}},
                                       QVariantMap{{"key", "one"}, {"value", "one"}},
                                       QVariantMap{{"key", ""}, {"value", ""}}}));
  EXPECT_EQ(result.stats, (QVariantList{QVariantMap{{"label", "Rate"}, {"value", "Rate"}}}));
  ASSERT_EQ(result.alloc.size(), 2);
  const auto first = result.alloc[0].toMap(), second = result.alloc[1].toMap();
  EXPECT_EQ(first.value("color").toString(), "#15803d");
  EXPECT_EQ(second.value("amount").toString(), QString::fromUtf8("\u2212$50"));
  // Shares keep the sign of their sum: 30 - 50 = -20, so the first slice's is -1.5.
  EXPECT_DOUBLE_EQ(first.value("fraction").toDouble(), 30.0 / -20.0);
  EXPECT_FALSE(result.hasNote);

  const auto receipt = CardValue::from(Card::receipt("Sent", {{"To", "x", "alice.eth"}}));
  EXPECT_EQ(receipt.view, "receipt");
  EXPECT_EQ(receipt.rows, (QVariantList{QVariantMap{{"key", "To"}, {"value", "alice.eth"}}}));
  EXPECT_TRUE(receipt.alloc.isEmpty() && receipt.stats.isEmpty());

  // The third field of a bar row is its text, the flag chooses the accent tone, and the sub line
  // is optional, which hasSub tells the view.
  const auto bars = CardValue::from(Card::bars(
      "Y", {BarRow("A", 10, "10", false), BarRow("B", 5, "5", true, "sub"), BarRow("C", 0, "0", false)}));
  EXPECT_DOUBLE_EQ(bars.barScale, 10);
  EXPECT_EQ(bars.bars[1].toMap().value("sub").toString(), "sub");
  EXPECT_FALSE(bars.bars[0].toMap().value("hasSub").toBool());
  EXPECT_EQ(bars.bars[1].toMap().value("tone").toString(), "accent");

  // The short label is found by exact, case-sensitive match, so the lower-case twin keeps its own
  // text. The prompt stays whole under either label.
  const auto chips = CardValue::from(Card::suggestions(
      {"What news is moving the market today?", "what news is moving the market today?", "Something else"}));
  std::vector<QString> labels;
  for (const auto& chip : chips.prompts) labels.push_back(chip.toMap().value("label").toString());
  EXPECT_EQ(labels, (std::vector<QString>{"Trade the news", "what news is moving the market today?",
                                          "Something else"}));
  EXPECT_EQ(chips.prompts[0].toMap().value("prompt").toString(), "What news is moving the market today?");
}
