#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace brisel::runtime::test {

// The flags the kernel shows for the mapping that holds `address` (the "VmFlags" line of
// /proc/self/smaps, " hg" among them when large pages were asked for), or "" when none holds it.
inline std::string mappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2 && line.find('-') < line.find(' ')) {
      inside = at >= begin && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8);
    }
  }
  return {};
}

// Whether this kernel has transparent large pages at all.
inline bool kernelHasLargePages() {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(enabled, text);
  return !text.empty() && text.find("[never]") == std::string::npos;
}

}  // namespace brisel::runtime::test
