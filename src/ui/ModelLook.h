#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The model ring's look for QML, from app::modelRingLook.
class ModelLook : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ModelLook)
  QML_SINGLETON

 public:
  explicit ModelLook(QObject* parent = nullptr) : QObject(parent) {}

  // {arcEnd, arcColor, symbol, symbolColor, symbolSize, semibold, spinner, centre, radius, lineWidth,
  // startDegrees, sweepDegrees} for a state name ("notDownloaded", "downloading", "verifying",
  // "ready", "failed"), its fraction done and the ring's diameter. An unknown name draws as not
  // downloaded.
  Q_INVOKABLE QVariantMap ring(const QString& state, double fraction, double size) const;
};

}  // namespace brisel::ui
