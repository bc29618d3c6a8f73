#pragma once

#include "cloud/client/GatewayConnection.h"
#include "cloud/attestation/ResponseSignature.h"
#include "cloud/attestation/VeskReport.h"
#include "platform/Date.h"
#include "platform/Http.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::platform {
class UserDefaults;
}

namespace brisel::cloud {

// Where the cloud client goes. Every host is a setting in user defaults (a host name, optionally
// with ":port"); the scheme is always https and the paths are fixed.
struct CloudEndpoints {
  static constexpr std::string_view apiHostKey = "brisel.cloud.host";
  static constexpr std::string_view consoleHostKey = "brisel.cloud.consoleHost";
  static constexpr std::string_view buildersHostKey = "brisel.cloud.buildersHost";
  static constexpr std::string_view nrasHostKey = "brisel.cloud.nrasHost";
  static constexpr std::string_view nrasIssuerKey = "brisel.cloud.nrasIssuer";

  std::string apiHost = "api.vesk.ai";
  std::string consoleHost = "cloud.vesk.ai";
  std::string buildersHost = "builders.vesk.ai";
  std::string nrasHost = "nras.attestation.nvidia.com";
  std::string nrasIssuer = "https://nras.attestation.nvidia.com";  // the service's own https origin

  // The settings of `defaults` over the built-in hosts.
  static CloudEndpoints from(const platform::UserDefaults& defaults);

  // The https addresses on these hosts. A host that is not a host name with an optional port throws
  // platform::UrlError (settings are checked as they are read, so only a host set in code can).
  std::string base() const;
  std::string nras() const;
  std::string nrasKeys() const;
  std::string dashboard() const;
  std::string builders() const;
  std::string verificationCenter() const;
};

// The client of the confidential cloud's OpenAI-compatible API: model listing, attestation reports,
// key checks, chat completions and their signatures, and the GPU verdict of NVIDIA's attestation
// service. Requests are blocking and cancellable through their stop token; the client holds no
// mutable state and may be used from several threads at once.
class VeskAICloud {
 public:
  static constexpr std::string_view defaultModel = "Qwen/Qwen3.8-27B";
  // The provider's API keys begin with this; a shared-key setting without it is ignored.
  static constexpr std::string_view apiKeyPrefix = "sk-";
  static constexpr std::string_view modelKey = "brisel.cloud.model";
  static constexpr std::string_view sharedKeySetting = "brisel.cloud.sharedKey";

  // The error of every request; what() and description() are the sentence the user sees.
  class Failure : public std::exception {
   public:
    enum class Kind { http, bad, noKey };
    // `consoleHost` is where the user adds credits, named when the answer is 402.
    static Failure http(long code, std::string message, std::string consoleHost) {
      return Failure(Kind::http, code, std::move(message), std::move(consoleHost));
    }
    static Failure bad(std::string sentence) { return Failure(Kind::bad, 0, std::move(sentence), {}); }
    static Failure noKey() { return Failure(Kind::noKey, 0, {}, {}); }

    Kind kind() const { return kind_; }
    long code() const { return code_; }
    const std::string& message() const { return message_; }
    std::string description() const;
    const char* what() const noexcept override { return description_.c_str(); }
    bool operator==(const Failure& o) const {
      return kind_ == o.kind_ && code_ == o.code_ && message_ == o.message_;
    }

   private:
    Failure(Kind kind, long code, std::string message, std::string consoleHost);
    Kind kind_;
    long code_;
    std::string message_;
    std::string consoleHost_;
    std::string description_;
  };

  struct Model {
    std::string id;
    std::string name;
    std::int64_t contextLength = 0;
    double inputPrice = 0;
    double outputPrice = 0;
    bool tools = true;
    bool operator==(const Model&) const = default;
  };

  enum class KeyCheck { valid, rejected, noCredits, unchecked };

  struct Attestation {
    platform::Bytes raw;
    AttestationBundle bundle;
    std::optional<GatewayConnection::Use> use;
  };

  struct Completion {
    platform::Bytes body;
    std::optional<GatewayConnection::Use> use;
  };

