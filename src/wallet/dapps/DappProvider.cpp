/*
 * Answers the requests a page makes of the wallet. handle() turns away origins that aren't https,
 * brings the parameters into list form and passes them to route(), which answers from local state,
 * hands connecting and signing to their own methods, or forwards a read-only call to the chain's
 * client on a worker. Outcomes return through a completion, and answerFor() turns an error into
 * the one the page sees. The page's chain and account are worked out anew when needed, from
 * chains_, the connected sites and the wallets. Disconnect notices become page events through
 * emit_.
 */
#include "wallet/dapps/DappProvider.h"
#include "wallet/dapps/DappOutcome.h"

#include "platform/Text.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EVMClient.h"

#include <limits>

namespace brisel::wallet {

namespace {

using dapp::fail;
using dapp::succeed;

std::string chainIdText(std::uint64_t id) { return quantityText(UInt128(id)); }

std::string lowerAddress(const EVMAddress& address) {
  return platform::asciiLowercased(address.checksummed());
}

JSON ethAccountsPermission() {
  JSON permission = JSON::object();
  permission["parentCapability"] = "eth_accounts";
  return JSON::array({permission});
}

}  // namespace

std::vector<Chain> DappProvider::evmChains() {
  std::vector<Chain> out;
  for (const Chain& chain : Chain::all()) {
    if (chain.kind == ChainKind::evm) out.push_back(chain);
  }
  return out;
}

// Membership here is what lets a method reach the network with the page's own parameters and
// without asking the user, so only calls that change nothing belong in it. A method that is
// neither listed nor handled in route() is refused as unsupported, as eth_sendRawTransaction is.
const std::set<std::string>& DappProvider::readOnly() {
  static const std::set<std::string> methods{
      "eth_blockNumber",
      "eth_call",
      "eth_estimateGas",
      "eth_gasPrice",
      "eth_getBalance",
      "eth_getBlockByHash",
      "eth_getBlockByNumber",
      "eth_getBlockTransactionCountByHash",
      "eth_getBlockTransactionCountByNumber",
      "eth_getCode",
      "eth_getLogs",
      "eth_getProof",
      "eth_getStorageAt",
      "eth_getTransactionByBlockHashAndIndex",
      "eth_getTransactionByBlockNumberAndIndex",
      "eth_getTransactionByHash",
      "eth_getTransactionCount",
      "eth_getTransactionReceipt",
      "eth_getUncleCountByBlockHash",
      "eth_getUncleCountByBlockNumber",
      "eth_feeHistory",
      "eth_maxPriorityFeePerGas",
      "eth_blobBaseFee",
      "eth_syncing",
      "eth_createAccessList",
      "net_listening",
  };
  return methods;
}

DappProvider::DappProvider(platform::MainExecutor& executor, WalletService& service, DappPermissions& sites)
    : executor_(executor), service_(service), sites_(sites) {
  // Delivered on the main executor, and only while this router is registered.
  observation_ = sites_.observe([this](const std::string& origin) { disconnected(origin); });
}

// Work already running is told to stop, and a result that still arrives finds life_ expired and is
// dropped.
DappProvider::~DappProvider() {
  // Late completions see the router gone before anything of it is torn down.
  life_.reset();
  observation_ = {};
  workers_.requestStop();
}

void DappProvider::handle(std::string method, JSON params, DappOrigin origin, Reply reply) {
  // Comes before the method is looked at, so a plain http page gets no answer even to eth_chainId.
  if (origin.scheme != "https") {
    reply(DappAnswer::failure(DappRPCError::unauthorized()));
    return;
  }
  JSON::array_t list;
  if (params.is_array()) {
    list = params.get<JSON::array_t>();
  } else if (!params.is_null()) {
    // A lone value counts as a list of one: {"chainId": "0x1"} is handled as [{"chainId": "0x1"}].
    // Null gives an empty list.
    list.push_back(std::move(params));
  }
  route(method, list, origin, [reply = std::move(reply)](Outcome<JSON>& outcome) {
    if (outcome.error) {
      reply(DappAnswer::failure(answerFor(outcome.error)));
    } else {
      reply(DappAnswer::success(std::move(*outcome.value)));
    }
  });
}

// Rethrows the stored exception to sort it by type. Errors already meant for the page pass as they
// are, a cancelled wallet action becomes a rejection, and a node's error keeps its own code and
// payload. The rest is reported as -32603 with its text.
DappRPCError DappProvider::answerFor(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const DappRPCError& page) {
    return page;
  } catch (const WalletError& wallet) {
    if (wallet.kind() == WalletError::Kind::cancelled) return DappRPCError::rejected();
    if (wallet.kind() == WalletError::Kind::rpc) return DappRPCError(wallet.code(), wallet.payload());
    return DappRPCError(-32603, wallet.description().empty() ? "Wallet error" : wallet.description());
  } catch (const std::exception& other) {
    return DappRPCError(-32603, other.what());
  } catch (...) {
    return DappRPCError(-32603, "Unknown error");
  }
}

