/*
 * Converts the wallet list to and from JSON bytes and decides what happens when stored bytes do
 * not decode. load builds on decode and relies on it reporting every bad input as a DecodingError,
 * the one exception it handles.
 */
#include "wallet/keys/WalletIndex.h"

#include "platform/Log.h"

namespace brisel::wallet::wallet_index {

platform::Bytes encode(const std::vector<WalletRecord>& records) {
  // Starting from an explicit array makes an empty list encode as "[]", which decodes again.
  core::Json array = core::Json::array();
  for (const auto& r : records) array.push_back(core::encode(r));
  const std::string text = array.dump();
  return platform::Bytes(text.begin(), text.end());
}

std::vector<WalletRecord> decode(std::span<const std::uint8_t> bytes) {
  core::Json json;
  try {
    json = core::Json::parse(bytes.begin(), bytes.end());
  } catch (const core::Json::exception&) {
    throw core::DecodingError(core::DecodingError::Kind::dataCorrupted, "The given data was not valid JSON.");
  }
  return core::decode<std::vector<WalletRecord>>(json);
}

Loaded load(const std::optional<platform::Bytes>& stored,
            const std::function<std::string()>& setAsideUnreadable) {
  if (!stored) return {};
  try {
    return {decode(*stored), std::nullopt};
  } catch (const core::DecodingError& e) {
    // The error names the failing field, never a value, so it is safe to log.
    platform::Log("wallet").error(std::string("Wallet index unreadable: ") + e.what());
    // One bad record gives up the whole list, not just that record. The callback is tested first
    // because calling an empty std::function throws.
    return {{},
            setAsideUnreadable ? setAsideUnreadable() : std::string("Your wallet list couldn't be read.")};
  }
}

}  // namespace brisel::wallet::wallet_index
