/*
 * Points the three XDG variables at subfolders of a fresh mkdtemp folder and keeps each earlier
 * value in saved_, which the destructor puts back before it deletes the tree. The environment
 * belongs to the whole process, so overlapping objects must end in reverse order.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <stdexcept>

namespace brisel::test {

namespace {
constexpr const char* kVariables[] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
}

TempHome::TempHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brisel-test.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  // Same order as kVariables, since the loop pairs the two by index.
  const std::filesystem::path targets[] = {dataHome(), cacheHome(), configHome()};
  for (int i = 0; i < 3; ++i) {
    const char* old = std::getenv(kVariables[i]);
    saved_[kVariables[i]] = old ? std::optional<std::string>(old) : std::nullopt;
    std::filesystem::create_directories(targets[i]);
    setenv(kVariables[i], targets[i].c_str(), 1);
  }
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path testData(const std::string& name, const std::filesystem::path& dataDir) {
  return dataDir / name;
}

}  // namespace brisel::test
