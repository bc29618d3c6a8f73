/*
 * Turns wallet questions into JSON-RPC requests and checks the answers before any number leaves
 * the class. Reads go through call(), while send() uses the RPC client's broadcast instead. The
 * small helpers member, path and text walk an answer and yield nothing for a missing or mistyped
 * node, so each method decides for itself whether a gap is an error, a none or a default. Amounts
 * that count as money pass through exactU64 or tokenAmount and checkedAdd, and simulation figures
 * through the more lenient truncatedU64. waitForConfirmation is a loop around signatureStatus.
 */
#include "wallet/solana/SolanaClient.h"

#include "platform/Base64.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"
#include "wallet/solana/Base58.h"
#include "wallet/solana/SolanaWireError.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <thread>

namespace brisel::wallet {

namespace {

using nlohmann::json;

// 2^64 is exact as a double, but 2^64 - 1 is not and would round up to it. The range checks
// therefore use >= against this bound, which keeps the later cast to 64 bits defined.
constexpr double kTwoTo64 = 18446744073709551616.0;
constexpr std::string_view kTokenAccounts = "getTokenAccountsByOwner";

const json confirmed() { return {{"commitment", "confirmed"}}; }

// The member `key` of an object, or nullptr for a missing member or a value that is no object.
const json* member(const json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// Follows object members; nullptr as soon as one is missing or a node is not an object.
const json* path(const json& value, std::initializer_list<std::string_view> keys) {
  // The returned pointer refers into `value`, so the parsed answer must outlive it.
  const json* at = &value;
  for (auto key : keys) {
    at = member(*at, key);
    if (!at) return nullptr;
  }
  return at;
}

// Accepts nullptr so that it can wrap member() or path() directly; a number is not converted to
// text.
std::optional<std::string> text(const json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// The raw amount of a parsed token account ("data", "parsed", "info", "tokenAmount", "amount").
std::optional<UInt128> parsedAmount(const json& data) {
  const auto amount = text(path(data, {"parsed", "info", "tokenAmount", "amount"}));
  return amount ? SolanaClient::tokenAmount(*amount) : std::nullopt;
}

// The entries of a token-accounts answer; the whole answer is refused when it is not the list.
const json::array_t& tokenEntries(const json& result) {
  const json* value = member(result, "value");
  if (!value || !value->is_array()) throw WalletError::badResponse(std::string(kTokenAccounts));
  // The reference points into `result`; callers keep the answer in a named variable while they
  // loop over it.
  return value->get_ref<const json::array_t&>();
}

UInt128 checkedAdd(UInt128 a, UInt128 b, std::string_view label) {
  // Compares with the room left above a, since a + b would already have wrapped around by the time
  // it could be tested.
  if (b > std::numeric_limits<UInt128>::max() - a) throw WalletError::badResponse(std::string(label));
  return a + b;
}

std::string base58(const SolanaPublicKey& key) { return key.description(); }

}  // namespace

SolanaClient::SolanaClient(std::string url, std::shared_ptr<RpcTransport> session, Sleeper sleeper)
    : SolanaClient(JSONRPCClient(std::move(url), std::move(session)), std::move(sleeper)) {}

// An empty sleeper, which is the default argument, is replaced here, so waitForConfirmation can
// call sleeper_ without a check.
SolanaClient::SolanaClient(JSONRPCClient rpc, Sleeper sleeper)
    : rpc_(std::move(rpc)), sleeper_(sleeper ? std::move(sleeper) : Sleeper(&JSONRPCClient::sleep)) {}

json SolanaClient::call(std::string_view method, const json& params, std::stop_token stop) const {
  // The chain RPC client speaks the wallet's JSON, which keeps members in order; answers are read
  // here as nlohmann::json. Both keep 64-bit integers exact, so the conversion loses nothing.
  const JSON wireParams(params);
  return json(rpc_.call(method, wireParams.get_ref<const JSON::array_t&>(), stop));
}

std::optional<std::uint64_t> SolanaClient::exactU64(const json& value) {
  // Must come before the signed case: nlohmann's is_number_integer is also true for unsigned
  // numbers, and reading one above 2^63 - 1 as int64 would make it negative.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
  }
  if (value.is_number_float()) {
    const double v = value.get<double>();
    // A node or proxy may write a whole number as a float: 5.0 gives 5, while 5.5, a negative or
    // 2^64 gives none.
    if (!std::isfinite(v) || v < 0 || v >= kTwoTo64 || std::trunc(v) != v) return std::nullopt;
    return static_cast<std::uint64_t>(v);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> SolanaClient::truncatedU64(const json& value) {
  if (value.is_number_float()) {
    // Truncates before the range check, so 12.9 gives 12. Integers take the exact path below and
    // lose no precision through double.
    const double v = std::trunc(value.get<double>());
    if (!std::isfinite(v) || v < 0 || v >= kTwoTo64) return std::nullopt;
    return static_cast<std::uint64_t>(v);
  }
  return exactU64(value);
}

std::optional<UInt128> SolanaClient::tokenAmount(std::string_view text) { return decimalUInt128(text); }

std::uint64_t SolanaClient::balance(const SolanaPublicKey& address, std::stop_token stop) const {
  const json result = call("getBalance", json::array({base58(address), confirmed()}), stop);
  const json* value = member(result, "value");
  const auto lamports = value ? exactU64(*value) : std::nullopt;
  // A missing or non-integral value is an error rather than 0, so a broken answer can't pass for
  // an empty account.
  if (!lamports) throw WalletError::badResponse("getBalance");
  return *lamports;
}

UInt128 SolanaClient::tokenBalance(const SolanaPublicKey& owner, const SolanaPublicKey& mint,
                                   std::stop_token stop) const {
  const json result = call(kTokenAccounts,
                           json::array({base58(owner),
                                        {{"mint", base58(mint)}},
                                        {{"encoding", "jsonParsed"}, {"commitment", "confirmed"}}}),
                           stop);
  // An owner can hold several token accounts of one mint, so all entries are added: accounts of 5
  // and 7 give 12. An empty list gives 0.
  UInt128 total = 0;
  for (const json& entry : tokenEntries(result)) {
    const json* data = path(entry, {"account", "data"});
    const auto amount = data ? parsedAmount(*data) : std::nullopt;
    if (!amount) throw WalletError::badResponse(std::string(kTokenAccounts));
    total = checkedAdd(total, *amount, kTokenAccounts);
  }
  return total;
}

// Asks for all of the owner's accounts under each token program and filters by mint here, so the
// number of requests stays at two however many mints are wanted.
std::map<SolanaPublicKey, UInt128> SolanaClient::tokenBalances(const SolanaPublicKey& owner,
                                                               const std::vector<SolanaPublicKey>& mints,
                                                               std::stop_token stop) const {
  const auto accounts = [&](std::string_view program, std::stop_token token) {
    return call(kTokenAccounts,
                json::array({base58(owner),
                             {{"programId", std::string(program)}},
                             {{"encoding", "jsonParsed"}, {"commitment", "confirmed"}}}),
                token);
  };
  // The second request runs beside the first. When the first fails, the second is stopped and
  // awaited before the error goes up; the caller's stop reaches both.
  std::stop_source second;
  // Links the caller's token to the second request. The source stays separate because the first
  // request's failure must also be able to stop the second, which a caller's token can't do.
  std::stop_callback forward(stop, [&] { second.request_stop(); });
  // Declared before the thread that writes to them, so they outlive it. They are read only after
  // join(), which makes a lock unnecessary.
  json other;
  std::exception_ptr otherFailure;
  std::jthread token2022([&] {
    try {
      other = accounts(kToken2022Program, second.get_token());
    } catch (...) {
      otherFailure = std::current_exception();
    }
  });
  json spl;
  try {
    spl = accounts(base58(SolanaPublicKey::tokenProgram()), stop);
  } catch (...) {
    // The stop has to be requested on `second`: the jthread's own stop token is not used by the
    // lambda, so joining alone would wait for the full request.
    second.request_stop();
    token2022.join();
    throw;
  }
  token2022.join();
  // Reached only when the first request succeeded; if both fail, the first one's error is the one
  // reported.
  if (otherFailure) std::rethrow_exception(otherFailure);

  std::set<std::string> wanted;
  for (const auto& mint : mints) wanted.insert(base58(mint));
  std::map<std::string, UInt128> sums;
  for (const json* answer : std::initializer_list<const json*>{&spl, &other}) {
    for (const json& entry : tokenEntries(*answer)) {
      const json* data = path(entry, {"account", "data"});
      const auto mint = data ? text(path(*data, {"parsed", "info", "mint"})) : std::nullopt;
      if (!mint) throw WalletError::badResponse(std::string(kTokenAccounts));
      // Comes before the amount is read, so an unreadable amount of a mint nobody asked for does
      // not fail the call. An unreadable mint does, because it might be a wanted one.
      if (!wanted.contains(*mint)) continue;
      const auto amount = parsedAmount(*data);
      if (!amount) throw WalletError::badResponse(std::string(kTokenAccounts));
      // sums[*mint] starts at 0 and collects accounts from both answers.
      sums[*mint] = checkedAdd(sums[*mint], *amount, kTokenAccounts);
    }
  }
  std::map<SolanaPublicKey, UInt128> out;
  // Goes through the request and not the sums, so mints without accounts also get an entry. A mint
  // listed twice simply writes the same total again.
  for (const auto& mint : mints) {
    const auto found = sums.find(base58(mint));
    out[mint] = found == sums.end() ? 0 : found->second;
  }
  return out;
}

bool SolanaClient::accountExists(const SolanaPublicKey& address, std::stop_token stop) const {
  const json result =
      call("getAccountInfo",
           json::array({base58(address), {{"encoding", "base64"}, {"commitment", "confirmed"}}}), stop);
  const json* value = member(result, "value");
  return value && !value->is_null();
}

std::optional<UInt128> SolanaClient::tokenAccountAmount(const SolanaPublicKey& account,
                                                        std::stop_token stop) const {
  const json result = call("getTokenAccountBalance", json::array({base58(account), confirmed()}), stop);
  const json* value = member(result, "value");
  // Here an unusable value means none and not an exception, unlike in tokenBalance; errors from
  // the RPC call itself still go up.
  if (!value || !value->is_object() || value->empty()) return std::nullopt;
  const auto amount = text(member(*value, "amount"));
  // A negative zero is not an amount a token account can report.
  if (!amount || amount->empty() || amount->front() == '-') return std::nullopt;
  return tokenAmount(*amount);
}

std::uint64_t SolanaClient::rentExemptMinimum(std::uint64_t bytes, std::stop_token stop) const {
  const json result = call("getMinimumBalanceForRentExemption", json::array({bytes}), stop);
  // This answer is the bare number, with no "value" member around it.
  const auto lamports = exactU64(result);
  if (!lamports) throw WalletError::badResponse("rent");
  return *lamports;
}

std::uint64_t SolanaClient::blockHeight(std::stop_token stop) const {
  const auto height = exactU64(call("getBlockHeight", json::array({confirmed()}), stop));
  if (!height) throw WalletError::badResponse("getBlockHeight");
  return *height;
}

SolanaBlockhash SolanaClient::latestBlockhash(std::stop_token stop) const {
  const json result = call("getLatestBlockhash", json::array({confirmed()}), stop);
  const json* value = member(result, "value");
  if (!value || !value->is_object()) throw WalletError::badResponse("blockhash");
  const auto hashText = text(member(*value, "blockhash"));
  const auto hash = hashText ? Base58::decode(*hashText) : std::nullopt;
  // Base58 text does not fix the length of what it decodes to, so the 32 bytes SolanaBlockhash
  // promises are checked here.
  if (!hash || hash->size() != 32) throw WalletError::badResponse("blockhash");
  const json* height = member(*value, "lastValidBlockHeight");
  const auto lastValid = height ? exactU64(*height) : std::nullopt;
  if (!lastValid) throw WalletError::badResponse("lastValidBlockHeight");
  return {*hash, *lastValid};
}

// Only positive fees enter the median, as the many zero entries of quiet slots would pull it down.
// With fees 0, 100, 2000, 3000 and 9000, four remain and index 4 / 2 = 2 picks 3000. Without a
// usable fee, or with an answer that is no list, the minimum applies.
std::uint64_t SolanaClient::priorityFee(const std::vector<SolanaPublicKey>& accounts,
                                        std::stop_token stop) const {
  json addresses = json::array();
  for (const auto& account : accounts) addresses.push_back(base58(account));
  const json result = call("getRecentPrioritizationFees", json::array({addresses}), stop);
  std::vector<double> fees;
  if (result.is_array()) {
    for (const json& entry : result) {
      const json* fee = member(entry, "prioritizationFee");
      if (fee && fee->is_number() && fee->get<double>() > 0) fees.push_back(fee->get<double>());
    }
  }
  if (fees.empty()) return kMinPriorityFee;
  std::sort(fees.begin(), fees.end());
  const double median = fees[fees.size() / 2];
  // Clamped before the conversion, so an absurd fee cannot overflow it.
  if (median >= static_cast<double>(kMaxPriorityFee)) return kMaxPriorityFee;
  // Truncates the median and lifts it to the minimum: a median of 400 gives 1000.
  return std::max(kMinPriorityFee, static_cast<std::uint64_t>(median));
}

SolanaSimulation SolanaClient::simulate(const SolanaTransaction& transaction,
                                        const std::vector<SolanaPublicKey>& accounts,
                                        std::stop_token stop) const {
  // Replacing the blockhash changes the signed bytes, so existing signatures could no longer
  // match; that is why signature checking is off. An unsigned transaction can be simulated for the
  // same reason.
  json config = {{"encoding", "base64"},
                 {"sigVerify", false},
                 {"replaceRecentBlockhash", true},
                 {"commitment", "confirmed"}};
  if (!accounts.empty()) {
    json addresses = json::array();
    for (const auto& account : accounts) addresses.push_back(base58(account));
    // jsonParsed lets parsedAmount read the token accounts, just as in the balance calls.
    config["accounts"] = {{"encoding", "jsonParsed"}, {"addresses", addresses}};
  }
  const json result = call("simulateTransaction", json::array({transaction.base64(), config}), stop);
  const json* value = member(result, "value");
  if (!value) throw WalletError::badResponse("simulate");

  SolanaSimulation out;
  if (!value->is_object()) return out;
  if (const json* err = member(*value, "err"); err && !err->is_null()) out.error = err->dump();
  if (const json* list = member(*value, "accounts"); list && list->is_array()) {
    for (const json& entry : *list) {
      const json* lamports = member(entry, "lamports");
      const auto amount = lamports && lamports->is_number() ? truncatedU64(*lamports) : std::nullopt;
      if (!amount) {
        // The empty element keeps later accounts at the index of their requested address.
        out.accounts.emplace_back(std::nullopt);
        continue;
      }
      // An account whose data is not a parsed token account keeps its lamports and just has no
      // tokenAmount.
      const json* data = member(entry, "data");
      out.accounts.emplace_back(
          SolanaSimulation::Account{*amount, data ? parsedAmount(*data) : std::nullopt});
    }
  }
  if (const json* units = member(*value, "unitsConsumed"); units && units->is_number()) {
    out.unitsConsumed = truncatedU64(*units).value_or(0);
  }
  if (const json* logs = member(*value, "logs"); logs && logs->is_array()) {
    for (const json& line : *logs) {
      if (line.is_string()) out.logs.push_back(line.get<std::string>());
    }
  }
  return out;
}

std::uint64_t SolanaClient::fee(const SolanaMessage& message, std::stop_token stop) const {
  // Sends the message alone, without signatures. A null value, as for a blockhash the node no
  // longer knows, ends in badResponse.
  const json result = call("getFeeForMessage",
                           json::array({platform::base64Encode(message.serialized()), confirmed()}), stop);
  const json* value = member(result, "value");
  const auto lamports = value ? exactU64(*value) : std::nullopt;
  if (!lamports) throw WalletError::badResponse("fee");
  return *lamports;
}

std::string SolanaClient::send(const SolanaTransaction& transaction, std::stop_token stop) const {
  // maxRetries concerns the node's own forwarding to the leader. Whether the transaction landed is
  // only learned from signatureStatus or waitForConfirmation.
  const JSON params(json::array(
      {transaction.base64(), {{"encoding", "base64"}, {"preflightCommitment", "confirmed"}, {"maxRetries", 5}}}));
  const json result(rpc_.broadcast("sendTransaction", params.get_ref<const JSON::array_t&>(), stop));
  if (!result.is_string()) throw WalletError::badResponse("sendTransaction");
  return result.get<std::string>();
}

std::optional<SolanaConfirmation> SolanaClient::signatureStatus(const std::string& signature,
                                                                std::stop_token stop,
                                                                bool searchHistory) const {
  const json result =
      call("getSignatureStatuses",
           json::array({json::array({signature}), {{"searchTransactionHistory", searchHistory}}}), stop);
  const json* list = member(result, "value");
  // One signature was asked for, so only the first element counts. For an unknown signature it is
  // null, and member() then finds no status.
  const json* entry = list && list->is_array() && !list->empty() ? &(*list)[0] : nullptr;
  const auto status = entry ? text(member(*entry, "confirmationStatus")) : std::nullopt;
  // "processed" also gives none, as such a slot can still be dropped, so a waiting caller keeps
  // polling.
  if (!status || (*status != "confirmed" && *status != "finalized")) return std::nullopt;
  const json* slotValue = member(*entry, "slot");
  const std::uint64_t slot = slotValue && slotValue->is_number() ? truncatedU64(*slotValue).value_or(0) : 0;
  const json* err = member(*entry, "err");
  // A confirmed transaction can still have failed. It is returned as an outcome and not thrown,
  // which ends the polling.
  if (err && !err->is_null()) return SolanaConfirmation{false, slot, "failed on chain"};
  return SolanaConfirmation{true, slot, std::nullopt};
}

SolanaConfirmation SolanaClient::waitForConfirmation(const std::string& signature,
                                                     std::chrono::duration<double> timeout,
                                                     std::stop_token stop) const {
  // The steady clock keeps the timeout independent of changes to the system time. The cast is
  // needed because `timeout` counts in double.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
  for (;;) {
    // Checked before each poll, so a timeout of zero or less throws without asking the node. A
    // running poll or sleep is not cut short by the deadline.
    if (std::chrono::steady_clock::now() >= deadline) throw WalletError::timeout();
    if (stop.stop_requested()) throw WalletError::cancelled();
    try {
      if (auto confirmation = signatureStatus(signature, stop)) return *confirmation;
    } catch (const WalletError& e) {
      // Cancellation is the one WalletError that must get out; the others fall through to the next
      // round.
      if (e.kind() == WalletError::Kind::cancelled) throw;
    } catch (const std::exception&) {
      // Any failed poll (network, node error, an unreadable answer) is asked again next round.
    }
    // Catches a stop that fired during the poll, whatever error the poll ended with, before
    // another wait begins.
    if (stop.stop_requested()) throw WalletError::cancelled();
    sleeper_(kPollSeconds, stop);
  }
}

SolanaLookupTable::Tables SolanaClient::lookupTables(const SolanaWireMessage& message,
                                                     std::stop_token stop) const {
  // Each table is requested once, in order of first appearance. The answer is matched to this list
  // by index, so the order must not change in between.
  std::vector<SolanaPublicKey> tables;
  for (const auto& lookup : message.lookups()) {
    if (std::find(tables.begin(), tables.end(), lookup.table) == tables.end()) tables.push_back(lookup.table);
  }
  SolanaLookupTable::Tables out;
  if (tables.empty()) return out;
  json addresses = json::array();
  for (const auto& table : tables) addresses.push_back(base58(table));
  const json result =
      call("getMultipleAccounts",
           json::array({addresses, {{"encoding", "base64"}, {"commitment", "confirmed"}}}), stop);
  const json* value = member(result, "value");
  if (!value || !value->is_array()) return out;
  const std::string program = base58(SolanaLookupTable::programId());
  for (std::size_t i = 0; i < tables.size() && i < value->size(); ++i) {
    const json& entry = (*value)[i];
    const json* data = member(entry, "data");
    const auto owner = text(member(entry, "owner"));
    // With base64 encoding "data" is a pair of text and encoding name, so the bytes come from
    // element 0.
    const auto encoded = data && data->is_array() && !data->empty() && (*data)[0].is_string()
                             ? platform::base64Decode((*data)[0].get<std::string>())
                             : std::nullopt;
    // A null entry has no owner and so fails here too. The owner is compared before the bytes are
    // parsed, because any program's account could hold data that merely resembles a table.
    if (owner != program || !encoded) {
      throw SolanaWireError::invalid("lookup table " + base58(tables[i]) + " not found");
    }
    out.emplace(tables[i], SolanaLookupTable::addresses(*encoded));
  }
  return out;
}

}  // namespace brisel::wallet
