/*
 * Reads the system clock as Unix seconds, fraction kept, and shifts the epoch.
 */
#include "platform/Date.h"

#include <chrono>

namespace brisel::platform {

Date Date::now() {
  using namespace std::chrono;
  const auto since = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
  return fromUnix(since.count());
}

}  // namespace brisel::platform
