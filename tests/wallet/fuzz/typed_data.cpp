// Fuzzes what pages send for signing: the wallet's JSON reader and typed-data documents, read whole
// and, to reach the value encoders more often, as one member value of a fixed type. Nothing may
// crash; the reader must agree with the plain parser, and a document that signs must give the same
// digest when written out and read again.

#include "wallet/evm/EIP712.h"
#include "wallet/JSON.h"
#include "wallet/WalletError.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

using namespace brisel::wallet;

namespace {

const char* const kTypes[] = {"uint256", "int8",   "uint64",    "int256",   "bytes",    "bytes4",
                              "bytes32", "string", "bool",      "address",  "uint8[2]", "int16[]",
                              "R",       "R[]",    "bytes[][]", "Missing[]"};

void checkRoundTrip(const EIP712& doc) {
  const auto digest = doc.digest();
  JSON types = JSON::object();
  for (const auto& [name, fields] : doc.types) {
    JSON list = JSON::array();
    for (const auto& field : fields) list.push_back({{"name", field.name}, {"type", field.type}});
    types[name] = std::move(list);
  }
  const JSON written = {
      {"types", types}, {"primaryType", doc.primaryType}, {"domain", doc.domain}, {"message", doc.message}};
  if (EIP712::fromJSON(written.dump()).digest() != digest) std::abort();
}

void signWhole(std::string_view text) {
  try {
    checkRoundTrip(EIP712::fromJSON(text));
  } catch (const WalletError&) {
  } catch (const nlohmann::json::exception&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The reader gives what the parser gives, unless it refuses the nesting.
  try {
    const JSON read = readJSON(text, {.maxDepth = 32});
    if (read != JSON::parse(text)) std::abort();
  } catch (const WalletError&) {
  } catch (const nlohmann::json::exception&) {}

  signWhole(text);

  if (size > 0) {
    const std::string type = kTypes[data[0] % std::size(kTypes)];
    const std::string value(text.substr(1));
    signWhole(R"({"types":{"T":[{"name":"v","type":")" + type +
              R"("}],"R":[{"name":"r","type":"R[]"},{"name":"n","type":"uint8"}]},"primaryType":"T",)"
              R"("domain":{"name":"Fuzz","chainId":1},"message":{"v":)" +
              value + "}}");
  }
  return 0;
}
