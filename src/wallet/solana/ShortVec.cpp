/*
 * Writes a count seven bits at a time, lowest first, until at most 0x7F remains; 300 becomes AC
 * 02.
 */
#include "wallet/solana/ShortVec.h"

namespace brisel::wallet {

void appendShortvec(platform::Bytes& out, std::size_t count) {
  std::size_t value = count;
  while (value > 0x7F) {
    out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

platform::Bytes shortvec(std::size_t count) {
  platform::Bytes out;
  appendShortvec(out, count);
  return out;
}

}  // namespace brisel::wallet
