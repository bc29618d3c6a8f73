/*
 * Hands the view's calls to the PayPage functions of the same names, keeping no state and
 * converting text between QString and std::string.
 */
#include "app/payments/PayPageRules.h"

namespace brisel::app {

QString PayPageRules::tabFor(const QString& request) const {
  return QString::fromStdString(PayPage::tabFor(request.toStdString()).value_or(""));
}

QString PayPageRules::payeesLabel(int count) const {
  return QString::fromStdString(PayPage::payeesLabel(count));
}

bool PayPageRules::compact(double width) const { return PayPage::compact(width); }

}  // namespace brisel::app
