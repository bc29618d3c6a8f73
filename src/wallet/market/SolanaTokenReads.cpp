/*
 * Reads Solana token balances over JSON-RPC and token prices over the market door. readAccounts
 * runs one request per token program in parallel and folds both answers into one map by mint.
 * prices works through its list batch by batch and keeps what succeeds, and received compares
 * repeated balance reads with an earlier one. Failures are handled differently: readAccounts
 * throws, while the other reads turn failed requests into missing results. No method changes a
 * member after construction.
 */
#include "wallet/market/SolanaTokenReads.h"

#include "platform/Log.h"
#include "wallet/WalletError.h"
#include "wallet/solana/SolanaClient.h"
#include "wallet/solana/SolanaPublicKey.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace brisel::wallet {

namespace {

const platform::Log& log() {
  static const platform::Log instance("spot-holdings");
  return instance;
}

// The steady clock's pause, cut short by the stop token.
void steadyPause(double seconds, std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any never;
  std::unique_lock guard(lock);
  // Nothing notifies this condition and its predicate stays false, so only the elapsed time or the
  // stop token ends the wait.
  never.wait_for(guard, stop, std::chrono::duration<double>(seconds), [] { return false; });
}

// Follows the keys down through nested objects and gives null at the first one that is missing, so
// callers need a single check for the whole chain.
const JSON* path(const JSON& root, std::initializer_list<std::string_view> keys) {
  const JSON* at = &root;
  for (const auto key : keys) {
    at = member(*at, key);
    if (!at) return nullptr;
  }
  return at;
}

// One or more digits after at most one "+", below 2^128.
std::optional<UInt128> amountText(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  UInt128 value = 0;
  constexpr UInt128 top = std::numeric_limits<UInt128>::max();
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tests for overflow before multiplying, as UInt128 would wrap. On a scale where top is 255, a
    // value of 25 may take the digit 5, since (255 - 5) / 10 is 25, but not 6, since (255 - 6) /
    // 10 is 24.
    if (value > (top - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The list of one program's answer: its "value" when that is an array.
const JSON::array_t* entries(const JSON& result) {
  const JSON* value = member(result, "value");
  return value && value->is_array() ? &value->get_ref<const JSON::array_t&>() : nullptr;
}

void fold(std::map<std::string, SolanaTokenAccount>& out, const JSON& entry) {
  const JSON* info = path(entry, {"account", "data", "parsed", "info"});
  if (!info || !info->is_object()) return;
  const JSON* mint = member(*info, "mint");
  if (!mint || !mint->is_string()) return;
  if (const JSON* native = member(*info, "isNative"); native && native->is_boolean() && native->get<bool>())
    return;
  const auto& mintText = mint->get_ref<const std::string&>();
  if (mintText == SolanaTokenReads::wsolMint) return;
  const JSON* amount = path(*info, {"tokenAmount", "amount"});
  if (!amount || !amount->is_string()) return;
  const auto units = amountText(amount->get_ref<const std::string&>());
  // Empty accounts leave before the state is read, so an empty frozen account does not mark its
  // mint as frozen.
  if (!units || *units == 0) return;
  const JSON* decimals = path(*info, {"tokenAmount", "decimals"});
  const auto places = decimals ? integerOf(*decimals) : std::nullopt;
  // An amount cannot be scaled without its decimals, so the account is skipped rather than given a
  // default.
  if (!places) return;
  const JSON* state = member(*info, "state");
  const bool frozen = state && state->is_string() && state->get_ref<const std::string&>() == "frozen";
  const auto found = out.find(mintText);
  if (found == out.end()) {
    out.emplace(mintText, SolanaTokenAccount{*units, *places, frozen});
    return;
  }
  auto& account = found->second;
  // Compares against the room left, because the sum itself would wrap. The throw abandons the
  // whole map in readAccounts, not just this mint.
  if (*units > std::numeric_limits<UInt128>::max() - account.amount) {
    log().warning("getTokenAccountsByOwner: the accounts of " + mintText + " add up past 128 bits");
    throw WalletError::badResponse("getTokenAccountsByOwner");
  }
  // An account of 5 units and a frozen one of 7 become 12 units with frozen set. The decimals stay
  // those of the first account.
  account.amount += *units;
  account.frozen = account.frozen || frozen;
}

}  // namespace

// rpc_ is built from options_, not from the moved-from parameter, which relies on options_ being
// declared before rpc_ in the class.
SolanaTokenReads::SolanaTokenReads(Options options)
    : options_(std::move(options)), rpc_(options_.rpc, options_.transport) {
  if (!options_.pause) options_.pause = steadyPause;
}

std::map<std::string, SolanaTokenAccount> SolanaTokenReads::readAccounts(std::string_view owner,
                                                                         std::stop_token stop) const {
  const std::string who(owner);
  const auto read = [&](std::string_view program, std::stop_token token) {
    JSON::array_t params{JSON(who), JSON::object({{"programId", std::string(program)}}),
                         JSON::object({{"encoding", "jsonParsed"}, {"commitment", "confirmed"}})};
    return rpc_.call("getTokenAccountsByOwner", params, token);
  };
  // Both reads run at once; the first to fail stops the other, which is waited for before the error
  // goes up. The caller's stop reaches both.
  std::stop_source both;
  // If the caller's stop was already requested, the callback runs right here and both reads start
  // with a stopped token.
  std::stop_callback forward(stop, [&] { both.request_stop(); });
  std::atomic<int> firstFailure{-1};
  JSON answers[2];
  // Each read writes only its own slot of answers and failures, so the arrays need no lock. They
  // are looked at only after the thread has been joined.
  std::exception_ptr failures[2];
  const auto run = [&](int index, std::string_view program) {
    try {
      answers[index] = read(program, both.get_token());
    } catch (...) {
      // Every exception has to be caught here, since one that left the thread's function would end
      // the process.
      failures[index] = std::current_exception();
      int none = -1;
      // Only the first failure finds -1 and records its index. The other read may then fail merely
      // because of the stop requested next, and that error must not hide the cause.
      firstFailure.compare_exchange_strong(none, index);
      both.request_stop();
    }
  };
  {
    // The jthread joins at the end of this block, which is what makes the reads of failures and
    // answers below free of races.
    std::jthread token2022([&] { run(1, token2022Program); });
    // The Token program's read runs on the calling thread, so only one extra thread is needed.
    run(0, SolanaPublicKey::tokenProgram().description());
  }
  if (failures[0] || failures[1]) {
    // The Token program's error, unless the other read failed first and stopped it.
    const int first = firstFailure.load();
    std::rethrow_exception(failures[0] && first != 1 ? failures[0] : failures[first]);
  }
  std::map<std::string, SolanaTokenAccount> out;
  // The Token program's answer is folded first, so its accounts decide the decimals of a mint
  // found in both. An answer without a list adds nothing.
  for (const auto& answer : answers) {
    if (const auto* list = entries(answer)) {
      for (const auto& entry : *list) fold(out, entry);
    }
  }
  return out;
}

std::string SolanaTokenReads::priceURL(const std::vector<std::string>& batch) const {
  std::string ids;
  for (const auto& mint : batch) {
    // The comma goes in before each mint but the first, so mints A and B give "ids=A,B".
    if (!ids.empty()) ids += ',';
    ids += mint;
  }
  return options_.priceBase + "/price/v3?ids=" + ids;
}

std::optional<std::map<std::string, double>> SolanaTokenReads::prices(const std::vector<std::string>& mints,
                                                                      std::stop_token stop) const {
  std::map<std::string, double> out;
  if (mints.empty()) return out;
  bool answered = false;
  for (std::size_t start = 0; start < mints.size(); start += priceBatch) {
    // A stop keeps the prices gathered so far; if no batch has answered yet, the result is none.
    if (stop.stop_requested()) break;
    // 120 mints make batches of 50, 50 and 20; min keeps the last range inside the list.
    const std::vector<std::string> batch(
        mints.begin() + static_cast<std::ptrdiff_t>(start),
        mints.begin() + static_cast<std::ptrdiff_t>(std::min(start + priceBatch, mints.size())));
    JSON answer;
    try {
      answer = options_.http->decode(options_.http->data(priceURL(batch), std::nullopt, true, stop));
    } catch (const std::exception&) {
      continue;
    }
    if (!answer.is_object()) continue;
    // Set even for an empty object, so that "no prices known" gives an empty map and "no answer at
    // all" gives none.
    answered = true;
    for (const auto& [mint, entry] : answer.items()) {
      const JSON* price = member(entry, "usdPrice");
      if (!price || !price->is_number()) continue;
      const double value = price->get<double>();
      // Zero and negative prices are left out, so a mint present in the map has a price above
      // zero.
      if (value > 0) out[mint] = value;
    }
  }
  if (!answered) return std::nullopt;
  return out;
}

std::optional<UInt128> SolanaTokenReads::balance(std::string_view owner, std::string_view mint,
                                                 std::stop_token stop) const {
  const auto ownerKey = SolanaPublicKey::parse(owner);
  const auto mintKey = SolanaPublicKey::parse(mint);
  // Both texts must parse as keys before the client is built.
  if (!ownerKey || !mintKey) return std::nullopt;
  try {
    return SolanaClient(rpc_).tokenBalance(*ownerKey, *mintKey, stop);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<UInt128> SolanaTokenReads::received(std::string_view owner, std::string_view mint,
                                                  std::optional<UInt128> before, std::stop_token stop) const {
  if (!before) return std::nullopt;
  for (int read = 1; read <= arrivalReads; ++read) {
    const auto now = balance(owner, mint, stop);
    // The strict comparison also protects the unsigned subtraction: 100 before and 130 now gives
    // 30, while a balance that fell is treated like no arrival yet. A failed read uses up one of
    // the attempts.
    if (now && *now > *before) return *now - *before;
    // No pause follows the last read, so three reads wait at most twice, 3 seconds in all besides
    // the requests.
    if (read < arrivalReads) options_.pause(arrivalPause, stop);
  }
  return std::nullopt;
}

}  // namespace brisel::wallet
