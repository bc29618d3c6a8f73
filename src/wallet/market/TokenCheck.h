#pragma once

// The audit of one Solana token, read from a token object of Jupiter's token API: whether it is on
// the verified list, whether its creator can still mint or freeze, how much the top holders own, how
// old it is and how much liquidity it has. From these come the sentence that stops a buy, the
// warnings shown with the buy panel and the labels of the token list, each worked out afresh from
// the fields and the time given.

#include "platform/Date.h"
#include "wallet/JSON.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

struct TokenCheck {
  bool verified = false;
  bool mintAuthority = true;
  bool freezeAuthority = true;
  std::optional<double> topHolders;
  std::optional<platform::Date> created;
  double liquidity = 0;

  friend bool operator==(const TokenCheck&, const TokenCheck&) = default;

  // Dollars as the trade pages write them compactly ("$4.2K").
  using CompactUSD = std::function<std::string(double)>;
  struct Tag {
    std::string text;
    bool serious = false;  // red; else amber
    friend bool operator==(const Tag&, const Tag&) = default;
  };

  // Reads the audit of `token` (one object of Jupiter's answer); never fails.
  static TokenCheck read(const JSON& token, double liquidity);

  std::optional<std::string> refusal(const CompactUSD& usd) const;
  std::vector<std::string> warnings(const CompactUSD& usd, platform::Date now) const;
  std::vector<Tag> tags(platform::Date now) const;

  static constexpr double minLiquidity = 5000;
  static constexpr double thinLiquidity = 50000;
};

// An RFC 3339 date-time ("2024-05-01T12:34:56.789+02:00", "…Z"), its zone offset and fraction
// applied; none for anything else.
std::optional<platform::Date> rfc3339Date(std::string_view text);

void to_json(nlohmann::json& j, const TokenCheck& check);
void from_json(const nlohmann::json& j, TokenCheck& check);

}  // namespace brisel::wallet
