#pragma once

// The records of DeFi yield pools as the app keeps them: one pool of the yields service, cut down to
// what the Earn pages and the assistant use, and one point of a pool's APY history. Pools are kept in
// the stores' disk cache as a JSON list of objects keyed by field name; an absent optional field is
// left out when written and may be missing or null when read, and a wrong type anywhere fails.

#include "platform/Date.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace brisel::wallet::EarnData {

struct Pool {
  std::string pool;     // the service's pool id: the record's identity and the key of its chart
  std::string chain;    // "Ethereum", "Base", "Arbitrum", "BSC" or "Solana"
  std::string project;  // the service's project slug ("aave-v3")
  std::string symbol;   // the token symbol as sent, every "₮" written "T"
  double tvlUsd = 0;
  double apy = 0;  // percent a year: 5.2 is 5.2 %
  std::optional<double> apyBase{};
  std::optional<double> apyReward{};
  std::optional<double> apyMean30d{};
  bool stablecoin = false;
  std::optional<std::string> ilRisk{};
  std::optional<std::string> exposure{};
  std::optional<std::string> poolMeta{};

  const std::string& id() const { return pool; }
  bool operator==(const Pool&) const = default;
};

struct Point {
  platform::Date date;
  double apy = 0;  // percent
  bool operator==(const Point&) const = default;
};

void to_json(nlohmann::json& json, const Pool& pool);
void from_json(const nlohmann::json& json, Pool& pool);

}  // namespace brisel::wallet::EarnData

template <>
struct std::hash<brisel::wallet::EarnData::Pool> {
  std::size_t operator()(const brisel::wallet::EarnData::Pool& pool) const noexcept;
};
