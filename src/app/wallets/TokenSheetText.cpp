/*
 * Works out the token sheet's texts from one group, the wallets and a locale, keeping nothing
 * between calls. The first part decides whether the group is priced and which change is shown, the
 * sums cover all the parts, and the rows come from a sorted copy so that the group keeps its own
 * order.
 */
#include "app/wallets/TokenSheetText.h"

#include "app/kit/MoneyFmt.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace brisel::app {

// For a price of 0.00123 the logarithm is about -2.9 and its floor -3, so 2 + 3 = 5 decimals show
// "0.00123". The cap of 20 comes into play below 1e-18. Zero and negative prices have no usable
// logarithm and take 2 decimals.
std::string TokenSheetText::priceText(double price, std::string_view locale) {
  if (!std::isfinite(price)) return MoneyFmt::usd(price, 2);
  if (price >= 0.01) return MoneyFmt::usd(price, 2);
  // Three significant digits: as many decimals as it takes past the leading zeros.
  const int decimals = price > 0 ? std::clamp(2 - static_cast<int>(std::floor(std::log10(price))), 2, 20) : 2;
  const QLocale loc(QString::fromUtf8(locale.data(), static_cast<qsizetype>(locale.size())));
  return "$" + loc.toString(price, 'f', decimals).toStdString();
}

TokenSheetText TokenSheetText::of(const TokenGroup& group, const std::vector<WalletAccount>& wallets,
                                  std::string_view locale) {
  TokenSheetText out;
  out.title = group.symbol;
  out.subtitle = group.name + (group.testnet ? " (testnet)" : "");
  double amount = 0;
  for (const auto& part : group.parts) {
    if (std::isfinite(part.amount)) amount += part.amount;
  }
  const std::string amountText = MoneyFmt::amount(amount) + " " + group.symbol;
  const Holding* first = group.parts.empty() ? nullptr : &group.parts.front();
  out.priced = first && first->price && std::isfinite(*first->price);
  // Without a price the amount moves up into the headline, since there is no dollar value to put
  // there.
  out.headline = out.priced ? MoneyFmt::usd(group.usd(), 2) : amountText;
  if (out.priced && first->change && std::isfinite(*first->change)) {
    out.change = MoneyFmt::pct(*first->change) + " in 24h, " + amountText;
    out.changeTone = *first->change >= 0 ? 1 : -1;
  } else {
    out.change = group.testnet ? "Testnet coins have no value" : "No price right now";
  }
  if (out.priced) out.price = priceText(*first->price, locale);
  const auto chains = group.chains();
  if (chains.size() == 1) {
    out.logoChainID = chains.front().id;
    out.logoChainLogo = chains.front().logo;
  }
  // Sorting a copy also leaves the part that first points to where it is.
  std::vector<Holding> parts = group.parts;
  // The stable sort keeps parts of equal amount in the group's order, so their rows do not swap
  // places between updates.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Holding& a, const Holding& b) { return a.amount > b.amount; });
  for (const auto& h : parts) {
    TokenSheetRow row;
    // This name stays when no wallet in the list has the holding's id.
    row.wallet = "Wallet";
    for (const auto& w : wallets) {
      if (w.record.id.uuidString() == h.walletID) {
        row.wallet = w.record.name;
        break;
      }
    }
    row.chainName = h.chain.name;
    row.logo = h.chain.logo;
    // Each row goes by its own holding's price, so one row can read "No price" under a headline in
    // dollars.
    if (h.price && std::isfinite(*h.price)) {
      const double value = *h.price * h.amount;
      row.value = MoneyFmt::usd(value, value < 10 ? 2 : 0);
    } else {
      row.value = h.chain.isTestnet ? "Testnet" : "No price";
    }
    row.amount = MoneyFmt::amount(h.amount) + " " + h.symbol;
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace brisel::app
