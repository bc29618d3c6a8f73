#pragma once

// A cpp-httplib server on 127.0.0.1 for one test, plain or TLS, on a chosen or free port.

#include "cloud/support/CertFactory.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace brisel::test {

class LocalServer {
 public:
  using Setup = std::function<void(httplib::Server&)>;

  // Plain HTTP.
  static std::unique_ptr<LocalServer> plain(const Setup& setup, int port = 0);
  // TLS with `leaf` and its key (any key type).
  static std::unique_ptr<LocalServer> tls(const TestCertificate& leaf, const Setup& setup, int port = 0);

  ~LocalServer();
  int port() const { return port_; }
  std::string url(const std::string& path) const;
  void stop();

 private:
  LocalServer(std::unique_ptr<httplib::Server> server, bool tls, const Setup& setup, int port);
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace brisel::test
