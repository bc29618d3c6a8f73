/*
 * Lets the assistant's tools, which run on worker threads, use wallets, stores and feeds that
 * belong to the main thread. Nearly every desk method posts a job through `onMain`, blocks until
 * the job or a later callback answers, and returns a copy of what was read. A stop of the reply
 * ends the wait with a ToolError, but not the posted job. Jobs therefore copy their arguments, and
 * the objects they reach by reference must live until those jobs have run.
 */
#include "app/assistant/ToolDesks.h"

#include "app/kit/AmountText.h"
#include "app/kit/TradeAmount.h"
#include "app/stores/EarnTables.h"
#include "app/stores/HyperliquidStore.h"
#include "app/stores/YieldsFeed.h"
#include "app/wallets/AaveWithdrawal.h"
#include "app/wallets/WalletsViewModel.h"
#include "core/tools/ToolJson.h"
#include "platform/PlatformWords.h"
#include "wallet/Units.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>

namespace brisel::app {

namespace {

// Answers a job run on the main thread; the first answer counts.
template <class T>
class MainAnswer {
 public:
  // The promise is shared because std::promise can't be copied, while the answer object is copied
  // into jobs, std::function objects and callbacks. All copies settle the same promise.
  MainAnswer() : promise_(std::make_shared<std::promise<T>>()) {}
  void operator()(T value) const {
    try {
      // A promise can be settled once; a later value or failure raises future_error, which is
      // swallowed so that a callback running twice does no harm.
      promise_->set_value(std::move(value));
    } catch (const std::future_error&) {}
  }
  void fail(std::exception_ptr error) const {
    try {
      promise_->set_exception(std::move(error));
    } catch (const std::future_error&) {}
  }
  // A promise hands out its future once, so a second call on the same answer or on a copy of it
  // would throw. `onMain` makes that one call.
  std::future<T> future() const { return promise_->get_future(); }

