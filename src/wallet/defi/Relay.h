#pragma once

// The wallet's client of the Relay cross-chain service: for one amount it asks how to move value from
// one place to another (a bridge, or a swap and bridge in one) and turns the answer into the steps the
// wallet must sign, the expected output, the fees and a minimum output. Every quote it returns has
// passed the step check (RelayCheck.cpp), which reads the calldata and instruction bytes alone. It
// then follows the service's request id until a final status. Nothing is kept between calls; the
// client may be used from any number of threads at once.

#include "platform/Http.h"
#include "wallet/Chain.h"
#include "wallet/JSON.h"
#include "wallet/Token.h"
#include "wallet/Units.h"
#include "wallet/defi/ContractCall.h"
#include "wallet/solana/SolanaInstruction.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisel::wallet::Relay {

// The public API's base address, the default of the endpoint setting.
inline constexpr std::string_view defaultAPI = "https://api.relay.link/";
inline constexpr std::int64_t solanaID = 792703809;
inline constexpr std::int64_t hyperliquidID = 1337;

// Where value starts or ends: a network of the chain table, or the user's Hyperliquid account.
class Place {
 public:
  static Place chain(Chain chain) { return Place(std::move(chain)); }
  static Place hyperliquid() { return Place(std::nullopt); }

  bool isHyperliquid() const { return !chain_; }
  // The chain of a chain place; none for Hyperliquid.
  const std::optional<Chain>& chainValue() const { return chain_; }

  std::string name() const;
  std::string logo() const;
  // The service's number of the network; none where Relay does not go.
  std::optional<std::int64_t> relayID() const;
  // The currency text of the quote request; none stands for the place's native coin.
  std::string currency(const std::optional<Token>& token) const;

  // Chains by id alone.
  friend bool operator==(const Place& a, const Place& b) {
    if (a.isHyperliquid() || b.isHyperliquid()) return a.isHyperliquid() == b.isHyperliquid();
    return a.chain_->id == b.chain_->id;
  }

 private:
  explicit Place(std::optional<Chain> chain) : chain_(std::move(chain)) {}
  std::optional<Chain> chain_;
};

// One signable unit of a quote: contract calls on one EVM network, or one Solana transaction.
struct EvmStep {
  std::int64_t chainID = 0;
  std::vector<ContractCall> calls;
  bool operator==(const EvmStep&) const = default;
};
struct SolanaStep {
  std::vector<SolanaInstruction> instructions;
  bool operator==(const SolanaStep&) const = default;
};
using Step = std::variant<EvmStep, SolanaStep>;

struct Quote {
  std::vector<Step> steps;      // in order; never empty
  std::string amountOut = "?";  // as the service formats it
  std::optional<double> amountOutUSD;
  double feeUSD = 0;          // gas, relayer and app fees
  std::int64_t seconds = 30;  // time estimate
  std::optional<std::string> requestID;
  double setupUSD = 0;                      // Hyperliquid destinations: the relayer-gas fee from 0.5 up
  std::optional<std::string> minAmountOut;  // whole units of the output token
  std::optional<double> amountInUSD;

  // What the move costs in dollars: the input's value, else the output's plus the fees.
  std::optional<double> spendUSD() const;
  // The transactions the user signs: one per Solana step, one per call of an EVM step.
  int transactionCount() const;
  bool operator==(const Quote&) const = default;
};

// Statuses after which nothing changes any more.
const std::set<std::string>& finalStatuses();
// The programs a Solana step may call.
const std::set<std::string>& solanaPrograms();
// Selectors of calls that move or unlock tokens.
const std::vector<platform::Bytes>& tokenSelectors();

// Argument `index` of calldata as a 128-bit number: none unless the data holds that whole word and
// the word's upper 16 bytes are zero.
std::optional<UInt128> arg(std::span<const std::uint8_t> data, std::size_t index);

// One instruction object of an answer. WalletError::badResponse("Relay Solana program") or
// ("Relay Solana account") for a key that is not a Solana key, ("Relay Solana instruction") for data
// that is not hex.
SolanaInstruction solanaInstruction(const JSON& object);

// Reads the steps of a quote answer (no check). A part that can't be read in full refuses the whole
// answer: WalletError::badResponse("Relay step") for items that are not a list of objects, ("Relay
// EVM call") for an item without data, an address, a chain id, or with a value or calldata that
// can't be read, and the errors of solanaInstruction.
std::vector<Step> steps(const JSON& answer, const std::optional<Token>& fromToken,
                        std::optional<std::string>* requestID = nullptr);

// The step check: refuses, with WalletError::blocked, steps that run on another network than the
// origin, move more than `amount`, give token rights to an address the quote does not call, or touch
// programs and instructions a swap does not need. Pure; needs no network.
void check(const std::vector<Step>& steps, const Place& from, const std::optional<Token>& fromToken,
           UInt128 amount, const std::string& user);

class Client {
 public:
  // The monotonic clock and the wait of `settle`; tests pass their own.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Wait = std::function<void(std::chrono::duration<double> seconds, std::stop_token stop)>;

  static constexpr std::chrono::seconds quoteTimeout{25};
  static constexpr std::chrono::seconds statusTimeout{60};
  static constexpr std::size_t maxAnswerBytes = 8 * 1024 * 1024;

  Client(std::string api, std::shared_ptr<platform::HttpSession> session, Clock clock = {}, Wait wait = {});

  const std::string& api() const { return api_; }

  // A checked quote for moving `amount` base units of `fromToken` (none: the native coin) from
  // `from` to `to`, paid and signed by `user`, received by `recipient`.
  Quote quote(const Place& from, const std::optional<Token>& fromToken, const Place& to,
              const std::optional<Token>& toToken, UInt128 amount, const std::string& user,
              const std::string& recipient, std::stop_token stop = {}) const;
  // The request's status text; none when it cannot be read. Never throws.
  std::optional<std::string> status(const std::string& requestID, std::stop_token stop = {}) const;
  // Polls the status every `every` until it is final, `timeout` passes or `stop` fires; the last
  // status read, or none.
  std::optional<std::string> settle(const std::string& requestID, std::chrono::duration<double> every,
                                    std::chrono::duration<double> timeout, std::stop_token stop = {}) const;

 private:
  std::string endpoint(std::string_view path) const;
  platform::HttpResponse send(platform::HttpRequest request, std::string& body, std::stop_token stop) const;

  std::string api_;
  std::shared_ptr<platform::HttpSession> session_;
  Clock clock_;
  Wait wait_;
};

}  // namespace brisel::wallet::Relay

// By the same rule as equality: the case, then a chain's id.
template <>
struct std::hash<brisel::wallet::Relay::Place> {
  std::size_t operator()(const brisel::wallet::Relay::Place& place) const noexcept {
    if (place.isHyperliquid()) return 1;
    return std::hash<std::string>{}(place.chainValue()->id) * 2;
  }
};
