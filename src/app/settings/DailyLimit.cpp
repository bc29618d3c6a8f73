/*
 * Builds the daily limit's menu values and sentences, and carries a choice through to storage.
 * Amounts are whole dollars here; a stored fraction is cut off on the way in. A choice is judged
 * against a fresh reading of the stored limit, and only a raise has to wait for the owner check's
 * answer.
 */
#include "app/settings/DailyLimit.h"

#include "app/kit/MoneyFmt.h"
#include "wallet/service/SpendLimit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brisel::app::daily_limit {

std::vector<long long> options(long long current) {
  std::vector<long long> out{100, 250, 500, 1000, 2000, 5000, 10000};
  // A current value of 750 lands between 500 and 1000, making eight entries; 500 is already there,
  // so the list stays at seven and in order.
  if (std::find(out.begin(), out.end(), current) == out.end()) {
    out.push_back(current);
    std::sort(out.begin(), out.end());
  }
  return out;
}

long long whole(double storedUSD) {
  // NaN would pass through the clamp, and converting it to an integer is undefined. Finite values
  // lose their fraction: 749.99 gives 749.
  if (!std::isfinite(storedUSD)) return 500;
  // The wallet's own bound, which also keeps the conversion defined.
  const double cap = wallet::SpendLimit::maxLimit.toDouble();
  return static_cast<long long>(std::trunc(std::clamp(storedUSD, -cap, cap)));
}

std::string money(long long usd) { return MoneyFmt::usd(static_cast<double>(usd), 0); }
std::string raiseReason(long long usd) { return "Raise your daily limit to " + money(usd); }
std::string appliedToast(long long usd) { return "Daily limit " + money(usd); }
std::string notConfirmedToast(long long usd) { return "Not confirmed, so the limit stays " + money(usd); }
std::string note(long long usd, bool aboveMax) {
  return "Every send, swap and trade asks for your wallet password. Brisel stops at " + money(usd) +
         " a day, counting every move it can price." + (aboveMax ? " " + aboveMaxNote(usd) : "");
}
std::string aboveMaxNote(long long usd) {
  return "The stored limit is higher than " + money(usd) + ", the highest that counts, so Brisel stops there.";
}

void Chooser::choose(long long chosen) const {
  const long long old = stored();
  switch (judge(old, chosen)) {
    case Change::none:
      applied(old);  // the figure shown may be behind the stored one; nothing is written
      return;
    case Change::lower:
      store(chosen);
      applied(chosen);
      toast(appliedToast(chosen), false);
      return;
    case Change::raise:
      // The answer may arrive after this call has returned and the caller's Chooser is gone, so
      // the callback keeps its own copy along with both figures. `old` is the limit as read before
      // the question was asked.
      checkOwner(raiseReason(chosen), [*this, chosen, old](wallet::OwnerCheck answer) {
        switch (answer) {
          case wallet::OwnerCheck::passed:
            store(chosen);
            applied(chosen);
            toast(appliedToast(chosen), false);
            return;
          case wallet::OwnerCheck::notEvaluable:
            toast(noOwnerCheckToast, true);
            return;
          case wallet::OwnerCheck::refused:
          case wallet::OwnerCheck::cancelled:
            toast(notConfirmedToast(old), true);
            return;
        }
      });
      return;
  }
}

}  // namespace brisel::app::daily_limit
