/*
 * Derives the shown tab and the drawer's progress from the app model and relays the model's
 * signals, so bindings read both again when the route or the open state changes. Tab choices go
 * back to the model as routes. A drag is a run of dragBy calls closed by one endDrag, which drops
 * the local offset and writes the outcome into the model's open state.
 */
#include "app/shell/CompactShellState.h"

#include "app/appmodel/AppModel.h"
#include "app/workspace/WorkspaceRecords.h"

#include <algorithm>
#include <cmath>

namespace brisel::app {

namespace {

struct TabRow {
  const char* tab;
  const char* title;
  const char* symbol;
};
constexpr TabRow tabRows[] = {{"chat", "Chat", "bubble.left"},
                              {"trade", "Trade", "chart.bar.xaxis"},
                              {"earn", "Earn", "leaf"},
                              {"payments", "Payments", "dollarsign.square"},
                              {"wallets", "Wallets", "wallet.bifold"}};

}  // namespace

CompactShellState::CompactShellState(QObject* parent) : QObject(parent) {}

QObject* CompactShellState::modelObject() const { return model_.data(); }

// An object that isn't an AppModel casts to null and so detaches the current one. The old links
// are cut first, or the previous model would keep triggering this object's signals.
void CompactShellState::setModelObject(QObject* object) {
  auto* model = qobject_cast<AppModel*>(object);
  if (model == model_) return;
  for (const auto& link : links_) disconnect(link);
  links_.clear();
  model_ = model;
  if (model_) {
    links_ << connect(model_, &AppModel::routeChanged, this, &CompactShellState::tabChanged);
    links_ << connect(model_, &AppModel::drawerOpenChanged, this, &CompactShellState::progressChanged);
  }
  emit modelChanged();
  emit tabChanged();
  emit progressChanged();
}

QStringList CompactShellState::tabs() const {
  QStringList out;
  for (const auto& row : tabRows) out << QString::fromLatin1(row.tab);
  return out;
}

QString CompactShellState::tabTitle(const QString& tab) {
  for (const auto& row : tabRows) {
    if (tab == QLatin1String(row.tab)) return QString::fromLatin1(row.title);
  }
  return {};
}

QString CompactShellState::tabSymbol(const QString& tab) {
  for (const auto& row : tabRows) {
    if (tab == QLatin1String(row.tab)) return QString::fromLatin1(row.symbol);
  }
  return {};
}

QString CompactShellState::tabFor(const QString& route) {
  for (const auto& row : tabRows) {
    if (route == QLatin1String(row.tab) && route != QLatin1String("chat")) return route;
  }
  return QStringLiteral("chat");
}

QString CompactShellState::tab() const {
  return tabFor(model_ ? QString::fromUtf8(rawValue(model_->route()).data()) : QStringLiteral("home"));
}

void CompactShellState::selectTab(const QString& tab) {
  if (!model_) return;
  if (tab == QLatin1String("chat")) {
    // A page that already counts as Chat stays put; from "trade", tab() differs and the route goes
    // home.
    if (this->tab() != QLatin1String("chat")) model_->setRoute(Route::home);
    return;
  }
  // The title lookup doubles as the membership test: a text that names a route but no tab opens
  // nothing.
  if (tabTitle(tab).isEmpty()) return;
  if (const auto route = routeFromRawValue(tab.toStdString())) model_->open(*route, std::nullopt);
}

double CompactShellState::progress() const {
  // drag_ is zero or negative, so an open drawer pulled by -78 gives 1 - 78/312 = 0.75. A shut one
  // would go below 0 and is held there.
  const double p = (model_ && model_->drawerOpen() ? 1.0 : 0.0) + drag_ / drawerWidth;
  return p < 0 ? 0 : std::min(p, 1.0);
}

void CompactShellState::dragBy(double dx, double dy) {
  if (std::fabs(dx) <= std::fabs(dy)) return;
  const double next = std::min(dx, 0.0);
  // The first counted movement notifies even when its offset is 0, because dragging itself flips.
  const bool changed = !dragging_ || next != drag_;
  dragging_ = true;
  drag_ = next;
  if (changed) {
    emit dragChanged();
    emit progressChanged();
  }
}

void CompactShellState::endDrag(double predicted) {
  if (!dragging_) return;
  const bool wasOpen = model_ && model_->drawerOpen();
  const double base = wasOpen ? drawerWidth : 0;
  // Cleared before the model is told, so whoever reads progress during that change sees no
  // leftover offset.
  dragging_ = false;
  drag_ = 0;
  // From open, a predicted -100 leaves 212 of 312, above 156, and stays open; -156 leaves exactly
  // 156 and shuts.
  if (model_) model_->setDrawerOpen(predicted + base > drawerWidth / 2);
  emit dragChanged();
  emit progressChanged();
}

}  // namespace brisel::app
