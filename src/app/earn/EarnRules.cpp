/*
 * Turns yield pools and wallet holdings into the routes, rates, orderings and texts that the Earn
 * screens show. EarnRoute::aave is the hub: whether it finds a route decides which rate is shown,
 * whether a holding is counted, which button a row gets and whether a detail offers a site.
 * EarnSavings::list filters and sorts the feed, then EarnSavings::row formats one pool at a time
 * with the same predicates, so a change to a predicate moves both. Nothing is kept between calls
 * except the constant lender table.
 */
#include "app/earn/EarnRules.h"

#include "app/kit/TradeFormat.h"
#include "app/kit/UserLocale.h"
#include "platform/Text.h"
#include "wallet/defi/AaveV3.h"
#include "wallet/tools/DepositTool.h"
#include "wallet/market/TradeData.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisel::app {

namespace {

std::string lower(std::string_view text) { return platform::asciiLowercased(text); }
std::string upper(std::string_view text) { return platform::asciiUppercased(text); }
bool sameIgnoringCase(std::string_view a, std::string_view b) { return lower(a) == lower(b); }
// A pool meta that is present but empty counts as none, so both forms pass the Aave checks below.
bool noMeta(const EarnPool& pool) { return !pool.poolMeta || pool.poolMeta->empty(); }

// The result points into the list that mainnets() yields, so it relies on that list outliving the
// call. The id must match exactly, which is why callers lower-case the feed's network name first.
const wallet::Chain* mainnetWithID(std::string_view id) {
  for (const auto& chain : wallet::Chain::mainnets())
    if (chain.id == id) return &chain;
  return nullptr;
}

// The table is looked up by the upper-case symbol, so its keys must be upper case; a symbol it
// lacks comes back as it was spelled.
std::string symbolShown(std::string_view symbol) {
  const auto& table = EarnData::symbolCase();
  const auto found = table.find(upper(symbol));
  return found != table.end() ? found->second : std::string(symbol);
}

// The host of an https address: what lies between "://" and the next "/", "?" or "#".
std::string hostOf(std::string_view url) {
  const auto start = url.find("://");
  // Without a scheme there is no host to cut out and the result is empty. A port stays part of the
  // host, and case is left as written.
  if (start == std::string_view::npos) return {};
  const auto rest = url.substr(start + 3);
  return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

}  // namespace

// Each test narrows the pool further, and the null check on the network has to come before it is
// dereferenced. The route holds its own copy of the network, so it doesn't depend on the pool or
// the list afterwards.
std::optional<EarnRoute::Route> EarnRoute::aave(const EarnPool& pool) {
  if (pool.project != "aave-v3" || !noMeta(pool)) return std::nullopt;
  const wallet::Chain* chain = mainnetWithID(lower(pool.chain));
  if (!chain || !wallet::AaveV3::pool(*chain)) return std::nullopt;
  auto token = chain->token(pool.symbol);
  if (!token) return std::nullopt;
  return Route{*chain, std::move(*token)};
}

std::optional<std::string> EarnTabs::requested(std::string_view word) {
  if (word == "defi" || word == "arb" || word == "reverse") return "explore";
  if (word == "save" || word == "positions" || word == "explore") return std::string(word);
  return std::nullopt;
}

std::string AmountFmt::plain(double value) { return wallet::plainAmount(value); }

std::string EarnPoolRow::pct(std::optional<double> value, std::string_view locale) {
  // NaN and infinities read as a missing rate, so they never reach the number formatting.
  if (!value || !std::isfinite(*value)) return "—";
  // The unrounded value picks the digits: 12.34 gets one and 4.567 gets two, as does anything
  // negative.
  return tradeGrouped(*value, *value >= 10 ? 1 : 2, locale) + "%";
}

std::string EarnPoolRow::pct(std::optional<double> value) { return pct(value, userLocale()); }

double EarnRates::base(const EarnPool& pool) {
  // A base rate given by the feed is returned untouched; the floor at 0 applies only to the
  // derived one. With apy 5 and reward 2 the result is 3; with apy 1 and reward 2 it is 0.
  if (pool.apyBase) return *pool.apyBase;
  return std::max(0.0, pool.apy - pool.apyReward.value_or(0));
}

bool EarnRates::hasRewards(const EarnPool& pool) { return pool.apyReward && *pool.apyReward > 0; }

std::optional<DepositLink> parseDepositLink(std::string_view link) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const auto end = link.find(':', start);
    pieces.emplace_back(
        link.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The piece is stored before this test, so the text after the last ":" is kept too, even when
    // empty: "a:b:" gives "a", "b" and "".
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (pieces.size() < 3) return std::nullopt;
  // The first piece isn't compared with anything here, so checking the link's prefix is up to the
  // caller. Pieces after the fourth are dropped.
  return DepositLink{pieces[1], pieces[2], pieces.size() > 3 ? pieces[3] : std::string()};
}

// The amount is written even when it is 0, so these links have four pieces. They parse back to the
// same parts as long as neither the id nor the symbol contains a ":".
std::string depositLink(const wallet::Chain& chain, std::string_view symbol, double amount) {
  return "earn-deposit:" + chain.id + ":" + std::string(symbol) + ":" + AmountFmt::plain(amount);
}

std::optional<EarnPool> EarnLookup::inFeed(const std::vector<EarnPool>& pools, const wallet::Chain& chain,
                                           std::string_view symbol) {
  for (const auto& pool : pools) {
    // Unlike EarnRoute::aave, this doesn't ask whether the app knows the contract or the token, so
    // a pool found here may still have no deposit route.
    if (pool.project == "aave-v3" && noMeta(pool) && lower(pool.chain) == chain.id &&
        sameIgnoringCase(pool.symbol, symbol))
      return pool;
  }
  return std::nullopt;
}

EarnPool EarnLookup::fromReserve(const wallet::Chain& chain, const wallet::Token& token, double supplyAPY) {
  EarnPool pool;
  pool.pool = "aave-v3-" + chain.id + "-" + token.symbol;
  // EarnRoute::aave looks the network up by this field in lower case, so the made pool gets a
  // route only where the chain's name in lower case is its id.
  pool.chain = chain.name;
  pool.project = "aave-v3";
  pool.symbol = token.symbol;
  pool.tvlUsd = 0;
  // The reserve's rate is a fraction while pools carry percent: 0.045 becomes 4.5.
  pool.apy = supplyAPY * 100;
  pool.apyBase = pool.apy;
  pool.stablecoin = true;
  pool.ilRisk = "no";
  pool.exposure = "single";
  return pool;
}

// MARK: - Savings

const std::vector<std::pair<std::string, std::string>>& EarnSavings::solanaLenders() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. The second names are compared exactly with the directory's names in opensApp.
  static const std::vector<std::pair<std::string, std::string>> lenders{{"kamino-lend", "Kamino"},
                                                                        {"jupiter-lend", "Jupiter Lend"}};
  return lenders;
}

