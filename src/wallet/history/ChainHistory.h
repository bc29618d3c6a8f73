#pragma once

// The readers of a wallet's on-chain history: Solana's JSON-RPC (with a disk cache of finalized
// records), an Etherscan-style account API, a Blockscout instance, the VESK chain explorer and
// Hyperliquid's ledger. Each turns its answers into history records; the app words and merges them.
// Answers are read through the market door's size and depth caps. Every host is an endpoint given at
// construction; no history request reads or writes an HTTP cache, so a keyed URL is never kept on
// disk, and no error names a URL. Requests in flight to one host are capped, so one wallet's six
// networks at once don't trip a free key's rate limit. Usable from any number of threads at once;
// calls block and honour their stop token.

#include "platform/Date.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "wallet/Chain.h"
#include "wallet/JSON.h"
#include "wallet/history/HistoryRecord.h"
#include "wallet/market/MarketDiskCache.h"
#include "wallet/market/MarketHTTP.h"
#include "wallet/rpc/RpcTransport.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace brisel::wallet {

class ChainHistory {
 public:
  // Waits `seconds`, or less when `stop` fires; never throws.
  using Wait = std::function<void(double seconds, std::stop_token stop)>;

  struct Endpoints {
    std::string solanaRPC = Chain::solana().rpc;
    std::string etherscan = "https://api.etherscan.io/v2/api";  // the v2 API's base, path included
    std::string veskExplorer = "https://api.explorer.vesk.org";
    std::string hyperliquidInfo = "https://api.hyperliquid.xyz";  // POST <base>/info
    std::string hyperliquidExplorer = "https://app.hyperliquid.xyz";
    // Ethereum's Blockscout instance, read when there is no Etherscan-style key: a host (reached over
    // https) or an origin.
    std::string blockscout = "eth.blockscout.com";

    // The settings' own hosts ("brisel.history.<name>": solanaRPC, etherscan, veskExplorer,
    // hyperliquidInfo, hyperliquidExplorer, blockscout), each of the defaults above where it is not set;
    // Solana's own endpoint setting stands before its history one.
    static Endpoints fromSettings(const platform::UserDefaults& settings);
  };

  struct Options {
    std::shared_ptr<platform::HttpSession> session = std::make_shared<platform::HttpSession>();
    // Carries the Solana JSON-RPC calls.
    std::shared_ptr<RpcTransport> rpc = {};
    // Where the Solana records are kept; none keeps nothing.
    std::optional<MarketDiskCache> cache{};
    Endpoints endpoints{};
    // Requests that may be in flight to one host at once.
    std::size_t perHost = 3;
    // Ledger answers Hyperliquid gives at most per request; a full one is paged forward from its
    // last time, up to `ledgerPages` requests in all.
    std::size_t ledgerPageSize = 2000;
    std::size_t ledgerPages = 10;
    Wait wait = {};  // none: a real wait on the monotonic clock
    std::function<platform::Date()> now = platform::Date::now;
  };

  static constexpr std::size_t solanaSignatures = 15;
  static constexpr double solanaCacheAge = 2592000;  // 30 days
  static constexpr std::size_t etherscanRows = 20;
  static constexpr std::size_t blockscoutRows = 25;
  static constexpr std::size_t veskRows = 15;
  static constexpr std::size_t hyperliquidRows = 30;

  explicit ChainHistory(Options options);

  const Endpoints& endpoints() const { return options_.endpoints; }

  // Each source. Calls block and honour `stop`. They throw PartialHistory with the records read when
  // part of the history could not be read, and any other exception (the request's own, or
  // MarketError) when none is kept. `owner` names the Solana cache entry (the wallet's id).
  std::vector<HistoryRecord> solana(const std::string& address, const std::string& owner,
                                    std::stop_token stop = {}) const;
  std::vector<HistoryRecord> etherscan(const Chain& chain, const std::string& address, const std::string& key,
                                       std::stop_token stop = {}) const;
  std::vector<HistoryRecord> blockscout(const Chain& chain, const std::string& host,
                                        const std::string& address, std::stop_token stop = {}) const;
  std::vector<HistoryRecord> vesk(const std::string& account, std::stop_token stop = {}) const;
  std::vector<HistoryRecord> hyperliquid(const std::string& address, std::stop_token stop = {}) const;

  // The record of one "jsonParsed" Solana transaction for the wallet `me`, or none when it can't be
  // read or doesn't involve `me`.
  static std::optional<HistoryRecord> solanaRecord(const JSON& tx, const std::string& sig,
                                                   platform::Date when, bool failed, const std::string& me,
                                                   const Chain& chain);
  // The records of the two Etherscan-style answers ("tokentx", then "txlist").
  static std::vector<HistoryRecord> etherscanRecords(const std::vector<JSON>& tokens,
                                                     const std::vector<JSON>& transactions,
                                                     const Chain& chain, const std::string& address);
  // The records of Blockscout's two "items" lists (none: that half was not read).
  static std::vector<HistoryRecord> blockscoutRecords(const std::vector<JSON>* tokens,
                                                      const std::vector<JSON>* transactions,
                                                      const Chain& chain, const std::string& address,
                                                      platform::Date now);
  static std::optional<HistoryRecord> veskRecord(const JSON& txn, const std::string& account);
  static std::optional<HistoryRecord> hyperliquidRecord(const JSON& entry, const std::string& address,
                                                        const std::string& explorer);
  // The explorer page of `tx` on `chain`: an id of the chain's own shape as it is, any other text
  // percent-encoded as one path segment.
  static std::optional<std::string> link(const Chain& chain, const std::string& tx);
  // An ISO 8601 date-time with or without fractional seconds, with its zone offset.
  static std::optional<platform::Date> isoDate(std::string_view text);

 private:
  class Gate;
  class GatedTransport;
  // The answer body of one request, with a place of the host's gate held for its time.
  std::string body(std::string_view url, const std::optional<std::string>& json, std::stop_token stop) const;
  void pause(double seconds, std::stop_token stop) const;

  Options options_;
  std::shared_ptr<const MarketHTTP> http_;
  std::shared_ptr<Gate> gate_;
};

}  // namespace brisel::wallet
