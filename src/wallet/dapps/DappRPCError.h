#pragma once

// The error a web page gets back from the wallet: an EIP-1193 / JSON-RPC code and a sentence.

#include "wallet/JSON.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace brisel::wallet {

class DappRPCError : public std::exception {
 public:
  DappRPCError(std::int64_t code, std::string message) : code_(code), message_(std::move(message)) {}

  // 4001: the user declined (also a cancelled wallet password, and anything not approved).
  static DappRPCError rejected() { return {4001, "User rejected the request."}; }
  // 4100: the site is not connected.
  static DappRPCError unauthorized() { return {4100, "Connect this site to Brisel first."}; }
  // 4200: the method is not one the wallet answers.
  static DappRPCError unsupported(std::string_view method) {
    return {4200, "Brisel doesn't support " + std::string(method) + "."};
  }
  // -32602: the parameters are not what the method takes.
  static DappRPCError params(std::string message) { return {-32602, std::move(message)}; }

  std::int64_t code() const { return code_; }
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // {"code": code as a JSON integer, "message": message}.
  JSON json() const;

  friend bool operator==(const DappRPCError& a, const DappRPCError& b) {
    return a.code_ == b.code_ && a.message_ == b.message_;
  }

 private:
  std::int64_t code_;
  std::string message_;
};

}  // namespace brisel::wallet
