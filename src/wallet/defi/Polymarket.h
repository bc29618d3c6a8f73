#pragma once

// The read side of the wallet's Polymarket client: the busiest open markets, one user's open
// positions, the site's region check, the best ask and tick size of an outcome token, and the fee
// rate the order book charges for it. Polymarket is a prediction market on Polygon whose outcome
// shares trade on a central limit order book (the CLOB). The client holds no mutable state and
// caches nothing; it may be used from any number of threads at once.

#include "platform/Date.h"
#include "platform/Http.h"

#include "wallet/JSON.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet::Polymarket {

// The four services, each a setting whose default is the public endpoint.
struct Endpoints {
  std::string markets = "https://gamma-api.polymarket.com";
  std::string data = "https://data-api.polymarket.com";
  std::string site = "https://polymarket.com";
  std::string clob = "https://clob.polymarket.com";
};

// One market with two outcomes.
struct Market {
  std::string conditionID;
  std::string question;
  std::vector<std::string> outcomes;  // exactly two, in the API's order
  std::vector<std::string> tokenIDs;  // the CLOB token of each outcome
  std::vector<double> prices;         // each outcome's price as a fraction of one USDC
  double volume24h = 0;               // USDC traded in the last 24 hours
  std::optional<platform::Date> ends;
  bool negRisk = false;  // traded through the neg-risk exchange
  std::optional<std::string> image;
  int feeRateBps = 0;  // the taker fee the market announces, in basis points
  bool operator==(const Market&) const = default;
};

// One open position of a user.
struct Position {
  std::string asset;  // the outcome token held
  std::string title;
  std::string outcome;
  double size = 0;
  double avgPrice = 0;
  double currentValue = 0;
  double pnl = 0;  // cash profit or loss in USDC
  bool operator==(const Position&) const = default;
};

struct RegionCheck {
  bool blocked = false;
  std::optional<std::string> country;
  bool operator==(const RegionCheck&) const = default;
};

struct BestAsk {
  double price = 0;
  double tick = 0.01;
  bool operator==(const BestAsk&) const = default;
};

class Client {
 public:
  static constexpr std::chrono::seconds timeout{20};
  // Answers larger than this are refused unread.
  static constexpr std::size_t maxAnswerBytes = 16 * 1024 * 1024;

  Client(Endpoints endpoints, std::shared_ptr<platform::HttpSession> session);

  const Endpoints& endpoints() const { return endpoints_; }
  const std::shared_ptr<platform::HttpSession>& session() const { return session_; }

  // The `limit` busiest open markets, busiest first. Items that are not two-outcome order-book
  // markets are skipped.
  std::vector<Market> markets(int limit, std::stop_token stop = {}) const;
  // The open positions of `user`, an EVM address (anything else is WalletError::invalidAddress).
  std::vector<Position> positions(std::string_view user, std::stop_token stop = {}) const;
  // Whether the site refuses this region, read from the answer whatever its status. Fails open: no
  // answer, or one that is not a JSON object, is (false, none).
  RegionCheck blocked(std::stop_token stop = {}) const;
  // The cheapest ask of an outcome token and the book's tick (0.01 when it names none). No ask is
  // WalletError::blocked("Nobody is selling this outcome right now.").
  BestAsk bestAsk(const std::string& tokenID, std::stop_token stop = {}) const;
  // The CLOB's fee rate of a token in basis points; an answer without an integer "base_fee" is
  // WalletError::badResponse("Polymarket fee rate").
  int feeRate(const std::string& tokenID, std::stop_token stop = {}) const;

  // Every read above throws WalletError::badResponse("Polymarket <what>") for an HTTP status other
  // than 2xx and for a body that is not JSON, and the transport's error when no answer came.

  // The decoded answer of a GET of `url`, under the rules above; `what` names the read.
  JSON get(const std::string& url, std::string_view what, std::stop_token stop) const;

  static constexpr const char* nobodySellingText = "Nobody is selling this outcome right now.";

 private:
  struct Fetched {
    long status = 0;
    std::optional<JSON> body;  // none when it is not JSON
  };
  // A GET whatever its status; the transport's error when no answer came.
  Fetched fetch(const std::string& url, std::string_view what, std::stop_token stop) const;

  Endpoints endpoints_;
  std::shared_ptr<platform::HttpSession> session_;
};

// Markets out of a decoded listing (the rules of Client::markets).
std::vector<Market> readMarkets(const JSON& listing);
// Positions out of a decoded answer.
std::vector<Position> readPositions(const JSON& answer);
// An internet date-time with a time zone and no fractional seconds ("2026-11-03T12:00:00Z").
std::optional<platform::Date> readDate(std::string_view text);

}  // namespace brisel::wallet::Polymarket
