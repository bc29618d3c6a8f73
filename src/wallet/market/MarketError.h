#pragma once

// The two failures of the market data door and its parsers. what() is the sentence the user sees.

#include <stdexcept>
#include <string>

namespace brisel::wallet {

class MarketError : public std::runtime_error {
 public:
  enum class Kind { http, shape };

  // An answer outside 200-299, with its status (0 when the answer was not HTTP): "The server
  // answered 429".
  static MarketError http(long status);
  // An answer that cannot be used: a URL that does not parse, JSON whose top level or required
  // parts have the wrong type, an answer too large or nested too deeply, or a list that gives
  // nothing where something is required.
  static MarketError shape();

  Kind kind() const { return kind_; }
  // The HTTP status of an http failure; 0 for shape.
  long status() const { return status_; }

  friend bool operator==(const MarketError& a, const MarketError& b) {
    return a.kind_ == b.kind_ && a.status_ == b.status_;
  }

  static constexpr const char* shapeText = "Unexpected response";

 private:
  MarketError(Kind kind, long status, const std::string& sentence);
  Kind kind_;
  long status_ = 0;
};

}  // namespace brisel::wallet
