// WalletService: preparing sends, carrying approved ones out, and booking them.

#include "wallet/service/WalletService.h"

#include "platform/MainActor.h"
#include "platform/Text.h"
#include "wallet/WalletError.h"
#include "wallet/service/EvmSend.h"
#include "wallet/service/HazardScan.h"
#include "wallet/service/MoveWait.h"
#include "wallet/service/SolanaSendPlan.h"
#include "wallet/service/SolanaSender.h"
#include "wallet/service/SpendPolicy.h"
#include "wallet/service/VeskSendPlan.h"
#include "wallet/service/VeskSender.h"

#include <future>

namespace brisel::wallet {

namespace {

// Names a network the same switch still allows: the chain's own test network, when it has one.
std::string mainnetOffSentence(const Chain& chain) {
  std::string text = "Sends on " + chain.name + " are off during the beta.";
  for (const auto& row : Chain::all()) {
    if (row.isTestnet && row.mainnetID == chain.id) return text + " Use " + row.name + ".";
  }
  return text;
}

template <class T>
void fail(const WalletService::Completion<T>& done, std::exception_ptr error) {
  WalletService::Outcome<T> outcome;
  outcome.error = std::move(error);
  if (done) done(outcome);
}

}  // namespace

std::string WalletService::amountText(const PreparedSend& send) {
  return Units::format(send.amount, send.token ? send.token->decimals : send.chain.nativeDecimals) + " " +
         send.symbol();
}

void WalletService::prepareSend(std::optional<Chain> chain, const std::string& to, const std::string& amount,
                                const std::optional<std::string>& symbol, Completion<PreparedSend> done) {
  prepareSend(std::move(chain), to, amount, symbol, ActionOrigin::user, std::move(done));
}

void WalletService::prepareSend(std::optional<platform::Uuid> walletID, const Chain& chain,
                                const std::string& to, UInt128 value, const std::optional<Token>& token,
                                Completion<PreparedSend> done) {
  prepareSend(walletID, chain, to, value, token, ActionOrigin::user, std::move(done));
}

void WalletService::prepareSend(std::optional<Chain> chain, const std::string& to, const std::string& amount,
                                const std::optional<std::string>& symbol, ActionOrigin origin,
                                Completion<PreparedSend> done) {
  try {
    const Chain row = chain ? *chain : Chain::base();
    std::optional<Token> token;
    if (symbol && !platform::equalsIgnoringAsciiCase(*symbol, row.nativeSymbol)) {
      token = row.token(*symbol);
      if (!token) throw WalletError::unknownToken();
    }
    const UInt128 value = Units::parse(amount, token ? token->decimals : row.nativeDecimals);
    prepareSend(std::nullopt, row, to, value, token, origin, std::move(done));
  } catch (...) {
    fail(done, std::current_exception());
  }
}

void WalletService::prepareSend(std::optional<platform::Uuid> walletID, const Chain& chain,
                                const std::string& to, UInt128 value, const std::optional<Token>& token,
                                ActionOrigin origin, Completion<PreparedSend> done) {
  std::optional<WalletRecord> wallet;
  try {
    if (const auto block = whitelistBlock(chain, to)) throw WalletError::blocked(*block);
    wallet = walletOrSelected(walletID);
    if (!wallet) throw WalletError::vault(noWalletText);
    if (!chain.isTestnet && !allowMainnetSends_.get()) throw WalletError::blocked(mainnetOffSentence(chain));
    if (value == 0) throw WalletError::invalidAmount("0");
  } catch (...) {
    fail(done, std::current_exception());
    return;
  }
  const SpendPrices prices = spendPrices();
  auto book = addressBook_;
  auto limit = spendLimit_;
  auto now = now_;
  // Every family ends the same way: the dollar value, the four checks and who asked.
  auto review = [=](PreparedSend send, bool simOK, const std::string& simDetail) {
    // At the price of now, or at the last one seen when there is none right now, so that an outage
    // doesn't let the move past the daily limit.
    if (const auto unit = HazardScan::usdPerUnit(chain, token, prices)) {
      send.usdEstimate = HazardScan::usdValue(chain, token, value, *unit);
      if (unit->seen && send.usdEstimate) send.olderPrice = unit;
    }
    send.checks = HazardScan::checks(chain, token, value, send.recipient, simOK, simDetail, send.usdEstimate,
                                     *book, *limit, now(), send.olderPrice);
    send.origin = origin;
    return send;
  };
  std::function<PreparedSend(std::stop_token)> work;
  switch (chain.kind) {
    case ChainKind::evm: {
      auto client = evm(chain);
      auto ens = evm(Chain::ethereum());
      work = [=, record = *wallet](std::stop_token stop) {
        auto prepared = EvmSend::prepare(record, chain, to, value, token, *client, *ens, stop);
        return review(std::move(prepared.send), prepared.simOK, prepared.simDetail);
      };
      break;
    }
    case ChainKind::solana: {
      auto client = sol(chain);
      work = [=, record = *wallet](std::stop_token stop) {
        const auto sender = SolanaPublicKey::parse(record.solanaAddress);
        if (!sender) throw WalletError::invalidKey();
        const auto plan = SolanaSendPlan::make(*client, *sender, to, value, token, stop);
        PreparedSend send;
        send.walletID = record.id;
        send.chain = chain;
        send.token = token;
        send.amount = value;
        send.recipientInput = std::string(platform::trimmingSpacesAndTabs(to));
        send.recipient = plan.recipient.description();
        send.networkFee = plan.networkFee;
        send.payload = PreparedSend::Solana{plan.instructions};
        return review(std::move(send), plan.simulationOK, plan.simulationDetail);
      };
      break;
    }
    case ChainKind::vesk: {
      auto client = veskClient_;
      work = [=, record = *wallet](std::stop_token stop) {
        auto plan = VeskSendPlan::make(*client, record.veskAccount, to, value, token, stop);
        PreparedSend send;
        send.walletID = record.id;
        send.chain = chain;
        send.token = token;
        send.amount = value;
        send.recipientInput = std::string(platform::trimmingSpacesAndTabs(to));
        send.recipient = plan.recipient;
        send.networkFee = plan.networkFee;
        send.payload = PreparedSend::Vesk{plan.transactionReceiver, std::move(plan.actions)};
        return review(std::move(send), plan.checksOK, plan.checksDetail);
      };
      break;
    }
  }
  runStoppable<PreparedSend>(std::move(work), [done = std::move(done)](Outcome<PreparedSend>& outcome) {
    if (done) done(outcome);
  });
}

std::shared_ptr<std::mutex> WalletService::sendLock(const platform::Uuid& wallet,
                                                    const std::string& chainID) {
  std::lock_guard guard(spendRule_->lock());
  auto& lock = sending_->chainLocks[wallet.uuidString() + "/" + chainID];
  if (!lock) lock = std::make_shared<std::mutex>();
  return lock;
}

std::optional<std::string> WalletService::labelOf(const PreparedSend& send) {
  return send.recipientInput != send.recipient ? std::optional(send.recipientInput) : std::nullopt;
}

void WalletService::recordSend(const PreparedSend& send, const std::string& hash, bool confirmed) {
  // The spend is in the ledger already: it was written before the send went out.
  const auto date = now_();
  const std::optional<std::string> label = labelOf(send);
  sendLog_->record(SendLog::Entry{
      hash, send.chain.id, send.walletID,
      Units::format(send.amount, send.token ? send.token->decimals : send.chain.nativeDecimals),
      send.symbol(), send.recipient, label, date, send.id, send.pays});
  if (confirmed) addressBook_->recordPayment(send.recipient, send.chain.kind, label, date);
}

std::optional<std::string> WalletService::agentCapBlock(const PreparedSend& send, const SpendPolicy& policy) {
  const auto usd = send.usdValue();
  // The cap is judged on what the move is worth now; an older price may be far from that, so it
  // counts toward the limit only.
  if (!usd || send.olderPrice) return std::string(agentNoPriceText);
  const Decimal cap = policy.agentCapUSD();
  if (cap < *usd) {
    return "The assistant can prepare up to " + SpendPolicy::money(cap) +
           " per move. Open Send yourself for more.";
  }
  return std::nullopt;
}

void WalletService::execute(const PreparedSend& send, Completion<TxReceipt> done, HandedOver handed) {
  std::optional<WalletRecord> wallet;
  BookedSpend booked;
  try {
    if (!send.canSend()) throw WalletError::blocked(send.blockingReason().value_or(hazardText));
    if (!send.chain.isTestnet && !allowMainnetSends_.get()) throw WalletError::blocked(mainnetOffText);
    for (const auto& record : wallets_.get()) {
      if (record.id == send.walletID) {
        wallet = record;
        break;
      }
    }
    if (!wallet) throw WalletError::vault(walletGoneText);
    // A review may be old: the gate and the limit are asked again as they stand now.
    if (const auto block = whitelistBlock(send.chain, send.recipient)) throw WalletError::blocked(*block);
    if (send.origin == ActionOrigin::agent) {
      if (const auto block = agentCapBlock(send, policy())) throw WalletError::blocked(*block);
    }
    std::lock_guard guard(spendRule_->lock());
    // Once per review, also across restarts: the books on disk remember the review of every send
    // that went out or may have (the spend rule asks the ledger and the pending book).
    if (sending_->performed.contains(send.id) || sendLog_->containsReview(send.id)) {
      throw WalletError::blocked(reviewUsedText);
    }
    // Once per payment too, whichever review pays it: one still pending may land, one in the log went
    // out.
    if (send.pays) {
      for (const auto& entry : pending_->entries()) {
        if (entry.pays == send.pays) {
          const Chain* chain = Chain::withId(entry.chainID);
          throw WalletError::pending(entry.hash, chain ? chain->explorerTxURL(entry.hash) : std::nullopt);
        }
      }
      if (const auto sent = sendLog_->paying(*send.pays)) {
        throw WalletError::blocked(std::string(paidAlreadyText) + " (" + sent->hash + ")");
      }
    }
    // Checked against what is left now and booked ahead, under the same lock as the checks above.
    booked = spendRule_->bookLocked({send.id, send.usdValue()});
    sending_->performed.insert(send.id);
  } catch (...) {
    fail(done, std::current_exception());
    return;
  }

  const std::string prompt = "Send " + amountText(send) + " on " + send.chain.name;
  // The clients are made here, on the main executor that owns their caches.
  const bool isEvm = std::holds_alternative<PreparedSend::Evm>(send.payload);
  const bool isSolana = std::holds_alternative<PreparedSend::Solana>(send.payload);
  auto evmClient = isEvm ? evm(send.chain) : nullptr;
  auto solClient = isSolana ? sol(send.chain) : nullptr;
  auto vesk = veskClient_;
  auto lock = sendLock(send.walletID, send.chain.id);
  auto vault = vault_;
  const auto wait = receiptWait_;
  const auto confirmationWait = confirmationWait_;
  auto pending = pending_;
  runStoppable<TxReceipt>(
      [=, this, record = *wallet](std::stop_token stop) {
        // One send at a time per wallet and chain, so two never take the same nonce.
        std::lock_guard serial(*lock);
        try {
          // On record under its own hash before it leaves (the log of what went out and the pending
          // list, until a look-up or its receipt settles it), so that a process that dies during the
          // broadcast leaves nothing to send again. A send that can't be put on record doesn't go out.
          PendingSends::Entry entry{{},     send.chain.id, send.walletID, send.recipient, labelOf(send),
                                    now_(), std::nullopt,  std::nullopt,  std::nullopt,   send.id,
                                    send.pays};
          if (isEvm) {
            entry.signer = record.evmAddress;
          } else if (isSolana) {
            entry.signer = record.solanaAddress;
          } else {
            entry.signer = record.veskAccount;
          }
          const SendRecorder onRecord = SendRecorder(pending, entry, now_).spending(booked);
          const auto bookPending = [&](const std::string& hash, std::optional<std::uint64_t> nonce,
                                       std::optional<std::uint64_t> lastValid) {
            try {
              recordSend(send, hash, false);
            } catch (const std::exception& e) {
              try {
                sendLog_->removeEntry(hash);
              } catch (const std::exception&) {}
              throw SendRecorder::notRecorded(e);
            }
            try {
              onRecord.ahead(hash, nonce, lastValid);
            } catch (...) {
              try {
                sendLog_->removeEntry(hash);
              } catch (const std::exception&) {}
              throw;
            }
          };
          // Its outcome is known and it needs no record: it left the log of what went out, as a
          // look-up would have it.
          const auto offRecord = [&](const std::string& hash) {
            try {
              sendLog_->removeEntry(hash);
            } catch (const std::exception&) {}
          };
          std::string hash;  // of the transaction on record
          // The node refused it before taking it: nothing went out, and its record goes again.
          const auto unsent = [&] {
            (void)onRecord.unsent(hash);
            offRecord(hash);
          };
          TxReceipt receipt;
          if (isEvm) {
            receipt = EvmSend::execute(
                send, record, *vault, prompt, *evmClient, wait,
                [&](const std::string& signed_, std::uint64_t nonce) {
                  hash = signed_;
                  bookPending(hash, nonce, std::nullopt);
                },
                stop, unsent, handed);
          } else if (const auto* solana = std::get_if<PreparedSend::Solana>(&send.payload)) {
            receipt = SolanaSender::send(
                *solClient, *vault, record, send.chain, solana->instructions, prompt, confirmationWait, stop,
                [&](const std::string& signature, std::uint64_t lastValid) {
                  hash = signature;
                  bookPending(hash, std::nullopt, lastValid);
                },
                unsent, handed);
          } else {
            const auto& veskSend = std::get<PreparedSend::Vesk>(send.payload);
            receipt = VeskSender::send(
                *vesk, *vault, record, veskSend.receiver, veskSend.actions, prompt, stop,
                [&](const std::string& signed_, std::uint64_t nonce) {
                  hash = signed_;
                  bookPending(hash, nonce, std::nullopt);
                },
                unsent,
                // Executed and failed: its outcome is known, and like a send that landed failed it
                // keeps its spend.
                [&] {
                  onRecord.back(hash);
                  offRecord(hash);
                });
          }
          // Settled by its receipt: a payment when it landed, and off the pending list either way.
          // (One that failed leaves the log of what went out, as a look-up would have it.) Once: the
          // pending book's poll may have settled it already. The money has moved: a book that can't be
          // written now must not turn that into a failure the user would answer by sending again; the
          // send stays pending and the next look-up settles it.
          try {
            pending->settle(receipt.hash, receipt.success, [&] {
              if (receipt.success) {
                addressBook_->recordPayment(send.recipient, send.chain.kind, labelOf(send), now_());
              } else {
                sendLog_->removeEntry(receipt.hash);
              }
            });
          } catch (const std::exception&) {}
          if (!receipt.success) {
            throw WalletError::blocked("The transaction was included but failed on chain (" + receipt.hash +
                                       ").");
          }
          return receipt;
        } catch (...) {
          // Its spend goes back only when nothing of it may have gone out.
          booked.ended();
          throw;
        }
      },
      [this, send, done = std::move(done)](Outcome<TxReceipt>& outcome) {
        bool refresh = !outcome.error;
        if (outcome.error) {
          try {
            std::rethrow_exception(outcome.error);
          } catch (const WalletError& e) {
            refresh = e.kind() == WalletError::Kind::pending;
            // Nothing went out: the same review may be approved again.
            const bool onChain = e.kind() == WalletError::Kind::pending ||
                                 std::string_view(e.what()).starts_with("The transaction was included") ||
                                 std::string_view(e.what()).starts_with("The VESK transaction failed");
            if (!onChain) {
              std::lock_guard guard(spendRule_->lock());
              sending_->performed.erase(send.id);
            }
          } catch (...) {
            std::lock_guard guard(spendRule_->lock());
            sending_->performed.erase(send.id);
          }
        }
        if (refresh) refreshBalances(std::vector<Chain>{send.chain});
        if (done) done(outcome);
      });
}

core::Approval WalletService::approval(const PreparedSend& send) {
  if (!send.canSend()) throw WalletError::blocked(send.blockingReason().value_or(hazardText));
  std::vector<std::vector<std::string>> lines;
  for (const auto& line : send.lines()) lines.push_back({line[0], line[1]});
  // Only checks that passed are shown as passed; the others (which allow the send but ask for
  // care) go with the warnings, with what they found.
  std::vector<std::string> checks;
  std::vector<std::string> warnings;
  for (const auto& check : send.checks) {
    if (check.status == HazardCheck::Status::pass) {
      checks.push_back(check.title);
    } else {
      warnings.push_back(check.detail.empty() ? check.title : check.title + ": " + check.detail);
    }
  }
  const std::string amount = amountText(send);
  std::weak_ptr<int> alive = lifetime_;
  // The operation runs on a worker and waits for the send, which the service carries out on its own
  // executor.
  core::Approval::Operation perform = [this, alive, send, book = pending_]() -> std::string {
    auto promise = std::make_shared<std::promise<std::string>>();
    auto answer = promise->get_future();
    // Only the job holds the promise: an executor that has stopped (the app is quitting) drops the job,
    // which breaks the promise and ends the wait below instead of blocking the exit.
    executor_.post([this, alive, send, promise = std::move(promise),
                    handed = handedTo(core::handOverSink(), send.chain)] {
      if (!alive.lock()) {
        promise->set_exception(std::make_exception_ptr(WalletError::cancelled()));
        return;
      }
      execute(
          send,
          [promise](Outcome<TxReceipt>& outcome) {
            if (outcome.error) {
              promise->set_exception(outcome.error);
            } else {
              promise->set_value(outcome.value->hash);
            }
          },
          handed);
    });
    return awaitMove(answer, book.get(), send.id);
  };
  return core::Approval("Send on " + send.chain.name, "Send " + amount, std::move(lines), std::move(checks),
                        "Sent " + amount, std::nullopt, std::nullopt, std::move(warnings),
                        std::move(perform));
}

}  // namespace brisel::wallet
