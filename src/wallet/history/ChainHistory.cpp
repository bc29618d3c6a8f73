/*
 * Reads a wallet's recent activity from Solana RPC, an Etherscan-style API, Blockscout, a VESK
 * explorer and Hyperliquid's ledger, and turns the answers into HistoryRecord rows. Each reader
 * fetches, checks the answer's shape and passes the entries to a record builder that does no
 * network work itself. Requests take a place at one gate that counts per host, HTTP reads through
 * body and RPC calls through GatedTransport. The Solana and Blockscout readers throw
 * PartialHistory with the rows they have when part of the data could not be read.
 */
#include "wallet/history/ChainHistory.h"

#include "platform/DecimalText.h"
#include "platform/EndpointSetting.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "wallet/market/MarketError.h"
#include "wallet/market/TokenCheck.h"
#include "wallet/rpc/HttpRpcTransport.h"
#include "wallet/rpc/JSONRPCClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>
#include <thread>
#include <utility>

namespace brisel::wallet {

using Kind = HistoryRecord::Kind;
using Event = HistoryRecord::Event;
using Status = HistoryRecord::Status;

// Holds the places of requests in flight, per host.
class ChainHistory::Gate {
 public:
  // A cap of 0 would leave every caller waiting for ever, so at least one place exists.
  explicit Gate(std::size_t cap) : cap_(std::max<std::size_t>(cap, 1)) {}

  // One request's place, given back by the destructor, so a throwing request frees it too. It
  // refers to the gate and must not outlive it.
  class Place {
   public:
    Place(Gate& gate, std::string host) : gate_(gate), host_(std::move(host)) {}
    ~Place() {
      {
        std::lock_guard guard(gate_.lock_);
        // An idle host's entry is erased, so the map holds only hosts with requests in flight or
        // being asked for.
        if (--gate_.inFlight_[host_] == 0) gate_.inFlight_.erase(host_);
      }
      // Waiters for different hosts share this one condition. Waking a single one could pick a
      // waiter whose host is still full and leave the right one asleep, so all are woken to check
      // again.
      gate_.freed_.notify_all();
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

   private:
    Gate& gate_;
    std::string host_;
  };

  std::unique_ptr<Place> enter(const std::string& host, std::stop_token stop) {
    std::unique_lock lock(lock_);
    // The wait fails only if a stop is requested while the host is still full; a free place is
    // taken even when the stop came first. The lookup creates a missing host at 0, which is below
    // any cap.
    if (!freed_.wait(lock, stop, [&] { return inFlight_[host] < cap_; })) {
      throw platform::HttpError(platform::HttpError::Kind::cancelled, "request cancelled");
    }
    ++inFlight_[host];
    return std::make_unique<Place>(*this, host);
  }

 private:
  std::size_t cap_;
  std::mutex lock_;
  std::condition_variable_any freed_;
  std::map<std::string, std::size_t> inFlight_;
};

// The JSON-RPC transport with every call holding a place of its host's gate.
class ChainHistory::GatedTransport final : public RpcTransport {
 public:
  GatedTransport(std::shared_ptr<RpcTransport> inner, std::shared_ptr<Gate> gate, std::string host)
      : inner_(std::move(inner)), gate_(std::move(gate)), host_(std::move(host)) {}
  RpcAnswer post(const RpcRequest& request, std::stop_token stop) override {
    // The place covers a single post, so whatever the client does between posts, such as waiting,
    // does not keep the host occupied.
    const auto place = gate_->enter(host_, stop);
    return inner_->post(request, stop);
  }

