#include "support/LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace brisel::test {
namespace {

// Connects to the bound port, sends nothing and waits for the server to hang up. Only a running
// accept loop hands the connection to a worker, which reads the end of the stream and closes it (a TLS
// server fails its handshake and closes), so once this returns true the loop is running and stop()
// reaches it. No handler, route or logger sees the connection. Bounded, so that a server that never
// starts fails the test instead of hanging it.
bool waitUntilServing(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  timeval patience{60, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool served = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::shutdown(fd, SHUT_WR) == 0) {
    char byte = 0;
    ssize_t n = 0;
    do {
      n = ::recv(fd, &byte, 1, 0);
    } while (n > 0 || (n < 0 && errno == EINTR));
    served = n == 0 || errno == ECONNRESET;
  }
  ::close(fd);
  return served;
}

}  // namespace

std::unique_ptr<LocalServer> LocalServer::plain(const Setup& setup, int port) {
  return std::unique_ptr<LocalServer>(
      new LocalServer(std::make_unique<httplib::Server>(), false, setup, port));
}

std::unique_ptr<LocalServer> LocalServer::tls(const TestCertificate& leaf, const Setup& setup, int port) {
  const unsigned char* p = leaf.der.data();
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
  server_->set_keep_alive_timeout(1);
  if (setup) setup(*server_);
  if (port) {
    if (!server_->bind_to_port("127.0.0.1", port)) throw std::runtime_error("test server could not bind");
    port_ = port;
  } else {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server could not bind");
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  if (!waitUntilServing(port_)) {
    stop();
    throw std::runtime_error("test server did not start serving");
  }
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop() {
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LocalServer::origin() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace brisel::test
