/*
 * Decides from chain reads whether a deposit into a reserve can go ahead, throwing at the first
 * failed test and otherwise returning the rate and the allowance. The reserve step builds its call
 * data by hand, a selector followed by a padded address, and passes the raw answer to the overload
 * that decodes it at fixed byte offsets. That overload makes no network call and depends on its
 * arguments alone.
 */
#include "app/earn/AaveReserveCheck.h"

#include "wallet/Hash.h"
#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/defi/ContractCall.h"

#include <algorithm>
#include <string>

namespace brisel::app::AaveReserveCheck {

namespace {

// An ABI call starts with the first four bytes of the Keccak-256 hash of the function's signature.
// The text is hashed as it stands, so an added space or a shortened type name would select a
// different function.
platform::Bytes selector(std::string_view signature) {
  const auto hash = wallet::Hash::keccak256(
      std::span(reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()));
  return platform::Bytes(hash.begin(), hash.begin() + 4);
}

bool allZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::string on(std::string_view symbol, std::string_view chain) {
  return std::string(symbol) + " on " + std::string(chain);
}

}  // namespace

double supplyAPY(std::span<const std::uint8_t> data, std::string_view symbol, std::string_view chainName) {
  if (data.size() < minimumReply)
    throw wallet::WalletError::badResponse("Aave's reserve for " + std::string(symbol) +
                                           " didn't read right.");
  // The configuration is word 0 in big-endian order: bits 0 to 7 sit in byte 31, so bits 56 to 63
  // sit in byte 24.
  const std::uint8_t flags = data[24];  // configuration bits 56 (active), 57 (frozen) and 60 (paused)
  if (flags & 0x10)
    throw wallet::WalletError::blocked("Aave has paused " + on(symbol, chainName) + ". Nothing was sent.");
  // Of these two bits only "active" may be set: 0x01 passes, 0x03 (frozen) and 0x00 (inactive) are
  // refused. Paused is tested earlier so that it gets its own sentence.
  if ((flags & 0x03) != 0x01)
    throw wallet::WalletError::blocked("Aave isn't taking " + std::string(symbol) + " deposits on " +
                                       std::string(chainName) + " right now. Nothing was sent.");
  // The rate is word 2, bytes 64 to 95. Its upper half must be zero for the lower 16 bytes read
  // below to be the whole value.
  if (!allZero(data.subspan(64, 16)))
    throw wallet::WalletError::badResponse("Aave's rate for " + std::string(symbol) + " didn't read right.");
  return wallet::AaveV3::apy(wallet::uint128FromBigEndianWord(data.subspan(80, 16)));
}

double supplyAPY(std::string_view chainName, const wallet::Token& token, const wallet::EVMAddress& pool,
                 const wallet::EVMClient& client, std::stop_token stop) {
  const auto address = wallet::EVMAddress::parse(token.address);
  if (!address) throw wallet::WalletError::unknownToken();
  platform::Bytes data = selector("getReserveData(address)");
  const auto word = wallet::addressWord(*address);
  data.insert(data.end(), word.begin(), word.end());
  const platform::Bytes reply = client.call(pool, data, std::nullopt, 0, "latest", stop);
  // The aToken address fills the last 20 bytes of the ninth word, 268 to 287. The size test must
  // stay first, as it keeps the subspan in range. Without the zero test, an all-zero answer would
  // be reported as a reserve not taking deposits.
  if (reply.size() < minimumReply || allZero(std::span(reply).subspan(268, 20)))
    throw wallet::WalletError::blocked("Aave doesn't list " + on(token.symbol, chainName) +
                                       ". Nothing was sent.");
  return supplyAPY(reply, token.symbol, chainName);
}

Reading read(std::string_view chainName, const wallet::Token& token, const wallet::EVMAddress& pool,
             const wallet::EVMAddress& owner, const wallet::EVMClient& client, std::stop_token stop) {
  // A call to an address without code succeeds with an empty answer, which the reserve step would
  // report as an unlisted token, so the code is checked first.
  if (client.getCode(pool, "latest", stop).empty())
    throw wallet::WalletError::blocked("Aave pool not found on this network.");
  Reading reading;
  reading.supplyAPY = supplyAPY(chainName, token, pool, client, stop);
  const auto tokenAddress = wallet::EVMAddress::parse(token.address);
  if (!tokenAddress) throw wallet::WalletError::unknownToken();
  platform::Bytes data = selector("allowance(address,address)");
  // The owner comes first, then the spender, giving 4 + 32 + 32 = 68 bytes. Swapped, the call
  // would ask what the pool lets the owner spend.
  for (const auto& word : {wallet::addressWord(owner), wallet::addressWord(pool)})
    data.insert(data.end(), word.begin(), word.end());
  const platform::Bytes reply = client.call(*tokenAddress, data, std::nullopt, 0, "latest", stop);
  if (reply.size() < 32) throw wallet::WalletError::badResponse("eth_call");
  reading.allowance = wallet::uint128FromBigEndianWord(std::span(reply).subspan(0, 32));
  return reading;
}

}  // namespace brisel::app::AaveReserveCheck
