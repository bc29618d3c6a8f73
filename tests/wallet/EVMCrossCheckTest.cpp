// The wallet's EVM encodings compared with ethers v6 under Node (tests/peers/evm-crosscheck.mjs):
// signed transaction bytes, hashes and senders, EIP-712 digests and signatures, ERC-20 calldata and
// ENS namehashes. Node and the pinned packages are required: a missing peer fails the test.

#include "wallet/Bytes.h"
#include "wallet/evm/EIP1559Transaction.h"
#include "wallet/evm/EIP712.h"
#include "wallet/evm/ENS.h"
#include "wallet/evm/ERC20.h"
#include "support/NodePeer.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

namespace brisel::wallet {
namespace {

using nlohmann::json;

// Amounts go to the peer as decimal text, because a JavaScript number is exact just up to 2^53.
std::string decimal(UInt128 v) { return decimalString(v); }

// Runs the Node peer on `input` and returns its parsed output; fails the test when it cannot.
json runPeer(const json& input) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // input. Calls within one process reuse the directory one after another.
  const auto dir = std::filesystem::temp_directory_path() / ("brisel-evm-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "cases.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the peer opens it.
  std::ofstream(file) << input.dump();
  const std::string script = std::string(BRISEL_SOURCE_DIR) + "/tests/peers/evm-crosscheck.mjs";
  // The command goes through a shell, so the quotes keep a path with spaces as one argument.
  const std::string command = brisel::test::nodeCommand() + " '" + script + "' '" + file.string() + "'";
  std::string output;
  // Captures the peer's standard output, which must therefore be nothing but the JSON result.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  }
  // Waits for the peer to exit and yields its status; a pipe that did not open becomes -1 and
  // fails the check below in the same way.
  const int status = pipe ? ::pclose(pipe) : -1;
  // The input can go just now, after the peer has ended.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << "node peer failed (are the test peers and their Node in tests/peers/node_modules?)";
  // The empty object lets callers stop at their ASSERT on the expected member instead of indexing
  // into results that do not exist.
  if (status != 0) return json::object();
  return json::parse(output);
}

// Private keys without 0x, as hexDecode takes them by default; the prefix is added for the peer.
// The typed data tests pick one with i % 3, so that divisor must follow the length of this list.
const char* const kKeys[] = {
    "ac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80",
    "59c6995e998f97a5a0044966f0945389dc9e86dae88c7a8412f4603b6b78690d",
    "0000000000000000000000000000000000000000000000000000000000000001",
};

const EVMAddress kTo = *EVMAddress::parse("0x70997970C51812dc3A010C7d01b50e0d17dc79C8");

// Sends all cases in one batch, because each peer run starts a Node process. Results come back in
// arrays and are matched by index, so the order of pushing must equal the order of checking.
TEST(EVMCrossCheck, TransactionsCalldataAndNamesMatchEthers) {
  const UInt128 max128 = std::numeric_limits<UInt128>::max();
  struct TxCase {
    const char* key;
    EIP1559Transaction tx;
  };
  // Tip comes before cap, and both are UInt128, so swapped arguments would still compile.
  auto make = [](std::uint64_t chainId, std::uint64_t nonce, UInt128 tip, UInt128 cap, std::uint64_t gas,
                 EVMAddress to, UInt128 value, Bytes data) {
    EIP1559Transaction tx;
    tx.chainId = chainId;
    tx.nonce = nonce;
    tx.maxPriorityFeePerGas = tip;
    tx.maxFeePerGas = cap;
    tx.gasLimit = gas;
    tx.to = to;
    tx.value = value;
    tx.data = std::move(data);
    return tx;
  };
  // Longer than 55 bytes, so RLP needs a separate length: 1000 is 0x03e8, giving the header b9 03
  // e8.
  const Bytes longData(1000, 0x5a);
  // The rows aim at the edges of RLP integers and strings. Zeros must encode as the empty string
  // 0x80; 0x7f stands for itself while 0x80 needs a prefix and becomes 81 80; data of one zero
  // byte must stay distinct from no data. Nonces of 2^32 and 2^53 - 1 check wide values, the
  // latter being the largest integer a JavaScript number holds without doubt.
  const std::vector<TxCase> txCases = {
      {kKeys[0], make(1, 0, 0, 0, 21000, kTo, 0, {})},
      {kKeys[0],
       make(1337, 7, 1'000'000'000, 3'000'000'000, 21000, kTo, UInt128{1'500'000'000'000'000'000ULL}, {})},
      {kKeys[1],
       make(8453, 4'294'967'296ULL, 1, UInt128{1} << 100, 100000, kTo, max128, ERC20::transfer(kTo, 42))},
      {kKeys[2], make(1ULL << 40, (1ULL << 53) - 1, 2, 2, 30'000'000,
                      *EVMAddress::parse("0x0000000000000000000000000000000000000000"), 1, longData)},
      {kKeys[1], make(11155111, 128, 0x7f, 0x80, 55, kTo, 0x80, Bytes{0x00})},
  };
  // Covers a zero amount, a common one and the 128-bit maximum, which still leaves the upper half
  // of the ABI word zero.
  const std::vector<std::pair<EVMAddress, UInt128>> transfers = {
      {kTo, 0}, {kTo, 1'000'000}, {*EVMAddress::parse("0x00000000000C2E074eC69A0dFb2997BA6C7d2e1e"), max128}};
  // Namehash is defined for any name, so "xyz" belongs here although resolving is tied to .eth.
  const std::vector<std::string> names = {"eth", "foo.eth", "vitalik.eth", "sub.a-b1.eth", "xyz"};

  json input = {{"transactions", json::array()},
                {"transfers", json::array()},
                {"balanceOf", json::array()},
                {"names", names}};
  for (const auto& c : txCases) {
    // Integers travel as text, so that neither JSON side rounds them.
    input["transactions"].push_back({{"key", std::string("0x") + c.key},
                                     {"chainId", std::to_string(c.tx.chainId)},
                                     {"nonce", std::to_string(c.tx.nonce)},
                                     {"maxPriorityFeePerGas", decimal(c.tx.maxPriorityFeePerGas)},
                                     {"maxFeePerGas", decimal(c.tx.maxFeePerGas)},
                                     {"gasLimit", std::to_string(c.tx.gasLimit)},
                                     {"to", c.tx.to.checksummed()},
                                     {"value", decimal(c.tx.value)},
                                     {"data", platform::hexEncode0x(c.tx.data)}});
  }
  for (const auto& [to, amount] : transfers) {
    input["transfers"].push_back({{"to", to.checksummed()}, {"amount", decimal(amount)}});
    // Balance calldata reuses the transfer recipients, so both result arrays share one index
    // below.
    input["balanceOf"].push_back(to.checksummed());
  }
  const json peer = runPeer(input);
  // Stops here when the peer failed; going on would index missing members of a const object.
  ASSERT_TRUE(peer.contains("transactions"));

  for (std::size_t i = 0; i < txCases.size(); ++i) {
    const auto& c = txCases[i];
    const json& theirs = peer["transactions"][i];
    const SignedEVMTransaction ours = c.tx.sign(*platform::hexDecode(c.key));
    EXPECT_EQ(platform::hexEncode0x(c.tx.signingHash()), theirs["signingHash"]) << i;
    // Comparing the signed bytes works because both sides derive the signature nonce
    // deterministically; a random one would differ on each run.
    EXPECT_EQ(platform::hexEncode0x(ours.raw), theirs["raw"]) << i;
    EXPECT_EQ(ours.hash(), theirs["hash"]) << i;
    // The sender is recovered from our signature, not copied from the key, so this also checks the
    // recovery bit.
    EXPECT_EQ(ours.sender()->checksummed(), theirs["from"]) << i;
    // Their bytes read back to our transaction.
    auto decoded = EIP1559Transaction::decode(
        *platform::hexDecode(theirs["raw"].get<std::string>(), platform::HexPrefix::optional));
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_TRUE(decoded) << i;
    EXPECT_EQ(decoded->tx, c.tx) << i;
  }
  for (std::size_t i = 0; i < transfers.size(); ++i) {
    EXPECT_EQ(platform::hexEncode0x(ERC20::transfer(transfers[i].first, transfers[i].second)),
              peer["transfers"][i])
        << i;
    EXPECT_EQ(platform::hexEncode0x(ERC20::balanceOf(transfers[i].first)), peer["balanceOf"][i]) << i;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(platform::hexEncode0x(ENS::namehash(names[i])), peer["names"][i]) << names[i];
  }
}

// The same document goes to both sides: ours reads the text as written, the peer gets it parsed
// and written out again. Object keys may be reordered on that way, which must not matter, since
// the order of struct members comes from the arrays under "types".
TEST(EVMCrossCheck, TypedDataDigestsAndSignaturesMatchEthers) {
  const std::vector<std::string> documents = {
      // The reference Mail example.
      R"({"types":{"EIP712Domain":[{"name":"name","type":"string"},{"name":"version","type":"string"},{"name":"chainId","type":"uint256"},{"name":"verifyingContract","type":"address"}],
          "Person":[{"name":"name","type":"string"},{"name":"wallet","type":"address"}],
          "Mail":[{"name":"from","type":"Person"},{"name":"to","type":"Person"},{"name":"contents","type":"string"}]},
         "primaryType":"Mail",
         "domain":{"name":"Ether Mail","version":"1","chainId":1,"verifyingContract":"0xCcCCccccCCCCcCCCCCCcCcCccCcCCCcCcccccccC"},
         "message":{"from":{"name":"Cow","wallet":"0xCD2a3d9F938E13CD947Ec05AbC7FE734Df8DD826"},"to":{"name":"Bob","wallet":"0xbBbBBBBbbBBBbbbBbbBbbbbBBbBbbbbBbBbbBBbB"},"contents":"Hello, Bob!"}})",
      // An undeclared domain type, built from the domain's keys in the standard order.
      R"({"types":{"Permit":[{"name":"owner","type":"address"},{"name":"spender","type":"address"},{"name":"value","type":"uint256"},{"name":"nonce","type":"uint256"},{"name":"deadline","type":"uint256"}]},
         "primaryType":"Permit",
         "domain":{"verifyingContract":"0xA0b86991c6218b36c1d19D4a2e9Eb0cE3606eB48","chainId":1,"version":"2","name":"USD Coin"},
         "message":{"owner":"0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266","spender":"0x70997970C51812dc3A010C7d01b50e0d17dc79C8","value":"1000000","nonce":0,"deadline":"115792089237316195423570985008687907853269984665640564039457584007913129639935"}})",
      // Every scalar kind, fixed and nested arrays, a salt in the domain.
      R"({"types":{"Person":[{"name":"name","type":"string"},{"name":"wallet","type":"address"}],
          "Order":[{"name":"maker","type":"address"},{"name":"amount","type":"uint256"},{"name":"delta","type":"int8"},{"name":"neg","type":"int256"},
                   {"name":"payload","type":"bytes"},{"name":"tag","type":"bytes4"},{"name":"flag","type":"bool"},{"name":"note","type":"string"},
                   {"name":"triple","type":"uint8[3]"},{"name":"groups","type":"Person[][]"},{"name":"expiry","type":"uint64"},{"name":"wide","type":"uint128"},
                   {"name":"ids","type":"bytes32[]"}]},
         "primaryType":"Order",
         "domain":{"name":"Exchange","version":"2","chainId":137,"verifyingContract":"0x5FbDB2315678afecb367f032d93F642f64180aa3","salt":"0x00000000000000000000000000000000000000000000000000000000000000ff"},
         "message":{"maker":"0x3C44CdDdB6a900fa2b585dd299e03d12FA4293BC","amount":"0x0de0b6b3a7640000","delta":"-5","neg":"-1000000000000000000000",
                    "payload":"0xdeadbeef","tag":"0x12345678","flag":true,"note":"Gr\u00fc\u00dfe \u2713","triple":[1,2,255],
                    "groups":[[{"name":"A","wallet":"0x90F79bf6EB2c4f870365E785982E1f101E93b906"}],[]],"expiry":1700000000,
                    "wide":"340282366920938463463374607431768211455","ids":["0x1111111111111111111111111111111111111111111111111111111111111111"]}})",
  };
  // This member takes parsed documents, whereas the random test uses "typedDataText" for raw text.
  json input = {{"typedData", json::array()}};
  for (std::size_t i = 0; i < documents.size(); ++i) {
    input["typedData"].push_back(
        {{"key", std::string("0x") + kKeys[i % 3]}, {"document", json::parse(documents[i])}});
  }
  const json peer = runPeer(input);
  ASSERT_TRUE(peer.contains("typedData"));
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const EIP712 doc = EIP712::fromJSON(documents[i]);
    // The digest is compared before the signature, so a failure tells wrong hashing from wrong
    // signing.
    EXPECT_EQ(platform::hexEncode0x(doc.digest()), peer["typedData"][i]["digest"]) << i;
    EXPECT_EQ(doc.sign(*platform::hexDecode(kKeys[i % 3])), peer["typedData"][i]["signature"]) << i;
  }
}

