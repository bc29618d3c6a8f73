#pragma once

// Starting this test program again as a child process: the same environment plus `variables`, running
// only the tests `filter` names, its output appended to `log`. Used where a test must kill a real
// process at a chosen moment and carry on over what it left on disk.

#include <fcntl.h>
#include <spawn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace brisel::test {

inline pid_t startSelf(const std::string& filter, const std::vector<std::string>& extra,
                       const std::filesystem::path& log) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
  variables.insert(variables.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string only = "--gtest_filter=" + filter;
  char* argv[] = {program.data(), only.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// The whole text of a file (a child's log), empty when it can't be read.
inline std::string textOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace brisel::test
