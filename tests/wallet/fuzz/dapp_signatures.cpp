// Fuzzes what the review shows of a page's signature request: the bytes as a message, and as a
// typed-data document read by the wallet's reader and then decoded (a node that never answers
// stands behind the token lookups). Nothing may crash, and every row is a label and a value.

#include "wallet/Chain.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/evm/EIP712.h"
#include "wallet/rpc/RpcTransport.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string_view>

using namespace brisel::wallet;

namespace {

class NoNode final : public RpcTransport {
 public:
  RpcAnswer post(const RpcRequest&, std::stop_token) override { throw std::runtime_error("no node"); }
};

void checkRows(const DappIntent& intent) {
  for (const auto& row : intent.lines) {
    if (row.size() != 2) std::abort();
  }
  if (intent.movesFunds || intent.payee || intent.outflowUSD) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const EVMClient client("http://127.0.0.1:9/", std::make_shared<NoNode>());
  const std::span<const std::uint8_t> bytes(data, size);
  checkRows(DappDecoder::message(bytes, "app.example"));
  try {
    const EIP712 doc = EIP712::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)DappDecoder::typedDataKind(doc);
    checkRows(DappDecoder::typedData(doc, Chain::ethereum(), client));
  } catch (const std::exception&) {}
  return 0;
}
