#pragma once

// The JSON-RPC transport of the program: requests run on a platform::HttpSession (libcurl), which
// keeps connections to each endpoint open between calls. The program has one, which every chain
// client is handed.

#include "platform/Http.h"
#include "wallet/rpc/RpcTransport.h"

#include <memory>

namespace brisel::wallet {

class HttpRpcTransport : public RpcTransport {
 public:
  explicit HttpRpcTransport(std::shared_ptr<platform::HttpSession> session);

  // platform::HttpError passes through unchanged for a request that got no answer.
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override;

 private:
  std::shared_ptr<platform::HttpSession> session_;
};

}  // namespace brisel::wallet
