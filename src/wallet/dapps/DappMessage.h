#pragma once

// The two ends of a page's request as the wallet sees them: the parameters' text the page posted,
// read with bounds, and the reply text handed back to the page's promise.

#include "wallet/JSON.h"
#include "wallet/dapps/DappRPCError.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

// What a request ends with: a result, or the error for the page.
struct DappAnswer {
  std::optional<JSON> result;
  std::optional<DappRPCError> error;

  static DappAnswer success(JSON value) { return {std::move(value), std::nullopt}; }
  static DappAnswer failure(DappRPCError error) { return {std::nullopt, std::move(error)}; }
};

namespace dapp_message {

// A page's parameters may be this long and nest this deep; past either they are refused with
// tooLargeText before the parser reads further.
inline constexpr std::size_t maxParamsBytes = 1024 * 1024;
inline constexpr std::size_t maxParamsDepth = 64;
inline constexpr const char* tooLargeText = "The request's parameters are too large or too deeply nested.";

// The parameters of a request from their JSON text: missing or undecodable text gives an empty
// array. Text over the size or depth cap throws DappRPCError -32602 with tooLargeText. For a typed-data
// method ("eth_signTypedData…") integers are read exactly, whatever their size.
JSON readParams(const std::optional<std::string_view>& text, std::string_view method = {});

// The reply text: {"result": value} or {"error": {"code": integer, "message": text}}; exactly
// {"error":{"code":-32603,"message":"encoding"}} when the answer cannot be written as JSON.
std::string encode(const DappAnswer& answer);

inline constexpr const char* encodingFailure = R"({"error":{"code":-32603,"message":"encoding"}})";

}  // namespace dapp_message
}  // namespace brisel::wallet
