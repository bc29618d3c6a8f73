#pragma once

// A small VESK chain for the wallet's tests, answered by the scripted JSON-RPC server: accounts with
// their state, one token balance table and its registrations, one access key, and the answers to the
// next broadcast and to status look-ups. A transport that waits only briefly on broadcasts stands in
// for a node that never answers one.

#include "RpcTestSupport.h"
#include "platform/Base64.h"
#include "wallet/Units.h"
#include "wallet/solana/Base58.h"
#include "wallet/vesk/VeskClient.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace brisel::wallet::test {

inline const UInt128 kVesk =
    static_cast<UInt128>(1'000'000'000'000ULL) * 1'000'000'000'000ULL;  // 10^24 yocto
inline const UInt128 kPerByte = 10'000'000'000'000'000'000ULL;

// The bytes of a view call's return value, as the chain lists them.
inline JSON viewResult(const std::string& text) {
  JSON bytes = JSON::array();
  for (unsigned char c : text) bytes.push_back(c);
  return JSON::object({{"result", bytes}});
}

inline ScriptedAnswer chainError(const std::string& cause, const std::string& data) {
  return {200,
          JSON::object({{"jsonrpc", "2.0"},
                        {"id", "brisel"},
                        {"error", {{"name", "HANDLER_ERROR"}, {"cause", {{"name", cause}}}, {"data", data}}}})
              .dump(),
          {}};
}

inline ScriptedAnswer unknownAccount() { return chainError("UNKNOWN_ACCOUNT", "no"); }

class FakeChain {
 public:
  std::map<std::string, VeskClient::AccountState> accounts;
  std::map<std::string, std::string> tokenBalances;
  std::set<std::string> registered;
  std::uint64_t nonce = 41;
  platform::Bytes blockHash = platform::Bytes(32, 0x5A);
  std::function<ScriptedAnswer()> broadcast;
  // The answer to "tx" (none: the chain does not know the transaction).
  std::function<ScriptedAnswer()> status;

  ScriptedAnswer answer(const JSON& request) {
    const std::string method = request["method"];
    const JSON& params = request["params"];
    if (method == "block") return FakeNode::result({{"header", {{"hash", Base58::encode(blockHash)}}}});
    if (method == "send_tx") return broadcast();
    if (method == "tx") return status ? status() : chainError("UNKNOWN_TRANSACTION", "not seen");
    const std::string type = params["request_type"];
    const std::string id = params["account_id"];
    if (type == "view_account") {
      const auto found = accounts.find(id);
      if (found == accounts.end()) return unknownAccount();
      const auto& s = found->second;
      return FakeNode::result({{"amount", decimalString(s.amount)},
                               {"locked", decimalString(s.locked)},
                               {"storage_usage", s.storageUsage}});
    }
    if (type == "view_access_key") return FakeNode::result({{"nonce", nonce}, {"permission", "FullAccess"}});
    const auto args = platform::base64Decode(params["args_base64"].get<std::string>());
    const std::string who = JSON::parse(std::string(args->begin(), args->end()))["account_id"];
    if (params["method_name"] == "ft_balance_of") {
      return FakeNode::result(
          viewResult("\"" + (tokenBalances.count(who) ? tokenBalances[who] : "0") + "\""));
    }
    return FakeNode::result(viewResult(registered.count(who) ? R"({"total":"1","available":"0"})" : "null"));
  }
};

// The program's own HTTP path, waiting only briefly for a broadcast's answer.
class ShortTimeout : public RpcTransport {
 public:
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    RpcRequest copy = request;
    if (request.body.find("send_tx") != std::string::npos) copy.timeout = std::chrono::milliseconds(300);
    return inner_->post(copy, stop);
  }

 private:
  std::shared_ptr<RpcTransport> inner_ = testTransport();
};

}  // namespace brisel::wallet::test
