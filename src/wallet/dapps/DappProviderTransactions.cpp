// The request router's "eth_sendTransaction": the page's transaction read into the wallet's shape,
// prepared, decoded, simulated and priced at once, put to the spending policy, reviewed, and sent
// only after the user approved it.

#include "wallet/dapps/DappProvider.h"

#include "platform/Date.h"
#include "platform/Hex.h"
#include "platform/Log.h"
#include "platform/MainActor.h"
#include "wallet/Bytes.h"
#include "wallet/WalletError.h"
#include "wallet/dapps/DappDecoder.h"
#include "wallet/service/ConcurrentReads.h"
#include "wallet/service/MoveWait.h"

#include <future>
#include <limits>
#include <span>
#include <vector>

namespace brisel::wallet {

namespace {

// Compared by exact text with the policy's passed checks in continueReview, so it has to stay the
// same wording the policy uses for that check.
constexpr const char* kOwnAddress = "Pays out to your own address";

// A key that holds another JSON type gives the same null as an absent key, so callers handle both
// alike. The result points into `object` and lives no longer than it.
const JSON* stringMember(const JSON& object, std::string_view key) {
  const JSON* found = member(object, key);
  return found && found->is_string() ? found : nullptr;
}

// Hex bytes as pages write them: an optional "0x"/"0X", an odd digit count read with a leading "0".
std::optional<platform::Bytes> pageHex(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Padding goes in front so that the digits keep their value: "0xabc" loses its prefix, becomes
  // "0abc" and reads as the bytes 0a bc.
  if (text.size() % 2 == 1) return platform::hexDecode("0" + std::string(text));
  return platform::hexDecode(text);
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) out += (out.empty() ? "" : " ") + text;
  return out;
}

}  // namespace

// One transaction request between its parsing and its review: the two halves that run at once (the
// wallet's preparation, and the decoding with its prices and simulation) meet here on the main
// executor, and the review goes on only once both have ended.
struct DappProvider::TransactionReview {
  DappOrigin origin;
  std::optional<Account> account;
  Chain chain;
  DappTransactionRequest request;
  // Moved out by reviewTransaction once both halves are in, so the page's answer is given from
  // there on and not through this field.
  Completion<std::string> done;
  // Set off when the preparation fails; the worker's token follows it, which cuts the decoding,
  // prices and simulation short.
  std::stop_source stop;
  // Empty means the preparation is still running. A failed one is also stored here, with its
  // error, because the join waits for an ending and not for a success.
  std::optional<Outcome<PreparedDappTransaction>> prepared;
  std::optional<DappIntent> intent;
};

// Fills `account` and `chain` as well as returning the request, and throws DappRPCError for input
// it refuses. The signer and the site's chain are settled first, since the chain check needs them.
DappTransactionRequest DappProvider::transactionRequest(const JSON::array_t& params, const DappOrigin& origin,
                                                        std::optional<Account>& account, Chain& chain) {
  if (params.empty() || !params[0].is_object()) throw DappRPCError::params("Expected [transaction]");
  const JSON& object = params[0];
  std::optional<std::string> named;
  if (const JSON* from = stringMember(object, "from")) named = from->get<std::string>();
  account = signer(origin, named);
  chain = this->chain(origin);
  if (const JSON* id = stringMember(object, "chainId")) {
    const auto asked = uint128FromQuantity(id->get_ref<const std::string&>());
    // The site's current chain decides, and the page's id can only disagree with it. With the site
    // on chain 1, a "chainId" of "0x89" is refused with a text that names chain 137.
    if (asked && *asked != UInt128(*chain.chainId)) {
      throw DappRPCError::params("The transaction is for chain " + decimalString(*asked) +
                                 ", but the site is on " + chain.name + ".");
    }
  }
  // A transaction without a recipient creates a contract, so a missing and an empty "to" both end
  // here with 4200, apart from the -32602 of an address that doesn't parse.
  const JSON* to = stringMember(object, "to");
  if (!to || to->get_ref<const std::string&>().empty()) {
    throw DappRPCError(4200, "Brisel doesn't support deploying contracts from a web page.");
  }
  const auto target = EVMAddress::parse(to->get_ref<const std::string&>());
  if (!target) throw DappRPCError::params("Bad 'to' address.");
  DappTransactionRequest request;
  request.from = account->address;
  request.to = *target;
  if (const JSON* value = stringMember(object, "value")) {
    const auto parsed = uint128FromQuantity(value->get_ref<const std::string&>());
    if (!parsed) throw DappRPCError::params("Bad 'value'.");
    request.value = *parsed;
  }
  const JSON* data = stringMember(object, "data");
  // "input" is read only when "data" is no string. With neither, "0x" decodes as no bytes, and
  // sendTransaction then starts no simulation.
  if (!data) data = stringMember(object, "input");
  const auto bytes = pageHex(data ? std::string_view(data->get_ref<const std::string&>()) : "0x");
  if (!bytes) throw DappRPCError::params("Bad 'data'.");
  request.data = *bytes;
  if (const JSON* gas = stringMember(object, "gas")) {
    const auto parsed = uint128FromQuantity(gas->get_ref<const std::string&>());
    if (!parsed) throw DappRPCError::params("Bad 'gas'.");
    // A gas of zero or beyond 64 bits leaves the request's gas as it was instead of refusing the
    // transaction. Without the upper bound the cast would wrap: 2^64 would turn into 0.
    if (*parsed != 0 && *parsed <= std::numeric_limits<std::uint64_t>::max())
      request.gas = static_cast<std::uint64_t>(*parsed);
  }
  return request;
}

