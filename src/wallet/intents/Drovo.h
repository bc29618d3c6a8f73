#pragma once

// The client of Drovo, the quote service of VESK Intents: its token list, quotes, deposit submission
// and swap status. A plain value (the address, the partner token in force, the transport that carries
// requests, the token cache and the quote-signing key); copies are independent, and one may be used
// from any thread at once. It keeps no state between calls and never retries.
//
//   Drovo drovo(Drovo::defaultBase, Drovo::configuredJWT(defaults), Drovo::urlSession(session), cache);
//   IntentsQuote quote = drovo.quote(request);
//
// Every call blocks on the network (at most 25 seconds) and honours its stop token; answers larger
// than maxAnswerBytes are refused.

#include "platform/Date.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"
#include "wallet/JSON.h"
#include "wallet/intents/DrovoError.h"
#include "wallet/intents/IntentsQuote.h"
#include "wallet/intents/IntentsQuoteRequest.h"
#include "wallet/intents/IntentsSwapState.h"
#include "wallet/intents/IntentsToken.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisel::wallet {

class IntentsTokenCache;

class Drovo {
 public:
  // The answer body and its HTTP status (0 when the answer was not HTTP).
  struct Answer {
    platform::Bytes body;
    long status = 0;
  };
  // Carries one request; throws on a failure to get an answer. Must be safe to call concurrently.
  using Transport = std::function<Answer(const platform::HttpRequest&, std::stop_token)>;
  using QueryItem = std::pair<std::string, std::string>;

  // Settings: the API's base address, the explorer of VESK Intents, and the ed25519 key that signs
  // quotes ("ed25519:" and the Base58 text of 32 bytes). The addresses and the key are placeholders
  // until the service publishes its own.
  static constexpr const char* defaultBase = "https://drovo.vesk.org";
  static constexpr const char* explorerBase = "https://explorer.drovo.vesk.org";
  static constexpr const char* managerPublicKey = "ed25519:U9fB85vTsq5MtjoRZY9dnxTeEFhNkAQgwAbEkTxbBJR";
  // The keychain account (and the older settings key) of the user's partner key.
  static constexpr const char* jwtDefaultsKey = "brisel.intents.jwt";
  // The keychain account of the partner token a build of Brisel ships with, when one does. It is
  // installed into the keyring with the build rather than compiled into the program, so it is never
  // readable from the binary or the settings file. Absent in a plain build.
  static constexpr const char* builtInJWTKey = "brisel.intents.builtin-jwt";
  static constexpr std::chrono::milliseconds timeout{25'000};
  static constexpr std::size_t maxAnswerBytes = 8 * 1024 * 1024;

  // Empty `jwt` text counts as none. `cache` may be null: every token list is then fetched.
  // `signingKey` is the key quotes are checked against.
  Drovo(std::string base, std::optional<std::string> jwt, Transport transport,
        std::shared_ptr<IntentsTokenCache> cache = {}, std::string signingKey = managerPublicKey);

  const std::string& base() const { return base_; }
  // The same client with another partner token (empty text counts as none).
  Drovo withJWT(std::optional<std::string> jwt) const;
  const std::optional<std::string>& jwt() const { return jwt_; }
  bool authenticated() const { return jwt_.has_value(); }

  // The partner token in force, read afresh: DROVO_JWT when set and not empty; else the keychain item
  // of jwtDefaultsKey when not empty (a key still found in the settings moves into the keychain
  // first); else the build's own token (builtInJWTKey) when not empty; else none.
  static std::optional<std::string> configuredJWT(platform::UserDefaults& defaults);
  // The transport over the program's HTTP client.
  static Transport urlSession(std::shared_ptr<platform::HttpSession> session);

  // One exchange: `path` appended to the base as path segments, the query items in order, the body
  // (when given) as compact JSON with sorted keys. A success status gives the answer's JSON (an
  // answer that is not JSON reads as null); any other status throws DrovoError. A body that can't be
  // written throws core::InvalidJSONValue before anything is sent; transport failures pass through.
  JSON request(std::string_view path, std::string_view method, const std::vector<QueryItem>& query,
               const std::optional<JSON>& body, std::stop_token stop = {}) const;

  // The token list: from the cache while it is fresh unless `force`, else fetched (and cached when not
  // empty). An empty list throws DrovoError (200, "Drovo returned no tokens").
  std::vector<IntentsToken> tokens(bool force, std::stop_token stop = {}) const;
  // A quote, its signature checked against the signing key (a failed check is kept in the quote).
  IntentsQuote quote(const IntentsQuoteRequest& request, std::stop_token stop = {}) const;
  // The swap status of a deposit address; `memo` is sent whenever it is given, empty or not.
  IntentsSwapState status(const std::string& depositAddress, const std::optional<std::string>& memo,
                          std::stop_token stop = {}) const;
  // Tells Drovo the deposit's transaction; the answer is not read.
  void submitDeposit(const std::string& txHash, const std::string& depositAddress,
                     const std::optional<std::string>& veskSender, const std::optional<std::string>& memo,
                     std::stop_token stop = {}) const;

  // The explorer page of a deposit, or none when that makes no valid URL.
  static std::optional<std::string> explorer(std::string_view depositAddress);
  // An ISO 8601 internet date-time ("2025-06-01T12:00:00Z", with or without a fraction of a second,
  // "Z" or a "+01:00" offset); none for any other text.
  static std::optional<platform::Date> date(std::string_view text);
  // A time as such text in UTC with milliseconds ("2025-06-01T12:00:00.250Z").
  static std::string dateText(platform::Date date);

 private:
  std::string base_;
  std::optional<std::string> jwt_;
  Transport transport_;
  std::shared_ptr<IntentsTokenCache> cache_;
  std::string signingKey_;
};

}  // namespace brisel::wallet
