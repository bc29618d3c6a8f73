#include "cloud/support/LocalServer.h"

#include <openssl/x509.h>

#include <chrono>
#include <stdexcept>

namespace brisel::test {

std::unique_ptr<LocalServer> LocalServer::plain(const Setup& setup, int port) {
  return std::unique_ptr<LocalServer>(new LocalServer(std::make_unique<httplib::Server>(), false, setup, port));
}

std::unique_ptr<LocalServer> LocalServer::tls(const TestCertificate& leaf, const Setup& setup, int port) {
  const unsigned char* p = leaf.der.data();
  // d2i_X509 advances the pointer it is given, so it gets the copy `p` rather than the vector's
  // own data.
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(leaf.der.size()));
  if (!cert) throw std::runtime_error("test certificate does not parse");
  auto server = std::make_unique<httplib::SSLServer>(cert, leaf.key.get());
  X509_free(cert);  // the server's TLS context holds its own reference
  if (!server->is_valid()) throw std::runtime_error("TLS test server could not start");
  return std::unique_ptr<LocalServer>(new LocalServer(std::move(server), true, setup, port));
}

LocalServer::LocalServer(std::unique_ptr<httplib::Server> server, bool tls, const Setup& setup, int port)
    : server_(std::move(server)), tls_(tls) {
  server_->set_keep_alive_max_count(1000);
  server_->set_keep_alive_timeout(1);  // stop() waits for idle kept-open connections this long
  setup(*server_);
  if (port) {
    if (!server_->bind_to_port("127.0.0.1", port)) throw std::runtime_error("test server could not bind");
    port_ = port;
  } else {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server could not bind");
  }
  // The port is bound before the thread starts, and the constructor returns only once the server
  // runs, so a caller can connect or stop at once.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop() {
  // Not joinable after a first stop, so an explicit stop() followed by the destructor does the
  // work once.
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LocalServer::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace brisel::test
