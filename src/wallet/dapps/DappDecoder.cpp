#include "wallet/dapps/DappDecoder.h"

#include "core/text/Graphemes.h"
#include "platform/Hex.h"
#include "wallet/Hash.h"
#include "wallet/Token.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/service/ConcurrentReads.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brisel::wallet::DappDecoder {

namespace {

constexpr const char* kUndecoded =
    "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
    "this site.";
// 2^127 - 1: from here on an allowance counts as unlimited.
constexpr UInt128 kUnlimitedFrom = (UInt128(1) << 127) - 1;
// Permit2 allowances from 2^100 up count as unlimited.
constexpr UInt128 kPermit2UnlimitedFrom = UInt128(1) << 100;

platform::Bytes selector(std::string_view signature) {
  const auto hash =
      Hash::keccak256(std::span(reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()));
  return platform::Bytes(hash.begin(), hash.begin() + 4);
}

// Hex with an optional "0x"/"0X" and an odd digit count read as if a "0" stood in front.
std::optional<platform::Bytes> lenientHex(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.size() % 2 == 1) return platform::hexDecode("0" + std::string(text));
  return platform::hexDecode(text);
}

// One raw eth_call of a selector at "latest"; none for an error or an answer that is no hex text.
std::optional<platform::Bytes> read(const EVMClient& client, const EVMAddress& contract,
                                    const platform::Bytes& data, std::stop_token stop) {
  try {
    JSON call = JSON::object();
    call["to"] = contract.checksummed();
    call["data"] = platform::hexEncode0x(data);
    const JSON answer = client.rpc().call("eth_call", {call, "latest"}, stop);
    if (!answer.is_string()) return std::nullopt;
    return lenientHex(answer.get_ref<const std::string&>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Decimal> decimalOf(UInt128 amount, int decimals) {
  return Decimal::parse(Units::format(amount, decimals));
}

// The decimal digits of a 256-bit big-endian word, so an amount past 128 bits is still shown exactly.
std::string wordDigits(std::span<const std::uint8_t> word) {
  std::vector<std::uint8_t> rest(word.begin(), word.end());
  std::string digits;
  for (;;) {
    bool zero = true;
    unsigned remainder = 0;
    for (std::uint8_t& b : rest) {
      const unsigned current = remainder * 256 + b;
      b = static_cast<std::uint8_t>(current / 10);
      remainder = current % 10;
      zero = zero && b == 0;
    }
    digits.push_back(static_cast<char>('0' + remainder));
    if (zero) break;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// Units::format for digits of any length: the fraction cut (never rounded) at `maxFraction`.
std::string formatDigits(std::string digits, int decimals, int maxFraction) {
  if (decimals <= 0) return digits;
  const auto d = static_cast<std::size_t>(decimals);
  if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
  const std::string whole = digits.substr(0, digits.size() - d);
  std::string fraction = digits.substr(digits.size() - d, static_cast<std::size_t>(maxFraction));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? whole : whole + "." + fraction;
}

// How many argument words each recognised call takes: calldata of any other length is no such call.
// Solidity ignores bytes past the arguments and reverts on missing ones, so a cut or padded call read
// as whole could review something other than what the contract does with it.
std::size_t expectedSize(std::size_t words) { return 4 + 32 * words; }

std::optional<Decimal> times(const Decimal& a, const Decimal& b) {
  try {
    return a * b;
  } catch (const DecimalOverflow&) {
    return std::nullopt;
  }
}

}  // namespace

const platform::Bytes& approveSel() {
  static const platform::Bytes s = selector("approve(address,uint256)");
  return s;
}
const platform::Bytes& transferSel() {
  static const platform::Bytes s = selector("transfer(address,uint256)");
  return s;
}
const platform::Bytes& transferFromSel() {
  static const platform::Bytes s = selector("transferFrom(address,address,uint256)");
  return s;
}
const platform::Bytes& increaseSel() {
  static const platform::Bytes s = selector("increaseAllowance(address,uint256)");
  return s;
}
const platform::Bytes& approvalForAllSel() {
  static const platform::Bytes s = selector("setApprovalForAll(address,bool)");
  return s;
}
const platform::Bytes& permit2ApproveSel() {
  static const platform::Bytes s = selector("approve(address,address,uint160,uint48)");
  return s;
}

std::optional<std::span<const std::uint8_t>> word(std::span<const std::uint8_t> data, std::size_t index) {
  const std::size_t start = 4 + 32 * index;
  if (data.size() < start + 32) return std::nullopt;
  return data.subspan(start, 32);
}

std::optional<EVMAddress> address(std::span<const std::uint8_t> data, std::size_t index) {
  const auto w = word(data, index);
  if (!w) return std::nullopt;
  if (!std::all_of(w->begin(), w->begin() + 12, [](std::uint8_t b) { return b == 0; })) return std::nullopt;
  return EVMAddress(w->subspan(12, 20));
}

std::optional<std::optional<UInt128>> amount(std::span<const std::uint8_t> data, std::size_t index) {
  const auto w = word(data, index);
  if (!w) return std::nullopt;
  return std::optional<std::optional<UInt128>>(uint128FromBigEndian(*w));
}

std::pair<std::string, bool> allowanceText(const std::optional<UInt128>& amount,
                                           const std::optional<DappToken>& token) {
  if (!amount || *amount >= kUnlimitedFrom) return {"Unlimited", true};
  if (token) return {Units::format(*amount, token->decimals, 6) + " " + token->label(), false};
  return {decimalString(*amount) + " units", false};
}

std::optional<std::string> abiString(std::span<const std::uint8_t> answer) {
  std::span<const std::uint8_t> text;
  if (answer.size() < 64) {
    if (answer.size() != 32) return std::nullopt;
    const auto end = std::find(answer.begin(), answer.end(), std::uint8_t{0});
    text = answer.first(static_cast<std::size_t>(end - answer.begin()));
  } else {
    const auto offset = uint128FromBigEndian(answer.first(32));
    const auto length = uint128FromBigEndian(answer.subspan(32, 32));
    if (!offset || *offset != 32 || !length || *length > 64) return std::nullopt;
    const auto count = static_cast<std::size_t>(*length);
    if (answer.size() < 64 + count) return std::nullopt;
    text = answer.subspan(64, count);
  }
  std::string out;
  for (std::uint8_t b : text) {
    if (b >= 0x20 && b <= 0x7e) out.push_back(static_cast<char>(b));
  }
  if (out.empty()) return std::nullopt;
  return out.substr(0, 16);
}

std::string shortText(std::string_view text) {
  if (core::graphemeCount(text) < 15) return std::string(text);
  return core::graphemePrefix(text, 6) + "\u2026" + core::graphemeSuffix(text, 4);
}

std::string shortAddress(const EVMAddress& address) { return shortText(address.checksummed()); }

std::optional<DappToken> token(const EVMAddress& contract, const Chain& chain, const EVMClient& client,
                               std::stop_token stop) {
  for (const Token& entry : chain.tokens()) {
    const auto listed = EVMAddress::parse(entry.address);
    if (listed && *listed == contract) return DappToken{contract, entry.symbol, entry.decimals, true};
  }
  static const platform::Bytes symbolCall = selector("symbol()");
  static const platform::Bytes decimalsCall = selector("decimals()");
  std::optional<platform::Bytes> symbolAnswer;
  std::optional<platform::Bytes> decimalsAnswer;
  {
    ConcurrentReads reads(stop);
    auto symbolRead =
        reads.start([&](std::stop_token inner) { return read(client, contract, symbolCall, inner); });
    auto decimalsRead =
        reads.start([&](std::stop_token inner) { return read(client, contract, decimalsCall, inner); });
    symbolAnswer = reads.await(symbolRead);
    decimalsAnswer = reads.await(decimalsRead);
  }
  if (!decimalsAnswer || decimalsAnswer->size() != 32) return std::nullopt;
  const auto decimals = uint128FromBigEndian(*decimalsAnswer);
  if (!decimals || *decimals > 36) return std::nullopt;
  const std::string symbol = abiString(symbolAnswer ? *symbolAnswer : platform::Bytes{}).value_or("token");
  return DappToken{contract, symbol, static_cast<int>(*decimals), false};
}

std::optional<Decimal> nativeOutflowUSD(UInt128 value, const Chain& chain, const Prices& prices) {
  if (value == 0 || chain.isTestnet) return Decimal(0);
  const auto price = prices.find(chain.nativeSymbol);
  if (price == prices.end()) return std::nullopt;
  const auto amount = decimalOf(value, chain.nativeDecimals);
  const auto usd = Decimal::fromDouble(price->second);
  if (!amount || !usd) return std::nullopt;
  return times(*amount, *usd);
}

DappIntent transaction(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                       const Prices& prices, std::stop_token stop) {
  DappIntent intent;
  const bool hasValue = request.value != 0;
  const std::string valueText =
      hasValue ? Units::format(request.value, chain.nativeDecimals, 8) + " " + chain.nativeSymbol : "";
  const std::optional<Decimal> nativeUSD = nativeOutflowUSD(request.value, chain, prices);
  const std::span<const std::uint8_t> data = request.data;
  const std::string to = shortAddress(request.to);

  if (data.empty()) {
    const std::string amountText = hasValue ? valueText : "0 " + chain.nativeSymbol;
    intent.title = "Send " + amountText;
    intent.lines = {{"Amount", amountText}, {"To", to}};
    intent.payee = request.to;
    intent.outflowUSD = nativeUSD;
    intent.movesFunds = hasValue;
    return intent;
  }

  const platform::Bytes sel(data.begin(), data.begin() + std::min<std::size_t>(4, data.size()));
  // Whether the attached value's payee and outflow replace what the decoding set.
  bool valueDecides = true;

  // A recognised selector whose calldata is not exactly its arguments: no decode, and the review
  // says why rather than reading the words that happen to be there.
  std::optional<std::string> malformedWarning;
  const auto malformed = [&](std::size_t words) -> bool {
    malformedWarning = "This call's data is " + std::to_string(data.size()) + " bytes long, but the function it " +
                       "names takes " + std::to_string(expectedSize(words)) +
                       ". Brisel won't read a cut or padded call as a whole one.";
    return false;
  };

  const auto allowance = [&]() -> bool {
    if (sel != approveSel() && sel != increaseSel()) return false;
    if (data.size() != expectedSize(2)) return malformed(2);
    const auto spender = address(data, 0);
    const auto amt = amount(data, 1);
    if (!spender || !amt) return false;
    const auto found = token(request.to, chain, client, stop);
    const auto [text, unlimited] = allowanceText(*amt, found);
    const std::string name = found ? found->label() : "a token";
    if (sel == increaseSel() && *amt && **amt == 0) {
      // An increase by nothing leaves the allowance as it was; it is no revocation.
      intent.title = "No change to " + name + " permission";
      intent.lines = {{"Token", found ? found->label() + ", " + to : to},
                      {"Spender", shortAddress(*spender)},
                      {"Increase", "0 (the allowance stays as it is)"}};
    } else if (*amt && **amt == 0) {
      intent.title = "Remove " + name + " permission";
      intent.lines = {{"Token", found ? found->label() : to}, {"Revokes", shortAddress(*spender)}};
    } else {
      intent.title = unlimited ? "Approve unlimited " + (found ? found->symbol : std::string("tokens"))
                               : "Approve " + text;
      intent.lines = {{"Token", found ? found->label() + ", " + to : to},
                      {"Spender", shortAddress(*spender)},
                      {"Allowance", text}};
      intent.warnings.push_back(unlimited ? "Unlimited approval: " + shortAddress(*spender) +
                                                " could move all of your " + name +
                                                ", now and later, until you revoke it. Approve an exact "
                                                "amount on the site if it offers one."
                                          : shortAddress(*spender) + " will be able to move up to " + text +
                                                " from this wallet without asking again.");
    }
    if (!found) intent.warnings.push_back(to + " didn't answer like a token contract.");
    return true;
  };

  const auto transfer = [&]() -> bool {
    if (sel != transferSel()) return false;
    if (data.size() != expectedSize(2)) return malformed(2);
    const auto recipient = address(data, 0);
    const auto amt = amount(data, 1);
    if (!recipient || !amt) return false;
    const auto found = token(request.to, chain, client, stop);
    const std::string digits = wordDigits(*word(data, 1));
    const std::string amountText = found ? formatDigits(digits, found->decimals, 6) + " " + found->label()
                                         : digits + " units of " + to;
    intent.title = "Send " + amountText;
    intent.lines = {{"Amount", amountText}, {"To", shortAddress(*recipient)}};
    intent.payee = *recipient;
    intent.movesFunds = true;
    intent.outflowUSD = std::nullopt;
    if (found && found->known && chain.isTestnet) {
      intent.outflowUSD = Decimal(0);
    } else if (found && found->known && TokenTable::stableSymbols().contains(found->symbol) && *amt) {
      // A stablecoin counts at face value; attached native value needs its own price (none: the whole
      // outflow is not known, rather than the value counting as nothing).
      const auto tokens = decimalOf(**amt, found->decimals);
      if (tokens && nativeUSD) intent.outflowUSD = *tokens + *nativeUSD;
    }
    if (!*amt) intent.warnings.push_back("The amount is larger than any real token supply.");
    valueDecides = false;
    return true;
  };

  const auto move = [&]() -> bool {
    if (sel != transferFromSel()) return false;
    if (data.size() != expectedSize(3)) return malformed(3);
    const auto source = address(data, 0);
    const auto recipient = address(data, 1);
    const auto amt = amount(data, 2);
    if (!source || !recipient || !amt) return false;
    const auto found = token(request.to, chain, client, stop);
    const std::string digits = wordDigits(*word(data, 2));
    const std::string amountText = found ? formatDigits(digits, found->decimals, 6) + " " + found->label()
                                         : digits + " units";
    intent.title = "Move " + amountText;
    intent.lines = {
        {"Amount", amountText}, {"From", shortAddress(*source)}, {"To", shortAddress(*recipient)}};
    if (*source == request.from) {
      intent.payee = *recipient;
      intent.movesFunds = true;
      intent.outflowUSD = std::nullopt;
      valueDecides = false;
    }
    return true;
  };

  const auto collection = [&]() -> bool {
    if (sel != approvalForAllSel()) return false;
    if (data.size() != expectedSize(2)) return malformed(2);
    const auto op = address(data, 0);
    const auto flag = word(data, 1);
    if (!op || !flag) return false;
    // A collection built before Solidity 0.8 reads any non-zero word as true, and a newer one refuses a
    // word other than 0 or 1; either way such a word can only grant, so it is reviewed as the grant.
    const bool grant = std::any_of(flag->begin(), flag->end(), [](std::uint8_t b) { return b != 0; });
    const bool odd = grant && !(flag->back() == 1 && std::all_of(flag->begin(), flag->end() - 1,
                                                                   [](std::uint8_t b) { return b == 0; }));
    intent.title = grant ? "Approve all items in a collection" : "Remove collection permission";
    intent.lines = {{"Collection", to},
                    {"Operator", shortAddress(*op)},
                    {"Access", grant ? "Every item, now and later" : "Revoked"}};
    if (grant) {
      intent.warnings.push_back(shortAddress(*op) +
                                " could move every item you hold in this collection. Scam sites use this to "
                                "empty NFT wallets.");
    }
    if (odd) {
      intent.warnings.push_back("The site sent the permission flag 0x" + platform::hexEncode(stripZeros(*flag)) +
                                " instead of 1. Many collections read any value other than 0 as a grant, so "
                                "Brisel shows it as one.");
    }
    return true;
  };

  const auto permit2 = [&]() -> bool {
    if (sel != permit2ApproveSel()) return false;
    if (data.size() != expectedSize(4)) return malformed(4);
    const auto tokenAddress = address(data, 0);
    const auto spender = address(data, 1);
    const auto amt = amount(data, 2);
    if (!tokenAddress || !spender || !amt) return false;
    // The contract refuses an amount past 160 bits or an expiration past 48 bits rather than cutting it.
    const auto clean = [&](std::size_t index, std::size_t zeros) {
      const auto w = *word(data, index);
      return std::all_of(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(zeros),
                         [](std::uint8_t b) { return b == 0; });
    };
    if (!clean(2, 12) || !clean(3, 26)) return false;
    const auto found = token(*tokenAddress, chain, client, stop);
    const bool limited = *amt && **amt < kPermit2UnlimitedFrom;
    std::string allowanceValue = "Unlimited";
    if (limited) {
      const std::string text = allowanceText(*amt, found).first;
      allowanceValue = text;
      intent.title = "Approve " + text + " via Permit2";
      intent.warnings.push_back(shortAddress(*spender) + " will be able to move up to " + text +
                                " through Permit2.");
    } else {
      intent.title = "Approve unlimited " + (found ? found->symbol : std::string("tokens")) + " via Permit2";
      intent.warnings.push_back("Unlimited Permit2 approval: " + shortAddress(*spender) +
                                " could move all of your " + (found ? found->label() : std::string("token")) +
                                " until it expires or you revoke it.");
    }
    intent.lines = {{"Token", found ? found->label() : shortAddress(*tokenAddress)},
                    {"Spender", shortAddress(*spender)},
                    {"Allowance", allowanceValue}};
    return true;
  };

  if (!allowance() && !transfer() && !move() && !collection() && !permit2()) {
    intent.title = hasValue ? "Contract call with " + valueText : "Contract call";
    intent.lines = {{"Contract", to}, {"Function", "0x" + platform::hexEncode(sel) + " (not decoded)"}};
    if (malformedWarning) intent.warnings.push_back(*malformedWarning);
    intent.warnings.push_back(kUndecoded);
    intent.decoded = false;
  }

  if (hasValue) {
    intent.lines.insert(intent.lines.begin(), {"Pays", valueText});
    if (valueDecides) {
      intent.movesFunds = true;
      intent.payee = request.to;
      intent.outflowUSD = nativeUSD;
    }
  }
  return intent;
}

}  // namespace brisel::wallet::DappDecoder
