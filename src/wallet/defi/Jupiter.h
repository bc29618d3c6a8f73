#pragma once

// The wallet's client of the Jupiter swap aggregator on Solana: one verified token for a symbol, an
// exact-input quote, and the unsigned swap transaction Jupiter builds for a quote. The client keeps
// nothing between calls and may be used from any number of threads at once. What the wallet does
// with a swap transaction before it signs one is in JupiterChecks.h and JupiterSwap.h.

#include "platform/Http.h"
#include "wallet/Units.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Jupiter {

// The public API's base address, the default of the endpoint setting.
inline constexpr std::string_view defaultAPI = "https://lite-api.jup.ag";

inline constexpr std::string_view usdcMint = "EPjFWdd5AufqSSqeM2qN1xzybapC8G4wEGGkZwyTDt1v";
// The wrapped-SOL mint; with wrapping on, quotes use it for native SOL.
inline constexpr std::string_view solMint = "So11111111111111111111111111111111111111112";

struct Token {
  std::string mint;  // Base58
  std::string symbol;
  std::string name;
  int decimals = 0;
  bool verified = false;
  bool operator==(const Token&) const = default;
};

const Token& usdc();
const Token& sol();

struct Quote {
  Token input;
  Token output;
  std::uint64_t inAmount = 0;   // base units of input; always the amount asked for
  std::uint64_t outAmount = 0;  // base units of output expected before slippage
  double priceImpactPct = 0;
  int slippageBps = 0;
  std::vector<std::string> route;  // venue labels in route order
  std::string raw;                 // the answer body as received, sent back unchanged for the swap

  std::string inFormatted() const { return Units::format(inAmount, input.decimals, 6); }
  std::string outFormatted() const { return Units::format(outAmount, output.decimals, 6); }
  bool operator==(const Quote&) const = default;
};

// The client's own failures; what() is the sentence the user sees.
class Error : public std::exception {
 public:
  enum class Kind { notVerified, ambiguous, bad, rateLimited };

  static Error notVerified(std::string symbol) { return {Kind::notVerified, std::move(symbol)}; }
  static Error ambiguous(std::string symbol) { return {Kind::ambiguous, std::move(symbol)}; }
  static Error bad(std::string detail) { return {Kind::bad, std::move(detail)}; }
  static Error rateLimited() { return {Kind::rateLimited, {}}; }

  Kind kind() const { return kind_; }
  // The symbol or the detail; empty for rateLimited.
  const std::string& payload() const { return payload_; }
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }
  friend bool operator==(const Error& a, const Error& b) {
    return a.kind_ == b.kind_ && a.payload_ == b.payload_;
  }

 private:
  Error(Kind kind, std::string payload);
  Kind kind_;
  std::string payload_;
  std::string description_;
};

class Client {
 public:
  // Waits the given time or less: a wait that the stop token interrupts returns early and counts as
  // done. Tests pass one that records the waits instead of sleeping.
  using Wait = std::function<void(std::chrono::duration<double> seconds, std::stop_token stop)>;

  static constexpr int maxAttempts = 4;
  static constexpr double backoffSeconds = 0.8;  // times the attempt number, after a 429
  static constexpr std::chrono::seconds readTimeout{20};
  static constexpr std::chrono::seconds swapTimeout{25};
  // Answers larger than this are refused unread.
  static constexpr std::size_t maxAnswerBytes = 8 * 1024 * 1024;
  // Candidates below this liquidity are never chosen.
  static constexpr double minLiquidity = 50000;

  // `api` is the endpoint setting (defaultAPI unless the user or a test changed it).
  Client(std::string api, std::shared_ptr<platform::HttpSession> session, Wait wait = {});

  const std::string& api() const { return api_; }

  // The one verified token Jupiter lists for `symbol` with enough liquidity; none when there is
  // none; Error::ambiguous when two candidates are too close to tell apart.
  std::optional<Token> verifiedToken(const std::string& symbol, std::stop_token stop = {}) const;
  // An exact-input quote for `amount` base units of `from`. An answer for other mints, another
  // amount or another swap mode is Error::bad("a quote for a different swap").
  Quote quote(const Token& from, const Token& to, std::uint64_t amount, int slippageBps,
              std::stop_token stop = {}) const;
  // The serialized, unsigned swap transaction Jupiter builds for `quote` and the wallet `user`.
  std::vector<std::uint8_t> transaction(const Quote& quote, const std::string& user,
                                        std::stop_token stop = {}) const;

  // Sleeps on the steady clock until the time passes or `stop` fires.
  static void sleep(std::chrono::duration<double> seconds, std::stop_token stop);

 private:
  std::string get(const std::string& url, std::stop_token stop) const;
  std::string send(const platform::HttpRequest& request, std::stop_token stop) const;
  std::string url(std::string_view path) const;

  std::string api_;
  std::shared_ptr<platform::HttpSession> session_;
  Wait wait_;
};

}  // namespace brisel::wallet::Jupiter
