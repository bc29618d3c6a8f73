// The list model's two ways to take a new list: by keys alone, and with the place each row had. Both
// must leave the same rows and tell a view the same changes, in the same order.

#include "app/kit/RecordListModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisel::app {
namespace {

using Row = RecordListModel::Row;

// "a" is a row keyed "a" with value "a"; "a=2" the same key with value "2".
std::vector<Row> rowsOf(const std::vector<std::string>& texts) {
  std::vector<Row> out;
  for (const auto& text : texts) {
    // Without "=" this is npos, and substr(0, npos) takes the whole text, so the key needs no case
    // of its own.
    const auto cut = text.find('=');
    const QString key = QString::fromStdString(text.substr(0, cut));
    const QString value = cut == std::string::npos ? key : QString::fromStdString(text.substr(cut + 1));
    // The field name "v" must be the one the models below are built with.
    out.push_back({key, {{"v", value}}});
  }
  return out;
}

// Every change the model tells, in order.
struct Log {
  // The connections capture this Log's address, so it must not be copied or moved once made, and
  // the model must not signal after it is gone. The test declares its logs after the models, so
  // they are destroyed first.
  explicit Log(RecordListModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int a, int b) {
      lines.push_back("removed " + std::to_string(a) + "-" + std::to_string(b));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int a, int b) {
      lines.push_back("inserted " + std::to_string(a) + "-" + std::to_string(b));
    });
    // Only the first moved row and the destination are written down, so a move of several rows
    // reads like a move of one.
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [this](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                       lines.push_back("moved " + std::to_string(a) + " to " + std::to_string(to));
                     });
    // The line names the top row alone; a change that spans several rows gives one line.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& a, const QModelIndex&) {
                       lines.push_back("changed " + std::to_string(a.row()));
                     });
    QObject::connect(&model, &RecordListModel::countChanged, [this] { lines.push_back("count"); });
    QObject::connect(&model, &RecordListModel::rowsSet, [this] { lines.push_back("set"); });
  }
  std::vector<std::string> lines;
};

// The place of each row's key among `held`, the first of a key; fresh for a new key.
std::vector<std::size_t> placesIn(const std::vector<Row>& held, const std::vector<Row>& next) {
  std::vector<std::size_t> out;
  for (const auto& row : next) {
    // fresh also means "not found yet" in the loop's condition, which ends the search at the first
    // match. With "a", "b" held, the keys b, a, b, n, n get the places 1, 0, 1, fresh, fresh.
    std::size_t at = RecordListModel::fresh;
    for (std::size_t i = 0; i < held.size() && at == RecordListModel::fresh; ++i)
      if (held[i].key == row.key) at = i;
    out.push_back(at);
  }
  return out;
}

TEST(RecordListModelPlaces, TellTheSameChangesAsKeysAlone) {
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
  };
  const Case cases[] = {
      {"nothing changed", {"a", "b", "c"}, {"a", "b", "c"}},
      {"a new row first", {"a", "b", "c"}, {"n", "a", "b", "c"}},
      {"a new row first, one gone in the middle", {"a", "b", "c", "d"}, {"n", "a", "c", "d"}},
      {"a value", {"a", "b", "c"}, {"a", "b=2", "c"}},
      {"a row moved up with a new value", {"a", "b", "c", "d"}, {"d=2", "a", "b", "c"}},
      {"a row moved down", {"a", "b", "c", "d"}, {"b", "c", "a", "d"}},
      {"turned round", {"a", "b", "c", "d"}, {"d", "c", "b", "a"}},
      {"all gone", {"a", "b"}, {}},
      {"from none", {}, {"a", "b"}},
      {"all new", {"a", "b"}, {"x", "y", "z"}},
      {"a key twice keeps the first", {"a", "b"}, {"b", "a", "b=2", "n", "n=2"}},
  };
  {
    // This result is spelled out because the loop below only compares the two ways with each
    // other, and would pass if both kept the wrong duplicate. The first "b" and the first "n"
    // stay, with their own values.
    RecordListModel model({"v"});
    model.setRows(rowsOf({"a", "b"}));
    const auto next = rowsOf({"b", "a", "b=2", "n", "n=2"});
    model.setRows(next, placesIn(model.rows(), next));
    EXPECT_EQ(model.rows(), rowsOf({"b", "a", "n"}));
  }
  for (const auto& c : cases) {
    RecordListModel byKeys({"v"}), byPlaces({"v"});
    // The testers are attached before the first rows, so the filling is watched as well as the
    // change. In Fatal mode a breach of the model rules ends the whole run.
    QAbstractItemModelTester testerKeys(&byKeys, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester testerPlaces(&byPlaces, QAbstractItemModelTester::FailureReportingMode::Fatal);
    byKeys.setRows(rowsOf(c.before));
    byPlaces.setRows(rowsOf(c.before));
    // The logs start after the first setRows, so they hold only what the second one tells.
    Log keys(byKeys), places(byPlaces);
    const auto next = rowsOf(c.after);
    byKeys.setRows(next);
    // The places refer to the rows held before this call; placesIn has returned them in a list of
    // its own by the time setRows changes anything.
    byPlaces.setRows(next, placesIn(byPlaces.rows(), next));
    EXPECT_EQ(byPlaces.rows(), byKeys.rows()) << c.what;
    EXPECT_EQ(places.lines, keys.lines) << c.what;
  }
}

TEST(RecordListModelPlaces, PlacesThatDoNotFitFallBackToTheKeys) {
  struct Case {
    const char* what;
    std::vector<std::size_t> from;
  };
  // For "a", "c=2" over "a", "b", "c" the right places are 0 and 2. Each case breaks that
  // differently: one place for two rows, 7 where only 0 to 2 exist, and places that hold "b" and
  // "a" instead.
  const Case cases[] = {
      {"too few places", {0}},
      {"a place past the end", {0, 7}},
      {"a place of another key", {1, 0}},
  };
  for (const auto& c : cases) {
    RecordListModel model({"v"});
    model.setRows(rowsOf({"a", "b", "c"}));
    model.setRows(rowsOf({"a", "c=2"}), c.from);
    // The new value of "c" shows that the fallback updates values as well as choosing the rows.
    EXPECT_EQ(model.rows(), rowsOf({"a", "c=2"})) << c.what;
  }
}

}  // namespace
}  // namespace brisel::app
