// The request router's "personal_sign" and "eth_signTypedData_v4": the parameters read, the site's
// account resolved, what is signed put into plain words, one review, and the wallet's signature only
// after the user approved it.

#include "wallet/dapps/DappProvider.h"

#include "platform/Hex.h"
#include "platform/MainActor.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappDecoder.h"

#include <future>
#include <limits>

namespace brisel::wallet {

namespace {

constexpr const char* kPlainMessageCheck = "A plain message: it can't send a transaction or approve tokens";
constexpr const char* kNotTypedData = "Not valid EIP-712 typed data.";

std::optional<std::string> textOf(const JSON& value) {
  return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

bool isAddress(const std::string& text) { return EVMAddress::parse(text).has_value(); }

// A domain's chain id, read as typed-data amounts are. None skips the check: no chain id, a value
// of another kind, or text that is no number of at most 128 bits.
std::optional<UInt128> domainChainId(const EIP712& data) {
  const auto id = DappDecoder::typedNumber(member(data.domain, "chainId"));
  return id ? *id : std::nullopt;
}

// The document as the page gave it: text as it is, anything else written back to JSON text.
std::string typedDataText(const JSON& value) {
  if (value.is_string()) return value.get<std::string>();
  try {
    return writeJSON(value);
  } catch (const std::exception&) {
    throw DappRPCError::params(kNotTypedData);
  }
}

// Reading the document: malformed JSON or the wrong shape is no typed data; a document of the
// right shape whose types cannot be encoded says why.
EIP712 readTypedData(const std::string& text) {
  try {
    return EIP712::fromJSON(text);
  } catch (const WalletError& e) {
    if (e.payload() == "Not EIP-712 typed data") throw DappRPCError::params(kNotTypedData);
    throw DappRPCError::params("Brisel can't encode this typed data: " + e.description());
  } catch (const std::exception&) {
    throw DappRPCError::params(kNotTypedData);
  }
}

}  // namespace

void DappProvider::personalSign(const JSON::array_t& params, const DappOrigin& origin,
                                Completion<std::string> done) {
  if (params.empty() || !params[0].is_string()) throw DappRPCError::params("Expected [message, address]");
  const std::string first = params[0].get<std::string>();
  const std::optional<std::string> second = params.size() > 1 ? textOf(params[1]) : std::nullopt;
  // Some pages send the address first.
  const bool addressFirst = isAddress(first) && second && !isAddress(*second);
  const std::string message = addressFirst ? *second : first;
  const std::optional<std::string> named = addressFirst ? std::optional(first) : second;
  const Account account = signer(origin, named);

  platform::Bytes bytes;
  const auto hex =
      message.starts_with("0x") ? platform::hexDecode(std::string_view(message).substr(2)) : std::nullopt;
  if (hex) {
    bytes = *hex;
  } else {
    bytes.assign(message.begin(), message.end());
  }
  const Chain chain = this->chain(origin);
  const DappIntent intent = DappDecoder::message(bytes, origin.host);
  const platform::Uuid walletID = account.wallet.id;
  const std::string reason = "Sign a message for " + origin.host;
  askSignature(
      origin, account, chain, intent, kPlainMessageCheck, {},
      [walletID, bytes, reason](WalletService& service, Completion<std::string> signed_) {
        service.dappPersonalSign(walletID, bytes, reason, std::move(signed_));
      },
      std::move(done));
}

void DappProvider::signTypedData(const JSON::array_t& params, const DappOrigin& origin,
                                 Completion<std::string> done) {
  if (params.size() < 2) throw DappRPCError::params("Expected [address, typedData]");
  const Account account = signer(origin, textOf(params[0]));
  const EIP712 data = readTypedData(typedDataText(params[1]));
  const Chain chain = this->chain(origin);

  // Only a chain id the data names can be compared; data that names none could be signed for any.
  const std::optional<UInt128> named = domainChainId(data);
  if (named && *named != UInt128(*chain.chainId)) {
    throw DappRPCError::params("The typed data is for chain " + decimalString(*named) +
                               ", but the site is on " + chain.name + " (" + std::to_string(*chain.chainId) +
                               ").");
  }
  try {
    (void)data.digest();
  } catch (const std::exception& e) {
    const auto* wallet = dynamic_cast<const WalletError*>(&e);
    throw DappRPCError::params("Brisel can't encode this typed data: " +
                               (wallet ? wallet->description() : std::string(e.what())));
  }
  // A permit or Permit2 signature lets its spender move the wallet's tokens as a send would: it
  // obeys the same switch.
  const auto kind = DappDecoder::typedDataKind(data);
  const bool spends = kind == DappDecoder::TypedDataKind::permit ||
                      kind == DappDecoder::TypedDataKind::permit2Allowance ||
                      kind == DappDecoder::TypedDataKind::permit2Transfer;
  if (spends && !chain.isTestnet && !service_.allowMainnetSends().get()) {
    throw DappRPCError(4100, WalletService::veskMainnetOffText);
  }

  std::optional<std::string> check;
  std::vector<std::string> extraWarnings;
  if (named) {
    check = "Typed data matches " + chain.name;
  } else {
    extraWarnings.push_back(
        "The typed data names no network, so Brisel couldn't check that it is meant for " + chain.name + ".");
  }
  const platform::Uuid walletID = account.wallet.id;
  const std::string reason = "Sign for " + origin.host;
  auto sign = [walletID, data, reason](WalletService& service, Completion<std::string> signed_) {
    service.dappSignTypedData(walletID, data, reason, std::move(signed_));
  };

  // Token lookups wait for the network: the decoding runs on a worker, the review on the main executor.
  std::shared_ptr<EVMClient> client = service_.evm(chain);
  workers_.spawn([this, &executor = executor_, life = std::weak_ptr<int>(life_), client, data, chain, origin,
                  account, check, extraWarnings, sign, done = std::move(done)](std::stop_token stop) mutable {
    DappIntent intent = DappDecoder::typedData(data, chain, *client, stop);
    executor.post([this, life, origin, account, chain, intent = std::move(intent), check, extraWarnings, sign,
                   done = std::move(done)]() mutable {
      if (life.expired()) return;
      try {
        askSignature(origin, account, chain, intent, check, std::move(extraWarnings), std::move(sign), done);
      } catch (...) {
        Outcome<std::string> outcome;
        outcome.error = std::current_exception();
        done(outcome);
      }
    });
  });
}

void DappProvider::askSignature(const DappOrigin& origin, const Account& account, const Chain& chain,
                                const DappIntent& intent, std::optional<std::string> check,
                                std::vector<std::string> extraWarnings,
                                std::function<void(WalletService&, Completion<std::string>)> sign,
                                Completion<std::string> done) {
  const std::string& host = origin.host;
  Header head = header(origin, account.wallet, account.address, chain);
  std::vector<std::vector<std::string>> lines = std::move(head.lines);
  lines.insert(lines.end(), intent.lines.begin(), intent.lines.end());
  std::vector<std::string> checks = std::move(head.checks);
  if (check) checks.push_back(*check);
  std::vector<std::string> warnings = std::move(head.warnings);
  warnings.insert(warnings.end(), intent.warnings.begin(), intent.warnings.end());
  warnings.insert(warnings.end(), extraWarnings.begin(), extraWarnings.end());

  core::Approval::Operation perform = [&executor = executor_, &service = service_,
                                       sign = std::move(sign)]() -> std::string {
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    // Only the job holds the promise: an executor that drops it (the app is quitting) ends the wait.
    executor.post([&service, sign, promise = std::move(promise)] {
      sign(service, [promise](Outcome<std::string>& outcome) {
        if (outcome.error) return promise->set_exception(outcome.error);
        promise->set_value(*outcome.value);
      });
    });
    return platform::awaitMain(answer);
  };
  core::Approval approval("Signature request from " + host, intent.title, std::move(lines), std::move(checks),
                          "Signed for " + host, std::nullopt, std::nullopt, std::move(warnings),
                          std::move(perform));
  ask(std::move(approval), origin, std::move(done));
}

}  // namespace brisel::wallet
