#include "wallet/dapps/DappRPCError.h"

namespace brisel::wallet {

JSON DappRPCError::json() const {
  JSON error = JSON::object();
  error["code"] = code_;  // an integer in the text, never 4001.0
  error["message"] = message_;
  return error;
}

}  // namespace brisel::wallet
