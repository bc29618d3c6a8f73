#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brisel::ui {

// What the logo tiles, the app's mark and the welcome's film panel ask of C++: which tile a name
// gets, where its picture is, and the mark's geometry at a size.
class LogoHelpers : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Logos)
  QML_SINGLETON

 public:
  explicit LogoHelpers(QObject* parent = nullptr) : QObject(parent) {}

  // {kind: "brisel" | "round" | "app" | "initial", file, initial, source}; `source` is the picture's
  // URL, empty when the resources have none (the tile then draws its placeholder symbol).
  Q_INVOKABLE QVariantMap tile(const QString& name) const;
  // The payments kit's logo of a payee or service: {kind: "brisel" | "round" | "app" | "symbol" |
  // "disc", symbol (a symbol tile's), start and end (a disc's gradient, "#rrggbb"), discStart and
  // discEnd (that gradient's colours where its diagonal meets the circle)}.
  Q_INVOKABLE QVariantMap payLogo(const QString& name) const;
  // A logo picture by file base name: "Logos/<file>.png", else "<file>.png"; empty when neither.
  Q_INVOKABLE QString logoSource(const QString& file) const;
  // The mark's outline in a width × height box, as SVG path data.
  Q_INVOKABLE QString markPath(double width, double height) const;
  Q_INVOKABLE double markLineWidth(double height) const;
  Q_INVOKABLE double markWidth(double height) const;
  // The welcome's film and its still by base name; empty when the resource is not there.
  Q_INVOKABLE QString filmSource(const QString& name) const;
  Q_INVOKABLE QString stillSource(const QString& name) const;

  // Where the pictures of the UI live in the resources.
  static constexpr const char* logoRoot = ":/brisel/logos/";
  static constexpr const char* mediaRoot = ":/brisel/media/";
};

}  // namespace brisel::ui
