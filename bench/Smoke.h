#pragma once

// The suite's smoke run of a bench: with BRISEL_BENCH_SMOKE set (to anything but 0) every bench picks
// its small sizes and one repeat, so that the suite sees it build, run to its end and print its table
// in seconds. Its figures mean nothing then.

#include <cstdlib>

namespace brisel::bench {

inline bool smokeRun() {
  const char* value = std::getenv("BRISEL_BENCH_SMOKE");
  return value != nullptr && *value != '\0' && *value != '0';
}

// `full` in a measuring run, `small` in a smoke run.
template <typename T>
T sized(T full, T small) {
  return smokeRun() ? small : full;
}

}  // namespace brisel::bench
