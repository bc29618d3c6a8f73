/*
 * Hands the core name rules to the views, converting between QString and UTF-8 std::string on the
 * way.
 */
#include "app/kit/NameRules.h"

#include "core/text/Names.h"

namespace brisel::app {

int NameRules::maxLength() { return static_cast<int>(core::names::maxLength); }

QString NameRules::inSentence(const QString& name) const {
  return QString::fromStdString(core::names::inSentence(name.toStdString()));
}

}  // namespace brisel::app
