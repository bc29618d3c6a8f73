#include "wallet/defi/WalletSwaps.h"

#include "wallet/defi/ServiceCall.h"
#include "wallet/WalletError.h"
#include "wallet/service/Decimal.h"

#include <future>
#include <mutex>

namespace brisel::wallet {

WalletSwaps::WalletSwaps(platform::MainExecutor& executor, WalletService& service, Jupiter::Client jupiter,
                         ContractCaller contractCalls)
    : executor_(executor),
      service_(service),
      jupiter_(std::move(jupiter)),
      contractCalls_(std::move(contractCalls)) {
  if (!contractCalls_) {
    contractCalls_ = [](const Chain& chain, const std::optional<WalletRecord>& wallet, bool allowMainnetSends,
                        const EVMClient& client, KeyVault& vault, const std::vector<ContractCall>& calls,
                        std::stop_token stop, const EvmSend::PendingRecorder& pending, const Hook& settled,
                        const Hook& unsent) {
      return ContractCalls::execute(chain, wallet, allowMainnetSends, client, vault, calls, EvmSend::Wait{},
                                    stop, pending, settled, unsent);
    };
  }
}

WalletSwaps::~WalletSwaps() = default;

template <class T>
T WalletSwaps::onExecutor(std::function<T(WalletService&)> read) {
  return callOnServiceExecutor<T>(executor_, service_, lifetime_, std::move(read));
}

WalletSwaps::Snapshot WalletSwaps::snapshot() {
  return onExecutor<Snapshot>([](WalletService& service) {
    return Snapshot{service.allowMainnetSends().get(), service.wallets().get(), service.confirmationWait()};
  });
}

void WalletSwaps::refresh(const Chain& chain) {
  std::weak_ptr<int> alive = lifetime_;
  executor_.post([this, alive, chain] {
    if (alive.lock()) service_.refreshBalances(std::vector<Chain>{chain});
  });
}

std::optional<std::string> WalletSwaps::signerOf(const Snapshot& state, const platform::Uuid& walletID,
                                                 ChainKind kind) {
  for (const auto& wallet : state.wallets) {
    if (wallet.id != walletID) continue;
    if (kind == ChainKind::evm) return wallet.evmAddress;
    if (kind == ChainKind::solana) return wallet.solanaAddress;
    return wallet.veskAccount;
  }
  return std::nullopt;
}

SendRecorder WalletSwaps::onRecord(const Chain& chain, const platform::Uuid& walletID,
                                   std::optional<std::string> signer, const BookedSpend& spend,
                                   std::optional<platform::Uuid> review) const {
  // A swap or a bridge pays no address of the book, so it names no recipient.
  return SendRecorder(service_.pendingSends(), PendingSends::Entry{{},
                                                                   chain.id,
                                                                   walletID,
                                                                   "",
                                                                   std::nullopt,
                                                                   {},
                                                                   std::move(signer),
                                                                   std::nullopt,
                                                                   std::nullopt,
                                                                   review})
      .spending(spend);
}

std::string WalletSwaps::executeJupiter(const Jupiter::Quote& quote, const platform::Uuid& walletID,
                                        const ReviewedSpend& spend, std::stop_token stop,
                                        SendRecorder::Alongside alongside) {
  const Snapshot state = snapshot();
  const auto solana = onExecutor<std::shared_ptr<SolanaClient>>(
      [](WalletService& service) { return service.sol(Chain::solana()); });
  // The review's dollars are checked and count from before the swap leaves, as a page's
  // transaction's do; they are taken back only when the swap certainly stayed unsent (its recorder
  // tells the booking what came of its transaction).
  const BookedSpend booked = service_.bookSpend(spend);
  try {
    return JupiterSwap::execute(
        quote, walletID, {state.allowMainnetSends, state.wallets}, jupiter_, *solana, service_.vault(),
        [this] { refresh(Chain::solana()); }, state.confirmationWait, stop,
        onRecord(Chain::solana(), walletID, signerOf(state, walletID, ChainKind::solana), booked,
                 spend.review)
            .alongside(std::move(alongside)));
  } catch (...) {
    booked.ended();
    throw;
  }
}

std::string WalletSwaps::execute(const Relay::Quote& quote, const platform::Uuid& walletID,
                                 std::stop_token stop) {
  const Snapshot state = snapshot();
  const RelayExecution::Context context{state.allowMainnetSends, state.wallets};
  std::optional<WalletRecord> record;
  for (const auto& wallet : state.wallets) {
    if (wallet.id == walletID) record = wallet;
  }
  // The quote's dollars are checked and count from before the first step leaves, under a booking of
  // this run's own, so that a quit or a kill during a broadcast leaves them counted. Every step's
  // recorder tells the booking what came of its transactions; a run where nothing went out takes
  // them back.
  const auto usd = quote.spendUSD();
  const BookedSpend booked =
      service_.bookSpend({platform::Uuid::random(), usd ? Decimal::fromDouble(*usd) : std::nullopt});
  std::shared_ptr<SolanaClient> solana;
  const auto evmCalls = [&](const Chain& chain, const std::vector<ContractCall>& calls) {
    const auto client =
        onExecutor<std::shared_ptr<EVMClient>>([chain](WalletService& s) { return s.evm(chain); });
    // The service's sends and every other sender of this wallet on this chain wait meanwhile.
    const auto held = service_.sendLock(walletID, chain.id);
    std::lock_guard one(*held);
    const SendRecorder book = onRecord(chain, walletID, signerOf(state, walletID, ChainKind::evm), booked);
    auto hashes = contractCalls_(chain, record, state.allowMainnetSends, *client, service_.vault(), calls,
                                 stop, book.evmAhead(), book.backHook(), book.unsentHook());
    refresh(chain);
    return hashes;
  };
  const auto solanaFor = [&](const Chain& chain) -> const SolanaClient& {
    solana = onExecutor<std::shared_ptr<SolanaClient>>([chain](WalletService& s) { return s.sol(chain); });
    return *solana;
  };
  try {
    return RelayExecution::execute(
        quote, walletID, context, evmCalls, solanaFor, service_.vault(),
        [this](const Chain& chain) { refresh(chain); }, RelayExecution::confirmationWait, stop,
        onRecord(Chain::solana(), walletID, signerOf(state, walletID, ChainKind::solana), booked));
  } catch (...) {
    booked.ended();
    throw;
  }
}

}  // namespace brisel::wallet
