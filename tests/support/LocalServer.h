#pragma once

// The one HTTP(S) server of the tests and benchmarks: cpp-httplib on 127.0.0.1, plain or TLS, on a
// chosen or free port.
//
// A server is serving when its factory returns: the port is bound first, the accept loop then runs on
// the server's own thread, and the factory waits until that loop has taken a connection. cpp-httplib's
// stop() does nothing to a server whose loop has not started yet, so without that wait a server
// stopped early would keep its thread, and the test its join, forever. stop() (and the destructor) can
// therefore always end the server and join its thread; it waits for requests in flight, so a handler
// that blocks must be released by its owner first.

#include "support/CertFactory.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace brisel::test {

class LocalServer {
 public:
  // Installs the routes and any settings; runs before the port is bound. The server keeps a client's
  // connection open for one idle second (so stopping waits at most that long for an idle client);
  // `setup` may change that.
  using Setup = std::function<void(httplib::Server&)>;

  // Plain HTTP.
  static std::unique_ptr<LocalServer> plain(const Setup& setup, int port = 0);
  // TLS with `leaf` and its key (any key type).
  static std::unique_ptr<LocalServer> tls(const TestCertificate& leaf, const Setup& setup, int port = 0);

  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" or "https://...".
  std::string origin() const;
  std::string url(const std::string& path) const { return origin() + path; }
  // Closes the port, waits for requests in flight and joins the server's thread. Safe to call again.
  void stop();

 private:
  LocalServer(std::unique_ptr<httplib::Server> server, bool tls, const Setup& setup, int port);
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace brisel::test
