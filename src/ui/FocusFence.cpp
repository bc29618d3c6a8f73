#include "ui/FocusFence.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

namespace brisel::ui {

namespace {

// The Tab chain of a window is walked one item at a time; a window never holds this many
// focusable items, so a walk that takes longer has met a chain that never comes round.
constexpr int kMaxSteps = 20000;

QQuickItem* itemOf(QObject* object) {
  for (QObject* at = object; at; at = at->parent()) {
    if (auto* item = qobject_cast<QQuickItem*>(at)) return item;
  }
  return nullptr;
}

// Root first.
QList<const QQuickItem*> ancestry(const QQuickItem* item) {
  QList<const QQuickItem*> chain;
  for (; item; item = item->parentItem()) chain.prepend(item);
  return chain;
}

}  // namespace

// ---- the attached object ----

FocusFence::FocusFence(QObject* attachee) : QObject(attachee), item_(itemOf(attachee)) {
  if (!item_) return;
  connect(item_, &QQuickItem::windowChanged, this, &FocusFence::follow);
  connect(item_, &QQuickItem::visibleChanged, this, [this] {
    if (active_ && keeper_) keeper_->fencesChanged();
  });
  follow(item_->window());
}

FocusFence::~FocusFence() {
  if (keeper_) keeper_->leave(this);
}

FocusFence* FocusFence::qmlAttachedProperties(QObject* object) { return new FocusFence(object); }

void FocusFence::follow(QQuickWindow* window) {
  FenceKeeper* keeper = window ? FenceKeeper::of(*window) : nullptr;
  if (keeper == keeper_) return;
  if (keeper_) {
    disconnect(keeperChanged_);
    keeper_->leave(this);
  }
  keeper_ = keeper;
  if (keeper_) {
    keeperChanged_ = connect(keeper_, &FenceKeeper::changed, this, &FocusFence::updateCovered);
    if (active_) keeper_->enrol(this);
  }
  updateCovered();
}

void FocusFence::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (keeper_) {
    if (active_)
      keeper_->enrol(this);
    else
      keeper_->leave(this);
  }
  emit activeChanged();
}

bool FocusFence::holds() const {
  return active_ && item_ && keeper_ && item_->window() && item_->isVisible();
}

void FocusFence::updateCovered() {
  const FocusFence* top = keeper_ ? keeper_->top() : nullptr;
  const bool covered = top && item_ && !inside(item_, top->item()) && !inPopup(item_);
  if (covered != covered_) {
    covered_ = covered;
    emit coveredChanged();
  }
  const bool held = keeper_ && keeper_->held();
  if (held != windowHeld_) {
    windowHeld_ = held;
    emit windowHeldChanged();
  }
}

bool FocusFence::inside(const QQuickItem* item, const QQuickItem* scope) {
  return item && scope && (item == scope || scope->isAncestorOf(item));
}

bool FocusFence::inPopup(const QQuickItem* item) {
  for (; item; item = item->parentItem()) {
    if (item->inherits("QQuickPopupItem")) return true;
  }
  return false;
}

bool FocusFence::inDialog(const QQuickItem* item) {
  for (; item; item = item->parentItem()) {
    if (!item->inherits("QQuickPopupItem")) continue;
    // The popup item's owner is the popup, whose `modal` says whether it holds the window.
    const QObject* popup = item->parent();
    return popup && !popup->inherits("QQuickMenu") && popup->property("modal").toBool();
  }
  return false;
}

// ---- the window's keeper ----

FenceKeeper::FenceKeeper(QQuickWindow& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
  // Later in the same turn the item that took the keyboard may still be settling (a sheet that
  // closes hands it back on its way out), so focus is brought back once that turn is over.
  connect(&window, &QQuickWindow::activeFocusItemChanged, this, &FenceKeeper::focusMoved);
}

FenceKeeper* FenceKeeper::of(QQuickWindow& window) {
  if (auto* keeper = window.findChild<FenceKeeper*>(QString(), Qt::FindDirectChildrenOnly)) return keeper;
  return new FenceKeeper(window);
}

void FenceKeeper::enrol(FocusFence* fence) {
  if (!fences_.contains(fence)) fences_.append(fence);
  fencesChanged();
}

void FenceKeeper::leave(FocusFence* fence) {
  if (fences_.removeAll(fence) > 0) fencesChanged();
}

