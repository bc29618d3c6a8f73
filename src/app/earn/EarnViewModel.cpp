/*
 * Carries a deposit from a link or button to the state that the page's sheet shows, and runs the
 * on-chain reads behind it. A link is parsed, its pool is looked up in the feed and then on chain,
 * and the amount is stored before the deposit is set. Slow reads run on workers_ and post their
 * outcome to the main thread, where a weak pointer to life_ tells whether this object still
 * exists. The destructor waits for the workers, so jobs may use members, but posted callbacks must
 * check life first.
 */
#include "app/earn/EarnViewModel.h"

#include "app/appmodel/AppModel.h"
#include "app/shell/Toasts.h"
#include "app/stores/EarnTables.h"
#include "app/stores/YieldsFeed.h"
#include "platform/Text.h"

namespace brisel::app {

EarnViewModel::EarnViewModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

EarnViewModel::~EarnViewModel() {
  // The stop comes first so that running reads can end early. The wait then keeps services_ alive
  // for jobs still using it; callbacks already posted find life_ expired later.
  workers_.requestStop();
  workers_.wait();
}

void EarnViewModel::setDeposit(std::optional<EarnPool> pool) {
  if (deposit_ == pool) return;
  deposit_ = std::move(pool);
  emit depositChanged();
}

std::string EarnViewModel::takeAmount() {
  std::string amount = amount_.value_or("");
  amount_.reset();
  return amount;
}

// A link that does not parse, or names an unknown chain, only opens the Earn page, without a
// toast. A valid link without an amount clears any preset left by an earlier one.
void EarnViewModel::open(const std::string& link) {
  const auto parsed = parseDepositLink(link);
  const wallet::Chain* chain = parsed ? wallet::Chain::withId(parsed->chain) : nullptr;
  if (!chain) {
    if (model_) model_->open(Route::earn);
    return;
  }
  pool(*chain, parsed->symbol,
       [this, life = std::weak_ptr<int>(life_), amount = parsed->amount,
        name = chain->name](std::optional<EarnPool> found) {
         if (life.expired()) return;
         if (!found) {
           services_.toasts.show("Couldn't load the Aave pool on " + name);
           if (model_) model_->open(Route::earn);
           return;
         }
         // The amount first: the sheet the deposit raises takes it as it is made.
         amount_ = amount.empty() ? std::nullopt : std::optional(amount);
         setDeposit(std::move(found));
         if (model_) model_->open(Route::earn, "save");
       });
}

// Tries the feed, then the wallet's token list, then the reserve on chain. Each dead end calls
// `done` with none; only the loss of this object leaves it uncalled.
void EarnViewModel::pool(const wallet::Chain& chain, const std::string& symbol,
                         std::function<void(std::optional<EarnPool>)> done) {
  std::weak_ptr<int> life = life_;
  services_.yields.refresh(false, [this, life, chain, symbol, done = std::move(done)] {
    if (life.expired()) return;
    if (auto found = EarnLookup::inFeed(services_.yields.pools(), chain, symbol))
      return done(std::move(found));
    if (!services_.wallet) return done(std::nullopt);
    std::optional<wallet::Token> token;
    // Letter case is ignored, so "usdc" in a link finds "USDC"; the first listed match wins.
    for (const auto& listed : services_.wallet->aaveTokens(chain))
      if (platform::asciiLowercased(listed.symbol) == platform::asciiLowercased(symbol)) {
        token = listed;
        break;
      }
    if (!token) return done(std::nullopt);
    auto read = services_.wallet->reserveReader(chain, *token);
    workers_.spawn([this, life, read, chain, token = *token, done](std::stop_token stop) {
      std::optional<EarnPool> found;
      try {
        if (const auto reserve = read(stop))
          found = EarnLookup::fromReserve(chain, token, reserve->supplyAPY);
      } catch (const std::exception&) {
        // A failed read is a pool that cannot be found.
      }
      // The posted job captures no `this`: by the time it runs, this object may be gone.
      services_.main.post([life, done, found] {
        if (!life.expired()) done(found);
      });
    });
  });
}

std::optional<std::string> EarnViewModel::refusal(const wallet::Chain& chain) const {
  return services_.wallet ? services_.wallet->refusal(chain) : std::nullopt;
}

void EarnViewModel::positions(std::vector<wallet::WalletRecord> wallets,
                              std::function<void(wallet::AavePositions)> done) {
  std::weak_ptr<int> life = life_;
  if (!services_.wallet) {
    // Posted rather than called directly, so `done` never runs before positions returns, with or
    // without a wallet.
    services_.main.post([life, done = std::move(done)] {
      if (!life.expired()) done({});
    });
    return;
  }
  // The job holds its own shared pointer to the wallet and its own copy of the records, so the
  // caller's list may change meanwhile.
  workers_.spawn([this, life, wallet = services_.wallet, wallets = std::move(wallets),
                  done = std::move(done)](std::stop_token stop) {
    wallet::AavePositions read;
    try {
      read = wallet->positions(wallets, stop);
    } catch (const std::exception&) {
      // An error after a stop request is taken as the cancelled read, so nothing is reported and
      // `done` is not called.
      if (stop.stop_requested()) return;
      // Nothing could be read: every network counts as unreachable, never as holding nothing.
      for (const auto& chain : wallet->aaveChains())
        if (wallet->aavePool(chain)) read.failed.push_back(chain);
    }
    services_.main.post([life, done, read = std::move(read)] {
      if (!life.expired()) done(read);
    });
  });
}

void EarnViewModel::depositPool(const QString& poolID) {
  const std::string id = poolID.toStdString();
  // An ID that the feed no longer holds leaves the current deposit as it is.
  for (const auto& pool : services_.yields.pools())
    if (pool.pool == id) return setDeposit(pool);
}

void EarnViewModel::openSite(const QString& url) {
  const std::string address = url.toStdString();
  // The prefix test is exact and case-sensitive; other addresses are dropped without a message.
  if (!address.starts_with("https://") || !services_.openSite) return;
  services_.openSite(address, EarnPoolTexts::dappFor(address));
}

void EarnViewModel::ask(const QString& question) {
  if (model_) model_->send(question.toStdString());
}

QString EarnViewModel::takeTabRequest() {
  if (!model_ || !model_->tabRequest()) return {};
  const auto tab = EarnTabs::requested(*model_->tabRequest());
  if (!tab) return {};
  model_->setTabRequest(std::nullopt);
  return QString::fromStdString(*tab);
}

QVariantList EarnViewModel::catalog() const {
  QVariantList out;
  // The metric is an invalid QVariant, which QML sees as undefined, so the key is present without
  // a figure.
  for (const auto& item : EarnData::catalog()) {
    out.append(QVariantMap{{"name", QString::fromStdString(item.name)},
                           {"logo", QString::fromStdString(item.logo)},
                           {"sub", QString::fromStdString(item.sub)},
                           {"metric", QVariant()},
                           {"tag", QString::fromStdString(item.tag)},
                           {"logoKnown", true}});
  }
  return out;
}

QVariantMap EarnViewModel::depositMap() const {
  return deposit_ ? YieldsFeed::describe(*deposit_) : QVariantMap();
}

}  // namespace brisel::app
