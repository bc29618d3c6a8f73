/*
 * Holds the trading account of the chosen wallet and a table of assets by coin, and reads both on
 * worker tasks whose results come back through the main executor. A load passes through fetch(),
 * which reads the account, then the asset table if none is held, and ends in finishLoad(), where
 * the waiting callers are answered. Loads that overlap share one read. A failed read keeps the
 * account already shown and marks it stale, while a change of wallet address clears it. Asset,
 * margin and funding requests run as tasks of their own beside the load.
 */
#include "app/stores/HyperliquidStore.h"

#include "platform/EndpointSetting.h"

#include <QTimer>

#include <exception>
#include <utility>

namespace brisel::app {

namespace HL = wallet::Hyperliquid;

// reads_ and client_ are built from the members http_ and api_, because the values in `services`
// have been moved away by then. Members are initialised in the order of their declaration, so
// http_ and api_ must stay declared before these two.
HyperliquidStore::HyperliquidStore(Services services, QObject* parent)
    : QObject(parent),
      main_(services.main),
      http_(std::move(services.http)),
      api_(std::move(services.api)),
      wallets_(std::move(services.wallets)),
      vault_(std::move(services.vault)),
      after_(std::move(services.after)),
      reads_(http_, api_),
      client_(api_,
              services.session ? std::move(services.session) : std::make_shared<platform::HttpSession>()) {
  if (!after_) {
    // With the store as the timer's context, Qt drops a job still pending when the store is
    // destroyed.
    after_ = [this](std::chrono::milliseconds delay, std::function<void()> job) {
      QTimer::singleShot(delay, this, std::move(job));
    };
  }
}

// The tasks use client_ and reads_ through `this`, so they must have ended before any member is
// destroyed.
HyperliquidStore::~HyperliquidStore() {
  tasks_.requestStop();
  tasks_.wait();
}

// Runs `work` on a task and hands its result to `then` through the main executor. The result is
// dropped if a stop was requested meanwhile, and a posted result is dropped if the store is gone
// by the time it runs. `work` must catch what it expects to be thrown, since nothing here does.
template <class T>
void HyperliquidStore::offMain(std::function<T(std::stop_token)> work, std::function<void(T)> then) {
  tasks_.spawn([this, life = std::weak_ptr<int>(life_), work = std::move(work),
                then = std::move(then)](std::stop_token stop) mutable {
    T result = work(stop);
    if (stop.stop_requested()) return;
    main_.post([life, then = std::move(then), result = std::move(result)]() mutable {
      if (!life.expired()) then(std::move(result));
    });
  });
}

// Starts no read itself: the account of the former wallet is held until the next fetch() compares
// addresses.
void HyperliquidStore::setWalletID(std::optional<std::string> id) {
  if (id == walletID_) return;
  walletID_ = std::move(id);
  emit walletIDChanged();
  emit walletChanged();
}

void HyperliquidStore::setWalletIDText(const QString& id) {
  setWalletID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

// Without an account the variant is invalid, which QML sees as undefined, so a missing account
// differs from a value of 0.
QVariant HyperliquidStore::accountValueVariant() const {
  return account_ ? QVariant(account_->accountValue) : QVariant();
}

// An id that matches no wallet falls back to the first in the list: with wallets a and c and the
// id b, the answer is a, and walletID_ stays b.
std::optional<WalletAccount> HyperliquidStore::wallet() const {
  const auto list = wallets_ ? wallets_() : std::vector<WalletAccount>{};
  if (walletID_) {
    for (const auto& w : list) {
      if (w.id() == *walletID_) return w;
    }
  }
  if (list.empty()) return std::nullopt;
  return list.front();
}

std::optional<wallet::HyperliquidTrader> HyperliquidStore::trader() {
  auto* vault = vault_ ? vault_() : nullptr;
  const auto chosen = wallet();
  if (!vault || !chosen) return std::nullopt;
  return wallet::HyperliquidTrader(*vault, chosen->record, client_, nonces_);
}

void HyperliquidStore::setAccount(std::optional<HL::Account> account) {
  if (!account) noteRead(true, failure_);  // nothing held is nothing out of date
  if (account == account_) return;
  account_ = std::move(account);
  emit accountChanged();
}

// Stale means that an account is held but the latest read failed; a failure with nothing held is
// shown by the state instead. A failure without a refusal sentence also clears an earlier
// sentence.
void HyperliquidStore::noteRead(bool ok, std::optional<std::string> refusal) {
  const bool stale = !ok && account_.has_value();
  if (stale != accountStale_) {
    accountStale_ = stale;
    emit accountStaleChanged();
  }
  if (ok) refusal.reset();
  if (refusal != failure_) {
    failure_ = std::move(refusal);
    emit failureTextChanged();
  }
}

void HyperliquidStore::setState(FeedState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged();
}

void HyperliquidStore::load(std::function<void(bool)> done) {
  if (done) waiting_.push_back(std::move(done));
  if (loading_) return;
  // Set before fetch(), which can finish at once without a wallet or an endpoint and clears the
  // flag again through finishLoad(). `done` may therefore run before load() returns.
  loading_ = true;
  fetch();
}

void HyperliquidStore::fetch() {
  const auto chosen = wallet();
  if (!chosen) {
    setAccount(std::nullopt);
    // Forgetting the address makes the next wallet count as new, even if it is the same one
    // returning, so the state passes through loading again.
    accountAddress_.reset();
    setState(FeedState::ready);
    finishLoad(true);
    return;
  }
  const std::string address = chosen->record.evmAddress;
  if (accountAddress_ != address) {
    // A wallet new to the store: nothing of another wallet's account stays on screen.
    setAccount(std::nullopt);
    accountAddress_ = address;
    setState(FeedState::loading);
  }
  if (api_.empty()) {
    // No endpoint: the read fails at once, with nothing sent.
    if (!account_) setState(FeedState::failed);
    noteRead(false, std::nullopt);
    finishLoad(false);
    return;
  }
  struct Read {
    std::optional<HL::Account> account;
    std::optional<std::string> refusal;
  };
  offMain<Read>(
      [this, address](std::stop_token stop) -> Read {
        try {
          return {client_.account(address, stop), std::nullopt};
        } catch (const std::exception& e) {
          return {std::nullopt, platform::refusedSettingSentence(e)};
        }
      },
      [this, address](Read read) {
        const bool ok = read.account.has_value();
        if (ok) {
          // The wallet may have changed during the read. An account read for another address is
          // dropped here, so it never appears under the wallet now chosen.
          const auto now = wallet();
          if (now && now->record.evmAddress == address) {
            setAccount(std::move(read.account));
            setState(FeedState::ready);
            noteRead(true, std::nullopt);
          }
        } else {
          if (!account_) setState(FeedState::failed);
          noteRead(false, std::move(read.refusal));
        }
        // The table is read by a load only while it is empty. That read follows the account's, so
        // the account shows first, but loading_ stays set until both are done. A failed table read
        // leaves `ok` as the account read set it.
        if (!assets_.empty()) {
          finishLoad(ok);
          return;
        }
        using Table = std::optional<std::map<std::string, HL::Asset>>;
        offMain<Table>(
            [this](std::stop_token stop) -> Table {
              try {
                return client_.assets(stop);
              } catch (const std::exception&) {
                return std::nullopt;
              }
            },
            [this, ok](Table table) {
              if (table && *table != assets_) {
                assets_ = std::move(*table);
                emit assetsChanged();
              }
              finishLoad(ok);
            });
      });
}

void HyperliquidStore::finishLoad(bool ok) {
  loading_ = false;
  // The list is emptied before anyone is called, because a callback may call load() and add to
  // waiting_ during the loop. With loading_ already cleared, such a call starts a new read.
  auto waiting = std::exchange(waiting_, {});
  for (auto& done : waiting) done(ok);
}

// Reads once now and once more after afterTradePause, whether or not the first read succeeded. If
// a load is already running when this is called, three reads follow one another: the running one,
// a new one when it ends, and the one after the pause.
void HyperliquidStore::refreshAfterTrade() {
  auto life = std::weak_ptr<int>(life_);
  auto twice = [this, life](bool) {
    if (life.expired()) return;
    load([this, life](bool) {
      if (life.expired()) return;
      after_(afterTradePause, [this, life] {
        if (!life.expired()) load();
      });
    });
  };
  // A read that began before the order was sent cannot show it: wait for it, then read anew.
  if (loading_) {
    waiting_.push_back(std::move(twice));
  } else {
    twice(true);
  }
}

// A coin in the held table is answered before this returns; otherwise the whole table is read
// again, apart from loading_ and the load's waiters. After a failed read the lookup uses the table
// held by then, which another read may have filled.
void HyperliquidStore::asset(const std::string& coin, std::function<void(std::optional<HL::Asset>)> done) {
  if (const auto found = assets_.find(coin); found != assets_.end()) {
    done(found->second);
    return;
  }
  if (api_.empty()) {
    done(std::nullopt);
    return;
  }
  using Table = std::optional<std::map<std::string, HL::Asset>>;
  offMain<Table>(
      [this](std::stop_token stop) -> Table {
        try {
          return client_.assets(stop);
        } catch (const std::exception&) {
          return std::nullopt;
        }
      },
      [this, coin, done = std::move(done)](Table table) {
        if (table && *table != assets_) {
          assets_ = std::move(*table);
          emit assetsChanged();
        }
        const auto found = assets_.find(coin);
        done(found == assets_.end() ? std::nullopt : std::optional(found->second));
      });
}

void HyperliquidStore::margin(const std::optional<std::string>& dex, std::function<void(DexMargin)> done) {
  const auto chosen = wallet();
  if (!chosen || api_.empty()) {
    done(DexMargin::unavailable());
    return;
  }
  // The address is copied into the task, so a change of wallet during the read does not alter
  // whose margin is asked for.
  offMain<DexMargin>([this, user = chosen->record.evmAddress,
                      dex](std::stop_token stop) { return reads_.margin(user, dex, stop); },
                     std::move(done));
}

// `done` gets nothing, before this returns, when there is no wallet or no endpoint; otherwise it
// runs later with what the read gave.
void HyperliquidStore::fundingSinceOpen(const std::string& coin,
                                        std::function<void(std::optional<double>)> done) {
  const auto chosen = wallet();
  if (!chosen || api_.empty()) {
    done(std::nullopt);
    return;
  }
  offMain<std::optional<double>>(
      [this, user = chosen->record.evmAddress, coin](std::stop_token stop) {
        return reads_.fundingSinceOpen(user, coin, stop);
      },
      std::move(done));
}

}  // namespace brisel::app
