#pragma once

#include "platform/UserDefaults.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brisel::app {

class Toasts;

// The sidebar column's width, which the person drags between 220 and 300 points; it starts at 248
// and is kept in the user defaults under "sidebarWidth" when a drag ends, so the next start opens at
// the same width. A stored value outside the range is brought into it; one that is not a number is
// ignored. Without defaults the width lives in memory only. Used on the main thread.
class SidebarWidth : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The sidebar's width belongs to the app root.")
  Q_PROPERTY(double width READ width NOTIFY widthChanged)
  Q_PROPERTY(double minimum MEMBER minimumValue CONSTANT)
  Q_PROPERTY(double maximum MEMBER maximumValue CONSTANT)

 public:
  static constexpr double minimum = 220;
  static constexpr double ideal = 248;
  static constexpr double maximum = 300;
  static constexpr const char* key = "sidebarWidth";

  // A width that cannot be stored holds for this run and shows the save toast on `toasts`.
  explicit SidebarWidth(std::shared_ptr<platform::UserDefaults> defaults, Toasts* toasts = nullptr,
                        QObject* parent = nullptr);

  double width() const { return width_; }
  // During a drag: the column follows, held inside the range; nothing is stored yet.
  Q_INVOKABLE void drag(double width);
  // The drag ended: the width is stored when it differs from what is stored.
  Q_INVOKABLE void keep();

 Q_SIGNALS:
  void widthChanged();

 private:
  static double clamp(double width);

  std::shared_ptr<platform::UserDefaults> defaults_;
  Toasts* toasts_ = nullptr;
  double width_ = ideal;
  double minimumValue = minimum;
  double maximumValue = maximum;
};

}  // namespace brisel::app
