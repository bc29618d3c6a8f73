/*
 * Reads what a Solana node says a transaction would do and turns it into the wallet's gains and
 * losses; it also signs, sends and fetches account data. A transaction goes to the node through
 * simulate, whose answer read turns into a SolanaSimResult; changes then nets that into one line
 * per asset, which text formats. Answers are taken as untrusted input: a damaged list is dropped
 * whole, and flags on the result tell the caller. The byte readers here also serve the Relay step
 * check and the compute budget code. Signing and sending are separate calls, so the caller decides
 * their order.
 */
#include "wallet/defi/SolanaSimResult.h"

#include "platform/Base64.h"
#include "platform/crypto/Ed25519.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"

#include "core/text/Graphemes.h"
#include "wallet/Token.h"

#include <algorithm>
#include <cmath>

namespace brisel::wallet {

namespace {

// 2 to the power 64, which a double holds exactly. The test against it must be strictly less,
// because casting a double of this size or more to 64 bits is undefined.
constexpr double kTwoTo64 = 18446744073709551616.0;

// A number as lamports or units: the fraction dropped. None for a value that is no number; a
// number that is negative, not finite or past 64 bits sets `outOfRange`.
std::optional<std::uint64_t> count(const JSON& value, bool& outOfRange) {
  if (!value.is_number()) return std::nullopt;
  // Asked before is_number_integer, which is true for unsigned numbers as well. Read as signed, a
  // count of 2^63 or more would turn negative and be reported as out of range.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= 0) return static_cast<std::uint64_t>(v);
  } else {
    // 1.9 gives 1. The range is tested before the cast, since casting an infinite or too large
    // double is undefined.
    const double v = std::trunc(value.get<double>());
    if (std::isfinite(v) && v >= 0 && v < kTwoTo64) return static_cast<std::uint64_t>(v);
  }
  outOfRange = true;
  return std::nullopt;
}

// A list of lamport counts; none when missing, malformed, too long or holding anything else than a
// number in range.
std::optional<std::vector<std::uint64_t>> balances(const JSON& value, std::string_view key,
                                                   bool& outOfRange) {
  // A missing key gives an empty list, while a list that can't be read gives nullopt.
  const JSON* list = member(value, key);
  std::vector<std::uint64_t> out;
  if (!list) return out;
  if (!list->is_array() || list->size() > SolanaSimResult::maxEntries) return std::nullopt;
  for (const auto& entry : *list) {
    const auto amount = count(entry, outOfRange);
    // One bad entry drops the whole list: an amount belongs to the account at the same position,
    // so leaving one out would shift all later amounts to the wrong accounts.
    if (!amount) return std::nullopt;
    out.push_back(*amount);
  }
  return out;
}

// A list of token balances; none when missing, malformed or too long.
std::optional<std::vector<SolanaSimResult::TokenBalance>> tokenBalances(const JSON& value,
                                                                        std::string_view key) {
  const JSON* list = member(value, key);
  std::vector<SolanaSimResult::TokenBalance> out;
  // Unlike in balances, a missing list counts as unreadable here, and read reports it through
  // tokenListsUnreadable.
  if (!list || !list->is_array() || list->size() > SolanaSimResult::maxEntries) return std::nullopt;
  for (const auto& entry : *list) {
    const JSON* ui = member(entry, "uiTokenAmount");
    const JSON* amount = ui ? member(*ui, "amount") : nullptr;
    const JSON* mint = member(entry, "mint");
    const auto index =
        member(entry, "accountIndex") ? integerOf(*member(entry, "accountIndex")) : std::nullopt;
    const auto decimals = ui && member(*ui, "decimals") ? integerOf(*member(*ui, "decimals")) : std::nullopt;
    // An entry that cannot be read in full makes the list unusable: a partial list would hide a loss.
    if (!index || !mint || !mint->is_string() || !amount || !amount->is_string() || !decimals)
      return std::nullopt;
    const auto units = SolanaClient::tokenAmount(amount->get<std::string>());
    const std::string& digits = amount->get_ref<const std::string&>();
    // The sign is tested on the text as well as the parse, so no amount written with a minus gets
    // into the totals.
    if (!units || digits.starts_with("-")) return std::nullopt;
    SolanaSimResult::TokenBalance balance;
    // Clamped before narrowing, so a huge 64-bit index can't wrap into a small one that looks
    // real.
    balance.accountIndex = static_cast<int>(std::clamp<std::int64_t>(*index, -1, 1 << 20));
    balance.mint = mint->get<std::string>();
    // Owner and program are optional. An entry without a readable owner still counts as read, but
    // changes matches on the owner and passes over it.
    if (const JSON* owner = member(entry, "owner"); owner && owner->is_string()) {
      balance.owner = owner->get<std::string>();
    }
    if (const JSON* program = member(entry, "programId"); program && program->is_string()) {
      balance.programId = program->get<std::string>();
    }
    balance.amount = *units;
    balance.decimals = static_cast<int>(std::clamp<std::int64_t>(*decimals, 0, 255));
    out.push_back(std::move(balance));
  }
  return out;
}

// Signed overflow is undefined in C++, so the builtin detects it. Amounts that add up past 128
// bits are treated as a bad answer instead of giving a wrong balance change.
Int128 checkedSum(Int128 a, Int128 b) {
  Int128 out = 0;
  if (__builtin_add_overflow(a, b, &out)) throw WalletError::badResponse("simulate");
  return out;
}

}  // namespace

