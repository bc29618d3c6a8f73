#pragma once

// The one error type of the wallet. Its description is the sentence the user sees in toasts, sheets
// and chat; what() gives the same sentence.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace brisel::wallet {

class WalletError : public std::exception {
 public:
  enum class Kind {
    invalidAddress,
    invalidAmount,
    nameNotFound,
    rpc,
    badResponse,
    simulationFailed,
    blocked,
    insufficientFunds,
    vault,
    pending,
    invalidMnemonic,
    invalidKey,
    unknownToken,
    cancelled,
    timeout,
  };

  static WalletError invalidAddress(std::string text) { return {Kind::invalidAddress, std::move(text)}; }
  static WalletError invalidAmount(std::string text) { return {Kind::invalidAmount, std::move(text)}; }
  static WalletError nameNotFound(std::string name) { return {Kind::nameNotFound, std::move(name)}; }
  static WalletError rpc(std::int64_t code, std::string message);
  static WalletError badResponse(std::string text) { return {Kind::badResponse, std::move(text)}; }
  static WalletError simulationFailed(std::string text) { return {Kind::simulationFailed, std::move(text)}; }
  // The payloads of these three are complete sentences, shown as they are.
  static WalletError blocked(std::string sentence) { return {Kind::blocked, std::move(sentence)}; }
  static WalletError insufficientFunds(std::string sentence) {
    return {Kind::insufficientFunds, std::move(sentence)};
  }
  static WalletError vault(std::string sentence) { return {Kind::vault, std::move(sentence)}; }
  static WalletError pending(std::string hash, std::optional<std::string> explorer);
  static WalletError invalidMnemonic() { return {Kind::invalidMnemonic, {}}; }
  static WalletError invalidKey() { return {Kind::invalidKey, {}}; }
  static WalletError unknownToken() { return {Kind::unknownToken, {}}; }
  static WalletError cancelled() { return {Kind::cancelled, {}}; }
  static WalletError timeout() { return {Kind::timeout, {}}; }

  Kind kind() const { return kind_; }
  // The text payload: the address, amount, name, RPC message, label, sentence or transaction hash;
  // empty for the cases without one.
  const std::string& payload() const { return payload_; }
  // The node's error code (rpc only; 0 otherwise).
  std::int64_t code() const { return code_; }
  // The explorer link of a pending send, if any.
  const std::optional<std::string>& explorer() const { return explorer_; }

  // The user's sentence; never empty.
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const WalletError& a, const WalletError& b) {
    return a.kind_ == b.kind_ && a.payload_ == b.payload_ && a.code_ == b.code_ && a.explorer_ == b.explorer_;
  }

 private:
  WalletError(Kind kind, std::string payload, std::int64_t code = 0,
              std::optional<std::string> explorer = {});

  Kind kind_;
  std::string payload_;
  std::int64_t code_ = 0;
  std::optional<std::string> explorer_;
  std::string description_;
};

}  // namespace brisel::wallet
