/*
 * Gathers the app model, wallets, calendar and settings into one view for the home page, and
 * passes the page's clicks back to them. Signals from those sources, a change of layout and an
 * hourly timer all lead to update, which rebuilds everything through HomeRules and notifies only
 * if the view differs. The click handlers look tasks up in tasks_, as the last update left it.
 */
#include "app/home/HomeState.h"

#include "app/appmodel/AppModel.h"
#include "app/kit/UserLocale.h"
#include "app/stores/CalendarStore.h"
#include "app/stores/HomeSettings.h"
#include "app/wallets/WalletsViewModel.h"
#include "platform/EndpointSetting.h"

#include <algorithm>
#include <cstdio>

namespace brisel::app {

namespace {

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString hexColor(std::uint32_t hex) {
  // Room for "#", six digits and the closing zero. The mask keeps the number within six digits:
  // 0xFF00AB12 gives "#00AB12".
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(hex & 0xFFFFFFu));
  return QString::fromLatin1(text);
}

}  // namespace

HomeState::HomeState(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      todayRows_({"id", "title", "time", "done"}),
      projects_({"name", "symbol", "desc"}) {
  // Settled before the first update, which formats the project's money with it.
  if (services_.locale.empty()) services_.locale = userLocale();
  auto* model = &services_.model;
  for (auto signal : {&AppModel::userChanged, &AppModel::chatProjectChanged, &AppModel::projectListChanged,
                      &AppModel::costsOffChanged})
    connect(model, signal, this, &HomeState::update);
  auto* wallets = &services_.wallets;
  for (auto signal : {&WalletsViewModel::loadedChanged, &WalletsViewModel::walletsChanged,
                      &WalletsViewModel::holdingsChanged, &WalletsViewModel::totalUSDChanged})
    connect(wallets, signal, this, &HomeState::update);
  connect(&services_.calendar, &CalendarStore::localChanged, this, &HomeState::update);
  connect(&services_.calendar, &CalendarStore::eventsChanged, this, &HomeState::update);
  auto* settings = &services_.settings;
  for (auto signal : {&HomeSettings::showBalanceChanged, &HomeSettings::showMarketsChanged,
                      &HomeSettings::showTodayChanged})
    connect(settings, signal, this, &HomeState::update);
  // Fills the view at once, so the page has its contents before any source signals.
  update();
}

HomeState::~HomeState() {
  *alive_ = false;
  if (hour_) services_.wakeups.cancel(hour_);
}

void HomeState::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // An hour_ of 0 stands for no timer waiting. Clearing it on both paths means that followHours,
  // when called below, never leaves two timers running.
  if (hour_) services_.wakeups.cancel(hour_);
  hour_ = 0;
  if (active_) {
    // The first load, once per appearance; a model that has loaded is left alone.
    if (!services_.wallets.loaded()) services_.wallets.refresh();
    // The hourly timer doesn't run while the page is away, so the greeting and the day's tasks may
    // be out of date on return. Updating before activeChanged lets its listeners read the fresh
    // view.
    update();
    followHours();
  }
  emit activeChanged();
}

void HomeState::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  emit compactChanged();
  update();
}

void HomeState::followHours() {
  // Wakes at the next full hour of the calendar's clock (a second past it), and again after that.
  const auto& cal = services_.calendar.calendarData();
  const platform::Date now = cal.now();
  // Seconds since midnight less the full hours: at 14:20 that is 51600 - 50400 = 1200, leaving a
  // wait of 2400 seconds, plus the one extra.
  const double intoHour = now.secondsSince(cal.startOfDay(now)) - (cal.minuteOfDay(now) / 60) * 3600.0;
  // The clamp bounds the wait to between 2 and 3601 seconds, even if the subtraction above falls
  // outside one hour.
  const double wait = std::clamp(3600.0 - intoHour, 1.0, 3600.0) + 1;
  hour_ = services_.wakeups.after(wait, [this, alive = std::weak_ptr<bool>(alive_)] {
    // The timer holds only a weak reference, so it doesn't keep the flag alive. Either an expired
    // or a false flag means the state is gone and its members must not be touched.
    if (alive.expired() || !*alive.lock()) return;
    // This timer is spent, so its id is forgotten before anything could try to cancel it.
    hour_ = 0;
    update();
    if (active_) followHours();
  });
}

