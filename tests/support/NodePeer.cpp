/*
 * Runs a peer script once through the shell: the input goes in by a temporary file, the output
 * comes back through a pipe and is parsed as a single JSON value. The temporary file is removed
 * before the outcome is judged.
 */
#include "support/NodePeer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace brisel::test {

namespace {
std::filesystem::path peersFolder() { return std::filesystem::path(BRISEL_PEERS_DIR); }
}  // namespace

std::string nodeCommand() { return "'" + (peersFolder() / "node_modules" / ".bin" / "node").string() + "'"; }

nlohmann::json runNodePeer(const std::string& script, const nlohmann::json& input) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brisel-peer-input.XXXXXX").string();
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file for the peer input");
  ::close(fd);
  {
    std::ofstream out(tmpl);
    out << input.dump();
  }
  // `popen` gives a pipe in one direction only, here the script's output, so the input is
  // redirected from the file.
  const std::string command =
      "cd '" + peersFolder().string() + "' && " + nodeCommand() + " '" + script + "' < '" + tmpl + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    std::filesystem::remove(tmpl);
    throw std::runtime_error("cannot start node");
  }
  std::string output;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  std::filesystem::remove(tmpl);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("node peer " + script +
                             " failed (are tests/peers and their Node set up by scripts/setup --tests?)");
  }
  // Parsing without exceptions lets the error quote the first 200 characters printed.
  auto parsed = nlohmann::json::parse(output, nullptr, false);
  if (parsed.is_discarded())
    throw std::runtime_error("node peer " + script + " printed no JSON: " + output.substr(0, 200));
  return parsed;
}

}  // namespace brisel::test