// A value that is no object, or an empty one, gives the default result. The outOfRange flag is
// shared by all counts below and is never cleared, so one bad number anywhere leaves it set.
SolanaSimResult SolanaSimResult::read(const JSON& value) {
  SolanaSimResult out;
  if (!value.is_object() || value.empty()) return out;
  if (const JSON* err = member(value, "err"); err && !err->is_null()) {
    // An error object is kept as its JSON text; a null err means the run had no error.
    out.error = err->is_string() ? err->get<std::string>() : writeJSON(*err);
  }
  auto pre = balances(value, "preBalances", out.outOfRange);
  auto post = balances(value, "postBalances", out.outOfRange);
  // Both sides or neither: a before list without its after list would read as the loss of
  // everything.
  if (pre && post) {
    out.preBalances = std::move(*pre);
    out.postBalances = std::move(*post);
  }
  auto preToken = tokenBalances(value, "preTokenBalances");
  auto postToken = tokenBalances(value, "postTokenBalances");
  if (preToken && postToken) {
    out.preTokenBalances = std::move(*preToken);
    out.postTokenBalances = std::move(*postToken);
  } else {
    // The token lists stay empty in this case, which looks the same as no token change. This flag
    // is what tells the two apart.
    out.tokenListsUnreadable = true;
  }
  if (const JSON* logs = member(value, "logs"); logs && logs->is_array()) {
    for (const auto& line : *logs) {
      // Lines past the first 1000 and entries that aren't text are skipped, which bounds the
      // memory a node's answer can take.
      if (line.is_string() && out.logs.size() < 1000) out.logs.push_back(line.get<std::string>());
    }
  }
  if (const JSON* units = member(value, "unitsConsumed"))
    out.unitsConsumed = count(*units, out.outOfRange).value_or(0);
  // Stays without a value when the fee is missing or can't be read, whereas unitsConsumed falls
  // back to 0.
  if (const JSON* fee = member(value, "fee")) out.fee = count(*fee, out.outOfRange);
  return out;
}

std::string SolanaBalanceChange::text() const {
  const bool gain = delta >= 0;
  // Negating the lowest Int128 would overflow, so 1 is added before the negation and again after
  // it: -5 becomes -4, then 4, then 5.
  const UInt128 magnitude = gain ? static_cast<UInt128>(delta) : static_cast<UInt128>(-(delta + 1)) + 1;
  return std::string(gain ? "+" : "\u2212") + Units::format(magnitude, decimals, 6) + " " + symbol;
}

namespace SolanaDecoder {

// Counts whole graphemes, so no character is cut in half. Twelve or fewer stay as they are; the
// wSOL mint becomes So11…1112.
std::string shortened(std::string_view text) {
  if (core::graphemeCount(text) < 13) return std::string(text);
  return core::graphemePrefix(text, 4) + "\u2026" + core::graphemeSuffix(text, 4);
}

// The mint address alone decides the name. The second field is true for wSOL and for tokens in the
// table of the chain's network; any other mint shows its shortened address with false.
Symbol symbol(std::string_view mint, const Chain& chain) {
  if (mint == "So11111111111111111111111111111111111111112") return {"wSOL", true};
  const std::string& table = chain.isTestnet ? Chain::solanaDevnet().id : Chain::solana().id;
  for (const auto& token : TokenTable::all()) {
    if (token.chainID == table && token.address == mint) return {token.symbol, true};
  }
  return {"token " + shortened(mint), false};
}

std::optional<std::uint32_t> u32(std::span<const std::uint8_t> data, std::size_t offset) {
  // Compares what is left after offset instead of computing offset + 4, which could wrap for a
  // huge offset and pass.
  if (offset > data.size() || data.size() - offset < 4) return std::nullopt;
  std::uint32_t value = 0;
  // Little-endian: it starts at the highest byte, so 02 00 00 00 gives 2.
  for (int i = 3; i >= 0; --i) value = value << 8 | data[offset + static_cast<std::size_t>(i)];
  return value;
}

// Same order and bounds test as u32 with eight bytes: 40 42 0f followed by five zero bytes gives
// 1,000,000.
std::optional<std::uint64_t> u64(std::span<const std::uint8_t> data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 8) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | data[offset + static_cast<std::size_t>(i)];
  return value;
}

