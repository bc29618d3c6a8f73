/*
 * Sends requests through a lazily built one-connection session and keeps evidence of how they
 * travelled. During a send, the session's handshake callback calls record(), which hashes the
 * leaf's public key into a list; data() then describes the connection that carried the request.
 * The list is shared between the callback and readers of handshakes(), so both take the lock.
 */
#include "cloud/client/GatewayConnection.h"

#include "cloud/attestation/DER.h"
#include "cloud/attestation/X509Lite.h"
#include "platform/Hex.h"

namespace brisel::cloud {
namespace {

std::string connectionText(const platform::HttpConnectionInfo& c) {
  const auto part = [](const std::string& s) { return s.empty() ? std::string("?") : s; };
  const auto port = [](long p) { return p > 0 ? std::to_string(p) : std::string("?"); };
  return part(c.localAddress) + ":" + port(c.localPort) + ">" + part(c.remoteAddress) + ":" +
         port(c.remotePort);
}

}  // namespace

GatewayConnection::GatewayConnection(std::optional<std::string> trustedRootsPEM)
    : trustedRootsPEM_(std::move(trustedRootsPEM)) {}

platform::HttpSession& GatewayConnection::session() {
  // The once flag lets concurrent first callers share one session instead of each opening their
  // own. The callback keeps a raw this, which stays valid because the object cannot be copied.
  std::call_once(sessionOnce_, [this] {
    platform::HttpSession::Options options;
    options.maxConnectionsPerHost = 1;
    options.trustedRootsPEM = trustedRootsPEM_;
    options.onHandshake = [this](std::span<const std::uint8_t> leaf) { record(leaf); };
    // Every new connection must show its certificate, or its key could not be recorded.
    options.tlsSessionResumption = false;
    session_ = std::make_unique<platform::HttpSession>(std::move(options));
  });
  return *session_;
}

void GatewayConnection::record(std::span<const std::uint8_t> leafDER) {
  std::string fingerprint;
  try {
    // Hashing happens before the lock is taken, so readers wait for the push alone.
    fingerprint = platform::hexEncode(platform::sha256(X509Lite::spki(leafDER)));
  } catch (const DER::Failure&) {
    return;  // an unreadable leaf records nothing; the ordinary checks still decide the handshake
  }
  std::lock_guard guard(lock_);
  handshakes_.push_back(std::move(fingerprint));
}

GatewayConnection::Result GatewayConnection::data(const platform::HttpRequest& request,
                                                  std::stop_token stop) {
  Result result{session().send(request, std::move(stop)), std::nullopt};
  const auto& c = result.response.connection;
  // One known address or port is enough to report a use; the unknown parts then appear as "?".
  if (!c.localAddress.empty() || !c.remoteAddress.empty() || c.localPort > 0 || c.remotePort > 0) {
    result.use = Use{connectionText(c), c.reused};
  }
  return result;
}

std::vector<std::string> GatewayConnection::handshakes() const {
  std::lock_guard guard(lock_);
  return handshakes_;
}

void GatewayConnection::invalidate() { session().invalidate(); }

}  // namespace brisel::cloud
