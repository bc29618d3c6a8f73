#include "app/wallets/WalletsViewModel.h"

#include "app/wallets/Holding.h"

#include "wallet/Units.h"

#include <cstdlib>
#include <utility>

namespace brisel::app {

WalletsViewModel::WalletsViewModel(std::shared_ptr<Source> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  reloadLocal();
}

WalletsViewModel::~WalletsViewModel() = default;

void WalletsViewModel::afterChange(const std::function<void()>& change) {
  const bool wasLoaded = loaded_;
  const auto wasCount = wallets_.size();
  const auto wasTotal = totalUSD();
  change();
  if (loaded_ != wasLoaded) emit loadedChanged();
  if (wallets_.size() != wasCount) emit walletsChanged();
  if (totalUSD() != wasTotal) emit totalUSDChanged();
}

void WalletsViewModel::reloadLocal() {
  afterChange([&] {
    wallets_ = source_->wallets();
    std::set<std::string> ids;
    for (const auto& w : wallets_) ids.insert(w.id.uuidString());
    std::erase_if(holdings_, [&](const Holding& h) { return !ids.count(h.walletID); });
  });
}

std::optional<double> WalletsViewModel::totalUSD() const {
  if (wallets_.empty() || !loaded_) return std::nullopt;
  for (const auto& chain : unreachable_) {
    if (!chain.isTestnet) return std::nullopt;
  }
  double total = 0;
  for (const auto& h : holdings_) {
    if (h.chain.isTestnet || h.amount <= 0) continue;
    if (!h.price) return std::nullopt;
    total += h.amount * *h.price;
  }
  return total;
}

QVariant WalletsViewModel::totalUSDValue() const {
  const auto total = totalUSD();
  return total ? QVariant(*total) : QVariant();
}

void WalletsViewModel::setRefreshing(bool on) {
  if (refreshing_ == on) return;
  refreshing_ = on;
  emit refreshingChanged();
}

void WalletsViewModel::refresh(std::function<void()> done) {
  if (done) waiting_.push_back(std::move(done));
  if (looping_) {
    needsAgain_ = true;
    return;
  }
  looping_ = true;
  needsAgain_ = false;
  load([this] { loopStep(); });
}

// After each load: once more when someone asked during it, else the loop ends and its waiters return.
void WalletsViewModel::loopStep() {
  if (needsAgain_) {
    needsAgain_ = false;
    load([this] { loopStep(); });
    return;
  }
  looping_ = false;
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& callback : waiting) callback();
}

void WalletsViewModel::load(std::function<void()> finished) {
  reloadLocal();
  if (wallets_.empty()) {
    afterChange([&] {
      holdings_.clear();
      loaded_ = true;
    });
    finished();
    return;
  }
  setRefreshing(true);
  load_ = std::make_shared<Load>();
  load_->finished = std::move(finished);
  std::weak_ptr<int> life = life_;
  auto load = load_;
  source_->quotes([this, life, load](std::map<std::string, wallet::PriceQuote> quotes) {
    if (life.expired() || load != load_) return;
    load->prices = std::move(quotes);
    commitIfReady();
  });
  loadWallet(0);
}

void WalletsViewModel::loadWallet(std::size_t index) {
  auto load = load_;
  if (index >= wallets_.size()) {
    load->balancesDone = true;
    commitIfReady();
    return;
  }
  const auto record = wallets_[index];
  std::weak_ptr<int> life = life_;
  source_->fetchBalances(
      record, wallet::Chain::all(),
      [this, life, load, record, index](wallet::WalletService::FetchedBalances fetched) {
        if (life.expired() || load != load_) return;
        const std::string id = record.id.uuidString();
        for (const auto& [chainID, balances] : fetched.balances) {
          for (const auto& balance : balances) {
            const std::string exact = wallet::Units::format(balance.amount, balance.decimals());
            // Read without the C locale, which Qt sets from the environment: "1.5" is 1 under de_DE.
            const double amount = numberFromDecimalText(exact);
            load->next.push_back({id, balance.chain, balance.symbol(), amount, std::nullopt});
          }
        }
        // An unreachable network keeps what was last known of it for this wallet.
        for (const auto& chain : fetched.failed) {
          load->failed.insert(chain.id);
          for (const auto& h : holdings_) {
            if (h.walletID == id && h.chain.id == chain.id) load->next.push_back(h);
          }
        }
        // The wallet list may have been read again meanwhile; go on by position in
        // the list this load started with.
        if (index + 1 < wallets_.size()) {
          loadWallet(index + 1);
        } else {
          load->balancesDone = true;
          commitIfReady();
        }
      });
}

void WalletsViewModel::commitIfReady() {
  auto load = load_;
  if (!load || !load->balancesDone || !load->prices) return;
  load_.reset();
  afterChange([&] {
    for (auto& h : load->next) {
      h.price.reset();
      if (h.chain.isTestnet) continue;
      if (const auto quote = load->prices->find(h.symbol); quote != load->prices->end())
        h.price = quote->second.usd;
    }
    holdings_ = std::move(load->next);
    unreachable_.clear();
    for (const auto& chain : wallet::Chain::all()) {
      if (load->failed.count(chain.id)) unreachable_.push_back(chain);
    }
    loaded_ = true;
  });
  setRefreshing(false);
  load->finished();
}

void WalletsViewModel::setPendingSwap(std::optional<wallet::SwapIntent> swap) {
  // Every swap is a new one (its own id), so each assignment is a change.
  if (!swap && !pendingSwap_) return;
  pendingSwap_ = std::move(swap);
  emit pendingSwapChanged();
}

std::optional<wallet::SwapIntent> WalletsViewModel::takePendingSwap() {
  auto swap = std::exchange(pendingSwap_, std::nullopt);
  if (swap) emit pendingSwapChanged();
  return swap;
}

}  // namespace brisel::app
