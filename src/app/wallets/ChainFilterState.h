#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// What the network filter draws for the network its owner chose (a chain id, "" for all networks):
// the menu's entries, every network of the chain table in its order, and the face's logo and name.
// The selection stays with the owner; this only looks it up. Lives on the main thread.
class ChainFilterState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString chainID READ chainID WRITE setChainID NOTIFY chainIDChanged)
  // Each entry: {id, name, logo}.
  Q_PROPERTY(QVariantList chains READ chains CONSTANT)
  // The face under "All networks": the first four main networks' logos.
  Q_PROPERTY(QStringList allLogos READ allLogos CONSTANT)
  // The chosen network's name, or "All networks" (also for an id the table does not have).
  Q_PROPERTY(QString name READ name NOTIFY chainIDChanged)
  // The chosen network's logo; "" under "All networks".
  Q_PROPERTY(QString logo READ logo NOTIFY chainIDChanged)

 public:
  static constexpr const char* allText = "All networks";

  explicit ChainFilterState(QObject* parent = nullptr) : QObject(parent) {}

  const QString& chainID() const { return chainID_; }
  void setChainID(const QString& id);
  static QVariantList chains();
  static QStringList allLogos();
  QString name() const;
  QString logo() const;

 signals:
  void chainIDChanged();

 private:
  QString chainID_;
};

}  // namespace brisel::app
