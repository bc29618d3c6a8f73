#pragma once

// An approval carried in a QVariant, as view models hand one to QML for a page's approval host.

#include "core/records/Approval.h"

#include <QMetaType>
#include <QVariant>

Q_DECLARE_METATYPE(brisel::core::Approval)

namespace brisel::app {

inline QVariant approvalVariant(core::Approval approval) { return QVariant::fromValue(std::move(approval)); }

}  // namespace brisel::app