// Parses on the calling thread, then starts the preparation and a worker job side by side. Each
// half stores its result in the shared review and calls reviewTransaction, and whichever ends
// second carries the review on.
void DappProvider::sendTransaction(const JSON::array_t& params, const DappOrigin& origin,
                                   Completion<std::string> done) {
  auto review = std::make_shared<TransactionReview>();
  try {
    // A refused request is answered through `done` right here, which works because `done` is moved
    // into the review only after this block.
    review->request = transactionRequest(params, origin, review->account, review->chain);
  } catch (...) {
    Outcome<std::string> outcome;
    outcome.error = std::current_exception();
    return done(outcome);
  }
  review->origin = origin;
  review->done = std::move(done);
  const Chain& chain = review->chain;
  const DappTransactionRequest& request = review->request;

  // Prices: none on a test network; else the router's own source, or the wallet's prices as the daily
  // limit counts a move (the last one seen for an asset without one now, noted in `older`).
  Prices prices;
  // Written while the price read runs and looked at only after that read was awaited, so the map
  // needs no lock. It is shared because the price function outlives this call.
  const auto older = std::make_shared<std::map<std::string, DollarValue>>();
  if (!chain.isTestnet) {
    // The router's own source notes nothing in `older`, so no old-price warning follows from it.
    prices = prices_;
    if (!prices && service_.priceFeed()) {
      prices = [spend = service_.spendPrices(), older](std::stop_token stop) {
        DappDecoder::Prices out;
        for (const auto& [symbol, price] : spend.all(stop)) {
          out[symbol] = price.usd.toDouble();
          if (price.seen) (*older)[symbol] = price;
        }
        return out;
      };
    }
  }

  std::shared_ptr<EVMClient> client = service_.evm(chain);
  // Callbacks test this before they touch `this`: the provider may be gone by the time a half
  // ends.
  auto life = std::weak_ptr<int>(life_);
  service_.prepareDappTransaction(request, review->account->wallet.id, chain,
                                  [this, life, review](Outcome<PreparedDappTransaction>& outcome) {
                                    if (life.expired()) return;
                                    // A failed preparation ends the request: the other half is asked to stop, and awaited.
                                    if (outcome.error) review->stop.request_stop();
                                    review->prepared = std::move(outcome);
                                    reviewTransaction(review);
                                  });
  // The executor is captured on its own so the worker can post without going through `this`.
  // Though `chain` and `request` are references here, capturing them by value copies them, so the
  // worker doesn't read the review's fields off the main executor.
  workers_.spawn([this, &executor = executor_, life, review, client, chain, request, prices, older,
                  stop = review->stop.get_token()](std::stop_token group) {
    // Joins two reasons to stop, the worker group's and this request's, into one token. The
    // callbacks are declared after `both` and so are unhooked before it is destroyed.
    std::stop_source both;
    std::stop_callback fromGroup(group, [&] { both.request_stop(); });
    std::stop_callback fromRequest(stop, [&] { both.request_stop(); });
    const std::stop_token token = both.get_token();
    DappIntent intent;
    try {
      ConcurrentReads reads(token);
      auto priceRead = reads.start([&](std::stop_token inner) -> DappDecoder::Prices {
        // No source, or one that fails, gives an empty price list: the transaction is still
        // decoded, only without prices.
        if (!prices) return {};
        try {
          return prices(inner);
        } catch (const std::exception& e) {
          platform::Log("dapps").notice(std::string("No prices for a site's transaction: ") + e.what());
          return {};
        }
      });
      std::optional<std::future<std::optional<EVMSimulatedTransfers>>> simulationRead;
      // Without call data there is no contract call to simulate, and the future stays unset.
      if (!request.data.empty()) {
        simulationRead = reads.start([&](std::stop_token inner) -> std::optional<EVMSimulatedTransfers> {
          try {
            return client->simulateDappTransfers(request.from, request.to, request.data, request.value,
                                                 inner);
          } catch (const std::exception& e) {
            // A simulation that fails, or an answer that can't be read, is no failure of the request.
            platform::Log("dapps").info(std::string("A site's transaction was not simulated: ") + e.what());
            return std::nullopt;
          }
        });
      }
      // Decoding needs the prices, so they are awaited first, while the simulation started above
      // keeps running. Its result is applied last because it amends the decoded intent.
      const DappDecoder::Prices known = reads.await(priceRead);
      intent = DappDecoder::transaction(request, chain, *client, known, token);
      std::optional<EVMSimulatedTransfers> simulation;
      if (simulationRead) simulation = reads.await(*simulationRead);
      DappDecoder::applySimulation(intent, simulation, request, chain, *client, known, token);
      // Only the chain's own coin is valued at a price (tokens count at one dollar or not at all).
      if (const auto used = older->find(chain.nativeSymbol); used != older->end() && intent.outflowUSD)
        intent.warnings.push_back(
            SpendPrices::olderPriceText(chain.nativeSymbol, used->second, platform::Date::now()));
    } catch (const std::exception& e) {
      platform::Log("dapps").error(std::string("A site's transaction could not be read: ") + e.what());
    }
    // Posted after the catch, so the join gets its second half even when a stop ended the reads
    // early. `mutable` lets the job move the intent out instead of copying it.
    executor.post([this, life, review, intent = std::move(intent)]() mutable {
      if (life.expired()) return;
      review->intent = std::move(intent);
      reviewTransaction(review);
    });
  });
}

