/*
 * Finds a mint's logo symbol by scanning the small fixed table for an exact, case-sensitive match.
 */
#include "wallet/market/TradeData.h"

namespace brisel::wallet::TradeData {

std::optional<std::string> logo(std::string_view mint) {
  for (const auto& [address, symbol] : knownMintLogos) {
    if (address == mint) return std::string(symbol);
  }
  return std::nullopt;
}

}  // namespace brisel::wallet::TradeData
