// WalletService: batch sends, planned from a recipients list and run row by row under one unlock.

#include "wallet/service/WalletService.h"

#include "core/tools/RecipientTable.h"
#include "platform/FailureSentence.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "wallet/Units.h"
#include "wallet/WalletError.h"
#include "wallet/evm/ENS.h"
#include "wallet/evm/ERC20.h"
#include "wallet/keys/Secp256k1.h"
#include "wallet/service/BroadcastFailure.h"
#include "wallet/service/ConcurrentReads.h"
#include "wallet/service/HazardScan.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <map>

namespace brisel::wallet {

namespace {

using Status = BatchRow::Status;

// Plans a list of payments on an EVM chain, sends them one after another under a single key
// unlock, and looks up sent rows whose outcome is still open. Planning sorts rows into ready and
// invalid, then a background job reads fees, balances and prices to fill the plan's blocks,
// warnings and checks. A run refuses a plan with blocks, tests its rows again, holds their value
// against the daily limit, signs them with consecutive nonces and broadcasts row by row. The
// pending book links runs and look-ups: a row is entered there before its broadcast and settled
// once its fate is known.
constexpr UInt128 kMax = std::numeric_limits<UInt128>::max();
constexpr const char* kNotConfirmed = "Not confirmed yet";
constexpr const char* kFailedOnChain = "Failed on chain";
constexpr const char* kNeverLanded = "Didn't go through";

std::optional<UInt128> times(UInt128 a, UInt128 b) {
  // Dividing keeps the test itself from wrapping, and the zero check protects the divisor. With a
  // = 3, b = kMax / 3 still fits; one more in b gives nullopt.
  if (a != 0 && b > kMax / a) return std::nullopt;
  return a * b;
}
std::optional<UInt128> plus(UInt128 a, UInt128 b) {
  // kMax - a can't wrap, while testing a + b against kMax would come too late.
  if (b > kMax - a) return std::nullopt;
  return a + b;
}

std::string sentenceOf(const std::exception& e) { return platform::failureSentence(e, "wallet"); }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : " ") + line;
  return out;
}

// The row's amount in base units, when it reads and is above 0.
std::optional<UInt128> baseUnits(const std::string& amount, int decimals) {
  // Text that doesn't parse and an amount of zero both come back as nullopt, so callers need one
  // test. Exceptions other than WalletError pass through.
  try {
    const UInt128 value = Units::parse(amount, decimals);
    if (value == 0) return std::nullopt;
    return value;
  } catch (const WalletError&) {
    return std::nullopt;
  }
}