  struct Options {
    // The built-in hosts unless given; the program passes CloudEndpoints::from its user defaults.
    CloudEndpoints endpoints{};
    // Trust store for the cloud's hosts in place of the system's (private deployments, tests). Gateway
    // connections made for this client use it too.
    std::optional<std::string> trustedRootsPEM{};
    // Trust anchor of the enclaves' quote chains in place of Intel's SGX root (tests only).
    std::optional<platform::Bytes> quoteRootDER{};
    // The first wait between signature attempts; later waits are 2, 3 and 4 times it.
    std::chrono::milliseconds signatureRetryStep{600};
  };

  // A client over its own session.
  explicit VeskAICloud(Options options);
  VeskAICloud(std::shared_ptr<platform::HttpSession> session, Options options);

  const Options& options() const { return options_; }
  platform::HttpSession& session() const { return *session_; }
  // A new recording connection to the gateway, with this client's trust store.
  std::shared_ptr<GatewayConnection> newConnection() const;

  // ---- Requests ----
  platform::Bytes get(const std::string& url, const std::vector<platform::HttpHeader>& headers,
                      std::chrono::milliseconds timeout, std::stop_token stop = {}) const;
  // Throws Failure::http for every status outside 200-299, with the server's message when it gave one
  // and the console host of `endpoints`.
  static void ok(const platform::HttpResponse& response, const CloudEndpoints& endpoints);
  std::vector<Model> models(std::stop_token stop = {}) const;
  static std::vector<Model> teeModels(std::span<const std::uint8_t> body);
  // With `pinnedSPKI` the request only goes to a server showing that key (see complete()).
  Attestation attestation(const std::string& model, const std::string& nonce, GatewayConnection* tls,
                          std::stop_token stop = {},
                          const std::optional<std::string>& pinnedSPKI = std::nullopt) const;
  // The key (lower-case hex SHA-256 of the leaf's SubjectPublicKeyInfo) that the API host shows in a
  // handshake of its own, read with a keyless request that carries nothing of the user's. Throws
  // HttpError when no handshake could be made.
  std::string serverKey(std::stop_token stop = {}) const;
  // libcurl's pin for a key hash as serverKey() writes it.
  static std::string pin(const std::string& spkiHex);
  KeyCheck checkKey(const std::string& key, std::stop_token stop = {}) const;
  // Sends the body unchanged. With `pinnedSPKI` (lower-case hex SHA-256 of the attested server key)
  // the request fails with HttpError::Kind::pinnedKeyMismatch, before any byte of it is written,
  // unless the server shows that key.
  Completion complete(const platform::Bytes& body, const std::string& key, GatewayConnection* on,
                      const std::optional<std::string>& pinnedSPKI, std::stop_token stop = {}) const;
  // Up to five attempts; none when no signature could be had.
  std::optional<ResponseSignature> signature(const std::string& id, const std::string& key,
                                             std::stop_token stop = {}) const;
  std::string verifyURL(const std::string& model) const;

  // ---- GPU verdict of NVIDIA's attestation service ----
  struct Verdict {
    std::optional<bool> ok;  // none: the service or its keys could not be reached
    std::string detail;
    bool operator==(const Verdict&) const = default;
  };
  Verdict nvidiaVerdict(const std::string& evidence, const std::string& nonce,
                        std::stop_token stop = {}) const;
  static Verdict nrasVerdict(std::string_view token, std::span<const std::uint8_t> keys,
                             std::string_view nonce, platform::Date at, std::string_view issuer);
  static std::optional<nlohmann::json> jwtClaims(std::string_view token);

 private:
  std::shared_ptr<platform::HttpSession> session_;
  Options options_;
};

// Replies made on the shared key, counted per calendar day in the local time zone.
struct SharedQuota {
  SharedQuota() = delete;
  static constexpr int perDay = 30;
  static constexpr std::string_view dayKey = "brisel.cloud.shared.day";
  static constexpr std::string_view countKey = "brisel.cloud.shared.count";
  static int used(const platform::UserDefaults& defaults);
  static int left(const platform::UserDefaults& defaults);
  // Counts one more shared reply today.
  static void advance(platform::UserDefaults& defaults);
  // Today as "YYYY-MM-DD" in the local time zone.
  static std::string today();
};

}  // namespace brisel::cloud
