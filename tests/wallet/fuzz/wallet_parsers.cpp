// Feeds arbitrary text to every parser that reads outside input in the wallet's key and address
// code: amounts, hex, quantities, addresses, Base58, derivation paths, recovery phrases and the
// wallet index. None may crash; whatever parses must write back consistently.

#include "wallet/solana/Base58.h"
#include "wallet/Bytes.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/keys/HD.h"
#include "wallet/keys/Mnemonic.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "wallet/keys/WalletIndex.h"
#include "platform/Hex.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace brisel;
using namespace brisel::wallet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int decimals = size > 0 ? data[0] % 30 : 0;

  try {
    const UInt128 v = Units::parse(text, decimals);
    if (Units::parse(Units::format(v, decimals), decimals) != v) std::abort();
  } catch (const WalletError&) {}
  (void)Units::approx(text);

  if (auto b = platform::hexDecode(text)) {
    if (platform::hexDecode(platform::hexEncode(*b)) != b) std::abort();
  }
  if (auto b = platform::hexDecodeQuantity(text)) {
    if (platform::hexDecodeQuantity(platform::hexEncode0x(*b)) != b) std::abort();
  }
  if (auto q = uint128FromQuantity(text)) {
    (void)decimalString(*q);
  }
  if (auto a = EVMAddress::parse(text)) {
    if (EVMAddress::parse(a->checksummed()) != a) std::abort();
  }
  if (auto b = Base58::decode(text)) {
    if (Base58::encode(*b) != text) std::abort();  // the encoding is canonical
  }
  if (auto k = SolanaPublicKey::parse(text)) {
    if (SolanaPublicKey::parse(k->description()) != k) std::abort();
  }
  try {
    (void)HD::parse(text);
  } catch (const WalletError&) {}
  if (size < 400) {
    try {
      const auto e = Mnemonic::entropy(text);
      if (!Mnemonic::normalize(text).equals(Mnemonic::phraseUTF8(e.span()).span())) std::abort();
    } catch (const WalletError&) {}
  }
  (void)wallet_index::load(Bytes(data, data + size), [] { return std::string("aside"); });
  return 0;
}
