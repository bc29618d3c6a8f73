#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers this pulls in, and needs none of it
#include "core/records/Conversation.h"
#endif

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include <vector>
#endif

namespace brisel::app {

// The saved chats as a list the views show, changed row by row: a chat removed or added is one row
// removed or inserted, and a retitled chat one row changed, so a view keeps its scroll and selection.
class ConversationListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The conversation list belongs to the app model.")

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, ProjectRole, WhenRole };

  explicit ConversationListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Brings the rows in line with `next`.
  void replace(const std::vector<core::Conversation>& next);

 private:
  struct Row {
    QString id, title, project, when;
    bool operator==(const Row&) const = default;
  };
  static Row rowOf(const core::Conversation& conversation);

  std::vector<Row> rows_;
};

}  // namespace brisel::app
