/*
 * Picks a holding's logo name: the chain's for its native coin, else the token's lower-cased
 * symbol.
 */
#include "wallet/service/Balance.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>

namespace brisel::wallet {

std::string Balance::logo() const {
  if (!token) return chain.logo;
  return platform::asciiLowercased(token->symbol);
}

}  // namespace brisel::wallet
