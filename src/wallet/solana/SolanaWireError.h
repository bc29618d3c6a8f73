#pragma once

// The error of reading a Solana transaction that came from outside (a dapp, a swap service). Its
// description is the sentence the user sees.

#include <exception>
#include <string>

namespace brisel::wallet {

class SolanaWireError : public std::exception {
 public:
  enum class Kind { truncated, unsupportedVersion, invalid };

  // The input ended while reading `what`.
  static SolanaWireError truncated(std::string what);
  static SolanaWireError unsupportedVersion(int version);
  // The bytes are all there but break a rule of the format; `reason` is a short lower-case phrase.
  static SolanaWireError invalid(std::string reason);

  Kind kind() const { return kind_; }
  // What was being read (truncated), the reason (invalid), or the version in decimal.
  const std::string& detail() const { return detail_; }
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const SolanaWireError& a, const SolanaWireError& b) {
    return a.kind_ == b.kind_ && a.detail_ == b.detail_;
  }

 private:
  SolanaWireError(Kind kind, std::string detail, std::string description)
      : kind_(kind), detail_(std::move(detail)), description_(std::move(description)) {}

  Kind kind_;
  std::string detail_;
  std::string description_;
};

}  // namespace brisel::wallet