// Needs neither a known pool contract nor a known token. That lets the list keep reserves without
// a deposit route, for which row() can offer the site instead.
bool EarnSavings::isAave(const EarnPool& pool) {
  if (pool.project != "aave-v3" || !noMeta(pool)) return false;
  const wallet::Chain* chain = mainnetWithID(lower(pool.chain));
  return chain && chain->kind == wallet::ChainKind::evm;
}

// The network and project must match exactly, the symbol in any case. A lender missing from the
// directory also gives none, and list() then leaves its pool out.
std::optional<ExploreDapp> EarnSavings::opensApp(const EarnPool& pool) {
  if (pool.chain != "Solana") return std::nullopt;
  const auto& lenders = solanaLenders();
  const auto lender = std::find_if(lenders.begin(), lenders.end(),
                                   [&](const auto& entry) { return entry.first == pool.project; });
  if (lender == lenders.end()) return std::nullopt;
  const std::string symbol = upper(pool.symbol);
  if (symbol != "USDC" && symbol != "USDT" && symbol != "SOL") return std::nullopt;
  for (const auto& dapp : ExploreData::dapps())
    if (dapp.name == lender->second) return dapp;
  return std::nullopt;
}

double EarnSavings::held(const EarnPool& pool, const std::vector<Holding>& holdings) {
  const auto route = EarnRoute::aave(pool);
  if (!route) return 0;
  double sum = 0;
  // Holdings are matched by network id and symbol, so the same token in several wallets adds up:
  // 10 and 5 give 15.
  for (const auto& holding : holdings)
    if (holding.chain.id == route->chain.id && sameIgnoringCase(holding.symbol, route->token.symbol))
      sum += holding.amount;
  return sum;
}

