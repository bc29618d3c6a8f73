#pragma once

// One wallet trading on Polymarket's order book: it signs in (the ClobAuth document, signed behind
// the wallet password) to get the CLOB's API credentials once and keeps them in the Secret Service,
// signs each order behind its own prompt, and places it fill-or-kill with the HMAC-signed headers.
// The trader holds no state of its own beyond the wallet it trades for.

#include "platform/SecretStore.h"
#include "wallet/JSON.h"
#include "wallet/defi/Polymarket.h"
#include "wallet/defi/PolymarketOrder.h"
#include "wallet/keys/KeyVault.h"
#include "wallet/keys/WalletRecord.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace brisel::wallet {

class PolymarketTrader {
 public:
  // Seconds since 1970, cut toward zero.
  using Clock = std::function<std::int64_t()>;
  using Headers = std::map<std::string, std::string>;

  static constexpr std::chrono::seconds timeout{20};
  static constexpr const char* signInReason = "Sign in to Polymarket";

  // `credentials` is where the wallet's API credentials are kept (the connectors' service of the
  // Secret Service), one item per wallet named by credentialsAccount.
  PolymarketTrader(KeyVault& vault, WalletRecord wallet, const Polymarket::Client& client,
                   platform::SecretStore credentials, Clock now = systemClock);

  // The stored credentials, or a sign-in (one password prompt) that derives them, or creates them
  // when deriving fails, and stores them. Throws the vault's error for a cancelled prompt (nothing is
  // stored), the create request's error, and WalletError::badResponse("Polymarket didn't return API
  // credentials") for an answer without the three texts.
  Polymarket::Credentials credentials(std::stop_token stop = {}) const;

  // Places `order` fill-or-kill and returns the CLOB's order id (possibly empty). Refused before
  // anything is signed: an order whose maker is not this wallet, and a fee rate that changed since
  // the review. Signs in first when the wallet has no credentials, then signs the order behind a
  // prompt showing `reason`; a signature that does not recover to the wallet is refused
  // (selfCheckText) and nothing is sent. Refusals of the CLOB come back as WalletError::blocked with a
  // plain sentence.
  std::string place(const Polymarket::Order& order, const std::string& reason,
                    std::stop_token stop = {}) const;

  // One CLOB request: `method` to the CLOB base with `path`, JSON content type, then `headers`.
  // Gives the answer when it is a JSON object (anything else reads as an empty object). HTTP 403 is
  // WalletError::blocked("Polymarket isn't available in your country."); any other status outside
  // 2xx is WalletError::blocked with the plain sentence of the answer's "error" text, else of
  // "Polymarket error <status>". The transport's error passes through.
  JSON request(const std::string& method, const std::string& path, const Headers& headers,
               const std::optional<std::string>& body, std::stop_token stop = {}) const;

  // The HMAC-signed header set of an authenticated call at the clock's time.
  Headers l2(const Polymarket::Credentials& credentials, const std::string& method, const std::string& path,
             const std::optional<std::string>& body) const;
  // The same at a given time, for any address.
  static Headers l2(const Polymarket::Credentials& credentials, const std::string& address,
                    std::int64_t timestamp, const std::string& method, const std::string& path,
                    const std::optional<std::string>& body);

  // The sentence shown for a CLOB error text.
  static std::string plain(const std::string& text);
  // The Secret Service account of a wallet's credentials: "pm.creds." and the address in lower case.
  static std::string credentialsAccount(const std::string& evmAddress);

  static std::int64_t systemClock();

  static constexpr const char* regionText = "Polymarket isn't available in your country.";
  static constexpr const char* feeChangedText =
      "Polymarket's fee for this market isn't the one on the review. Nothing was signed. Review it again.";
  static constexpr const char* notFilledText = "Polymarket didn't fill the order. Try again.";
  static constexpr const char* otherMakerText =
      "This order is for another wallet's address, so Brisel won't sign it. Nothing was signed.";
  static constexpr const char* noCredentialsText = "Polymarket didn't return API credentials";
  static constexpr const char* selfCheckText = "The signature failed its self-check. Nothing was sent.";

 private:
  // Signs behind a prompt showing `reason` and checks that the signature recovers to the wallet.
  std::string sign(const EIP712& document, const std::string& reason) const;

  KeyVault* vault_;
  WalletRecord wallet_;
  const Polymarket::Client* client_;
  platform::SecretStore store_;
  Clock now_;
};

}  // namespace brisel::wallet
