#pragma once

// The process's C locale switched for one test and put back after it, as the desktop's toolkit
// switches it at start-up: from then on strtod, printf and their kin read and write that locale's
// numbers. A locale the machine lacks fails the test with what to do, rather than passing quietly in
// the C locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

namespace brisel::test {

class ProcessLocale {
 public:
  explicit ProcessLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current ? current : "C";
    if (!std::setlocale(LC_ALL, name)) {
      ADD_FAILURE() << "the " << name << " locale is missing on this machine (scripts/setup makes it)";
    }
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;

  // A test name for a locale parameter: "de_DE.UTF-8" becomes "de_DE".
  static std::string testName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name;
    for (const char* c = info.param; *c && *c != '.'; ++c) name.push_back(*c);
    return name;
  }

 private:
  std::string saved_;
};

// printf's text for `format` as the C locale writes it, whatever the process's locale: the reference
// that the locale-proof writers are compared with.
template <typename... Args>
std::string printedInCLocale(const char* format, Args... args) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t previous = uselocale(c);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  uselocale(previous);
  return buffer;
}

// The locales a money path is run in: the C locale and one that writes a decimal comma.
inline auto everyLocale() { return ::testing::Values("C", "de_DE.UTF-8"); }

// `Fixture` with the process switched to the test's locale parameter for the test's life, after the
// fixture itself is built:
//   class RelayClientInLocale : public test::InLocale<RelayClient> {};
//   INSTANTIATE_TEST_SUITE_P(Locales, RelayClientInLocale, test::everyLocale(), test::ProcessLocale::testName);
template <typename Fixture>
class InLocale : public Fixture, public ::testing::WithParamInterface<const char*> {
 private:
  ProcessLocale locale_{this->GetParam()};
};

}  // namespace brisel::test
