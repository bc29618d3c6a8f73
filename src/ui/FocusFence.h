#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace brisel::ui {

class FenceKeeper;

// A part of the window that keeps the keyboard while it is open. An item with `FocusFence.active`
// set (a sheet over the dimmed window, itself a focus scope) holds it in three ways:
//   - Tab and Shift+Tab go round its own controls and never leave it;
//   - focus that lands outside it while it shows (an item behind asking for the keyboard, a control
//     inside it that hides) comes back to it, at the latest with the next key, so no key reaches
//     what lies behind;
//   - the window shortcuts of the items behind it read `FocusFence.covered` and keep still.
// Popups (menus, the wallet-password dialog) hold the keyboard by themselves and are left alone,
// also when one opens above a fence. Of several fences the one drawn on top holds. Once the last
// one goes, the control that had the keyboard before it came has it again, where nothing else took
// it. Main thread.
class FocusFence : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("FocusFence is an attached property.")
  QML_ATTACHED(FocusFence)
  // Written on the fenced item: it holds the keyboard while this is set and it is visible.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  // Read by the item (or the shortcut inside an item) it is attached to: whether a fence that holds
  // the keyboard lies over it in its window, so that it must not react to keys.
  Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)
  // Read anywhere in a window: whether something holds its keyboard over the window's own commands
  // (the menu shortcuts): a fence, or a modal dialog (no menu) that has the keyboard.
  Q_PROPERTY(bool windowHeld READ windowHeld NOTIFY windowHeldChanged)

 public:
  explicit FocusFence(QObject* attachee);
  ~FocusFence() override;
  static FocusFence* qmlAttachedProperties(QObject* object);

  bool active() const { return active_; }
  void setActive(bool active);
  bool covered() const { return covered_; }
  bool windowHeld() const { return windowHeld_; }

  // The item this fence stands for: the attachee itself, or the item a non-visual attachee (a
  // Shortcut) was declared in.
  QQuickItem* item() const { return item_; }
  // Set and visible in a window.
  bool holds() const;

  // Whether `item` is `scope` or inside it.
  static bool inside(const QQuickItem* item, const QQuickItem* scope);
  // Whether `item` lies inside a popup's own item (the overlay's sheets and menus).
  static bool inPopup(const QQuickItem* item);
  // Whether `item` lies inside a modal popup that is no menu (a dialog).
  static bool inDialog(const QQuickItem* item);

 signals:
  void activeChanged();
  void coveredChanged();
  void windowHeldChanged();

 private:
  friend class FenceKeeper;
  void follow(QQuickWindow* window);
  void updateCovered();

  QPointer<QQuickItem> item_;
  QPointer<FenceKeeper> keeper_;
  QMetaObject::Connection keeperChanged_;
  bool active_ = false;
  bool covered_ = false;
  bool windowHeld_ = false;
};

// One per window, made when a fence first appears in it: the window's fences, the key filter that
// fences Tab in and the watch that brings focus back. A child of the window.
class FenceKeeper : public QObject {
  Q_OBJECT

 public:
  static FenceKeeper* of(QQuickWindow& window);

  // The fence that holds the keyboard: of those that hold, the one drawn on top; none without.
  FocusFence* top() const;
  // Whether a fence holds the keyboard or a dialog has it (FocusFence::windowHeld).
  bool held() const { return top() != nullptr || dialogHeld_; }
  // Moves the keyboard to the next item of the window's Tab chain (the previous one when not
  // `forward`) inside `scope`, going round; stays put when nothing else inside takes it.
  static void moveWithin(QQuickItem& scope, QQuickItem& from, bool forward);
  // Whether `a` is drawn over `b`: the later sibling of higher or equal z, an item over its parent.
  static bool drawnAbove(const QQuickItem& a, const QQuickItem& b);

  void enrol(FocusFence* fence);
  void leave(FocusFence* fence);
  // A fence came, went, showed or hid: tells every attached object, and brings focus in.
  void fencesChanged();

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FenceKeeper(QQuickWindow& window);
  // Focus outside the fence on top (and outside any popup) goes to the fence; once no fence holds,
  // focus left nowhere goes back to the control that had it before.
  void bringFocusIn();
  void focusMoved();
  bool insideAFence(const QQuickItem* item) const;

  QQuickWindow& window_;
  QList<QPointer<FocusFence>> fences_;
  // The last control outside every fence and popup that had the keyboard.
  QPointer<QQuickItem> before_;
  bool held_ = false;
  bool bringing_ = false;
  bool dialogHeld_ = false;  // the keyboard is in a dialog (FocusFence::inDialog)
};

}  // namespace brisel::ui
