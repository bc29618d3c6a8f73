#include "wallet/defi/SolanaSimResult.h"

#include "platform/Base64.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"

#include <algorithm>

namespace brisel::wallet {

namespace {

std::optional<std::uint64_t> lamports(const JSON& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return value.get<std::int64_t>();
  return std::nullopt;
}

// A list of lamport counts; empty when missing, malformed or too long.
std::vector<std::uint64_t> balances(const JSON& value, std::string_view key) {
  const JSON* list = member(value, key);
  std::vector<std::uint64_t> out;
  if (!list || !list->is_array() || list->size() > SolanaSimResult::maxEntries) return out;
  for (const auto& entry : *list) {
    const auto amount = lamports(entry);
    if (!amount) return {};
    out.push_back(*amount);
  }
  return out;
}

// A list of token balances; none when missing, malformed or too long.
std::optional<std::vector<SolanaSimResult::TokenBalance>> tokenBalances(const JSON& value,
                                                                        std::string_view key) {
  const JSON* list = member(value, key);
  std::vector<SolanaSimResult::TokenBalance> out;
  if (!list || !list->is_array() || list->size() > SolanaSimResult::maxEntries) return std::nullopt;
  for (const auto& entry : *list) {
    const JSON* index = member(entry, "accountIndex");
    const JSON* mint = member(entry, "mint");
    const JSON* ui = member(entry, "uiTokenAmount");
    const JSON* amount = ui ? member(*ui, "amount") : nullptr;
    const JSON* decimals = ui ? member(*ui, "decimals") : nullptr;
    // An entry that cannot be read in full makes the list unusable: a partial list would hide a loss.
    if (!index || !index->is_number_integer() || !mint || !mint->is_string() || !amount ||
        !amount->is_string() || !decimals || !decimals->is_number_integer()) {
      return std::nullopt;
    }
    const auto units = SolanaClient::tokenAmount(amount->get<std::string>());
    if (!units) return std::nullopt;
    SolanaSimResult::TokenBalance balance;
    balance.accountIndex =
        static_cast<int>(std::clamp<std::int64_t>(index->get<std::int64_t>(), -1, 1 << 20));
    balance.mint = mint->get<std::string>();
    if (const JSON* owner = member(entry, "owner"); owner && owner->is_string()) {
      balance.owner = owner->get<std::string>();
    }
    balance.amount = *units;
    balance.decimals = static_cast<int>(std::clamp<std::int64_t>(decimals->get<std::int64_t>(), 0, 255));
    out.push_back(std::move(balance));
  }
  return out;
}

std::string symbolOf(const std::string& mint, const Chain& chain) {
  for (const auto& token : chain.tokens()) {
    if (token.address == mint) return token.symbol;
  }
  if (mint.size() > 12) return mint.substr(0, 4) + "\u2026" + mint.substr(mint.size() - 4);
  return mint;
}

}  // namespace

namespace SolanaDecoder {

std::optional<std::uint32_t> u32(std::span<const std::uint8_t> data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | data[offset + static_cast<std::size_t>(i)];
  return value;
}

std::optional<std::uint64_t> u64(std::span<const std::uint8_t> data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 8) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | data[offset + static_cast<std::size_t>(i)];
  return value;
}

std::vector<SolanaBalanceChange> changes(const SolanaSimResult& simulation,
                                         const std::vector<SolanaPublicKey>& keys,
                                         const SolanaPublicKey& wallet, const Chain& chain) {
  std::vector<SolanaBalanceChange> out;
  const auto at = std::find(keys.begin(), keys.end(), wallet);
  const auto& pre = simulation.preBalances;
  const auto& post = simulation.postBalances;
  if (at != keys.end() && !pre.empty() && pre.size() == post.size()) {
    const auto index = static_cast<std::size_t>(at - keys.begin());
    if (index < pre.size()) {
      const Int128 delta = static_cast<Int128>(post[index]) - static_cast<Int128>(pre[index]);
      if (delta != 0) out.push_back({chain.nativeSymbol, std::nullopt, chain.nativeDecimals, delta});
    }
  }
  const std::string owner = wallet.description();
  std::vector<std::string> mints;
  std::vector<Int128> deltas;
  std::vector<int> decimals;
  const auto add = [&](const SolanaSimResult::TokenBalance& balance, int sign) {
    if (balance.owner != owner) return;
    const auto found = std::find(mints.begin(), mints.end(), balance.mint);
    std::size_t k = static_cast<std::size_t>(found - mints.begin());
    if (found == mints.end()) {
      mints.push_back(balance.mint);
      deltas.push_back(0);
      decimals.push_back(balance.decimals);
    }
    deltas[k] += sign * static_cast<Int128>(balance.amount);
  };
  for (const auto& balance : simulation.preTokenBalances) add(balance, -1);
  for (const auto& balance : simulation.postTokenBalances) add(balance, +1);
  for (std::size_t k = 0; k < mints.size(); ++k) {
    out.push_back({symbolOf(mints[k], chain), mints[k], decimals[k], deltas[k]});
  }
  return out;
}

}  // namespace SolanaDecoder

