// WalletService: VESK Intents swaps. The quote request for a wallet, the review of a quote's deposit
// under the spending policy, carrying the deposit out and tracking the swap, and the status refresh.

#include "wallet/service/WalletService.h"

#include "platform/Log.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/evm/EVMAddress.h"
#include "wallet/intents/BitcoinAddress.h"
#include "wallet/intents/IntentsAssets.h"
#include "wallet/service/HazardScan.h"
#include "wallet/solana/SolanaPublicKey.h"
#include "wallet/vesk/VeskAccount.h"

namespace brisel::wallet {

namespace {

template <class T>
void fail(const WalletService::Completion<T>& done, std::exception_ptr error) {
  WalletService::Outcome<T> outcome;
  outcome.error = std::move(error);
  if (done) done(outcome);
}

// Whether `address` is one the destination can receive at: the quote's output would otherwise go to
// whatever the service makes of a malformed text.
bool receivesAt(const IntentsPlace& place, std::string_view address) {
  switch (place.kind()) {
    case IntentsPlace::Kind::bitcoin:
      return BitcoinAddress::isValid(address);
    case IntentsPlace::Kind::hyperliquid:
      return EVMAddress::parse(address).has_value();
    case IntentsPlace::Kind::chain:
      switch (place.chain()->kind) {
        case ChainKind::evm:
          return EVMAddress::parse(address).has_value();
        case ChainKind::solana:
          return SolanaPublicKey::parse(address).has_value();
        case ChainKind::vesk:
          return VeskAccount::isValid(address);
      }
  }
  return false;
}

// A refund address as the review shows it: whole when short, else its ends.
std::string shortened(const std::string& address) {
  if (address.size() < 15) return address;
  return address.substr(0, 6) + "\u2026" + address.substr(address.size() - 4);
}

// An exact-input swap sends what the user asked, whatever the quote says it takes: a quote asking
// for more would spend more than the user chose, even when Drovo genuinely signed it.
void requireAmountAsked(const IntentsQuote& quote) {
  if (quote.request.swapType == IntentsQuoteRequest::SwapType::exactInput &&
      quote.amountIn != quote.request.amount) {
    throw WalletError::blocked(WalletService::amountNotAskedText);
  }
}

std::string joined(const std::vector<std::string>& sentences) {
  std::string out;
  for (const auto& sentence : sentences) {
    if (!out.empty()) out += ' ';
    out += sentence;
  }
  return out;
}

// Drops the send review's checks that do not fit a deposit (first payment, past payments, daily
// limit: the address is new by design and the limit is the policy's), then adds the deposit's own.
std::vector<HazardCheck> depositChecks(const std::vector<HazardCheck>& prepared, const IntentsQuote& quote) {
  std::vector<HazardCheck> checks;
  for (const auto& check : prepared) {
    if (check.title.find("payment to this address") != std::string::npos ||
        check.title.find("Address matches") != std::string::npos ||
        platform::asciiLowercased(check.title).find("daily limit") != std::string::npos) {
      continue;
    }
    checks.push_back(check);
  }
  using S = HazardCheck::Status;
  checks.push_back({"One-time Drovo deposit address", S::pass,
                    "Made for this quote only. Drovo watches it and swaps what arrives."});
  if (quote.signatureValid) {
    checks.push_back({"Quote signed by Drovo", S::pass, "Ed25519 signature checked against Drovo's key."});
  } else {
    // The deposit address is the one thing an attacker on the way would change: unsigned, it is not
    // paid.
    checks.push_back(
        {"Quote signature not confirmed", S::fail,
         "Drovo's signature on this quote didn't check out here, so Brisel won't pay its deposit "
         "address. Get a new quote."});
  }
  checks.push_back({"Refunds come back to you", S::pass,
                    "If solvers can't fill it, Drovo refunds " + shortened(quote.request.refundTo) + "."});
  if (const auto warning = quote.lossWarning()) {
    checks.push_back({"Costly swap", S::warn, *warning + " Check the amount you get before you approve."});
  }
  if (quote.request.originAsset == IntentsAssets::wrappedVesk ||
      quote.request.destinationAsset == IntentsAssets::wrappedVesk) {
    checks.push_back(
        {"Moves as wVESK", S::pass,
         "VESK Intents carries VESK as the token wVESK (wrap.vesk), so Drovo and the explorer name "
         "it that."});
  }
  return checks;
}

}  // namespace

std::optional<std::string> WalletService::ownAddress(const IntentsPlace& place,
                                                     std::optional<platform::Uuid> walletID) const {
  const std::optional<WalletRecord> wallet = walletOrSelected(walletID);
  if (!wallet) return std::nullopt;
  std::string address;
  switch (place.kind()) {
    case IntentsPlace::Kind::bitcoin:
      return std::nullopt;
    case IntentsPlace::Kind::hyperliquid:
      address = wallet->evmAddress;
      break;
    case IntentsPlace::Kind::chain:
      switch (place.chain()->kind) {
        case ChainKind::evm:
          address = wallet->evmAddress;
          break;
        case ChainKind::solana:
          address = wallet->solanaAddress;
          break;
        case ChainKind::vesk:
          address = wallet->veskAccount.value_or("");
          break;
      }
      break;
  }
  if (address.empty()) return std::nullopt;
  return address;
}

IntentsQuoteRequest WalletService::intentsRequest(std::optional<platform::Uuid> walletID, const Chain& from,
                                                  const std::optional<Token>& fromToken,
                                                  const IntentsPlace& to, const std::string& toSymbol,
                                                  UInt128 amount, const std::optional<std::string>& recipient,
                                                  bool dry, std::int64_t slippageBps, bool confidential,
                                                  const std::vector<IntentsToken>& tokens) const {
  const std::optional<std::string> fromSymbol =
      fromToken ? std::optional(fromToken->symbol) : std::optional<std::string>();
  const auto origin = IntentsAssets::token(fromSymbol, IntentsPlace::chain(from), tokens, fromToken);
  if (!origin) {
    throw WalletError::blocked("VESK Intents doesn't list " + fromSymbol.value_or(from.nativeSymbol) +
                               " on " + from.name + ".");
  }
  const std::optional<Token> toToken = to.chain() ? to.chain()->token(toSymbol) : std::nullopt;
  const auto destination = IntentsAssets::token(toSymbol, to, tokens, toToken);
  if (!destination) {
    throw WalletError::blocked("Brisel can't swap to " + toSymbol + " on " + to.name() +
                               ". VESK Intents doesn't list it, or it has no reliable price.");
  }
  const auto refundTo = ownAddress(IntentsPlace::chain(from), walletID);
  if (!refundTo) {
    throw WalletError::blocked(from.kind == ChainKind::vesk ? "Add a VESK account to this wallet first."
                                                            : noWalletText);
  }
  std::optional<std::string> receiver;
  if (recipient) {
    receiver = std::string(platform::trimmingWhiteSpace(*recipient));
    if (receiver->empty()) receiver.reset();
  } else {
    receiver = ownAddress(to, walletID);
  }
  if (!receiver) throw WalletError::blocked("Enter the " + to.name() + " address to receive at.");
  if (!receivesAt(to, *receiver)) throw WalletError::blocked("That isn't a valid " + to.name() + " address.");

  IntentsQuoteRequest request;
  request.dry = dry;
  request.swapType = IntentsQuoteRequest::SwapType::exactInput;
  request.slippageBps = slippageBps;
  request.originAsset = origin->assetId;
  request.destinationAsset = destination->assetId;
  request.amount = amount;
  request.recipient = *receiver;
  request.refundTo = *refundTo;
  request.refundType = "ORIGIN_CHAIN";
  request.deadline = now_().adding(dry ? 600 : 1800);
  request.confidentiality = confidential ? IntentsQuoteRequest::Confidentiality::basic
                                         : IntentsQuoteRequest::Confidentiality::publicSwap;
  return request;
}

void WalletService::prepareIntentsDeposit(std::optional<platform::Uuid> walletID, const Chain& from,
                                          const std::optional<Token>& fromToken, const IntentsQuote& quote,
                                          const std::optional<SpendPolicy::Payee>& payee, ActionOrigin origin,
                                          Completion<IntentsDeposit> done) {
  try {
    if (quote.request.dry || !quote.depositAddress) {
      throw WalletError::blocked("That was a preview quote. Get a live quote first.");
    }
    if (quote.depositMemo) {
      throw WalletError::blocked("This route needs a deposit memo, which Brisel can't attach on " +
                                 from.name + ".");
    }
    if (quote.deadline && *quote.deadline < now_().adding(60)) {
      throw WalletError::blocked("The quote is about to expire. Get a new one.");
    }
    requireAmountAsked(quote);
  } catch (...) {
    fail(done, std::current_exception());
    return;
  }
  // The quote's dollar figure comes from the service; the local price is the wallet's own. The policy
  // weighs the larger, so a quote that understates the input can't slip past the limits.
  const std::optional<Decimal> quoted =
      quote.amountInUSD ? Decimal::fromDouble(*quote.amountInUSD) : std::optional<Decimal>();
  const SpendPrices prices = spendPrices();
  const UInt128 amount = quote.amountIn;
  runStoppable<std::optional<Decimal>>(
      [prices, from, fromToken, amount](std::stop_token) -> std::optional<Decimal> {
        const auto unit = HazardScan::usdPerUnit(from, fromToken, prices);
        return unit ? HazardScan::usdValue(from, fromToken, amount, *unit) : std::nullopt;
      },
      [this, walletID, from, fromToken, quote, payee, origin, quoted,
       done = std::move(done)](Outcome<std::optional<Decimal>>& valued) {
        std::optional<Decimal> value = quoted;
        if (!valued.error && *valued.value && (!value || **valued.value > *value)) value = *valued.value;
        std::optional<WalletRecord> wallet;
        PolicyVerdict verdict;
        try {
          verdict = policy().evaluate(value ? std::optional(value->toDouble()) : std::nullopt, payee, origin,
                                      now_());
          if (verdict.decision == PolicyVerdict::Decision::block)
            throw WalletError::blocked(joined(verdict.blocks));
          if (origin == ActionOrigin::agent && quote.amountInUSD && *quote.amountInUSD > 0 &&
              quote.amountOutUSD) {
            const double loss = std::max(0.0, *quote.amountInUSD - *quote.amountOutUSD) / *quote.amountInUSD;
            if (loss > IntentsQuote::agentMaxLoss) {
              throw WalletError::blocked(
                  quote.lossWarning().value_or("This swap loses too much of its value.") +
                  " Brisel's assistant won't prepare it.");
            }
          }
          wallet = walletOrSelected(walletID);
          if (!wallet) throw WalletError::vault(noWalletText);
        } catch (...) {
          fail(done, std::current_exception());
          return;
        }
        // The send path refuses a main network while mainnet sends are off (naming the chain's own
        // test network) and an amount of 0, in that order, and builds the chain's review.
        prepareSend(wallet->id, from, *quote.depositAddress, quote.amountIn, fromToken,
                    [quote, verdict, value, done](Outcome<PreparedSend>& prepared) {
                      if (prepared.error) {
                        fail(done, prepared.error);
                        return;
                      }
                      PreparedSend send = std::move(*prepared.value);
                      send.id = platform::Uuid::random();
                      send.recipientInput = "Drovo deposit";
                      send.checks = depositChecks(send.checks, quote);
                      if (value && (!send.usdEstimate || *value > *send.usdEstimate))
                        send.usdEstimate = value;
                      Outcome<IntentsDeposit> outcome;
                      outcome.value.emplace(IntentsDeposit{std::move(send), verdict});
                      if (done) done(outcome);
                    });
      });
}

void WalletService::executeIntentsDeposit(const PreparedSend& send, const IntentsQuote& quote,
                                          std::string from, std::string to, const IntentsPlace& toPlace,
                                          Drovo drovo, Completion<std::string> done, HandedOver handed) {
  TrackedSwap swap;
  try {
    if (!quote.depositAddress) throw WalletError::blocked("No deposit address.");
    if (!quote.signatureValid) {
      throw WalletError::blocked(
          "Drovo's signature on this quote didn't check out here, so Brisel won't pay its "
          "deposit address. Get a new quote.");
    }
    // The review must pay exactly what the quote asks, where it asks: a deposit elsewhere is lost.
    const bool sameAddress = send.chain.kind == ChainKind::evm
                                 ? platform::equalsIgnoringAsciiCase(send.recipient, *quote.depositAddress)
                                 : send.recipient == *quote.depositAddress;
    requireAmountAsked(quote);
    if (!sameAddress || send.amount != quote.amountIn) {
      throw WalletError::blocked("This deposit doesn't match its quote. Get a new quote.");
    }
  } catch (...) {
    fail(done, std::current_exception());
    return;
  }
  swap.depositAddress = *quote.depositAddress;
  swap.depositMemo = quote.depositMemo;
  swap.walletID = send.walletID;
  swap.from = std::move(from);
  swap.to = std::move(to);
  swap.fromChainID = send.chain.id;
  swap.toPlaceName = toPlace.name();
  swap.created = now_();
  swap.deadline = quote.deadline;
  swap.status = IntentsStatus::pendingDeposit;
  swap.external = false;

  // A deposit without a price of its own counts at the quote's dollars, under the spend rule like
  // every send: checked and booked before it goes out, and taken back only when it certainly stayed
  // unsent.
  PreparedSend deposit = send;
  if (!deposit.usdValue() && quote.amountInUSD) deposit.usdEstimate = Decimal::fromDouble(*quote.amountInUSD);

  execute(deposit, [this, send, quote, swap, drovo = std::move(drovo),
                    done = std::move(done)](Outcome<TxReceipt>& outcome) mutable {
    std::exception_ptr pending;
    std::string hash;
    if (outcome.error) {
      try {
        std::rethrow_exception(outcome.error);
      } catch (const WalletError& e) {
        if (e.kind() != WalletError::Kind::pending) {
          fail(done, outcome.error);
          return;
        }
        pending = outcome.error;
        hash = e.payload();
      } catch (...) {
        fail(done, outcome.error);
        return;
      }
    } else {
      hash = outcome.value->hash;
    }
    // The money has moved (or may have): from here on nothing may turn into a failure that invites
    // paying again.
    swap.txHash = hash;
    try {
      intentsLedger_->upsert(swap);
    } catch (const std::exception& e) {
      platform::Log("wallet").error(std::string("Couldn't record a swap in the intents ledger: ") + e.what());
    }
    std::optional<std::string> sender;
    if (send.chain.kind == ChainKind::vesk) {
      for (const auto& record : wallets_.get()) {
        if (record.id == send.walletID) sender = record.veskAccount;
      }
    }
    const std::string address = swap.depositAddress;
    const auto memo = quote.depositMemo;
    runStoppable<std::string>(
        [drovo, hash, address, sender, memo](std::stop_token stop) {
          try {
            drovo.submitDeposit(hash, address, sender, memo, stop);
          } catch (const std::exception& e) {
            // Drovo watches the address anyway; telling it the hash only speeds it up.
            platform::Log("wallet").info(std::string("Drovo didn't take the deposit's hash: ") + e.what());
          }
          return hash;
        },
        [pending, done](Outcome<std::string>& submitted) {
          if (pending) {
            fail(done, pending);
          } else if (done) {
            done(submitted);
          }
        });
  }, std::move(handed));
}

void WalletService::refreshIntentsStatus(std::string depositAddress, Drovo drovo,
                                         Completion<IntentsSwapState> done) {
  std::optional<std::string> memo;
  if (const auto swap = intentsLedger_->swap(depositAddress)) memo = swap->depositMemo;
  runStoppable<IntentsSwapState>(
      [drovo = std::move(drovo), depositAddress, memo](std::stop_token stop) {
        return drovo.status(depositAddress, memo, stop);
      },
      [this, depositAddress, done = std::move(done)](Outcome<IntentsSwapState>& outcome) {
        if (!outcome.error) {
          const IntentsSwapState& state = *outcome.value;
          auto swap = intentsLedger_->swap(depositAddress);
          // An answer that names no known status says nothing about the swap, and an end state is
          // where a swap stays: neither may overwrite what the ledger knows.
          const bool readable = state.knownStatus;
          const bool settledElsewise = swap && swap->status.isFinal() && state.status != swap->status;
          if (swap && readable && !settledElsewise) {
            swap->status = state.status;
            swap->delivered = state.amountOutFormatted;
            if (state.refundedFormatted) {
              swap->refunded = state.refundedFormatted;
            } else if (state.refundedAmount) {
              swap->refunded = decimalString(*state.refundedAmount);
            } else {
              swap->refunded.reset();
            }
            try {
              intentsLedger_->upsert(*swap);
            } catch (const std::exception& e) {
              platform::Log("wallet").error(std::string("Couldn't update a swap in the intents ledger: ") +
                                            e.what());
            }
          }
        }
        if (done) done(outcome);
      });
}

}  // namespace brisel::wallet