 private:
  std::shared_ptr<RpcTransport> inner_;
  std::shared_ptr<Gate> gate_;
  std::string host_;
};

namespace {

// The gate's name of a URL's host: its host and port.
std::string hostOf(std::string_view url) {
  // The port is part of the name, so two services on one machine are counted apart. Text that does
  // not parse as a URL serves as its own name.
  const auto parsed = platform::Url::tryParse(url);
  return parsed ? parsed->host() + ":" + std::to_string(parsed->effectivePort()) : std::string(url);
}

const std::string* text(const JSON* value) {
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}
const std::string* text(const JSON& object, std::string_view key) { return text(member(object, key)); }
// A missing value and one that isn't a string both give the fallback; an empty string that is
// present is returned as it is.
std::string textOr(const JSON& object, std::string_view key, std::string fallback = {}) {
  const auto* found = text(object, key);
  return found ? *found : std::move(fallback);
}

// An unsigned decimal integer of up to 128 bits; nothing for anything else.
std::optional<UInt128> unsignedDecimal(std::string_view digits) {
  // 2^128 - 1 has 39 digits, so longer text is refused at once, even if it only has leading zeros.
  if (digits.empty() || digits.size() > 39) return std::nullopt;
  UInt128 value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto next = value * 10 + static_cast<unsigned>(c - '0');
    // Some 39-digit numbers still exceed 128 bits. A wrapped result is smaller than value * 10, so
    // dividing it by 10 no longer gives the old value back.
    if (next / 10 != value) return std::nullopt;
    value = next;
  }
  return value;
}

// A small whole number in text ("6"); nothing for anything else.
std::optional<int> smallInteger(const std::string* digits) {
  if (!digits) return std::nullopt;
  const auto value = unsignedDecimal(*digits);
  if (!value || *value > 255) return std::nullopt;  // decimals are an unsigned byte on chain
  return static_cast<int>(*value);
}

// The shift by `decimals` is done on the integer before it becomes a double: raw 1500000 at 6
// decimals gives 1.5. Text that can't be read as a number counts as 0.
double wholeTokens(UInt128 raw, int decimals) {
  return platform::readDouble(Units::format(raw, decimals)).value_or(0);
}

// Missing, malformed and oversized values all count as 0, so the entry is still handled, as one
// that moved nothing.
UInt128 rawValue(const std::string* digits) {
  const auto value = digits ? unsignedDecimal(*digits) : std::nullopt;
  return value.value_or(0);
}

// The answer's "result" of objects, or empty for a "No transactions" notice; anything else is a
// shape error (a rate-limit or key notice carries its text in "result").
std::vector<JSON> etherscanResult(const JSON& answer) {
  if (!answer.is_object()) throw MarketError::shape();
  if (const auto* result = member(answer, "result"); result && result->is_array()) {
    // An empty array passes this test and gives no rows, which is a valid answer for an unused
    // address.
    if (std::all_of(result->begin(), result->end(), [](const JSON& e) { return e.is_object(); })) {
      return {result->begin(), result->end()};
    }
  }
  if (const auto* message = text(answer, "message"); message && message->starts_with("No transactions"))
    return {};
  throw MarketError::shape();
}

// Blockscout's "items" of objects; none when the answer isn't of that shape.
std::optional<std::vector<JSON>> blockscoutList(const JSON& answer) {
  const auto* items = member(answer, "items");
  if (!items || !items->is_array()) return std::nullopt;
  // One element of another type rejects the list as a whole, so the record builder can rely on
  // having objects.
  if (!std::all_of(items->begin(), items->end(), [](const JSON& e) { return e.is_object(); }))
    return std::nullopt;
  return std::vector<JSON>(items->begin(), items->end());
}

// Blockscout nests an address in an object. Lower case makes it comparable with the wallet's own
// lowercased address, and a null side, as in a contract creation, gives empty text.
std::string lowerHash(const JSON* value) {
  if (!value || !value->is_object()) return {};
  const auto* hash = text(*value, "hash");
  return hash ? platform::asciiLowercased(*hash) : std::string();
}

// Empty text passes, so the callers in link check the length as well.
bool allOf(std::string_view s, std::string_view alphabet) {
  return std::all_of(s.begin(), s.end(), [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}
constexpr std::string_view kBase58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
constexpr std::string_view kHex = "0123456789abcdefABCDEF";

// Gives the name before the parameter list: "transfer(address to)" gives "transfer". Empty pieces
// are skipped, so a leading parenthesis doesn't end the search, and text without any name gives an
// empty string.
std::string method(const std::string& functionName) {
  std::size_t start = 0;
  // Text that ends in "(" leaves `start` equal to the size, where find and substr are still valid;
  // the search then ends with an empty piece.
  while (start <= functionName.size()) {
    const auto end = functionName.find('(', start);
    const auto piece = functionName.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty()) return piece;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// The id is given apart from the transaction because a token row's id adds the symbol, while `tx`
// must stay the bare hash for the link and for hasTx.
HistoryRecord baseRecord(const std::string& id, Kind kind, Event event, const Chain& chain,
                         platform::Date date, const std::string& tx, Status status) {
  HistoryRecord record;
  record.id = id;
  record.kind = kind;
  record.event = event;
  record.chainID = chain.id;
  record.date = date;
  record.tx = tx;
  record.status = status;
  record.link = ChainHistory::link(chain, tx);
  return record;
}

// A plain transfer in or out, with the other side.
void transfer(HistoryRecord& record, bool incoming, double amount, const std::string& symbol,
              const std::string& from, const std::string& to) {
  // `quantity` is the size and `amount` carries the direction: sending 2 gives quantity 2 and
  // amount -2. The id, date, status and link stay as baseRecord set them.
  record.kind = incoming ? Kind::received : Kind::sent;
  record.event = Event::transfer;
  record.quantity = amount;
  record.counterparty = incoming ? from : to;
  record.amount = incoming ? amount : -amount;
  record.symbol = symbol;
}

// Compares `tx` rather than the id, since a token row's id has the symbol added and would not
// match a bare hash.
bool hasTx(const std::vector<HistoryRecord>& records, const std::string& hash) {
  return std::any_of(records.begin(), records.end(), [&](const HistoryRecord& r) { return r.tx == hash; });
}

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& s, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < s.size() && seen < count; ++seen) {
    // Steps over one lead byte and then over its continuation bytes (10xxxxxx), so a character of
    // several bytes counts once and is never cut in the middle.
    ++end;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  }
  return s.substr(0, end);
}

// The balance of the account at `index`. A missing list, or one shorter than the account keys,
// counts as 0 instead of failing the whole record.
double lamports(const JSON* list, std::size_t index) {
  if (!list || !list->is_array() || index >= list->size()) return 0;
  return MarketHTTP::num(&(*list)[index]).value_or(0);  // only numbers come as JSON numbers here
}

}  // namespace

ChainHistory::Endpoints ChainHistory::Endpoints::fromSettings(const platform::UserDefaults& settings) {
  Endpoints out;
  // Must come before the solanaRPC setting is read below, because that call hands in the value
  // held at that moment.
  out.solanaRPC = Chain::solana().rpcEndpoint(settings);
  const auto read = [&](std::string_view name, std::string& value) {
    // An empty setting counts as not set and leaves the default in place.
    if (auto set = settings.string("brisel.history." + std::string(name)); set && !set->empty()) value = *set;
  };
  // The services read are endpoints (refused unless http or https); the explorer is a link base and
  // Blockscout a host or an origin.
  const auto endpoint = [&](std::string_view name, std::string& value) {
    value = platform::endpointSetting(settings, "brisel.history." + std::string(name), value);
  };
  endpoint("solanaRPC", out.solanaRPC);
  endpoint("etherscan", out.etherscan);
  endpoint("veskExplorer", out.veskExplorer);
  endpoint("hyperliquidInfo", out.hyperliquidInfo);
  read("hyperliquidExplorer", out.hyperliquidExplorer);
  read("blockscout", out.blockscout);
  return out;
}

ChainHistory::ChainHistory(Options options)
    : options_(std::move(options)),
      http_(std::make_shared<const MarketHTTP>(
          MarketHTTP::Options{.session = options_.session, .cacheFolder = std::nullopt})),
      gate_(std::make_shared<Gate>(options_.perHost)) {
  // Without a transport from the caller, RPC calls go over the same session as the plain HTTP
  // reads.
  if (!options_.rpc) options_.rpc = std::make_shared<HttpRpcTransport>(options_.session);
}

std::string ChainHistory::body(std::string_view url, const std::optional<std::string>& json,
                               std::stop_token stop) const {
  // Held until the data has arrived or the read throws. Callers decode the text after the return,
  // so parsing doesn't take up a place.
  const auto place = gate_->enter(hostOf(url), stop);
  return http_->data(url, json, true, stop);
}

void ChainHistory::pause(double seconds, std::stop_token stop) const {
  if (options_.wait) {
    options_.wait(seconds, stop);
    return;
  }
  std::mutex lock;
  std::condition_variable_any never;
  std::unique_lock held(lock);
  // Nothing notifies this condition and the predicate is always false, so only the timeout or a
  // stop request ends the wait. Both return quietly: a caller that must not go on after a stop has
  // to check the token itself.
  never.wait_for(held, stop, std::chrono::duration<double>(seconds), [] { return false; });
}

std::optional<std::string> ChainHistory::link(const Chain& chain, const std::string& tx) {
  bool shaped = false;
  switch (chain.kind) {
    case ChainKind::evm:
      // The 66 characters are "0x" and the 64 hex digits of a 32-byte hash.
      shaped = tx.size() == 66 && tx.starts_with("0x") && allOf(std::string_view(tx).substr(2), kHex);
      break;
    case ChainKind::solana:
      shaped = tx.size() >= 64 && tx.size() <= 88 && allOf(tx, kBase58);
      break;
    case ChainKind::vesk:
      shaped = tx.size() >= 43 && tx.size() <= 44 && allOf(tx, kBase58);
      break;
  }
  // A hash of the expected shape goes into the link unchanged. Other text is percent-encoded, so
  // that reserved characters in it don't become part of the URL's structure.
  return chain.explorerTxURL(shaped ? tx : platform::percentEncoded(tx));
}

std::optional<platform::Date> ChainHistory::isoDate(std::string_view text) { return rfc3339Date(text); }

// Solana

std::optional<HistoryRecord> ChainHistory::solanaRecord(const JSON& tx, const std::string& sig,
                                                        platform::Date when, bool failed,
                                                        const std::string& me, const Chain& chain) {
  // Judges a transaction by its balances before and after, not by its instructions. One changed
  // token makes a transfer, two or more a swap, a change in SOL alone a native transfer, and no
  // change leaves a program call. An answer without `meta` or account keys gives no record.
  const auto* meta = member(tx, "meta");
  const auto* transaction = member(tx, "transaction");
  const auto* message = transaction ? member(*transaction, "message") : nullptr;
  const auto* keys = message ? member(*message, "accountKeys") : nullptr;
  if (!meta || !keys || !keys->is_array()) return std::nullopt;
  std::vector<std::string> accounts;
  accounts.reserve(keys->size());
  for (const auto& entry : *keys) {
    if (const auto* pubkey = text(entry, "pubkey")) {
      accounts.push_back(*pubkey);
    } else {
      // The parsed encoding has objects with a "pubkey", others plain strings. Anything else still
      // fills a slot, because the balance lists are matched to the accounts by index.
      accounts.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    }
  }
  const auto mine = std::find(accounts.begin(), accounts.end(), me);
  if (mine == accounts.end()) return std::nullopt;
  const auto i = static_cast<std::size_t>(mine - accounts.begin());

  const auto* pre = member(*meta, "preBalances");
  const auto* post = member(*meta, "postBalances");
  // Balances come in lamports, 1e9 to one SOL.
  double native = (lamports(post, i) - lamports(pre, i)) / 1e9;
  // The first account pays the fee, so the fee is added back to leave what was really moved: going
  // from 2 to 0.999995 SOL with a fee of 5000 lamports is -1.000005 + 0.000005, a transfer of 1
  // SOL.
  if (i == 0) native += MarketHTTP::num(member(*meta, "fee")).value_or(0) / 1e9;

  // Net change by mint. The earlier balances are subtracted and the later ones added, so 5 before
  // and 8 after give +3. A token account opened or closed by the transaction stands in one list
  // only and counts as 0 in the other, and several accounts of one mint add up.
  std::map<std::string, double> changes;
  const auto add = [&](const JSON* list, double sign) {
    if (!list || !list->is_array()) return;
    for (const auto& entry : *list) {
      const auto* owner = text(entry, "owner");
      const auto* mint = text(entry, "mint");
      // Matched by owner, because tokens sit in token accounts whose own addresses differ from the
      // wallet's.
      if (!owner || *owner != me || !mint) continue;
      const auto* ui = member(entry, "uiTokenAmount");
      double amount = 0;
      // The numeric field can be null, in which case the text form is read; with neither, the
      // balance counts as 0.
      if (const auto* number = ui ? member(*ui, "uiAmount") : nullptr; number && number->is_number()) {
        amount = number->get<double>();
      } else if (const auto* written = ui ? text(*ui, "uiAmountString") : nullptr) {
        amount = MarketHTTP::decimal(*written).value_or(0);
      }
      changes[*mint] += sign * amount;
    }
  };
  add(member(*meta, "preTokenBalances"), -1);
  add(member(*meta, "postTokenBalances"), +1);
  // Removes unchanged tokens and the residue of floating-point sums. The number of entries left
  // decides the kind of record, so a stray one would turn a transfer into a swap.
  std::erase_if(changes, [](const auto& change) { return std::fabs(change.second) <= 1e-9; });

  // A token the chain's list doesn't know is shown by the first four characters of its mint.
  const auto sym = [&](const std::string& mint) {
    for (const auto& token : chain.tokens()) {
      if (token.address == mint) return token.symbol;
    }
    return firstCharacters(mint, 4) + "…";
  };
  // Stands as it is when no balance changed; the branches below overwrite the kind and event.
  HistoryRecord record = baseRecord(sig, Kind::contract, Event::programCall, chain, when, sig,
                                    failed ? Status::failed : Status::confirmed);

  // With a single token the row tells of that token alone: `native` is not looked at, and no
  // counterparty is set.
  if (changes.size() == 1) {
    const auto& [mint, amount] = *changes.begin();
    record.kind = amount > 0 ? Kind::received : Kind::sent;
    record.event = Event::transfer;
    record.symbol = sym(mint);
    record.quantity = std::fabs(amount);
    record.amount = amount;
    return record;
  }
  if (changes.size() >= 2) {
    // The map is ordered by mint, so the moves come in that order, with SOL after them.
    for (const auto& [mint, amount] : changes) record.moves.push_back({sym(mint), amount});
    if (std::fabs(native) > 1e-9) record.moves.push_back({"SOL", native});
    record.kind = Kind::swap;
    record.event = Event::swap;
    // The first gain becomes the row's main figure: moves of -50 and +2 give an amount of 2 with
    // the second token's symbol. If nothing was gained, the amount stays unset and only the moves
    // tell what happened.
    for (const auto& move : record.moves) {
      if (move.amount > 0) {
        record.amount = move.amount;
        record.symbol = move.symbol;
        record.quantity = move.amount;
        break;
      }
    }
    return record;
  }
  if (std::fabs(native) > 1e-9) {
    std::optional<std::string> other;
    // Takes the first other account whose SOL balance changed as the other side. Program
    // addresses, such as the System Program's row of ones, are passed over, and if no account
    // qualifies the counterparty stays empty.
    for (std::size_t k = 0; k < accounts.size() && !other; ++k) {
      const auto& key = accounts[k];
      if (k == i || key == me || lamports(post, k) == lamports(pre, k)) continue;
      if (key.starts_with("1111") || key.starts_with("Token") || key.starts_with("Compute")) continue;
      other = key;
    }
    record.kind = native > 0 ? Kind::received : Kind::sent;
    record.event = Event::transfer;
    record.quantity = std::fabs(native);
    record.counterparty = other;
    record.amount = native;
    record.symbol = "SOL";
    return record;
  }
  return record;
}

std::vector<HistoryRecord> ChainHistory::solana(const std::string& address, const std::string& owner,
                                                std::stop_token stop) const {
  const Chain& chain = Chain::solana();
  JSONRPCClient client(
      options_.endpoints.solanaRPC,
      std::make_shared<GatedTransport>(options_.rpc, gate_, hostOf(options_.endpoints.solanaRPC)),
      [this](double seconds, std::stop_token inner) {
        pause(seconds, inner);
        // pause returns normally after a stop, so without this throw the client would carry on as
        // if its wait had run out.
        if (inner.stop_requested()) throw WalletError::cancelled();
      });
  const JSON listed = client.call("getSignaturesForAddress",
                                  JSON::array_t{JSON(address), JSON{{"limit", solanaSignatures}}}, stop);
  // Not a list: the endpoint said something else, and the cache must not be emptied over it.
  if (!listed.is_array()) throw MarketError::shape();

  const std::string key = "sol-history-" + owner + "-" + address;
  using Cached = std::map<std::string, HistoryRecord>;
  // With no cache, or no entry young enough, this is empty and every listed signature is read
  // again.
  const Cached cached =
      options_.cache ? options_.cache->load<Cached>(key, solanaCacheAge).value_or(Cached{}) : Cached{};
  // Collects what the next save will hold. Only signatures in the present list get in, so rows
  // that have dropped out of the list leave the cache too.
  Cached kept;
  std::vector<HistoryRecord> rows;
  struct Pending {
    std::string sig;
    platform::Date when;
    bool failed = false;
    bool final = false;
  };
  std::vector<Pending> pending;
  for (const auto& entry : listed) {
    const auto* sig = text(entry, "signature");
    if (!sig) continue;
    // A cached row is final and needs no request; it is carried over to `kept` so that the save
    // doesn't lose it.
    if (const auto hit = cached.find(*sig); hit != cached.end()) {
      rows.push_back(hit->second);
      kept.emplace(*sig, hit->second);
      continue;
    }
    const auto* blockTime = member(entry, "blockTime");
    const auto* err = member(entry, "err");
    const auto* status = text(entry, "confirmationStatus");
    // Without a numeric block time the row is dated now. A non-null `err` means the transaction
    // failed. Only a finalized one may be cached, since a merely confirmed transaction can still
    // change.
    pending.push_back({*sig,
                       blockTime && blockTime->is_number()
                           ? platform::Date::fromUnix(blockTime->get<double>())
                           : options_.now(),
                       err && !err->is_null(), status && *status == "finalized"});
  }
  const auto save = [&] {
    // Nothing is written when the rows are the ones already stored.
    if (options_.cache && kept != cached) options_.cache->save(key, kept);
  };
  if (pending.empty()) {
    save();
    return rows;
  }

  bool partial = false;
  // Details are read two at a time with a short pause between pairs, which keeps the request rate
  // low.
  for (std::size_t first = 0; first < pending.size(); first += 2) {
    if (first > 0) pause(0.15, stop);
    std::mutex lock;
    std::vector<std::pair<std::size_t, std::optional<JSON>>> read;
    {
      // The threads are joined when this vector goes out of scope, so `read` is complete before
      // the loop below uses it. `lock` and `read` are declared outside the block because they must
      // outlive the threads.
      std::vector<std::jthread> batch;
      for (std::size_t k = first; k < std::min(first + 2, pending.size()); ++k) {
        // `k` is copied, since the loop changes it while the thread runs.
        batch.emplace_back([&, k] {
          std::optional<JSON> result;
          // An exception that left the thread would end the process. A failed call leaves `result`
          // empty instead and shows up as an unread row.
          try {
            result =
                client.call("getTransaction",
                            JSON::array_t{JSON(pending[k].sig), JSON{{"encoding", "jsonParsed"},
                                                                     {"maxSupportedTransactionVersion", 1},
                                                                     {"commitment", "confirmed"}}},
                            stop);
          } catch (const std::exception&) {}
          std::lock_guard guard(lock);
          read.emplace_back(k, std::move(result));
        });
      }
    }
    // Results stand in the order they finished, and cached rows were added before them, so the
    // rows returned are not sorted by date.
    for (auto& [k, result] : read) {
      const Pending& p = pending[k];
      if (!result || result->is_null()) {
        // The signature still gets a row, without amounts. It is not put in `kept`, so the next
        // call tries it again.
        rows.push_back(baseRecord(p.sig, Kind::contract, Event::unread, chain, p.when, p.sig,
                                  p.failed ? Status::failed : Status::confirmed));
        partial = true;
        continue;
      }
      // A transaction that doesn't list the wallet among its accounts gives no row, and that
      // doesn't make the history partial.
      if (auto row = solanaRecord(*result, p.sig, p.when, p.failed, address, chain)) {
        if (p.final) kept.emplace(p.sig, *row);
        rows.push_back(std::move(*row));
      }
    }
  }
  // Saved before the possible throw, so finalized rows from a partial read need not be fetched
  // again.
  save();
  if (partial) throw PartialHistory(std::move(rows));
  return rows;
}

// Etherscan-style

std::vector<HistoryRecord> ChainHistory::etherscanRecords(const std::vector<JSON>& tokens,
                                                          const std::vector<JSON>& transactions,
                                                          const Chain& chain, const std::string& address) {
  const std::string me = platform::asciiLowercased(address);
  std::vector<HistoryRecord> rows;
  struct Common {
    std::string hash, from, to;
    platform::Date date;
    UInt128 value = 0;
  };
  // An entry without a hash or a readable time is skipped by both loops, while a bad value only
  // becomes 0. Addresses are lowercased here, so they can be compared with `me`.
  const auto common = [&](const JSON& entry) -> std::optional<Common> {
    const auto* hash = text(entry, "hash");
    const auto* stamp = text(entry, "timeStamp");
    const auto seconds = stamp ? MarketHTTP::decimal(*stamp) : std::nullopt;
    if (!hash || !seconds) return std::nullopt;
    return Common{*hash, platform::asciiLowercased(textOr(entry, "from")),
                  platform::asciiLowercased(textOr(entry, "to")), platform::Date::fromUnix(*seconds),
                  rawValue(text(entry, "value"))};
  };
  // Token transfers must come first: the second loop leaves out a call whose hash already has a
  // row, so a token sent through a contract appears once, as the transfer.
  for (const auto& entry : tokens) {
    const auto c = common(entry);
    if (!c) continue;
    const int decimals = smallInteger(text(entry, "tokenDecimal")).value_or(18);
    const std::string symbol = textOr(entry, "tokenSymbol", "token");
    // Always confirmed, because a token transfer is an event and a failed transaction emits none.
    HistoryRecord row = baseRecord(c->hash + ":" + symbol, Kind::sent, Event::transfer, chain, c->date,
                                   c->hash, Status::confirmed);
    // The receiver decides the direction, so a transfer from the wallet to itself counts as
    // received.
    transfer(row, c->to == me, wholeTokens(c->value, decimals), symbol, c->from, c->to);
    rows.push_back(std::move(row));
  }
  for (const auto& entry : transactions) {
    const auto c = common(entry);
    if (!c) continue;
    const double amount = wholeTokens(c->value, 18);
    const auto* isError = text(entry, "isError");
    const Status status = isError && *isError == "1" ? Status::failed : Status::confirmed;
    const std::string called = method(textOr(entry, "functionName"));
    HistoryRecord row = baseRecord(c->hash, Kind::contract, Event::call, chain, c->date, c->hash, status);
    // Coin moved without a named function is a plain transfer, in or out.
    if (amount > 0 && called.empty()) {
      transfer(row, c->to == me, amount, chain.nativeSymbol, c->from, c->to);
    } else {
      // A call is kept only if the wallet made it, its function has a name and no token row covers
      // it. Calls made by others, even with coin attached, give no row here.
      if (c->from != me || called.empty() || hasTx(rows, c->hash)) continue;
      row.method = called;
      row.counterparty = c->to;
      // Coin sent along with a call is shown as going out; without any, quantity and amount stay
      // unset.
      if (amount > 0) {
        row.quantity = amount;
        row.amount = -amount;
      }
      row.symbol = chain.nativeSymbol;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<HistoryRecord> ChainHistory::etherscan(const Chain& chain, const std::string& address,
                                                   const std::string& key, std::stop_token stop) const {
  // The service selects the network by its numeric id, so a chain without one has no rows here,
  // which isn't an error.
  if (!chain.chainId) return {};
  const auto fetchAction = [&](std::string_view action) {
    auto url = platform::Url::parse(options_.endpoints.etherscan);
    url.appendQueryItem("chainid", std::to_string(*chain.chainId))
        .appendQueryItem("module", "account")
        .appendQueryItem("action", action)
        .appendQueryItem("address", address)
        .appendQueryItem("page", "1")
        .appendQueryItem("offset", std::to_string(etherscanRows))
        .appendQueryItem("sort", "desc")
        .appendQueryItem("apikey", key);
    return etherscanResult(http_->decode(body(url.string(), std::nullopt, stop)));
  };
  const auto tokenList = fetchAction("tokentx");
  // Spaces out the two requests to one host. If either throws, so does the reader: there is no
  // partial result here.
  pause(0.25, stop);
  const auto txList = fetchAction("txlist");
  return etherscanRecords(tokenList, txList, chain, address);
}

// Blockscout

std::vector<HistoryRecord> ChainHistory::blockscoutRecords(const std::vector<JSON>* tokens,
                                                           const std::vector<JSON>* transactions,
                                                           const Chain& chain, const std::string& address,
                                                           platform::Date now) {
  const std::string me = platform::asciiLowercased(address);
  // A missing or unreadable time becomes `now`, so the entry keeps its row; the Etherscan builder
  // skips such an entry instead.
  const auto when = [&](const JSON* value) {
    const auto* written = text(value);
    const auto date = written ? isoDate(*written) : std::nullopt;
    return date.value_or(now);
  };
  std::vector<HistoryRecord> rows;
  // A null list is a half that could not be read; the other half is still turned into rows.
  if (tokens) {
    // The limit counts entries looked at, so skipped ones use it up too.
    for (std::size_t k = 0; k < std::min(tokens->size(), blockscoutRows); ++k) {
      const JSON& entry = (*tokens)[k];
      const auto* hash = text(entry, "transaction_hash");
      const auto* total = member(entry, "total");
      const auto* token = member(entry, "token");
      if (!hash || !total || !total->is_object() || !token || !token->is_object()) continue;
      const int decimals = smallInteger(text(*token, "decimals")).value_or(18);
      const std::string symbol = textOr(*token, "symbol", "token");
      const std::string from = lowerHash(member(entry, "from")), to = lowerHash(member(entry, "to"));
      HistoryRecord row = baseRecord(*hash + ":" + symbol, Kind::sent, Event::transfer, chain,
                                     when(member(entry, "timestamp")), *hash, Status::confirmed);
      transfer(row, to == me, wholeTokens(rawValue(text(*total, "value")), decimals), symbol, from, to);
      rows.push_back(std::move(row));
    }
  }
  if (transactions) {
    for (std::size_t k = 0; k < std::min(transactions->size(), blockscoutRows); ++k) {
      const JSON& entry = (*transactions)[k];
      const auto* hash = text(entry, "hash");
      if (!hash) continue;
      const double amount = wholeTokens(rawValue(text(entry, "value")), 18);
      const std::string from = lowerHash(member(entry, "from")), to = lowerHash(member(entry, "to"));
      // JSON null is told apart from an absent status: only the former is pending, and an absent
      // one takes the last branch along with any text but "ok".
      const auto* state = member(entry, "status");
      // A null status is a transaction not mined yet: pending, not failed.
      const Status status = state && state->is_null()             ? Status::pending
                            : text(state) && *text(state) == "ok" ? Status::confirmed
                                                                  : Status::failed;
      const std::string called = textOr(entry, "method");
      HistoryRecord row = baseRecord(*hash, Kind::contract, Event::call, chain,
                                     when(member(entry, "timestamp")), *hash, status);
      if (amount > 0 && called.empty()) {
        transfer(row, to == me, amount, "ETH", from, to);
      } else {
        // Unlike in the Etherscan builder, a call of the wallet's own without a name stays, with
        // an empty method.
        if (from != me || hasTx(rows, *hash)) continue;
        row.method = called;
        row.counterparty = to;
        if (amount > 0) {
          row.quantity = amount;
          row.amount = -amount;
        }
        row.symbol = "ETH";
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::vector<HistoryRecord> ChainHistory::blockscout(const Chain& chain, const std::string& host,
                                                    const std::string& address, std::stop_token stop) const {
  // A host alone is reached over https; a setting may name its own origin.
  const std::string origin = host.find("://") == std::string::npos ? "https://" + host : host;
  // Reads one of the two lists and turns any failure, a bad origin included, into an empty result,
  // so that the other list is still asked for.
  const auto half = [&](std::string_view what) -> std::optional<std::vector<JSON>> {
    try {
      auto url = platform::Url::parse(origin + "/api/v2/addresses");
      url.appendPathSegment(address).appendPathSegment(what);
      return blockscoutList(http_->decode(body(url.string(), std::nullopt, stop)));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  const auto tokenList = half("token-transfers");
  const auto txList = half("transactions");
  auto rows = blockscoutRecords(tokenList ? &*tokenList : nullptr, txList ? &*txList : nullptr, chain,
                                address, options_.now());
  // With both lists the rows are returned, with one they travel inside PartialHistory, and with
  // none there is nothing to show and the read fails.
  const int good = (tokenList ? 1 : 0) + (txList ? 1 : 0);
  if (good == 2) return rows;
  if (good == 1) throw PartialHistory(std::move(rows));
  throw MarketError::shape();
}

// VESK

std::optional<HistoryRecord> ChainHistory::veskRecord(const JSON& txn, const std::string& account) {
  const auto* hash = text(txn, "transaction_hash");
  if (!hash) return std::nullopt;
  // The time is in nanoseconds, as text or as a number: 1700000000000000000 becomes 1700000000
  // seconds. If it is missing, the row is dated at the Unix epoch.
  double nanoseconds = 0;
  if (const auto* stamp = member(txn, "block_timestamp")) {
    if (const auto* written = text(stamp)) {
      nanoseconds = MarketHTTP::decimal(*written).value_or(0);
    } else if (stamp->is_number()) {
      nanoseconds = stamp->get<double>();
    }
  }
  // The predecessor stands in only when the signer is missing or isn't text.
  const std::string from = textOr(txn, "signer_account_id", textOr(txn, "predecessor_account_id"));
  const std::string to = textOr(txn, "receiver_account_id");
  double deposit = 0;
  std::optional<std::string> called;
  if (const auto* actions = member(txn, "actions");
      actions && actions->is_array() &&
      std::all_of(actions->begin(), actions->end(), [](const JSON& a) { return a.is_object(); })) {
    for (const auto& action : *actions) {
      // A transaction can hold several actions: their deposits are added up, while the first one
      // with a method names the call.
      deposit += MarketHTTP::num(member(action, "deposit")).value_or(0);
      if (!called) {
        if (const auto* name = text(action, "method")) called = *name;
      }
    }
  }
  // Deposits come in units of 1e-24 VESK, so 2.5e24 is 2.5 VESK.
  deposit /= 1e24;
  const auto* outcomes = member(txn, "outcomes");
  const auto* state = outcomes ? member(*outcomes, "status") : nullptr;
  // Only an explicit false marks a failure; a missing or differently typed status counts as
  // confirmed.
  const bool failed = state && state->is_boolean() && !state->get<bool>();

  const Chain& chain = Chain::vesk();
  HistoryRecord row =
      baseRecord(*hash, Kind::contract, Event::call, chain, platform::Date::fromUnix(nanoseconds / 1e9),
                 *hash, failed ? Status::failed : Status::confirmed);
  row.symbol = "VESK";
  const bool mine = from == account;
  // The order of these branches decides mixed cases. A call from someone else that brings a
  // deposit is shown as money received, not as a call, and the wallet's own call with a deposit is
  // a call, not a transfer.
  if (to == account && !mine && deposit > 0) {
    row.kind = Kind::received;
    row.event = Event::transfer;
    row.quantity = deposit;
    if (!from.empty()) row.counterparty = from;
    row.amount = deposit;
  } else if (mine && called) {
    row.method = *called;
    row.counterparty = to;
    if (deposit > 0) {
      row.quantity = deposit;
      row.amount = -deposit;
    }
  } else if (mine && deposit > 0) {
    row.kind = Kind::sent;
    row.event = Event::transfer;
    row.quantity = deposit;
    row.counterparty = to;
    row.amount = -deposit;
  } else if (called) {
    // A method called by someone else that brought this account no deposit.
    row.event = Event::callIn;
    row.method = *called;
    row.counterparty = from;
  } else {
    // What is left has no method, and no deposit to or from this account; the other side is still
    // named.
    row.event = Event::interaction;
    row.counterparty = mine ? to : from;
  }
  return row;
}

std::vector<HistoryRecord> ChainHistory::vesk(const std::string& account, std::stop_token stop) const {
  auto url = platform::Url::parse(options_.endpoints.veskExplorer + "/v1/account");
  url.appendPathSegment(account).appendPathSegment("txns");
  url.appendQueryItem("per_page", std::to_string(veskRows)).appendQueryItem("page", "1");
  const JSON answer = http_->decode(body(url.string(), std::nullopt, stop));
  const auto* txns = member(answer, "txns");
  // One element that isn't an object rejects the whole answer, while a transaction without a hash
  // is only left out below.
  if (!txns || !txns->is_array() ||
      !std::all_of(txns->begin(), txns->end(), [](const JSON& t) { return t.is_object(); })) {
    throw MarketError::shape();
  }
  std::vector<HistoryRecord> rows;
  for (const auto& txn : *txns) {
    if (auto row = veskRecord(txn, account)) rows.push_back(std::move(*row));
  }
  return rows;
}

// Hyperliquid

std::optional<HistoryRecord> ChainHistory::hyperliquidRecord(const JSON& entry, const std::string& address,
                                                             const std::string& explorer) {
  const auto* delta = member(entry, "delta");
  const auto* type = delta ? text(*delta, "type") : nullptr;
  const auto* time = member(entry, "time");
  if (!type || !time || !time->is_number()) return std::nullopt;
  // The amount stands under "usdc" in some ledger entries and under "amount" in others; an
  // unreadable one counts as 0.
  const auto* written = text(*delta, "usdc");
  if (!written) written = text(*delta, "amount");
  const double amount = written ? MarketHTTP::decimal(*written).value_or(0) : 0;
  const std::string hash = textOr(entry, "hash");

  HistoryRecord row;
  row.chainID = "hyperliquid";
  row.symbol = "USDC";
  row.quantity = amount;
  row.status = Status::confirmed;
  // Ledger times are in milliseconds.
  row.date = platform::Date::fromUnix(time->get<double>() / 1000);
  if (!hash.empty()) row.tx = hash;
  // The link leads to the address's page, not to the transaction's. An explorer setting that isn't
  // a URL leaves the row without a link.
  if (const auto page = platform::Url::tryParse(explorer + "/explorer/address")) {
    auto url = *page;
    row.link = url.appendPathSegment(address).string();
  }
  if (*type == "deposit") {
    row.id = "hl-" + hash;
    row.kind = Kind::deposit;
    row.event = Event::exchangeDeposit;
    row.amount = amount;
  } else if (*type == "withdraw") {
    row.id = "hl-" + hash;
    row.kind = Kind::sent;
    row.event = Event::exchangeWithdrawal;
    row.amount = -amount;
  } else if (*type == "send" || *type == "internalTransfer" || *type == "accountClassTransfer") {
    // The type is part of the id, so that entries of different types under one hash keep different
    // ids.
    row.id = "hl-" + hash + *type;
    const auto* destination = text(*delta, "destination");
    if (!destination) {
      // Between the user's own balances on the exchange: nothing came in or went out.
      row.kind = Kind::contract;
      // `amount` stays unset, and only `quantity` tells how much was moved.
      row.event = Event::exchangeMove;
    } else {
      // Compared in lower case, since hex addresses may come in mixed case. An entry sent to the
      // wallet's own address counts as received.
      const bool in = platform::asciiLowercased(*destination) == platform::asciiLowercased(address);
      row.kind = in ? Kind::received : Kind::sent;
      row.event = Event::exchangeTransfer;
      row.amount = in ? amount : -amount;
    }
  } else {
    // Other ledger types give no row, and the caller passes over them.
    return std::nullopt;
  }
  return row;
}

std::vector<HistoryRecord> ChainHistory::hyperliquid(const std::string& address, std::stop_token stop) const {
  const std::string url = options_.endpoints.hyperliquidInfo + "/info";
  // The ledger comes oldest first, a page at a time: a full page is followed from its last time, so
  // the rows kept are the newest. Entries at that time come again and are told apart by their text.
  std::deque<JSON> last;
  std::optional<double> from;
  std::set<std::string> seenAtFrom;
  for (std::size_t page = 0; page < std::max<std::size_t>(options_.ledgerPages, 1); ++page) {
    JSON request = JSON::object();
    request["type"] = "userNonFundingLedgerUpdates";
    request["user"] = address;
    // Sent as an integer, because writing the double could add a decimal point or an exponent.
    request["startTime"] = from ? JSON(static_cast<std::int64_t>(*from)) : JSON(0);
    const JSON answer = http_->decode(body(url, writeJSON(request), stop));
    if (!answer.is_array() ||
        !std::all_of(answer.begin(), answer.end(), [](const JSON& e) { return e.is_object(); })) {
      // A bad first page gives an empty history; a later one ends the paging and keeps what has
      // been collected.
      if (page == 0) return {};
      break;
    }
    bool fresh = false;
    std::optional<double> newest;
    std::set<std::string> atNewest;
    for (const auto& entry : answer) {
      const auto* time = member(entry, "time");
      const double at = time && time->is_number() ? time->get<double>() : 0;
      const std::string written = entry.dump();
      // Say a page holds 3 entries and the first has times 10, 20, 20. The next request starts at
      // 20 and gets 20, 20, 30: the two known texts are skipped and only 30 is new. Starting just
      // after 20 instead could lose a third entry with that time.
      if (from && (at < *from || (at == *from && seenAtFrom.contains(written)))) continue;
      fresh = true;
      last.push_back(entry);
      // Dropping from the front leaves the newest entries and bounds the memory used, however many
      // pages are read.
      if (last.size() > hyperliquidRows) last.pop_front();
      // A later time makes the texts gathered so far useless, as the next page starts from the new
      // one.
      if (!newest || at > *newest) {
        newest = at;
        atNewest.clear();
      }
      if (at == *newest) atNewest.insert(written);
    }
    // A short page is the last one. A full page without anything new must end the loop too,
    // because the next request would be the same again.
    if (answer.size() < options_.ledgerPageSize || !fresh || !newest) break;
    // The whole page had the time it started from, so the texts known from earlier pages are still
    // needed; otherwise those entries would be taken twice.
    if (from && *newest == *from) {
      seenAtFrom.insert(atNewest.begin(), atNewest.end());
    } else {
      seenAtFrom = std::move(atNewest);
    }
    from = newest;
  }
  std::vector<HistoryRecord> rows;
  // Types without a row are dropped only after the cut to hyperliquidRows, so fewer rows than that
  // can come back even from a long ledger. They are in the ledger's order, oldest first.
  for (const auto& entry : last) {
    if (auto row = hyperliquidRecord(entry, address, options_.endpoints.hyperliquidExplorer)) {
      rows.push_back(std::move(*row));
    }
  }
  return rows;
}

}  // namespace brisel::wallet