namespace SolanaDapp {

SolanaSimResult simulate(const SolanaClient& client, const SolanaWireTransaction& transaction,
                         std::stop_token stop) {
  JSON config = JSON::object();
  config["encoding"] = "base64";
  config["sigVerify"] = false;
  config["replaceRecentBlockhash"] = false;
  config["commitment"] = "confirmed";
  const JSON result =
      client.rpc().call("simulateTransaction",
                        JSON::array_t{JSON(platform::base64Encode(transaction.serialized())), config}, stop);
  const JSON* value = member(result, "value");
  if (!value || !value->is_object()) throw WalletError::badResponse("simulateTransaction");
  SolanaSimResult out;
  if (const JSON* err = member(*value, "err"); err && !err->is_null()) {
    out.error = err->is_string() ? err->get<std::string>() : writeJSON(*err);
  }
  out.preBalances = balances(*value, "preBalances");
  out.postBalances = balances(*value, "postBalances");
  auto pre = tokenBalances(*value, "preTokenBalances");
  auto post = tokenBalances(*value, "postTokenBalances");
  if (pre && post) {
    out.preTokenBalances = std::move(*pre);
    out.postTokenBalances = std::move(*post);
  } else {
    out.tokenListsUnreadable = true;
  }
  if (const JSON* logs = member(*value, "logs"); logs && logs->is_array()) {
    for (const auto& line : *logs) {
      if (line.is_string() && out.logs.size() < 1000) out.logs.push_back(line.get<std::string>());
    }
  }
  return out;
}

std::string sendRaw(const SolanaClient& client, const SolanaWireTransaction& transaction, bool skipPreflight,
                    std::stop_token stop) {
  JSON config = JSON::object();
  config["encoding"] = "base64";
  config["skipPreflight"] = skipPreflight;
  config["preflightCommitment"] = "confirmed";
  const JSON result = client.rpc().call(
      "sendTransaction", JSON::array_t{JSON(platform::base64Encode(transaction.serialized())), config}, stop);
  if (!result.is_string()) throw WalletError::badResponse("sendTransaction");
  return result.get<std::string>();
}

SolanaWireTransaction sign(KeyVault& vault, const WalletRecord& wallet, SolanaWireTransaction transaction,
                           std::string_view reason) {
  const auto key = SolanaPublicKey::parse(wallet.solanaAddress);
  if (!key) throw WalletError::vault("That wallet is gone.");
  const auto& keys = transaction.message.staticKeys();
  const auto at = std::find(keys.begin(), keys.end(), *key);
  if (at == keys.end()) throw WalletError::blocked(notInvolvedText);
  const auto index = static_cast<std::size_t>(at - keys.begin());
  if (index >= static_cast<std::size_t>(transaction.message.numRequiredSignatures())) {
    throw WalletError::blocked(notSignerText);
  }
  const auto& message = transaction.message.bytes();
  const auto signature =
      vault.withKey(wallet.id, ChainKind::solana, reason, [&](std::span<const std::uint8_t> seed) {
        const auto own = platform::Ed25519::publicKey(seed);
        if (!own || !std::equal(own->begin(), own->end(), key->bytes().begin()))
          throw WalletError::invalidKey();
        auto made = platform::Ed25519::sign(seed, message);
        if (!made) throw WalletError::invalidKey();
        return *made;
      });
  if (transaction.signatures.size() < static_cast<std::size_t>(transaction.message.numRequiredSignatures())) {
    transaction.signatures.resize(static_cast<std::size_t>(transaction.message.numRequiredSignatures()));
  }
  std::copy(signature.begin(), signature.end(), transaction.signatures[index].begin());
  if (!platform::Ed25519::verify(key->bytes(), message, transaction.signatures[index])) {
    throw WalletError::blocked(selfCheckText);
  }
  return transaction;
}

}  // namespace SolanaDapp

}  // namespace brisel::wallet
