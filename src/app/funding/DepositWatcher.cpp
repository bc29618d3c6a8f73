/*
 * Polls one wallet's balances on the networks of a family and reports the first one that grows. A
 * watch lives in a single run: each cycle picks the networks that are due, reads them, and
 * compares the amounts with those seen before, then either ends the run with an arrival or sets a
 * timer for the next cycle. EVM reads happen on worker threads that post their results back to the
 * main queue, where the run's state is changed. Callbacks hold the run weakly and check that it is
 * still the current one, so results of an ended watch are dropped. An arrival read from Base's
 * pending state is unconfirmed and can be checked afterwards with a separate read.
 */
#include "app/funding/DepositWatcher.h"

#include "app/wallets/ChainRules.h"
#include "app/wallets/Holding.h"
#include "platform/EndpointSetting.h"
#include "wallet/evm/EVMAddress.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace brisel::app {

namespace {

// Block tags of the Ethereum JSON-RPC interface: "latest" reads the newest block, "pending" also
// includes transactions not yet in one.
constexpr const char* kLatest = "latest";
constexpr const char* kPending = "pending";
// Base is treated apart in several places that must agree: the endpoint and tag of its reads, the
// setting whose refusal is reported, and the confirmed flag of its arrivals.
constexpr const char* kBaseID = "base";

// `fails` counts failed cycles in a row, and `next` is the cycle number from which the network is
// read again. An answer removes the entry, so the count restarts.
struct Backoff {
  int fails = 0;
  int next = 0;
};

}  // namespace

// Everything that belongs to one watch. The watcher holds it by shared_ptr while callbacks keep
// weak ones, so it can end while reads or timers are outstanding.
struct DepositWatcher::Run {
  wallet::WalletRecord wallet;
  FundFamily family = FundFamily::evm;
  std::vector<wallet::Chain> chains;
  // Balances the caller already had when the watch began; they serve as a baseline only where
  // `last` has no entry.
  Known known;
  // The amount of each balance at its most recent read, the baseline for the next one.
  Known last;
  std::map<std::string, Backoff> backoff;
  // Number of finished cycles. It advances even when nothing was due, which is what lets a backoff
  // run out.
  int cycle = 0;
  Done done;
  Unanswered answered;
  std::set<std::string> failing;                                            // networks whose last read failed
  std::optional<std::vector<wallet::Chain>> lastTold;                       // what `answered` last heard
  std::map<std::string, std::shared_ptr<const wallet::EVMClient>> clients;  // by endpoint
  std::function<void()> stopPush;
  // True only while the timer is pending. False during a run means a cycle is under way, and
  // kick() relies on that.
  bool waiting = false;
  bool kicked = false;
  Wakeups::Id wait = 0;
  // The reads of the cycle under way.
  std::size_t expected = 0;
  // Filled and cleared on the main queue only, so it needs no lock; the cycle is complete when it
  // holds `expected` entries.
  std::vector<Read> reads;
  std::vector<wallet::Chain> due;
  platform::TaskGroup tasks;  // last: its threads are joined before the rest goes
};

DepositWatcher::DepositWatcher(Services services) : services_(std::move(services)) {}

// Ends the run without calling its `done`, unlike cancel(). The run is moved into a local, so it
// is let go at the end of this body, while `services_`, which its threads use, still exists.
DepositWatcher::~DepositWatcher() {
  if (!run_) return;
  auto run = std::move(run_);
  if (run->waiting) services_.wakeups.cancel(run->wait);
  if (run->stopPush) run->stopPush();
  run->tasks.requestStop();
}

std::vector<wallet::Chain> DepositWatcher::chains(FundFamily family) {
  switch (family) {
    case FundFamily::evm: {
      auto out = evmMainnets();
      std::erase_if(out, [](const wallet::Chain& c) { return c.id == "robinhood"; });
      return out;
    }
    case FundFamily::solana:
      return {wallet::Chain::solana()};
    case FundFamily::vesk:
      break;
  }
  return {wallet::Chain::vesk()};
}

std::vector<wallet::Token> DepositWatcher::tokens(const wallet::Chain& chain) const {
  return services_.reads.tokens ? services_.reads.tokens(chain) : chain.tokens();
}

