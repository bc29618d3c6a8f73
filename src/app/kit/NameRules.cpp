#include "app/kit/NameRules.h"

#include "core/text/Names.h"

namespace brisel::app {

int NameRules::maxLength() { return static_cast<int>(core::names::maxLength); }

}  // namespace brisel::app
