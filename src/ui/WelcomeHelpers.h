#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// The first-run welcome's rules: the name the user typed as the app keeps it, and the geometry of
// the window split, the background grid and the tick dial.
class WelcomeHelpers : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Welcome)
  QML_SINGLETON

 public:
  static constexpr int maxNameCharacters = 40;
  static constexpr double gridStep = 22;
  static constexpr int tickCount = 40;

  explicit WelcomeHelpers(QObject* parent = nullptr) : QObject(parent) {}

  // The typed name trimmed of white space and line breaks at both ends, then cut to its first 40
  // user-perceived characters (grapheme clusters); empty when nothing but white space was typed.
  Q_INVOKABLE static QString cleanName(const QString& typed);
  // The split of a window `width` wide: {film, page, headline}: the film column's width (0 up to 860
  // points), the page's width and the headline's type size (the page's 0.168, between 52 and 92).
  Q_INVOKABLE static QVariantMap layout(double width);
  // The background grid: lines every 22 points from 0 up to and including the far edges, as SVG path
  // data; a negative extent draws no line across it.
  Q_INVOKABLE static QString gridPath(double width, double height);
  // The dial's 40 ticks in a `width` × `height` frame: [{x1, y1, x2, y2, major}], tick 0 pointing
  // right and the rest going clockwise; the radius follows the width alone.
  Q_INVOKABLE static QVariantList dialTicks(double width, double height);
};

}  // namespace brisel::ui
