/*
 * Converts ABI words to the wallet's numbers and addresses to ABI words.
 */
#include "wallet/defi/ContractCall.h"

#include <algorithm>

namespace brisel::wallet {

UInt128 uint128FromBigEndianWord(std::span<const std::uint8_t> word) {
  // A 32-byte word is read from byte 16, a word of 16 bytes or fewer from byte 0.
  const std::size_t start = word.size() > 16 ? word.size() - 16 : 0;
  UInt128 value = 0;
  for (std::size_t i = start; i < word.size(); ++i) value = (value << 8) | word[i];
  return value;
}

platform::Bytes addressWord(const EVMAddress& address) {
  platform::Bytes word(32, 0);
  std::copy(address.bytes().begin(), address.bytes().end(), word.begin() + 12);
  return word;
}

}  // namespace brisel::wallet
