#include "app/kit/SheetKitRules.h"

#include "wallet/Chain.h"

#include <algorithm>
#include <cctype>

namespace brisel::app {

namespace {
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
}  // namespace

bool SheetKitRules::showsNetworkBadge(const std::string& symbol, const std::string& chainId,
                                      const std::string& chainLogo) {
  if (chainId.empty()) return false;
  if (lower(chainLogo) == lower(symbol)) return false;
  return !(chainId == wallet::Chain::solana().id && symbol == "SOL");
}

}  // namespace brisel::app
