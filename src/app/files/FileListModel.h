#pragma once

#ifndef Q_MOC_RUN
#include "core/files/HFile.h"
#include "core/workspace/UserCalendar.h"
#include "platform/Date.h"

#include <functional>
#include <string>
#include <vector>
#endif

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

class FilesStore;

// The Files page's list: the library's records in library order, kept when they match the kind
// filter and their name holds the search text (case-insensitively, as the locale compares). Follows
// the store as its records change. Used on the main thread.
class FileListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(brisel::app::FilesStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // The filter's index among the groups' titles (All, Docs, PDFs, Tables, Images).
  Q_PROPERTY(int group READ groupIndex WRITE setGroupIndex NOTIFY groupChanged)
  Q_PROPERTY(QStringList groupTitles READ groupTitles CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // Whether the library holds any file at all (the page's empty state otherwise).
  Q_PROPERTY(bool libraryEmpty READ libraryEmpty NOTIFY libraryEmptyChanged)
  // The note shown when nothing matches.
  Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY emptyNoteChanged)
  // Only the files of this project (its name, matched exactly); empty: every file.
  Q_PROPERTY(QString project READ project WRITE setProject NOTIFY projectChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailsRole, WhenRole, SymbolRole, ReadableRole };
  Q_ENUM(Role)

  explicit FileListModel(QObject* parent = nullptr);

  // The clock and calendar of the rows' dates; by default the system's.
  void setCalendar(std::function<platform::Date()> now, core::UserCalendar calendar);

  FilesStore* store() const { return store_; }
  void setStore(FilesStore* store);
  QString query() const { return query_; }
  void setQuery(const QString& query);
  int groupIndex() const { return static_cast<int>(group_); }
  void setGroupIndex(int index);
  QString project() const { return project_; }
  void setProject(const QString& project);
  QStringList groupTitles() const;
  int count() const { return static_cast<int>(shown_.size()); }
  bool libraryEmpty() const;
  QString emptyNote() const;
  const std::vector<core::HFile>& shown() const { return shown_; }

  // Whether `file` is shown for this search and filter.
  static bool matches(const core::HFile& file, const std::string& query, core::HFile::Group group);
  static std::string emptyNote(const std::string& query);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void storeChanged();
  void queryChanged();
  void groupChanged();
  void countChanged();
  void libraryEmptyChanged();
  void emptyNoteChanged();
  void projectChanged();

 private:
  void rebuild();

  FilesStore* store_ = nullptr;
  QString query_;
  QString project_;
  core::HFile::Group group_ = core::HFile::Group::all;
  std::vector<core::HFile> shown_;
  bool libraryEmpty_ = true;
  QString note_;
  std::function<platform::Date()> now_;
  core::UserCalendar calendar_;
};

}  // namespace brisel::app
