#pragma once

// The HTTP door of the JSON-RPC client: one POST, one whole answer. The program's transport sits on
// the platform HTTP client; tests may hand in their own.

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

struct RpcRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds timeout{20000};
  // A stop that comes once the request has begun to go out lets it wait this much longer for its
  // answer (platform::HttpRequest::stopGrace); 0: a stop ends it at once.
  std::chrono::milliseconds stopGrace{0};
};

struct RpcAnswer {
  int status = 0;  // 0 when the answer was not an HTTP answer
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name, compared without regard to case as HTTP requires.
  std::optional<std::string> header(std::string_view name) const;
};

class RpcTransport {
 public:
  virtual ~RpcTransport() = default;
  // Sends one POST and waits for the whole answer. A transport failure (no connection, time-out,
  // cancellation through `stop`) is thrown as the transport's own exception, which tells a failure
  // before any byte of the request went out from one after (platform::HttpError::requestSent).
  virtual RpcAnswer post(const RpcRequest& request, std::stop_token stop) = 0;
};

}  // namespace brisel::wallet
