/*
 * Holds what a calendar page shows and keeps it in step with a calendar store and an app model.
 * Changes in items, projects or the filter run refresh(), which refills the page's own list model
 * and rebuilds the chips. Navigation goes through setCursor(), which signals the new date and asks
 * the store for its range once appear() has run. Days, title and view key are computed when read,
 * from cursor, mode, width and calendar, so the setters must emit the signals that make QML read
 * them again.
 */
#include "app/calendar/CalendarPageState.h"

#include "app/appmodel/AppModel.h"
#include "app/calendar/CalBoardLayout.h"
#include "app/calendar/CalItemValues.h"
#include "app/stores/CalItemListModel.h"
#include "app/stores/CalendarStore.h"

namespace brisel::app {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

CalendarPageState::CalendarPageState(QObject* parent)
    : QObject(parent), items_(std::make_unique<CalItemListModel>()) {}

// The lambdas behind these connections use members that are destroyed before QObject's own
// destructor drops its connections, so they are cut here first.
CalendarPageState::~CalendarPageState() {
  for (const auto& c : watches_) disconnect(c);
  disconnect(modelWatch_);
}

CalendarStore* CalendarPageState::store() const { return store_; }
AppModel* CalendarPageState::model() const { return model_; }
QObject* CalendarPageState::items() const { return items_.get(); }
const std::vector<core::CalItem>& CalendarPageState::shownItems() const { return items_->items(); }

const CalendarData& CalendarPageState::calendar() const {
  if (store_) return store_->calendarData();
  // Taken once, on the first read without a store, and kept because the caller gets a reference to
  // it.
  if (!fallback_) fallback_ = CalendarData::current();
  return *fallback_;
}

void CalendarPageState::setStore(CalendarStore* store) {
  if (store_ == store) return;
  store_ = store;
  // Until setCursor() has run, a new store puts the cursor on today by its own calendar. A date
  // the user has navigated to survives a change of store.
  if (!cursorSet_ && store_) cursor_ = calendar().startOfDay(calendar().now());
  emit storeChanged();
  // Cut by handle, since the old list is not kept. Otherwise the replaced store's list would go on
  // refreshing this page.
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
  if (store_) {
    auto* list = qobject_cast<CalItemListModel*>(store_->itemList());
    const auto changed = [this] { refresh(); };
    watches_ = {connect(list, &QAbstractItemModel::modelReset, this, changed),
                connect(list, &QAbstractItemModel::rowsInserted, this, changed),
                connect(list, &QAbstractItemModel::rowsRemoved, this, changed),
                connect(list, &QAbstractItemModel::dataChanged, this, changed)};
  }
  // Emitted even if the date stayed the same, because days, title and key also depend on the
  // store's calendar.
  emit cursorChanged();
  refresh();
}

void CalendarPageState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit modelChanged();
  disconnect(modelWatch_);
  if (model_) modelWatch_ = connect(model_, &AppModel::projectListChanged, this, [this] { refresh(); });
  refresh();
}

void CalendarPageState::setWidth(double width) {
  if (width == width_) return;
  const bool was = compact();
  width_ = width;
  // Resizing within one layout stays silent. Crossing the compact limit also renews the mode
  // labels, which are notified through widthChanged.
  if (was != compact()) {
    emit widthChanged();
    emit cursorChanged();  // the days and the title follow the layout
  }
}

QString CalendarPageState::mode() const { return text(CalPageLayout::modeName(mode_)); }

void CalendarPageState::setMode(const QString& name) {
  const auto mode = CalPageLayout::mode(name.toStdString());
  // An unknown name leaves the mode as it is.
  if (!mode || *mode == mode_) return;
  mode_ = *mode;
  emit modeChanged();
  emit cursorChanged();  // the title and the view's identity follow the mode
}

QVariantList CalendarPageState::modeOptions() const {
  QVariantList out;
  const auto labels = CalPageLayout::modeLabels(compact());
  const Mode modes[] = {Mode::week, Mode::month, Mode::board};
  for (std::size_t i = 0; i < 3; ++i)
    out.push_back(QVariantList{text(CalPageLayout::modeName(modes[i])), QString::fromStdString(labels[i])});
  return out;
}

QDateTime CalendarPageState::cursor() const { return toQDateTime(cursor_); }