// Errors thrown while a request is routed end in the catch at the bottom and reach the page as its
// answer, so the helpers called here may simply throw.
void DappProvider::route(const std::string& method, const JSON::array_t& params, const DappOrigin& origin,
                         Completion<JSON> done) {
  try {
    // Tested before the EVM chain is looked up, which these methods don't need. They take a single
    // parameter object, and an empty one stands in when the page sent none.
    if (method.starts_with("sol_")) {
      return solana(method, params.empty() ? JSON::object() : params.front(), origin, std::move(done));
    }
    const Chain chain = this->chain(origin);
    if (method == "eth_chainId") return succeed(done, JSON(chainIdText(*chain.chainId)));
    // Plain decimal text, unlike eth_chainId: chain 137 is "137" here and "0x89" there.
    if (method == "net_version") return succeed(done, JSON(std::to_string(*chain.chainId)));
    if (method == "web3_clientVersion") return succeed(done, JSON("Brisel"));
    if (method == "eth_accounts") {
      // A site without a usable account gets an empty list rather than an error, so a page can ask
      // without prompting the user.
      const auto account = this->account(origin);
      return succeed(done, account ? JSON::array({lowerAddress(account->address)}) : JSON::array());
    }
    if (method == "eth_coinbase") {
      const auto account = this->account(origin);
      return succeed(done, account ? JSON(lowerAddress(account->address)) : JSON(nullptr));
    }
    if (method == "eth_requestAccounts" || method == "wallet_requestPermissions") {
      const bool permissions = method == "wallet_requestPermissions";
      // Both methods run the same connect flow and differ only in the answer: the permission
      // object or the connected address.
      return connect(origin, [done, permissions](Outcome<std::string>& outcome) {
        if (outcome.error) return fail(done, outcome.error);
        succeed(done, permissions ? ethAccountsPermission() : JSON::array({*outcome.value}));
      });
    }
    if (method == "wallet_getPermissions") {
      return succeed(done, this->account(origin) ? ethAccountsPermission() : JSON::array());
    }
    if (method == "wallet_revokePermissions") {
      // Drops the Solana side too, since the whole site record is removed.
      sites_.disconnect(origin.description());
      return succeed(done, JSON(nullptr));
    }
    if (method == "wallet_switchEthereumChain" || method == "wallet_addEthereumChain") {
      switchEthereumChain(params, origin);
      return succeed(done, JSON(nullptr));
    }
    if (method == "eth_sendTransaction") {
      return sendTransaction(params, origin, [done](Outcome<std::string>& outcome) {
        if (outcome.error) return fail(done, outcome.error);
        succeed(done, JSON(*outcome.value));
      });
    }
    if (method == "personal_sign" || method == "eth_signTypedData_v4") {
      auto answer = [done](Outcome<std::string>& outcome) {
        if (outcome.error) return fail(done, outcome.error);
        succeed(done, JSON(*outcome.value));
      };
      if (method == "personal_sign") return personalSign(params, origin, std::move(answer));
      return signTypedData(params, origin, std::move(answer));
    }
    if (method == "eth_sign") {
      throw DappRPCError(4200,
                         "Brisel doesn't support eth_sign (it can sign a transaction blindly); the site "
                         "should use personal_sign.");
    }
    if (method == "eth_signTypedData" || method == "eth_signTypedData_v1" ||
        method == "eth_signTypedData_v3") {
      throw DappRPCError(4200,
                         "Brisel doesn't support " + method + "; the site should use eth_signTypedData_v4.");
    }
    if (readOnly().contains(method)) return forward(method, params, chain, std::move(done));
    throw DappRPCError::unsupported(method);
  } catch (...) {
    fail(done, std::current_exception());
  }
}

void DappProvider::forward(const std::string& method, const JSON::array_t& params, const Chain& chain,
                           Completion<JSON> done) {
  // The shared pointer goes into the worker, so the client lives as long as the call does.
  std::shared_ptr<EVMClient> client = service_.evm(chain);
  // The worker must not capture `this`, because the router may be destroyed while the call runs.
  // It takes the executor by reference and life_ weakly instead.
  workers_.spawn([&executor = executor_, life = std::weak_ptr<int>(life_), client = std::move(client), method,
                  params, done = std::move(done)](std::stop_token stop) mutable {
    Outcome<JSON> outcome;
    try {
      // The client's own reader bounds the answer; what it gives passes to the page unchanged.
      outcome.value = client->rpc().call(method, params, stop);
    } catch (...) {
      outcome.error = std::current_exception();
    }
    executor.post([life, done = std::move(done), outcome = std::move(outcome)]() mutable {
      // Checked on the main executor just before the answer is delivered. `done` may lead back
      // into the router, so once that is gone the result is discarded.
      if (!life.expired()) done(outcome);
    });
  });
}