void DappProvider::reviewTransaction(const std::shared_ptr<TransactionReview>& review) {
  if (!review->prepared || !review->intent) return;  // the other half is still running
  // Held as a local and lent to continueReview, so the catch below can still answer the page with
  // whatever was thrown, be it a failed preparation, an excessive fee or a policy block.
  auto done = std::move(review->done);
  if (!done) return;
  try {
    continueReview(*review, done);
  } catch (...) {
    Outcome<std::string> outcome;
    outcome.error = std::current_exception();
    done(outcome);
  }
}

SendRecorder::Alongside DappProvider::alongside(DappSentTransaction sent) const {
  // With no `ahead` callback set there is nothing to record, and the sending gets an empty pair.
  if (!sentRecord_.ahead) return {};
  return {[ahead = sentRecord_.ahead, sent](const std::string& hash) {
            // The hash isn't known until the sending calls back, so it is filled into a copy here.
            // The lambda holds its own `ahead` and `sent`, and needs no provider.
            DappSentTransaction named = sent;
            named.hash = hash;
            ahead(named);
          },
          sentRecord_.unsent};
}

// Builds the review from both finished halves and hands it to `ask`. Refusals leave as exceptions,
// all of them before anything is shown for approval.
void DappProvider::continueReview(TransactionReview& review, const Completion<std::string>& done) {
  Outcome<PreparedDappTransaction>& preparedOutcome = *review.prepared;
  if (preparedOutcome.error) {
    try {
      std::rethrow_exception(preparedOutcome.error);
    } catch (const WalletError& e) {
      // Only the too-large fee is reworded as a parameter error, matching the check on the fees
      // below; other errors go on unchanged.
      if (e.kind() == WalletError::Kind::blocked && e.payload() == WalletService::dappFeeTooLargeText)
        throw DappRPCError::params(e.payload());
      throw;
    }
  }
  const PreparedDappTransaction& prepared = *preparedOutcome.value;
  DappIntent& intent = *review.intent;
  const Chain& chain = review.chain;
  const std::string& host = review.origin.host;
  const auto fees = prepared.networkFees();
  if (!fees) throw DappRPCError::params(WalletService::dappFeeTooLargeText);

  Header head = header(review.origin, review.account->wallet, review.account->address, chain);
  std::vector<std::vector<std::string>> lines = std::move(head.lines);
  lines.insert(lines.end(), intent.lines.begin(), intent.lines.end());
  lines.push_back(
      {"Network fee", "up to " + Units::format(*fees, chain.nativeDecimals, 8) + " " + chain.nativeSymbol});
  std::vector<std::string> checks = std::move(head.checks);
  checks.push_back("Built transaction matches the site's request, checked again after signing");
  checks.insert(checks.end(), intent.checks.begin(), intent.checks.end());
  std::vector<std::string> warnings = std::move(head.warnings);
  warnings.insert(warnings.end(), intent.warnings.begin(), intent.warnings.end());
  if (prepared.simulated) {
    checks.push_back("Simulated on " + chain.name + ": it doesn't fail");
  } else {
    // Put at the front, ahead of the header's and the decoder's warnings. The fee warning below is
    // inserted the same way afterwards, so when both apply it comes first and this one second.
    warnings.insert(warnings.begin(), "Simulation failed: " + prepared.simulationDetail +
                                          " It will probably fail and still cost a fee.");
  }
  if (prepared.feeCovered) {
    checks.push_back("Enough " + chain.nativeSymbol + " for the network fee");
  } else {
    warnings.insert(warnings.begin(), "Not enough " + chain.nativeSymbol + " on " + chain.name +
                                          " for this and its network fee (have " +
                                          Units::format(prepared.nativeBalance, chain.nativeDecimals, 6) +
                                          "). The network will refuse it.");
  }

  // Stays empty when no funds move or the outflow has no dollar value; it goes along with the
  // sending as the amount spent.
  std::optional<Decimal> spent;
  if (intent.movesFunds) {
    // Every recipient of a batch is judged as a single one would be; the dollars are their total.
    std::vector<SpendPolicy::Payee> payees;
    if (intent.payee) {
      payees.push_back({intent.payee->checksummed(), ChainKind::evm});
      for (const EVMAddress& other : intent.otherPayees)
        payees.push_back({other.checksummed(), ChainKind::evm});
    }
    // An unpriced outflow reaches the policy as "no amount", not as zero dollars. The double is
    // for the policy only; `spent` keeps the Decimal.
    const std::optional<double> usd =
        intent.outflowUSD ? std::optional(intent.outflowUSD->toDouble()) : std::nullopt;
    const PolicyVerdict verdict = service_.policy().evaluate(usd, std::span<const SpendPolicy::Payee>(payees),
                                                             ActionOrigin::user, platform::Date::now());
    if (verdict.decision == PolicyVerdict::Decision::block) {
      // The user's notice shows the first reason while the page gets all of them: blocks "A" and
      // "B" give a notice "A" and an error ending in "A B". A presenter that is gone skips the
      // notice, not the refusal.
      if (auto presenter = presenter_.lock())
        presenter->notice(verdict.blocks.empty() ? "Blocked by your spending policy"
                                                 : verdict.blocks.front());
      throw DappRPCError(4001, "Blocked by Brisel's spending policy: " + joined(verdict.blocks));
    }
    for (const auto& passed : verdict.passed) {
      // Without a payee the policy was given no recipients, so a check about the recipient being
      // the user's own address would describe nothing on the screen.
      if (!intent.payee && passed == kOwnAddress) continue;
      checks.push_back(passed);
    }
    warnings.insert(warnings.end(), verdict.warnings.begin(), verdict.warnings.end());
    spent = intent.outflowUSD;
  }

  const std::string reason = intent.title + " on " + host;
  // Its activity row goes on record beside its pending-book entry, before it leaves.
  const SendRecorder::Alongside record = alongside({chain, "", intent.title, host, prepared.walletID});
  // Runs after approval, when this call's locals are gone, hence the copies. The executor and the
  // service are held by reference and must outlive it. It waits for an answer that an executor job
  // delivers, so it must not run on that executor.
  core::Approval::Operation perform = [&executor = executor_, &service = service_, prepared, reason, spent,
                                       record, book = service_.pendingSends()]() -> std::string {
    // Shared because the sending's completion needs it after the posted job has returned.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    // Only the job holds the promise: an executor that drops it (the app is quitting) ends the wait.
    executor.post([&service, prepared, reason, spent, record, promise = std::move(promise)] {
      service.executeDappTransaction(
          prepared, reason, spent,
          [promise](Outcome<std::string>& outcome) {
            // The stored exception comes out again where the answer is read. The return matters: a
            // promise can be set only once.
            if (outcome.error) return promise->set_exception(outcome.error);
            promise->set_value(*outcome.value);
          },
          record);
    });
    return awaitMove(answer, book.get(), prepared.review);
  };
  core::Approval approval("Transaction from " + host, intent.title, std::move(lines), std::move(checks),
                          "Sent to " + chain.name, std::nullopt, std::nullopt, std::move(warnings),
                          std::move(perform));
  // From here `ask` is responsible for answering the page; this path doesn't call `done` itself.
  ask(std::move(approval), review.origin, done);
}

}  // namespace brisel::wallet
