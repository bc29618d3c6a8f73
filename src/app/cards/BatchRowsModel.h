#pragma once

#ifndef Q_MOC_RUN
#include "wallet/service/BatchPlan.h"

#include <cstddef>
#include <optional>
#endif

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace brisel::app {

// The rows of a batch plan as its list shows them, the first `limit` of them (all without one). A run
// changes rows in place, so a plan of the same length changes row by row.
class BatchRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Batch rows come from a batch send's state.")

 public:
  enum Role {
    LineRole = Qt::UserRole + 1,
    AddressRole,
    StateTextRole,
    StateToneRole,
    AmountRole,
    FaintRole,
    MarkRole,
    MarkToneRole,
    LinkRole,
    LastRole,
  };

  explicit BatchRowsModel(std::optional<std::size_t> limit, QObject* parent = nullptr);

  void setPlan(const std::optional<wallet::BatchPlan>& plan);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::optional<std::size_t> limit_;
  std::optional<wallet::BatchPlan> plan_;
  int shown_ = 0;
};

}  // namespace brisel::app
