#include "wallet/dapps/DappDecoder.h"

#include "wallet/dapps/DappAbi.h"
#include "wallet/dapps/DappCalls.h"
#include "wallet/dapps/DappLists.h"

#include "core/text/Graphemes.h"
#include "platform/Hex.h"
#include "wallet/Hash.h"
#include "wallet/Token.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/service/ConcurrentReads.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace brisel::wallet::DappDecoder {

namespace {

constexpr const char* kUndecoded =
    "Brisel can't decode this call, so it can't tell which tokens it moves. Only approve it if you trust "
    "this site.";
// 2^127 - 1: from here on an allowance counts as unlimited.
constexpr UInt128 kUnlimitedFrom = (UInt128(1) << 127) - 1;
// The most entries of one list (the items of a batch) shown one by one; the rest are summed up.
constexpr std::size_t kListedEntries = calls::kListedEntries;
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

// The chain table's entry for `contract`, if it lists one.
std::optional<DappToken> listed(const EVMAddress& contract, const Chain& chain) {
  for (const Token& entry : chain.tokens()) {
    const auto address = EVMAddress::parse(entry.address);
    if (address && *address == contract) return DappToken{contract, entry.symbol, entry.decimals, true};
  }
  return std::nullopt;
}

const platform::Bytes& symbolCall() {
  static const platform::Bytes s = selector("symbol()");
  return s;
}
const platform::Bytes& decimalsCall() {
  static const platform::Bytes s = selector("decimals()");
  return s;
}
const platform::Bytes& supplyCall() {
  static const platform::Bytes s = selector("totalSupply()");
  return s;
}

// The token that symbol() and decimals() answered: none without decimals of at most 36.
std::optional<DappToken> answeredToken(const EVMAddress& contract, const std::optional<platform::Bytes>& symbol,
                                       const std::optional<platform::Bytes>& decimals) {
  if (!decimals || decimals->size() != 32) return std::nullopt;
  const auto places = uint128FromBigEndian(*decimals);
  if (!places || *places > 36) return std::nullopt;
  const std::string text = abiString(symbol ? *symbol : platform::Bytes{}).value_or("token");
  return DappToken{contract, text, static_cast<int>(*places), false};
}

// What a contract says of itself before a call that ERC-20 tokens and ERC-721 collections share
// (approve and transferFrom take an amount in one and an item's id in the other) is worded: the
// token it answers as, and whether it is a collection. It is one when it says it implements ERC-721
// (ERC-165's supportsInterface(0x80ac58cd)), or when ownerOf(id) names an owner of the call's id:
// a collection built before ERC-165 answers only the second. A table token is no collection. Asked
// for, also its totalSupply(): what no item id it holds can exceed.
struct Answers {
  std::optional<DappToken> token;
  bool collection = false;
  bool owned = false;  // ownerOf(id) named an owner
  std::optional<platform::Bytes> supply;
};

Answers askContract(const EVMAddress& contract, std::span<const std::uint8_t> idWord, const Chain& chain,
                    const EVMClient& client, std::stop_token stop, bool withSupply = false) {
  if (auto known = listed(contract, chain)) return {std::move(known), false, false, std::nullopt};
  static const platform::Bytes erc721Call = [] {
    platform::Bytes data = selector("supportsInterface(bytes4)");
    const std::uint8_t id[] = {0x80, 0xac, 0x58, 0xcd};
    data.insert(data.end(), std::begin(id), std::end(id));
    data.resize(4 + 32, 0);
    return data;
  }();
  platform::Bytes ownerCall = selector("ownerOf(uint256)");
  ownerCall.insert(ownerCall.end(), idWord.begin(), idWord.end());
  std::optional<platform::Bytes> symbol, decimals, erc721, owner, supply;
  {
    ConcurrentReads reads(stop);
    auto symbolRead = reads.start([&](std::stop_token inner) { return read(client, contract, symbolCall(), inner); });
    auto decimalsRead =
        reads.start([&](std::stop_token inner) { return read(client, contract, decimalsCall(), inner); });
    auto erc721Read = reads.start([&](std::stop_token inner) { return read(client, contract, erc721Call, inner); });
    auto ownerRead = reads.start([&](std::stop_token inner) { return read(client, contract, ownerCall, inner); });
    std::optional<std::future<std::optional<platform::Bytes>>> supplyRead;
    if (withSupply)
      supplyRead =
          reads.start([&](std::stop_token inner) { return read(client, contract, supplyCall(), inner); });
    symbol = reads.await(symbolRead);
    decimals = reads.await(decimalsRead);
    erc721 = reads.await(erc721Read);
    owner = reads.await(ownerRead);
    if (supplyRead) supply = reads.await(*supplyRead);
  }
  const auto isTrue = [](const std::optional<platform::Bytes>& answer) {
    return answer && answer->size() == 32 && answer->back() == 1 &&
           std::all_of(answer->begin(), answer->end() - 1, [](std::uint8_t b) { return b == 0; });
  };
  const auto namesOwner = [](const std::optional<platform::Bytes>& answer) {
    return answer && answer->size() == 32 &&
           std::all_of(answer->begin(), answer->begin() + 12, [](std::uint8_t b) { return b == 0; }) &&
           std::any_of(answer->begin() + 12, answer->end(), [](std::uint8_t b) { return b != 0; });
  };
  if (supply && supply->size() != 32) supply.reset();
  return {answeredToken(contract, symbol, decimals), isTrue(erc721) || namesOwner(owner), namesOwner(owner),
          std::move(supply)};
}

// Whether a number can be the id of an item a collection holds: below 2^128 (no id a collection
// mints by count gets there), and within its supply where it answers one, unless ownerOf named an
// owner of that very id.
bool canBeItem(const Answers& answers, const std::optional<UInt128>& id) {
  if (!id) return false;
  if (answers.owned || !answers.supply) return true;
  const auto supply = uint128FromBigEndian(*answers.supply);
  return !supply || *id <= *supply;
}

// Whether an approve of `amount` on a contract that answers as `token` grants more as a token
// allowance than as one item: an unlimited allowance always does, and so does one of at least a
// whole token.
bool allowanceIsLarger(const std::optional<UInt128>& amount, const std::optional<DappToken>& token) {
  if (allowanceText(amount, token).second) return true;
  if (!token || !amount) return false;
  UInt128 whole = 1;
  for (int i = 0; i < token->decimals; ++i) whole *= 10;
  return *amount >= whole;
}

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
const platform::Bytes& safeBatchTransferSel() {
  static const platform::Bytes s = selector("safeBatchTransferFrom(address,address,uint256[],uint256[],bytes)");
  return s;
}
const platform::Bytes& multicallSel() {
  static const platform::Bytes s = selector("multicall(bytes[])");
  return s;
}
const platform::Bytes& multicallDeadlineSel() {
  static const platform::Bytes s = selector("multicall(uint256,bytes[])");
  return s;
}
const platform::Bytes& aggregateSel() {
  static const platform::Bytes s = selector("aggregate((address,bytes)[])");
  return s;
}
const platform::Bytes& aggregate3Sel() {
  static const platform::Bytes s = selector("aggregate3((address,bool,bytes)[])");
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
  if (const auto known = listed(contract, chain)) return known;
  std::optional<platform::Bytes> symbolAnswer;
  std::optional<platform::Bytes> decimalsAnswer;
  {
    ConcurrentReads reads(stop);
    auto symbolRead =
        reads.start([&](std::stop_token inner) { return read(client, contract, symbolCall(), inner); });
    auto decimalsRead =
        reads.start([&](std::stop_token inner) { return read(client, contract, decimalsCall(), inner); });
    symbolAnswer = reads.await(symbolRead);
    decimalsAnswer = reads.await(decimalsRead);
  }
  return answeredToken(contract, symbolAnswer, decimalsAnswer);
}

std::vector<std::optional<DappToken>> tokens(const std::vector<EVMAddress>& contracts, const Chain& chain,
                                             const EVMClient& client, std::stop_token stop) {
  std::vector<std::optional<DappToken>> out(contracts.size());
  calls::sideBySide(contracts.size(), tokenLookupsAtOnce, stop, [&](std::size_t at, std::stop_token inner) {
    out[at] = token(contracts[at], chain, client, inner);
  });
  return out;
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

namespace calls {

void sideBySide(std::size_t count, std::size_t atOnce, std::stop_token stop,
                const std::function<void(std::size_t, std::stop_token)>& each) {
  if (count == 1) return each(0, stop);
  // A few workers take the next one until none is left; each writes only its own slots.
  std::atomic<std::size_t> next{0};
  ConcurrentReads reads(stop);
  std::vector<std::future<std::size_t>> workers;
  for (std::size_t i = 0; i < std::min(count, atOnce); ++i) {
    workers.push_back(reads.start([&](std::stop_token inner) {
      std::size_t done = 0;
      for (std::size_t at = next++; at < count && !inner.stop_requested(); at = next++, ++done)
        each(at, inner);
      return done;
    }));
  }
  for (auto& worker : workers) reads.await(worker);
}

std::optional<platform::Bytes> totalSupply(const EVMAddress& contract, const EVMClient& client,
                                           std::stop_token stop) {
  auto answer = read(client, contract, supplyCall(), stop);
  if (!answer || answer->size() != 32) return std::nullopt;
  return answer;
}

std::string formatUnits(const std::string& digits, int decimals, int maxFraction) {
  return formatDigits(digits, decimals, maxFraction);
}

std::string digits(std::span<const std::uint8_t> number) { return wordDigits(number); }

lists::Entry itemEntry(std::span<const std::uint8_t> id, std::span<const std::uint8_t> amount) {
  lists::Entry entry;
  const std::string text = wordDigits(amount) + " \u00d7 item #" + wordDigits(id);
  entry.rows = {{"Item", text}};
  entry.size.kind = lists::Size::Kind::count;
  for (std::uint8_t b : amount) entry.size.count = entry.size.count * 256 + b;
  entry.name = "item #" + wordDigits(id);
  entry.amount = text;
  return entry;
}

std::string sumDigits(const std::vector<std::span<const std::uint8_t>>& numbers) {
  // Eight bytes past the widest number leave room for 2^64 of them.
  std::vector<std::uint8_t> total(40, 0);
  for (const auto& each : numbers) {
    unsigned carry = 0;
    for (std::size_t i = 0; i < total.size(); ++i) {
      const std::size_t at = total.size() - 1 - i;
      const unsigned add = i < each.size() ? each[each.size() - 1 - i] : 0;
      const unsigned sum = total[at] + add + carry;
      total[at] = static_cast<std::uint8_t>(sum & 0xff);
      carry = sum >> 8;
    }
  }
  return wordDigits(total);
}

Reading plainCall(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                  const Prices& prices, std::stop_token stop) {
  Reading reading;
  DappIntent& intent = reading.intent;
  const std::span<const std::uint8_t> data = request.data;
  const std::string to = shortAddress(request.to);
  const std::optional<Decimal> nativeUSD = nativeOutflowUSD(request.value, chain, prices);
  const platform::Bytes sel(data.begin(), data.begin() + std::min<std::size_t>(4, data.size()));

  // A recognised selector whose calldata is not exactly its arguments: no decode, and the review
  // says why rather than reading the words that happen to be there.
  const auto malformed = [&](std::size_t words) -> bool {
    reading.malformed = "This call's data is " + std::to_string(data.size()) + " bytes long, but the function it " +
                        "names takes " + std::to_string(expectedSize(words)) +
                        ". Brisel won't read a cut or padded call as a whole one.";
    return false;
  };

  // approve(spender, id) of an ERC-721 collection: a grant of one item, or with the zero address as
  // spender the removal of the item's grant.
  const auto itemApproval = [&](const EVMAddress& spender, const std::string& id) {
    reading.name = "item #" + id;
    if (spender == EVMAddress(EVMAddress::Bytes20{})) {
      intent.title = "Remove permission for item #" + id;
      intent.lines = {{"Collection", to}, {"Item", "#" + id}, {"Access", "Revoked"}};
      reading.size = {lists::Size::Kind::amount, 0, std::nullopt, 0};
      return;
    }
    // What one item is worth can't be told.
    reading.size.kind = lists::Size::Kind::unknown;
    intent.title = "Allow " + shortAddress(spender) + " to move item #" + id;
    intent.lines = {{"Collection", to}, {"Item", "#" + id}, {"Spender", shortAddress(spender)}};
    intent.warnings.push_back(shortAddress(spender) + " will be able to move item #" + id +
                              " from this wallet without asking again.");
  };

  const auto allowance = [&]() -> bool {
    if (sel != approveSel() && sel != increaseSel()) return false;
    if (data.size() != expectedSize(2)) return malformed(2);
    const auto spender = address(data, 0);
    const auto amt = amount(data, 1);
    if (!spender || !amt) return false;
    std::optional<DappToken> found;
    std::optional<std::string> collectionNote;
    if (sel == approveSel()) {
      // ERC-721 shares this selector, with the item's id where a token has its amount. A contract
      // may say it is a collection and still keep token allowances: what it says decides nothing
      // alone. A number no item it holds can have is the allowance it grants, and where both
      // readings are possible the review says the larger grant.
      const Answers answers = askContract(request.to, *word(data, 1), chain, client, stop, true);
      const std::string id = wordDigits(*word(data, 1));
      found = answers.token;
      if (answers.collection) {
        if (!canBeItem(answers, *amt)) {
          collectionNote = to +
                           " says it's a collection, but none of its items can have this number, so Brisel "
                           "shows the token allowance it grants.";
        } else if (allowanceIsLarger(*amt, found)) {
          collectionNote = to +
                           " says it's a collection as well as a token. Read as a token, this grant is the "
                           "larger, so Brisel shows it so.";
        } else {
          itemApproval(*spender, id);
          if (found && *amt && **amt != 0 && *spender != EVMAddress(EVMAddress::Bytes20{})) {
            intent.warnings.push_back(to + " also answers as a token: read as one, this lets " +
                                      shortAddress(*spender) + " move up to " +
                                      formatDigits(id, found->decimals, found->decimals) + " " +
                                      found->label() + ".");
          }
          return true;
        }
      }
      if (!found && *amt && **amt == 0) {
        // A contract that answers as neither could be a collection, where this grants item #0: it is
        // shown as the grant it may be, never as a removal.
        itemApproval(*spender, id);
        if (*spender != EVMAddress(EVMAddress::Bytes20{})) {
          intent.warnings.push_back(to + " didn't answer like a token contract or a collection, so Brisel "
                                         "shows this as the grant it may be.");
        }
        return true;
      }
    } else {
      found = token(request.to, chain, client, stop);
    }
    const auto [text, unlimited] = allowanceText(*amt, found);
    const std::string name = found ? found->label() : "a token";
    reading.name = found ? found->label() : to;
    reading.size = unlimited ? lists::Size{lists::Size::Kind::unlimited, 0, found, 0}
                             : lists::Size{lists::Size::Kind::amount, **amt, found, 0};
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
    if (collectionNote) intent.warnings.push_back(*collectionNote);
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
    const std::string text = wordDigits(*word(data, 1));
    const std::string amountText = found ? formatDigits(text, found->decimals, 6) + " " + found->label()
                                         : text + " units of " + to;
    intent.title = "Send " + amountText;
    intent.lines = {{"Amount", amountText}, {"To", shortAddress(*recipient)}};
    reading.name = found ? found->label() : to;
    reading.size = *amt ? lists::Size{lists::Size::Kind::amount, **amt, found, 0}
                        : lists::Size{lists::Size::Kind::unlimited, 0, found, 0};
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
    reading.valueDecides = false;
    return true;
  };

  const auto move = [&]() -> bool {
    if (sel != transferFromSel()) return false;
    if (data.size() != expectedSize(3)) return malformed(3);
    const auto source = address(data, 0);
    const auto recipient = address(data, 1);
    const auto amt = amount(data, 2);
    if (!source || !recipient || !amt) return false;
    // ERC-721 shares this selector too: the third word is then the item's id.
    const Answers answers = askContract(request.to, *word(data, 2), chain, client, stop);
    const std::string text = wordDigits(*word(data, 2));
    if (answers.collection) {
      reading.name = "item #" + text;
      reading.size.kind = lists::Size::Kind::unknown;
      intent.title = "Move item #" + text;
      intent.lines = {{"Collection", to},
                      {"Item", "#" + text},
                      {"From", shortAddress(*source)},
                      {"To", shortAddress(*recipient)}};
    } else {
      const auto& found = answers.token;
      reading.name = found ? found->label() : to;
      reading.size = *amt ? lists::Size{lists::Size::Kind::amount, **amt, found, 0}
                          : lists::Size{lists::Size::Kind::unlimited, 0, found, 0};
      const std::string amountText =
          found ? formatDigits(text, found->decimals, 6) + " " + found->label() : text + " units";
      intent.title = "Move " + amountText;
      intent.lines = {
          {"Amount", amountText}, {"From", shortAddress(*source)}, {"To", shortAddress(*recipient)}};
    }
    if (*source == request.from) {
      intent.payee = *recipient;
      intent.movesFunds = true;
      intent.outflowUSD = std::nullopt;
      reading.valueDecides = false;
    }
    return true;
  };

  // ERC-1155's safeBatchTransferFrom(from, to, ids, amounts, data): a row per id with its amount, in
  // the call's order, and their total in the title.
  const auto batch = [&]() -> bool {
    if (sel != safeBatchTransferSel()) return false;
    const std::span<const std::uint8_t> args = data.subspan(std::min<std::size_t>(4, data.size()));
    const auto source = address(data, 0);
    const auto recipient = address(data, 1);
    const auto ids = DappAbi::wordArray(args, 2);
    const auto amounts = DappAbi::wordArray(args, 3);
    if (!source || !recipient || !ids || !amounts || !DappAbi::bytesValue(args, 4)) return false;
    if (ids->size() != amounts->size()) {
      reading.malformed = "The batch names " + std::to_string(ids->size()) + " items but " +
                          std::to_string(amounts->size()) + " amounts, so the collection will refuse it.";
      return false;
    }
    const std::string count = sumDigits(*amounts);
    intent.lines = {{"Collection", to}};
    reading.name = to;
    reading.size = count == "0" ? lists::Size{lists::Size::Kind::amount, 0, std::nullopt, 0} : lists::Size{};
    if (ids->empty()) {
      intent.title = "Move no items";
      intent.lines.push_back({"Items", "None: this batch moves nothing"});
    } else {
      intent.title = count == "0" ? "Move no items" : "Move " + count + (count == "1" ? " item" : " items");
      std::vector<lists::Entry> entries;
      for (std::size_t i = 0; i < ids->size(); ++i) entries.push_back(itemEntry((*ids)[i], (*amounts)[i]));
      const auto arranged = lists::arrange(entries, "Item", chain, client, stop, kListedEntries);
      intent.lines.insert(intent.lines.end(), arranged.rows.begin(), arranged.rows.end());
    }
    intent.lines.push_back({"From", shortAddress(*source)});
    intent.lines.push_back({"To", shortAddress(*recipient)});
    if (*source == request.from && count != "0") {
      intent.payee = *recipient;
      intent.movesFunds = true;
      intent.outflowUSD = std::nullopt;
      reading.valueDecides = false;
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
    reading.name = to;
    reading.size = grant ? lists::Size{lists::Size::Kind::unlimited, 0, std::nullopt, 0}
                         : lists::Size{lists::Size::Kind::amount, 0, std::nullopt, 0};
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
    reading.name = found ? found->label() : shortAddress(*tokenAddress);
    reading.size = limited ? lists::Size{lists::Size::Kind::amount, **amt, found, 0}
                           : lists::Size{lists::Size::Kind::unlimited, 0, found, 0};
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

  reading.recognised = allowance() || transfer() || move() || batch() || collection() || permit2();
  return reading;
}

}  // namespace calls

DappIntent transaction(const DappTransactionRequest& request, const Chain& chain, const EVMClient& client,
                       const Prices& prices, std::stop_token stop) {
  const bool hasValue = request.value != 0;
  const std::string valueText =
      hasValue ? Units::format(request.value, chain.nativeDecimals, 8) + " " + chain.nativeSymbol : "";
  const std::optional<Decimal> nativeUSD = nativeOutflowUSD(request.value, chain, prices);

  if (request.data.empty()) {
    DappIntent intent;
    const std::string amountText = hasValue ? valueText : "0 " + chain.nativeSymbol;
    intent.title = "Send " + amountText;
    intent.lines = {{"Amount", amountText}, {"To", shortAddress(request.to)}};
    intent.payee = request.to;
    intent.outflowUSD = nativeUSD;
    intent.movesFunds = hasValue;
    return intent;
  }

  calls::Reading reading = calls::plainCall(request, chain, client, prices, stop);
  if (!reading.recognised && !reading.malformed) reading = calls::wrappedCalls(request, chain, client, prices, stop);
  DappIntent& intent = reading.intent;
  if (!reading.recognised) {
    // What a wrapper's readable calls showed stays below the call's own rows.
    const std::span<const std::uint8_t> data = request.data;
    const platform::Bytes sel(data.begin(), data.begin() + std::min<std::size_t>(4, data.size()));
    intent.title = hasValue ? "Contract call with " + valueText : "Contract call";
    intent.lines.insert(intent.lines.begin(), {{"Contract", shortAddress(request.to)},
                                               {"Function", "0x" + platform::hexEncode(sel) + " (not decoded)"}});
    std::vector<std::string> warnings;
    if (reading.malformed) warnings.push_back(*reading.malformed);
    warnings.push_back(reading.undecodedWarning.value_or(kUndecoded));
    intent.warnings.insert(intent.warnings.begin(), warnings.begin(), warnings.end());
    intent.payee = std::nullopt;
    intent.otherPayees.clear();
    intent.outflowUSD = std::nullopt;
    intent.movesFunds = false;
    intent.decoded = false;
    reading.valueDecides = true;
  }

  if (hasValue) {
    intent.lines.insert(intent.lines.begin(), {"Pays", valueText});
    if (reading.valueDecides) {
      intent.movesFunds = true;
      intent.payee = request.to;
      intent.otherPayees.clear();
      intent.outflowUSD = nativeUSD;
    }
  }
  return intent;
}

}  // namespace brisel::wallet::DappDecoder
