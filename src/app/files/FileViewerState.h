#pragma once

#ifndef Q_MOC_RUN
#include "core/files/HFile.h"
#include "core/workspace/UserCalendar.h"

#include <optional>
#endif

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class FilesStore;

// The file viewer's own state over the library's tabs: the shown file (the active tab, else the
// first one), the zoom shared by every tab, and what the bar's tools show. Made by the viewer's QML
// file; used on the main thread.
class FileViewerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::FilesStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
  Q_PROPERTY(QString zoomText READ zoomText NOTIFY zoomChanged)
  // The id of the shown file; "" when no file is open.
  Q_PROPERTY(QString shownId READ shownId NOTIFY shownChanged)
  Q_PROPERTY(QString shownName READ shownName NOTIFY shownChanged)
  Q_PROPERTY(bool hasFile READ hasFile NOTIFY shownChanged)
  Q_PROPERTY(bool isPdf READ isPdf NOTIFY shownChanged)
  // The zoom tools and their shortcuts: absent while a PDF is shown.
  Q_PROPERTY(bool zoomTools READ zoomTools NOTIFY shownChanged)
  Q_PROPERTY(bool canAsk READ canAsk NOTIFY shownChanged)
  Q_PROPERTY(QString askTip READ askTip NOTIFY shownChanged)
  // The page's property rows, each {label, value}: Type, Size, Added and, in a project, Project.
  Q_PROPERTY(QVariantList properties READ properties NOTIFY shownChanged)

 public:
  explicit FileViewerState(QObject* parent = nullptr);

  FilesStore* store() const { return store_; }
  void setStore(FilesStore* store);
  double zoom() const { return zoom_; }
  QString zoomText() const;
  // The shown file: the open tab whose id is the store's active one, else the first open tab.
  std::optional<core::HFile> shown() const;
  QString shownId() const;
  QString shownName() const;
  bool hasFile() const { return shown().has_value(); }
  bool isPdf() const;
  bool zoomTools() const { return !isPdf(); }
  bool canAsk() const;
  QString askTip() const;
  QVariantList properties() const;
  void setCalendar(core::UserCalendar calendar) { calendar_ = std::move(calendar); }

  Q_INVOKABLE void setZoom(double wanted);
  Q_INVOKABLE void zoomIn() { setZoom(zoom_ + 0.1); }
  Q_INVOKABLE void zoomOut() { setZoom(zoom_ - 0.1); }
  Q_INVOKABLE void resetZoom() { setZoom(1.0); }

 Q_SIGNALS:
  void storeChanged();
  void zoomChanged();
  void shownChanged();

 private:
  FilesStore* store_ = nullptr;
  double zoom_ = 1.0;
  core::UserCalendar calendar_;
};

}  // namespace brisel::app
