#pragma once

// A long-running test peer: `node tests/peers/<script> <argument>` in a process of its own, serving
// until the object goes. The script prints one JSON line when it is ready ({"port": N} for a server)
// and ends when its standard input closes; the destructor closes it, then ends the process by its id
// if it is still there, and reaps it.

#include "support/CertFactory.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace brisel::test {

class NodeServer {
 public:
  // Starts the script and waits (up to `timeout`) for its ready line. Throws std::runtime_error when
  // it does not come.
  NodeServer(const std::string& script, const nlohmann::json& argument,
             std::chrono::milliseconds timeout = std::chrono::seconds(30));
  ~NodeServer();
  NodeServer(const NodeServer&) = delete;
  NodeServer& operator=(const NodeServer&) = delete;

  const nlohmann::json& ready() const { return ready_; }
  int port() const { return ready_.value("port", 0); }
  // Writes one JSON line to the script's standard input.
  void send(const nlohmann::json& command);
  // The script's next JSON line on its standard output; null when none comes within `timeout`.
  nlohmann::json readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  void stop();

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  nlohmann::json ready_;
  std::string buffer_;  // output read past the last line taken
};

// Writes `certificate` (PEM) and its private key (PKCS#8 PEM) into `folder` as "cert.pem" and
// "key.pem", for peers that serve TLS.
void writePEMFiles(const TestCertificate& certificate, const std::filesystem::path& folder);

}  // namespace brisel::test
