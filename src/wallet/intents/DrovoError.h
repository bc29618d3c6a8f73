#pragma once

// What the Drovo client throws for an answer with an error status (and for the two success answers
// it cannot use: an empty token list and a quote without amounts). Its description is the sentence
// the user sees; the service's own message stays available for the route's minimum amount.

#include "wallet/Units.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace brisel::wallet {

class DrovoError : public std::exception {
 public:
  // `status` is the HTTP status (0 when the answer was not HTTP); `message` the service's "message",
  // or "HTTP " and the status.
  DrovoError(std::int64_t status, std::string message);

  std::int64_t status() const { return status_; }
  const std::string& message() const { return message_; }

  // The user's sentence; never empty.
  const std::string& errorDescription() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  // The route's minimum in base units, when the message names one ("... try at least 1500000").
  std::optional<UInt128> minimum() const;
  // "The minimum for this route is 1.5 USDC.", with `decimals` and `symbol` of the token the user
  // sends; none without a usable minimum.
  std::optional<std::string> minimumText(int decimals, std::string_view symbol) const;

  friend bool operator==(const DrovoError& a, const DrovoError& b) {
    return a.status_ == b.status_ && a.message_ == b.message_;
  }

 private:
  std::int64_t status_;
  std::string message_;
  std::string description_;
};

}  // namespace brisel::wallet