double EarnSavings::shownRate(const EarnPool& pool) {
  // For base 3 and rewards 2 within an APY of 5, a pool with a route shows 3 and any other shows
  // 5.
  return EarnRoute::aave(pool) ? EarnRates::base(pool) : pool.apy;
}

std::optional<double> EarnSavings::average(const EarnPool& pool) {
  // row() would otherwise put this mean beside a rate that shownRate has taken from the base
  // alone.
  if (EarnRoute::aave(pool) && EarnRates::hasRewards(pool)) return std::nullopt;
  return pool.apyMean30d;
}

std::vector<EarnPool> EarnSavings::list(const std::vector<EarnPool>& pools,
                                        const std::vector<Holding>& holdings) {
  // The sort keys are worked out once per pool, so the comparisons don't search the holdings or
  // the networks again.
  struct Entry {
    EarnPool pool;
    bool held;
    bool ethereum;
    double rate;
  };
  std::vector<Entry> kept;
  for (const auto& pool : pools) {
    if (EarnRoute::aave(pool) || isAave(pool) || opensApp(pool))
      kept.push_back({pool, held(pool, holdings) > 0, pool.chain == "Ethereum", shownRate(pool)});
  }
  // A held Ethereum pool at 2% precedes an unheld Base pool at 6%, because holding is compared
  // first. Among unheld pools, Base at 3% precedes Ethereum at 5%. Full ties keep the feed's
  // order.
  std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
    if (a.held != b.held) return a.held;
    if (a.ethereum != b.ethereum) return b.ethereum;
    return a.rate > b.rate;
  });
  std::vector<EarnPool> out;
  out.reserve(kept.size());
  for (auto& entry : kept) out.push_back(std::move(entry.pool));
  return out;
}

EarnSavings::Row EarnSavings::row(const EarnPool& pool, const std::vector<Holding>& holdings,
                                  std::string_view locale) {
  Row row;
  row.title = pool.symbol + " on " + EarnData::chainName(pool.chain);
  std::string first = EarnData::name(pool);
  const double have = held(pool, holdings);
  if (have > 0) first += ", you have " + tradeGrouped(have, 2, locale);
  row.subtitle = first + ", " + tradeCompactUSD(pool.tvlUsd, locale) + " available";
  if (const auto avg = average(pool)) row.subtitle += ", " + EarnPoolRow::pct(avg, locale) + " 30-day avg";
  row.rate = EarnPoolRow::pct(shownRate(pool), locale);
  const std::string symbol = upper(pool.symbol);
  // The search uses the upper-case symbol, but the logo carries the pool's own spelling.
  if (std::find(wallet::TradeData::tokenLogos.begin(), wallet::TradeData::tokenLogos.end(), symbol) !=
      wallet::TradeData::tokenLogos.end())
    row.logo = pool.symbol;
  // The order matters: a pool with a route can also satisfy isAave, and it must get the deposit
  // button rather than a site.
  if (EarnRoute::aave(pool)) {
    row.button = Button::deposit;
  } else if (const auto app = opensApp(pool); app && app->url()) {
    row.button = Button::openLender;
    row.url = app->url();
    row.dapp = app;
  } else if (isAave(pool)) {
    // Without a site the button stays none. A missing directory entry only leaves `dapp` empty;
    // the button and its address remain.
    if (const auto site = EarnData::site(pool.project)) {
      row.button = Button::openAave;
      row.url = site;
      for (const auto& dapp : ExploreData::dapps())
        if (dapp.name == "Aave") {
          row.dapp = dapp;
          break;
        }
    }
  }
  return row;
}