// SOL comes first, then tokens in order of their mint. The keys must be in the order of the
// simulated balances, because the wallet's SOL is found by position; tokens are found by owner.
// Unreadable token lists arrive here empty, so the caller has to look at tokenListsUnreadable
// itself.
std::vector<SolanaBalanceChange> changes(const SolanaSimResult& simulation,
                                         const std::vector<SolanaPublicKey>& keys,
                                         const SolanaPublicKey& wallet, const Chain& chain) {
  std::vector<SolanaBalanceChange> out;
  const auto at = std::find(keys.begin(), keys.end(), wallet);
  const auto& pre = simulation.preBalances;
  const auto& post = simulation.postBalances;
  if (at != keys.end() && simulation.hasBalances()) {
    const auto index = static_cast<std::size_t>(at - keys.begin());
    if (index < pre.size()) {
      // Widened before subtracting, since a loss would wrap in unsigned 64 bits: 1,000 before and
      // 400 after gives -600.
      const Int128 delta = static_cast<Int128>(post[index]) - static_cast<Int128>(pre[index]);
      if (delta != 0) out.push_back({"SOL", std::nullopt, 9, delta});
    }
  }
  const std::string owner = wallet.description();
  struct Total {
    Int128 delta = 0;
    int decimals = 0;
    bool fromAfter = false;
  };
  std::map<std::string, Total> totals;
  constexpr UInt128 kMaxSigned = static_cast<UInt128>(~static_cast<UInt128>(0) >> 1);
  const auto amountOf = [&](const SolanaSimResult::TokenBalance& balance) {
    // A larger amount would turn negative in the cast and show a gain as a loss.
    if (balance.amount > kMaxSigned) throw WalletError::badResponse("simulate");
    return static_cast<Int128>(balance.amount);
  };
  for (const auto& balance : simulation.preTokenBalances) {
    if (balance.owner != owner) continue;
    auto [entry, added] = totals.try_emplace(balance.mint);
    if (added) entry->second.decimals = balance.decimals;
    // Amounts before are subtracted and amounts after are added, per mint over all of the wallet's
    // accounts. With 250 and 50 before and 100 and 50 after, the total is -300 + 150 = -150. An
    // account present on one side only counts in full.
    entry->second.delta = checkedSum(entry->second.delta, -amountOf(balance));
  }
  for (const auto& balance : simulation.postTokenBalances) {
    if (balance.owner != owner) continue;
    auto& entry = totals[balance.mint];
    entry.decimals = balance.decimals;
    entry.fromAfter = true;
    entry.delta = checkedSum(entry.delta, amountOf(balance));
  }
  for (const auto& [mint, total] : totals) {
    // Moving a token between two of the wallet's own accounts nets to 0 and gives no line.
    if (total.delta == 0) continue;
    out.push_back({symbol(mint, chain).text, mint, total.decimals, total.delta});
  }
  return out;
}

}  // namespace SolanaDecoder

