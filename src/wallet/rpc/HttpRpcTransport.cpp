#include "wallet/rpc/HttpRpcTransport.h"

#include <algorithm>

namespace brisel::wallet {

HttpRpcTransport::HttpRpcTransport(std::shared_ptr<platform::HttpSession> session)
    : session_(std::move(session)) {}

RpcAnswer HttpRpcTransport::post(const RpcRequest& request, std::stop_token stop) {
  platform::HttpRequest http;
  http.method = "POST";
  http.url = request.url;
  for (const auto& [name, value] : request.headers) http.headers.push_back({name, value});
  http.body.assign(request.body.begin(), request.body.end());
  http.timeout = request.timeout;
  http.stopGrace = request.stopGrace;
  http.connectTimeout = std::min(http.connectTimeout, request.timeout);
  // An endpoint may carry a key in its address or headers, and a signed transaction is for the node
  // the user chose: neither follows a redirect elsewhere.
  http.followRedirects = false;
  const platform::HttpResponse response = session_->send(http, stop);
  RpcAnswer answer;
  answer.status = static_cast<int>(response.status);
  for (const auto& header : response.headers) answer.headers.emplace_back(header.name, header.value);
  answer.body.assign(response.body.begin(), response.body.end());
  return answer;
}

}  // namespace brisel::wallet
