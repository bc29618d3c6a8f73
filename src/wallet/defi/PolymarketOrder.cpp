/*
 * Prepares what a wallet signs and sends for a buy, without handling a private key. marketBuy does
 * the price arithmetic in integers and yields an Order; orderData turns it into the document to
 * sign, and approvalCalls reads the chain for allowances too small to cover it. The Order has to
 * stay unchanged between these steps, because its amounts, salt and fee rate enter the signed
 * message. Credentials convert to and from stored JSON, wiping the parsed strings that hold
 * secrets.
 */
#include "wallet/defi/PolymarketOrder.h"

#include "platform/DecimalText.h"
#include "platform/Random.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/ERC20.h"

#include <cmath>
#include <cstdint>

namespace brisel::wallet::Polymarket {

namespace {

constexpr std::int64_t kMicro = 1'000'000;
constexpr std::int64_t kPriceCap = 990'000;  // 0.99 in micro-units

// A value that is a whole number of micro-units (within a rounding error of the double it came in).
std::optional<std::int64_t> micro(double value) {
  // The upper bound keeps a result within 1e18, so marketBuy can add an ask, two ticks and the
  // rounding term (4e18 at most) without overflowing int64.
  if (!std::isfinite(value) || value < 0 || value > 1e12) return std::nullopt;
  return std::llround(value * kMicro);
}

std::string decimal(std::uint64_t value) { return std::to_string(value); }

void wipeText(std::string& text) {
  platform::secureWipe(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

std::optional<Credentials> Credentials::fromJSON(std::string_view text) {
  JSON value;
  try {
    value = readJSON(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const JSON* key = member(value, "apiKey");
  // The contains check goes first because operator[] on a mutable JSON object inserts a null under
  // a missing key.
  JSON* secret = value.is_object() && value.contains("secret") ? &value["secret"] : nullptr;
  JSON* passphrase = value.is_object() && value.contains("passphrase") ? &value["passphrase"] : nullptr;
  std::optional<Credentials> out;
  if (key && key->is_string() && secret && secret->is_string() && passphrase && passphrase->is_string()) {
    auto& s = secret->get_ref<std::string&>();
    auto& p = passphrase->get_ref<std::string&>();
    out.emplace(Credentials{key->get<std::string>(), platform::SecretBytes(platform::asBytes(s)),
                            platform::SecretBytes(platform::asBytes(p))});
  }
  // Runs whether or not a result was built: a text with a secret but no passphrase gives none, and
  // its secret is still wiped.
  for (JSON* field : {secret, passphrase}) {
    if (field && field->is_string()) wipeText(field->get_ref<std::string&>());
  }
  return out;
}

// The returned text holds both secrets in the clear, so the caller wipes it after use, as
// PolymarketTrader::credentials does.
std::string Credentials::toJSON() const {
  const auto text = [](const platform::SecretBytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  JSON value = JSON::object();
  value["apiKey"] = apiKey;
  value["secret"] = text(secret);
  value["passphrase"] = text(passphrase);
  std::string out = writeJSON(value);
  wipeText(value["secret"].get_ref<std::string&>());
  wipeText(value["passphrase"].get_ref<std::string&>());
  return out;
}

// For example, 10 USDC at an ask of 0.52 and a tick of 0.01 gives 1000 cents and a price of
// 540,000. 1000 * 1,000,000 / 540,000 is 1851 whole hundredths, so the order gives 10,000,000
// units of USDC.e for 18,510,000 units of shares.
Buy marketBuy(const std::string& maker, const std::string& tokenID, double usdc, double bestAsk, double tick,
              bool negRisk, int feeRateBps) {
  const auto amount = micro(usdc);
  const auto ask = micro(bestAsk);
  const auto step = micro(tick);
  if (!amount) throw WalletError::invalidAmount(platform::fixedDecimal(usdc, 6));
  if (!ask) throw WalletError::invalidAmount(platform::fixedDecimal(bestAsk, 6));
  // The tick is compared with its own rounding: 0.0000007 rounds to 1 unit but lies 0.3 of a unit
  // away, so it is refused. Zero has to stop here because the grid arithmetic divides by the step.
  if (!step || *step <= 0 || std::fabs(tick * kMicro - static_cast<double>(*step)) > 1e-6) {
    throw WalletError::invalidAmount(platform::fixedDecimal(tick, 6));
  }
  const std::int64_t cents = *amount / 10'000;
  // Two ticks above the best ask, up to the grid; at most the highest grid price not above 0.99.
  const std::int64_t above = *ask + 2 * *step;
  // Adding step - 1 makes the division round up: an ask of 0.525 with a tick of 0.01 gives
  // 545,000, which becomes 550,000.
  std::int64_t price = (above + *step - 1) / *step * *step;
  // A tick of 0.02 caps the price at 980,000. A tick above 0.99 makes the cap 0, which the check
  // below refuses.
  const std::int64_t cap = kPriceCap / *step * *step;
  if (price > cap) price = cap;
  if (price <= 0) throw WalletError::invalidAmount(platform::fixedDecimal(tick, 6));
  // Whole hundredths of a share: cents / 100 USDC at price / 1e6 USDC a share, times 100.
  const std::int64_t hundredths =
      static_cast<std::int64_t>(static_cast<UInt128>(cents) * kMicro / static_cast<UInt128>(price));

  Order order;
  order.salt = platform::secureRandomBelow(999'999'999) + 1;
  order.maker = maker;
  order.tokenID = tokenID;
  order.makerAmount = static_cast<UInt128>(cents) * 10'000;
  order.takerAmount = static_cast<UInt128>(hundredths) * 10'000;
  order.side = 0;
  order.negRisk = negRisk;
  order.feeRateBps = feeRateBps;
  return {order, static_cast<double>(price) / kMicro};
}

// The POLY_TIMESTAMP and POLY_NONCE headers sent with the signature have to carry the same
// timestamp and nonce as this document.
EIP712 clobAuth(const std::string& address, std::int64_t timestamp, std::uint64_t nonce) {
  EIP712 doc;
  doc.types["ClobAuth"] = {
      {"address", "address"}, {"timestamp", "string"}, {"nonce", "uint256"}, {"message", "string"}};
  doc.primaryType = "ClobAuth";
  doc.domain = JSON::object({{"name", "ClobAuthDomain"}, {"version", "1"}, {"chainId", chainId}});
  doc.message = JSON::object({{"address", address},
                              {"timestamp", std::to_string(timestamp)},
                              {"nonce", nonce},
                              {"message", "This message attests that I control the given wallet"}});
  return doc;
}

EIP712 orderData(const Order& order) {
  EIP712 doc;
  // EIP-712 hashes this member list as written, so renaming, retyping or reordering a member
  // changes the digest.
  doc.types["Order"] = {{"salt", "uint256"},        {"maker", "address"},      {"signer", "address"},
                        {"taker", "address"},       {"tokenId", "uint256"},    {"makerAmount", "uint256"},
                        {"takerAmount", "uint256"}, {"expiration", "uint256"}, {"nonce", "uint256"},
                        {"feeRateBps", "uint256"},  {"side", "uint8"},         {"signatureType", "uint8"}};
  doc.primaryType = "Order";
  doc.domain = JSON::object({{"name", "Polymarket CTF Exchange"},
                             {"version", "1"},
                             {"chainId", chainId},
                             {"verifyingContract", std::string(order.negRisk ? negRiskExchange : exchange)}});
  // The fixed values (taker, expiration, nonce, signature type) appear again in the request
  // PolymarketTrader::place builds. Both have to agree, or the signature covers a different order.
  doc.message = JSON::object({{"salt", decimal(order.salt)},
                              {"maker", order.maker},
                              {"signer", order.maker},
                              {"taker", std::string(zeroAddress)},
                              {"tokenId", order.tokenID},
                              {"makerAmount", decimalString(order.makerAmount)},
                              {"takerAmount", decimalString(order.takerAmount)},
                              {"expiration", "0"},
                              {"nonce", "0"},
                              {"feeRateBps", std::to_string(order.feeRateBps)},
                              {"side", order.side},
                              {"signatureType", 0}});
  return doc;
}

std::vector<ContractCall> approvalCalls(const EVMAddress& owner, const Order& order, const EVMClient& polygon,
                                        std::stop_token stop) {
  const EVMAddress token = *EVMAddress::parse(usdcE);
  std::vector<std::string_view> spenders;
  if (order.negRisk) {
    spenders = {negRiskExchange, negRiskAdapter};
  } else {
    spenders = {exchange};
  }
  std::vector<ContractCall> calls;
  for (const std::string_view text : spenders) {
    const EVMAddress spender = *EVMAddress::parse(text);
    // Each spender is judged alone, so a neg-risk order can yield zero, one or two calls.
    if (ContractCalls::allowance(polygon, token, owner, spender, stop) >= order.makerAmount) continue;
    // The calldata is the 4-byte selector and two 32-byte words, spender then amount. approve sets
    // the allowance rather than adding to it, so the full amount is passed even when some
    // allowance remains.
    platform::Bytes data = ERC20::selector("approve(address,uint256)");
    const platform::Bytes who = addressWord(spender);
    const platform::Bytes amount = word256(order.makerAmount);
    data.insert(data.end(), who.begin(), who.end());
    data.insert(data.end(), amount.begin(), amount.end());
    calls.push_back({token, std::move(data), 0,
                     "Allow Polymarket to use " + Units::format(order.makerAmount, 6) + " USDC.e"});
  }
  return calls;
}

}  // namespace brisel::wallet::Polymarket
