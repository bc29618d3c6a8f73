#include "wallet/service/Balance.h"

#include <algorithm>
#include <cctype>

namespace brisel::wallet {

std::string Balance::logo() const {
  if (!token) return chain.logo;
  std::string name = token->symbol;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace brisel::wallet