bool mixedCase(std::string_view body) {
  // The names read in reverse of the test: lower means no capital was found, upper means no small
  // letter was. Both are true for a body of digits alone, so "1234" and "12ab" are not mixed, and
  // "12aB" is.
  const bool lower = std::none_of(body.begin(), body.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool upper = std::none_of(body.begin(), body.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return !lower && !upper;
}

std::string plural(std::size_t n, const std::string& one, const std::string& many) {
  // The words bring their own leading space: with " row" and " rows", 1 gives "1 row" and 3 gives
  // "3 rows".
  return std::to_string(n) + (n == 1 ? one : many);
}

// The paying wallet for a batch, after the checks every plan makes before reading anything.
WalletRecord batchWallet(const std::vector<WalletRecord>& wallets,
                         const std::optional<WalletRecord>& selected,
                         const std::optional<platform::Uuid>& walletID, const Chain& chain, bool mainnetSends,
                         std::size_t count) {
  std::optional<WalletRecord> wallet;
  if (walletID) {
    for (const auto& record : wallets) {
      if (record.id == *walletID) wallet = record;
    }
  }
  // An id that matches no record also ends up here. The plan stores the id of the wallet returned,
  // so a later run pays from that same wallet.
  if (!wallet) wallet = selected;
  if (!wallet) throw WalletError::vault(WalletService::noWalletText);
  if (!WalletService::batchSupported(chain)) {
    throw WalletError::blocked(
        "Batch sends work on EVM networks for now (Base, Ethereum, Arbitrum, BNB Chain, Polygon, Monad). "
        "On " +
        chain.name + ", send one at a time from Wallets.");
  }
  // Testnets pass whatever the mainnet switch says.
  if (!chain.isTestnet && !mainnetSends)
    throw WalletError::blocked("Sends on " + chain.name + " are off in this build.");
  if (count == 0) throw WalletError::blocked("No recipients in the list.");
  // A list of exactly batchMax rows is still accepted.
  if (count > WalletService::batchMax) {
    throw WalletError::blocked("That's " + std::to_string(count) + " recipients. A batch takes up to " +
                               std::to_string(WalletService::batchMax) + "; split the list.");
  }
  return *wallet;
}

template <class T>
void failWith(const WalletService::Completion<T>& done, std::exception_ptr error) {
  // Delivers the error through the completion at once, on the calling thread, so early refusals
  // and job failures reach the caller by the same route. An empty completion is tolerated.
  WalletService::Outcome<T> outcome;
  outcome.error = std::move(error);
  if (done) done(outcome);
}

}  // namespace

// MARK: - Planning

void WalletService::planBatch(std::optional<platform::Uuid> walletID, const Chain& chain,
                              const std::string& symbol, std::vector<BatchRecipient> recipients,
                              ActionOrigin origin, std::optional<std::string> source, bool fromPicture,
                              Completion<BatchPlan> done) {
  // Stays empty for the chain's own coin; the overload below reads an empty asset as a coin batch.
  std::optional<Token> asset;
  try {
    // The returned wallet is dropped on purpose of order: the call makes wallet, chain and list
    // size refuse before an unknown symbol does. The overload below asks the same again and keeps
    // the wallet.
    batchWallet(wallets_.get(), selected(), walletID, chain, allowMainnetSends_.get(), recipients.size());
    if (!platform::equalsIgnoringAsciiCase(symbol, chain.nativeSymbol)) {
      asset = chain.token(symbol);
      if (!asset) throw WalletError::unknownToken();
    }
  } catch (...) {
    failWith(done, std::current_exception());
    return;
  }
  // The completion is moved only here, after the try block, so the catch above still has it to
  // report with.
  planBatch(walletID, chain, asset, std::move(recipients), origin, std::move(source), fromPicture,
            std::move(done));
}

void WalletService::planBatch(std::optional<platform::Uuid> walletID, const Chain& chain,
                              const std::optional<Token>& asset, std::vector<BatchRecipient> recipients,
                              ActionOrigin origin, std::optional<std::string> source, bool fromPicture,
                              Completion<BatchPlan> done) {
  // The rows are judged on the calling thread into this shared plan. The job further down then
  // works on its own copy, so nothing writes to this one once the job has started.
  auto plan = std::make_shared<BatchPlan>();
  std::optional<EVMAddress> own;
  std::optional<EVMAddress> contract;
  // The sum of the ready rows alone, in base units; rows left out don't count toward balance,
  // limit or price.
  UInt128 total = 0;
  std::optional<std::pair<EVMAddress, UInt128>> first;  // the first ready row, for the simulation
  std::size_t ready = 0;
  try {
    const WalletRecord wallet =
        batchWallet(wallets_.get(), selected(), walletID, chain, allowMainnetSends_.get(), recipients.size());
    plan->id = platform::Uuid::random().uuidString();
    plan->walletID = wallet.id;
    plan->chainID = chain.id;
    plan->symbol = asset ? asset->symbol : chain.nativeSymbol;
    plan->decimals = asset ? asset->decimals : chain.nativeDecimals;
    if (asset) {
      // A set token address is what marks a stored plan as a token batch; the run compares its
      // token against it.
      plan->tokenAddress = asset->address;
      contract = EVMAddress::parse(asset->address);
      if (!contract) throw WalletError::invalidAddress(asset->address);
    }
    plan->origin = origin;
    plan->source = std::move(source);

    own = EVMAddress::parse(wallet.evmAddress);
    if (!own) throw WalletError::invalidAddress(wallet.evmAddress);
    const int decimals = static_cast<int>(plan->decimals);
    std::map<std::string, std::int64_t> seen;  // lower-cased address -> line
    std::int64_t line = 0;
    for (const auto& pair : recipients) {
      BatchRow row;
      // Counts from 1 and includes rows that are refused, so a number in a message points at the
      // same place in the user's list.
      row.line = ++line;
      row.input = std::string(platform::trimmingWhiteSpace(pair.address));
      const std::string typedAmount(platform::trimmingWhiteSpace(pair.amount));
      // An amount that can't be read without doubt becomes empty. The typed text is kept beside it
      // so that a missing amount and an unclear one get different messages below.
      row.amount = core::RecipientTable::ungrouped(typedAmount).value_or("");
      row.status = Status::invalid;
      // Returns the first problem found, or nothing for a ready row. As a lambda it can leave
      // early while the row, with whatever was already filled in, is still added to the plan.
      const auto problem = [&]() -> std::optional<std::string> {
        const auto address = EVMAddress::parse(row.input);
        if (!address) {
          if (ENS::looksLikeName(row.input)) return "Names aren't looked up in a batch; use the 0x address";
          // The prefix takes 2 characters and the address 40 hex digits, 42 together, so a text of
          // this shape gets a more helpful answer than "not an address".
          if (row.input.starts_with("0x") && row.input.size() == 42) {
            return "Checksum doesn't match (a mistyped character?)";
          }
          return "Not a " + chain.name + " address";
        }
        // Stored before the remaining checks, so a row refused for its amount or as a duplicate
        // still shows its address.
        row.address = address->checksummed();
        if (fromPicture) {
          const auto entry = addressBook_->entry(row.address, ChainKind::evm);
          const bool known = entry && (entry->label || entry->payments > 0);
          // An EVM address carries its checksum in the case of its letters. One written in a
          // single case can't reveal a misread character, so it passes from a picture only if the
          // address book has a label or an earlier payment for it.
          if (!mixedCase(std::string_view(row.input).substr(2)) && !known) {
            return "Read from a picture without a checksum. Paste this address instead.";
          }
        }
        if (*address == *own) return "That's this wallet";
        // Lower-casing makes two spellings of one address the same key.
        const std::string key = platform::asciiLowercased(row.address);
        if (const auto it = seen.find(key); it != seen.end())
          return "Same address as row " + std::to_string(it->second);
        if (auto block = whitelistBlock(chain, row.address)) return block;
        // Entered before the amount is looked at, so a row with a bad amount still claims its
        // address. If row 2 has no amount and row 5 names the same address, row 5 is refused as a
        // duplicate of row 2.
        seen.emplace(key, row.line);
        if (row.amount.empty()) {
          return typedAmount.empty() ? "No amount" : "Unclear amount. Write it with a dot, like 25.5";
        }
        const auto value = baseUnits(row.amount, decimals);
        if (!value) return "Amount " + row.amount + " isn't valid for " + plan->symbol;
        // A total past 128 bits can't be sent or shown; the row that would overflow it is left out.
        const auto sum = plus(total, *value);
        if (!sum) return "Amount " + row.amount + " isn't valid for " + plan->symbol;
        // The total moves only after the last check that can refuse the row, so it stays equal to
        // the sum of the ready rows.
        total = *sum;
        if (!first) first.emplace(*address, *value);
        return std::nullopt;
      }();
      row.problem = problem;
      row.status = problem ? Status::invalid : Status::ready;
      if (!problem) ++ready;
      plan->rows.push_back(std::move(row));
    }
    const std::size_t bad = plan->rows.size() - ready;
    if (fromPicture)
      plan->warnings.push_back("Read from a picture. Compare every address with the original.");
    // A block doesn't end the planning: the job still reads the chain, so the plan comes back with
    // fee and balance figures beside the reason.
    if (ready == 0) plan->blocks.push_back("None of the rows can be sent.");
    if (bad == 0) {
      plan->checks.push_back("Every address is valid, no duplicates");
    } else {
      plan->warnings.push_back(plural(bad, " row", " rows") + " left out (listed below with the reason).");
    }
  } catch (...) {
    failWith(done, std::current_exception());
    return;
  }

  // What the job needs is copied into locals first: shared pointers for the client, book and
  // limit, plain values for prices and policy. Its body then touches no member of the service and
  // sees one set of prices and policy throughout.
  auto client = evm(chain);
  const SpendPrices prices = spendPrices();
  auto book = addressBook_;
  auto limit = spendLimit_;
  const SpendPolicy policy = this->policy();
  auto now = now_;
  runStoppable<BatchPlan>(
      [=](std::stop_token stop) {
        BatchPlan out = *plan;
        const int decimals = static_cast<int>(out.decimals);
        UInt128 native = 0;
        EVMFees fees;
        {
          // All three reads are started before the first is awaited, so they can overlap instead
          // of adding up their waiting times.
          ConcurrentReads reads(stop);
          auto chainRead = reads.start([&](std::stop_token inner) {
            return EVMClient::u64(client->rpc().call("eth_chainId", {}, inner), "eth_chainId");
          });
          auto feesRead = reads.start([&](std::stop_token inner) { return client->fees(inner); });
          auto balanceRead =
              reads.start([&](std::stop_token inner) { return client->balance(*own, "latest", inner); });
          const std::uint64_t reported = reads.await(chainRead);
          fees = reads.await(feesRead);
          native = reads.await(balanceRead);
          // An endpoint answering for another chain would give balances and fees that mean nothing
          // here. A chain without an id of its own is refused too, as there is nothing to compare.
          if (!chain.chainId || *chain.chainId != reported) {
            throw WalletError::badResponse("RPC for " + chain.name + " reports chain " +
                                           std::to_string(reported));
          }
        }
        // For a coin batch the balance just read serves both for the amounts and for the fees.
        const UInt128 balance = contract ? client->tokenBalance(*contract, *own, "latest", stop) : native;
        const std::string totalText = Units::format(total, decimals);

        // Used when no row is ready or the estimate fails, so a fee can still be worked out.
        std::uint64_t gas = contract ? EvmSend::tokenFallbackGas : EvmSend::nativeFallbackGas;
        bool simulated = false;
        std::optional<std::string> simulationBlock;
        // One ready row stands for all of them: its estimate sets the gas for each transfer in the
        // batch.
        if (first) {
          try {
            // A token transfer is a call to the contract with no coin attached; the recipient and
            // amount travel in the data. A coin transfer goes straight to the recipient with empty
            // data.
            const EVMAddress to = contract ? *contract : first->first;
            const platform::Bytes data =
                contract ? ERC20::transfer(first->first, first->second) : platform::Bytes{};
            const UInt128 value = contract ? 0 : first->second;
            const std::uint64_t estimate = EVMClient::u64(
                client->rpc().call("eth_estimateGas", {EVMClient::callObject(to, data, *own, value)}, stop),
                "estimateGas");
            // Asked before the addition, as the sum could wrap. This throw lands in the catch
            // below and is treated like any other failed simulation.
            if (estimate > std::numeric_limits<std::uint64_t>::max() - estimate / 4) {
              throw WalletError::badResponse("estimateGas");
            }
            // A quarter is added as headroom, rounded down: an estimate of 52,000 gives 65,000.
            gas = estimate + estimate / 4;
            simulated = true;
          } catch (const std::exception& e) {
            // A stop request also surfaces as an exception from the call; without this test it
            // would be shown as a failed simulation.
            if (stop.stop_requested()) throw WalletError::cancelled();
            // With too little balance the transfer fails for that reason alone, and the balance
            // block further down already says so.
            if (balance >= total) simulationBlock = "Simulation failed: " + sentenceOf(e);
          }
        }
        // The most the batch can cost at this gas limit and fee cap. With 65,000 gas, 2 gwei and 3
        // ready rows that is 390,000 gwei, or 0.00039 of a coin with 18 decimals. With no ready
        // row it is the fee of a single transfer. Overflow is an error, not a wrapped figure.
        const auto fee = [&]() -> UInt128 {
          const auto perTransfer = times(gas, fees.maxFeePerGas);
          const auto all = perTransfer ? times(*perTransfer, std::max<std::size_t>(1, ready)) : std::nullopt;
          if (!all) throw WalletError::badResponse("fee");
          return *all;
        }();
        out.feeText = Units::format(fee, chain.nativeDecimals, 6) + " " + chain.nativeSymbol;
        // The run gives this limit to each transaction without estimating again.
        out.gasLimit = gas;
        out.total = totalText;

        if (simulated) out.checks.push_back("A transfer simulated and matches the list");
        if (simulationBlock) out.blocks.push_back(*simulationBlock);
        if (balance >= total) {
          out.checks.push_back("Balance covers the total");
        } else {
          out.blocks.push_back("Not enough " + out.symbol + ": the list needs " + totalText +
                               ", this wallet has " + Units::format(balance, decimals) + ".");
        }
        // A coin batch pays amounts and fees from one balance, so both are added; an overflow
        // leaves needed empty and counts as not enough. A token batch needs the chain's coin for
        // fees only.
        const auto needed = contract ? std::optional<UInt128>(fee) : plus(fee, total);
        const std::string readyText = std::to_string(ready);
        const std::string feeFigure = out.feeText;
        if (!needed || native < *needed) {
          out.blocks.push_back("Not enough " + chain.nativeSymbol + " on " + chain.name + " for " +
                               readyText + " network fees (up to " + feeFigure + ").");
        } else if (contract) {
          out.checks.push_back(chain.nativeSymbol + " covers " + readyText + " network fees");
        }

        // At the price of now, or at the last one seen when there is none right now.
        const auto unitPrice = HazardScan::usdPerUnit(chain, asset, prices);
        const auto unit = unitPrice ? std::optional(unitPrice->usd) : std::nullopt;
        std::optional<Decimal> usd;
        // A missing price and a total that doesn't parse both leave usd empty, which the limit
        // checks below treat as having no price.
        if (unit) {
          if (const auto amount = Decimal::parse(totalText)) usd = *amount * *unit;
        }
        const platform::Date today = now();
        // Testing usd first also protects the dereference: it can only be set when unitPrice is.
        if (usd && unitPrice->seen)
          out.warnings.push_back(SpendPrices::olderPriceText(out.symbol, *unitPrice, today));
        const Decimal dailyLimit = limit->dailyLimitUSD();
        const auto spent = limit->spentLast24h(today);
        // If the spend of the last 24 hours can't be had, nothing counts as left, so any batch
        // worth more than zero is over the limit.
        Decimal left = spent ? dailyLimit - *spent : Decimal(0);
        // Spending can exceed a limit that was lowered afterwards; the texts then say zero is
        // left, not a negative sum.
        if (left < Decimal(0)) left = Decimal(0);
        const std::string limitText = SpendPolicy::money(dailyLimit);
        // The assistant moves nothing without a price of now: an older one counts toward the limit only.
        if (!usd || (unitPrice->seen && origin == ActionOrigin::agent)) {
          if (origin == ActionOrigin::agent) {
            out.blocks.push_back("The assistant can't send tokens without a price. Send " + out.symbol +
                                 " from Wallets yourself.");
          } else if (chain.isTestnet) {
            out.warnings.push_back("Test coins have no price, so this isn't counted toward your " +
                                   limitText + " daily limit.");
          } else {
            out.blocks.push_back("There is no price for " + out.symbol +
                                 " right now, so this can't be checked against your " + limitText +
                                 " daily limit. Try again in a minute.");
          }
        } else {
          // A batch worth exactly what is left passes. With 40 left, 55 is blocked, and 25 leaves
          // 15 in the message.
          if (left < *usd) {
            out.blocks.push_back("Over your daily limit: " + SpendPolicy::money(left) + " of " + limitText +
                                 " left today.");
          } else {
            out.checks.push_back("Within daily limit (" + SpendPolicy::money(left - *usd) + " left today)");
          }
          if (origin == ActionOrigin::agent) {
            const Decimal cap = policy.agentCapUSD();
            // The assistant's cap comes on top of the daily limit, and both are judged, so a plan
            // can carry both blocks. The cap applies to the batch as a whole, not to each row.
            if (cap < *usd) {
              out.blocks.push_back("The assistant can prepare up to " + SpendPolicy::money(cap) +
                                   " per move. Attach the list and ask again, or split it.");
            } else {
              out.checks.push_back("Under the assistant's " + SpendPolicy::money(cap) + " per-move cap");
            }
          }
        }

        std::size_t fresh = 0;
        for (const auto& row : out.rows) {
          if (row.status != Status::ready) continue;
          const auto entry = book->entry(row.address, ChainKind::evm);
          // New means never paid. An address that has a label but no payment still counts, unlike
          // in the picture check above.
          if (!entry || entry->payments == 0) ++fresh;
        }
        if (fresh == 1) {
          out.warnings.push_back("1 address is new to this wallet. Check the list.");
        } else if (fresh > 1) {
          out.warnings.push_back(std::to_string(fresh) +
                                 " addresses are new to this wallet. Check the list.");
        } else if (ready > 0) {
          out.checks.push_back("Paid every address before");
        }
        out.checks.push_back(ready == 1 ? std::string("Signed on this device with one approval")
                                        : "Signed on this device with one approval for all " + readyText);
        out.created = now();
        // Kept as text in the plan so the run can weigh it against the price it finds then.
        if (unit) out.unitUSD = unit->text();
        return out;
      },
      [done = std::move(done)](Outcome<BatchPlan>& outcome) {
        if (done) done(outcome);
      });
}

// MARK: - Looking up

void WalletService::lookUpBatch(const BatchPlan& plan, std::optional<Chain> network,
                                std::function<void(const BatchRow&)> update, Completion<bool> done) {
  // A network handed in is used only if its id is the plan's; otherwise the plan finds its own
  // chain.
  std::optional<Chain> chain = network && network->id == plan.chainID ? network : plan.chain();
  std::optional<WalletRecord> wallet;
  for (const auto& record : wallets_.get()) {
    if (record.id == plan.walletID) wallet = record;
  }
  std::vector<BatchRow> rows;
  for (const auto& row : plan.rows) {
    // Without a hash there is nothing to ask the chain about, so such rows are left alone.
    if (row.status == Status::sent && row.hash) rows.push_back(row);
  }
  if (!chain || !batchSupported(*chain) || !wallet || rows.empty()) {
    Outcome<bool> outcome;
    // Nothing to look up is an answer, not an error: false says that no row changed.
    outcome.value = false;
    if (done) done(outcome);
    return;
  }
  auto client = evm(*chain);
  auto pending = pending_;
  std::weak_ptr<int> alive = lifetime_;
  const auto report = [this, alive, update](const BatchRow& row) {
    executor_.post([alive, update, row] {
      // The weak pointer is tested when the posted call runs, so a row that arrives after the
      // service's lifetime token is gone is dropped.
      if (alive.lock() && update) update(row);
    });
  };
  runStoppable<bool>(
      [=, this, record = *wallet, chain = *chain](std::stop_token stop) {
        std::vector<PendingSends::Entry> books;
        // The pending book only adds detail. If it can't be read, the look-up goes on with entries
        // made from the rows themselves.
        try {
          books = pending->entries();
        } catch (const std::exception&) {}
        bool changed = false;
        for (const auto& row : rows) {
          // A stop ends the loop between rows, and rows already settled keep their result.
          if (stop.stop_requested()) break;
          // Made from the row in case the book has no entry for it. It carries no nonce and takes
          // the present time as its date; a booked entry with the same hash replaces it whole just
          // below.
          PendingSends::Entry entry{*row.hash, chain.id,          record.id,    row.address, std::nullopt,
                                    now_(),    record.evmAddress, std::nullopt, std::nullopt};
          for (const auto& booked : books) {
            if (booked.hash == *row.hash) entry = booked;
          }
          Settlement outcome = Settlement::unknown;
          try {
            outcome = lookUp(entry, chain, client.get(), nullptr, nullptr, stop, now_());
          } catch (const std::exception&) {
            continue;  // the node can't say now; the next look-up asks again
          }
          // The row keeps its sent status and isn't reported, so a later look-up finds it among
          // the open ones again.
          if (outcome == Settlement::unknown) continue;
          // The books are settled before the row is reported, so the caller doesn't hear of a
          // result that hasn't been through them.
          settleRow(plan, row, entry, chain, outcome);
          BatchRow next = row;
          next.status = outcome == Settlement::landed ? Status::confirmed : Status::failed;
          next.error =
              outcome == Settlement::landed ? std::nullopt : std::optional<std::string>(kNeverLanded);
          report(next);
          changed = true;
        }
        return changed;
      },
      [done = std::move(done)](Outcome<bool>& outcome) {
        if (done) done(outcome);
      });
}

void WalletService::settleRow(const BatchPlan& plan, const BatchRow& row, const PendingSends::Entry& entry,
                              const Chain& chain, Settlement outcome) {
  if (outcome == Settlement::landed && row.hash) {
    // Guards against a second log entry: a look-up can find a transfer that the run had already
    // logged when it went out.
    bool logged = false;
    try {
      const auto entries = sendLog_->entries();
      logged = std::any_of(entries.begin(), entries.end(),
                           [&](const SendLog::Entry& e) { return e.hash == *row.hash; });
      if (!logged) {
        // It went out before anything but the row itself was on record: its books are written now,
        // under the date it was found to have landed.
        const auto date = now_();
        sendLog_->record(SendLog::Entry{*row.hash, chain.id, plan.walletID, row.amount, plan.symbol,
                                        row.address, std::nullopt, date});
        // The payment is written here only for a hash the pending book doesn't hold.
        if (!pending_->contains(*row.hash))
          addressBook_->recordPayment(row.address, ChainKind::evm, std::nullopt, date);
      }
    } catch (const std::exception& error) {
      // A book that can't be written is logged and goes no further, so the settling below still
      // takes place.
      platform::Log("wallet").error(std::string("A batch row could not be booked: ") + error.what());
    }
  }
  // Reached for transfers that landed and for those that never will; only the former pass through
  // the logging above.
  settle(entry, chain, outcome);
}

// MARK: - Running

void WalletService::runBatch(const BatchPlan& plan, std::function<void(const BatchRow&)> update,
                             Completion<bool> done) {
  // This overload finds the chain and the next one the token; the third does the checks and the
  // sending.
  const auto chain = plan.chain();
  if (!chain) {
    failWith(done, std::make_exception_ptr(WalletError::blocked("Batch sends work on EVM networks only.")));
    return;
  }
  runBatch(plan, *chain, std::move(update), std::move(done));
}

void WalletService::runBatch(const BatchPlan& plan, const Chain& network,
                             std::function<void(const BatchRow&)> update, Completion<bool> done) {
  std::optional<Chain> chain;
  std::optional<Token> token;
  try {
    if (!plan.blocks.empty()) throw WalletError::blocked(joined(plan.blocks));
    // A network other than the plan's leaves chain empty and is refused just below.
    if (network.id == plan.chainID) chain = network;
    if (!chain || !batchSupported(*chain))
      throw WalletError::blocked("Batch sends work on EVM networks only.");
    if (plan.tokenAddress) {
      // The address has to match the table's spelling exactly. A token that isn't found is passed
      // on with -1 decimals, which the next overload refuses as unknown, after its own earlier
      // checks.
      for (const auto& row : TokenTable::all()) {
        if (row.chainID == chain->id && row.address == *plan.tokenAddress) {
          token = row;
          break;
        }
      }
      // Checked again, after the checks that come first, by the run itself.
      if (!token) token = Token{chain->id, plan.symbol, plan.symbol, *plan.tokenAddress, -1};
    }
  } catch (...) {
    failWith(done, std::current_exception());
    return;
  }
  runBatch(plan, *chain, token, std::move(update), std::move(done));
}

void WalletService::runBatch(const BatchPlan& plan, const Chain& chain, const std::optional<Token>& token,
                             std::function<void(const BatchRow&)> update, Completion<bool> done) {
  std::optional<WalletRecord> wallet;
  std::optional<Decimal> unitPrice;
  // Lives outside the try block because the job takes it over. It stays empty when the batch has
  // no price or nothing new to pay.
  SpendHold held;
  try {
    if (!plan.blocks.empty()) throw WalletError::blocked(joined(plan.blocks));
    if (chain.id != plan.chainID || !batchSupported(chain)) {
      throw WalletError::blocked("Batch sends work on EVM networks only.");
    }
    if (!chain.isTestnet && !allowMainnetSends_.get())
      throw WalletError::blocked("Mainnet sends are off in this build.");
    for (const auto& record : wallets_.get()) {
      if (record.id == plan.walletID) wallet = record;
    }
    if (!wallet) throw WalletError::vault(walletGoneText);
    // Failed rows are to be paid again, and sent rows with a hash are to be looked up. If the plan
    // has neither these nor ready rows, the run succeeds at once without a prompt or a request.
    const bool anythingToSend = std::any_of(plan.rows.begin(), plan.rows.end(), [](const BatchRow& r) {
      return r.status == Status::ready || r.status == Status::failed || (r.status == Status::sent && r.hash);
    });
    if (!anythingToSend) {
      Outcome<bool> outcome;
      outcome.value = true;
      if (done) done(outcome);
      return;
    }
    // The plan may have been stored and edited: its asset must be the token it names, as the table
    // spells it, or the chain's own coin.
    if (plan.tokenAddress.has_value() != token.has_value()) throw WalletError::unknownToken();
    if (token &&
        (token->chainID != chain.id || token->address != *plan.tokenAddress || token->decimals < 0)) {
      throw WalletError::unknownToken();
    }
    const std::int64_t decimals = token ? token->decimals : chain.nativeDecimals;
    const std::string symbol = token ? token->symbol : chain.nativeSymbol;
    // The row amounts are text, so the decimals decide what is really sent: "25" is 25,000,000
    // base units at 6 decimals, but 25 followed by 18 zeros at 18.
    if (plan.decimals != decimals || plan.symbol != symbol) {
      throw WalletError::blocked("This batch doesn't match its token any more. Plan it again.");
    }
    if (plan.rows.size() > batchMax) {
      throw WalletError::blocked("That's " + std::to_string(plan.rows.size()) +
                                 " recipients. A batch takes up to " + std::to_string(batchMax) +
                                 "; split the list.");
    }

    // The rules every row met when it was planned, asked again as they stand now.
    const auto own = EVMAddress::parse(wallet->evmAddress);
    if (!own) throw WalletError::invalidAddress(wallet->evmAddress);
    std::map<std::string, std::int64_t> seen;
    const auto refuse = [](const BatchRow& row, const std::string& problem) {
      return WalletError::blocked("Row " + std::to_string(row.line) + " can't be sent: " + problem +
                                  (problem.ends_with('.') ? "" : ".") + " Nothing was sent.");
    };
    // Rows in the other states, sent or confirmed, claim their addresses before the payable ones
    // are examined. A ready row naming the same address is refused even if it stands earlier in
    // the list.
    for (const auto& row : plan.rows) {
      if (row.status == Status::invalid || row.status == Status::ready || row.status == Status::failed)
        continue;
      if (const auto address = EVMAddress::parse(row.address)) {
        seen.emplace(platform::asciiLowercased(address->checksummed()), row.line);
      }
    }
    UInt128 sum = 0;
    for (const auto& row : plan.rows) {
      // From here on failed rows are treated like ready ones and pass the same checks.
      if (row.status != Status::ready && row.status != Status::failed) continue;
      const auto address = EVMAddress::parse(row.address);
      const auto value = baseUnits(row.amount, static_cast<int>(decimals));
      if (!address || !value) continue;  // left out of the run, as it would be when built
      if (*address == *own) throw refuse(row, "That's this wallet");
      const std::string key = platform::asciiLowercased(address->checksummed());
      if (const auto it = seen.find(key); it != seen.end()) {
        throw refuse(row, "Same address as row " + std::to_string(it->second));
      }
      seen.emplace(key, row.line);
      // The whitelist may have changed since planning. One row it refuses stops the entire run,
      // whereas planning merely leaves such a row out.
      if (const auto block = whitelistBlock(chain, address->checksummed())) throw refuse(row, *block);
      const auto next = plus(sum, *value);
      // An overflow refuses the run, so the sum priced below is the exact total of the rows to be
      // paid.
      if (!next) throw refuse(row, "Amount " + row.amount + " isn't valid for " + symbol);
      sum = *next;
    }

    // The policy as it stands now. The stored price is outside input too: the higher of it and the
    // feed's price counts, so an edited plan can't make the batch look cheaper.
    if (const auto unit = HazardScan::usdPerUnit(chain, token, spendPrices())) unitPrice = unit->usd;
    if (plan.unitUSD) {
      // A stored price that doesn't parse or isn't above zero is ignored. With a feed price of
      // 2.00, a stored 1.50 changes nothing and a stored 2.10 is used.
      if (const auto stored = Decimal::parse(*plan.unitUSD); stored && *stored > Decimal(0)) {
        if (!unitPrice || *unitPrice < *stored) unitPrice = stored;
      }
    }
    const std::string totalText = Units::format(sum, static_cast<int>(decimals));
    std::optional<Decimal> usd;
    if (unitPrice) {
      if (const auto amount = Decimal::parse(totalText)) usd = *amount * *unitPrice;
    }
    const SpendPolicy policy = this->policy();
    const Decimal dailyLimit = spendLimit_->dailyLimitUSD();
    if (sum == 0) {
      // Only look-ups of rows already sent: nothing new is signed.
    } else if (!usd) {
      if (plan.origin == ActionOrigin::agent) {
        throw WalletError::blocked("The assistant can't send tokens without a price. Send " + symbol +
                                   " from Wallets yourself.");
      }
      // A testnet batch without a price goes on with no hold, as there is no dollar value to
      // reserve.
      if (!chain.isTestnet) {
        throw WalletError::blocked("There is no price for " + symbol +
                                   " right now, so this can't be checked against your " +
                                   SpendPolicy::money(dailyLimit) + " daily limit. Try again in a minute.");
      }
    } else {
      if (plan.origin == ActionOrigin::agent && policy.agentCapUSD() < *usd) {
        throw WalletError::blocked("The assistant can prepare up to " +
                                   SpendPolicy::money(policy.agentCapUSD()) +
                                   " per move. Attach the list and ask again, or split it.");
      }
      // Checked against what is left now and held until each row's spend is in the ledger, so a send
      // alongside can't use the same room.
      held = spendRule_->hold(usd);
    }
  } catch (...) {
    failWith(done, std::current_exception());
    return;
  }

  auto client = evm(chain);
  // The lock is picked by wallet and chain, so runs on other chains or from other wallets don't
  // wait for this one.
  auto lock = sendLock(wallet->id, chain.id);
  auto vault = vault_;
  const auto wait = receiptWait_;
  auto pending = pending_;
  std::weak_ptr<int> alive = lifetime_;
  // Rows go back to the caller on the main executor, in the order they changed.
  const auto report = [this, alive, update](const BatchRow& row) {
    executor_.post([alive, update, row] {
      if (alive.lock() && update) update(row);
    });
  };
  // The same, but returns only once the caller has taken the row in (and so kept it), so a row is
  // on record as sent before it can reach the chain: a process killed between the broadcast and its
  // answer then comes back with the row under its hash, never ready to be paid again.
  const auto reportKept = [this, alive, update](const BatchRow& row, std::stop_token stop) {
    auto kept = std::make_shared<std::promise<void>>();
    auto taken = kept->get_future();
    executor_.post([alive, update, row, kept] {
      if (alive.lock() && update) update(row);
      // Set even when the service is gone and the row went nowhere, so the waiting job isn't kept
      // hanging.
      kept->set_value();
    });
    // Waits in steps of 20 milliseconds instead of without end, so a stop request is noticed while
    // the main executor is busy.
    while (taken.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (stop.stop_requested()) throw WalletError::cancelled();
    }
    try {
      taken.get();
    } catch (const std::future_error&) {
      throw WalletError::cancelled();  // the main loop ended without taking it
    }
  };
  runStoppable<bool>(
      [=, this, record = *wallet](std::stop_token stop) {
        // What no row booked is let go when the run ends, however it ends.
        struct ReleaseRest {
          const SpendHold& hold;
          // Declared ahead of the lock guard, so it is destroyed after it: the send lock is free
          // before the hold is released.
          ~ReleaseRest() { hold.release(); }
        } releaseRest{held};
        // One run or send at a time per wallet and chain, so no two take the same nonce.
        std::lock_guard serial(*lock);
        const int decimals = static_cast<int>(plan.decimals);
        const auto sender = EVMAddress::parse(record.evmAddress);
        if (!sender) throw WalletError::invalidAddress(record.evmAddress);

        // Rows that went out before without a known outcome are looked up by their own hash; they are
        // never signed again while they may still land.
        std::vector<PendingSends::Entry> books;
        try {
          books = pending->entries();
        } catch (const std::exception&) {}
        for (const auto& row : plan.rows) {
          if (row.status != Status::sent || !row.hash) continue;
          PendingSends::Entry entry{*row.hash, chain.id,          record.id,    row.address, std::nullopt,
                                    now_(),    record.evmAddress, std::nullopt, std::nullopt};
          for (const auto& booked : books) {
            if (booked.hash == *row.hash) entry = booked;
          }
          // Unlike in lookUpBatch, an exception isn't caught here. A node that can't answer ends
          // the run before anything is signed.
          const Settlement outcome = lookUp(entry, chain, client.get(), nullptr, nullptr, stop, now_());
          if (outcome == Settlement::unknown) continue;
          settleRow(plan, row, entry, chain, outcome);
          // A copy is changed and reported; the plan stays as it was passed in. remaining() below
          // therefore works from the statuses the run began with.
          BatchRow changed = row;
          changed.status = outcome == Settlement::landed ? Status::confirmed : Status::failed;
          changed.error =
              outcome == Settlement::landed ? std::nullopt : std::optional<std::string>(kNeverLanded);
          report(changed);
        }

        struct Item {
          BatchRow row;
          EIP1559Transaction tx;
          // The amount in base units, kept beside the transaction because a token transfer has a
          // coin value of zero.
          UInt128 value = 0;
        };
        std::vector<Item> items;
        for (const auto& row : plan.remaining()) {
          const auto address = EVMAddress::parse(row.address);
          const auto value = baseUnits(row.amount, decimals);
          // A row that no longer reads is passed over, in step with the check before the run,
          // which left it out of the priced sum.
          if (address && value) items.push_back(Item{row, {}, *value});
        }
        // A run that only had sent rows to look up ends here as a success, without asking for the
        // key.
        if (items.empty()) return true;

        std::uint64_t reported = 0, nonce = 0;
        EVMFees fees;
        UInt128 native = 0;
        {
          ConcurrentReads reads(stop);
          auto chainRead = reads.start([&](std::stop_token inner) {
            return EVMClient::u64(client->rpc().call("eth_chainId", {}, inner), "eth_chainId");
          });
          // Read while the send lock is held, so another run of this service can't take the same
          // starting nonce in between.
          auto nonceRead = reads.start([&](std::stop_token inner) { return client->nonce(*sender, inner); });
          auto feesRead = reads.start([&](std::stop_token inner) { return client->fees(inner); });
          auto balanceRead =
              reads.start([&](std::stop_token inner) { return client->balance(*sender, "latest", inner); });
          reported = reads.await(chainRead);
          nonce = reads.await(nonceRead);
          fees = reads.await(feesRead);
          native = reads.await(balanceRead);
        }
        if (!chain.chainId || *chain.chainId != reported) {
          throw WalletError::badResponse("RPC for " + chain.name + " reports chain " +
                                         std::to_string(reported));
        }

        const auto contract = token ? EVMAddress::parse(token->address) : std::nullopt;
        if (token && !contract) throw WalletError::invalidAddress(token->address);
        // One text serves two cases: a balance below the need, and a need too large to be counted
        // in 128 bits.
        const std::string lowFees =
            "Not enough " + chain.nativeSymbol + " on " + chain.name + " for the network fees.";
        UInt128 need = 0, total = 0;
        // Builds each transaction before the key is asked for, so a refusal here costs the user no
        // approval.
        for (std::size_t i = 0; i < items.size(); ++i) {
          Item& item = items[i];
          const EVMAddress recipient = *EVMAddress::parse(item.row.address);
          EIP1559Transaction& tx = item.tx;
          tx.chainId = reported;
          if (nonce > std::numeric_limits<std::uint64_t>::max() - i) throw WalletError::badResponse("nonce");
          // The network takes an account's transactions in nonce order. Starting from 7, three
          // rows get 7, 8 and 9, and 8 can't land before 7. The line above refuses a nonce that
          // would wrap.
          tx.nonce = nonce + i;
          // A tip above the fee cap makes an EIP-1559 transaction invalid, so it is cut down to
          // the cap.
          tx.maxPriorityFeePerGas = std::min(fees.maxPriorityFeePerGas, fees.maxFeePerGas);
          tx.maxFeePerGas = fees.maxFeePerGas;
          tx.gasLimit = plan.gasLimit;
          if (contract) {
            tx.to = *contract;
            tx.value = 0;
            tx.data = ERC20::transfer(recipient, item.value);
            // The call data is read back and compared with the row, since the recipient and amount
            // of a token transfer are visible nowhere else in the transaction.
            const auto decoded = ERC20::decodeTransfer(tx.data);
            if (!decoded || decoded->first != recipient || decoded->second != item.value) {
              throw WalletError::blocked("Row " + std::to_string(item.row.line) +
                                         " didn't build as listed. Nothing was sent.");
            }
          } else {
            tx.to = recipient;
            tx.value = item.value;
          }
          // The most this row can take from the coin balance: gas limit times fee cap, plus the
          // value, which is zero for a token. need adds these up in the chain's coin, while total
          // is in the asset's own units and is used for the prompt.
          const auto cost = times(tx.maxFeePerGas, tx.gasLimit);
          const auto withValue = cost ? plus(*cost, tx.value) : std::nullopt;
          const auto nextNeed = withValue ? plus(need, *withValue) : std::nullopt;
          const auto nextTotal = plus(total, item.value);
          if (!nextNeed || !nextTotal) throw WalletError::insufficientFunds(lowFees);
          need = *nextNeed;
          total = *nextTotal;
        }
        // Compared once for the entire batch, so it isn't started with coin for only some of the
        // rows.
        if (native < need) throw WalletError::insufficientFunds(lowFees);

        // Amount and count come from the transactions just built, not from the figures stored in
        // the plan, so the user approves what will be signed.
        const std::string prompt = "Send " + Units::format(total, decimals) + " " + plan.symbol + " to " +
                                   std::to_string(items.size()) + " address" +
                                   (items.size() == 1 ? "" : "es") + " on " + chain.name;
        // One withKey call covers the entire list, which is why one approval is enough. The key is
        // used only inside the callback; just the signed transactions leave it.
        const std::vector<SignedEVMTransaction> signedTxs =
            vault->withKey(record.id, ChainKind::evm, prompt, [&](std::span<const std::uint8_t> key) {
              std::vector<SignedEVMTransaction> out;
              out.reserve(items.size());
              for (const auto& item : items) out.push_back(item.tx.sign(key));
              return out;
            });

        // This loop finishes before the first broadcast, so one bad signature stops the run with
        // nothing sent.
        for (std::size_t i = 0; i < items.size(); ++i) {
          // The size test covers a list shorter than the items; a missing transaction counts as a
          // failed check instead of being read out of bounds.
          const auto decoded =
              i < signedTxs.size() ? EIP1559Transaction::decode(signedTxs[i].raw) : std::nullopt;
          bool intact = decoded && decoded->tx == items[i].tx;
          if (intact) {
            // Joins r and s, in that order, and recovers the public key from the signature. The
            // address made from it must be the sender's, which proves that the key of the paying
            // wallet signed.
            platform::Bytes rs = decoded->r;
            rs.insert(rs.end(), decoded->s.begin(), decoded->s.end());
            const auto key = Secp256k1::recover(decoded->tx.signingHash(), rs, decoded->yParity);
            intact = key && EVMAddress::fromPublicKey(*key) == *sender;
          }
          if (!intact)
            throw WalletError::blocked("A signed transfer failed its self-check. Nothing was sent.");
        }

        // The books after a row went out: in the log of what went out, and a payment once it landed
        // (once: the pending book's poll may have settled it already), else pending for a look-up to
        // settle. A book that can't be written must not turn money that moved into a failure.
        const auto book = [&](const BatchRow& row, std::uint64_t txNonce, bool confirmed) {
          const auto date = now_();
          try {
            sendLog_->record(SendLog::Entry{*row.hash, chain.id, record.id, row.amount, plan.symbol,
                                            row.address, std::nullopt, date});
            if (confirmed) {
              pending->settle(*row.hash, true, [&] {
                addressBook_->recordPayment(row.address, ChainKind::evm, std::nullopt, date);
              });
            } else {
              pending->add(PendingSends::Entry{*row.hash, chain.id, record.id, row.address, std::nullopt,
                                               date, record.evmAddress, txNonce, std::nullopt});
            }
          } catch (const std::exception&) {}
        };
        // Each row's dollars go into the ledger before the row goes out, under an id of their own, out
        // of the batch's hold (which shrinks by as much, under the same lock, so no check sees them
        // twice or not at all). A row that certainly did not go out takes its spend back; one that went
        // out keeps it, also when it failed on chain.
        const auto spendAhead = [&](const BatchRow& row) {
          std::optional<Decimal> usd;
          if (unitPrice) {
            // Without a price, or if the amount doesn't parse, the row is booked with no dollar
            // value.
            if (const auto amount = Decimal::parse(row.amount)) usd = *amount * *unitPrice;
          }
          return held.book({platform::Uuid::random(), usd});
        };

        for (std::size_t i = 0; i < items.size(); ++i) {
          BatchRow row = items[i].row;
          const auto& tx = signedTxs[i];
          // The hash follows from the signed bytes, so it is known before the node answers and can
          // be put on record ahead of the broadcast.
          const std::string expected = tx.hash();
          const std::string line = std::to_string(row.line);
          const bool last = i + 1 == items.size();
          // The answer was lost or named another transaction: ours may be in the node's pool. The row
          // stays sent under its own hash until a look-up settles it, and the run stops, since every
          // later row's nonce waits behind it.
          const auto unknownOutcome = [&]() {
            row.status = Status::sent;
            row.hash = expected;
            row.error = kNotConfirmed;
            book(row, tx.tx.nonce, false);
            report(row);
            // Returned, not thrown, so the callers write throw themselves and it is plain that the
            // run ends there. By this time the row is booked and reported.
            return WalletError::blocked(
                "Row " + line +
                " may have gone out, but the network's answer was lost. It "
                "stays unconfirmed until it's found on the chain. The rest weren't sent; "
                "Resume sends them.");
          };
          BookedSpend spend;
          // A failure at this point comes before the pending entry and the report, so there is
          // nothing to undo and the row keeps its earlier status.
          try {
            spend = spendAhead(row);
          } catch (const WalletError& e) {
            std::string why = e.description();
            // The reason is set in the middle of a sentence that adds its own full stop.
            if (why.ends_with('.')) why.pop_back();
            throw WalletError::blocked("Row " + line + " didn't go out: " + why +
                                       ". The rest weren't sent; Resume sends them.");
          }
          // On record before it goes out: the book with the nonce it takes (so a look-up can tell
          // "never will land" once the account moves past it) and the row, sent under its hash.
          try {
            pending->add(PendingSends::Entry{expected, chain.id, record.id, row.address, std::nullopt, now_(),
                                             record.evmAddress, tx.tx.nonce, std::nullopt});
            BatchRow ahead = row;
            ahead.status = Status::sent;
            ahead.hash = expected;
            ahead.error.reset();
            reportKept(ahead, stop);
            // The last step before the broadcast. A failure up to here is undone in the catch
            // below, since the transaction hasn't left the device.
            spend.sending();
          } catch (const std::exception& e) {
            spend.ended();
            try {
              // A failure to remove the entry is swallowed, so the error that stopped the row is
              // the one the user gets to see.
              pending->remove(expected);
            } catch (const std::exception&) {}
            // Posted after the sent state, so the caller ends up with the row as it was before
            // this attempt and can send it again.
            report(row);
            if (const auto* error = dynamic_cast<const WalletError*>(&e);
                error && error->kind() == WalletError::Kind::cancelled) {
              // Cancelling goes up unchanged; wrapped in the text below it would look like a
              // refusal.
              throw;
            }
            throw WalletError::blocked("Row " + line + " didn't go out: " + sentenceOf(e) +
                                       ". The rest weren't sent; Resume sends them.");
          }
          std::string hash;
          try {
            hash = client->sendRawTransaction(tx.raw, stop);
          } catch (const std::exception& e) {
            // Only an error that refusedUnsent recognises counts as not sent. Any other, such as a
            // lost connection, may hide a transaction the node did take, and marking that row
            // failed would let it be paid twice.
            if (!refusedUnsent(e)) throw unknownOutcome();
            // By now sending() has been called, so the spend is first marked unsent and then
            // ended; the earlier catch, before that point, needs ended() alone.
            spend.unsent();
            spend.ended();
            try {
              pending->remove(expected);
            } catch (const std::exception&) {}
            // Failed rows are among those a later run may pay again, which is right here because
            // the node didn't take this one.
            row.status = Status::failed;
            row.error = sentenceOf(e);
            report(row);
            throw WalletError::blocked("Row " + line + " didn't go out: " + sentenceOf(e) +
                                       ". The rest weren't sent; Resume sends them.");
          }
          // The node's answer is lower-cased before comparing, so a difference in letter case
          // alone isn't taken for another transaction.
          if (platform::asciiLowercased(hash) != expected) throw unknownOutcome();
          row.status = Status::sent;  // as reported before it went out
          row.hash = expected;
          row.error.reset();

          bool cancelled = false;
          try {
            const EVMReceipt receipt = client->waitForReceipt(expected, wait.timeout, wait.every, stop);
            row.status = receipt.success ? Status::confirmed : Status::failed;
            if (!receipt.success) row.error = kFailedOnChain;
          } catch (const std::exception&) {
            // A time-out and a failed request end up here alike: the transfer is out, so the row
            // stays sent, with a note, and is left for a look-up.
            row.error = kNotConfirmed;
            // Only remembered for now, because the row must be booked and reported before the
            // cancellation is thrown below.
            cancelled = stop.stop_requested();
          }
          // Covers confirmed and unconfirmed rows. One that failed on chain moved no money, so it
          // gets neither a log entry nor a payment.
          if (row.status != Status::failed) book(row, tx.tx.nonce, row.status == Status::confirmed);
          if (row.status == Status::failed) {
            try {
              pending->settle(expected, false);  // settled: the book taken before it went out goes
            } catch (const std::exception&) {}
          }
          report(row);
          if (cancelled) throw WalletError::cancelled();
          // A row that isn't confirmed holds every later nonce behind it; going on would leave each
          // later row waiting out its own time-out without the user hearing why.
          if (row.status == Status::sent && !last) {
            throw WalletError::blocked("Row " + line +
                                       " isn't confirmed yet, and the rows after it would wait "
                                       "behind it. The rest weren't sent; Resume sends them.");
          }
        }
        return true;
      },
      [this, chain, done = std::move(done)](Outcome<bool>& outcome) {
        // Starts before done is called and covers this chain alone. A run that ended in an error
        // skips it, even if some of its rows went out.
        if (!outcome.error) refreshBalances(std::vector<Chain>{chain});
        if (done) done(outcome);
      });
}

}  // namespace brisel::wallet
