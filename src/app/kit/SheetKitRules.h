#pragma once

#include <string>

namespace brisel::app {

// The few rules of the sheet kit's parts, away from the views.
struct SheetKitRules {
  // The sheet frame's body grows with its content up to this height and scrolls beyond it.
  static constexpr double bodyLimit = 580;
  // The body's height before its content was first measured.
  static constexpr double firstBodyHeight = 320;
  static double bodyHeight(double contentHeight) {
    return contentHeight < bodyLimit ? contentHeight : bodyLimit;
  }
  static bool fitsScreen(double contentHeight) { return contentHeight <= bodyLimit; }

  // Whether a token's logo carries its network's badge: not without a network, not for the
  // network's own coin (its logo name, ignoring case, is the symbol), and not for "SOL" on Solana.
  static bool showsNetworkBadge(const std::string& symbol, const std::string& chainId,
                                const std::string& chainLogo);
};

}  // namespace brisel::app
