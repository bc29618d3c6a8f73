#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The calendar views' fixed texts for the hours, and the type a board card's drag carries.
class CalTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString dragType READ dragType CONSTANT)

 public:
  explicit CalTexts(QObject* parent = nullptr) : QObject(parent) {}

  static QString dragType();
  // "9:00" beside the row, "09:00" in its hint, "New at 9:00" its accessibility label.
  Q_INVOKABLE static QString hourLabel(int hour);
  Q_INVOKABLE static QString hourHint(int hour);
  Q_INVOKABLE static QString slotLabel(int hour) { return QStringLiteral("New at ") + hourLabel(hour); }
  // The access banner for the calendar store's access (its Access value): no title with full
  // access, which shows no banner. The button is "allow" (asks) or "settings" (asks again). With
  // the desktop's calendar service missing, the banner says so whatever the access, with no button.
  Q_INVOKABLE static QString bannerTitle(int access, bool serviceMissing = false);
  Q_INVOKABLE static QString bannerText(int access, bool serviceMissing = false);
  Q_INVOKABLE static QString bannerButton(int access, bool serviceMissing = false);
  Q_INVOKABLE static QString bannerAction(int access, bool serviceMissing = false);
  // The Connectors page's calendar row without the service: its line and its tag.
  Q_INVOKABLE static QString missingRowText() { return QStringLiteral("Needs the desktop calendar service"); }
  Q_INVOKABLE static QString missingRowTag() { return QStringLiteral("Unavailable"); }
};

}  // namespace brisel::app
