#pragma once

#include "platform/Http.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace brisel::cloud {

// The HTTPS client of the cloud gateway whose TLS key the attestation names. It has its own session
// with at most one connection per host, records the key fingerprint of every TLS handshake it makes,
// and tells for each request which connection carried it and whether that connection was reused, so
// that the attestation and the prompts can be shown to have travelled over the same verified key.
// Nothing is pinned or rejected here: every handshake gets the ordinary certificate checks.
class GatewayConnection {
 public:
  // How one request travelled.
  struct Use {
    // "<local address>:<local port>><remote address>:<remote port>", "?" for a part that is unknown.
    std::string connection;
    bool reused = false;  // the connection had carried an earlier request
    friend bool operator==(const Use&, const Use&) = default;
  };

  struct Result {
    platform::HttpResponse response;
    std::optional<Use> use;  // absent when the transfer reported no network connection
  };

  // `trustedRootsPEM` replaces the system's trust store (tests, private gateways).
  explicit GatewayConnection(std::optional<std::string> trustedRootsPEM = std::nullopt);
  GatewayConnection(const GatewayConnection&) = delete;
  GatewayConnection& operator=(const GatewayConnection&) = delete;

  // The session, created on first use and then kept. Callers may also send requests whose connection
  // identity they do not need straight through it.
  platform::HttpSession& session();

  // Sends the request through the session. Transfer failures are thrown unchanged (HttpError); every
  // HTTP status is a result.
  Result data(const platform::HttpRequest& request, std::stop_token stop = {});

  // Lower-case hex SHA-256 of each handshake's leaf SubjectPublicKeyInfo, oldest first. The list only
  // grows; a handshake whose certificate then fails verification is recorded as well.
  std::vector<std::string> handshakes() const;

  // Lets running requests finish, then refuses new ones. A later check uses a new object.
  void invalidate();

 private:
  void record(std::span<const std::uint8_t> leafDER);

  std::optional<std::string> trustedRootsPEM_;
  mutable std::mutex lock_;
  std::vector<std::string> handshakes_;
  std::once_flag sessionOnce_;
  std::unique_ptr<platform::HttpSession> session_;
};

}  // namespace brisel::cloud
