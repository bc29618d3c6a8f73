#pragma once

// An environment variable set (or unset) for one scope and put back after it. The user's locale for
// display texts is read from LC_ALL, LC_NUMERIC and LANG: a test whose expected text is written in
// one locale sets it with `UserLocale`, whatever locale the suite runs in.

#include <cstdlib>
#include <optional>
#include <string>

namespace brisel::test {

// Sets (or, with no value, unsets) an environment variable for the scope's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (saved_)
      setenv(name_.c_str(), saved_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// The user's locale for the scope's lifetime, as the display texts read it ("en_US.UTF-8", ...).
class UserLocale {
 public:
  explicit UserLocale(const std::string& name) : all_("LC_ALL", name) {}

 private:
  ScopedEnv all_;
};

}  // namespace brisel::test
