/*
 * Decides by a few text comparisons whether a token's logo carries its network's badge; the first
 * one that rules it out ends the check.
 */
#include "app/kit/SheetKitRules.h"

#include "platform/Text.h"
#include "wallet/Chain.h"

#include <algorithm>
#include <cctype>

namespace brisel::app {

namespace {
std::string lower(std::string text) { return platform::asciiLowercased(text); }
}  // namespace

bool SheetKitRules::showsNetworkBadge(const std::string& symbol, const std::string& chainId,
                                      const std::string& chainLogo) {
  if (chainId.empty()) return false;
  if (lower(chainLogo) == lower(symbol)) return false;
  // Here the symbol must match exactly, unlike in the lowercased comparison above.
  return !(chainId == wallet::Chain::solana().id && symbol == "SOL");
}

}  // namespace brisel::app