std::string DepositWatcher::endpoint(const wallet::Chain& chain) const {
  return services_.reads.endpoint ? services_.reads.endpoint(chain) : chain.rpc;
}

// For Base the preconfirmation setting is examined, since that is the endpoint readEVM() uses for
// it.
std::optional<std::string> DepositWatcher::refusal(const wallet::Chain& chain) const {
  return platform::refusedSettingTextOf(chain.id == kBaseID ? services_.reads.basePreconf : endpoint(chain));
}

// One client per endpoint for the length of the run. Without a factory the slot stays null, and
// the reads that use it count as failed.
std::shared_ptr<const wallet::EVMClient> DepositWatcher::client(Run& run, const std::string& url) {
  auto& slot = run.clients[url];
  if (!slot && services_.reads.client) slot = services_.reads.client(url);
  return slot;
}

void DepositWatcher::watch(const wallet::WalletRecord& wallet, FundFamily family, Known known, Done done,
                           Unanswered answered) {
  // A watch still running ends first, and its `done` hears none before the new run exists.
  cancel();
  auto run = std::make_shared<Run>();
  run->wallet = wallet;
  run->family = family;
  run->chains = services_.reads.chains ? services_.reads.chains(family) : chains(family);
  run->known = std::move(known);
  run->done = std::move(done);
  run->answered = std::move(answered);
  // Must be set before the push subscription and the first cycle, whose callbacks ignore a run
  // that is not the current one.
  run_ = run;
  // Solana token balances sit in separate accounts derived from owner and mint, so those are
  // subscribed to along with the owner. A push carries no amount into the comparison; it only
  // brings the next read forward, and polling goes on without it.
  if (family == FundFamily::solana && services_.push) {
    if (const auto owner = wallet::SolanaPublicKey::parse(wallet.solanaAddress)) {
      std::vector<wallet::SolanaPublicKey> accounts{*owner};
      for (const auto& token : tokens(wallet::Chain::solana())) {
        if (const auto mint = wallet::SolanaPublicKey::parse(token.address)) {
          accounts.push_back(wallet::SolanaPublicKey::associatedTokenAccount(*owner, *mint));
        }
      }
      std::weak_ptr<Run> weak = run;
      run->stopPush = services_.push(std::move(accounts), services_.reads.solanaSocket, [this, weak] {
        // The second test matters once the run is gone: an expired pointer and an empty `run_` are
        // both null and would compare equal.
        if (weak.lock() == run_ && run_) kick();
      });
    }
  }
  cycle(run);
}

std::vector<wallet::Chain> DepositWatcher::watched() const {
  return run_ ? run_->chains : std::vector<wallet::Chain>{};
}

void DepositWatcher::cancel() {
  if (!run_) return;
  finish(std::nullopt);
}

void DepositWatcher::finish(std::optional<DepositArrival> arrival) {
  // Detached before anything else, so that late callbacks no longer match and `done` may start a
  // new watch from inside its call.
  auto run = std::move(run_);
  run_.reset();
  if (run->waiting) services_.wakeups.cancel(run->wait);
  run->waiting = false;
  if (run->stopPush) std::exchange(run->stopPush, {})();
  run->tasks.requestStop();
  // Taken out first because the run that owns it is released before the call.
  auto done = std::move(run->done);
  // The reading threads honour the stop and are joined when the run goes, which may be now.
  run.reset();
  if (done) done(std::move(arrival));
}

void DepositWatcher::kick() {
  if (!run_) return;
  if (!run_->waiting) {
    // A read is under way, and a second one would mix its results into the same list. The flag
    // makes compare() start another cycle at once; several kicks during one read lead to just one
    // extra cycle.
    run_->kicked = true;
    return;
  }
  services_.wakeups.cancel(run_->wait);
  run_->waiting = false;
  cycle(run_);
}

void DepositWatcher::cycle(const std::shared_ptr<Run>& run) {
  std::vector<wallet::Chain> due;
  for (const auto& chain : run->chains) {
    const auto entry = run->backoff.find(chain.id);
    // A kick does not shorten a backoff: a failing network stays out until its cycle number comes.
    if (entry == run->backoff.end() || entry->second.next <= run->cycle) due.push_back(chain);
  }
  if (run->family == FundFamily::evm) return readEVM(run, due);
  // With nothing to fetch, compare() still runs, since it advances the cycle count and sets the
  // timer; skipping it would end the polling.
  if (due.empty() || !services_.fetch) return compare(run, due, {}, {});
  std::weak_ptr<Run> weak = run;
  services_.fetch(run->wallet, due, [this, weak, due](wallet::WalletService::FetchedBalances fetched) {
    const auto run = weak.lock();
    if (!run || run != run_) return;
    std::vector<wallet::Balance> balances;
    for (auto& [id, list] : fetched.balances) balances.insert(balances.end(), list.begin(), list.end());
    compare(run, due, balances, fetched.failed);
  });
}

