// Fuzzes the EVM decoders that read bytes from outside: RLP, signed EIP-1559 envelopes, ERC-20
// transfer calldata and typed-data documents. None may crash; what decodes must re-encode to itself.

#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/EIP712.h"
#include "wallet/evm/ERC20.h"
#include "wallet/evm/RLP.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <string_view>

using namespace brisel::wallet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto item = RLP::decode(bytes)) {
    if (item->encoded() != brisel::platform::Bytes(bytes.begin(), bytes.end())) std::abort();
  }
  if (auto signed_ = EIP1559Transaction::decode(bytes)) {
    (void)signed_->sender();
    (void)signed_->hash();
  }
  if (auto transfer = ERC20::decodeTransfer(bytes)) {
    if (ERC20::transfer(transfer->first, transfer->second) !=
        brisel::platform::Bytes(bytes.begin(), bytes.end()))
      std::abort();
  }
  try {
    const EIP712 doc = EIP712::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)doc.digest();
  } catch (const std::exception&) {}
  return 0;
}