QVariantList HomeState::chips() {
  QVariantList out;
  for (const auto& chip : HomeRules::chips)
    out.append(QVariantMap{{"title", q(chip.title)}, {"prompt", q(chip.prompt)}});
  return out;
}

// Builds a whole new view each time instead of patching the old one, so no field can keep a value
// from earlier inputs. The two row models and tasks_ are set directly, outside the comparison at
// the end: a task marked done can change its row without changed being emitted.
void HomeState::update() {
  const auto& model = services_.model;
  const auto& wallets = services_.wallets;
  const auto& settings = services_.settings;
  const auto& cal = services_.calendar.calendarData();
  // The model's empty text means no chat project; the rules expect that as an absent value, not an
  // empty name.
  const std::optional<std::string> chatProject =
      model.chatProjectText().isEmpty() ? std::nullopt : std::optional(model.chatProjectText().toStdString());
  // Can be empty although chatProject is set, when no project has that name. What needs the record
  // tests `project`; what only needs to know that one was chosen tests chatProject.
  const auto project = model.project(chatProject);
  const auto items = services_.calendar.items();

  View next;
  next.greeting = q(HomeRules::greetingLine(cal, model.userText().toStdString()));
  next.inProject = chatProject.has_value();
  if (project) next.backProject = {{"name", q(project->name)}, {"color", hexColor(project->hex)}};
  next.inviteWallet = HomeRules::invitesWallet(wallets.loaded(), wallets.wallets().size());
  for (const auto& action : HomeRules::walletActions(wallets.hasFunds()))
    next.walletActions.append(
        QVariantMap{{"title", q(action.title)}, {"symbol", q(action.symbol)}, {"tab", q(action.tab)}});

  // Asked without a project on purpose: this is the input cardSlots uses outside a chat project,
  // while the rows drawn come from tasks_ below.
  const bool todayHasTasks = !HomeRules::todayRows(items, std::nullopt, cal).empty();
  next.cards = HomeRules::cardSlots({.showBalance = settings.showBalance(),
                                     .showMarkets = settings.showMarkets(),
                                     .showToday = settings.showToday(),
                                     .chatProject = chatProject.has_value(),
                                     .projectKnown = project.has_value(),
                                     .todayHasTasks = todayHasTasks,
                                     .walletsLoaded = wallets.loaded(),
                                     .walletCount = wallets.wallets().size(),
                                     .compact = compact_});

  // Holds all the matching tasks, not just those drawn, and must be filled before the title, the
  // rows and todayEmpty are worked out from it.
  tasks_ = HomeRules::todayRows(items, chatProject, cal);
  next.todayTitle = q(HomeRules::todayTitle(tasks_, chatProject, cal));
  std::vector<RecordListModel::Row> rows;
  // With eight tasks five rows are made; with two, the smaller size ends the loop.
  for (std::size_t i = 0; i < std::min(tasks_.size(), HomeRules::todayShown); ++i) {
    const auto& task = tasks_[i];
    rows.push_back({QString::number(task.id),
                    {{"id", QVariant::fromValue<qint64>(task.id)},
                     {"title", q(task.t)},
                     {"time", q(HomeRules::timeText(task.time))},
                     {"done", task.status == CalStatus::done}}});
  }
  todayRows_.setRows(std::move(rows));

  const auto figure = HomeRules::balanceFigure(wallets.totalUSD(), wallets.loaded());
  next.balanceText = q(figure.text);
  next.balanceKind = figure.kind == HomeRules::BalanceFigure::Kind::amount ? QStringLiteral("amount")
                     : figure.kind == HomeRules::BalanceFigure::Kind::placeholder
                         ? QStringLiteral("placeholder")
                         : QStringLiteral("unavailable");
  // The note explains a missing balance, so it is left empty while an amount or the placeholder
  // shows.
  if (figure.kind == HomeRules::BalanceFigure::Kind::unavailable) {
    std::vector<std::string> refused;
    const auto refusedNetworks = wallets.refusedNetworks();
    for (const auto& chain : wallets.unreachable()) {
      const bool isRefused = std::any_of(refusedNetworks.begin(), refusedNetworks.end(),
                                         [&](const wallet::Chain& c) { return c.id == chain.id; });
      // A network is named only when it is unreachable, its setting was refused and it isn't a
      // testnet. One that is merely unreachable adds nothing to the note.
      if (!chain.isTestnet && isRefused) refused.push_back(wallet::Chain::rpcSettingKey(chain.id));
    }
    if (wallets.pricesRefused()) refused.emplace_back("brisel.market.prices");
    next.balanceNote = q(platform::refusedSettingsText(refused));
  }
  next.walletCount = q(HomeRules::walletCountText(wallets.wallets().size()));
  // Without a known project the map stays empty, and the last project's figures don't linger.
  if (project) {
    const auto money = HomeRules::projectMoney(*project, model.burn(*project), services_.locale);
    next.projectMoney = {{"name", q(project->name)},          {"money", q(money.money)},
                         {"gainLine", q(money.gainLine)},     {"gainUp", money.gainUp},
                         {"forecast", q(money.forecast)},     {"forecastUp", money.forecastUp},
                         {"burn", q(money.burn.value_or(""))}};
  }

  next.showProjects = HomeRules::showsProjects(chatProject.has_value(), model.projectList().size());
  std::vector<RecordListModel::Row> projectRows;
  for (const auto& p : model.projectList())
    projectRows.push_back({q(p.name), {{"name", q(p.name)}, {"symbol", q(p.symbol)}, {"desc", q(p.desc)}}});
  projects_.setRows(std::move(projectRows));

  next.todayEmpty = tasks_.empty();
  // Nearly every source signal lands here, often with nothing visible changed; this test keeps the
  // page from rereading its bindings each time.
  if (next == view_) return;
  view_ = std::move(next);
  emit changed();
}