void DepositWatcher::readEVM(const std::shared_ptr<Run>& run, const std::vector<wallet::Chain>& due) {
  // One address serves all due networks, since an EVM account has the same address on each.
  const auto owner = due.empty() ? std::nullopt : wallet::EVMAddress::parse(run->wallet.address(due.front()));
  if (!owner) return compare(run, due, {}, {});
  struct Job {
    wallet::Chain chain;
    std::optional<wallet::Token> token;
    std::optional<wallet::EVMAddress> contract;
    std::shared_ptr<const wallet::EVMClient> client;
    std::string tag;
  };
  std::vector<Job> jobs;
  for (const auto& chain : due) {
    const bool base = chain.id == kBaseID;
    auto evm = client(*run, base ? services_.reads.basePreconf : endpoint(chain));
    const std::string tag = base ? kPending : kLatest;
    // Each network gets one read for its native coin, which has no contract, and one per token
    // with a readable contract address: two networks with three such tokens each make eight reads.
    jobs.push_back({chain, std::nullopt, std::nullopt, evm, tag});
    for (const auto& token : tokens(chain)) {
      if (const auto contract = wallet::EVMAddress::parse(token.address)) {
        jobs.push_back({chain, token, contract, evm, tag});
      }
    }
  }
  run->due = due;
  run->reads.clear();
  // Set before the first task starts, because completion is judged by comparing the collected
  // reads with this number.
  run->expected = jobs.size();
  if (jobs.empty()) return compare(run, due, {}, {});
  std::weak_ptr<Run> weak = run;
  for (auto& job : jobs) {
    // The worker uses only its own copies and passes the weak pointer on without locking it.
    // Locking it here could make this thread the run's last owner, which would then have to join
    // itself.
    run->tasks.spawn([this, weak, job = std::move(job), owner = *owner](std::stop_token stop) {
      Read read{job.chain, std::nullopt};
      try {
        if (!job.client) throw std::runtime_error("no client");
        const auto amount = job.contract ? job.client->tokenBalance(*job.contract, owner, job.tag, stop)
                                         : job.client->balance(owner, job.tag, stop);
        read.balance = wallet::Balance{job.chain, job.token, amount};
      } catch (const std::exception&) {}
      // Only a stopped read posts nothing. A failed one is still posted, without a balance;
      // otherwise the count would never be reached and the cycle would hang.
      if (stop.stop_requested()) return;
      services_.main.post([this, weak, read = std::move(read)]() mutable {
        const auto run = weak.lock();
        if (!run || run != run_) return;
        run->reads.push_back(std::move(read));
        if (run->reads.size() < run->expected) return;
        std::vector<wallet::Balance> balances;
        std::vector<wallet::Chain> failed;
        for (auto& r : run->reads) {
          if (r.balance) {
            // Balances that did arrive are kept even when another read of the same network failed.
            // Such a network is compared on what came in and also backs off, listed once however
            // many reads failed.
            balances.push_back(std::move(*r.balance));
          } else if (std::none_of(failed.begin(), failed.end(),
                                  [&](const auto& c) { return c.id == r.chain.id; })) {
            failed.push_back(r.chain);
          }
        }
        run->reads.clear();
        compare(run, run->due, balances, failed);
      });
    });
  }
}

