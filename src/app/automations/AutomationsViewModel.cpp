/*
 * Turns the app model's automations into list rows and keeps at most one current editor thread in
 * step with the model's open editor. The open and close methods only write the choice to the
 * model; its change signal then comes back through follow(), which swaps the thread. Row refreshes
 * likewise start from the model's signal, or from refreshRunning(), which its owner has to call.
 */
#include "app/automations/AutomationsViewModel.h"

namespace brisel::app {

AutomationsViewModel::AutomationsViewModel(Services services, QObject* parent)
    : QObject(parent),
      model_(services.model),
      after_(std::move(services.after)),
      rows_(new RecordListModel({"key", "name", "symbol", "scheduled", "subtitle", "on", "toggleTip",
                                 "nextLine", "lastLine", "running"},
                                this)),
      running_(model_.runningAutomation()) {
  connect(&model_, &AppModel::automationsChanged, this, [this] { refreshRows(); });
  connect(&model_, &AppModel::automationOpenChanged, this, [this] { follow(); });
  connect(rows_, &RecordListModel::countChanged, this, &AutomationsViewModel::rowsChanged);
  refreshRows();
  follow();
}

AutomationsViewModel::~AutomationsViewModel() = default;

QString AutomationsViewModel::runningText() const {
  return running_ ? QString::fromStdString(*running_) : QString();
}

QStringList AutomationsViewModel::starterTexts() const {
  QStringList out;
  for (const char* s : starters) out << QString::fromUtf8(s);
  return out;
}

void AutomationsViewModel::refreshRunning() {
  auto now = model_.runningAutomation();
  // An unchanged name stops here, so repeated calls neither signal nor rebuild the rows.
  if (now == running_) return;
  running_ = std::move(now);
  emit runningChanged();
  refreshRows();
}

void AutomationsViewModel::refreshRows() {
  // Read once for the whole pass, so that all rows are worked out against the same moment.
  const auto now = model_.currentTime();
  const auto calendar = model_.userCalendar();
  std::vector<RecordListModel::Row> rows;
  for (const auto& a : model_.automations()) {
    const bool scheduled = a.isSchedule(now, calendar);
    // An empty running_ equals no name, not even an empty one, so with nothing running no row is
    // marked.
    const bool running = running_ == a.name;
    const QString name = QString::fromStdString(a.name);
    rows.push_back({name,
                    {{"key", name},
                     {"name", name},
                     {"symbol", scheduled ? "clock" : "bolt"},
                     {"scheduled", scheduled},
                     {"subtitle", scheduled ? QString::fromStdString(a.trigger)
                                            : QStringLiteral("Runs when you press Run now")},
                     {"on", a.on},
                     {"toggleTip", a.on ? "Pause" : "Switch on"},
                     {"nextLine", running ? QStringLiteral("Running now\u2026")
                                          : QString::fromStdString(a.nextText(now, calendar))},
                     {"lastLine", QString::fromStdString(a.last)},
                     {"running", running}}});
  }
  rows_->setRows(std::move(rows));
}

void AutomationsViewModel::follow() {
  const auto& open = model_.automationOpen();
  // An equal value keeps the thread, with its conversation and pending replies; a different one,
  // or none, falls through to the swap.
  if (thread_ && open && thread_->start() == *open) return;
  AutomationThread* old = thread_;
  thread_ = nullptr;
  if (open) {
    thread_ = new AutomationThread({model_, *open, after_}, this);
    // Filled before threadChanged goes out, so views first meet the thread with its conversation
    // loaded.
    thread_->load();
  }
  emit threadChanged();
  // A reply it still waits for reaches the stored thread without it.
  if (old) old->deleteLater();
}

void AutomationsViewModel::openNew(const QString& text) {
  model_.setAutomationOpen(AppModel::NewAutomation{text.toStdString()});
}

void AutomationsViewModel::openAutomation(const QString& name) {
  model_.setAutomationOpen(AppModel::ExistingAutomation{name.toStdString()});
}

void AutomationsViewModel::describe(const QString& text) {
  // The check belongs here because openNew() takes an empty sentence as a request for a blank
  // editor.
  if (!text.isEmpty()) openNew(text);
}

void AutomationsViewModel::close() { model_.setAutomationOpen(std::nullopt); }

}  // namespace brisel::app