// MARK: - Pool row and detail

std::string EarnPoolTexts::subtitle(const EarnPool& pool, std::string_view locale) {
  std::string text = EarnData::chainName(pool.chain) + ", " + tradeCompactUSD(pool.tvlUsd, locale) + " TVL";
  if (pool.poolMeta) text += ", " + *pool.poolMeta;
  return text;
}

std::vector<std::pair<std::string, std::string>> EarnPoolTexts::facts(const EarnPool& pool,
                                                                      std::string_view locale) {
  // Rates the feed doesn't give show as "—", so the list keeps its length. A stablecoin shows that
  // word in place of its symbol.
  return {{"Base APY", EarnPoolRow::pct(pool.apyBase, locale)},
          {"Rewards APY", EarnPoolRow::pct(pool.apyReward, locale)},
          {"30-day mean", EarnPoolRow::pct(pool.apyMean30d, locale)},
          {"TVL", tradeCompactUSD(pool.tvlUsd, locale)},
          {"Chain", EarnData::chainName(pool.chain)},
          {"Asset", pool.stablecoin ? std::string("Stablecoin") : symbolShown(pool.symbol)}};
}

std::optional<double> EarnPoolTexts::average(const std::vector<double>& apys) {
  // Keeps an empty history from becoming 0 divided by 0.
  if (apys.empty()) return std::nullopt;
  double sum = 0;
  for (double apy : apys) sum += apy;
  return sum / static_cast<double>(apys.size());
}

std::string EarnPoolTexts::question(const EarnPool& pool, std::string_view locale) {
  // Quotes the pool's full APY, rewards included, which can be higher than the rate the Savings
  // row shows.
  return "Is " + EarnData::title(pool) + " on " + EarnData::chainName(pool.chain) + " at " +
         EarnPoolRow::pct(pool.apy, locale) + " APY a good place for my money? What are the risks?";
}

std::optional<std::string> EarnPoolTexts::site(const EarnPool& pool) {
  if (EarnRoute::aave(pool)) return std::nullopt;
  return EarnData::site(pool.project);
}

std::optional<ExploreDapp> EarnPoolTexts::dappFor(std::string_view url) {
  const std::string host = hostOf(url);
  for (const auto& dapp : ExploreData::dapps()) {
    // Hosts are compared as exact text, so a subdomain or a different port is a different site.
    // Entries without a site are passed over.
    if (const auto site = dapp.url(); site && hostOf(*site) == host) return dapp;
  }
  return std::nullopt;
}

std::string EarnPoolTexts::iconURL(std::string_view base, const EarnPool& pool) {
  // The path starts with its own "/", so `base` must not end in one.
  return std::string(base) + "/icons/protocols/" + pool.project + "?w=64&h=64";
}

namespace EarnKept {

std::string when(const std::optional<platform::Date>& read, platform::Date now, std::string_view locale) {
  if (!read) return {};
  const auto toLocal = [](platform::Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds() * 1000.0));
  };
  const QDateTime at = toLocal(*read);
  const QLocale shown(QString::fromUtf8(locale.data(), static_cast<qsizetype>(locale.size())));
  // Calendar days in the system's time zone are compared, not elapsed time: a read at 23:50 seen
  // at 00:10 already shows its date.
  if (at.date() == toLocal(now).date()) return shown.toString(at.time(), QLocale::ShortFormat).toStdString();
  return shown.toString(at, QLocale::ShortFormat).toStdString();
}

}  // namespace EarnKept

std::string EarnSavings::keptText(const std::optional<std::string>& when) {
  // EarnKept::when gives an empty text when there is no date, so empty and absent both take the
  // fallback words.
  return "Rates from DefiLlama as of " + (when && !when->empty() ? *when : std::string("an earlier read")) +
         ", kept from before: not live. Rates change; past rates aren't a promise.";
}

}  // namespace brisel::app