 private:
  std::shared_ptr<std::promise<T>> promise_;
};

// Runs `job` on the main thread and waits for its answer on this worker. Only the job holds the
// promise, so a job the main thread drops ends the wait with a broken promise.
template <class T>
T onMain(platform::MainExecutor& main, std::stop_token stop, std::function<void(const MainAnswer<T>&)> job) {
  MainAnswer<T> answer;
  auto future = answer.future();
  main.post([job = std::move(job), answer]() mutable {
    // Catches only what `job` throws while it runs. A callback that the job leaves behind runs
    // outside this block, so one that can throw needs its own try and `fail`, as in `prepare`.
    try {
      job(answer);
    } catch (...) {
      answer.fail(std::current_exception());
    }
  });
  // The stop token is looked at after each 20 ms without an answer, so a stopped reply leaves soon
  // even if the main thread is busy. This must run on a worker: the main thread would be waiting
  // here for a job that it has to run itself.
  while (future.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout) {
    if (stop.stop_requested()) throw core::ToolError("The reply was stopped.");
  }
  // Returns the value, or rethrows on this worker the exception given to `fail`, so a ToolError
  // thrown in a job reaches the tool that asked.
  return future.get();
}

std::string noWallet() { return "No wallet on " + std::string(platform::PlatformWords::thisDevice) + " yet"; }

std::string lower(std::string text) {
  // Changes the ASCII letters A to Z alone and ignores the locale, so bytes of other characters in
  // a symbol stay intact.
  for (auto& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// The chain-picking view of the assistant's wallet, once the wallets have loaded.
wallet::ChainHoldings walletHoldings(WalletsViewModel& wallets, platform::MainExecutor& main,
                                     const std::string& symbol, std::stop_token stop) {
  return onMain<wallet::ChainHoldings>(
      main, stop, [&wallets, symbol](const MainAnswer<wallet::ChainHoldings>& answer) {
        // One lambda serves both paths below: called at once when the wallets are loaded, or
        // handed to the refresh as its callback. It captures copies of `symbol` and `answer`
        // because it can outlive this job.
        const auto read = [&wallets, symbol, answer] {
          wallet::ChainHoldings out;
          const auto account = wallets.agentWallet();
          // Without a wallet the answer still goes out, with `hasWallet` false and `held` not set
          // here, so the tool can tell this case from a wallet that lacks the token.
          out.hasWallet = account.has_value();
          out.unreachable = wallets.unreachable();
          if (account) {
            // A copy of the rows as they are now: the pick runs on the worker.
            const auto rows = wallets.holdings(account->id(), std::nullopt);
            const std::string wanted = lower(symbol);
            // The lookup owns its rows and the lowered symbol, so it touches no main-thread state
            // when the worker calls it. Asking for "usdc" finds a "USDC" row on the same chain id;
            // the first match gives its exact amount, and no match gives nothing.
            out.held = [rows, wanted](const wallet::Chain& chain) -> std::optional<std::string> {
              for (const auto& row : rows) {
                if (row.chain.id == chain.id && lower(row.symbol) == wanted) return row.exact;
              }
              return std::nullopt;
            };
          }
          answer(std::move(out));
        };
        if (wallets.loaded()) return read();
        wallets.refresh(read);
      });
}

// The model's own row of a network: its endpoints are the ones this app talks to.
wallet::Chain modelRow(const WalletsViewModel& wallets, const wallet::Chain& chain) {
  const auto& table = wallets.chains();
  const auto row =
      std::find_if(table.begin(), table.end(), [&](const wallet::Chain& c) { return c.id == chain.id; });
  // A chain whose id is not in the table is used as it was passed in.
  return row != table.end() ? *row : chain;
}

}  // namespace

// MARK: - Sends

wallet::ChainHoldings AppSendDesk::holdings(const std::string& symbol, std::stop_token stop) {
  return walletHoldings(wallets_, main_, symbol, stop);
}

std::optional<double> AppSendDesk::amountValue(const std::string& text) {
  // Text that can't be normalized, with "." as the decimal separator, gives no amount instead of
  // zero, so a malformed figure is not mistaken for a real one.
  const auto normalized = AmountText::normalize(text, ".");
  if (!normalized) return std::nullopt;
  return TradeAmount::value(*normalized);
}

wallet::PolicyVerdict AppSendDesk::verdict(std::optional<double> usd, const wallet::SpendPolicy::Payee& payee,
                                           std::stop_token stop) {
  return onMain<wallet::PolicyVerdict>(main_, stop,
                                       [this, usd, payee](const MainAnswer<wallet::PolicyVerdict>& answer) {
                                         const auto policy = wallets_.policy();
                                         // Thrown inside the job, so `onMain` carries it to the
                                         // worker. Without a policy there is no verdict at all,
                                         // and so nothing that could pass for an approval.
                                         if (!policy) throw core::ToolError("The wallet isn't available.");
                                         answer(policy->evaluateAgentSend(usd, payee, platform::Date::now()));
                                       });
}

wallet::SendDesk::Prepared AppSendDesk::prepare(const wallet::Chain& chain, const std::string& to,
                                                const std::string& amount, const std::string& token,
                                                std::stop_token stop) {
  return onMain<Prepared>(main_, stop, [this, chain, to, amount, token](const MainAnswer<Prepared>& answer) {
    const auto account = wallets_.agentWallet();
    if (!account) throw core::ToolError(noWallet());
    // The chain is swapped for the model's own row before anything is prepared, so the send uses
    // the app's endpoints and not those in the row the caller passed.
    wallets_.prepareSend(
        account->id(), modelRow(wallets_, chain), to, amount, token,
        [this, answer](WalletsViewModel::Outcome<wallet::PreparedSend>& outcome) {
          // The callback can run after the job has returned, out of reach of the catch in
          // `onMain`. Without this block a failed preparation would leave the worker waiting until
          // the reply is stopped.
          try {
            auto send = outcome.get();
            // Held to the assistant's per-move cap again when it is approved.
            send.origin = wallet::ActionOrigin::agent;
            const auto policy = wallets_.policy();
            if (!policy) throw core::ToolError("The wallet isn't available.");
            // The approval and the cap check both take `send`, so its origin has to be set before
            // this point. The empty second field is the amount text and the third the wallet's
            // name; both are filled in below.
            Prepared prepared{wallets_.approval(send),
                              {},
                              std::nullopt,
                              wallet::WalletService::agentCapBlock(send, *policy)};
            // The amount is in base units and needs the decimals of what is sent: the token's, or
            // the chain's native ones when there is no token. With 6 decimals, 1500000 units stand
            // for 1.5.
            const int decimals = send.token ? send.token->decimals : send.chain.nativeDecimals;
            prepared.amount = wallet::Units::format(send.amount, decimals) + " " + send.symbol();
            // The wallet is named only when there are at least two to choose from. The name is
            // looked up by the prepared send's own wallet id, so it belongs to the wallet that the
            // send draws on.
            if (wallets_.walletCount() >= 2) {
              if (const auto from = wallets_.wallet(send.walletID.uuidString()))
                prepared.wallet = from->record.name;
            }
            answer(std::move(prepared));
          } catch (...) {
            answer.fail(std::current_exception());
          }
        });
  });
}

// MARK: - Trades

std::optional<wallet::HyperliquidTrader> AppTradeDesk::trader(std::stop_token stop) {
  using Answer = std::optional<wallet::HyperliquidTrader>;
  return onMain<Answer>(main_, stop, [this](const MainAnswer<Answer>& answer) {
    // The store is asked for a trader only when it has a wallet; otherwise the answer is empty,
    // not an error.
    answer(store_.hasWallet() ? store_.trader() : std::nullopt);
  });
}

std::optional<wallet::Hyperliquid::Asset> AppTradeDesk::asset(const std::string& coin, std::stop_token stop) {
  using Answer = std::optional<wallet::Hyperliquid::Asset>;
  return onMain<Answer>(main_, stop, [this, coin](const MainAnswer<Answer>& answer) {
    store_.asset(coin, [answer](Answer asset) { answer(std::move(asset)); });
  });
}

std::optional<wallet::Hyperliquid::Account> AppTradeDesk::loadAccount(std::stop_token stop) {
  using Answer = std::optional<wallet::Hyperliquid::Account>;
  return onMain<Answer>(main_, stop, [this](const MainAnswer<Answer>& answer) {
    // Loads first and then answers with the account the store holds, whether or not the load
    // succeeded. Use `account` to read the held one without a load.
    store_.load([this, answer](bool) { answer(store_.account()); });
  });
}

std::optional<wallet::Hyperliquid::Account> AppTradeDesk::account(std::stop_token stop) {
  using Answer = std::optional<wallet::Hyperliquid::Account>;
  return onMain<Answer>(main_, stop, [this](const MainAnswer<Answer>& answer) { answer(store_.account()); });
}

wallet::HyperliquidAccountReads::DexMargin AppTradeDesk::margin(const std::string& dex,
                                                                std::stop_token stop) {
  using Answer = wallet::HyperliquidAccountReads::DexMargin;
  return onMain<Answer>(main_, stop, [this, dex](const MainAnswer<Answer>& answer) {
    store_.margin(dex, [answer](Answer margin) { answer(margin); });
  });
}

wallet::PolicyVerdict AppTradeDesk::verdict(double marginUSD, std::stop_token stop) {
  // Judged on the main thread, where every other judgement of the policy is made.
  return onMain<wallet::PolicyVerdict>(main_, stop,
                                       [this, marginUSD](const MainAnswer<wallet::PolicyVerdict>& answer) {
                                         const auto policy = wallets_.policy();
                                         if (!policy) throw core::ToolError("The wallet isn't available.");
                                         // The time is taken when the main thread judges, not when
                                         // the worker asked, so a delay in the queue doesn't date
                                         // the judgement too early.
                                         answer(policy->evaluateAgentTrade(marginUSD, platform::Date::now()));
                                       });
}

std::shared_ptr<wallet::SpendRule> AppTradeDesk::spendRule(std::stop_token stop) {
  using Answer = std::shared_ptr<wallet::SpendRule>;
  // The shared pointer keeps the rule alive on the worker after the job has ended.
  return onMain<Answer>(main_, stop,
                        [this](const MainAnswer<Answer>& answer) { answer(wallets_.spendRule()); });
}

// MARK: - Batch sends

wallet::ChainHoldings AppMultisendDesk::holdings(const std::string& symbol, std::stop_token stop) {
  return walletHoldings(wallets_, main_, symbol, stop);
}

std::optional<std::string> AppMultisendDesk::whitelistBlock(const std::vector<std::string>& addresses,
                                                            std::stop_token stop) {
  using Answer = std::optional<std::string>;
  return onMain<Answer>(main_, stop, [this, addresses](const MainAnswer<Answer>& answer) {
    // Stops at the first address that is blocked: with three addresses and the second one blocked,
    // its message is returned and the third is not looked at. An empty list gives no block.
    for (const auto& address : addresses) {
      if (auto block = wallets_.whitelistBlock(address)) return answer(std::move(block));
    }
    answer(std::nullopt);
  });
}

wallet::MultisendDesk::Planned AppMultisendDesk::plan(const wallet::Chain& chain, const std::string& symbol,
                                                      const std::vector<wallet::BatchRecipient>& recipients,
                                                      wallet::ActionOrigin origin,
                                                      const std::optional<std::string>& source,
                                                      bool fromPicture, std::stop_token stop) {
  return onMain<Planned>(
      main_, stop,
      [this, chain, symbol, recipients, origin, source, fromPicture](const MainAnswer<Planned>& answer) {
        const auto account = wallets_.agentWallet();
        if (!account) throw core::ToolError(noWallet());
        std::optional<std::string> name;
        // The name is copied out here because the planning callback may run after `account` is
        // gone. With a single wallet it stays empty, as in a prepared send.
        if (wallets_.walletCount() >= 2) name = account->record.name;
        wallets_.source().planBatch(account->record.id, modelRow(wallets_, chain), symbol, recipients, origin,
                                    source, fromPicture,
                                    [answer, name](WalletsViewModel::Outcome<wallet::BatchPlan>& outcome) {
                                      // Turns a failed plan into an answer, since this callback
                                      // can run after the job's own catch has been left.
                                      try {
                                        answer(Planned{outcome.get(), name});
                                      } catch (...) {
                                        answer.fail(std::current_exception());
                                      }
                                    });
      });
}

void AppMultisendDesk::keep(const wallet::BatchPlan& plan, std::stop_token stop) {
  // The bool carries no meaning; `onMain` needs some value to wait for, and waiting means the plan
  // has been handed over before this returns. If the reply is stopped during the wait this throws,
  // yet the posted job may still keep the plan later.
  onMain<bool>(main_, stop, [this, plan](const MainAnswer<bool>& answer) {
    if (keep_) keep_(plan);
    answer(true);
  });
}

// MARK: - Yields

std::vector<wallet::ListedPool> AppYieldsDesk::pools(std::stop_token stop) {
  using Answer = std::vector<wallet::ListedPool>;
  return onMain<Answer>(main_, stop, [this](const MainAnswer<Answer>& answer) {
    feed_.refresh(false, [this, answer] {
      // The list is built on the main thread, with names and the deposit test worked out there, so
      // the worker gets finished rows and never reads the feed.
      Answer out;
      out.reserve(feed_.pools().size());
      for (const auto& pool : feed_.pools())
        out.push_back({pool, EarnData::name(pool), EarnData::chainName(pool.chain), canDeposit_(pool)});
      answer(std::move(out));
    });
  });
}

// MARK: - Deposits

wallet::ChainHoldings AppDepositDesk::holdings(const std::string& symbol, std::stop_token stop) {
  return walletHoldings(wallets_, main_, symbol, stop);
}

std::optional<std::string> AppDepositDesk::held(const wallet::Chain& chain, const std::string& symbol,
                                                std::stop_token stop) {
  using Answer = std::optional<std::string>;
  return onMain<Answer>(main_, stop, [this, chain, symbol](const MainAnswer<Answer>& answer) {
    // Unlike `walletHoldings`, this treats a missing wallet as an error and matches the symbol
    // exactly, so "usdc" does not find a "USDC" row. An empty answer means that the wallet has no
    // such row.
    const auto read = [this, chain, symbol, answer] {
      const auto account = wallets_.agentWallet();
      if (!account) throw core::ToolError(noWallet());
      for (const auto& row : wallets_.holdings(account->id(), std::nullopt)) {
        if (row.chain.id == chain.id && row.symbol == symbol) return answer(row.exact);
      }
      answer(std::nullopt);
    };
    if (wallets_.loaded()) return read();
    // Called directly, `read` is covered by the catch in `onMain`; called from the refresh it may
    // not be, so its missing-wallet error is caught here and passed on.
    wallets_.refresh([read, answer] {
      try {
        read();
      } catch (...) {
        answer.fail(std::current_exception());
      }
    });
  });
}

std::optional<std::string> AppDepositDesk::walletName(std::stop_token stop) {
  using Answer = std::optional<std::string>;
  return onMain<Answer>(main_, stop, [this](const MainAnswer<Answer>& answer) {
    const auto account = wallets_.agentWallet();
    // No wallet and a single wallet both give an empty name, which means that there is no choice
    // to spell out, not that something failed.
    if (!account || wallets_.walletCount() < 2) return answer(std::nullopt);
    answer(account->record.name);
  });
}

wallet::PolicyVerdict AppDepositDesk::verdict(std::optional<double> usd, std::stop_token stop) {
  return onMain<wallet::PolicyVerdict>(
      main_, stop, [this, usd](const MainAnswer<wallet::PolicyVerdict>& answer) {
        const auto policy = wallets_.policy();
        if (!policy) throw core::ToolError("The wallet isn't available.");
        // An empty `usd` is handed to the policy as empty, not as zero, so an unknown value is not
        // judged as a free one.
        answer(policy->evaluate(usd, std::nullopt, wallet::ActionOrigin::agent, platform::Date::now()));
      });
}

std::optional<wallet::EarnData::Pool> AppDepositDesk::pool(const wallet::Chain& chain,
                                                           const std::string& symbol, std::stop_token stop) {
  using Answer = std::optional<wallet::EarnData::Pool>;
  return onMain<Answer>(main_, stop, [this, chain, symbol](const MainAnswer<Answer>& answer) {
    // Without a lookup function the answer is empty, the same as when the lookup finds no pool.
    if (!pool_) return answer(std::nullopt);
    pool_(chain, symbol, [answer](Answer found) { answer(std::move(found)); });
  });
}

// MARK: - Withdrawals

std::vector<wallet::ListedWallet> AppWithdrawDesk::wallets(std::stop_token stop) {
  using Answer = std::vector<wallet::ListedWallet>;
  return onMain<Answer>(main_, stop, [this](const MainAnswer<Answer>& answer) {
    const auto read = [this, answer] {
      Answer out;
      for (const auto& account : wallets_.wallets()) out.push_back({account.record.id, account.record.name});
      answer(std::move(out));
    };
    // The first call may have to wait for a refresh; later ones answer from the loaded list. An
    // empty list is a valid answer here, not an error.
    if (wallets_.loaded()) return read();
    wallets_.refresh(read);
  });
}

wallet::AavePositions AppWithdrawDesk::positions(std::stop_token stop) {
  return onMain<wallet::AavePositions>(main_, stop, [this](const MainAnswer<wallet::AavePositions>& answer) {
    // Covers the wallets listed at this moment and does not load them first, so a caller that
    // needs the full list should have called `wallets` before. The records are copied because the
    // read can finish after this job has returned.
    std::vector<wallet::WalletRecord> records;
    for (const auto& account : wallets_.wallets()) records.push_back(account.record);
    wallets_.source().aavePositions(std::move(records),
                                    [answer](wallet::AavePositions read) { answer(std::move(read)); });
  });
}

core::Approval AppWithdrawDesk::approval(const wallet::AavePosition& position,
                                         std::optional<wallet::UInt128> amount,
                                         const std::optional<std::string>& label, std::stop_token stop) {
  // Built directly on the main thread with no later callback, so whatever it throws reaches the
  // worker through `onMain`. An empty amount or label is passed on unchanged.
  return onMain<core::Approval>(main_, stop,
                                [this, position, amount, label](const MainAnswer<core::Approval>& answer) {
                                  answer(withdrawal_->approval(position, amount, label));
                                });
}

}  // namespace brisel::app
