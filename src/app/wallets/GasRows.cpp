/*
 * Picks the tanks of one network kind and words each as a row for display.
 */
#include "app/wallets/GasRows.h"

#include "app/kit/MoneyFmt.h"

namespace brisel::app {

std::vector<GasRow> GasRow::rows(const std::vector<GasTank>& tanks, bool testnets) {
  std::vector<GasRow> out;
  for (const auto& tank : tanks) {
    const auto& chain = tank.chain;
    if (chain.isTestnet != testnets) continue;
    GasRow row;
    row.chainID = chain.id;
    row.name = chain.name;
    row.logo = chain.logo;
    // Tests for exactly 0, so a tiny amount is not empty, however it is rounded for display.
    row.empty = tank.amount == 0;
    row.balance = row.empty ? "Empty: sends on " + chain.name + " need " + chain.nativeSymbol + " for fees"
                            : MoneyFmt::amount(tank.amount) + " " + chain.nativeSymbol;
    // A known value comes first, even on a test network, and a known 0 is still shown in dollars.
    row.value = tank.usd ? MoneyFmt::usd(*tank.usd, 2) : chain.isTestnet ? "Testnet" : "\u2014";
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace brisel::app
