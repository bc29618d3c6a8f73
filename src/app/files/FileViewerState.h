#pragma once

#ifndef Q_MOC_RUN
#include "core/files/HFile.h"
#include "core/workspace/UserCalendar.h"

#include <optional>
#endif

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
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
  // The shown file's copy as a file URL, for the picture and the PDF view; empty without one.
  Q_PROPERTY(QUrl copyUrl READ copyUrl NOTIFY shownChanged)
  // What the page's body shows: "text", "code", "table", "image" (the view falls back to
  // "unreadable" when the picture does not load), "pdf" or "unreadable"; "" with no file, and while
  // the shown file's text is being read.
  Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
  Q_PROPERTY(QString text READ text NOTIFY bodyChanged)
  // The plain text's rows (its lines, long ones cut), which the page makes as they scroll into view.
  Q_PROPERTY(QStringList textLines READ textLines NOTIFY bodyChanged)
  // The code view's lines (at most 3,000) and the table's shown rows (each a list of cells, padded
  // to tableColumns) with its footer ("" when every row and column is shown).
  Q_PROPERTY(QStringList codeLines READ codeLines NOTIFY bodyChanged)
  Q_PROPERTY(QVariantList tableRows READ tableRows NOTIFY bodyChanged)
  Q_PROPERTY(int tableColumns READ tableColumns NOTIFY bodyChanged)
  Q_PROPERTY(QString tableFooter READ tableFooter NOTIFY bodyChanged)

 public:
  // Ask's tooltip for a file of a kind Brisel reads that is larger than the reader takes.
  static constexpr const char* tooLargeTip = "This file is too large for Brisel to read";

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
  QUrl copyUrl() const;
  QString body() const { return body_; }
  QString text() const { return text_; }
  QStringList textLines() const { return textLines_; }
  QStringList codeLines() const { return codeLines_; }
  QVariantList tableRows() const { return tableRows_; }
  int tableColumns() const { return tableColumns_; }
  QString tableFooter() const { return tableFooter_; }
  void setCalendar(core::UserCalendar calendar) { calendar_ = std::move(calendar); }

  Q_INVOKABLE void setZoom(double wanted);
  Q_INVOKABLE void zoomIn() { setZoom(zoom_ + 0.1); }
  Q_INVOKABLE void zoomOut() { setZoom(zoom_ - 0.1); }
  Q_INVOKABLE void resetZoom() { setZoom(1.0); }
  // Opens the shown file in the desktop's default application; nothing without one.
  Q_INVOKABLE void preview();
  // Saves a copy of the shown file where the user picked.
  Q_INVOKABLE void saveCopy(const QUrl& target);

 Q_SIGNALS:
  void storeChanged();
  void zoomChanged();
  void shownChanged();
  void bodyChanged();

 private:
  void follow();
  void setBody(QString body, const std::optional<std::string>& text);

  FilesStore* store_ = nullptr;
  // The file whose body is shown or being read, and the read that may still answer for it.
  std::optional<core::HFile> loaded_;
  int reading_ = 0;
  QString body_;
  QString text_;
  QStringList textLines_;
  QStringList codeLines_;
  QVariantList tableRows_;
  int tableColumns_ = 0;
  QString tableFooter_;
  double zoom_ = 1.0;
  core::UserCalendar calendar_;
};

}  // namespace brisel::app