// Random valid documents: a few struct types in a tree under the primary type, every standard type,
// arrays of both kinds, and integers at and past 2^53, 2^64 and the type's own bounds, written as
// number literals, decimal text or hexadecimal text.
class TypedDataGenerator {
 public:
  // A fixed seed makes a given build produce the same documents on each run, so a failure can be
  // repeated.
  explicit TypedDataGenerator(std::uint64_t seed) : random_(seed) {}

  std::string document() {
    // One to four structs, S0 up to S3.
    structs_ = 1 + pick(4);
    // The generator is reused for many documents, so the layout of the previous one has to be
    // cleared first.
    types_.clear();
    // Struct i may use structs after it; each one after the first is used by the one before, so the
    // first is the only root, as ethers requires.
    for (int i = 0; i < structs_; ++i) {
      std::vector<std::pair<std::string, std::string>> fields;
      const int count = 1 + pick(5);
      // Names f0, f1 and so on stay unique within a struct and cannot clash with "child" below.
      for (int f = 0; f < count; ++f) fields.emplace_back("f" + std::to_string(f), memberType(i));
      // Links the structs into a chain, S0 to S1 to S2, either directly or through an array. The
      // last one gets no child, which ends the recursion in structValue.
      if (i + 1 < structs_) fields.emplace_back("child", structName(i + 1) + (pick(2) ? "" : "[]"));
      types_.push_back(std::move(fields));
    }
    // The document is put together as text and not through a JSON library, because a library that
    // stores large integer literals as doubles would change their digits.
    std::string types = "{";
    for (int i = 0; i < structs_; ++i) {
      if (i) types += ",";
      types += "\"" + structName(i) + "\":[";
      for (std::size_t f = 0; f < types_[i].size(); ++f) {
        if (f) types += ",";
        types += R"({"name":")" + types_[i][f].first + R"(","type":")" + types_[i][f].second + "\"}";
      }
      types += "]";
    }
    types += "}";
    // "types" declares no EIP712Domain, so both sides must derive the domain type from the members
    // that are present here. The chain id may need the full 256 bits.
    std::string domain = R"({"name":"Random )" + std::to_string(pick(1000)) + R"(","chainId":)" +
                         unsignedValue(pick(2) ? 64 : 256);
    // Each optional member is drawn separately, which gives eight combinations of version,
    // contract and salt.
    if (pick(2)) domain += R"(,"version":")" + std::to_string(pick(9)) + "\"";
    if (pick(2)) domain += R"(,"verifyingContract":)" + address();
    if (pick(2)) domain += R"(,"salt":)" + hexBytes(32);
    domain += "}";
    return R"({"types":)" + types + R"(,"primaryType":"S0","domain":)" + domain + R"(,"message":)" +
           structValue(0, 0) + "}";
  }

 private:
  // Gives 0 to n - 1, so n must be positive. A plain remainder is used since the library's
  // distributions may differ between implementations; the slight bias does not matter here.
  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  static std::string structName(int i) { return "S" + std::to_string(i); }

  std::string memberType(int owner) {
    static const char* const kAtomic[] = {"address", "bool",    "string", "bytes",  "bytes1",
                                          "bytes4",  "bytes32", "uint8",  "uint64", "uint128",
                                          "uint256", "int8",    "int64",  "int256"};
    std::string type;
    // Seven in ten come from the list, two are integers of a random width and one is a bytesN. For
    // the width, pick(32) = 31 gives 8 * 32 = 256.
    const int kind = pick(10);
    if (kind < 7) {
      type = kAtomic[pick(static_cast<int>(std::size(kAtomic)))];
    } else if (kind < 9) {
      type = (pick(2) ? "uint" : "int") + std::to_string(8 * (1 + pick(32)));
    } else {
      type = "bytes" + std::to_string(1 + pick(32));
    }
    (void)owner;
    // One member in four is an array, of one or two dimensions, such as "uint8[][2]". Fixed sizes
    // run from 1 to 3.
    const int arrays = pick(4) == 0 ? 1 + pick(2) : 0;
    for (int a = 0; a < arrays; ++a) type += pick(2) ? "[]" : "[" + std::to_string(1 + pick(3)) + "]";
    return type;
  }

  // Writes one value for every field in types_[index]; document() must have filled that table
  // first.
  std::string structValue(int index, int depth) {
    std::string out = "{";
    const auto& fields = types_[static_cast<std::size_t>(index)];
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (f) out += ",";
      out += "\"" + fields[f].first + "\":" + value(fields[f].second, depth);
    }
    return out + "}";
  }

  std::string value(const std::string& type, int depth) {
    if (type.ends_with("]")) {
      // The last bracket is the outer dimension. "uint8[][2]" splits at index 7 into the element
      // "uint8[]" and the size "2", so the result is two arrays of free length.
      const auto open = type.rfind('[');
      const std::string element = type.substr(0, open);
      const std::string size = type.substr(open + 1, type.size() - open - 2);
      // Open arrays hold 0 to 3 elements near the top and at most one from depth 2 on, which keeps
      // nested documents small. Empty arrays are wanted cases.
      const int count = size.empty() ? pick(depth < 2 ? 4 : 2) : std::stoi(size);
      std::string out = "[";
      for (int i = 0; i < count; ++i) out += (i ? "," : "") + value(element, depth + 1);
      return out + "]";
    }
    // The capital S marks the generated structs and does not match "string", which is lowercase.
    if (type.starts_with("S")) return structValue(std::stoi(type.substr(1)), depth + 1);
    if (type == "address") return address();
    if (type == "bool") return pick(2) ? "true" : "false";
    if (type == "string") {
      // These are complete JSON literals with their quotes. They cover the empty string, escapes,
      // non-ASCII text and a string of digits that must not be taken for a number.
      static const char* const kTexts[] = {R"("")", R"("hello")", R"("Gr\u00fc\u00dfe \u2713")",
                                           R"("12345678901234567890123")", R"("a\"b\\c")"};
      return kTexts[pick(static_cast<int>(std::size(kTexts)))];
    }
    // The exact match has to come before the prefix test, where "bytes" would leave no digits for
    // stoi and throw.
    if (type == "bytes") return hexBytes(pick(40));
    if (type.starts_with("bytes")) return hexBytes(std::stoi(type.substr(5)));
    if (type.starts_with("uint")) return unsignedValue(std::stoi(type.substr(4)));
    // What is left is a signed integer. The "uint" test above must run first, since cutting three
    // characters from "uint8" would leave "t8".
    return signedValue(std::stoi(type.substr(3)));
  }

  std::string address() { return "\"0x" + platform::hexEncode(randomBytes(20)) + "\""; }
  std::string hexBytes(int n) {
    return "\"0x" + platform::hexEncode(randomBytes(static_cast<std::size_t>(n))) + "\"";
  }
  Bytes randomBytes(std::size_t n) {
    Bytes out(n);
    // Keeps the low byte of a full 64-bit draw for each output byte.
    for (auto& b : out) b = static_cast<std::uint8_t>(random_());
    return out;
  }

  // A magnitude below 2^bits, big-endian, often at an edge that a double or a 64-bit word would miss.
  Bytes magnitude(int bits) {
    // Widths are multiples of 8 from 8 to 256, so there is at least one byte.
    const std::size_t size = static_cast<std::size_t>(bits / 8);
    Bytes out(size, 0);
    auto powerOfTwo = [&](int exponent, bool minusOne) {
      Bytes v(size, 0);
      // Narrow types cannot hold the wanted power, so it drops to their top bit: for 8 bits, 2^53
      // becomes 2^7 = 0x80.
      if (exponent >= bits) exponent = bits - 1;
      // For 2^53 in 64 bits the index is 8 - 1 - 6 = 1 and the bit is 1 << 5, giving 00 20
      // followed by six zero bytes.
      v[size - 1 - static_cast<std::size_t>(exponent / 8)] = static_cast<std::uint8_t>(1u << (exponent % 8));
      if (minusOne) {
        // Subtracts one with a borrow: a zero byte turns into 0xff and passes the borrow on, and
        // the first nonzero byte ends it. So 01 00 becomes 00 ff.
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
          if ((*it)-- != 0) break;
        }
      }
      return v;
    };
    // Six of the eight draws are edge values; the other two fall to random bytes.
    switch (pick(8)) {
      case 0:
        return out;  // zero
      case 1:
        return Bytes(size, 0xff);  // the largest
      case 2:
        return powerOfTwo(53, false);  // 2^53
      case 3: {                        // 2^53 + 1
        Bytes v = powerOfTwo(53, false);
        v.back() |= 1;
        return v;
      }
      case 4:
        // Both values need a type wider than 64 bits for 2^64 itself; uint64 is held to 2^63 by
        // the limit above.
        return powerOfTwo(64, pick(2));  // 2^64 or 2^64 - 1
      case 5:
        return powerOfTwo(bits - 1, pick(2));  // the top bit, alone or below
      default:
        return randomBytes(size);
    }
  }

  // Repeated long division by ten, which uses up its argument and so takes it by value. For 01 00,
  // or 256, the first pass leaves 25 and remainder 6, the next 2 and 5, then 0 and 2, which reads
  // "256".
  static std::string decimal(Bytes magnitude) {
    std::string digits;
    while (std::any_of(magnitude.begin(), magnitude.end(), [](std::uint8_t b) { return b != 0; })) {
      unsigned remainder = 0;
      for (auto& b : magnitude) {
        const unsigned v = remainder * 256 + b;
        // Fits one byte: the remainder is at most 9, so v is at most 9 * 256 + 255 = 2559 and the
        // quotient at most 255.
        b = static_cast<std::uint8_t>(v / 10);
        remainder = v % 10;
      }
      // Remainders appear from the lowest digit up, so each goes in front.
      digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    return digits.empty() ? "0" : digits;
  }

  std::string unsignedValue(int bits) {
    const Bytes m = magnitude(bits);
    // The same number may appear in three spellings, and the digest must not depend on which one
    // was drawn.
    switch (pick(3)) {
      case 0:
        return decimal(m);  // a number literal of any size
      case 1:
        return "\"" + decimal(m) + "\"";
      default:
        // Keeps the leading zero bytes, so hex text of full width is covered too.
        return "\"0x" + platform::hexEncode(m) + "\"";
    }
  }

  std::string signedValue(int bits) {
    Bytes m = magnitude(bits);
    // Leaves the sign bit free: for int8, 0xff becomes 0x7f = 127, the largest positive value.
    m[0] &= 0x7f;  // below 2^(bits-1)
    bool negative = pick(2);
    std::string digits = decimal(m);
    // The negative range reaches one further than the positive, and the masked magnitude cannot
    // express that. For int8 the top byte 0x80 gives -128.
    if (negative && pick(4) == 0) {  // -2^(bits-1), the most negative
      Bytes top(m.size(), 0);
      top[0] = 0x80;
      digits = decimal(top);
    }
    // Avoids writing "-0", which a JSON reader may treat as a floating-point negative zero.
    if (digits == "0") negative = false;
    const std::string text = (negative ? "-" : "") + digits;
    return pick(2) ? text : "\"" + text + "\"";
  }

  // All draws share this engine, so adding or moving one changes every later value and document.
  std::mt19937_64 random_;
  int structs_ = 0;
  // Entry i lists the fields of struct i as name and type, in declaration order, which is also the
  // order the type hash uses.
  std::vector<std::vector<std::pair<std::string, std::string>>> types_;
};

TEST(EVMCrossCheck, RandomTypedDataWithBigIntegersMatchesEthers) {
  // One generator serves all 60 documents, each continuing the same random sequence.
  TypedDataGenerator generator(20261218);
  std::vector<std::string> documents;
  for (int i = 0; i < 60; ++i) documents.push_back(generator.document());
  json input = {{"typedDataText", json::array()}};
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // Sent as a string inside the JSON input, so large number literals reach the peer digit for
    // digit.
    input["typedDataText"].push_back({{"key", std::string("0x") + kKeys[i % 3]}, {"text", documents[i]}});
  }
  const json peer = runPeer(input);
  ASSERT_TRUE(peer.contains("typedDataText"));
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const EIP712 doc = EIP712::fromJSON(documents[i]);
    // Prints the whole document on a mismatch, which is enough to reproduce the case alone.
    EXPECT_EQ(platform::hexEncode0x(doc.digest()), peer["typedDataText"][i]["digest"]) << documents[i];
    EXPECT_EQ(doc.sign(*platform::hexDecode(kKeys[i % 3])), peer["typedDataText"][i]["signature"]) << i;
  }
}

}  // namespace
}  // namespace brisel::wallet