void DepositWatcher::compare(const std::shared_ptr<Run>& run, const std::vector<wallet::Chain>& due,
                             const std::vector<wallet::Balance>& balances,
                             const std::vector<wallet::Chain>& failed) {
  for (const auto& chain : due) {
    if (std::any_of(failed.begin(), failed.end(), [&](const auto& c) { return c.id == chain.id; })) {
      auto& entry = run->backoff[chain.id];
      entry.fails += 1;
      // The wait doubles up to 16 cycles: a first failure in cycle 0 gives 0 + 2, so cycle 1 is
      // skipped, and a second one in cycle 2 gives 2 + 4, so the next try is cycle 6.
      entry.next = run->cycle + (1 << std::min(entry.fails, 4));
      run->failing.insert(chain.id);
    } else {
      run->backoff.erase(chain.id);
      run->failing.erase(chain.id);
    }
  }
  // A cycle with nothing due (every network waiting out its failures) tells nothing new.
  if (!due.empty()) {
    std::vector<wallet::Chain> unanswered;
    for (const auto& chain : run->chains) {
      if (run->failing.count(chain.id)) unanswered.push_back(chain);
    }
    // Empty at first, so the first cycle with something due always reports, even an empty list;
    // later only a change does. Building the list in the order of `chains` keeps a mere difference
    // in order from looking like one.
    if (run->lastTold != unanswered) {
      run->lastTold = unanswered;
      if (run->answered) run->answered(unanswered);
    }
  }
  for (const auto& balance : balances) {
    const auto key = balance.id();
    std::optional<wallet::UInt128> prior;
    if (const auto seen = run->last.find(key); seen != run->last.end()) {
      prior = seen->second;
    } else if (run->cycle != 0) {
      if (const auto shown = run->known.find(key); shown != run->known.end()) prior = shown->second;
    }
    if (prior && balance.amount > *prior) {
      DepositArrival arrival;
      arrival.chain = balance.chain;
      arrival.symbol = balance.symbol();
      // The subtraction is unsigned and can't wrap, because the amount was just found to be
      // larger.
      arrival.amount =
          numberFromDecimalText(wallet::Units::format(balance.amount - *prior, balance.decimals()));
      if (services_.price) {
        if (const auto price = services_.price(arrival.symbol)) arrival.usd = arrival.amount * *price;
      }
      arrival.confirmed = balance.chain.id != kBaseID || run->family != FundFamily::evm;
      // The whole balance rather than the increase, as confirm() waits for the settled balance to
      // reach it.
      arrival.reached = balance.amount;
      arrival.token = balance.token;
      // Ends the watch at the first growth found; later balances of this cycle are not looked at,
      // and no further cycle is scheduled.
      return finish(std::move(arrival));
    }
    // Decreases are stored too, so the baseline follows spending: 10, then 4, then 6 reports an
    // arrival of 2.
    run->last[key] = balance.amount;
  }
  run->cycle += 1;
  if (std::exchange(run->kicked, false)) return cycle(run);
  run->waiting = true;
  std::weak_ptr<Run> weak = run;
  run->wait = services_.wakeups.after(services_.pause, [this, weak] {
    const auto run = weak.lock();
    if (!run || run != run_ || !run->waiting) return;
    run->waiting = false;
    cycle(run);
  });
}

// Makes a single read at the network's regular endpoint with "latest", and answers true once that
// balance has reached the arrival's. A failed read answers false. It runs in its own task group
// because the run that found the arrival has already ended.
void DepositWatcher::confirm(const wallet::WalletRecord& wallet, const DepositArrival& arrival,
                             std::function<void(bool)> done) {
  const auto owner = wallet::EVMAddress::parse(wallet.address(arrival.chain));
  auto evm = owner && services_.reads.client ? services_.reads.client(endpoint(arrival.chain)) : nullptr;
  // Posted rather than called directly, so `done` never runs before confirm() returns to its
  // caller's code in this case either. A client exists only if the owner parsed, which makes the
  // dereference below valid.
  if (!evm) return services_.main.post([done = std::move(done)] { done(false); });
  const auto contract = arrival.token ? wallet::EVMAddress::parse(arrival.token->address) : std::nullopt;
  confirms_.spawn([this, evm, owner = *owner, contract, reached = arrival.reached,
                   done = std::move(done)](std::stop_token stop) mutable {
    bool settled = false;
    try {
      const auto amount =
          contract ? evm->tokenBalance(*contract, owner, kLatest, stop) : evm->balance(owner, kLatest, stop);
      settled = amount >= reached;
    } catch (const std::exception&) {}
    // When stopped, `done` is not called at all.
    if (stop.stop_requested()) return;
    services_.main.post([done = std::move(done), settled] { done(settled); });
  });
}

}  // namespace brisel::app