void FenceKeeper::fencesChanged() {
  fences_.removeAll(nullptr);
  emit changed();
  QMetaObject::invokeMethod(this, &FenceKeeper::bringFocusIn, Qt::QueuedConnection);
}

FocusFence* FenceKeeper::top() const {
  FocusFence* best = nullptr;
  for (const auto& fence : fences_) {
    if (!fence || !fence->holds() || fence->item()->window() != &window_) continue;
    if (!best || drawnAbove(*fence->item(), *best->item())) best = fence;
  }
  return best;
}

bool FenceKeeper::drawnAbove(const QQuickItem& a, const QQuickItem& b) {
  if (&a == &b) return false;
  if (b.isAncestorOf(&a)) return true;
  if (a.isAncestorOf(&b)) return false;
  const auto first = ancestry(&a);
  const auto second = ancestry(&b);
  qsizetype shared = 0;
  while (shared < first.size() && shared < second.size() && first[shared] == second[shared]) ++shared;
  if (shared == 0) return false;  // not in one tree
  const QQuickItem* x = first[shared];
  const QQuickItem* y = second[shared];
  if (x->z() != y->z()) return x->z() > y->z();
  const auto siblings = first[shared - 1]->childItems();
  return siblings.indexOf(const_cast<QQuickItem*>(x)) > siblings.indexOf(const_cast<QQuickItem*>(y));
}

void FenceKeeper::moveWithin(QQuickItem& scope, QQuickItem& from, bool forward) {
  QQuickItem* at = &from;
  QQuickItem* first = nullptr;
  for (int step = 0; step < kMaxSteps; ++step) {
    QQuickItem* next = at->nextItemInFocusChain(forward);
    if (!next || next == &from || next == first) return;  // round the chain: nothing else takes it
    if (!first) first = next;
    if (FocusFence::inside(next, &scope)) {
      next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
    at = next;
  }
}

void FenceKeeper::focusMoved() {
  QQuickItem* focus = window_.activeFocusItem();
  if (focus && focus->activeFocusOnTab() && !FocusFence::inPopup(focus) && !insideAFence(focus)) before_ = focus;
  if (const bool dialog = FocusFence::inDialog(focus); dialog != dialogHeld_) {
    dialogHeld_ = dialog;
    emit changed();
  }
  if (!fences_.isEmpty() || held_)
    QMetaObject::invokeMethod(this, &FenceKeeper::bringFocusIn, Qt::QueuedConnection);
}

bool FenceKeeper::insideAFence(const QQuickItem* item) const {
  for (const auto& fence : fences_) {
    if (fence && fence->holds() && FocusFence::inside(item, fence->item())) return true;
  }
  return false;
}

void FenceKeeper::bringFocusIn() {
  if (bringing_) return;
  FocusFence* fence = top();
  QQuickItem* focus = window_.activeFocusItem();
  if (!fence) {
    if (!std::exchange(held_, false)) return;
    // Nowhere: on no item, on one that no longer shows (inside the sheet that went), or on a scope
    // that holds the control (the window's content, a page).
    const bool nowhere = !focus || focus == window_.contentItem() || !focus->isVisible() ||
                         (before_ && focus->isAncestorOf(before_));
    if (nowhere && before_ && before_ != focus && before_->window() == &window_ && before_->isVisible() &&
        before_->isEnabled())
      before_->forceActiveFocus(Qt::OtherFocusReason);
    return;
  }
  held_ = true;
  if (focus && FocusFence::inPopup(focus)) return;
  const bool inside = focus && FocusFence::inside(focus, fence->item());
  if (inside && focus->isVisible()) return;
  bringing_ = true;
  // A control of the sheet that hid keeps no key: the sheet itself has them.
  if (inside) focus->setFocus(false);
  fence->item()->forceActiveFocus(Qt::OtherFocusReason);
  bringing_ = false;
}

bool FenceKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  FocusFence* fence = top();
  if (!fence) return false;
  if (const QQuickItem* focus = window_.activeFocusItem(); focus && FocusFence::inPopup(focus)) return false;
  // No key reaches what lies behind: focus that is still outside comes in first.
  bringFocusIn();
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool backward = key->key() == Qt::Key_Backtab ||
                        (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
  if (!backward && key->key() != Qt::Key_Tab) return false;
  QQuickItem* focus = window_.activeFocusItem();
  moveWithin(*fence->item(), focus && FocusFence::inside(focus, fence->item()) ? *focus : *fence->item(), !backward);
  return true;
}

}  // namespace brisel::ui