QVariantList CalendarPageState::chips() const {
  QVariantList out;
  // The colour is cut to 24 bits and padded to six hex digits, so 0x0000FF becomes "#0000ff".
  for (const auto& project : chipProjects_)
    out.push_back(
        QVariantMap{{"name", QString::fromStdString(project.name)},
                    {"label", QString::fromStdString(CalBoardLayout::projectLabel(project.name))},
                    {"on", filter_ == project.name},
                    {"color", QStringLiteral("#%1").arg(project.hex & 0xFFFFFFu, 6, 16, QLatin1Char('0'))}});
  return out;
}

bool CalendarPageState::showChips() const { return !chipProjects_.empty() || filter_.has_value(); }

QVariantList CalendarPageState::days() const {
  QVariantList out;
  for (const auto& day : CalPageLayout::days(cursor_, compact(), calendar())) out.push_back(toQDateTime(day));
  return out;
}

QString CalendarPageState::title() const {
  return QString::fromStdString(CalPageLayout::title(cursor_, mode_, compact(), calendar()));
}

QString CalendarPageState::viewKey() const {
  return QString::fromStdString(CalPageLayout::key(cursor_, mode_, calendar()));
}

void CalendarPageState::appear() {
  if (store_) {
    store_->refreshAccess();
    store_->show(cursor_);
  }
  // From here on, setCursor() loads ranges itself. Moves made earlier need no load, as show()
  // above takes the cursor as it then stands.
  appeared_ = true;
  if (model_ && model_->tabRequest()) {
    if (const auto mode = CalPageLayout::requested(*model_->tabRequest()))
      setMode(text(CalPageLayout::modeName(*mode)));
    model_->setTabRequest(std::nullopt);
  }
}

QString CalendarPageState::format(const QDateTime& day, const QString& pattern) const {
  if (!day.isValid()) return {};
  return QString::fromStdString(calendar().format(fromQDateTime(day), pattern.toStdString()));
}

void CalendarPageState::today() {
  const auto& cal = calendar();
  // The step is worked out from the old cursor, before setCursor() replaces it.
  setCursor(cal.startOfDay(cal.now()), CalPageLayout::todayStep(cursor_, cal));
}

void CalendarPageState::move(int delta) {
  setCursor(CalPageLayout::move(cursor_, delta, mode_, compact(), calendar()), delta);
}

void CalendarPageState::pick(const QDateTime& day) {
  // No step is passed, so the direction of the last move stays.
  if (day.isValid()) setCursor(fromQDateTime(day), std::nullopt);
}

void CalendarPageState::pickMonthDay(const QDateTime& day) {
  if (!day.isValid()) return;
  setCursor(fromQDateTime(day), std::nullopt);
  setMode("week");
}

void CalendarPageState::chip(const QString& name) {
  std::optional<std::string> next;
  // With "Atlas" on, chip("Atlas") leaves `next` empty and clears the filter, while another name
  // replaces it.
  if (!name.isEmpty() && filter_ != name.toStdString()) next = name.toStdString();
  if (next == filter_) return;
  filter_ = std::move(next);
  emit filterChanged();
  // This must follow even for the chips alone: their "on" flags and showChips depend on the filter
  // but are notified through chipsChanged.
  refresh();
}

QVariantMap CalendarPageState::newItem() const {
  const auto project = model_ && filter_ ? model_->project(filter_) : std::nullopt;
  return itemValues(CalPageLayout::newItem(cursor_, filter_, project));
}

void CalendarPageState::setCursor(platform::Date cursor, std::optional<int> step) {
  cursorSet_ = true;
  const bool moved = !(cursor == cursor_);
  // A change of direction counts as a change even on the same date: with step_ at 1, a step of -1
  // signals but loads nothing. Both values are stored before the signal, so its readers see them
  // together.
  const bool stepped = step && *step != step_;
  if (step) step_ = *step;
  if (!moved && !stepped) return;
  cursor_ = cursor;
  emit cursorChanged();
  if (moved && appeared_ && store_) store_->show(cursor_);
}

void CalendarPageState::refresh() {
  const auto all = store_ ? store_->items() : std::vector<core::CalItem>{};
  items_->setItems(CalPageLayout::filtered(all, filter_));
  // Built from all items, not the filtered ones, so the other projects' chips remain while a
  // filter is on.
  auto projects =
      model_ ? CalPageLayout::chipProjects(model_->projectList(), all) : std::vector<core::Project>{};
  chipProjects_ = std::move(projects);
  emit chipsChanged();
}

}  // namespace brisel::app
