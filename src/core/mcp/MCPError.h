#pragma once

// The remote tool client's error: its text is the sentence the user sees. `server` carries a message
// for the user (the server's own, or one of ours); `unauthorized` is the sign-in sentence.

#include <stdexcept>
#include <string>

namespace brisel::core {

class MCPError : public std::runtime_error {
 public:
  enum class Kind { server, unauthorized };

  static constexpr const char* unauthorizedText = "The server wants a sign-in. Add an access token for it.";

  static MCPError server(std::string text) { return MCPError(Kind::server, std::move(text)); }
  static MCPError unauthorized() { return MCPError(Kind::unauthorized, unauthorizedText); }

  Kind kind() const { return kind_; }
  std::string description() const { return what(); }

 private:
  MCPError(Kind kind, std::string text) : std::runtime_error(std::move(text)), kind_(kind) {}
  Kind kind_;
};

}  // namespace brisel::core
