/*
 * Counts graphemes rather than bytes, so no character is split; 15 of them shorten to 11.
 */
#include "wallet/service/ShortAddress.h"

#include "core/text/Graphemes.h"

namespace brisel::wallet {

std::string shortAddress(std::string_view address) {
  if (core::graphemeCount(address) < 15) return std::string(address);
  return core::graphemePrefix(address, 6) + "\u2026" + core::graphemeSuffix(address, 4);
}

}  // namespace brisel::wallet
