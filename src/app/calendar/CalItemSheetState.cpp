/*
 * Edits a private copy of one calendar item and writes it out only on save. The field setters go
 * through edit() and setWorking(), which emit `changed` once per real difference, and the getters
 * read the copy or derive from it. Store, model and toasts are held weakly and may be missing. The
 * actions take what they need and emit `closed`; those that go on to the model copy the item's
 * fields and the model pointer first, because the sheet may be gone once `closed` has been
 * handled.
 */
#include "app/calendar/CalItemSheetState.h"

#include "app/appmodel/AppModel.h"
#include "app/calendar/CalItemKind.h"
#include "app/calendar/CalItemValues.h"
#include "app/calendar/CalWeekLayout.h"
#include "app/shell/ToastCenter.h"
#include "app/stores/CalendarStore.h"

#include <algorithm>
#include <optional>

namespace brisel::app {

namespace {

QVariantList option(const QVariant& value, const QString& label) { return {value, label}; }

// The title without the spaces and tabs at its ends (line breaks stay).
bool blank(const std::string& t) {
  // An empty title counts as blank too, as all_of holds for an empty range.
  return std::all_of(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

CalItemSheetState::CalItemSheetState(QObject* parent) : QObject(parent) {}

CalItemSheetState::~CalItemSheetState() { disconnect(accessWatch_); }

CalendarStore* CalItemSheetState::store() const { return store_; }
AppModel* CalItemSheetState::model() const { return model_; }
ToastCenter* CalItemSheetState::toasts() const { return toasts_; }

// Both signals are needed: the note, the target of a new event and the date text depend on the
// store, and they notify through `changed`. The old store's watch is cut first, so only the
// current store can refresh the sheet.
void CalItemSheetState::setStore(CalendarStore* store) {
  if (store_ == store) return;
  store_ = store;
  disconnect(accessWatch_);
  // The new event's note follows a change of access while the sheet is open.
  if (store_)
    accessWatch_ = connect(store_, &CalendarStore::accessChanged, this, &CalItemSheetState::changed);
  emit partsChanged();
  emit changed();
}

void CalItemSheetState::setModel(AppModel* model) {
  if (model_ == model) return;
  model_ = model;
  emit partsChanged();
}

void CalItemSheetState::setToasts(ToastCenter* toasts) {
  if (toasts_ == toasts) return;
  toasts_ = toasts;
  emit partsChanged();
}

// The store's calendar data wins when there is a store. The fallback is read once, on the first
// call, and kept for the life of the process.
const CalendarData& CalItemSheetState::calendar() const {
  static const CalendarData device = CalendarData::current();
  return store_ ? store_->calendarData() : device;
}

// The equality check keeps a control that writes back the value it was just given from causing
// another round of `changed`.
void CalItemSheetState::setWorking(core::CalItem item) {
  if (item == f_) return;
  f_ = std::move(item);
  emit changed();
}

void CalItemSheetState::setItem(const QVariantMap& values) { setWorking(itemFromValues(values)); }

QVariantMap CalItemSheetState::itemValues() const { return app::itemValues(f_); }

// The change is made on a copy, so setWorking() can compare old with new and stay silent when
// nothing differs.
void CalItemSheetState::edit(const std::function<void(core::CalItem&)>& change) {
  auto next = f_;
  change(next);
  setWorking(std::move(next));
}

bool CalItemSheetState::details() const { return f_.ekID.has_value() || isPayment(); }

bool CalItemSheetState::isPayment() const { return app::isPayment(f_); }

void CalItemSheetState::setT(const QString& t) {
  edit([&](core::CalItem& i) { i.t = t.toStdString(); });
}

void CalItemSheetState::setEvent(bool event) {
  edit([&](core::CalItem& i) { i.event = event; });
}

void CalItemSheetState::setTime(int time) {
  // Any negative time means all day and is stored as no time; time() turns that back into -1, the
  // value of the "All day" option.
  edit([&](core::CalItem& i) { i.time = time < 0 ? std::nullopt : std::optional<int>(time); });
}

void CalItemSheetState::setDur(int dur) {
  edit([&](core::CalItem& i) { i.dur = dur; });
}

// The colour follows the project: it is looked up again with each choice, and cleared when the
// project is unknown or there is no model. An empty name, the value of the "None" option, removes
// the project.
void CalItemSheetState::setProject(const QString& project) {
  edit([&](core::CalItem& i) {
    i.project = project.isEmpty() ? std::nullopt : std::optional(project.toStdString());
    const auto found = model_ ? model_->project(i.project) : std::nullopt;
    i.hex = found ? std::optional(found->hex) : std::nullopt;
  });
}

// The status number serves as the index into the name table, so the table has to list the names in
// the order of the enum's values.
QString CalItemSheetState::status() const {
  return QString::fromUtf8(
      core::EnumNames<core::CalStatus>::names[static_cast<std::size_t>(f_.status)].second.data());
}

// A name that matches no status leaves the item as it is.
void CalItemSheetState::setStatus(const QString& status) {
  for (const auto& [value, name] : core::EnumNames<core::CalStatus>::names)
    if (status == QLatin1String(name.data(), static_cast<qsizetype>(name.size())))
      edit([&](core::CalItem& i) { i.status = value; });
}

QDateTime CalItemSheetState::date() const { return toQDateTime(f_.date); }

void CalItemSheetState::setDate(const QDateTime& date) {
  // An invalid date is ignored, so the copy keeps its last valid day.
  if (!date.isValid()) return;
  edit([&](core::CalItem& i) { i.date = fromQDateTime(date); });
}

QString CalItemSheetState::dateText() const {
  return QString::fromStdString(calendar().format(f_.date, "EEE, MMM d"));
}

bool CalItemSheetState::canSave() const { return !blank(f_.t); }

// Only a new event can go to the desktop calendar, and only with full or write-only access. Tasks,
// and items that already have an id, stay with the store.
bool CalItemSheetState::toDevice() const {
  if (!store_ || f_.id != 0 || !f_.event) return false;
  return store_->access() == CalendarStore::Access::full ||
         store_->access() == CalendarStore::Access::writeOnly;
}

QString CalItemSheetState::note() const {
  if (!isNew() || !f_.event) return {};
  return toDevice()
             ? QStringLiteral("Adds it to your calendar.")
             : QStringLiteral("Saved in Brisel. Allow calendar access to add events to your calendar.");
}

QVariantList CalItemSheetState::detailLines() const {
  // A timed item reads as day, comma, time; one without a time ends in ", all day". The calendar
  // and place lines follow only when present, and an empty place is left out.
  const auto when = dateText().toStdString() +
                    (f_.time ? ", " + CalWeekLayout::timeText(*f_.time) : std::string(", all day"));
  QVariantList out{QVariantList{QStringLiteral("When"), QString::fromStdString(when)}};
  if (f_.calendar)
    out.push_back(QVariantList{QStringLiteral("Calendar"), QString::fromStdString(*f_.calendar)});
  if (f_.location && !f_.location->empty())
    out.push_back(QVariantList{QStringLiteral("Where"), QString::fromStdString(*f_.location)});
  return out;
}

// An item with an event id gets the calendar text even when it also passes as a payment, in line
// with the order of tests in kindOf().
QString CalItemSheetState::detailNote() const {
  return isPayment() && !f_.ekID ? QStringLiteral("From your scheduled payments.")
                                 : QStringLiteral("From your calendar. Edit it in the Calendar app.");
}

QString CalItemSheetState::color() const {
  const auto c = f_.color();
  // Padding to six hex digits keeps the leading zeros: 255 becomes "#0000ff".
  return c ? QStringLiteral("#%1").arg(*c, 6, 16, QLatin1Char('0')) : QString();
}

QVariantList CalItemSheetState::timeOptions() {
  QVariantList out{option(-1, QStringLiteral("All day"))};
  // Both ends are included: 360, 390 and so on up to 1320 give 33 rows after "All day". A time
  // between the steps has no row of its own.
  for (int m = 360; m <= 1320; m += 30)
    out.push_back(option(m, QString::fromStdString(CalWeekLayout::timeText(m))));
  return out;
}

QVariantList CalItemSheetState::lengthOptions() {
  return {option(15, "15 min"), option(30, "30 min"), option(45, "45 min"),
          option(60, "1 h"),    option(90, "1.5 h"),  option(120, "2 h")};
}

QVariantList CalItemSheetState::projectOptions() const {
  QVariantList out{option(QString(), QStringLiteral("None"))};
  if (model_)
    for (const auto& p : model_->projectList())
      out.push_back(option(QString::fromStdString(p.name), QString::fromStdString(p.name)));
  return out;
}

QVariantList CalItemSheetState::kindOptions() { return {option(false, "Task"), option(true, "Event")}; }

QVariantList CalItemSheetState::statusOptions() {
  return {option("todo", "To do"), option("doing", "In progress"), option("done", "Done")};
}

bool CalItemSheetState::save() {
  if (blank(f_.t) || !store_) return false;
  auto copy = f_;
  const auto& cal = calendar();
  // The date is cut to the start of its day, as the time of day lives in its own field. The
  // sheet's own copy stays unchanged.
  copy.date = cal.startOfDay(copy.date);
  // An item the store no longer holds is kept as a new one, rather than its edits dropped.
  const auto& local = store_->local();
  if (copy.id != 0 &&
      std::none_of(local.begin(), local.end(), [&](const core::CalItem& i) { return i.id == copy.id; }))
    copy.id = 0;
  // Decided after the id may have been reset, so an item that had vanished from the store is
  // announced as added, not as saved.
  const bool fresh = copy.id == 0;
  const auto added = "Added for " + cal.format(copy.date, "EEE, MMM d");
  QPointer<CalendarStore> store = store_;
  QPointer<ToastCenter> toasts = toasts_;
  const auto toast = [toasts](const std::string& text) {
    if (toasts) toasts->show(text);
  };
  // This tests the sheet's item, not `copy`: an event whose id was reset just above still goes to
  // the store.
  if (toDevice()) {
    // The desktop calendar answers later; the sheet is gone by then, so the answer holds values only.
    emit closed();
    store_->addToCalendar(copy, [store, toast, copy, added](bool ok) {
      if (ok) return toast("Added to your calendar");
      // When the desktop calendar refuses, the event is kept in the store instead and the toast
      // names its day. If the store has gone by then, nothing is saved and no toast claims it was.
      if (!store) return;
      store->save(copy);
      toast(added);
    });
    return true;
  }
  store_->save(copy);
  emit closed();
  toast(fresh ? added : "Saved");
  return true;
}

void CalItemSheetState::remove() {
  // An item already gone (deleted elsewhere, or never written) is not deleted now.
  const bool removed = store_ && store_->remove(f_.id);
  emit closed();
  if (removed && toasts_) toasts_->show(std::string("Deleted"));
}

void CalItemSheetState::ask() {
  const auto item = f_;
  QPointer<AppModel> model = model_;
  emit closed();
  if (!model) return;
  model->newChat(item.project);
  model->send(askPrompt(item));
}

void CalItemSheetState::open() {
  // A prompt of the item's own goes before its page: with both set, only the prompt is sent, into
  // the current chat since none is opened here. A page name that matches no route just closes the
  // sheet.
  const auto item = f_;
  QPointer<AppModel> model = model_;
  emit closed();
  if (!model) return;
  if (item.ask) {
    model->send(*item.ask);
  } else if (item.to) {
    if (const auto route = core::routeFromRawValue(*item.to)) model->open(*route);
  }
}

// Closes the sheet even when the item has no project. The route is set only if another page is
// showing, and the drawer is closed last.
void CalItemSheetState::openProject() {
  const auto project = f_.project;
  QPointer<AppModel> model = model_;
  emit closed();
  if (!model || !project) return;
  model->setProjectOpen(project);
  if (model->route() != core::Route::projects) model->setRoute(core::Route::projects);
  model->setDrawerOpen(false);
}

void CalItemSheetState::openPayments() {
  QPointer<AppModel> model = model_;
  emit closed();
  if (model) model->open(core::Route::payments);
}

}  // namespace brisel::app
