#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class AppModel;

// The narrow shell's navigation: the tab shown (derived from the app model's page) and the drawer
// that holds the sidebar, with the drag that pulls it shut. The drawer's open state is the app
// model's; only a drag's offset is kept here.
class CompactShellState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* model READ modelObject WRITE setModelObject NOTIFY modelChanged)
  Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
  Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
  Q_PROPERTY(double drag READ drag NOTIFY dragChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY dragChanged)
  // How far the drawer is in, from 0 (shut) to 1 (fully open).
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  Q_PROPERTY(double drawerWidth MEMBER drawerWidthValue CONSTANT)
  Q_PROPERTY(double dragStart MEMBER dragStartValue CONSTANT)

 public:
  static constexpr double drawerWidth = 312;
  static constexpr double dragStart = 12;

  explicit CompactShellState(QObject* parent = nullptr);

  QObject* modelObject() const;
  void setModelObject(QObject* model);

  // "chat", "trade", "earn", "payments", "wallets".
  QStringList tabs() const;
  Q_INVOKABLE static QString tabTitle(const QString& tab);
  Q_INVOKABLE static QString tabSymbol(const QString& tab);
  // The tab of a page: its own for trade, earn, payments and wallets, Chat for every other.
  Q_INVOKABLE static QString tabFor(const QString& route);
  QString tab() const;
  // Chat leaves a page opened from the drawer where it is and only brings the four tab pages back
  // to the chat; the others open their page (and close the drawer).
  Q_INVOKABLE void selectTab(const QString& tab);

  double drag() const { return drag_; }
  bool dragging() const { return dragging_; }
  double progress() const;
  // A drag on the open drawer moved by (dx, dy) since it began: only a mostly sideways movement
  // counts, and never towards the trailing edge.
  Q_INVOKABLE void dragBy(double dx, double dy);
  // The drag ended with a predicted sideways travel: the drawer stays open only if that leaves more
  // than half of it in.
  Q_INVOKABLE void endDrag(double predicted);

 signals:
  void modelChanged();
  void tabChanged();
  void dragChanged();
  void progressChanged();

 private:
  double drawerWidthValue = drawerWidth;
  double dragStartValue = dragStart;
  QPointer<AppModel> model_;
  QList<QMetaObject::Connection> links_;
  double drag_ = 0;
  bool dragging_ = false;
};

}  // namespace brisel::app
