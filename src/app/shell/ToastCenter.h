#pragma once

#include "app/shell/Toasts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#endif

namespace brisel::app {

// The window's one channel for short notices. At most one toast exists at a time: a new one
// replaces whatever shows, and each leaves by itself after the time of its kind, unless tapped away
// first. Each toast has its own timer that is never cancelled: when it fires it clears the toast only
// if that toast is still the current one, so a replaced toast's timer ends without effect.
//
// The count of open sheets decides which host draws the toast (the page's or the open sheet's).
// Lives on the main (Qt) thread; the timers come in through `After`, so tests drive them by hand.
class ToastCenter : public QObject, public Toasts {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The toast center is made by the application.")
  Q_PROPERTY(bool hasToast READ hasToast NOTIFY currentChanged)
  Q_PROPERTY(QString toastId READ toastId NOTIFY currentChanged)
  Q_PROPERTY(QString text READ text NOTIFY currentChanged)
  Q_PROPERTY(QString kind READ kindName NOTIFY currentChanged)
  Q_PROPERTY(double seconds READ seconds NOTIFY currentChanged)
  Q_PROPERTY(QString change READ changeName NOTIFY currentChanged)
  Q_PROPERTY(int sheetsOpen READ sheetsOpen WRITE setSheetsOpen NOTIFY sheetsOpenChanged)

 public:
  struct Toast {
    std::string id;  // a fresh UUID for every show
    std::string text;
    Kind kind = Kind::success;
    double seconds = 0;
    bool operator==(const Toast&) const = default;
  };

  // How the current toast last changed; the views pick the motion of the change from it.
  enum class Change { shown, expired, dismissed };

  // Runs `job` on the main thread once `delay` has passed.
  using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> job)>;
  // Says a toast's text to screen-reader users.
  using Announce = std::function<void(const std::string& text)>;

  // With no `after`, Qt's single-shot timers on this object's thread.
  explicit ToastCenter(After after = {}, Announce announce = {}, QObject* parent = nullptr);

  // The failure words, in the order they are tried; "too ", "need " and "needs " end in a space.
  static constexpr std::array<std::string_view, 18> failureWords{
      "couldn't",      "can't",       "cannot",   "failed",  "isn't",       "error", "not enough",
      "too ",          "need ",       "needs ",   "blocked", "no verified", "busy",  "off in this build",
      "not confirmed", "unavailable", "rejected", "refused"};

  // The kind a text without one is shown as.
  static Kind guess(std::string_view text);
  static double secondsFor(Kind kind);
  static std::string_view name(Kind kind);
  static std::optional<Kind> kindFromName(std::string_view name);

  void show(const std::string& text, std::optional<Kind> kind = std::nullopt) override;
  // Removes the current toast at once (the user tapped it).
  Q_INVOKABLE void dismiss();
  // For QML: an empty or unknown kind name means "guess from the text".
  Q_INVOKABLE void show(const QString& text, const QString& kind = QString());
  // The sheet chrome adds one while a sheet is on screen and takes it away when it leaves.
  Q_INVOKABLE void sheetOpened() { setSheetsOpen(sheetsOpen_ + 1); }
  Q_INVOKABLE void sheetClosed() { setSheetsOpen(sheetsOpen_ - 1); }

  const std::optional<Toast>& current() const { return current_; }
  Change change() const { return change_; }
  int sheetsOpen() const { return sheetsOpen_; }
  // Never below zero.
  void setSheetsOpen(int count);

  bool hasToast() const { return current_.has_value(); }
  QString toastId() const { return current_ ? QString::fromStdString(current_->id) : QString(); }
  QString text() const { return current_ ? QString::fromStdString(current_->text) : QString(); }
  QString kindName() const { return current_ ? QString::fromUtf8(name(current_->kind).data()) : QString(); }
  double seconds() const { return current_ ? current_->seconds : 0; }
  QString changeName() const;

 signals:
  void currentChanged();
  void sheetsOpenChanged();

 private:
  void setCurrent(std::optional<Toast> toast, Change change);

  After after_;
  Announce announce_;
  std::optional<Toast> current_;
  Change change_ = Change::shown;
  int sheetsOpen_ = 0;
};

}  // namespace brisel::app
