#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The lines of one reply as a list for the message view. A new set of lines is matched against the
// old one: a changed line changes its row and new lines are appended, so a streaming reply never
// rebuilds the lines it already shows.
class TextLines : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)

 public:
  enum Role { LineRole = Qt::UserRole + 1 };

  explicit TextLines(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override { return {{LineRole, "line"}}; }

  const QStringList& lines() const { return lines_; }
  void setLines(const QStringList& lines);

 signals:
  void linesChanged();

 private:
  QStringList lines_;
};

}  // namespace brisel::app