// Serves both the switch and the add request: of the parameters only chainId is read, so a page
// can't bring in a chain of its own. The id must belong to a known EVM chain, else the page gets
// 4902.
void DappProvider::switchEthereumChain(const JSON::array_t& params, const DappOrigin& origin) {
  const DappRPCError expected = DappRPCError::params("Expected [{ chainId }]");
  if (params.empty() || !params[0].is_object() || params[0].empty()) throw expected;
  const JSON* id = member(params[0], "chainId");
  if (!id || !id->is_string()) throw expected;
  const auto quantity = uint128FromQuantity(id->get_ref<const std::string&>());
  // The range is checked before narrowing; without it 2^64 + 1 would be cut down to 1 and select
  // another chain.
  if (!quantity || *quantity > std::numeric_limits<std::uint64_t>::max()) throw expected;
  const auto chainID = static_cast<std::uint64_t>(*quantity);
  const Chain* chain = Chain::withChainId(chainID);
  if (!chain || chain->kind != ChainKind::evm) {
    throw DappRPCError(4902, "Brisel doesn't support chain " + std::to_string(chainID) + " yet.");
  }
  // Already on that chain: the request succeeds with no event and no notice.
  if (chain->id == this->chain(origin).id) return;
  switchChain(origin, *chain);
  if (auto presenter = presenter_.lock()) presenter->notice(origin.host + " switched to " + chain->name);
}

// A chain chosen during this run wins over the one saved with the site, and the default serves an
// origin that has neither. An id that doesn't name a known EVM chain also falls back to the
// default, so callers can rely on getting an EVM chain.
Chain DappProvider::chain(const DappOrigin& origin) const {
  std::uint64_t id = *defaultChain().chainId;
  if (const auto it = chains_.find(origin); it != chains_.end()) {
    id = it->second;
  } else if (const auto site = sites_.site(origin)) {
    id = site->chainID;
  }
  const Chain* found = Chain::withChainId(id);
  if (found && found->kind == ChainKind::evm) return *found;
  return defaultChain();
}

// Gives an account only while the site's wallet still exists and its EVM address equals the one
// the user connected. If either has changed, the site counts as not connected.
std::optional<DappProvider::Account> DappProvider::account(const DappOrigin& origin) const {
  const auto site = sites_.site(origin);
  if (!site) return std::nullopt;
  const auto& wallets = service_.wallets().get();
  const auto wallet = std::find_if(wallets.begin(), wallets.end(),
                                   [&](const WalletRecord& w) { return w.id == site->walletID; });
  if (wallet == wallets.end()) return std::nullopt;
  const auto own = EVMAddress::parse(wallet->evmAddress);
  const auto remembered = EVMAddress::parse(site->address);
  if (!own || !remembered || *own != *remembered) return std::nullopt;
  return Account{*wallet, *own};
}

void DappProvider::switchChain(const DappOrigin& origin, const Chain& chain) {
  if (chain.kind != ChainKind::evm || !chain.chainId) return;
  // Read before chains_ is updated, as afterwards chain() would return the new chain and the
  // comparison below would never see a change.
  const Chain before = this->chain(origin);
  chains_[origin] = *chain.chainId;
  // Takes effect only for a connected site; for others the choice lives in chains_ alone.
  sites_.setChain(origin, *chain.chainId);
  if (chain.id != before.id && emit_) emit_(origin, "chainChanged", JSON(chainIdText(*chain.chainId)));
}

// Turns the origin text of the notice back into an origin and tells the page that both its EVM and
// its Solana accounts are gone, whichever of them it had.
void DappProvider::disconnected(const std::string& text) {
  const auto origin = DappOrigin::fromURL(text);
  if (!origin) return;
  if (emit_) emit_(*origin, "accountsChanged", JSON::array());
  if (emit_) emit_(*origin, "solana:accounts", JSON::array());
}

// Picks the account a request acts for and throws unless the site is connected. An address named
// by the page must be the connected one; with none named, the connected account is used.
DappProvider::Account DappProvider::signer(const DappOrigin& origin,
                                           const std::optional<std::string>& named) {
  const auto account = this->account(origin);
  if (!account) throw DappRPCError::unauthorized();
  if (named) {
    const auto address = EVMAddress::parse(*named);
    if (!address || *address != account->address) {
      throw DappRPCError(4100, "The site asked for an account that isn't connected.");
    }
  }
  // Reached only after the checks, so a refused request doesn't count as a use of the site.
  sites_.touch(origin);
  return *account;
}

int DappProvider::waiting(const DappOrigin& origin) const {
  // Uses find() so that asking about an unknown origin gives 0 without adding an entry.
  const auto it = waiting_.find(origin);
  return it == waiting_.end() ? 0 : it->second;
}

}  // namespace brisel::wallet
