/*
 * Builds ERC-20 calldata as a 4-byte selector followed by 32-byte argument words, and takes
 * transfer calldata apart by the same layout. transfer and decodeTransfer derive the selector from
 * the same signature text, which has to stay identical in both.
 */
#include "wallet/evm/ERC20.h"

#include <algorithm>
#include <array>

namespace brisel::wallet::ERC20 {

namespace {

void appendAddressWord(platform::Bytes& out, const EVMAddress& address) {
  // Twelve zero bytes on the left fill the 20-byte address up to one word.
  out.insert(out.end(), 12, 0);
  const auto& bytes = address.bytes();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

platform::Bytes selector(std::string_view signature) {
  const auto digest = platform::keccak256(platform::asBytes(signature));
  return platform::Bytes(digest.begin(), digest.begin() + 4);
}

platform::Bytes transfer(const EVMAddress& to, UInt128 amount) {
  platform::Bytes out = selector("transfer(address,uint256)");
  appendAddressWord(out, to);
  const platform::Bytes word = word256(amount);
  out.insert(out.end(), word.begin(), word.end());
  return out;
}

platform::Bytes balanceOf(const EVMAddress& owner) {
  platform::Bytes out = selector("balanceOf(address)");
  appendAddressWord(out, owner);
  return out;
}

std::optional<std::pair<EVMAddress, UInt128>> decodeTransfer(std::span<const std::uint8_t> data) {
  // 4 + 32 + 32 bytes; the fixed offsets below rely on this check coming first.
  if (data.size() != 68) return std::nullopt;
  const platform::Bytes expected = selector("transfer(address,uint256)");
  if (!std::equal(expected.begin(), expected.end(), data.begin())) return std::nullopt;
  if (std::any_of(data.begin() + 4, data.begin() + 16, [](std::uint8_t b) { return b != 0; }))
    return std::nullopt;
  // The recipient sits in bytes 16 to 35 and the amount in 36 to 67.
  auto amount = uint128FromBigEndian(data.subspan(36, 32));
  if (!amount) return std::nullopt;
  return std::pair{EVMAddress(data.subspan(16, 20)), *amount};
}

}  // namespace brisel::wallet::ERC20
