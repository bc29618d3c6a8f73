/*
 * Translates calendar items to and from the maps QML works with, and watches the list a view is
 * given. itemValues() writes the stored fields plus values derived for display; itemFromValues()
 * reads back the stored fields alone, so a round trip computes the derived ones afresh. Absent
 * optional fields travel as invalid variants, which keeps them distinct from empty text or zero.
 * CalItemSource passes each row change of its list on to one callback.
 */
#include "app/calendar/CalItemValues.h"

#include "app/calendar/CalBoardLayout.h"
#include "app/calendar/CalItemKind.h"
#include "app/stores/CalItemListModel.h"

#include <cmath>

namespace brisel::app {

namespace {

QVariant text(const std::optional<std::string>& value) {
  return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

const char* kindName(CalItemKind kind) {
  switch (kind) {
    case CalItemKind::ownTask:
      return "ownTask";
    case CalItemKind::ownEvent:
      return "ownEvent";
    case CalItemKind::deviceEvent:
      return "deviceEvent";
    case CalItemKind::payment:
      return "payment";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind is not handled.
  return "ownTask";
}

// Lives as long as the program, so CalItemSource::items() can return a reference even without a
// list.
const std::vector<core::CalItem> none;

}  // namespace

QDateTime toQDateTime(platform::Date date) {
  // Rounds rather than truncates: 1.005 times 1000 comes out just below 1005 in floating point,
  // and a plain cast would lose a millisecond. Anything finer than a millisecond is dropped.
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date.unixSeconds() * 1000)));
}

platform::Date fromQDateTime(const QDateTime& date) {
  return platform::Date::fromUnix(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0);
}

QString colorText(const core::CalItem& item) {
  const auto color = item.color();
  return color ? QStringLiteral("#%1").arg(*color, 6, 16, QLatin1Char('0')) : QString();
}

// `dateText` is passed through as given, not derived from the item's date. A new stored field has
// to be added here and in itemFromValues(), or it is lost when an item passes through QML.
QVariantMap itemValues(const core::CalItem& item, const std::string& dateText) {
  const auto menu = menuEntries(item);
  return {
      {"itemID", QVariant::fromValue<qint64>(item.id)},
      {"t", QString::fromStdString(item.t)},
      {"date", toQDateTime(item.date)},
      {"time", item.time ? QVariant(*item.time) : QVariant()},
      {"dur", item.dur},
      {"project", text(item.project)},
      {"status",
       QString::fromUtf8(
           core::EnumNames<core::CalStatus>::names[static_cast<std::size_t>(item.status)].second.data())},
      {"event", item.event},
      {"to", text(item.to)},
      {"ask", text(item.ask)},
      {"hex", item.hex ? QVariant(static_cast<uint>(*item.hex)) : QVariant()},
      {"ekID", text(item.ekID)},
      {"calendar", text(item.calendar)},
      {"location", text(item.location)},
      {"color", colorText(item)},
      {"done", item.status == core::CalStatus::done},
      {"kind", QString::fromUtf8(kindName(kindOf(item)))},
      {"markDone", menu.markDone},
      {"markNotDone", menu.markNotDone},
      {"remove", menu.remove},
      {"projectLabel", QString::fromStdString(CalBoardLayout::projectLabel(item.project))},
      {"dateText", QString::fromStdString(dateText)},
      {"actionTitle",
       QString::fromUtf8(CalBoardLayout::actionTitle(item.status).data(),
                         static_cast<qsizetype>(CalBoardLayout::actionTitle(item.status).size()))},
  };
}

namespace {

std::optional<std::string> optionalText(const QVariant& value) {
  // Missing keys and nulls both become "no value", while a present empty string stays an empty
  // string.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString().toStdString();
}

}  // namespace

core::CalItem itemFromValues(const QVariantMap& values) {
  core::CalItem item;
  // A missing id reads as 0, which the item sheet takes to mean a new item.
  item.id = values.value("itemID").toLongLong();
  item.t = values.value("t").toString().toStdString();
  item.date = fromQDateTime(values.value("date").toDateTime());
  const auto time = values.value("time");
  if (time.isValid() && !time.isNull()) item.time = time.toInt();
  item.dur = values.value("dur").toInt();
  item.project = optionalText(values.value("project"));
  const auto status = values.value("status").toString();
  // A status text that matches no name leaves the status a new CalItem starts with.
  for (const auto& [value, name] : core::EnumNames<core::CalStatus>::names)
    if (status == QLatin1String(name.data(), static_cast<qsizetype>(name.size()))) item.status = value;
  item.event = values.value("event").toBool();
  item.to = optionalText(values.value("to"));
  item.ask = optionalText(values.value("ask"));
  const auto hex = values.value("hex");
  if (hex.isValid() && !hex.isNull()) item.hex = hex.toUInt();
  item.ekID = optionalText(values.value("ekID"));
  item.calendar = optionalText(values.value("calendar"));
  item.location = optionalText(values.value("location"));
  return item;
}

// The connected lambdas hold a bare `this` and have no context object, so Qt would not drop them
// by itself. Without this a later change in the list would call into a destroyed source.
CalItemSource::~CalItemSource() { disconnect(); }

QObject* CalItemSource::list() const { return list_.data(); }

bool CalItemSource::set(QObject* list) {
  // An object of another type casts to null and is treated as no list, so it clears a list held
  // before. Setting the held list again returns false and runs no callback.
  auto* model = qobject_cast<CalItemListModel*>(list);
  if (model == list_.data()) return false;
  disconnect();
  list_ = model;
  if (model) {
    const auto notify = [this] { changed_(); };
    connections_ = {
        QObject::connect(model, &QAbstractItemModel::modelReset, notify),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, notify),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, notify),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, notify),
        QObject::connect(model, &QAbstractItemModel::dataChanged, notify),
        QObject::connect(model, &QObject::destroyed, notify),
    };
  }
  changed_();
  return true;
}

const std::vector<core::CalItem>& CalItemSource::items() const { return list_ ? list_->items() : none; }

void CalItemSource::disconnect() {
  for (const auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
}

}  // namespace brisel::app
