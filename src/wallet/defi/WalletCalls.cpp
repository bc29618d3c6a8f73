#include "wallet/defi/WalletCalls.h"

#include "wallet/WalletError.h"
#include "wallet/defi/AaveV3.h"

#include <algorithm>

namespace brisel::wallet {

WalletCalls::WalletCalls(WalletService& service, platform::MainExecutor& executor)
    : service_(service), executor_(executor) {}

WalletCalls::~WalletCalls() {
  workers_.requestStop();
  workers_.wait();
}

std::optional<WalletRecord> WalletCalls::wallet(const platform::Uuid& id) const {
  for (const WalletRecord& record : service_.wallets().get()) {
    if (record.id == id) return record;
  }
  return std::nullopt;
}

template <class T>
void WalletCalls::run(std::function<T(std::stop_token)> work, Completion<T> done,
                      std::function<void()> after) {
  std::weak_ptr<int> alive = lifetime_;
  platform::MainExecutor& executor = executor_;
  workers_.spawn([work = std::move(work), done = std::move(done), after = std::move(after), alive,
                  &executor](std::stop_token stop) {
    auto outcome = std::make_shared<WalletService::Outcome<T>>();
    try {
      outcome->value.emplace(work(stop));
    } catch (...) {
      outcome->error = std::current_exception();
    }
    executor.post([done, after, outcome, alive] {
      if (!alive.lock()) return;
      if (!outcome->error && after) after();
      if (done) done(*outcome);
    });
  });
}

void WalletCalls::executeCalls(const platform::Uuid& walletID, const Chain& chain,
                               std::vector<ContractCall> calls, const ReviewedSpend& spend,
                               Completion<std::vector<std::string>> done, HandedOver handed) {
  // Making a client sends nothing; a chain of another family is refused before it is used.
  std::shared_ptr<const EVMClient> client = service_.evm(chain);
  auto record = wallet(walletID);
  const bool mainnet = service_.allowMainnetSends().get();
  KeyVault& vault = service_.vault();
  const auto wait = wait_;
  WalletService& service = service_;
  auto held = service_.sendLock(walletID, chain.id);
  auto pending = service_.pendingSends();
  // Each call's own record: the recorder calls it once per call, in call order, right before that
  // call's broadcast, and a run stops at the first that fails.
  SendRecorder::Alongside alongside;
  if (record_.ahead) {
    alongside.ahead = [ahead = record_.ahead, chain, walletID, calls,
                       next = std::make_shared<std::size_t>(0)](const std::string& hash) {
      ahead(chain, walletID, calls.at((*next)++), hash);
    };
    alongside.unsent = record_.unsent;
  }
  run<std::vector<std::string>>(
      [chain, walletID, record = std::move(record), mainnet, client, &vault, calls = std::move(calls), wait,
       held, pending, &service, spend, handed = std::move(handed),
       alongside = std::move(alongside)](std::stop_token stop) {
        // Checked and booked before anything is signed: a move over the limit opens no key.
        const BookedSpend booked = service.bookSpend(spend);
        try {
          // Each call takes the pending nonce once the previous one is mined; a second run, or a send
          // of the wallet service, from the same wallet on the same chain meanwhile would take the same
          // one.
          std::lock_guard one(*held);
          // Each call is on the pending list from before its broadcast until its receipt, like the
          // wallet's own sends, so that one whose process dies meanwhile is still settled later. A call
          // pays no address of the book, so it names no recipient.
          const SendRecorder onRecord =
              SendRecorder(pending,
                           PendingSends::Entry{{},
                                               chain.id,
                                               walletID,
                                               "",
                                               std::nullopt,
                                               {},
                                               record ? std::optional(record->evmAddress) : std::nullopt,
                                               std::nullopt,
                                               std::nullopt,
                                               spend.review})
                  .alongside(alongside)
                  .spending(booked);
          // A receipt settles its call on the book, so the book's listener hears its outcome.
          return ContractCalls::execute(
              chain, record, mainnet, *client, vault, calls, wait, stop, onRecord.evmAhead(), onRecord.backHook(),
              onRecord.unsentHook(), handed,
              [onRecord](const std::string& hash, bool landed) { onRecord.settled(hash, landed); });
        } catch (...) {
          booked.ended();
          throw;
        }
      },
      std::move(done), [&service, chain] { service.refreshBalances(std::vector<Chain>{chain}); });
}

void WalletCalls::allowance(const Chain& chain, const EVMAddress& token, const EVMAddress& owner,
                            const EVMAddress& spender, Completion<UInt128> done) {
  std::shared_ptr<const EVMClient> client = service_.evm(chain);
  run<UInt128>(
      [client, token, owner, spender](std::stop_token stop) {
        return ContractCalls::allowance(*client, token, owner, spender, stop);
      },
      std::move(done));
}

void WalletCalls::aavePositions(std::optional<std::vector<WalletRecord>> wallets,
                                Completion<AavePositions> done, const std::vector<Chain>& chains) {
  std::vector<WalletRecord> list = wallets ? std::move(*wallets) : service_.wallets().get();
  std::vector<AavePositions::Job> jobs;
  const bool anyAddress = std::any_of(list.begin(), list.end(), [](const WalletRecord& r) {
    return EVMAddress::parse(r.evmAddress).has_value();
  });
  if (anyAddress) {
    for (const Chain& chain : chains) {
      for (const Token& token : AaveV3::tokens(chain)) jobs.push_back({chain, token, service_.evm(chain)});
    }
  }
  run<AavePositions>([list = std::move(list), jobs = std::move(jobs),
                      chains](std::stop_token stop) { return AavePositions::read(list, jobs, chains, stop); },
                     std::move(done));
}

ContractCall WalletCalls::aaveWithdrawCall(const platform::Uuid& walletID, const Chain& chain,
                                           const Token& token, std::optional<UInt128> amount) const {
  const auto record = wallet(walletID);
  const auto owner = record ? EVMAddress::parse(record->evmAddress) : std::nullopt;
  if (!owner) throw WalletError::vault(ContractCalls::walletGoneText);
  const auto pool = AaveV3::pool(chain);
  if (!pool) throw WalletError::blocked(AaveV3::notUsedText(chain));
  return AaveV3::withdrawCall(token, amount, *owner, *pool);
}

}  // namespace brisel::wallet