void HomeState::sendChip(int index) {
  // The index comes from the page, so it is checked before the array is read: with four chips, 0
  // to 3 pass and -1 or 4 does nothing.
  if (index < 0 || index >= static_cast<int>(HomeRules::chips.size())) return;
  // The model ignores it while a reply runs.
  services_.model.send(std::string(HomeRules::chips[static_cast<std::size_t>(index)].prompt));
}

void HomeState::openWallets(const QString& tab) {
  // An empty tab is passed on as no tab at all, not as one with an empty name.
  services_.model.open(Route::wallets, tab.isEmpty() ? std::nullopt : std::optional(tab.toStdString()));
}

void HomeState::openProject(const QString& name) {
  if (!name.isEmpty()) services_.model.openProject(name.toStdString());
}

void HomeState::toggleTask(qint64 id) {
  const auto task = std::find_if(tasks_.begin(), tasks_.end(), [&](const CalItem& t) { return t.id == id; });
  // The list may have been rebuilt since the page drew the row, so an id no longer in it is
  // ignored.
  if (task == tasks_.end()) return;
  services_.calendar.setStatus(id, task->status == CalStatus::done ? CalStatus::todo : CalStatus::done);
}

void HomeState::openTask(qint64 id) {
  const auto task = std::find_if(tasks_.begin(), tasks_.end(), [&](const CalItem& t) { return t.id == id; });
  if (task == tasks_.end()) return;
  // A copy of what the click needs. The model calls below can signal a change that runs update and
  // replaces tasks_, after which `task` would no longer point at anything valid.
  const auto open = HomeRules::taskOpen(*task);
  auto& model = services_.model;
  switch (open.kind) {
    case HomeRules::TaskOpen::Kind::ask:
      // The new chat comes first, so that the prompt is sent into it and not into the chat open
      // until now.
      model.newChat(open.project);
      model.send(open.prompt);
      break;
    case HomeRules::TaskOpen::Kind::page:
      model.open(open.page);
      break;
    case HomeRules::TaskOpen::Kind::calendar:
      model.open(Route::calendar);
      break;
    case HomeRules::TaskOpen::Kind::project:
      // taskOpen picks this kind only for a task with a project, so the value is there to read.
      model.openProject(*open.project);
      break;
  }
}

// The three hide calls write just the setting; its change signal runs update, which then works the
// cards out again. Hiding the balance outside a chat project can therefore bring up the markets
// card.
void HomeState::hideBalance() { services_.settings.setShowBalance(false); }
void HomeState::hideMarkets() { services_.settings.setShowMarkets(false); }
void HomeState::hideToday() { services_.settings.setShowToday(false); }

}  // namespace brisel::app
