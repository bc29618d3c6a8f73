/*
 * Holds the current toast and replaces or clears it through setCurrent, which emits currentChanged
 * when something really changed. show() picks the kind, makes the toast current, announces it,
 * then schedules its removal by id. Views read the toast and the reason for its last change
 * together.
 */
#include "app/shell/ToastCenter.h"

#include "platform/Uuid.h"

#include <QTimer>

#include <algorithm>

namespace brisel::app {

ToastCenter::ToastCenter(After after, Announce announce, QObject* parent)
    : QObject(parent), after_(std::move(after)), announce_(std::move(announce)) {
  if (!after_) {
    // Giving `this` as the timer's context drops a pending job when the center is destroyed. A
    // supplied `After` needs the same care, since the job uses this object.
    after_ = [this](std::chrono::milliseconds delay, std::function<void()> job) {
      QTimer::singleShot(delay, this, std::move(job));
    };
  }
}

ToastCenter::Kind ToastCenter::guess(std::string_view text) {
  // Lower-cased as the user's text, not byte by byte, so that capitals beyond ASCII fold too.
  const std::string lower =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
  const std::string_view view = lower;
  // Failure words come first, so "Can't send..." is an error although it ends like progress. A
  // word counts at the start or after a space: "errors" matches, "terror" doesn't.
  for (const auto word : failureWords) {
    if (view.starts_with(word)) return Kind::error;
    if (view.find(std::string(" ") + std::string(word)) != std::string_view::npos) return Kind::error;
  }
  if (view.starts_with("copied") || view.starts_with("address copied")) return Kind::info;
  if (view.ends_with("\xE2\x80\xA6") || view.ends_with("...")) return Kind::progress;
  return Kind::success;
}

double ToastCenter::secondsFor(Kind kind) {
  switch (kind) {
    case Kind::success:
    case Kind::info:
      return 2.8;
    case Kind::error:
      return 6;
    case Kind::progress:
      return 20;
  }
  return 2.8;
}

std::string_view ToastCenter::name(Kind kind) {
  switch (kind) {
    case Kind::success:
      return "success";
    case Kind::info:
      return "info";
    case Kind::error:
      return "error";
    case Kind::progress:
      return "progress";
  }
  return "success";
}

std::optional<ToastCenter::Kind> ToastCenter::kindFromName(std::string_view name) {
  // Compares against name(), so the two directions can't drift apart, but a new kind must also
  // join this list.
  for (const auto kind : {Kind::success, Kind::info, Kind::error, Kind::progress}) {
    if (ToastCenter::name(kind) == name) return kind;
  }
  return std::nullopt;
}

void ToastCenter::show(const std::string& text, std::optional<Kind> kind) {
  const Kind chosen = kind ? *kind : guess(text);
  // The fresh id makes a repeated text a different toast, so setCurrent doesn't drop it as equal
  // and its time starts anew.
  Toast toast{platform::Uuid::random().uuidString(), text, chosen, secondsFor(chosen)};
  setCurrent(toast, Change::shown);
  if (announce_) announce_(text);
  const auto delay = std::chrono::milliseconds(static_cast<long long>(toast.seconds * 1000));
  after_(delay, [this, id = toast.id] {
    if (current_ && current_->id == id) setCurrent(std::nullopt, Change::expired);
  });
}

void ToastCenter::show(const QString& text, const QString& kind) {
  show(text.toStdString(), kindFromName(kind.toStdString()));
}

void ToastCenter::dismiss() { setCurrent(std::nullopt, Change::dismissed); }

void ToastCenter::setSheetsOpen(int count) {
  // Raised to zero before the comparison, so a close with no sheet open changes and emits nothing.
  count = std::max(count, 0);
  if (count == sheetsOpen_) return;
  sheetsOpen_ = count;
  emit sheetsOpenChanged();
}

QString ToastCenter::changeName() const {
  switch (change_) {
    case Change::shown:
      return QStringLiteral("shown");
    case Change::expired:
      return QStringLiteral("expired");
    case Change::dismissed:
      return QStringLiteral("dismissed");
  }
  return QString();
}

void ToastCenter::setCurrent(std::optional<Toast> toast, Change change) {
  // Dismissing when nothing shows ends here, leaving the last change as it was.
  if (toast == current_) return;
  current_ = std::move(toast);
  // Set before the signal, so its handlers see the toast and its change in agreement.
  change_ = change;
  emit currentChanged();
}

}  // namespace brisel::app
