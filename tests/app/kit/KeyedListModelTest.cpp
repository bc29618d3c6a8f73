// The keyed list model: a list handed in whole again keeps its rows where their keys match, so that
// only what changed is announced, and no map is ever dropped.

#include "app/kit/KeyedListModel.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <vector>

namespace brisel::app::test {
namespace {

// A block as the calendar's day columns hand it: the item's values under "item".
QVariantMap block(int id, const QString& title, double y) {
  return {{"item", QVariantMap{{"id", id}, {"t", title}}}, {"y", y}};
}

QStringList titles(const KeyedListModel& model) {
  QStringList out;
  for (int i = 0; i < model.count(); ++i)
    out << model.get(i).value("values").toMap().value("item").toMap().value("t").toString();
  return out;
}

struct Spies {
  explicit Spies(KeyedListModel& model)
      : inserted(&model, &QAbstractItemModel::rowsInserted),
        removed(&model, &QAbstractItemModel::rowsRemoved),
        moved(&model, &QAbstractItemModel::rowsMoved),
        changed(&model, &QAbstractItemModel::dataChanged),
        reset(&model, &QAbstractItemModel::modelReset) {}
  QSignalSpy inserted, removed, moved, changed, reset;
};

TEST(KeyedListModel, AListHandedAgainAnnouncesOnlyWhatChanged) {
  const struct {
    const char* what;
    QVariantList next;
    int inserted, removed, moved, changed;
    QStringList titles;
  } cases[] = {
      {"the same list", {block(1, "A", 0), block(2, "B", 10), block(3, "C", 20)}, 0, 0, 0, 0, {"A", "B", "C"}},
      {"one title changed", {block(1, "A", 0), block(2, "Bee", 10), block(3, "C", 20)}, 0, 0, 0, 1,
       {"A", "Bee", "C"}},
      {"every block moved down", {block(1, "A", 5), block(2, "B", 15), block(3, "C", 25)}, 0, 0, 0, 3,
       {"A", "B", "C"}},
      {"the last first", {block(3, "C", 20), block(1, "A", 0), block(2, "B", 10)}, 0, 0, 1, 0, {"C", "A", "B"}},
      {"one gone, one new", {block(1, "A", 0), block(4, "D", 30), block(3, "C", 20)}, 1, 1, 0, 0,
       {"A", "D", "C"}},
      {"all gone", {}, 0, 1, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyedListModel model;
    model.setKey("item.id");
    model.setValues({block(1, "A", 0), block(2, "B", 10), block(3, "C", 20)});
    Spies spies(model);
    model.setValues(c.next);
    EXPECT_EQ(spies.inserted.count(), c.inserted);
    EXPECT_EQ(spies.removed.count(), c.removed);
    EXPECT_EQ(spies.moved.count(), c.moved);
    EXPECT_EQ(spies.changed.count(), c.changed);
    EXPECT_EQ(spies.reset.count(), 0);
    EXPECT_EQ(titles(model), c.titles);
  }
}

TEST(KeyedListModel, MapsWithTheSameKeyOrNoneAreAllKept) {
  KeyedListModel model;
  model.setKey("item.id");
  model.setValues({block(1, "A", 0), block(1, "A again", 10), QVariantMap{{"y", 1}}, QVariantMap{{"y", 2}}});
  ASSERT_EQ(model.count(), 4);
  EXPECT_EQ(titles(model), (QStringList{"A", "A again", "", ""}));
  EXPECT_EQ(model.get(3).value("values").toMap().value("y"), 2);

  // The second of the two keeps its row when the first changes.
  Spies spies(model);
  model.setValues({block(1, "A", 1), block(1, "A again", 10), QVariantMap{{"y", 1}}, QVariantMap{{"y", 2}}});
  EXPECT_EQ(spies.changed.count(), 1);
  EXPECT_EQ(spies.changed.first().at(0).toModelIndex().row(), 0);
  EXPECT_EQ(spies.inserted.count() + spies.removed.count() + spies.moved.count(), 0);
}

TEST(KeyedListModel, ANewKeyMatchesTheRowsByTheirNewKeys) {
  KeyedListModel model;
  model.setKey("item.id");
  model.setValues({block(1, "A", 0), block(2, "B", 0)});
  // By "y" both maps share one key: they are matched by their turn, and both stay.
  model.setKey("y");
  EXPECT_EQ(titles(model), (QStringList{"A", "B"}));
  Spies spies(model);
  model.setValues({block(2, "B", 0), block(1, "A", 0)});
  EXPECT_EQ(titles(model), (QStringList{"B", "A"}));
  EXPECT_EQ(spies.changed.count(), 2);
  EXPECT_EQ(spies.inserted.count() + spies.removed.count(), 0);
}

}  // namespace
}  // namespace brisel::app::test
