/*
 * Moves USDC into the bridge, either in one transfer or after a first leg that brings it to
 * Arbitrum. For two legs, a record with the balance from before the leg is saved, the leg is sent,
 * and the balance is polled until the record counts as landed. Both roads, and the later finish of
 * an interrupted deposit, end in the same transfer step, which resolves the wallet afresh and
 * drops the record once the transfer is out. A wait that runs out or is stopped leaves the record,
 * so the deposit can be finished later.
 */
#include "wallet/defi/HyperliquidDeposits.h"

#include "wallet/defi/ServiceCall.h"
#include "wallet/WalletError.h"
#include "wallet/defi/ContractCalls.h"
#include "wallet/evm/ERC20.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <limits>

namespace brisel::wallet {

namespace {

// A pause that ends early when `stop` is asked; false then.
bool stoppablePause(std::chrono::duration<double> seconds, std::stop_token stop) {
  // All three are local, so nothing notifies the condition: only the elapsed time or the stop
  // token ends the wait.
  std::mutex lock;
  std::condition_variable_any wake;
  std::unique_lock hold(lock);
  return !wake.wait_for(hold, stop, seconds, [] { return false; });
}

}  // namespace

HyperliquidDeposits::HyperliquidDeposits(platform::MainExecutor& executor, WalletService& service,
                                         FirstLeg firstLeg, PendingHyperliquidDeposits& pending, Setup setup)
    : executor_(executor),
      service_(service),
      firstLeg_(std::move(firstLeg)),
      pending_(pending),
      setup_(std::move(setup)) {
  // A setup may carry empty functions; they are filled here because later calls use them
  // unchecked.
  if (!setup_.wait) setup_.wait = stoppablePause;
  if (!setup_.now) setup_.now = platform::Date::now;
}

HyperliquidDeposits::~HyperliquidDeposits() = default;

template <class T>
T HyperliquidDeposits::onExecutor(std::function<T(WalletService&)> read) {
  return callOnServiceExecutor<T>(executor_, service_, lifetime_, std::move(read));
}

HyperliquidDeposits::Owner HyperliquidDeposits::resolve(const platform::Uuid& walletID) {
  struct Read {
    std::optional<WalletRecord> record;
    bool allow = false;
    std::shared_ptr<EVMClient> client;
  };
  const Chain arbitrum = setup_.arbitrum;
  // One trip to the executor reads record, switch and client together, so they belong to the same
  // moment. The lambda holds copies, not references to this object.
  auto read = onExecutor<Read>([walletID, arbitrum](WalletService& service) {
    Read out;
    for (const auto& w : service.wallets().get()) {
      if (w.id == walletID) {
        out.record = w;
        break;
      }
    }
    out.allow = service.allowMainnetSends().get();
    if (out.record) out.client = service.evm(arbitrum);
    return out;
  });
  const auto owner = read.record ? EVMAddress::parse(read.record->evmAddress) : std::nullopt;
  const auto token = setup_.usdc ? EVMAddress::parse(setup_.usdc->address) : std::nullopt;
  // An unknown wallet, an unreadable address, a missing token and a missing client all end here,
  // so callers may use every field of the result, and setup_.usdc, unchecked.
  if (!owner || !token || !read.client) throw WalletError::vault(goneText);
  return Owner{*read.record, *owner, *token, read.allow, read.client};
}

BridgeGas HyperliquidDeposits::bridgeGas(const EVMAddress& owner, std::stop_token stop) {
  const Chain arbitrum = setup_.arbitrum;
  const auto client = onExecutor<std::shared_ptr<EVMClient>>(
      [arbitrum](WalletService& service) { return service.evm(arbitrum); });
  return arbitrumBridgeGas(*client, owner, stop);
}

// A balance equal to the need passes. At a suggested fee of 20000000 wei the need is 20000000 *
// 400000 = 8000000000000 wei, shown as 0.000008 ETH.
void HyperliquidDeposits::requireGas(const Owner& owner, std::stop_token stop) {
  const BridgeGas gas = arbitrumBridgeGas(*owner.client, owner.address, stop);
  if (gas.have < gas.need)
    throw WalletError::insufficientFunds("Needs a little ETH on Arbitrum for the network fee (about " +
                                         Units::format(gas.need, 18, 8) + " ETH). Nothing was sent.");
}

bool HyperliquidDeposits::pause(std::stop_token stop) {
  if (stop.stop_requested()) return false;
  // The stop is read on both sides of the wait, so one asked for meanwhile ends the polling
  // whatever the wait function returns.
  return setup_.wait(std::chrono::duration<double>(arrivalPause), stop) && !stop.stop_requested();
}

std::string HyperliquidDeposits::execute(const HyperliquidRoute& route, UInt128 amount,
                                         const platform::Uuid& walletID, std::stop_token stop) {
  const Owner owner = resolve(walletID);
  // Checked before the first leg, so a wallet without enough ETH is refused while its USDC is
  // still at the source.
  requireGas(owner, stop);
  if (route.kind == HyperliquidRoute::Kind::bridge) return bridge(amount, walletID, false, stop);
  if (!route.leg) throw WalletError::badResponse("route");

  const Relay::Quote& quote = *route.leg;
  const int decimals = setup_.usdc->decimals;
  // What the leg is quoted to bring; the wait never bridges more than this, so USDC that lands on
  // Arbitrum from elsewhere meanwhile stays in the wallet.
  std::optional<UInt128> quoted;
  // An unreadable quote doesn't end the deposit: the floor then stays at its default and the cap
  // becomes the starting amount.
  try {
    quoted = Units::parse(quote.amountOut, decimals);
  } catch (const WalletError&) {}

  PendingHyperliquidDeposit record;
  bool joined = false;
  {
    std::lock_guard deciding(deciding_);
    // Read before the leg is sent; a later reading could already include the leg's USDC and hide
    // its arrival.
    const UInt128 baseline = owner.client->tokenBalance(owner.token, owner.address, "latest", stop);
    const auto earlier = pending_.load(walletID);
    // A landed record stays live however old it is; one that hasn't landed expires after 900
    // seconds and is then overwritten.
    const bool live =
        earlier && (earlier->landed(baseline) || setup_.now().secondsSince(earlier->created) < liveSeconds);
    if (live && earlier->amount == decimalString(amount)) {
      record = *earlier;  // the same deposit again: wait on its record, send nothing new
      joined = true;
    } else if (live) {
      throw WalletError::blocked(earlierText);
    } else {
      // A quote amount whose product with 98 would not fit counts as unreadable.
      UInt128 floor = defaultFloor;
      // The floor is 98 percent of the quote, rounded down: 100000000 gives 98000000.
      if (quoted && *quoted <= std::numeric_limits<UInt128>::max() / 98) floor = *quoted * 98 / 100;
      record = PendingHyperliquidDeposit{walletID, decimalString(amount), decimalString(baseline),
                                         decimalString(floor), setup_.now()};
      // Saved before the leg goes out, so a deposit interrupted from here on can still be found
      // and finished.
      pending_.save(record);
    }
  }
  if (!joined) {
    try {
      firstLeg_(quote, walletID, stop);
    } catch (...) {
      const auto error = std::current_exception();
      // The record goes only when the error shows that nothing moved; after any other failure the
      // USDC may still arrive and need it.
      if (PendingHyperliquidDeposit::nothingMoved(error)) pending_.remove(walletID);
      throw;
    }
  }
  // The cap: what the leg was quoted to bring, else the amount the deposit was started with.
  UInt128 cap = amount;
  if (quoted) cap = *quoted;
  // 300 reads a second apart give about five minutes, plus the time the reads take.
  for (int read = 0; read < arrivalReads; ++read) {
    std::optional<UInt128> arrived;
    try {
      arrived = record.landed(owner.client->tokenBalance(owner.token, owner.address, "latest", stop));
    } catch (...) {}  // a failed read counts as not arrived
    // With 120000000 arrived and a cap of 99000000, only 99000000 is bridged.
    if (arrived) return bridge(std::min(*arrived, cap), walletID, true, stop);
    if (!pause(stop)) break;
  }
  throw WalletError::blocked(onItsWayText);
}

std::string HyperliquidDeposits::bridge(UInt128 amount, const platform::Uuid& walletID, bool finishing,
                                        std::stop_token stop) {
  // Resolved again because the wait may have lasted minutes, in which the wallet or the send
  // switch can change.
  const Owner owner = resolve(walletID);
  const auto to = EVMAddress::parse(setup_.bridge);
  if (!to) throw WalletError::vault(goneText);
  if (amount < bridgeMinimum) {
    // Too little to bridge ends the deposit: the USDC stays in the wallet and the record no longer
    // blocks a new one.
    if (finishing) pending_.remove(walletID);
    throw WalletError::blocked(minimumText);
  }
  // Runs while the record still exists, so a shortage of ETH leaves the deposit open for another
  // finish.
  requireGas(owner, stop);
  const ContractCall call{owner.token, ERC20::transfer(*to, amount), 0, bridgeLabel};
  // The transfer into the bridge books nothing on the daily limit; a deposit routed through Arbitrum
  // was counted at its Relay leg, as every bridge is.
  std::vector<std::string> hashes;
  try {
    // Declared before the guard, so the lock object outlives the guard's unlock.
    const auto held = service_.sendLock(walletID, setup_.arbitrum.id);
    std::lock_guard one(*held);
    // On the pending book from before its broadcast until its receipt, like the wallet's own sends.
    const SendRecorder onRecord(service_.pendingSends(), setup_.arbitrum.id, walletID,
                                owner.address.checksummed());
    hashes = ContractCalls::execute(setup_.arbitrum, owner.record, owner.allowMainnetSends, *owner.client,
                                    service_.vault(), {call}, setup_.receipt, stop, onRecord.evmAhead(),
                                    onRecord.backHook());
  } catch (const WalletError& e) {
    // A pending error drops the record as success does, so finish() can't send a second transfer
    // for the same deposit. Other errors keep it for a retry.
    if (e.kind() == WalletError::Kind::pending && finishing) pending_.remove(walletID);
    throw;
  }
  if (finishing) pending_.remove(walletID);
  // The posted task can run after this object is gone; the weak pointer is tested before any
  // member is touched.
  std::weak_ptr<int> alive = lifetime_;
  const Chain arbitrum = setup_.arbitrum;
  executor_.post([this, alive, arbitrum] {
    if (alive.lock()) service_.refreshBalances(std::vector<Chain>{arbitrum});
  });
  return hashes.empty() ? std::string() : hashes.back();
}

std::optional<UInt128> HyperliquidDeposits::landed(const platform::Uuid& walletID, std::stop_token stop) {
  try {
    const auto record = pending_.load(walletID);
    if (!record) return std::nullopt;
    const Owner owner = resolve(walletID);
    return record->landed(owner.client->tokenBalance(owner.token, owner.address, "latest", stop));
  } catch (...) {
    // Failures of the record, the wallet and the balance read all become none, which finish()
    // refuses just like too small an arrival.
    return std::nullopt;
  }
}

std::string HyperliquidDeposits::finish(const platform::Uuid& walletID, UInt128 amount,
                                        std::stop_token stop) {
  const auto arrived = landed(walletID, stop);
  if (!arrived || *arrived < amount) throw WalletError::blocked(unconfirmedText);
  // Passes the requested amount, not all that arrived; the minimum and gas checks still apply
  // there.
  return bridge(amount, walletID, true, stop);
}

}  // namespace brisel::wallet
