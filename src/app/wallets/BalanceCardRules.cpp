/*
 * Decides the texts and buttons of the balance card from plain values, without keeping any state.
 * status() tries its rules in order and returns at the first that holds, so moving a rule changes
 * which sentence wins. The amount goes through shownUSD() first, then amountText(), which picks
 * its digits with amountDigits().
 */
#include "app/wallets/BalanceCardRules.h"

#include "app/kit/MoneyFmt.h"
#include "platform/EndpointSetting.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace brisel::app::BalanceCardRules {

namespace {

// The time of day is in the computer's local time zone, since QDateTime converts from the epoch
// that way by default.
std::string shortTime(platform::Date date, std::string_view locale) {
  const auto at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.unixSeconds() * 1000.0));
  return QLocale(QString::fromUtf8(locale.data(), static_cast<qsizetype>(locale.size())))
      .toString(at.time(), QLocale::ShortFormat)
      .toStdString();
}

}  // namespace

Status status(const Facts& facts, platform::Date now, std::string_view locale) {
  if (facts.refreshing && !facts.loaded) return {"Loading balances\u2026", false};
  // Every refused network is named, not only the first: each is a setting to correct.
  std::vector<std::string> refusedKeys;
  for (const auto& chain : facts.unreachable) {
    const bool refused = std::any_of(facts.refused.begin(), facts.refused.end(),
                                     [&](const wallet::Chain& c) { return c.id == chain.id; });
    if (!chain.isTestnet && refused) refusedKeys.push_back(wallet::Chain::rpcSettingKey(chain.id));
  }
  // Refused settings win over plain failures: with one network refused and another merely
  // unreachable, only the refused setting is named, and the second loop is not reached.
  if (!refusedKeys.empty()) return {platform::refusedSettingsText(refusedKeys), true};
  std::string names;
  for (const auto& chain : facts.unreachable) {
    if (chain.isTestnet) continue;
    if (!names.empty()) names += ", ";
    names += chain.name;
  }
  if (!names.empty()) return {"Couldn't reach " + names + ". Total unknown.", true};
  // Reached only when no main network is unreachable, so missing prices explain the unknown total,
  // and the sentence is not red.
  if (facts.loaded && !facts.totalKnown && facts.pricesEmpty)
    return {facts.pricesRefused ? platform::refusedSettingText("brisel.market.prices")
                                : "Prices unavailable right now.",
            false};
  // Stale prices without a timestamp have no age to tell and fall through to the rules below.
  if (facts.pricesStale && !facts.pricesEmpty && facts.pricesAt) {
    const double age = now.secondsSince(*facts.pricesAt);
    // Whole minutes, rounded down: 150 seconds gives 2, while 30 seconds gives 0 and is raised to
    // 1. A negative age, as after the clock was set back, also becomes 1. The finite check comes
    // first because converting a NaN or infinite double to an integer is undefined.
    long long minutes = std::isfinite(age) ? static_cast<long long>(age / 60) : 1;
    if (minutes < 1) minutes = 1;
    return {"Prices from " + std::to_string(minutes) + " min ago. Testnet coins count as $0.", false};
  }
  if (facts.lastUpdated)
    return {
        "Mainnet value, updated " + shortTime(*facts.lastUpdated, locale) + ". Testnet coins count as $0.",
        false};
  return {"Mainnet value.", false};
}

std::optional<double> shownUSD(const std::optional<double>& totalUSD, bool oneWallet, double walletTotal) {
  if (!totalUSD) return std::nullopt;
  // A single wallet's own total is used only after the overall total proved known.
  const double value = oneWallet ? walletTotal : *totalUSD;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

int amountDigits(double usd) { return usd < 100 ? 2 : 0; }

std::string amountText(const std::optional<double>& usd) {
  if (!usd || !std::isfinite(*usd)) return "$\u2014";
  return MoneyFmt::usd(*usd, amountDigits(*usd));
}

std::string totalLabel(std::size_t wallets) {
  return "Total balance, " + std::to_string(wallets) + " wallet" + (wallets == 1 ? "" : "s");
}

std::vector<Action> actions(bool oneWallet, bool hasFunds) {
  std::vector<Action> out{{"receive", oneWallet ? "Add funds" : "Deposit", "arrow.down.to.line"},
                          {"send", "Send", "arrow.up.right"}};
  if (hasFunds) {
    out.push_back({"swap", "Swap", "arrow.triangle.2.circlepath"});
    out.push_back({"bridge", "Bridge", "point.3.connected.trianglepath.dotted"});
  } else {
    out.push_back({"quote", "Try a quote", "sparkle.magnifyingglass"});
  }
  return out;
}

}  // namespace brisel::app::BalanceCardRules
