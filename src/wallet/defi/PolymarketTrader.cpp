/*
 * Signs a wallet's orders and posts them to the order book, signing in first when no usable
 * credentials are stored. An order passes through place, which checks its maker and fee rate, gets
 * the credentials, signs the order and sends it with HMAC headers. Wallet signatures go through
 * sign, which verifies them before use, and the sign-in and order posts share request, which turns
 * refusals into WalletError. The methods keep no state between calls except in the secret store,
 * so a sign-in saved there serves later orders.
 */
#include "wallet/defi/PolymarketTrader.h"

#include "core/json/SafeJSON.h"
#include "wallet/defi/BoundedAnswer.h"
#include "platform/Base64.h"
#include "platform/Hex.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "platform/Utf8.h"
#include "wallet/WalletError.h"
#include "wallet/keys/Secp256k1.h"

#include <algorithm>
#include <chrono>

namespace brisel::wallet {

namespace {

// A missing key and a value of another type both give none, so callers handle them alike.
std::optional<std::string> text(const JSON& object, std::string_view key) {
  const JSON* value = member(object, key);
  if (value && value->is_string()) return value->get<std::string>();
  return std::nullopt;
}

// The secret is base64url, possibly without padding; one that does not decode gives an empty key.
platform::SecretBytes hmacKey(const platform::SecretBytes& secret) {
  std::string standard(reinterpret_cast<const char*>(secret.data()), secret.size());
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (standard.size() % 4 != 0) standard += '=';
  auto decoded = platform::base64Decode(standard);
  // Wiped before the result is checked, so the copy of a secret that does not decode is cleared
  // too.
  platform::secureWipe(std::span(reinterpret_cast<std::uint8_t*>(standard.data()), standard.size()));
  if (!decoded) return platform::SecretBytes();
  platform::SecretBytes key{std::span<const std::uint8_t>(*decoded)};
  platform::secureWipe(*decoded);
  return key;
}

std::string secretText(const platform::SecretBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// The vault and the client are held by pointer and have to outlive the trader.
PolymarketTrader::PolymarketTrader(KeyVault& vault, WalletRecord wallet, const Polymarket::Client& client,
                                   platform::SecretStore credentials, Clock now)
    : vault_(&vault),
      wallet_(std::move(wallet)),
      client_(&client),
      store_(std::move(credentials)),
      now_(std::move(now)) {}

std::int64_t PolymarketTrader::systemClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Lowercasing lets the checksummed and the plain spelling of one address find the same entry.
// Changing this format would leave credentials already stored under the old name unread, and the
// wallet would sign in again.
std::string PolymarketTrader::credentialsAccount(const std::string& evmAddress) {
  return "pm.creds." + platform::asciiLowercased(evmAddress);
}

// The key is used only inside the callback given to withKey; what comes out is the signature as
// hex text.
std::string PolymarketTrader::sign(const EIP712& document, const std::string& reason) const {
  const std::string signature =
      vault_->withKey(wallet_.id, ChainKind::evm, reason,
                      [&](std::span<const std::uint8_t> key) { return document.sign(key); });
  // The signature must recover to the wallet's address before anything carries it away.
  const auto bytes = platform::hexDecode(signature, platform::HexPrefix::optional);
  const auto own = EVMAddress::parse(wallet_.evmAddress);
  bool intact = false;
  // The 65 bytes are r, s and a final v of 27 or more; recovery takes the first 64 and v - 27, so
  // 28 becomes 1. An undecodable signature or an unparsable wallet address leaves intact false and
  // is refused like a wrong signer.
  if (bytes && bytes->size() == 65 && own && (*bytes)[64] >= 27) {
    const auto digest = document.digest();
    const auto key = Secp256k1::recover(digest, std::span(*bytes).first(64), (*bytes)[64] - 27);
    intact = key && EVMAddress::fromPublicKey(*key) == *own;
  }
  if (!intact) throw WalletError::blocked(selfCheckText);
  return signature;
}

// Fragments are matched against the lowercased text, so they have to be written in lower case. The
// first match wins: a message naming both an allowance and FOK is reported as a balance problem.
// Text that matches nothing is returned unchanged.
std::string PolymarketTrader::plain(const std::string& text) {
  const std::string lower = platform::asciiLowercased(text);
  const auto has = [&](std::string_view fragment) { return lower.find(fragment) != std::string::npos; };
  if (has("not enough balance") || has("allowance"))
    return "Not enough USDC.e on Polygon (or approvals missing).";
  if (has("fok") || has("fully filled")) return "Not enough sellers at this price. Try a smaller amount.";
  if (has("geoblock") || has("restricted")) return regionText;
  return text;
}

JSON PolymarketTrader::request(const std::string& method, const std::string& path, const Headers& headers,
                               const std::optional<std::string>& body, std::stop_token stop) const {
  // The path is the program's own ("/order", "/auth/api-key"): each segment is appended encoded.
  platform::Url url = platform::Url::parse(client_->endpoints().clob);
  // For "/order" the first slash gives an empty piece, which is skipped; start becomes 1, the next
  // search finds no slash and is cut to the size 6, and "order" is appended. Start is then 7, past
  // the size, and the loop ends.
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) url.appendPathSegment(std::string_view(path).substr(start, end - start));
    start = end + 1;
  }
  platform::HttpRequest request;
  request.method = method;
  request.url = url.string();
  request.timeout = timeout;
  request.connectTimeout = timeout;
  // Signed headers and credentials go to the address named or nowhere.
  request.followRedirects = false;
  request.headers.push_back({"Content-Type", "application/json"});
  for (const auto& [name, value] : headers) request.headers.push_back({name, value});
  if (body) request.body.assign(body->begin(), body->end());
  std::string answer;
  const platform::HttpResponse response = sendBounded(
      *client_->session(), std::move(request), Polymarket::Client::maxAnswerBytes, answer,
      [&] { throw WalletError::badResponse("Polymarket " + path); }, stop);
  // A body that is not a JSON object leaves this empty, so the status alone decides the outcome
  // and callers can look up members without checking the type.
  JSON object = JSON::object();
  try {
    JSON parsed = readJSON(answer);
    if (parsed.is_object()) object = std::move(parsed);
  } catch (const std::exception&) {}
  // Tested before the error text is read, so a 403 gives the region message whatever its body
  // says.
  if (response.status == 403) throw WalletError::blocked(regionText);
  if (response.status >= 200 && response.status <= 299) return object;
  const auto error = text(object, "error");
  throw WalletError::blocked(plain(error ? *error : "Polymarket error " + std::to_string(response.status)));
}

// The MAC covers timestamp, method, path and body joined without separators, such as
// "1700000000POST/order" followed by the JSON. The same time string goes into POLY_TIMESTAMP, and
// path and body have to match what request sends, or the server computes another MAC.
PolymarketTrader::Headers PolymarketTrader::l2(const Polymarket::Credentials& credentials,
                                               const std::string& address, std::int64_t timestamp,
                                               const std::string& method, const std::string& path,
                                               const std::optional<std::string>& body) {
  const std::string time = std::to_string(timestamp);
  std::string message = time + method + path;
  if (body) message += platform::utf8::lossy(*body);
  const platform::SecretBytes key = hmacKey(credentials.secret);
  const auto mac = platform::hmacSha256(key.span(), platform::asBytes(message));
  std::string signature = platform::base64Encode(mac);
  // Back to the base64url alphabet, the reverse of the swap in hmacKey; any padding is left in
  // place.
  for (char& c : signature) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return {{"POLY_ADDRESS", address},
          {"POLY_SIGNATURE", signature},
          {"POLY_TIMESTAMP", time},
          {"POLY_API_KEY", credentials.apiKey},
          {"POLY_PASSPHRASE", secretText(credentials.passphrase)}};
}

PolymarketTrader::Headers PolymarketTrader::l2(const Polymarket::Credentials& credentials,
                                               const std::string& method, const std::string& path,
                                               const std::optional<std::string>& body) const {
  return l2(credentials, wallet_.evmAddress, now_(), method, path, body);
}

// Stored credentials are returned without a signature or a network call. Otherwise the wallet
// signs once, and that signature serves both the attempt to derive an existing key and the attempt
// to create one.
Polymarket::Credentials PolymarketTrader::credentials(std::stop_token stop) const {
  const std::string account = credentialsAccount(wallet_.evmAddress);
  {
    auto stored = store_.read(account);
    std::optional<Polymarket::Credentials> found;
    if (stored.status == platform::SecretStore::Status::success)
      found = Polymarket::Credentials::fromJSON(stored.value);
    // Comes after parsing, which reads this buffer, and before the return, so the stored text is
    // cleared on both paths. Text that does not parse falls through to a new sign-in.
    platform::secureWipe(
        std::span(reinterpret_cast<std::uint8_t*>(stored.value.data()), stored.value.size()));
    if (found) return std::move(*found);
  }

  // Read once, because the signed document and the header have to name the same second.
  const std::int64_t timestamp = now_();
  const std::string signature = sign(Polymarket::clobAuth(wallet_.evmAddress, timestamp, 0), signInReason);
  const Headers l1{{"POLY_ADDRESS", wallet_.evmAddress},
                   {"POLY_SIGNATURE", signature},
                   {"POLY_TIMESTAMP", std::to_string(timestamp)},
                   {"POLY_NONCE", "0"}};
  std::optional<JSON> answer;
  try {
    JSON derived = request("GET", "/auth/derive-api-key", l1, std::nullopt, stop);
    if (derived.contains("apiKey")) answer = std::move(derived);
  } catch (const std::exception&) {
    // Other failures mean only that no key could be derived, and the POST below follows. A
    // cancelled call has to stop here instead of going on to create a key.
    if (stop.stop_requested()) throw WalletError::cancelled();
  }
  if (!answer) answer = request("POST", "/auth/api-key", l1, std::nullopt, stop);

  const auto key = text(*answer, "apiKey");
  const JSON* secret = member(*answer, "secret");
  const JSON* passphrase = member(*answer, "passphrase");
  if (!key || !secret || !secret->is_string() || !passphrase || !passphrase->is_string()) {
    throw WalletError::badResponse(noCredentialsText);
  }
  Polymarket::Credentials out{
      *key, platform::SecretBytes(platform::asBytes(secret->get_ref<const std::string&>())),
      platform::SecretBytes(platform::asBytes(passphrase->get_ref<const std::string&>()))};
  // This has to follow the construction of out, since secret and passphrase point into the strings
  // wiped here.
  for (const char* field : {"secret", "passphrase"}) {
    auto& value = (*answer)[field].get_ref<std::string&>();
    platform::secureWipe(std::span(reinterpret_cast<std::uint8_t*>(value.data()), value.size()));
  }
  // A failed write only means the next order signs in again.
  std::string stored = out.toJSON();
  // An update that finds no entry becomes an add, which covers the first sign-in; replacing an
  // unreadable entry is done by the update itself.
  if (store_.update(account, stored) == platform::SecretStore::Status::notFound) store_.add(account, stored);
  platform::secureWipe(std::span(reinterpret_cast<std::uint8_t*>(stored.data()), stored.size()));
  return out;
}

std::string PolymarketTrader::place(const Polymarket::Order& order, const std::string& reason,
                                    std::stop_token stop) const {
  // The signature is always the wallet's: an order naming another maker would be signed for an
  // address that is not the one paying.
  const auto maker = EVMAddress::parse(order.maker);
  const auto own = EVMAddress::parse(wallet_.evmAddress);
  // Compared as parsed addresses, not as text; if either one does not parse, the order is refused.
  if (!maker || !own || !(*maker == *own)) throw WalletError::blocked(otherMakerText);

  // The rate is read again before any signature is requested, so a change since the order was
  // built ends the call without using the key.
  const int fee = client_->feeRate(order.tokenID, stop);
  if (fee != order.feeRateBps) throw WalletError::blocked(feeChangedText);

  const Polymarket::Credentials credentials = this->credentials(stop);
  const std::string signature = sign(Polymarket::orderData(order), reason);

  // Repeats the values orderData signs, in the form the API takes: the salt is a number here but
  // text in the signed document, and the side is a word here but a number there.
  JSON signedOrder = JSON::object({{"salt", order.salt},
                                   {"maker", order.maker},
                                   {"signer", order.maker},
                                   {"taker", std::string(Polymarket::zeroAddress)},
                                   {"tokenId", order.tokenID},
                                   {"makerAmount", decimalString(order.makerAmount)},
                                   {"takerAmount", decimalString(order.takerAmount)},
                                   {"expiration", "0"},
                                   {"nonce", "0"},
                                   {"feeRateBps", std::to_string(fee)},
                                   {"side", order.side == 0 ? "BUY" : "SELL"},
                                   {"signatureType", 0},
                                   {"signature", signature}});
  const JSON body =
      JSON::object({{"order", std::move(signedOrder)}, {"owner", credentials.apiKey}, {"orderType", "FOK"}});
  // Serialized once, because the MAC in the headers has to cover the very bytes that are posted.
  const std::string bytes = core::safeData(body);

  const JSON answer = request("POST", "/order", l2(credentials, "POST", "/order", bytes), bytes, stop);
  // A 2xx answer can still carry a refusal. An empty errorMsg does not count as one, and a missing
  // success member is not treated as failure; only an explicit false is.
  if (const auto error = text(answer, "errorMsg"); error && !error->empty())
    throw WalletError::blocked(plain(*error));
  if (const JSON* success = member(answer, "success");
      success && success->is_boolean() && !success->get<bool>()) {
    throw WalletError::blocked(notFilledText);
  }
  // An accepted order whose answer names no ID returns an empty string, so callers cannot rely on
  // having one.
  return text(answer, "orderID").value_or("");
}

}  // namespace brisel::wallet
