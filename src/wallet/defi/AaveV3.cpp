/*
 * Builds calldata for an Aave Pool and decodes what the Pool answers about a reserve. A chain id
 * picks the Pool address from a fixed table. reserve sends the eth_call and hands the bytes to
 * decodeReserve, which cuts out the aToken and turns the rate into a yield through apy.
 * supplyCalls and withdrawCall touch no network: they return ContractCall values, and a deposit's
 * calls have to run in the order given, as the supply spends what the approve granted.
 */
#include "wallet/defi/AaveV3.h"

#include "platform/Hex.h"
#include "wallet/WalletError.h"
#include "wallet/evm/BigEndian.h"
#include "wallet/evm/ERC20.h"

#include <algorithm>
#include <cmath>

namespace brisel::wallet::AaveV3 {

namespace {

constexpr std::size_t kWord = 32;

// The token's contract; the table's addresses are valid, so another one is a refusal, not a guess.
EVMAddress contractOf(const Token& token) {
  // Parsing comes before any calldata is built, so a bad table entry ends in an exception and not
  // in a call to a wrong address.
  const auto address = EVMAddress::parse(token.address);
  if (!address) throw WalletError::invalidAddress(token.address);
  return *address;
}

void append(platform::Bytes& data, const platform::Bytes& word) {
  data.insert(data.end(), word.begin(), word.end());
}

std::string amountText(const Token& token, UInt128 amount) {
  return Units::format(amount, token.decimals) + " " + token.symbol;
}

}  // namespace

const std::map<std::string, std::string>& pools() {
  static const std::map<std::string, std::string> table{
      {"ethereum", "0x87870Bca3F3fD6335C3F4ce8392D69350B4fA4E2"},
      {"base", "0xA238Dd80C259a72e81d7e4664a9801593F98d1c5"},
      {"arbitrum", "0x794a61358D6845594F94dc1DB02A252b5b4814aD"},
  };
  return table;
}

std::optional<EVMAddress> pool(const Chain& chain) {
  const auto row = pools().find(chain.id);
  if (row == pools().end()) return std::nullopt;
  // A row whose address did not parse would look the same to callers as a chain without a Pool.
  return EVMAddress::parse(row->second);
}

std::vector<Token> tokens(const Chain& chain) {
  if (!pool(chain)) return {};
  std::vector<Token> out;
  for (const Token& token : chain.tokens()) {
    // Matching is by symbol alone, so a token is offered for supply as soon as its symbol is in
    // the stablecoin set. Whether the Pool has a reserve for it shows only in reserve.
    if (TokenTable::stableSymbols().contains(token.symbol)) out.push_back(token);
  }
  return out;
}

std::optional<Reserve> reserve(const Chain& chain, const Token& token, const EVMClient& client,
                               std::stop_token stop) {
  const auto address = pool(chain);
  if (!address) return std::nullopt;
  return reserve(*address, token, client, stop);
}

std::optional<Reserve> reserve(const EVMAddress& pool, const Token& token, const EVMClient& client,
                               std::stop_token stop) {
  platform::Bytes data = ERC20::selector("getReserveData(address)");
  // The 4-byte selector and one address word make 36 bytes of calldata.
  append(data, addressWord(contractOf(token)));
  const JSON answer = client.rpc().call(
      "eth_call",
      {JSON::object({{"to", pool.checksummed()}, {"data", platform::hexEncode0x(data)}}), "latest"}, stop);
  if (!answer.is_string()) throw WalletError::badResponse("eth_call");
  const auto bytes = platform::hexDecode(answer.get<std::string>(), platform::HexPrefix::optional);
  if (!bytes) throw WalletError::badResponse("eth_call");
  return decodeReserve(*bytes);
}

std::optional<Reserve> decodeReserve(std::span<const std::uint8_t> answer) {
  // Nine words are 288 bytes. An empty answer also ends here, as "no reserve" and not as an error.
  if (answer.size() < 9 * kWord) return std::nullopt;
  // Word 8 starts at byte 256. An address sits at the right end of its word, so 12 padding bytes
  // are skipped and bytes 268 to 287 are taken.
  const auto aToken = answer.subspan(8 * kWord + 12, 20);
  if (std::all_of(aToken.begin(), aToken.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
  // The rate is word 2, bytes 64 to 95, of which the lower 16 bytes are read.
  return Reserve{EVMAddress(aToken), apy(uint128FromBigEndianWord(answer.subspan(2 * kWord, kWord)))};
}

double apy(UInt128 liquidityRateRay) {
  constexpr double kSecondsPerYear = 3.1536e7;
  // A rate of 5e25 is 0.05 a year, or about 1.585e-9 a second; compounded it yields about 0.05127.
  const double perSecond = static_cast<double>(liquidityRateRay) / 1e27 / kSecondsPerYear;
  // (1 + r)^n - 1 through logarithms: 1 + r in a double would drop most digits of a per-second rate.
  return std::expm1(kSecondsPerYear * std::log1p(perSecond));
}

std::vector<ContractCall> supplyCalls(const Token& token, UInt128 amount, const EVMAddress& owner,
                                      const EVMAddress& pool, UInt128 allowance) {
  const EVMAddress contract = contractOf(token);
  std::vector<ContractCall> calls;
  // An allowance equal to the amount is enough and gives the supply alone. With 40 allowed and 100
  // to deposit, the approve is for 100, not the missing 60, because an ERC-20 approve replaces the
  // old allowance.
  if (allowance < amount) {
    platform::Bytes data = ERC20::selector("approve(address,uint256)");
    append(data, addressWord(pool));
    append(data, word256(amount));
    // The approve goes to the token's contract, while the supply below goes to the Pool.
    calls.push_back({contract, std::move(data), 0, "Allow Aave to use " + amountText(token, amount)});
  }
  platform::Bytes data = ERC20::selector("supply(address,uint256,address,uint16)");
  append(data, addressWord(contract));
  append(data, word256(amount));
  append(data, addressWord(owner));
  append(data, platform::Bytes(kWord, 0));  // no referral code
  calls.push_back({pool, std::move(data), 0, "Deposit " + amountText(token, amount) + " into Aave"});
  return calls;
}

ContractCall withdrawCall(const Token& token, std::optional<UInt128> amount, const EVMAddress& owner,
                          const EVMAddress& pool) {
  // Only an absent amount asks for everything; an amount of 0 is encoded as 0.
  platform::Bytes data = ERC20::selector("withdraw(address,uint256,address)");
  append(data, addressWord(contractOf(token)));
  // The largest 256-bit number is the Pool's word for the whole balance, interest included.
  append(data, amount ? word256(*amount) : platform::Bytes(kWord, 0xFF));
  append(data, addressWord(owner));
  const std::string what = amount ? amountText(token, *amount) : "all " + token.symbol;
  return {pool, std::move(data), 0, "Withdraw " + what + " from Aave"};
}

std::string notUsedText(const Chain& chain) { return "Brisel doesn't use Aave on " + chain.name + "."; }

}  // namespace brisel::wallet::AaveV3
