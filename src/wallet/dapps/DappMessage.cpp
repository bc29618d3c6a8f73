#include "wallet/dapps/DappMessage.h"

#include "wallet/WalletError.h"

namespace brisel::wallet::dapp_message {

JSON readParams(const std::optional<std::string_view>& text, std::string_view method) {
  if (!text) return JSON::array();
  if (text->size() > maxParamsBytes) throw DappRPCError::params(tooLargeText);
  // Typed data given as an object is signed from these values, so its integers stay exact (beyond 53
  // bits and written with an exponent alike) instead of passing through a double.
  const bool typedData = method.starts_with("eth_signTypedData");
  try {
    return readJSON(*text, {.maxDepth = maxParamsDepth, .exactIntegers = typedData});
  } catch (const WalletError&) {
    throw DappRPCError::params(tooLargeText);  // nested past the cap
  } catch (const std::exception&) {
    return JSON::array();  // not JSON: as if the page had sent no parameters
  }
}

std::string encode(const DappAnswer& answer) {
  try {
    JSON reply = JSON::object();
    if (answer.error) {
      reply["error"] = answer.error->json();
    } else {
      reply["result"] = answer.result ? *answer.result : JSON(nullptr);
    }
    return writeJSON(reply);
  } catch (const std::exception&) {
    return encodingFailure;
  }
}

}  // namespace brisel::wallet::dapp_message