namespace SolanaDapp {

SolanaSimResult simulate(const SolanaClient& client, const SolanaWireTransaction& transaction,
                         std::stop_token stop) {
  JSON config = JSON::object();
  config["encoding"] = "base64";
  // Lets the transaction be simulated before it is signed. Its own blockhash is kept, so one that
  // has expired shows up as an error of the simulation.
  config["sigVerify"] = false;
  config["replaceRecentBlockhash"] = false;
  config["commitment"] = "confirmed";
  const JSON result =
      client.rpc().call("simulateTransaction",
                        JSON::array_t{JSON(platform::base64Encode(transaction.serialized())), config}, stop);
  const JSON* value = member(result, "value");
  // A node that answers without a result object ran nothing: that is no simulation that succeeded.
  if (!value || !value->is_object()) throw WalletError::badResponse("simulate");
  return SolanaSimResult::read(*value);
}

std::string sendRaw(const SolanaClient& client, const SolanaWireTransaction& transaction, bool skipPreflight,
                    std::stop_token stop) {
  JSON config = JSON::object();
  config["encoding"] = "base64";
  config["skipPreflight"] = skipPreflight;
  config["preflightCommitment"] = "confirmed";
  config["maxRetries"] = 5;
  const JSON result = client.rpc().broadcast(
      "sendTransaction", JSON::array_t{JSON(platform::base64Encode(transaction.serialized())), config}, stop);
  // Thrown after the request went out, so this error alone doesn't prove that the transaction was
  // not sent.
  if (!result.is_string()) throw WalletError::badResponse("sendTransaction");
  return result.get<std::string>();
}

// Accounts that don't exist or whose data can't be decoded are absent from the map, and an answer
// without a list gives an empty map. The caller must treat a missing address as unknown. Of a
// repeated address the first entry stays.
std::map<std::string, platform::Bytes> accountsData(const SolanaClient& client,
                                                    const std::vector<std::string>& addresses,
                                                    std::stop_token stop) {
  std::map<std::string, platform::Bytes> out;
  if (addresses.empty()) return out;
  JSON list = JSON::array();
  for (const auto& address : addresses) list.push_back(address);
  JSON config = JSON::object();
  config["encoding"] = "base64";
  config["commitment"] = "confirmed";
  const JSON result = client.rpc().call("getMultipleAccounts", JSON::array_t{list, config}, stop);
  const JSON* value = member(result, "value");
  if (!value || !value->is_array()) return out;
  // Answers carry no address and are matched by position, up to the shorter of the two lists.
  for (std::size_t i = 0; i < addresses.size() && i < value->size(); ++i) {
    const JSON* data = member((*value)[i], "data");
    if (!data || !data->is_array() || data->empty() || !(*data)[0].is_string()) continue;
    if (auto bytes = platform::base64Decode((*data)[0].get_ref<const std::string&>())) {
      out.emplace(addresses[i], std::move(*bytes));
    }
  }
  return out;
}

// Works on its own copy of the transaction and returns it with the wallet's signature added.
// Everything that can be refused from the message alone is tested before the vault is asked for
// the key.
SolanaWireTransaction sign(KeyVault& vault, const WalletRecord& wallet, SolanaWireTransaction transaction,
                           std::string_view reason) {
  const auto key = SolanaPublicKey::parse(wallet.solanaAddress);
  if (!key) throw WalletError::vault("That wallet is gone.");
  const auto& keys = transaction.message.staticKeys();
  const auto at = std::find(keys.begin(), keys.end(), *key);
  if (at == keys.end()) throw WalletError::blocked(notInvolvedText);
  const auto index = static_cast<std::size_t>(at - keys.begin());
  // In a Solana message the required signers come first among the keys, and a key's position is
  // also its signature slot. With two signers, a wallet at position 2 takes part but can't sign.
  if (index >= static_cast<std::size_t>(transaction.message.numRequiredSignatures())) {
    throw WalletError::blocked(notSignerText);
  }
  const auto& message = transaction.message.bytes();
  const auto signature =
      vault.withKey(wallet.id, ChainKind::solana, reason, [&](std::span<const std::uint8_t> seed) {
        // The vault's key must belong to the address on the record; otherwise the signature would
        // be made with a key the message doesn't name.
        const auto own = platform::Ed25519::publicKey(seed);
        if (!own || !std::equal(own->begin(), own->end(), key->bytes().begin()))
          throw WalletError::invalidKey();
        auto made = platform::Ed25519::sign(seed, message);
        if (!made) throw WalletError::invalidKey();
        return *made;
      });
  // Makes room for the slot written below and keeps signatures that others have already put in.
  // With one signature present and two required, the wallet at position 1 gets a new slot and slot
  // 0 is untouched.
  if (transaction.signatures.size() < static_cast<std::size_t>(transaction.message.numRequiredSignatures())) {
    transaction.signatures.resize(static_cast<std::size_t>(transaction.message.numRequiredSignatures()));
  }
  std::copy(signature.begin(), signature.end(), transaction.signatures[index].begin());
  // Verifies what was stored in the slot, so a fault in signing or in copying stops the
  // transaction before it is returned.
  if (!platform::Ed25519::verify(key->bytes(), message, transaction.signatures[index])) {
    throw WalletError::blocked(selfCheckText);
  }
  return transaction;
}

}  // namespace SolanaDapp

}  // namespace brisel::wallet
